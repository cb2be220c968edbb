// The main window's handler in a real dialog on Xvfb: page bar redirections and first visits, the
// start command's requests, the hand-over, the page table, the "skin.wnd" control; then the real
// "dlg_main" closed through the exit routine.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "FakeBootRun.h"
#include "WindowsFixture.h"
#include "app/DuiHandlerMain.h"
#include "shell/ExitRoutine.h"
#include "shell/ShellGlobals.h"
#include "framework/DlgBase.h"
#include "interfaces/InterprocessMessage.h"
#include "pagecontrols/DuiTabCtrlMorvel.h"
#include "Waits.h"
#include "pagecontrols/PageControlFactories.h"

using namespace mt_windows;

namespace {

// Page panel names indexed by page: the tests treat 0 as the check-up, 5 as home, 6 as the boot
// page, and 7 and 8 as the hidden one-click pages that 3 and 4 redirect to.
const wchar_t* const kPages[9] = {L"tab.lijitijian", L"tab.loudongxiufu", L"tab.xitongxiufu",
                                  L"tab.youhuajiashu", L"tab.diannaoqingli", L"tab.shouye",
                                  L"tab.kaijijiashu", L"tab.youhuajiashuyijianshaomiao",
                                  L"tab.diannaoqingliyijianshaomiao"};

// "dlg_main" with the page bar; `missing` renames one page panel so that the dialog lacks it.
std::wstring MainDialogXml(int missing = -1)
{
    // A 640x420 dialog whose base area holds the skin.wnd button at 600,4 to 630,24 (the skin test
    // clicks at 610,10), with the vertical page bar below it.
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"640\" height=\"420\" appwin=\"1\">"
                       L"<base><button name=\"skin.wnd\" pos=\"600,4,630,24\" title=\"skin\"/></base><body>"
                       L"<tabctrlmorvel name=\"tabctrl.vertical\" pos=\"0,30,-0,-0\" tab-type=\"vertical\" "
                       L"tab-width=\"120\" item-height=\"40\">";
    for (int i = 0; i < 9; ++i)
    {
        // Renaming rather than dropping keeps nine tabs, so the other indices stay put while the
        // panel for kPages[missing] cannot be found by name.
        std::wstring name = i == missing ? std::wstring(L"tab.elsewhere") : kPages[i];
        xml += L"<tab name=\"" + name + L"\" title=\"P" + std::to_wstring(i) + L"\" pos=\"120,0,-0,-0\"";
        // Page 5 is the page shown on open, which is why the visits return to it.
        if (i == 5)
            xml += L" active=\"true\"";
        // Pages 7 and 8 are hidden from the bar and are reached only by redirection.
        if (i >= 7)
            xml += L" visible=\"0\"";
        xml += L"/>";
    }
    return xml + L"</tabctrlmorvel></body></dlg>";
}

void ClearPageFlags()
{
    ClearStartupFlags();
}

// The framework with "dlg_main", its window created after the main handler is bound, and one
// recording handler on each page panel.
class MainWindow : public ::testing::Test
{
protected:
    void Open(int missing = -1)
    {
        // Clears the global startup flags so one test's first visits do not carry into the next.
        ClearPageFlags();
        Framework::Options options;
        options.dialogs[L"dlg_main"] = MainDialogXml(missing);
        options.config[L"appMutex"] = L"MainWindowTestInstance";
        options.config[L"logfile"] = L"test.log";
        options.config[L"loglevel"] = L"1";
        m_framework.reset(new Framework(options));
        DuiSystem* pSystem = m_framework->Sys();
        RegisterPageControlFactories(*pSystem);
        // The dialog is created without its window, so the main handler is bound before Create
        // loads the dialog file.
        m_pDlg = pSystem->CreateDialogFromXml(L"dlg_main", nullptr, CString(), TRUE, 0, TRUE);
        ASSERT_NE(m_pDlg, nullptr);
        m_pMain = new CDuiHandlerMain();
        m_pMain->SetDialog(m_pDlg);
        pSystem->RegisterHandler(m_pDlg, m_pMain, CString(), FALSE);
        // The pages' controls exist once the window has loaded its dialog file.
        ASSERT_TRUE(m_pDlg->Create());
        for (int i = 0; i < 9; ++i)
        {
            m_pages[i] = new RecordingHandler();
            // Registering against the renamed panel must fail; every other page gets a recording
            // handler on its panel.
            EXPECT_EQ(pSystem->RegisterHandler(m_pDlg, m_pages[i], kPages[i], FALSE), i != missing ? TRUE : FALSE)
                << i;
        }
        m_pBar = dynamic_cast<CDuiTabCtrlMorvel*>(m_pDlg->FindControl(L"tabctrl.vertical"));
        ASSERT_NE(m_pBar, nullptr);
        // Delivers the messages posted while opening, so any work started on open has run before
        // the test acts.
        ASSERT_TRUE(PumpPosted());
    }
    void TearDown() override
    {
        // Deletes any boot client a test installed before the framework itself is torn down.
        RemoveFakeBootRun();
        m_framework.reset();
        ClearPageFlags();
    }
    // The worker requests (message 16) a page received, in order.
    std::vector<int> Requests(int page) const
    {
        // wParam carries the request code the tests compare, for example 27 for page 1 and 11 for
        // page 2.
        std::vector<int> codes;
        for (const auto& call : m_pages[page]->calls)
            if (call.uMsg == 16)
                codes.push_back(static_cast<int>(call.wParam));
        return codes;
    }
    int AllRequests() const
    {
        int n = 0;
        for (int i = 0; i < 9; ++i)
            n += static_cast<int>(Requests(i).size());
        return n;
    }

    std::unique_ptr<Framework> m_framework;
    CDlgBase* m_pDlg = nullptr;
    CDuiHandlerMain* m_pMain = nullptr;
    RecordingHandler* m_pages[9] = {};
    CDuiTabCtrlMorvel* m_pBar = nullptr;
};

TEST_F(MainWindow, FirstVisitsStartTheirPagesOnce)
{
    // Installed before Open, so the boot page's first visit finds a client whose scans are
    // counted.
    InstallFakeBootRun();
    Open();
    // Two rounds of visits to pages 1, 2 and 6, each returning to home: the second round must
    // start nothing more.
    for (int round = 0; round < 2; ++round)
    {
        for (int page : {1, 2, 6})
        {
            m_pBar->SelectTab(page);
            EXPECT_EQ(m_pBar->GetCurrentTab(), page);
            m_pBar->SelectTab(5);
        }
    }
    // Each first visit starts its page once: request 27 to page 1, 11 to page 2, and one scan for
    // the boot page, which targets the dialog's window and the boot panel.
    EXPECT_EQ(Requests(1), std::vector<int>{27});
    EXPECT_EQ(Requests(2), std::vector<int>{11});
    EXPECT_EQ(FakeBootScanCount(), 1);
    EXPECT_EQ(FakeBootWindow(), m_pDlg->GetSafeHwnd());
    EXPECT_EQ(FakeBootTarget(), static_cast<CDuiObject*>(m_pDlg->FindControl(L"tab.kaijijiashu")));
    EXPECT_EQ(g_bLeakPageStarted, 1);
    EXPECT_EQ(g_bSysRepairPageStarted, 1);
    EXPECT_EQ(g_bBootListLoaded, 1);
}

// After the exit has freed the boot client, a visit of the boot page starts nothing.
TEST_F(MainWindow, BootVisitWithoutItsClient)
{
    Open();
    // Without InstallFakeBootRun the boot client global is null, as it is after the exit.
    ASSERT_EQ(g_pBootRun, nullptr);
    m_pBar->SelectTab(6);
    EXPECT_EQ(m_pBar->GetCurrentTab(), 6);
    EXPECT_EQ(g_bBootListLoaded, 0);
}

struct RedirectCase
{
    const char* name;
    int selected;
    volatile LONG* flag;
    int shown;
};

class PageRedirect : public MainWindow, public ::testing::WithParamInterface<RedirectCase>
{
};

TEST_P(PageRedirect, ShowsThePageTheStateAsksFor)
{
    Open();
    m_pBar->SelectTab(2);
    // The flag is set after the first visit to page 2 and before the selection, so the redirect
    // sees the state at selection time.
    if (GetParam().flag)
        *GetParam().flag = 1;
    m_pBar->SelectTab(GetParam().selected);
    EXPECT_EQ(m_pBar->GetCurrentTab(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Table, PageRedirect,
                         ::testing::Values(RedirectCase{"checkup_unrequested", 0, nullptr, 5},
                                           RedirectCase{"checkup_requested", 0, &g_bCheckupRequested, 0},
                                           RedirectCase{"optimise", 3, nullptr, 3},
                                           RedirectCase{"optimise_started", 3, &g_bOneClickOptimiseStarted, 7},
                                           RedirectCase{"clean", 4, nullptr, 4},
                                           RedirectCase{"clean_started", 4, &g_bOneClickCleanStarted, 8}),
                         [](const ::testing::TestParamInfo<RedirectCase>& info) { return std::string(info.param.name); });

// Start commands 3 and 5 reach their page before the page bar changes.
TEST_F(MainWindow, StartCommandRequestsComeBeforeTheSelection)
{
    Open();
    m_pBar->SelectTab(2);
    int tabAtRequest = -1;
    LONG requestedAtRequest = -1;
    m_pages[3]->onMessage = [&](const RecordingHandler::Call& call) -> LRESULT {
        if (call.uMsg == 16)
            tabAtRequest = m_pBar->GetCurrentTab();
        return 0;
    };
    // With one-click optimise started, command 3 delivers request 20 to page 3 while the bar still
    // shows page 2, and only then lands on page 7.
    g_bOneClickOptimiseStarted = 1;
    m_pMain->RunStartCommand(L"3 x");
    EXPECT_EQ(Requests(3), std::vector<int>{20});
    EXPECT_EQ(tabAtRequest, 2);
    EXPECT_EQ(m_pBar->GetCurrentTab(), 7);

    m_pages[0]->onMessage = [&](const RecordingHandler::Call& call) -> LRESULT {
        if (call.uMsg == 16)
        {
            tabAtRequest = m_pBar->GetCurrentTab();
            requestedAtRequest = g_bCheckupRequested;
        }
        return 0;
    };
    // Command 5 has set g_bCheckupRequested by the time its request 24 reaches page 0, and the bar
    // still shows page 7 at that moment; afterwards it ends on page 5.
    m_pMain->RunStartCommand(L"5");
    EXPECT_EQ(Requests(0), std::vector<int>{24});
    EXPECT_EQ(tabAtRequest, 7);
    EXPECT_EQ(requestedAtRequest, 1);
    EXPECT_EQ(m_pBar->GetCurrentTab(), 5);
}

struct CommandCase
{
    const wchar_t* command;
    int shown;
};

class StartCommandPage : public MainWindow, public ::testing::WithParamInterface<CommandCase>
{
};

TEST_P(StartCommandPage, SelectsOrIgnores)
{
    Open();
    m_pBar->SelectTab(2);
    m_pMain->RunStartCommand(GetParam().command);
    EXPECT_EQ(m_pBar->GetCurrentTab(), GetParam().shown);
    // Only the first visit of page 2 asked for anything.
    EXPECT_EQ(AllRequests(), 1);
}

// Empty, negative, too-large and other unknown commands leave page 2 shown, and "2" reselects it
// without a new request; "showui" and " 5" (leading space accepted) select page 5. 4294967301 is
// 2^32 + 5, a number that 32-bit wrap-around would turn into 5, and it must be ignored.
INSTANTIATE_TEST_SUITE_P(Table, StartCommandPage,
                         ::testing::Values(CommandCase{L"", 2}, CommandCase{L"showui", 5}, CommandCase{L" 5", 5},
                                           CommandCase{L"-1", 2}, CommandCase{L"12", 2},
                                           CommandCase{L"4294967301", 2}, CommandCase{L"2", 2}));

TEST_F(MainWindow, MissingPanelSkipsItsRequest)
{
    // Page 1's panel is renamed: selecting it still works and marks the page started, but no
    // request is sent anywhere.
    Open(1);
    m_pBar->SelectTab(1);
    EXPECT_EQ(m_pBar->GetCurrentTab(), 1);
    EXPECT_EQ(AllRequests(), 0);
    EXPECT_EQ(g_bLeakPageStarted, 1);
}

// A second instance's empty command brings the hidden window back; a number selects its page.
TEST_F(MainWindow, HandoverShowsOrSelects)
{
    Open();
    // Hidden first, so only the empty hand-over can make it visible again; the test pumps messages
    // until it is, bounded by kHangMs.
    m_pDlg->ShowWindow(SW_HIDE);
    ASSERT_FALSE(m_pDlg->IsWindowVisible());
    ASSERT_TRUE(DuiSystem::SendInterprocessMessage(0, 11160, 1, L"MainWindowTestInstance", CString()));
    EXPECT_TRUE(PumpUntil([&] { return m_pDlg->IsWindowVisible() != FALSE; }, mt_test::kHangMs));

    // A numbered hand-over selects that page, and its first visit sends page 2 its single request
    // 11.
    ASSERT_TRUE(DuiSystem::SendInterprocessMessage(0, 11160, 1, L"MainWindowTestInstance", L"2"));
    EXPECT_TRUE(PumpUntil([&] { return m_pBar->GetCurrentTab() == 2; }, mt_test::kHangMs));
    EXPECT_EQ(Requests(2), std::vector<int>{11});
}

// One ordered table: every row is created, registered and initialised in order, also when its
// control is missing.
TEST_F(MainWindow, PageTableInitialisesEveryRow)
{
    Open();
    // Static, so the captureless lambdas and the local handler type can reach it.
    static std::vector<std::wstring> s_order;
    s_order.clear();
    struct OrderedHandler : RecordingHandler
    {
        explicit OrderedHandler(const wchar_t* n) : name(n) {}
        void OnInit() override { s_order.push_back(name); }
        std::wstring name;
    };
    // Captures the home row's handler so its binding can be checked afterwards.
    static OrderedHandler* s_bound = nullptr;
    std::vector<CDuiHandlerMain::PageRow> rows = {
        {L"tab.shouye", [](CDlgBase*) -> CDuiHandler* {
             return s_bound = new OrderedHandler(L"home");
         }},
        {L"tab.nowhere", [](CDlgBase*) -> CDuiHandler* {
             return new OrderedHandler(L"unbound");
         }},
        {L"tab.kaijijiashu", [](CDlgBase*) -> CDuiHandler* {
             return new OrderedHandler(L"boot");
         }},
    };
    int before = m_framework->Sys()->GetHandlerCount();
    CDuiHandlerMain::RegisterPages(m_pDlg, rows);
    EXPECT_EQ(s_order, (std::vector<std::wstring>{L"home", L"unbound", L"boot"}));
    // All three rows add a handler, the unbound one included.
    EXPECT_EQ(m_framework->Sys()->GetHandlerCount(), before + 3);
    ASSERT_NE(s_bound, nullptr);
    // The home row's handler is bound to the tab.shouye panel.
    EXPECT_EQ(s_bound->GetDuiObject(), static_cast<CDuiObject*>(m_pDlg->FindControl(L"tab.shouye")));
}

// A control named "skin.wnd" reaches the skin routine with its click; the click carries no target,
// so nothing is written.
TEST_F(MainWindow, SkinControlClickWritesNothing)
{
    // Removes the program's registry tree first, so the key's absence afterwards shows the click
    // wrote nothing.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\MorvelTavrin");
    Open();
    HWND hWnd = m_pDlg->GetSafeHwnd();
    // Move, press and release at 610,10, inside the skin.wnd button, posted to the window and
    // delivered by PumpPosted.
    for (UINT msg : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP})
        PostMessageW(hWnd, msg, msg == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(610, 10));
    ASSERT_TRUE(PumpPosted());
    std::string log = mt_test::ReadFileBytes(m_framework->File(L"test.log"));
    EXPECT_NE(log.find("CDuiHandlerMain::OnDuiMessage:uID="), std::string::npos);
    // The log shows the main handler received a message naming skin.wnd.
    EXPECT_NE(log.find("name=skin.wnd, msg=2"), std::string::npos) << log;
    HKEY hKey = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\MorvelTavrin\\ZerIvurid\\Config", 0, KEY_READ, &hKey),
              ERROR_SUCCESS);
    // The dialog window still exists after the click.
    EXPECT_TRUE(m_pDlg->IsWindow());
}

}  // namespace
