/*
 * Runs the main window's handler: on init it installs the crash-dump handler, opens the operation
 * log, creates and registers every page handler from a fixed table, then runs the start command. A
 * start command is a leading number that selects a tab. Two numbers also send a request to their
 * page before the tab is shown. Later DUI messages are dispatched by id or control name: commands
 * handed over by a second start, skin drawing, tray clicks and tab-bar clicks. Page work starts on
 * a page's first visit and is tracked in shared flags written with interlocked exchanges.
 */
#include "app/DuiHandlerMain.h"

#include <climits>
#include <cstdio>
#include <cwchar>
#include <memory>

#include "app/CrashDumpHandler.h"
#include "shell/ExitRoutine.h"
#include "shell/OptimiserClients.h"
#include "shell/ShellGlobals.h"
#include "shell/SharedHandlerRoutines.h"
#include "shell/SkinBackground.h"
#include "face/source/DuiHandlerDiannaoqingli.h"
#include "face/source/DuiHandlerDiannaoqingliyijianshaomiao.h"
#include "face/source/DuiHandlerHome.h"
#include "face/source/DuiHandlerKaijijiashu.h"
#include "face/source/DuiHandlerLijitijian.h"
#include "face/source/DuiHandlerLoudongxiufu.h"
#include "face/source/DuiHandlerMenu.h"
#include "face/source/DuiHandlerShouye.h"
#include "face/source/DuiHandlerXitongxiufu.h"
#include "face/source/DuiHandlerYouhuajiashu.h"
#include "face/source/DuiHandlerYouhuajiashuyijianshaomiao.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "interfaces/OxLog.h"
#include "interfaces/WorkerMessage.h"
#include "pagecontrols/DuiTabCtrlMorvel.h"
#include "platform/ProgramFolder.h"
#include "platform/StartTrace.h"

namespace {

const char kModule[] = "主界面";
const char kSource[] = "DuiHandlerMain";
const wchar_t kPageBar[] = L"tabctrl.vertical";

// Positions in the tab bar as GetCurrentTab and SelectTab number them; kPageCount bounds the start
// commands, so a command of 9 or more selects nothing.
enum PageIndex
{
    kPageCheckup = 0,
    kPageLeak = 1,
    kPageSysRepair = 2,
    kPageOptimise = 3,
    kPageClean = 4,
    kPageHome = 5,
    kPageBoot = 6,
    kPageOptimiseScan = 7,
    kPageCleanScan = 8,
    kPageCount = 9,
};

// Start commands that start their page's work before the page is shown.
enum StartCommand
{
    // These numbers are also passed to SelectTab unchanged, so command 3 selects tab 3 as well as
    // starting its work.
    kCommandOneClickOptimise = 3,
    kCommandCheckup = 5,
};

}  // namespace

CDuiHandlerMain::CDuiHandlerMain() = default;

CDuiHandlerMain::~CDuiHandlerMain() = default;

// Built once on first call and returned by reference on every call; the row order is the order in
// which RegisterPages creates and initialises the handlers.
const std::vector<CDuiHandlerMain::PageRow>& CDuiHandlerMain::ProgramPages()
{
    // Each page joins the main window with its row here, in this order: "tab.Home", "tab.shouye",
    // "tab.lijitijian", "tab.loudongxiufu", "tab.xitongxiufu", "tab.youhuajiashu",
    // "tab.youhuajiashuyijianshaomiao", "tab.diannaoqingli", "tab.diannaoqingliyijianshaomiao",
    // "tab.kaijijiashu", "main_menu".
    static const std::vector<PageRow> rows = {
        {L"tab.Home", [](CDlgBase*) -> CDuiHandler* {
             // The home handler alone is made without the dialog.
             return new CDuiHandlerHome();
         }},
        {L"tab.shouye", [](CDlgBase* pDlg) -> CDuiHandler* {
             return new CDuiHandlerShouye(pDlg);
         }},
        {L"tab.lijitijian", [](CDlgBase* pDlg) -> CDuiHandler* {
             return new CDuiHandlerLijitijian(pDlg);
         }},
        {L"tab.loudongxiufu", [](CDlgBase* pDlg) -> CDuiHandler* {
             return new CDuiHandlerLoudongxiufu(pDlg);
         }},
        {L"tab.xitongxiufu", [](CDlgBase* pDlg) -> CDuiHandler* {
             return new CDuiHandlerXitongxiufu(pDlg);
         }},
        {L"tab.youhuajiashu", [](CDlgBase* pDlg) -> CDuiHandler* {
             return new CDuiHandlerYouhuajiashu(pDlg);
         }},
        {L"tab.youhuajiashuyijianshaomiao", [](CDlgBase* pDlg) -> CDuiHandler* {
             return new CDuiHandlerYouhuajiashuyijianshaomiao(pDlg);
         }},
        {L"tab.diannaoqingli", [](CDlgBase* pDlg) -> CDuiHandler* {
             return new CDuiHandlerDiannaoqingli(pDlg);
         }},
        {L"tab.diannaoqingliyijianshaomiao", [](CDlgBase* pDlg) -> CDuiHandler* {
             return new CDuiHandlerDiannaoqingliyijianshaomiao(pDlg);
         }},
        {L"tab.kaijijiashu", [](CDlgBase* pDlg) -> CDuiHandler* {
             return new CDuiHandlerKaijijiashu(pDlg);
         }},
        {L"main_menu", [](CDlgBase* pDlg) -> CDuiHandler* {
             return new CDuiHandlerMenu(pDlg);
         }},
    };
    return rows;
}

// Each row's creator runs, then the handler is registered under the row's control name and
// initialised, one row at a time, so a page's OnInit runs after every earlier row is registered. A
// creator that returns null skips its row.
void CDuiHandlerMain::RegisterPages(CDlgBase* pMainDlg, const std::vector<PageRow>& rows)
{
    DuiSystem* pSystem = DuiSystem::Instance();
    for (const PageRow& row : rows)
    {
        CDuiHandler* pHandler = row.pfnCreate(pMainDlg);
        if (!pHandler)
            continue;
        pSystem->RegisterHandler(pMainDlg, pHandler, row.pszControlName, FALSE);
        pHandler->OnInit();
    }
}

// ProgramFolder ends in a separator, which is cut here: "C:\App\" becomes "C:\App". An empty
// folder stays empty, and the dump then goes to the current folder as "<id>.dmp".
CString CDuiHandlerMain::CrashDumpFolder()
{
    // The dump handler puts its own separator after the folder.
    CString strFolder = ProgramFolder();
    return strFolder.IsEmpty() ? strFolder : strFolder.Left(strFolder.GetLength() - 1);
}

// The old handler is destroyed before the new one is made. With a bare reset(new ...), the old
// destructor would run after the new constructor and put back the exception filter that the new
// handler had just replaced. The handler lives until static destruction at exit.
void CDuiHandlerMain::InstallCrashHandler(const CString& strDumpFolder)
{
    static std::unique_ptr<CCrashDumpHandler> s_handler;
    s_handler.reset();
    s_handler.reset(new CCrashDumpHandler(std::wstring(strDumpFolder.GetString(), strDumpFolder.GetLength()), nullptr,
                                          &CDuiHandlerMain::CrashDumpCallback, nullptr,
                                          CCrashDumpHandler::kHandleAll));
}

// Runs on the dump writer thread while the crashed thread waits; the message box holds the process
// until it is dismissed, and the process then ends with the exception code. WriteDump does not
// read the returned value.
bool CDuiHandlerMain::CrashDumpCallback(const wchar_t*, const wchar_t* pszDumpId, void*, EXCEPTION_POINTERS*, void*,
                                        bool bSucceeded)
{
    // The count of 199 in a zeroed 200-character buffer leaves the last character zero, so a long
    // id is cut but still terminated.
    wchar_t szText[200] = {};
    if (bSucceeded)
        _snwprintf(szText, 199, L"程序发生崩溃，DUMP文件为：%s", pszDumpId ? pszDumpId : L"");
    else
        wcscpy(szText, L"程序发生崩溃，dump 失败");
    ::MessageBoxW(nullptr, szText, L"", MB_OK);
    fflush(stdout);
    return bSucceeded;
}

// The crash handler comes first so that a crash while pages are created still gets a dump. Pages
// are registered before the start command runs, because the command looks up page controls and the
// tab bar.
void CDuiHandlerMain::OnInit()
{
    CStartTrace::Mark(kStartMainControls);
    InstallCrashHandler(CrashDumpFolder());

    // The log sits beside the executable; an empty path reaches InitLog as null.
    CStringA logPath(DuiSystem::GetExePath() + L"operate.log");
    InitLog(logPath.IsEmpty() ? nullptr : logPath.GetString(), kModule, 0);
    Info(kModule, "[%s(%d)] 主界面初始化", kSource, 92);

    RegisterPages(m_pDlg, ProgramPages());
    CStartTrace::Mark(kStartPages);

    Info(kModule, "[%s(%d)] Oninit", kSource, 149);
    RunStartCommand(m_strStartCommand);
    CStartTrace::Mark(kStartCommandRun);
    if (m_onStarted)
        m_onStarted();
}

// A nonzero result from the base handler ends dispatch; otherwise the tests run in this order and
// the first match handles the message.
LRESULT CDuiHandlerMain::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (LRESULT lResult = CDuiHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam))
        return lResult;
    TraceDuiMessage(L"CDuiHandlerMain", uID, strName, uMsg, wParam, lParam);
    if (uID == 100)
        return OnDuiMsgInterprocess(uID, strName, uMsg, wParam, lParam);
    if (strName == L"skin.wnd")
        return OnSkinBackground(uID, strName, uMsg, wParam, lParam);
    if (strName == L"tray.icon" && uMsg == MSG_BUTTON_DOWN)
        return OnTrayIconClick(uID, strName, uMsg, wParam, lParam);
    if (strName == kPageBar && uMsg == MSG_BUTTON_DOWN)
        return OnTabChange(uID, strName, uMsg, wParam, lParam);
    return 0;
}

// Only the text before the first space or tab is read, in base 10, and clamped to the int range.
// Examples: "3 /x" gives 3, "abc" gives 0, and " 3" gives 0 because the first word is empty.
int CDuiHandlerMain::ParseStartCommand(const CString& strCommand)
{
    int nEnd = strCommand.FindOneOf(L" \t");
    CString strWord = nEnd < 0 ? strCommand : strCommand.Left(nEnd);
    if (strWord.IsEmpty())
        return 0;
    long nValue = std::wcstol(strWord.GetString(), nullptr, 10);
    if (nValue > INT_MAX)
        return INT_MAX;
    if (nValue < INT_MIN)
        return INT_MIN;
    return static_cast<int>(nValue);
}

// For "5", the check-up flag is set and the request sent before tab 5 is selected. OnTabChange
// turns the check-up page to home while that flag is clear.
void CDuiHandlerMain::RunStartCommand(const CString& strCommand)
{
    Info(kModule, "[%s(%d)] start command: %S", kSource, 307, strCommand.GetString());
    if (strCommand.IsEmpty())
        return;
    int nTab = ParseStartCommand(strCommand);
    Info(kModule, "[%s(%d)] nTabNum:%d  ", kSource, 340, nTab);
    if (nTab >= kPageCount)
        return;
    // The page starts its work before its tab is shown, so the page is already busy when it appears.
    if (nTab == kCommandOneClickOptimise)
        SendPageRequest(kRequestOneClickOptimise, L"tab.youhuajiashu");
    else if (nTab == kCommandCheckup)
    {
        ::InterlockedExchange(&g_bCheckupRequested, 1);
        SendPageRequest(kRequestCheckup, L"tab.lijitijian");
    }
    if (CDuiTabCtrlMorvel* pBar = FindPageBar())
        pBar->SelectTab(nTab);
}

// The command text is read from the handover's lParam; the message counts as handled in every
// case.
LRESULT CDuiHandlerMain::OnDuiMsgInterprocess(UINT, const CString&, UINT, WPARAM, LPARAM lParam)
{
    CString strCommand = HandoverCommandText(lParam);
    // The window the exit has hidden stays hidden: shown again, it would offer a page that may start
    // nothing, and vanish when the exit ends.
    if (IsAppExiting())
    {
        CStringA narrow(strCommand);
        Info(kModule, "[%s(%d)] 程序正在退出，忽略转交的命令行：%s", kSource, __LINE__, narrow.GetString());
        return 1;
    }
    // A second start is the user asking for the window, whatever its command: the window comes
    // back first, so that the command's page is selected where it can be seen.
    BringMainDialogToFront();
    if (!strCommand.IsEmpty())
    {
        CStringA narrow(strCommand);
        Info(kModule, "[%s(%d)] OnDuiMsgInterprocess %s", kSource, 221, narrow.GetString());
        RunStartCommand(strCommand);
    }
    return 1;
}

LRESULT CDuiHandlerMain::OnSkinBackground(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::OnSkinBackground(uID, strName, uMsg, wParam, lParam);
}

LRESULT CDuiHandlerMain::OnTrayIconClick(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    DuiSystem::Instance()->ShowDialogFromXml(L"dlg_login", nullptr, CString(), TRUE);
    return 1;
}

// Always returns 1. Each page's one-time work is guarded by its own flag.
LRESULT CDuiHandlerMain::OnTabChange(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    CDuiTabCtrlMorvel* pBar = FindPageBar();
    if (!pBar)
        return 1;
    // Each test reads the current page afresh: a selection made by an earlier test has already run
    // this routine for the new page (nested) before the outer call goes on.
    if (pBar->GetCurrentTab() == kPageOptimise && g_bOneClickOptimiseStarted)
        pBar->SelectTab(kPageOptimiseScan);
    if (pBar->GetCurrentTab() == kPageClean && g_bOneClickCleanStarted)
        pBar->SelectTab(kPageCleanScan);
    // The flag is set only when the scan started, so a failed start is tried again on the next
    // visit to the page.
    if (pBar->GetCurrentTab() == kPageBoot && !g_bBootListLoaded)
    {
        // The exit routine may already have freed the client.
        CControlBase* pPanel = m_pDlg ? m_pDlg->FindControl(L"tab.kaijijiashu") : nullptr;
        if (StartBootListScan(DialogWindow(), pPanel ? static_cast<CDuiObject*>(pPanel) : nullptr))
            ::InterlockedExchange(&g_bBootListLoaded, 1);
    }
    // The flag is set whether or not SendPageRequest found the page, so the request is sent at
    // most once.
    if (pBar->GetCurrentTab() == kPageSysRepair && !g_bSysRepairPageStarted)
    {
        SendPageRequest(kRequestSysRepairScan, L"tab.xitongxiufu");
        ::InterlockedExchange(&g_bSysRepairPageStarted, 1);
    }
    // The check-up page is shown only once a check-up was asked for.
    if (pBar->GetCurrentTab() == kPageCheckup && !g_bCheckupRequested)
        pBar->SelectTab(kPageHome);
    // The one home handler brings its page up to date with the result store on every visit.
    if (pBar->GetCurrentTab() == kPageHome)
    {
        CControlBase* pHome = m_pDlg ? m_pDlg->FindControl(L"tab.shouye") : nullptr;
        // The home control's handler is refreshed only when it is a CDuiHandlerShouye; any other
        // handler type, or no control, skips the refresh.
        if (auto* pHandler = pHome ? dynamic_cast<CDuiHandlerShouye*>(pHome->GetDuiHandler()) : nullptr)
            pHandler->Refresh();
    }
    if (pBar->GetCurrentTab() == kPageLeak && !g_bLeakPageStarted)
    {
        SendPageRequest(kRequestLeakScan, L"tab.loudongxiufu");
        ::InterlockedExchange(&g_bLeakPageStarted, 1);
    }
    return 1;
}

// Null when there is no dialog, no control of that name, or a control of another class; the class
// test is what makes the static_cast below sound.
CDuiTabCtrlMorvel* CDuiHandlerMain::FindPageBar() const
{
    CControlBase* pControl = m_pDlg ? m_pDlg->FindControl(kPageBar) : nullptr;
    if (!pControl || !pControl->IsClass(CDuiTabCtrlMorvel::kClassTag))
        return nullptr;
    return static_cast<CDuiTabCtrlMorvel*>(pControl);
}

HWND CDuiHandlerMain::DialogWindow() const { return m_pDlg ? m_pDlg->GetSafeHwnd() : nullptr; }

// The request goes to the dialog's window with the page control as its target. A missing page or
// window is logged and returns false without sending.
bool CDuiHandlerMain::SendPageRequest(int nCode, const wchar_t* pszPanel) const
{
    CControlBase* pPanel = m_pDlg ? m_pDlg->FindControl(pszPanel) : nullptr;
    HWND hWnd = DialogWindow();
    if (!pPanel || !hWnd)
    {
        DuiSystem::WriteLog(DUILOG_INFO, L"CDuiHandlerMain: request %d skipped, no page %s", nCode, pszPanel);
        return false;
    }
    SendWorkerRequest(hWnd, nCode, nullptr, static_cast<CDuiObject*>(pPanel));
    return true;
}
