#pragma once
// What the system repair page shows for its items, as pure functions of the items: the display
// list a scan step hands over, the advice and button texts, the controls put into column 3 of each
// grid row, and which of them each user state shows. The page only applies these to its grid.
#include <memory>
#include <vector>

#include "platform/String.h"
#include "sysrepair/SysRepairItem.h"

// A row's user state (kept in the grid row).
enum SysRepairUserState
{
    kRowPending = 1,
    kRowTrusted = 2,
    kRowDone = 3,
    kRowHomePage = 4,
    kRowHomePageProtected = 5,
};

// One control of a row's column 3, made by tag and set up through its attributes.
struct SysRepairCellSpec
{
    const wchar_t* pszTag;
    const wchar_t* pszName;
    const wchar_t* pszPos;
    CString strTitle;
    const wchar_t* pszImage;  // null: none
    const wchar_t* pszColor;  // "crtext", null: the control's own
    bool bResponse;
};

using SysRepairItemSnapshot = std::shared_ptr<const SysRepairItemList>;

class CSysRepairRowModel
{
public:
    static constexpr const wchar_t* kHomePageName = L"主页设置";
    static constexpr const wchar_t* kInvalidName = L"无效项";
    static constexpr const wchar_t* kDoneImage = L".\\DARuvuRA\\skins\\morveltavrin\\yishanchutubiao.png";
    static constexpr int kCategoryCount = 5;
    static constexpr int kActionColumn = 3;

    // The list a scan shows after category nCategory (0 to 4) from everything found so far: the
    // findings (advice 1 to 4) in scan order, and after the last category also the items to keep
    // (advice 5, then advice 0 except desktop shortcuts), each group in scan order.
    static SysRepairItemList BuildDisplayList(const SysRepairItemList& found, int nCategory);

    static CString AdviceText(int nAdvice);
    // The row's action button: "直接删除", "禁用" or "修复" by advice and class.
    static CString ActionTitle(const SysRepairItem& item);
    // The done text: "已直接删除", "已禁用" or "已修复".
    static CString DoneText(int nAdvice);
    // The name as shown: "无效项" for an empty one.
    static CString DisplayName(const SysRepairItem& item);
    static bool IsHomePage(const SysRepairItem& item);
    // The user state of a freshly built row.
    static int InitialUserState(const SysRepairItem& item);

    // Index of the ordinary row's note control: its text says what could not be done to the row
    // ("修复失败", "信任失败", ...). While it has one it shows with the state's controls, in the
    // place of "信任".
    static constexpr int kNoteControl = 5;
    static constexpr const wchar_t* kRepairFailed = L"修复失败";
    static constexpr const wchar_t* kTrustFailed = L"信任失败";
    static constexpr const wchar_t* kUntrustFailed = L"取消信任失败";

    // The column-3 controls of the item's row, in order (none for an advice kind outside 0 to 5).
    static std::vector<SysRepairCellSpec> CellControls(const SysRepairItem& item);
    // Indexes into those controls that a user state shows for the item; empty for any other state.
    // "信任" is left out for items that have no trust value to write.
    static std::vector<int> ShownControls(const SysRepairItem& item, int nUserState);
    // Whether the back-end keeps a trust value for the item (browser items, shortcuts, Explorer items).
    static bool CanTrust(const SysRepairItem& item);
    // The check state ResetRowChecks gives, and whether it also makes the row pending.
    static int ResetCheck(int nAdvice);
    static bool ResetMakesPending(int nAdvice);
    // The check state untrusting gives.
    static int UntrustCheck(int nAdvice);
    // Advice kinds a finished run marks done when repaired.
    static bool IsRepairable(int nAdvice);
};
