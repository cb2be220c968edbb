// The menu, the feedback and the about dialogs in the real "dlg_main": the menu's four items reach
// the menu handler, about runs modally over the disabled main window twenty times, the speed ball
// alternates, feedback opens once however often it is asked for, and both dialog and handler lists
// are back where they were afterwards. The QQ link goes through the shell to the program the test
// prefix opens web addresses with.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "PagesFixture.h"
#include "WindowsFixture.h"
#include "face/source/DuiHandlerFankui.h"
#include "face/source/DuiHandlerMenu.h"
#include "face/source/PopupDialogRunner.h"
#include "framework/DlgBase.h"
#include "framework/DlgPopup.h"
#include "framework/DuiMenu.h"
#include "framework/controls/DuiEdit.h"
#include "framework/MenuItem.h"
#include "platform/Wnd.h"
#include "Waits.h"

using namespace mt_pages;
using mt_windows::Pump;
using mt_windows::PumpUntil;
using mt_windows::RunWhen;

namespace {

int DialogsNamed(const wchar_t* pszName)
{
    int n = 0;
    DuiSystem* pSystem = DuiSystem::Instance();
    for (int i = 0; i < pSystem->GetDialogCount(); ++i)
        n += pSystem->GetDialogAt(i)->GetName() == pszName;
    return n;
}

// Clicks the base "button.close" of every open dialog of that name (a nested copy included, so that
// a failing run ends instead of waiting in the inner loop).
bool CloseByButton(const wchar_t* pszDialog)
{
    bool bClicked = false;
    DuiSystem* pSystem = DuiSystem::Instance();
    for (int i = pSystem->GetDialogCount() - 1; i >= 0; --i)
    {
        CDlgBase* pDlg = pSystem->GetDialogAt(i);
        CControlBase* pClose = pDlg->GetName() == pszDialog ? pDlg->FindBaseControl(L"button.close") : nullptr;
        if (!pClose)
            continue;
        LPARAM lParam = MAKELPARAM(pClose->GetRect().CenterPoint().x, pClose->GetRect().CenterPoint().y);
        PostMessageW(pDlg->GetSafeHwnd(), WM_MOUSEMOVE, 0, lParam);
        PostMessageW(pDlg->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, lParam);
        PostMessageW(pDlg->GetSafeHwnd(), WM_LBUTTONUP, 0, lParam);
        bClicked = true;
    }
    return bClicked;
}

bool ShownDialogNamed(const wchar_t* pszName)
{
    DuiSystem* pSystem = DuiSystem::Instance();
    for (int i = 0; i < pSystem->GetDialogCount(); ++i)
        if (pSystem->GetDialogAt(i)->GetName() == pszName && IsWindowVisible(pSystem->GetDialogAt(i)->GetSafeHwnd()))
            return true;
    return false;
}

// No posted message or input waits in this thread's queue: every click posted before has been handled.
bool QueueDrained() { return HIWORD(GetQueueStatus(QS_POSTMESSAGE | QS_INPUT)) == 0; }

class Popups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(main.Dlg(), nullptr);
        handlers = DuiSystem::Instance()->GetHandlerCount();
        dialogs = DuiSystem::Instance()->GetDialogCount();
        popups = CDlgPopup::GetLiveCount();
    }
    void ExpectBaseline()
    {
        EXPECT_TRUE(PumpUntil([&] { return CDlgPopup::GetLiveCount() == popups; }, mt_test::kHangMs));
        EXPECT_EQ(DuiSystem::Instance()->GetHandlerCount(), handlers);
        EXPECT_EQ(DuiSystem::Instance()->GetDialogCount(), dialogs);
        EXPECT_EQ(VisibleDialogs().size(), 1u);
        EXPECT_TRUE(IsWindow(main.Hwnd()));
        EXPECT_TRUE(IsWindowEnabled(main.Hwnd()));
    }
    // Opens "menu_main" from the caption button; the menu object, or null.
    CDuiMenu* OpenMenu()
    {
        PostClick(main.Hwnd(), main.ClientRectOf(L"main_menu").CenterPoint());
        PumpUntil([] { return VisiblePopups().size() == 1; }, mt_test::kHangMs);
        std::vector<HWND> shown = VisiblePopups();
        return shown.size() == 1 ? dynamic_cast<CDuiMenu*>(CWnd::FromHandlePermanent(shown[0])) : nullptr;
    }
    static CMenuItem* Item(CDuiMenu* pMenu, const wchar_t* pszName)
    {
        for (CControlBase* pControl : pMenu->GetControls())
        {
            if (pControl->GetName() == pszName)
                return dynamic_cast<CMenuItem*>(pControl);
        }
        return nullptr;
    }
    bool ClickItem(const wchar_t* pszName)
    {
        CDuiMenu* pMenu = OpenMenu();
        CMenuItem* pItem = pMenu ? Item(pMenu, pszName) : nullptr;
        if (!pItem)
            return false;
        PostClick(pMenu->GetSafeHwnd(), pItem->GetRect().CenterPoint());
        return true;
    }

    ProgramFolder folder;
    MainWindow main;
    int handlers = 0;
    int dialogs = 0;
    int popups = 0;
};

TEST_F(Popups, MenuHasFourPlainItems)
{
    CDuiMenu* pMenu = OpenMenu();
    ASSERT_NE(pMenu, nullptr);
    std::vector<std::wstring> titles;
    for (CControlBase* pControl : pMenu->GetControls())
    {
        if (auto* pItem = dynamic_cast<CMenuItem*>(pControl))
        {
            titles.push_back(std::wstring(pItem->GetTitle().GetString()));
            EXPECT_FALSE(pItem->IsSelect()) << "a check item would report 4, not a click";
        }
    }
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"设置", L"加速球", L"检查更新", L"关于"}));
    SendMessageW(pMenu->GetSafeHwnd(), WM_CLOSE, 0, 0);
    ExpectBaseline();
}

TEST_F(Popups, AboutRunsModallyTwentyTimes)
{
    for (int round = 0; round < 20; ++round)
    {
        bool sawAbout = false;
        bool mainDisabled = false;
        RunWhen([] { return ShownDialogNamed(L"dlg_guanyu"); }, [&] {
            sawAbout = DialogsNamed(L"dlg_guanyu") == 1 && VisibleDialogs().size() == 2;
            mainDisabled = !IsWindowEnabled(main.Hwnd());
            CloseByButton(L"dlg_guanyu"); });
        ASSERT_TRUE(ClickItem(L"item_guanyu")) << round;
        EXPECT_TRUE(PumpUntil([] { return DuiSystem::Instance()->FindDialog(L"dlg_guanyu") == nullptr; }, mt_test::kHangMs));
        EXPECT_TRUE(sawAbout) << round;
        EXPECT_TRUE(mainDisabled) << round;
        EXPECT_EQ(CPopupDialogRunner::OpenDialog(L"dlg_guanyu"), nullptr);
    }
    ExpectBaseline();
}

TEST_F(Popups, SpeedBallAlternates)
{
    ASSERT_TRUE(ClickItem(L"item_jiasuqiu"));
    std::vector<std::string> lines = WaitForLines(folder.File(L"Pelvox.log"), 1, mt_test::kHangMs);
    ASSERT_TRUE(ClickItem(L"item_jiasuqiu"));
    lines = WaitForLines(folder.File(L"Pelvox.log"), 2, mt_test::kHangMs);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(AfterStamp(lines[0]), "Pelvox -ball 0");
    EXPECT_EQ(AfterStamp(lines[1]), "Pelvox -ball 1");
    ExpectBaseline();
}

// A second click queued while the first opens the dialog runs inside its modal loop: it brings the
// open dialog to the front instead of nesting another.
TEST_F(Popups, FeedbackOpensOnceWhenAskedAgainInsideItsLoop)
{
    CPoint ptFeedback = main.ClientRectOf(L"btnfankui").CenterPoint();
    int copies = -1;
    size_t windows = 0;
    RunWhen([] { return ShownDialogNamed(L"dlg_fankui"); }, [&] {
        LPARAM lParam = MAKELPARAM(ptFeedback.x, ptFeedback.y);
        PostMessageW(main.Hwnd(), WM_MOUSEMOVE, 0, lParam);
        PostMessageW(main.Hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, lParam);
        PostMessageW(main.Hwnd(), WM_LBUTTONUP, 0, lParam);
        // Counted once the second click has been handled: a nested copy would be open by then.
        RunWhen(QueueDrained, [&] {
            copies = DialogsNamed(L"dlg_fankui");
            windows = VisibleDialogs().size();
            CloseByButton(L"dlg_fankui");
        }); });
    PostClick(main.Hwnd(), ptFeedback);
    EXPECT_TRUE(PumpUntil([] { return DuiSystem::Instance()->FindDialog(L"dlg_fankui") == nullptr; }, mt_test::kHangMs));
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(windows, 2u);
    ExpectBaseline();
}

// A real double click through the X server.
TEST_F(Popups, DoubleClickOnFeedbackOpensOneWindow)
{
    if (!HasXdoTool())
        GTEST_SKIP() << "xdotool is not installed";
    CRect rc = main.ScreenRectOf(L"btnfankui");
    int copies = -1;
    size_t windows = 0;
    // Counted inside the first click's dialog, once xdotool has sent both clicks and none of them
    // waits in this thread's queue any more: a second copy would be open by then.
    std::atomic<bool> bSent{false};
    RunWhen([&] { return DialogsNamed(L"dlg_fankui") != 0 && bSent && GetQueueStatus(QS_INPUT) == 0; },
            [&] {
                copies = DialogsNamed(L"dlg_fankui");
                windows = VisibleDialogs().size();
                CloseByButton(L"dlg_fankui");
            });
    wchar_t args[128];
    swprintf(args, 128, L"mousemove %d %d click --repeat 2 --delay 60 1", rc.CenterPoint().x, rc.CenterPoint().y);
    // On a thread of its own: this thread serves the clicks (and the dialog) meanwhile.
    ::testing::AssertionResult ran = ::testing::AssertionFailure() << "xdotool was not run";
    std::thread xdo([&] {
        ran = XdoTool(args);
        bSent = true;
    });
    // A failed xdotool sent nothing, or not everything: said first, with what it said.
    EXPECT_TRUE(PumpUntil(
        [&] { return bSent && (!ran || (copies >= 0 && !DuiSystem::Instance()->FindDialog(L"dlg_fankui"))); },
        mt_test::kHangMs));
    xdo.join();
    ASSERT_TRUE(ran);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(windows, 2u);
    ExpectBaseline();
}

// The feedback text box is seen before it is clicked (its frame picture, four looks) and takes
// several lines, as a message does: without a picture the box is drawn as nothing at all until it
// is clicked, and a single-line box puts its one line in the middle of the area.
TEST_F(Popups, FeedbackBoxShowsItsFrameAndTakesSeveralLines)
{
    Gdiplus::Image* pFrame = nullptr;
    int looks = 0;
    BOOL bMultiLine = FALSE;
    DWORD style = 0;
    RunWhen([] { return ShownDialogNamed(L"dlg_fankui"); }, [&] {
        CDlgBase* pDlg = DuiSystem::Instance()->FindDialog(L"dlg_fankui");
        auto* pEdit = pDlg ? dynamic_cast<CDuiEdit*>(pDlg->FindControl(L"fankui.edit")) : nullptr;
        if (pEdit)
        {
            pFrame = pEdit->GetImage();
            looks = pEdit->GetImageCount();
            bMultiLine = pEdit->IsMultiLine();
            style = pEdit->GetNativeEditStyle();
        }
        CloseByButton(L"dlg_fankui"); });
    PostClick(main.Hwnd(), main.ClientRectOf(L"btnfankui").CenterPoint());
    EXPECT_TRUE(PumpUntil([] { return DuiSystem::Instance()->FindDialog(L"dlg_fankui") == nullptr; }, mt_test::kHangMs));
    EXPECT_NE(pFrame, nullptr);
    EXPECT_EQ(looks, 4);
    EXPECT_TRUE(bMultiLine);
    EXPECT_EQ(style & (ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN), DWORD(ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN));
    ExpectBaseline();
}

// A dialog that cannot be made, or whose file does not load, leaves no handler and no window.
TEST_F(Popups, DialogThatCannotRunLeavesNothing)
{
    EXPECT_EQ(CPopupDialogRunner::Run(L"dlg_nonexistent", nullptr, new CDuiHandlerFankui()), 1);
    ExpectBaseline();
    std::wstring broken = folder.File(L"broken.xml");
    ASSERT_TRUE(WriteBytes(broken, "<dlg width=\"200\" height=\"100\"><base><bo"));
    EXPECT_EQ(CPopupDialogRunner::Run(broken.c_str(), main.Dlg(), new CDuiHandlerFankui()), 1);
    ExpectBaseline();
}

TEST_F(Popups, QQClickOpensTheExactLink)
{
    HttpsAssociation association(L"\"" + folder.File(L"urlrecorder.exe") + L"\" \"%1\"");
    ASSERT_TRUE(association.Ok());
    CPoint pt = main.ClientRectOf(L"QQ").CenterPoint();
    if (HasXdoTool())
    {
        POINT screen = pt;
        ClientToScreen(main.Hwnd(), &screen);
        wchar_t args[96];
        swprintf(args, 96, L"mousemove %ld %ld click 1", screen.x, screen.y);
        ASSERT_TRUE(XdoTool(args));
    }
    else
    {
        PostClick(main.Hwnd(), pt);
    }
    std::vector<std::string> lines = WaitForLines(folder.File(L"urlrecorder.log"), 1, mt_test::kHangMs);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(AfterStamp(lines[0]), "urlrecorder \"https://wpa.qq.com/msgrd?v=3&uin=800058317&site=qq&menu=yes\"");
}

}  // namespace
