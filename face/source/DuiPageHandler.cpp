/*
 * Dispatches each control or worker message of a page and implements the actions and helpers that
 * pages share. OnDuiMessage runs the form A preamble, answers start requests with 1 once the exit
 * has begun, then calls the first matching row of the page's Routes() table through a member
 * pointer. Every helper looks controls up by name in m_pDlg at each call. When the dialog, its
 * window or the control is missing, the helper returns null or FALSE, or does nothing. OnClose
 * fixes the order of shutdown: mark the exit, hide the window, call the page's StopForClose, then
 * start the exit.
 */
#include "face/source/DuiPageHandler.h"

#include <shellapi.h>

#include "shell/Common.h"
#include "shell/ExitRoutine.h"
#include "shell/SharedHandlerRoutines.h"
#include "shell/SkinBackground.h"
#include "face/source/DuiHandlerFankui.h"
#include "face/source/HomePageProtectionOpener.h"
#include "face/source/PopupDialogRunner.h"
#include "face/source/ProgramLauncher.h"
#include "face/source/SupportChatLink.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "framework/controls/DuiText.h"
#include "interfaces/OxLog.h"
#include "pagecontrols/DuiTabCtrlMorvel.h"

namespace {

// Looked up anew on each SelectMainTab, because the bar can come and go with the skin.
const wchar_t kPageBar[] = L"tabctrl.vertical";
// Tab index that OnGoBootSpeedup hands to SelectTab.
const int kBootSpeedupPage = 6;

// Any other message makes a form B FindRoute return null before the table is scanned, so the page
// answers its lUnmatched.
bool IsFormBGroup(UINT uMsg)
{
    return uMsg == MSG_WORKER_EVENT || uMsg == MSG_BUTTON_UP || uMsg == MSG_MOUSE_MOVE || uMsg == MSG_MOUSE_LEAVE;
}

// The requests that ask a page to start its work: the shell's (a first visit, a start command, the
// home page's button) and the clean-up landing page's.
bool IsStartRequest(WPARAM wParam)
{
    // Only these codes are blocked during the exit; progress and other worker codes still reach
    // their routes.
    switch (static_cast<int>(wParam))
    {
    case kRequestOneClickClean:
    case kRequestSysRepairScan:
    case kRequestOneClickOptimise:
    case kRequestCheckup:
    case kRequestLeakScan:
        return true;
    default:
        return false;
    }
}

}  // namespace

CDuiPageHandler::CDuiPageHandler(const PageTraits& traits, CDlgBase* pDlg) : m_pDlg(pDlg),
                                                                             m_traits(traits) {}

CDuiPageHandler::~CDuiPageHandler() = default;

// ---- dispatch -----------------------------------------------------------------------------------

const CDuiPageHandler::Route* CDuiPageHandler::FindRoute(const CString& strName, UINT uMsg, WPARAM wParam) const
{
    // This filter comes before the scan, so a form B row on another message, such as
    // MSG_BUTTON_DOWN, can never match.
    if (m_traits.form == DispatchForm::B && !IsFormBGroup(uMsg))
        return nullptr;
    const RouteTable& table = Routes();
    // The scan follows table order and the first hit wins. A catch-all row from OnAnyWorker placed
    // before OnWorker(24, ...) would take code 24 itself.
    for (size_t i = 0; i < table.nCount; ++i)
    {
        const Route& route = table.pRoutes[i];
        if (route.uMsg != uMsg)
            continue;
        // A null name matches any control, which is why OnWorker rows match worker events whatever
        // strName holds.
        if (route.pszName && strName != route.pszName)
            continue;
        // The int cast matches the nCode type. Rows built by On() carry kAnyCode, so button rows
        // ignore wParam, while OnWorker(24, ...) skips wParam 27.
        if (route.nCode != kAnyCode && static_cast<int>(wParam) != route.nCode)
            continue;
        return &route;
    }
    return nullptr;
}

LRESULT CDuiPageHandler::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (m_traits.form == DispatchForm::A)
    {
        // A nonzero base answer ends dispatch, and neither the trace nor any route sees the
        // message.
        if (LRESULT lResult = CDuiHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam))
            return lResult;
        TraceDuiMessage(m_traits.pszClassName, uID, strName, uMsg, wParam, lParam);
        // Id 100 is checked before routes, so in form A a route on control 100 is never reached.
        if (uID == 100)
            return ShowMainDialog(uID, strName, uMsg, wParam, lParam);
        // A route named "skin.wnd" is likewise shadowed in form A.
        if (strName == L"skin.wnd")
            return OnSkinBackground(uID, strName, uMsg, wParam, lParam);
    }
    // Once the exit has begun a page starts nothing: the work would outlive the stops the exit makes.
    if (uMsg == MSG_WORKER_EVENT && IsStartRequest(wParam) && IsAppExiting())
        return 1;
    // Both forms reach the table. Form B skips everything above except the exit check.
    const Route* pRoute = FindRoute(strName, uMsg, wParam);
    // For example, a form B page with lUnmatched 1 answers 1 to an unrouted MSG_BUTTON_UP, while
    // form A always answers 0.
    if (!pRoute)
        return m_traits.form == DispatchForm::A ? 0 : m_traits.lUnmatched;
    // The first match decides, also when its member answers 0.
    return (this->*pRoute->pfnMember)(uID, strName, uMsg, wParam, lParam);
}

// ---- helpers ------------------------------------------------------------------------------------

CControlBase* CDuiPageHandler::FindDlgControl(const wchar_t* pszName) const
{
    // Both the dialog and the name are checked, so pages can call this before SetDialog and with a
    // null label name.
    return m_pDlg && pszName ? m_pDlg->FindControl(pszName) : nullptr;
}

HWND CDuiPageHandler::DialogWindow() const
{
    HWND hWnd = m_pDlg ? m_pDlg->GetSafeHwnd() : nullptr;
    // A destroyed window leaves a stale handle; IsWindow turns it into null so callers skip it.
    return hWnd && ::IsWindow(hWnd) ? hWnd : nullptr;
}

void CDuiPageHandler::SelectMainTab(int nIndex) const
{
    CControlBase* pControl = FindDlgControl(kPageBar);
    // The class tag is checked before the static_cast, so a same-named control of another class is
    // left alone.
    if (pControl && pControl->IsClass(CDuiTabCtrlMorvel::kClassTag))
        static_cast<CDuiTabCtrlMorvel*>(pControl)->SelectTab(nIndex);
}

const char* CDuiPageHandler::ActionModule() const
{
    return m_traits.pszActionModule ? m_traits.pszActionModule : m_traits.pszModule;
}

CStringA CDuiPageHandler::OperationLogPath()
{
    // The logging library takes narrow paths. A program folder with characters outside the ANSI
    // code page would lose them; its short form names the same folder in plain characters.
    CString strFolder = DuiSystem::GetExePath();
    CStringA strNarrow(strFolder);
    // A round-trip mismatch means the code page lost characters, for instance ones it lacks turned
    // into '?'.
    if (CString(strNarrow) != strFolder)
    {
        wchar_t szShort[MAX_PATH] = {};
        // The call returns 0 on failure and the needed size when the buffer is too small; both are
        // rejected below, keeping the lossy path.
        DWORD n = ::GetShortPathNameW(strFolder.GetString(), szShort, MAX_PATH);
        // The short form must also survive narrowing. Where no 8.3 name exists, it repeats the
        // long name and fails this test.
        if (n > 0 && n < MAX_PATH && CString(CStringA(szShort)) == szShort)
            strNarrow = CStringA(szShort);
    }
    // The file name is appended directly to the folder string.
    return strNarrow + "operate.log";
}

void CDuiPageHandler::OpenOperationLog() const
{
    CStringA strPath = OperationLogPath();
    InitLog(strPath.GetString(), m_traits.pszModule, 0);
}

void CDuiPageHandler::ShowSupportQQ() const
{
    // A null label name, no control, or a control without a font base all end here silently.
    auto* pLabel = dynamic_cast<CControlBaseFont*>(FindDlgControl(m_traits.pszQQLabel));
    if (!pLabel)
        return;
    CString strQQ = ReadSupportQQ();
    // The title is compared first so an unchanged number is not set again.
    if (pLabel->GetTitle() != strQQ)
        pLabel->SetTitle(strQQ);
}

WorkerRequestTarget CDuiPageHandler::WorkerTarget(const wchar_t* pszPanel) const
{
    CControlBase* pPanel = FindDlgControl(pszPanel);
    HWND hWnd = DialogWindow();
    // Both must exist. A target with a null hwnd is the failure mark SendPageRequest tests.
    if (!pPanel || !hWnd)
        return WorkerRequestTarget{nullptr, nullptr};
    return WorkerRequestTarget{hWnd, static_cast<CDuiObject*>(pPanel)};
}

BOOL CDuiPageHandler::SendPageRequest(int nCode, const wchar_t* pszPanel, void* pPayload) const
{
    WorkerRequestTarget target = WorkerTarget(pszPanel);
    if (!target.hwnd)
    {
        DuiSystem::WriteLog(DUILOG_INFO, L"%s: request %d not sent, no page %s", m_traits.pszClassName, nCode,
                            pszPanel);
        return FALSE;
    }
    target.Send(nCode, pPayload);
    return TRUE;
}

void CDuiPageHandler::SetLabelColor(const wchar_t* pszLabel, UINT32 argb) const
{
    auto* pLabel = dynamic_cast<CDuiText*>(FindDlgControl(pszLabel));
    // Every mouse move over the control repeats the hover message: only a change repaints.
    if (!pLabel || pLabel->m_clrText == argb)
        return;
    pLabel->m_clrText = argb;
    // This runs only after a real change, so repeated hover messages cause no repaint.
    pLabel->RepaintViaParent(TRUE);
}

// ---- common actions -----------------------------------------------------------------------------

LRESULT CDuiPageHandler::ShowMainDialog(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Answering 1 still ends dispatch in OnDuiMessage, so no route sees a control numbered 100
    // either.
    if (!lParam)
        return 1;
    return ::ShowMainDialog(uID, strName, uMsg, wParam, lParam);
}

LRESULT CDuiPageHandler::OnSkinBackground(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::OnSkinBackground(uID, strName, uMsg, wParam, lParam);
}

LRESULT CDuiPageHandler::LaunchSoftwareManager(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // The relative path is resolved by CProgramLauncher. Failure is only logged; the answer stays
    // 1.
    if (!CProgramLauncher::Launch(L"MVSoftMgr\\MVSoftMgr.exe"))
    {
        // A nonzero traits value such as 412 is logged as given; 0 logs this statement's own
        // __LINE__.
        int nLine = m_traits.nSoftwareManagerLine != 0 ? m_traits.nSoftwareManagerLine : __LINE__;
        Info(ActionModule(), "[%s(%d)] 启动软件管家失败", m_traits.pszSource, nLine);
    }
    return 1;
}

LRESULT CDuiPageHandler::OpenSupportChat(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    CString strBase = CSupportChatLink::ConfiguredBase();
    // The base is checked before the support number is combined with it.
    if (!CSupportChatLink::IsWebAddress(strBase))
    {
        // Only a web address is handed to the shell: anything else would start a program.
        DuiSystem::WriteLog(DUILOG_ERROR, L"%s: support chat address refused, not http(s): %s", m_traits.pszClassName,
                            strBase.GetString());
        return 1;
    }
    CString strLink = CSupportChatLink::Build(strBase, ReadSupportQQ());
    ::ShellExecuteW(nullptr, L"open", strLink.GetString(), nullptr, nullptr, SW_HIDE);
    // ShellExecuteW's result is not checked, so a failed open still answers 1.
    return 1;
}

LRESULT CDuiPageHandler::OnQQHover(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    SetLabelColor(m_traits.pszQQLabel, kQQHoverColor);
    return 1;
}

LRESULT CDuiPageHandler::OnQQLeave(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    SetLabelColor(m_traits.pszQQLabel, kQQNormalColor);
    return 1;
}

LRESULT CDuiPageHandler::OpenFeedback(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // Unlike most actions, this returns the runner's answer, so a 0 from Run leaves the message
    // unhandled.
    return CPopupDialogRunner::Run(L"dlg_fankui", nullptr, new CDuiHandlerFankui());
}

LRESULT CDuiPageHandler::OpenHomePageProtection(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    CHomePageProtectionOpener::Open();
    return 1;
}

LRESULT CDuiPageHandler::OnGoBootSpeedup(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // This does nothing when the bar is absent or is not a CDuiTabCtrlMorvel.
    SelectMainTab(kBootSpeedupPage);
    return 1;
}

LRESULT CDuiPageHandler::OnMinimize(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    if (HWND hWnd = DialogWindow())
        ::ShowWindow(hWnd, SW_MINIMIZE);
    return 1;
}

LRESULT CDuiPageHandler::OnClose(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // From here on, OnDuiMessage answers any of the five start requests with 1 without a route,
    // including any dispatched while StopForClose runs.
    BeginAppExit();
    // The user sees the program go at once, also while the page stops its engines.
    if (HWND hWnd = DialogWindow())
        ::ShowWindow(hWnd, SW_HIDE);
    // The base version does nothing; pages with engines override it.
    StopForClose();
    // The shell routine's answer to the dialog is returned as the message result.
    return ::OnClose(m_pDlg);
}
