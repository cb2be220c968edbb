// Every page's close button marks the exit as begun before the main window is hidden: a second
// start's hand-over that the window thread serves from there on (while a page waits for its engines)
// finds the exit begun, leaves the window hidden and runs no command. The shipped "dlg_main" with the
// program's handlers; each close in a process of its own, since the exit routine runs once a process.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "RealMainStart.h"
#include "Waits.h"
#include "WindowsFixture.h"
#include "shell/ExitRoutine.h"
#include "shell/ShellGlobals.h"
#include "framework/DlgBase.h"
#include "pagecontrols/DuiTabCtrlMorvel.h"

using namespace mt_windows;

namespace {

const wchar_t kCaseVariable[] = L"MT_CLOSE_PATH_CASE";
const wchar_t kAppMutex[] = L"MorvelTavrinMainInstance";  // the shipped skin's "appMutex"

struct CloseButton
{
    const char* pszName;
    int nPage;  // index in "tabctrl.vertical"
    const wchar_t* pszPanel;
    const wchar_t* pszButton;
};

const CloseButton kClosePaths[] = {
    {"checkup", 0, L"tab.lijitijian", L"btnguanbi"},
    {"leak", 1, L"tab.loudongxiufu", L"LoudongxiufuGuanbi"},
    {"sysrepair", 2, L"tab.xitongxiufu", L"XitongxiufuGuanbi"},
    {"optimise", 3, L"tab.youhuajiashu", L"YouhuajiashuGuanbi"},
    {"clean", 4, L"tab.diannaoqingli", L"DiannaoqingliGuanbi"},
    {"home", 5, L"tab.shouye", L"btnguanbi"},
    {"boot", 6, L"tab.kaijijiashu", L"normalbtnguanbi"},
    {"optimise_scan", 7, L"tab.youhuajiashuyijianshaomiao", L"YouhuajiashuYijiansaomiaoGuanbi"},
    {"clean_scan", 8, L"tab.diannaoqingliyijianshaomiao", L"DiannaoqingliGuanbi"},
};

// What the main window saw of its first hide.
struct AtHide
{
    bool bSeen = false;
    bool bExiting = false;
};

LRESULT CALLBACK WatchHide(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR pData)
{
    auto* pAtHide = reinterpret_cast<AtHide*>(pData);
    if (uMsg == WM_SHOWWINDOW && !wParam && !pAtHide->bSeen)
    {
        pAtHide->bSeen = true;
        pAtHide->bExiting = IsAppExiting();
        // A second start hands "6" over now, where a page that stops its engines would serve it.
        DuiSystem::SendInterprocessMessage(0, 11160, 1, kAppMutex, L"6");
    }
    return ::DefSubclassProc(hWnd, uMsg, wParam, lParam);
}

// A click at the control's centre, as the window gets it from the mouse.
bool ClickControl(HWND hWnd, CControlBase* pControl)
{
    if (!pControl)
        return false;
    const CRect rc = pControl->GetRect();
    const LPARAM lPoint = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    ::SendMessageW(hWnd, WM_MOUSEMOVE, 0, lPoint);
    ::SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, lPoint);
    ::SendMessageW(hWnd, WM_LBUTTONUP, 0, lPoint);
    return true;
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// Run in a child process by ClosePath (below), one case each.
TEST(ClosePathChild, MarksTheExitBeforeTheWindowIsHidden)
{
    wchar_t szCase[8] = {};
    if (!::GetEnvironmentVariableW(kCaseVariable, szCase, 8))
        GTEST_SKIP() << "run by ClosePath in a process of its own";
    const CloseButton& c = kClosePaths[_wtoi(szCase)];
    SCOPED_TRACE(c.pszName);

    mt_test::TempDir dir;
    DuiSystem* pSystem = mt_app::StartFrameworkIn(dir.Path());
    ASSERT_NE(pSystem, nullptr);
    ASSERT_EQ(pSystem->GetConfigValue(L"appMutex"), CString(kAppMutex));
    CDlgBase* pMainDlg = mt_app::MakeMainDialog(*pSystem);
    ASSERT_NE(pMainDlg, nullptr);
    pSystem->PrepareNotifyDialog(L"dlg_notifymsg", CString());
    // No page starts its work on its first visit: the close is what is looked at here.
    g_bCheckupRequested = 1;
    g_bLeakPageStarted = 1;
    g_bSysRepairPageStarted = 1;
    g_bBootListLoaded = 1;

    AtHide atHide;
    bool bClicked = false;
    CDuiTabCtrlMorvel* pBar = nullptr;
    CControlBase* pButton = nullptr;
    RunWhen([&] { return Shown(pMainDlg); }, [&] {
        pBar = dynamic_cast<CDuiTabCtrlMorvel*>(pMainDlg->FindControl(L"tabctrl.vertical"));
        if (!pBar)
            return;
        pBar->SelectTab(c.nPage);
        CControlBase* pPanel = pMainDlg->FindControl(c.pszPanel);
        pButton = pPanel ? pPanel->FindControl(c.pszButton) : nullptr;
        RunWhen([&] { return pBar->GetCurrentTab() == c.nPage && pButton && pButton->IsVisibleEffective(); }, [&] {
            ::SetWindowSubclass(pMainDlg->GetSafeHwnd(), &WatchHide, 1, reinterpret_cast<DWORD_PTR>(&atHide));
            bClicked = ClickControl(pMainDlg->GetSafeHwnd(), pButton);
        }); });
    pMainDlg->DoModal();  // ends once the exit has posted its quit

    ASSERT_NE(pBar, nullptr);
    ASSERT_NE(pButton, nullptr);
    EXPECT_TRUE(bClicked);
    EXPECT_TRUE(atHide.bSeen);
    EXPECT_TRUE(atHide.bExiting);
    EXPECT_FALSE(pMainDlg->IsWindowVisible());
    EXPECT_EQ(pBar->GetCurrentTab(), c.nPage);
    const std::string log = mt_test::ReadFileBytes(dir.File(L"operate.log"));
    EXPECT_EQ(CountOf(log, "程序正在退出，忽略转交的命令行：6"), 1u) << log;
    EXPECT_EQ(log.find("nTabNum:6"), std::string::npos) << log;

    DuiSystem::ReleaseInstance();
    DuiSystem::SetExePath(CString());
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

class ClosePath : public ::testing::TestWithParam<int>
{
};

TEST_P(ClosePath, MarksTheExitBeforeTheWindowIsHidden)
{
    wchar_t szExe[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, szExe, MAX_PATH);
    std::wstring cmd = std::wstring(L"\"") + szExe + L"\" --gtest_filter=ClosePathChild.*";
    ::SetEnvironmentVariableW(kCaseVariable, std::to_wstring(GetParam()).c_str());
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    const BOOL bStarted = ::CreateProcessW(szExe, &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    ::SetEnvironmentVariableW(kCaseVariable, nullptr);
    ASSERT_TRUE(bStarted);
    CKernelHandle process(pi.hProcess);
    ::CloseHandle(pi.hThread);
    const DWORD dwWait = ::WaitForSingleObject(process.Get(), mt_test::kHangMs);
    if (dwWait != WAIT_OBJECT_0)
        ::TerminateProcess(process.Get(), 1);
    DWORD dwCode = 1;
    ::GetExitCodeProcess(process.Get(), &dwCode);
    EXPECT_EQ(dwWait, static_cast<DWORD>(WAIT_OBJECT_0)) << kClosePaths[GetParam()].pszName;
    EXPECT_EQ(dwCode, 0u) << kClosePaths[GetParam()].pszName;
}

INSTANTIATE_TEST_SUITE_P(EveryPage, ClosePath,
                         ::testing::Range(0, static_cast<int>(sizeof(kClosePaths) / sizeof(kClosePaths[0]))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(kClosePaths[info.param].pszName);
                         });

}  // namespace
