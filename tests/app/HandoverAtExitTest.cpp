// A second start while the exit runs: the shipped "dlg_main" with the program's handlers, closed the
// way its pages close it (the process's own exit routine, so this test has a process of its own).
// The hand-overs that come once the close has hidden the window leave it hidden and run nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RealMainStart.h"
#include "Waits.h"
#include "WindowsFixture.h"
#include "app/DuiHandlerMain.h"
#include "shell/ExitRoutine.h"
#include "shell/OptimiserClients.h"
#include "shell/ShellGlobals.h"
#include "framework/DlgBase.h"
#include "pagecontrols/DuiTabCtrlMorvel.h"
#include "pagecontrols/PageControlFactories.h"
#include "platform/HandleOwners.h"

using namespace mt_windows;

namespace {

const wchar_t kAppMutex[] = L"MorvelTavrinMainInstance";  // the shipped skin's "appMutex"
const char kIgnored[] = "程序正在退出，忽略转交的命令行";

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// A scan thread the exit has to join: it ends once let go, so the hand-overs come mid-exit.
DWORD WINAPI HeldScanThread(LPVOID pRelease)
{
    ::WaitForSingleObject(static_cast<HANDLE>(pRelease), mt_test::kHangMs);
    return 0;
}

struct AfterHandover
{
    BOOL bVisible;
    int nPage;
    size_t nDelivered;  // hand-overs the last handler has seen
};

TEST(HandoverAtExit, LeavesTheHiddenWindowHiddenAndRunsNoCommand)
{
    mt_test::TempDir dir;
    DuiSystem* pSystem = mt_app::StartFrameworkIn(dir.Path());
    ASSERT_NE(pSystem, nullptr);
    ASSERT_EQ(pSystem->GetConfigValue(L"appMutex"), CString(kAppMutex));
    CDlgBase* pMainDlg = mt_app::MakeMainDialog(*pSystem);
    ASSERT_NE(pMainDlg, nullptr);
    pSystem->PrepareNotifyDialog(L"dlg_notifymsg", CString());

    CKernelHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    CKernelHandle scan(CreateThread(nullptr, 0, &HeldScanThread, release.Get(), 0, nullptr));
    ASSERT_TRUE(scan.IsValid());
    g_hCheckupRepairThread = scan.Get();

    int nPageAtClose = -1;
    std::vector<AfterHandover> seen;
    RunWhen([&] { return Shown(pMainDlg); }, [&] {
        // Last in the list: it sees each hand-over after every handler of the program has.
        auto* pLast = new RecordingHandler();
        pSystem->AddHandler(pLast);
        auto* pBar = dynamic_cast<CDuiTabCtrlMorvel*>(pMainDlg->FindControl(L"tabctrl.vertical"));
        nPageAtClose = pBar ? pBar->GetCurrentTab() : -1;
        OnClose(pMainDlg);
        // The empty command (show the window), a page with work on its first visit, the check-up.
        for (const wchar_t* pszCommand : {L"", L"6", L"5"})
        {
            DuiSystem::SendInterprocessMessage(0, 11160, 1, kAppMutex, pszCommand);
            const auto nDelivered = std::count_if(pLast->calls.begin(), pLast->calls.end(),
                                                  [](const RecordingHandler::Call& call) { return call.uID == 100; });
            seen.push_back({pMainDlg->IsWindowVisible(), pBar ? pBar->GetCurrentTab() : -1,
                            static_cast<size_t>(nDelivered)});
        }
        SetEvent(release.Get()); });
    pMainDlg->DoModal();  // ends once the exit has posted its quit

    ASSERT_EQ(seen.size(), 3u);
    for (size_t i = 0; i < seen.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].nDelivered, i + 1);
        EXPECT_FALSE(seen[i].bVisible);
        EXPECT_EQ(seen[i].nPage, nPageAtClose);
    }
    EXPECT_EQ(nPageAtClose, 5);
    EXPECT_EQ(g_bCheckupRequested, 0);
    EXPECT_EQ(g_bBootListLoaded, 0);
    const std::string log = mt_test::ReadFileBytes(dir.File(L"operate.log"));
    EXPECT_EQ(CountOf(log, kIgnored), 3u) << log;
    EXPECT_EQ(log.find("OnDuiMsgInterprocess"), std::string::npos);
    // The start's own command ("showui") was run; the handed-over ones were not.
    EXPECT_EQ(log.find("nTabNum:6"), std::string::npos);
    EXPECT_EQ(log.find("nTabNum:5"), std::string::npos);

    DuiSystem::ReleaseInstance();
    DuiSystem::SetExePath(CString());
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

}  // namespace
