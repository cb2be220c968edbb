/*
 * Drives the home-page protection dialog. At start it brings up the lock library and the
 * narrow-path log, probes the protection driver's device, reads the recorded locks and the browser
 * and home-page lists, and fills both lock rows from them. The two check buttons route to toggle
 * handlers: those lock at once, or unlock only after a confirmation popup answers yes. The row's
 * look then follows the library's answer, and the home-page state is published to the opener's
 * sink. Icon parts swap by mouse position, and the close button clears the library and posts the
 * dialog's end.
 */
#include "face/source/DuiHandlerZhuyefanghu.h"

#include <clocale>

#include "face/source/ConfirmPopupHandler.h"
#include "face/source/DuiHandlerZhuyefanghuGuanbiliulanqi.h"
#include "face/source/DuiHandlerZhuyefanghuGuanbishouye.h"
#include "face/source/HomePageListFile.h"
#include "face/source/HomePageUrl.h"
#include "face/source/PopupDialogRunner.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "framework/controls/CheckButton.h"
#include "framework/controls/DuiComboBox.h"
#include "framework/controls/DuiText.h"
#include "interfaces/BrowserLock.h"
#include "interfaces/OxLog.h"

namespace {

// Module tag for the operation log, tag for the dialog's own log, and the source tag written into
// every log line.
const char kModule[] = "主页防护";
const char kDialogLog[] = "defaultwebbr";
const char kSource[] = "face\\source\\DuiHandlerZhuyefanghu";

// Traits handed to the base page handler: the class name, the module and source tags and dispatch
// form A, with the remaining fields zero or null.
const CDuiPageHandler::PageTraits kTraits = {
    L"CDuiHandlerZhuyefanghu", kModule, kSource, CDuiPageHandler::DispatchForm::A, 0, nullptr, nullptr};

const wchar_t kHomeCheck[] = L"checkbuttonhttpgreen";
const wchar_t kHomeCombo[] = L"comboboxhttp";
const wchar_t kBrowserCheck[] = L"checkbuttonbrowsegreen";
const wchar_t kBrowserCombo[] = L"combobox_liulanqi";
const wchar_t kTip[] = L"tip";
const wchar_t kTitle[] = L"AllTitle";

// Opaque ARGB colours: the combo items' text, their descriptions, and the tip line.
const Gdiplus::ARGB kItemColor = 0xFFC0C0C0;
const Gdiplus::ARGB kItemDescColor = 0xFFFFFFFF;
const Gdiplus::ARGB kTipColor = 0xFFFF0000;

// The logging library takes narrow paths: a program folder with characters outside the ANSI code
// page is named by its short form, which has none.
CStringA NarrowProgramFile(const wchar_t* pszName)
{
    CString strFolder = DuiSystem::GetExePath();
    CStringA strNarrow(strFolder);
    // Converting back and comparing detects loss: a folder whose every character fits the code
    // page comes back equal, and its narrow form is used as it is.
    if (CString(strNarrow) != strFolder)
    {
        wchar_t szShort[MAX_PATH] = {};
        DWORD n = ::GetShortPathNameW(strFolder.GetString(), szShort, MAX_PATH);
        // The short form is taken only when the call filled the buffer (n below MAX_PATH, a larger
        // n being the size it would need) and that form also survives the narrow round trip;
        // otherwise the lossy narrow form stays.
        if (n > 0 && n < MAX_PATH && CString(CStringA(szShort)) == szShort)
            strNarrow = CStringA(szShort);
    }
    // The name is joined directly to the folder text, with no separator added here.
    return strNarrow + CStringA(pszName);
}

CString& DevicePathOverride()
{
    // Built on first use and shared by every instance; empty means no override is set.
    static CString s_strPath;
    return s_strPath;
}

}  // namespace

const CDuiHandlerZhuyefanghu::IconParts CDuiHandlerZhuyefanghu::kHomeIcon = {L"iconhttpnormal", L"iconhttpmove",
                                                                             L"iconhttpclick"};
const CDuiHandlerZhuyefanghu::IconParts CDuiHandlerZhuyefanghu::kBrowserIcon = {
    L"iconbrowsenormal", L"iconbrowsemove", L"iconbrowseclick"};

CDuiHandlerZhuyefanghu::CDuiHandlerZhuyefanghu() : CDuiPageHandler(kTraits, nullptr) {}

// Nothing of the library is called here: only "ZhuyeGuanbi" clears it, and Init and Clear hold
// nothing, so an opening that ends another way leaves nothing behind.
CDuiHandlerZhuyefanghu::~CDuiHandlerZhuyefanghu() { m_serviceManager.Release(); }

// Writes the shared override, so it holds for every instance and for each DevicePath call made
// after it.
void CDuiHandlerZhuyefanghu::SetDevicePathForTesting(const CString& strPath) { DevicePathOverride() = strPath; }

CString CDuiHandlerZhuyefanghu::DevicePath()
{
    const CString& strOverride = DevicePathOverride();
    // Returns a copy, so a later change to the override does not alter a path already handed to
    // the probe.
    return strOverride.IsEmpty() ? CString(kProtectionDevice) : strOverride;
}

const CDuiPageHandler::RouteTable& CDuiHandlerZhuyefanghu::Routes() const
{
    // The two "img" routes fire for every control of that name and decide by the mouse point; the
    // toggles read GetCheck as the state the user just chose.
    static const Route kRoutes[] = {
        On(L"img", MSG_MOUSE_MOVE, &CDuiHandlerZhuyefanghu::OnIconHover),
        On(L"img", MSG_BUTTON_DOWN, &CDuiHandlerZhuyefanghu::OnIconPress),
        On(kHomeCheck, MSG_BUTTON_UP, &CDuiHandlerZhuyefanghu::ToggleHomePageLock),
        On(kBrowserCheck, MSG_BUTTON_UP, &CDuiHandlerZhuyefanghu::ToggleBrowserLock),
        On(L"ZhuyeGuanbi", MSG_BUTTON_UP, &CDuiHandlerZhuyefanghu::OnClose),
    };
    static const RouteTable table(kRoutes);
    return table;
}

// ---- start ----------------------------------------------------------------------------------------------

void CDuiHandlerZhuyefanghu::OnInit()
{
    // The library starts before any lock record is read; BrLibClear in OnClose is the only
    // matching end here.
    InitialzeBrFunLib(1);
    // Takes the user's default locale for the C runtime before the log opens, so narrow text
    // follows the user's code page.
    setlocale(LC_ALL, "");
    CStringA strDialogLog = NarrowProgramFile(L"BrowserMainPage.txt");
    InitLog(strDialogLog.GetString(), kDialogLog, 0);
    Info(kDialogLog, "[%s(%d)] 开始记录日志！", kSource, __LINE__);
    // Order matters: the probe may disable the page before the rows are filled, and FillControls
    // needs the records and lists read just above.
    ProbeDriver();
    ReadLockRecords();
    LoadHomePageList();
    FillControls();
    OpenOperationLog();
    Info(kModule, "[%s(%d)] 主页防护界面初始化", kSource, __LINE__);
}

void CDuiHandlerZhuyefanghu::ProbeDriver()
{
    CString strDevice = DevicePath();
    // An open handle proves the driver answers; it is closed at once, as only its presence is
    // needed.
    if (m_serviceManager.DeviceHandle(strDevice.GetString()))
    {
        Info(kDialogLog, "[%s(%d)] 驱动已经安装", kSource, __LINE__);
        m_serviceManager.Close();
        m_bUsable = TRUE;
        return;
    }
    Info(kDialogLog, "[%s(%d)] 驱动尚未安装，尝试安装", kSource, __LINE__);
    m_bUsable = FALSE;
    // The rows are still filled afterwards, so recorded locks show even on a disabled page.
    DisablePage();
}

void CDuiHandlerZhuyefanghu::ReadLockRecords()
{
    // Sizes go to the library in bytes, not characters; the list buffer starts zero-filled, so a
    // list left unwritten splits to no names.
    std::vector<wchar_t> list(kBrowserListChars, L'\0');
    wchar_t szCurrent[kBrowserTextChars] = {};
    wchar_t szProgram[kBrowserTextChars] = {};
    ::GetBrowserList(list.data(), static_cast<int>(kBrowserListChars * sizeof(wchar_t)), szCurrent,
                     static_cast<int>(sizeof(szCurrent)), szProgram, static_cast<int>(sizeof(szProgram)), 1);
    // The list's own size bounds the split, so a list left without its closing empty name is cut
    // at the buffer's end.
    m_vecBrowsers = SplitMultiString(list.data(), list.size());
    // Forced terminator, so the copy into the CString stays inside the buffer even if every
    // character was filled.
    szCurrent[kBrowserTextChars - 1] = L'\0';
    m_strCurrentBrowser = szCurrent;

    wchar_t szInfo[kBrowserTextChars] = {};
    wchar_t szHomePage[kBrowserTextChars] = {};
    // The records are kept only when the call reports a home-page lock; otherwise both stay empty,
    // which FillLockRow reads as unlocked.
    if (::GetUserConfIsLockMainPage(szInfo, static_cast<int>(sizeof(szInfo)), szHomePage,
                                    static_cast<int>(sizeof(szHomePage))))
    {
        szInfo[kBrowserTextChars - 1] = L'\0';
        szHomePage[kBrowserTextChars - 1] = L'\0';
        m_strLockInfo = szInfo;
        m_strLockedHomePage = szHomePage;
    }

    wchar_t szBrowser[kBrowserTextChars] = {};
    ::GetUserConfIsLockedDefaultBrowser(szBrowser, static_cast<int>(sizeof(szBrowser)));
    szBrowser[kBrowserTextChars - 1] = L'\0';
    m_strLockedBrowser = szBrowser;
}

void CDuiHandlerZhuyefanghu::LoadHomePageList()
{
    CString strError;
    m_vecHomePages = CHomePageListFile::Read(DuiSystem::GetExePath() + L"Zhuye.xml", strError);
    // On a read error the reason is only logged, and the page goes on with whatever list Read
    // returned.
    if (!strError.IsEmpty())
    {
        CStringA strReason(strError);
        Info(kDialogLog, "[%s(%d)] Zhuye.xml 未读取：%s", kSource, __LINE__, strReason.GetString());
    }
}

std::vector<CString> CDuiHandlerZhuyefanghu::SplitMultiString(const wchar_t* pBuffer, size_t nChars)
{
    std::vector<CString> names;
    // A null buffer, a zero length or an empty first name all give no names.
    if (!pBuffer || nChars == 0 || pBuffer[0] == L'\0')
        return names;
    size_t nStart = 0;
    for (size_t i = 0; i < nChars; ++i)
    {
        if (pBuffer[i] != L'\0')
            continue;
        // For L"a\0bc\0\0" with nChars 6: i=1 gives "a", i=4 gives "bc", and pBuffer[5] is NUL, so
        // the walk stops with two names.
        names.emplace_back(pBuffer + nStart, static_cast<int>(i - nStart));
        // A NUL in the last slot also ends the walk, so the closing empty name may lie beyond
        // nChars.
        if (i + 1 >= nChars || pBuffer[i + 1] == L'\0')
            return names;
        nStart = i + 1;
    }
    // No terminator before the end of the buffer: the last name is cut there, not read beyond.
    names.emplace_back(pBuffer + nStart, static_cast<int>(nChars - nStart));
    return names;
}

// ---- controls -------------------------------------------------------------------------------------------

void CDuiHandlerZhuyefanghu::DisablePage()
{
    for (const wchar_t* pszName : {kHomeCheck, kBrowserCheck, kHomeCombo, kBrowserCombo})
    {
        // Controls are found by name, and any that are missing are skipped.
        if (CControlBase* pControl = FindDlgControl(pszName))
            pControl->SetDisable(TRUE);
    }
    // The title is looked up through the dialog, not FindDlgControl, and changes only when it is a
    // font control.
    auto* pTitle = m_pDlg ? dynamic_cast<CControlBaseFont*>(m_pDlg->FindBaseControl(kTitle)) : nullptr;
    if (pTitle)
        pTitle->SetTitle(kUnavailableTitle);
}

void CDuiHandlerZhuyefanghu::FillLockRow(const wchar_t* pszCheck, const wchar_t* pszCombo, const CString& strLocked,
                                         const std::vector<CString>& vecOffers)
{
    auto* pCheck = dynamic_cast<CCheckButton*>(FindDlgControl(pszCheck));
    auto* pCombo = dynamic_cast<CDuiComboBox*>(FindDlgControl(pszCombo));
    // Without the combo nothing is filled, not even the check button.
    if (!pCombo)
        return;
    // A recorded value makes the row locked: it becomes the combo's text, and the combo is
    // disabled so it cannot be edited.
    if (!strLocked.IsEmpty())
    {
        pCombo->SetTitle(strLocked);
        pCombo->SetDisable(TRUE);
        // A disabled check button keeps its state: an unusable dialog shows the record unchecked.
        if (pCheck)
            pCheck->SetCheck(TRUE);
    }
    // Offers go in after the title, each name serving as both text and value, in the item colours
    // above.
    for (const CString& strOffer : vecOffers)
        pCombo->AddItem(strOffer, CString(), strOffer, 0, CString(), kItemColor, kItemDescColor);
}

void CDuiHandlerZhuyefanghu::FillControls()
{
    FillLockRow(kHomeCheck, kHomeCombo, m_strLockedHomePage, m_vecHomePages);
    FillLockRow(kBrowserCheck, kBrowserCombo, m_strLockedBrowser, m_vecBrowsers);
    // The tip warns at start when a browser lock is recorded and differs from the current default
    // browser.
    if (!m_strLockedBrowser.IsEmpty() && m_strLockedBrowser != m_strCurrentBrowser)
        ShowTip(kTipBrowserMismatch);
    // Published after the rows are filled, so the opener's copy starts as what the dialog shows.
    PublishLockState();
}

void CDuiHandlerZhuyefanghu::ShowLockRow(const wchar_t* pszCheck, const wchar_t* pszCombo, BOOL bLocked)
{
    if (auto* pCheck = dynamic_cast<CCheckButton*>(FindDlgControl(pszCheck)))
        pCheck->SetCheck(bLocked);
    // A locked row's combo is disabled, so the shown value stays the locked one.
    if (CControlBase* pCombo = FindDlgControl(pszCombo))
        pCombo->SetDisable(bLocked);
}

CString CDuiHandlerZhuyefanghu::ComboText(const wchar_t* pszCombo) const
{
    auto* pCombo = dynamic_cast<CControlBaseFont*>(FindDlgControl(pszCombo));
    return pCombo ? pCombo->GetTitle() : CString();
}

void CDuiHandlerZhuyefanghu::ShowTip(const wchar_t* pszText)
{
    auto* pTip = dynamic_cast<CDuiText*>(FindDlgControl(kTip));
    if (!pTip)
        return;
    // The colour is set on each call, so the tip is red whatever the layout gave it.
    pTip->m_clrText = kTipColor;
    pTip->SetTitle(pszText);
    pTip->RepaintViaParent(TRUE);
}

void CDuiHandlerZhuyefanghu::ClearTipIf(const wchar_t* pszFirst, const wchar_t* pszSecond)
{
    auto* pTip = dynamic_cast<CDuiText*>(FindDlgControl(kTip));
    if (!pTip)
        return;
    CString strShown = pTip->GetTitle();
    // Compared by text: a tip showing any other message stays.
    if (strShown == pszFirst || strShown == pszSecond)
    {
        pTip->SetTitle(CString());
        pTip->RepaintViaParent(TRUE);
    }
}

BOOL CDuiHandlerZhuyefanghu::IsHomePageLocked() const
{
    auto* pCheck = dynamic_cast<CCheckButton*>(FindDlgControl(kHomeCheck));
    // An unusable dialog reports unlocked even when its check button shows checked, as FillLockRow
    // may have checked it.
    return m_bUsable && pCheck && pCheck->GetCheck() ? TRUE : FALSE;
}

void CDuiHandlerZhuyefanghu::PublishLockState()
{
    if (m_pLockSink)
        *m_pLockSink = IsHomePageLocked();
}

void CDuiHandlerZhuyefanghu::DropKeyboardFocus(CCheckButton* pCheck) const
{
    if (m_pDlg)
        m_pDlg->SetFocusControl(nullptr);
    pCheck->ChangeFocus(FALSE);
}

int CDuiHandlerZhuyefanghu::Confirm(const wchar_t* pszDialog, CConfirmPopupHandler* pPopup)
{
    // Starts at 0, so a popup that writes no answer counts as no.
    int nAnswer = 0;
    pPopup->SetAnswerSink(&nAnswer);
    // The answer is read right after Run, so it holds whatever the popup wrote by then.
    CPopupDialogRunner::Run(pszDialog, nullptr, pPopup);
    return nAnswer;
}

// ---- locks ----------------------------------------------------------------------------------------------

LRESULT CDuiHandlerZhuyefanghu::ToggleHomePageLock(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    auto* pCheck = dynamic_cast<CCheckButton*>(FindDlgControl(kHomeCheck));
    CString strTyped = ComboText(kHomeCombo);
    if (!pCheck)
        return 1;
    DropKeyboardFocus(pCheck);
    CString strUrl;
    // Normalized before branching, because the declined-unlock path below reuses the result.
    BOOL bValid = CHomePageUrl::Normalize(strTyped, strUrl);
    // Checked means the user asked to lock.
    if (pCheck->GetCheck())
    {
        if (!bValid)
        {
            // Nothing reaches the library: the row goes back to unlocked and says why.
            CStringA strLogged(strTyped.Left(64));
            // Only the first 64 typed characters reach the log.
            Info(kModule, "[%s(%d)] 主页地址无效：%s", kSource, __LINE__, strLogged.GetString());
            ShowLockRow(kHomeCheck, kHomeCombo, FALSE);
            ShowTip(kTipInvalidUrl);
            PublishLockState();
            return 1;
        }
        // The row looks locked before the call and goes back only if the library refuses.
        ShowLockRow(kHomeCheck, kHomeCombo, TRUE);
        if (LockMainPage(strUrl.GetString(), strUrl.GetString()))
        {
            // A success makes both the invalid-address tip and the lock-failure tip stale.
            ClearTipIf(kTipInvalidUrl, kTipLockFailed);
        }
        else
        {
            // GetLastError is read straight after the failed call, before other calls can change
            // it.
            Info(kModule, "[%s(%d)] 主页锁定失败：错误码为%d", kSource, __LINE__, static_cast<int>(::GetLastError()));
            ShowLockRow(kHomeCheck, kHomeCombo, FALSE);
            ShowTip(kTipLockFailed);
        }
        PublishLockState();
        return 1;
    }

    // Unchecked means the user asked to unlock, which goes ahead only on a yes from the popup.
    if (Confirm(CDuiHandlerZhuyefanghuGuanbishouye::kDialogName, new CDuiHandlerZhuyefanghuGuanbishouye()))
    {
        ShowLockRow(kHomeCheck, kHomeCombo, FALSE);
        if (UnlockMainPage())
        {
            // Only the unlock-failure text is cleared here.
            ClearTipIf(kTipUnlockFailed, kTipUnlockFailed);
        }
        else
        {
            Info(kModule, "[%s(%d)] 主页解除锁定失败：错误码为%d", kSource, __LINE__,
                 static_cast<int>(::GetLastError()));
            ShowLockRow(kHomeCheck, kHomeCombo, TRUE);
            ShowTip(kTipUnlockFailed);
        }
        PublishLockState();
        return 1;
    }
    // Declined: the lock stays. It is written again with the shown address, which is the locked
    // one; a failure there leaves the earlier lock in place and only says so.
    ShowLockRow(kHomeCheck, kHomeCombo, TRUE);
    // With an address that does not normalize, no write is tried, and the row still shows locked.
    if (bValid && !LockMainPage(strUrl.GetString(), strUrl.GetString()))
    {
        Info(kModule, "[%s(%d)] 主页锁定失败：错误码为%d", kSource, __LINE__, static_cast<int>(::GetLastError()));
        ShowTip(kTipLockFailed);
    }
    PublishLockState();
    return 1;
}

LRESULT CDuiHandlerZhuyefanghu::ToggleBrowserLock(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    auto* pCheck = dynamic_cast<CCheckButton*>(FindDlgControl(kBrowserCheck));
    CString strBrowser = ComboText(kBrowserCombo);
    if (!pCheck)
        return 1;
    DropKeyboardFocus(pCheck);
    // No address check here: the combo text goes to the library as it is.
    if (pCheck->GetCheck())
    {
        ShowLockRow(kBrowserCheck, kBrowserCombo, TRUE);
        if (LockDefaultBrowser(strBrowser.GetString()))
        {
            ClearTipIf(kTipBrowserMismatch, kTipBrowserUnlockFailed);
        }
        else
        {
            Info(kModule, "[%s(%d)] 默认浏览器锁定失败：错误码为%d", kSource, __LINE__,
                 static_cast<int>(::GetLastError()));
            ShowLockRow(kBrowserCheck, kBrowserCombo, FALSE);
            // A failed lock shows the mismatch text, which a later success in either direction
            // clears.
            ShowTip(kTipBrowserMismatch);
        }
        // Only the home-page state is published, so the browser toggle leaves the sink unchanged.
        return 1;
    }
    if (Confirm(CDuiHandlerZhuyefanghuGuanbiliulanqi::kDialogName, new CDuiHandlerZhuyefanghuGuanbiliulanqi()))
    {
        ShowLockRow(kBrowserCheck, kBrowserCombo, FALSE);
        if (UnlockDefaultBrowser())
        {
            ClearTipIf(kTipBrowserMismatch, kTipBrowserUnlockFailed);
        }
        else
        {
            Info(kModule, "[%s(%d)] 默认浏览器解除锁定失败：错误码为%d", kSource, __LINE__,
                 static_cast<int>(::GetLastError()));
            ShowLockRow(kBrowserCheck, kBrowserCombo, TRUE);
            ShowTip(kTipBrowserUnlockFailed);
        }
        return 1;
    }
    // Declined: the row shows locked again, and the current combo text is written to the library
    // again.
    ShowLockRow(kBrowserCheck, kBrowserCombo, TRUE);
    if (!LockDefaultBrowser(strBrowser.GetString()))
    {
        Info(kModule, "[%s(%d)] 默认浏览器锁定失败：错误码为%d", kSource, __LINE__, static_cast<int>(::GetLastError()));
        ShowTip(kTipBrowserMismatch);
    }
    return 1;
}

LRESULT CDuiHandlerZhuyefanghu::OnClose(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // The library is cleared before the end is posted.
    BrLibClear();
    if (HWND hWnd = DialogWindow())
        ::PostMessageW(hWnd, WM_DUI_END_DIALOG, 2, 0);
    return 1;
}

// ---- icons ----------------------------------------------------------------------------------------------

CRect CDuiHandlerZhuyefanghu::IconRect(const IconParts& icon) const
{
    // The normal part's rect stands for the whole icon; a missing part gives an empty rect, which
    // contains no point.
    CControlBase* pNormal = FindDlgControl(icon.pszNormal);
    return pNormal ? pNormal->GetRect() : CRect();
}

void CDuiHandlerZhuyefanghu::SetIconPart(const wchar_t* pszName, BOOL bVisible,
                                         std::vector<CControlBase*>& vecChanged) const
{
    CControlBase* pPart = FindDlgControl(pszName);
    // Parts already in the wanted state are skipped, so only real changes are repainted; both
    // sides are reduced to true or false first, so any nonzero BOOL counts as visible.
    if (!pPart || (pPart->GetVisible() != FALSE) == (bVisible != FALSE))
        return;
    pPart->DoSetVisible(bVisible);
    vecChanged.push_back(pPart);
}

LRESULT CDuiHandlerZhuyefanghu::OnIconHover(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    // The mouse point arrives as x in wParam and y in lParam.
    CPoint point(static_cast<int>(wParam), static_cast<int>(lParam));
    std::vector<CControlBase*> vecChanged;
    for (const IconParts* pIcon : {&kHomeIcon, &kBrowserIcon})
    {
        BOOL bOver = IconRect(*pIcon).PtInRect(point);
        // Over an icon, its normal part hides and its move part shows; away from it, the reverse.
        SetIconPart(pIcon->pszNormal, !bOver, vecChanged);
        SetIconPart(pIcon->pszMove, bOver, vecChanged);
    }
    // A part that went away is redrawn over by its neighbour, which shares its place.
    for (CControlBase* pPart : vecChanged)
        pPart->RepaintViaParent(TRUE, TRUE);
    return 1;
}

LRESULT CDuiHandlerZhuyefanghu::OnIconPress(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    CPoint point(static_cast<int>(wParam), static_cast<int>(lParam));
    std::vector<CControlBase*> vecChanged;
    // A press on one icon shows its click part and hides the other's, so at most one click part
    // shows after a press; a press on neither changes nothing.
    if (IconRect(kHomeIcon).PtInRect(point))
    {
        SetIconPart(kHomeIcon.pszNormal, FALSE, vecChanged);
        SetIconPart(kHomeIcon.pszMove, FALSE, vecChanged);
        SetIconPart(kHomeIcon.pszClick, TRUE, vecChanged);
        SetIconPart(kBrowserIcon.pszClick, FALSE, vecChanged);
    }
    else if (IconRect(kBrowserIcon).PtInRect(point))
    {
        SetIconPart(kBrowserIcon.pszNormal, FALSE, vecChanged);
        SetIconPart(kBrowserIcon.pszMove, FALSE, vecChanged);
        SetIconPart(kBrowserIcon.pszClick, TRUE, vecChanged);
        SetIconPart(kHomeIcon.pszClick, FALSE, vecChanged);
    }
    for (CControlBase* pPart : vecChanged)
        pPart->RepaintViaParent(TRUE, TRUE);
    return 1;
}
