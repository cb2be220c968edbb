#pragma once
// Handler of the modal dialog "dlg_zhuyefanghu": locks the browser home page and the default browser
// through the browser-lock library MVBrowerLock.dll, and unlocks either after a confirmation popup.
// The dialog is usable only while the protection driver answers on its device; without it the
// dialog says it is unavailable and its four lock controls stay disabled.
//
// A lock control's state always follows the library's answer: a refused address or a failed call
// puts the check button and the combo box back as they were and shows why in the red "tip" line.
// The dialog logs to "BrowserMainPage.txt" (module "defaultwebbr") and to the operation log
// (module "主页防护").
#include <vector>

#include "face/source/DuiPageHandler.h"
#include "platform/Geometry.h"
#include "sysrepair/ServiceManager.h"

class CCheckButton;
class CDuiComboBox;
class CControlBase;

class CDuiHandlerZhuyefanghu : public CDuiPageHandler
{
public:
    static constexpr const wchar_t* kDialogName = L"dlg_zhuyefanghu";
    static constexpr const wchar_t* kUnavailableTitle = L"MorvelTavrin--主页防护(当前不可用)";

    CDuiHandlerZhuyefanghu();
    ~CDuiHandlerZhuyefanghu() override;

    // Library start, both logs, the driver probe, the lock records and the lists, the controls.
    void OnInit() override;

    // The opener's copy of the home-page lock state, kept current from OnInit on (not owned).
    void SetLockStateSink(BOOL* pLocked) { m_pLockSink = pLocked; }
    // TRUE while the dialog is usable and shows the home page locked.
    BOOL IsHomePageLocked() const;
    BOOL IsUsable() const { return m_bUsable; }

    // Routed members.
    LRESULT OnIconHover(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnIconPress(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT ToggleHomePageLock(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT ToggleBrowserLock(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // "ZhuyeGuanbi": clears the library and ends the dialog (not the application).
    LRESULT OnClose(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // The names of a buffer of NUL-terminated names ended by an empty one; the walk never passes
    // nChars characters, whether or not the buffer holds its closing empty name.
    static std::vector<CString> SplitMultiString(const wchar_t* pBuffer, size_t nChars);

    // What the dialog read at its start.
    const std::vector<CString>& GetBrowserNames() const { return m_vecBrowsers; }
    const std::vector<CString>& GetHomePages() const { return m_vecHomePages; }
    const CString& GetLockedHomePage() const { return m_strLockedHomePage; }
    const CString& GetLockedBrowser() const { return m_strLockedBrowser; }
    const CString& GetCurrentBrowser() const { return m_strCurrentBrowser; }

    // The device the probe opens: the driver's by default. Only tests change it (a file they make,
    // so the real open and close succeed); an empty text restores the default.
    static void SetDevicePathForTesting(const CString& strPath);
    static CString DevicePath();

    // Texts of the red "tip" line.
    static constexpr const wchar_t* kTipBrowserMismatch = L"锁定默认浏览器失败!";
    static constexpr const wchar_t* kTipInvalidUrl = L"主页地址无效!";
    static constexpr const wchar_t* kTipLockFailed = L"主页锁定失败!";
    static constexpr const wchar_t* kTipUnlockFailed = L"主页解除锁定失败!";
    static constexpr const wchar_t* kTipBrowserUnlockFailed = L"解除默认浏览器锁定失败!";

protected:
    const RouteTable& Routes() const override;

private:
    struct IconParts
    {
        const wchar_t* pszNormal;
        const wchar_t* pszMove;
        const wchar_t* pszClick;
    };
    static const IconParts kHomeIcon;
    static const IconParts kBrowserIcon;

    void ProbeDriver();
    void ReadLockRecords();
    void LoadHomePageList();
    void DisablePage();
    void FillControls();
    // One lock row: the recorded value (when any) shown disabled and checked, then the offers.
    void FillLockRow(const wchar_t* pszCheck, const wchar_t* pszCombo, const CString& strLocked,
                     const std::vector<CString>& vecOffers);

    // Puts a lock row into the locked or unlocked look: check button and combo box together.
    void ShowLockRow(const wchar_t* pszCheck, const wchar_t* pszCombo, BOOL bLocked);
    CString ComboText(const wchar_t* pszCombo) const;
    // A click leaves the switch focused, and Space would then flip it without telling anyone: the
    // focus goes, so only clicks (which the handler hears) change a switch.
    void DropKeyboardFocus(CCheckButton* pCheck) const;
    // Runs a confirmation popup; its answer (0 unless "btnyes" ended it).
    int Confirm(const wchar_t* pszDialog, class CConfirmPopupHandler* pPopup);

    void ShowTip(const wchar_t* pszText);
    // Clears the tip when it shows one of these texts (a later success makes them stale).
    void ClearTipIf(const wchar_t* pszFirst, const wchar_t* pszSecond);
    void PublishLockState();

    CRect IconRect(const IconParts& icon) const;
    void SetIconPart(const wchar_t* pszName, BOOL bVisible, std::vector<CControlBase*>& vecChanged) const;

    ServiceManager m_serviceManager;
    BOOL m_bUsable = FALSE;
    CString m_strLockInfo;
    CString m_strLockedHomePage;
    std::vector<CString> m_vecBrowsers;
    CString m_strLockedBrowser;
    CString m_strCurrentBrowser;
    std::vector<CString> m_vecHomePages;
    BOOL* m_pLockSink = nullptr;
};
