// The shipped "dlg_main" with its main handler, run as the start-up runs it: closing through the
// exit routine hides the window at once (its X window is unmapped, so nothing of it is left on the
// display while the exit runs), ends the modal loop (a nested one first) and the framework is
// released on the window thread.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "RealMainStart.h"
#include "Waits.h"
#include "WindowsFixture.h"
#include "XWindowState.h"
#include "app/DuiHandlerMain.h"
#include "shell/ExitRoutine.h"
#include "shell/OptimiserClients.h"
#include "shell/ShellGlobals.h"
#include "framework/DlgBase.h"
#include "pagecontrols/DuiTabCtrlMorvel.h"
#include "pagecontrols/PageControlFactories.h"

using namespace mt_windows;

namespace {

// Notes the thread its destruction (the framework's release) runs on.
class ReleaseProbe : public CDuiHandler
{
public:
    explicit ReleaseProbe(DWORD* pThread) : m_pThread(pThread) {}
    ~ReleaseProbe() override { *m_pThread = GetCurrentThreadId(); }

private:
    DWORD* m_pThread;
};

TEST(RealMainDialog, CloseHidesAtOnceAndEndsTheLoops)
{
    mt_test::TempDir dir;
    DuiSystem* pSystem = mt_app::StartFrameworkIn(dir.Path());
    ASSERT_NE(pSystem, nullptr);
    CDlgBase* pMainDlg = mt_app::MakeMainDialog(*pSystem);
    ASSERT_NE(pMainDlg, nullptr);
    DWORD releaseThread = 0;
    pSystem->AddHandler(new ReleaseProbe(&releaseThread));
    pSystem->PrepareNotifyDialog(L"dlg_notifymsg", CString());
    ASSERT_EQ(pSystem->GetDialogAt(0), pMainDlg);

    CExitRoutine routine;
    bool shownBeforeClose = false;
    bool hiddenAtOnce = false;
    std::unique_ptr<mt_test::XWindowState> x;
    mt_test::XMapState shownState = mt_test::XMapState::kUnknown;
    bool unmappedAtOnce = false;
    INT_PTR nestedResult = 0;
    int pageAtStart = -1;
    RunWhen([&] { return Shown(pMainDlg); }, [&] {
        auto* pBar = dynamic_cast<CDuiTabCtrlMorvel*>(pMainDlg->FindControl(L"tabctrl.vertical"));
        pageAtStart = pBar ? pBar->GetCurrentTab() : -1;
        shownBeforeClose = pMainDlg->IsWindowVisible() != FALSE;
        // A page's dialog is open when the close comes: its loop ends first, then the main one.
        CDlgBase* pNested = pSystem->CreateDialogFromXml(
            L"<?xml version=\"1.0\"?><dlg width=\"200\" height=\"100\"><base/><body/></dlg>", pMainDlg, CString(),
            TRUE, 0, TRUE);
        RunWhen([pNested] { return Shown(pNested); }, [&] {
            x = std::make_unique<mt_test::XWindowState>(pMainDlg->GetSafeHwnd());
            shownState = x->State();
            routine.OnClose(pMainDlg);
            hiddenAtOnce = pMainDlg->IsWindowVisible() == FALSE;
            // Asked before this loop takes another message: the window still exists while the
            // engines stop, and only the hide can have taken it off the display.
            unmappedAtOnce = mt_test::WaitUntil([&] { return x->State() == mt_test::XMapState::kUnmapped; });
        });
        nestedResult = pNested->DoModal();
        pSystem->DestroyDialog(pNested); });
    pMainDlg->DoModal();  // comes back only once the close has ended both loops

    EXPECT_TRUE(shownBeforeClose);
    EXPECT_EQ(pageAtStart, 5);
    EXPECT_TRUE(hiddenAtOnce);
    ASSERT_TRUE(x && x->Known());
    EXPECT_EQ(shownState, mt_test::XMapState::kViewable) << mt_test::XMapStateName(shownState);
    EXPECT_TRUE(unmappedAtOnce);
    EXPECT_EQ(nestedResult, -1);
    EXPECT_EQ(g_pOptimiseRunopt, nullptr);
    EXPECT_EQ(g_pBootRun, nullptr);

    DuiSystem::ReleaseInstance();
    EXPECT_EQ(releaseThread, GetCurrentThreadId());
    DuiSystem::SetExePath(CString());
    // The quit that ended the loops stays queued for the caller of the outermost one.
    MSG msg;
    EXPECT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

}  // namespace
