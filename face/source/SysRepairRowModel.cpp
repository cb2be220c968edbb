/*
 * Turns scan findings into the repair page's display list and into the controls and texts of each
 * grid row. BuildDisplayList filters and orders by advice. CellControls gives each row a fixed,
 * ordered set of column-3 controls, and ShownControls answers with indexes into that set per user
 * state, so the two must change together. Item text fields are compared and measured only up to
 * kRepairTextChars characters, so a full field needs no terminator.
 */
#include "face/source/SysRepairRowModel.h"

#include <cwchar>

namespace {

const wchar_t kTextButton[] = L"textbtn";
const wchar_t kButtonPos[] = L"0, 16, 60, 34";
const wchar_t kTrustPos[] = L"100, 16, 160, 34";
const wchar_t kDoneImagePos[] = L"0, 16, 19, 35";
const wchar_t kDoneTextPos[] = L"20, 16, 120, 34";
const wchar_t kDoneColor[] = L"00CC00";  // ARGB 0xFF00CC00
// In the trust button's place: the action column has no room beside it.
const wchar_t kNotePos[] = L"96, 16, 176, 34";
const wchar_t kNoteColor[] = L"E03C31";

// This relies on the finding kinds lying in one unbroken range, from delete up to home-page
// protection.
bool IsFinding(int nAdvice) { return nAdvice >= kAdviceDelete && nAdvice <= kAdviceProtectHomePage; }

bool SameText(const wchar_t* pszField, const wchar_t* pszText)
{
    return std::wcsncmp(pszField, pszText, kRepairTextChars) == 0;
}

}  // namespace

SysRepairItemList CSysRepairRowModel::BuildDisplayList(const SysRepairItemList& found, int nCategory)
{
    SysRepairItemList list;
    for (const SysRepairItem& item : found)
    {
        if (IsFinding(item.advice))
            list.push_back(item);
    }
    // Categories 0 to 3 list findings only. Kept items join the list only after category 4.
    if (nCategory != kCategoryCount - 1)
        return list;
    for (const SysRepairItem& item : found)
    {
        if (item.advice == kAdviceKeepSigned)
            list.push_back(item);
    }
    for (const SysRepairItem& item : found)
    {
        if (item.advice == kAdviceKeep && !SameText(item.category, L"桌面快捷方式"))
            list.push_back(item);
    }
    return list;
}

CString CSysRepairRowModel::AdviceText(int nAdvice)
{
    switch (nAdvice)
    {
    case kAdviceKeep:
    case kAdviceKeepSigned:
        return L"建议保持";
    case kAdviceDelete:
        return L"建议删除";
    case kAdviceDisable:
        return L"建议禁用";
    case kAdviceRepair:
        return L"建议修复";
    case kAdviceProtectHomePage:
        return L"主页防护";
    default:
        return CString();
    }
}

CString CSysRepairRowModel::ActionTitle(const SysRepairItem& item)
{
    switch (item.advice)
    {
    case kAdviceKeep:
        // A kept file association is repaired rather than deleted.
        return SameText(item.category, L"文件关联") ? L"修复" : L"直接删除";
    case kAdviceDisable:
        return L"禁用";
    case kAdviceRepair:
        return L"修复";
    default:
        return L"直接删除";
    }
}

CString CSysRepairRowModel::DoneText(int nAdvice)
{
    switch (nAdvice)
    {
    case kAdviceDelete:
        return L"已直接删除";
    case kAdviceDisable:
        return L"已禁用";
    default:
        return L"已修复";
    }
}

CString CSysRepairRowModel::DisplayName(const SysRepairItem& item)
{
    // A zero first character means no name. Otherwise at most kRepairTextChars characters are
    // copied, so an unterminated full field is still cut.
    return item.name[0] ? CString(item.name, static_cast<int>(wcsnlen(item.name, kRepairTextChars)))
                        : CString(kInvalidName);
}

bool CSysRepairRowModel::IsHomePage(const SysRepairItem& item) { return SameText(item.name, kHomePageName); }

int CSysRepairRowModel::InitialUserState(const SysRepairItem& item)
{
    // The home-page row starts in its own state and never goes through pending.
    return IsHomePage(item) ? kRowHomePage : kRowPending;
}

std::vector<SysRepairCellSpec> CSysRepairRowModel::CellControls(const SysRepairItem& item)
{
    if (IsHomePage(item))
    {
        // Indexes 0 to 2 here are the button, the done text and the done image. Protected state
        // {1, 2} therefore shows the text and image without the button.
        return {
            {kTextButton, L"zhuyefanghu", kButtonPos, L"主页防护", nullptr, nullptr, false},
            {L"text", L"yixiufu", kDoneTextPos, L"已修复", nullptr, kDoneColor, false},
            {L"imgmorvel", L"yishanchutubiao", kDoneImagePos, CString(), kDoneImage, nullptr, false},
        };
    }
    // Kinds outside keep to keep-signed get no controls, and so does home-page protection on a row
    // not named as the home page.
    if (item.advice < kAdviceKeep || item.advice > kAdviceKeepSigned || item.advice == kAdviceProtectHomePage)
        return {};
    // Order fixes the indexes: 0 action, 1 trust, 2 done image, 3 done text, 4 untrust, 5 note
    // (kNoteControl). Only 0, 1 and 4 respond to clicks.
    return {
        {kTextButton, L"zhijieshanchu", kButtonPos, ActionTitle(item), nullptr, nullptr, true},
        {kTextButton, L"xinren", kTrustPos, L"信任", nullptr, nullptr, true},
        {L"imgmorvel", L"yishanchutubiao", kDoneImagePos, CString(), kDoneImage, nullptr, false},
        {L"text", L"yishanchu", kDoneTextPos, DoneText(item.advice), nullptr, kDoneColor, false},
        {kTextButton, L"quxiaoxinren", kButtonPos, L"取消信任", nullptr, nullptr, false},
        {L"text", L"chulishibai", kNotePos, CString(), nullptr, kNoteColor, false},
    };
}

bool CSysRepairRowModel::CanTrust(const SysRepairItem& item)
{
    return item.type == kRepairBrowser || item.type == kRepairShortcut || item.type == kRepairExplorer;
}

std::vector<int> CSysRepairRowModel::ShownControls(const SysRepairItem& item, int nUserState)
{
    switch (nUserState)
    {
    case kRowPending:
        // Items without a trust value show only the action button while pending.
        if (!CanTrust(item))
            return {0};
        return {0, 1};
    case kRowTrusted:
        return {4};
    case kRowDone:
        return {2, 3};
    case kRowHomePage:
        return {0};
    case kRowHomePageProtected:
        return {1, 2};
    default:
        return {};
    }
}

int CSysRepairRowModel::ResetCheck(int nAdvice)
{
    // Kept kinds reset to unchecked (0), and every other kind to checked (1).
    return nAdvice == kAdviceKeep || nAdvice == kAdviceKeepSigned ? 0 : 1;
}

bool CSysRepairRowModel::ResetMakesPending(int nAdvice)
{
    // Home-page protection keeps its state on reset, like the kept kinds.
    return nAdvice != kAdviceKeep && nAdvice != kAdviceKeepSigned && nAdvice != kAdviceProtectHomePage;
}

int CSysRepairRowModel::UntrustCheck(int nAdvice) { return ResetCheck(nAdvice); }

bool CSysRepairRowModel::IsRepairable(int nAdvice)
{
    // Keep-signed counts as repairable, while plain keep and home-page protection do not.
    return nAdvice == kAdviceDelete || nAdvice == kAdviceDisable || nAdvice == kAdviceRepair ||
           nAdvice == kAdviceKeepSigned;
}
