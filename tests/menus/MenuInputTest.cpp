// Menus driven by posted mouse messages: a "menu:" button opens one menu per click (at its anchor,
// far-edge shifts included); a plain row's click reaches the page handler once and closes the menu;
// check rows report their press and toggle on release; radio rows; disabled rows; the tray's right
// click opens "menu_tray" above the cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenusFixture.h"
#include "framework/DuiMenu.h"
#include "framework/MenuItem.h"
#include "Waits.h"

using namespace mt_menus;

namespace {

const wchar_t kMenu[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<menu width="160">
<menuitem name="plain" title="普通"/>
<menuitem name="chk" title="勾选" select="1"/>
<menuitem name="r1" title="单选一" select="1" group="g" value="one"/>
<menuitem name="r2" title="单选二" select="1" group="g" value="two"/>
<menuitem name="off" title="禁用"/>
</menu>)";

OwnerOptions Options()
{
    OwnerOptions options;
    options.body = LR"(<testctl name="btn.menu" pos="20,20,120,50" action="menu:m_input"/>
<testctl name="btn.far" pos="200,100,300,130" action="menu:m_input" menupos="-0,0,-0,-0"/>)";
    options.files[L"m_input"] = kMenu;
    options.files[L"menu_tray"] = kMenu;
    return options;
}

// Row centres are the layout's: 2 + 30 * row + 15.
CPoint RowCentre(int row)
{
    return CPoint(80, 2 + 30 * row + 15);
}

std::vector<RecordingHandler::Call> CallsNamed(const RecordingHandler& handler, const wchar_t* name)
{
    std::vector<RecordingHandler::Call> calls;
    for (const auto& call : handler.calls)
    {
        if (call.name == name)
            calls.push_back(call);
    }
    return calls;
}

class MenuInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(env.Owner(), nullptr);
        control = env.Owner()->FindControl(L"btn.menu");
        ASSERT_NE(control, nullptr);
    }

    // Clicks the button and returns the one menu that stays open. Its loss of activation no longer
    // closes it then: windows of other programs on the display must not end a test.
    HWND OpenMenu(const wchar_t* button = L"btn.menu")
    {
        CControlBase* target = env.Owner()->FindControl(button);
        PostClick(env.OwnerWnd(), target->GetRect().CenterPoint());
        PumpUntil([] { return VisiblePopups().size() == 1; }, mt_test::kHangMs);
        std::vector<HWND> popups = VisiblePopups();
        if (popups.size() != 1)
            return nullptr;
        mt_windows::PumpUntilSettled(popups[0]);
        if (auto* menu = dynamic_cast<CDuiMenu*>(PopupOf(popups[0])))
            menu->SetAutoClose(FALSE);
        return popups[0];
    }

    OwnerDialogTest env{Options()};
    CControlBase* control = nullptr;
};

TEST_F(MenuInputTest, OneMenuPerClickAtTheButtonsBottomCentre)
{
    HWND hMenu = OpenMenu();
    ASSERT_NE(hMenu, nullptr);
    // Press and release each opened one; the earlier is gone.
    EXPECT_EQ(LivePopups(), 1);
    RECT rcMenu;
    GetWindowRect(hMenu, &rcMenu);
    POINT anchor = {70, 50};
    ClientToScreen(env.OwnerWnd(), &anchor);
    EXPECT_EQ(rcMenu.left, anchor.x);
    EXPECT_EQ(rcMenu.top, anchor.y);
    EXPECT_TRUE(PopupOf(hMenu)->IsClass(L"menu"));
}

TEST_F(MenuInputTest, FarEdgeMenuposPutsTheMenuLeftOfAndAboveTheAnchor)
{
    HWND hMenu = OpenMenu(L"btn.far");
    ASSERT_NE(hMenu, nullptr);
    RECT rcMenu;
    GetWindowRect(hMenu, &rcMenu);
    POINT anchor = {300, 100};  // right edge, top edge
    ClientToScreen(env.OwnerWnd(), &anchor);
    EXPECT_EQ(rcMenu.right, anchor.x);
    EXPECT_EQ(rcMenu.bottom, anchor.y);
}

TEST_F(MenuInputTest, PlainClickReachesTheHandlerOnceAndClosesTheMenu)
{
    HWND hMenu = OpenMenu();
    ASSERT_NE(hMenu, nullptr);
    auto* menu = dynamic_cast<CDuiMenu*>(PopupOf(hMenu));
    ASSERT_NE(menu, nullptr);
    UINT plainId = menu->FindControlByName(L"plain")->GetID();
    env.Handler()->calls.clear();
    MessageWatch closed(env.OwnerWnd(), CDuiMenu::kMenuMessage);

    PostPress(hMenu, RowCentre(0));
    // The press (code 1) of a plain row never reaches a handler.
    EXPECT_TRUE(CallsNamed(*env.Handler(), L"plain").empty());
    PostRelease(hMenu, RowCentre(0));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hMenu); }, mt_test::kHangMs));
    // What the closing posted to the owner is handled too.
    ASSERT_TRUE(mt_windows::PumpPosted());

    std::vector<RecordingHandler::Call> calls = CallsNamed(*env.Handler(), L"plain");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].uID, plainId);
    EXPECT_EQ(calls[0].uMsg, 2u);
    EXPECT_EQ(calls[0].wParam, 0u);
    EXPECT_EQ(calls[0].lParam, 0);
    ASSERT_EQ(closed.Seen().size(), 1u);
    EXPECT_EQ(closed.Seen()[0], 1u);
    EXPECT_EQ(LivePopups(), 0);
}

TEST_F(MenuInputTest, CheckRowReportsThePressAndTogglesOnRelease)
{
    HWND hMenu = OpenMenu();
    ASSERT_NE(hMenu, nullptr);
    auto* menu = dynamic_cast<CDuiMenu*>(PopupOf(hMenu));
    auto* chk = dynamic_cast<CMenuItem*>(menu->FindControlByName(L"chk"));
    ASSERT_NE(chk, nullptr);
    env.Handler()->calls.clear();

    struct Step
    {
        BOOL checkedBefore;
        BOOL checkedAfter;
    };
    for (const Step& step : {Step{FALSE, TRUE}, Step{TRUE, FALSE}})
    {
        PostPress(hMenu, RowCentre(1));
        std::vector<RecordingHandler::Call> calls = CallsNamed(*env.Handler(), L"chk");
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().uMsg, 4u);
        EXPECT_EQ(calls.back().wParam, static_cast<WPARAM>(step.checkedBefore));
        EXPECT_EQ(calls.back().lParam, 1);
        EXPECT_EQ(chk->GetCheck(), step.checkedBefore);  // not yet: the release toggles
        PostRelease(hMenu, RowCentre(1));
        EXPECT_EQ(chk->GetCheck(), step.checkedAfter);
        EXPECT_TRUE(IsWindowVisible(hMenu));
    }
    // Only the two presses reached the handler.
    EXPECT_EQ(CallsNamed(*env.Handler(), L"chk").size(), 2u);
}

TEST_F(MenuInputTest, RadioRowsOnlyEverBecomeCheckedAndUncheckTheirGroup)
{
    HWND hMenu = OpenMenu();
    ASSERT_NE(hMenu, nullptr);
    auto* menu = dynamic_cast<CDuiMenu*>(PopupOf(hMenu));
    auto* r1 = dynamic_cast<CMenuItem*>(menu->FindControlByName(L"r1"));
    auto* r2 = dynamic_cast<CMenuItem*>(menu->FindControlByName(L"r2"));
    ASSERT_TRUE(r1 && r2);
    struct Step
    {
        int row;
        BOOL r1;
        BOOL r2;
        const wchar_t* value;
    };
    for (const Step& step : {Step{2, TRUE, FALSE, L"one"}, Step{3, FALSE, TRUE, L"two"}, Step{3, FALSE, TRUE, L"two"}})
    {
        PostClick(hMenu, RowCentre(step.row));
        EXPECT_EQ(r1->GetCheck(), step.r1) << step.row;
        EXPECT_EQ(r2->GetCheck(), step.r2) << step.row;
        EXPECT_EQ(r1->GetGroupValue(), CString(step.value));
    }
    EXPECT_TRUE(IsWindowVisible(hMenu));
}

TEST_F(MenuInputTest, DisabledRowTakesNoClick)
{
    // A menu opened by code, with the record that disables the row.
    auto* menu = new CDuiMenu(DuiSystem::Instance()->ChooseDefaultFont(CString()), 12, 0);
    menu->SetOwnerControl(control);
    menu->SetItemDisable(L"off", TRUE);
    ASSERT_TRUE(menu->LoadMenu(L"m_input", env.OwnerWnd(), 300, 300, CDuiMenu::kMenuMessage));
    menu->ShowWindow(SW_SHOW);
    menu->SetAutoClose(FALSE);
    HWND hMenu = menu->GetSafeHwnd();
    ASSERT_TRUE(mt_windows::PumpUntilSettled(hMenu));
    env.Handler()->calls.clear();
    PostClick(hMenu, RowCentre(4));
    EXPECT_TRUE(CallsNamed(*env.Handler(), L"off").empty());
    EXPECT_TRUE(IsWindowVisible(hMenu));
    auto* off = dynamic_cast<CMenuItem*>(menu->FindControlByName(L"off"));
    EXPECT_EQ(off->GetState(), CMenuItem::kDisabled);
}

TEST_F(MenuInputTest, TrayRightClickOpensTheTrayMenuAboveTheCursor)
{
    SetCursorPos(500, 600);
    SendMessageW(env.OwnerWnd(), WM_USER + 4, 1, WM_RBUTTONUP);
    ASSERT_TRUE(PumpUntil([] { return VisiblePopups().size() == 1; }, mt_test::kHangMs));
    HWND hMenu = VisiblePopups()[0];
    auto* menu = dynamic_cast<CDuiMenu*>(PopupOf(hMenu));
    ASSERT_NE(menu, nullptr);
    menu->SetAutoClose(FALSE);
    EXPECT_EQ(menu->GetOwnerControl(), env.Owner());
    RECT rc;
    GetWindowRect(hMenu, &rc);
    EXPECT_EQ(rc.left, 500);
    EXPECT_EQ(rc.bottom, 600);
    EXPECT_EQ(rc.bottom - rc.top, 2 + 5 * 30 + 2);

    // Its rows reach the dialog's handler too.
    env.Handler()->calls.clear();
    PostClick(hMenu, RowCentre(0));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hMenu); }, mt_test::kHangMs));
    EXPECT_EQ(CallsNamed(*env.Handler(), L"plain").size(), 1u);
}

}  // namespace
