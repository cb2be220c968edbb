// Sub-menus: a row with children opens them beside itself while the mouse rests on it, at its
// top-right corner, on its left when that would leave the screen on the right, and ending level
// with it when it would leave it at the bottom. A click in the sub-menu closes it and the menu it
// came from; resting on another row closes it, and on the row again opens a fresh one. An unnamed
// row with children opens nothing.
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
<menu width="120">
<menuitem name="top1" title="顶层"/>
<menuitem name="more" title="更多">
  <menuitem name="s1" title="子项一"/>
  <menuitem name="s2" title="子项二"/>
</menuitem>
<menuitem title="无名">
  <menuitem name="u1" title="U1"/>
</menuitem>
</menu>)";

CPoint RowCentre(int row)
{
    return CPoint(60, 2 + 30 * row + 15);
}

class SubMenuTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(env.Owner(), nullptr); }

    CDuiMenu* OpenAt(int x, int y)
    {
        auto* menu = new CDuiMenu(DuiSystem::Instance()->ChooseDefaultFont(CString()), 12, 0);
        menu->SetOwnerControl(env.Owner());
        if (!menu->LoadMenu(L"m_sub", env.OwnerWnd(), x, y, CDuiMenu::kMenuMessage))
        {
            delete menu;
            return nullptr;
        }
        menu->ShowWindow(SW_SHOW);
        // Only the test closes it (windows of other programs may take the activation meanwhile).
        menu->SetAutoClose(FALSE);
        mt_windows::PumpUntilSettled(menu->GetSafeHwnd());
        return menu;
    }

    static OwnerOptions Options()
    {
        OwnerOptions options;
        options.files[L"m_sub"] = kMenu;
        return options;
    }

    OwnerDialogTest env{Options()};
};

struct PlaceCase
{
    const char* label;
    int menuX;  // menu position; negative: from the screen's right / bottom edge
    int menuY;
    bool onLeft;  // the sub-menu opens on the row's left
    bool alignBottom;
};

class SubMenuPlaceTest : public SubMenuTest, public ::testing::WithParamInterface<PlaceCase>
{
};

TEST_P(SubMenuPlaceTest, OpensBesideTheRow)
{
    const PlaceCase& c = GetParam();
    int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    int x = c.menuX < 0 ? screenWidth + c.menuX : c.menuX;
    int y = c.menuY < 0 ? screenHeight + c.menuY : c.menuY;
    CDuiMenu* menu = OpenAt(x, y);
    ASSERT_NE(menu, nullptr);
    HWND hMenu = menu->GetSafeHwnd();
    PostMove(hMenu, RowCentre(1));
    ASSERT_TRUE(PumpUntil([] { return VisiblePopups().size() == 2; }, mt_test::kHangMs));
    auto* more = dynamic_cast<CMenuItem*>(menu->FindControlByName(L"more"));
    ASSERT_NE(more, nullptr);
    CDuiMenu* sub = more->GetPopupMenu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetOwnerControl(), more);
    EXPECT_EQ(sub->GetParentMenu(), menu);

    RECT rcSub;
    GetWindowRect(sub->GetSafeHwnd(), &rcSub);
    RECT rcRow = more->GetRect();
    POINT rowTopLeft = {rcRow.left, rcRow.top};
    POINT rowBottomRight = {rcRow.right, rcRow.bottom};
    ClientToScreen(hMenu, &rowTopLeft);
    ClientToScreen(hMenu, &rowBottomRight);
    if (c.onLeft)
        EXPECT_EQ(rcSub.right, rowTopLeft.x);
    else
        EXPECT_EQ(rcSub.left, rowBottomRight.x);
    if (c.alignBottom)
        EXPECT_EQ(rcSub.bottom, rowBottomRight.y);
    else
        EXPECT_EQ(rcSub.top, rowTopLeft.y);
    EXPECT_EQ(rcSub.bottom - rcSub.top, 2 + 60 + 2);
}

INSTANTIATE_TEST_SUITE_P(Edges, SubMenuPlaceTest,
                         ::testing::Values(PlaceCase{"room", 100, 100, false, false},
                                           PlaceCase{"right", -130, 100, true, false},
                                           PlaceCase{"bottom", 100, -70, false, true},
                                           PlaceCase{"corner", -130, -70, true, true}),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) { return info.param.label; });

TEST_F(SubMenuTest, ClickInSubMenuClosesTheWholeChain)
{
    CDuiMenu* menu = OpenAt(100, 100);
    ASSERT_NE(menu, nullptr);
    HWND hMenu = menu->GetSafeHwnd();
    auto* more = dynamic_cast<CMenuItem*>(menu->FindControlByName(L"more"));
    ASSERT_NE(more, nullptr);

    PostMove(hMenu, RowCentre(1));
    ASSERT_NE(more->GetPopupMenu(), nullptr);
    HWND hSub = more->GetPopupMenu()->GetSafeHwnd();
    ASSERT_TRUE(IsWindowVisible(hSub));

    // A click on the row that opened the sub-menu keeps the menu open.
    PostClick(hMenu, RowCentre(1));
    EXPECT_TRUE(IsWindowVisible(hMenu));
    ASSERT_FALSE(menu->GetAutoClose());

    // The click in the sub-menu reaches the handler, and the sub-menu and the menu it came from
    // both close. No press is made up for the window behind them: it would start a caption drag.
    env.Handler()->calls.clear();
    MessageWatch presses(env.OwnerWnd(), WM_LBUTTONDOWN);
    PostClick(hSub, CPoint(60, 17));
    ASSERT_TRUE(PumpUntil([&] { return !IsWindow(hSub) && !IsWindow(hMenu); }, mt_test::kHangMs));
    ASSERT_EQ(env.Handler()->calls.size(), 1u);
    EXPECT_EQ(env.Handler()->calls[0].name, L"s1");
    EXPECT_EQ(env.Handler()->calls[0].uMsg, 2u);
    EXPECT_TRUE(presses.Seen().empty());
    EXPECT_EQ(LivePopups(), 0);
}

TEST_F(SubMenuTest, RestingElsewhereClosesTheSubMenuAndTheRowOpensAFreshOne)
{
    CDuiMenu* menu = OpenAt(100, 100);
    ASSERT_NE(menu, nullptr);
    HWND hMenu = menu->GetSafeHwnd();
    auto* more = dynamic_cast<CMenuItem*>(menu->FindControlByName(L"more"));
    ASSERT_NE(more, nullptr);

    PostMove(hMenu, RowCentre(1));
    ASSERT_NE(more->GetPopupMenu(), nullptr);
    HWND hFirst = more->GetPopupMenu()->GetSafeHwnd();

    // Resting on another row closes it; back on the row: a fresh sub-menu.
    PostMove(hMenu, RowCentre(0));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(hFirst); }, mt_test::kHangMs));
    EXPECT_EQ(more->GetPopupMenu(), nullptr);
    PostMove(hMenu, RowCentre(1));
    ASSERT_NE(more->GetPopupMenu(), nullptr);
    EXPECT_TRUE(IsWindowVisible(more->GetPopupMenu()->GetSafeHwnd()));
    EXPECT_EQ(LivePopups(), 2);

    // A sub-menu whose window simply goes (no close of its own ran) is forgotten as well.
    HWND hGone = more->GetPopupMenu()->GetSafeHwnd();
    SendMessageW(hGone, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hGone));
    EXPECT_EQ(more->GetPopupMenu(), nullptr);
    PostMove(hMenu, RowCentre(0));
    PostMove(hMenu, RowCentre(1));
    ASSERT_NE(more->GetPopupMenu(), nullptr);
    EXPECT_TRUE(IsWindowVisible(more->GetPopupMenu()->GetSafeHwnd()));

    SendMessageW(hMenu, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([] { return LivePopups() == 0; }, mt_test::kHangMs));
}

TEST_F(SubMenuTest, UnnamedRowWithChildrenOpensNothing)
{
    CDuiMenu* menu = OpenAt(100, 100);
    ASSERT_NE(menu, nullptr);
    HWND hMenu = menu->GetSafeHwnd();
    // A sub-menu opens while the move is handled.
    PostMove(hMenu, RowCentre(2));
    EXPECT_EQ(VisiblePopups().size(), 1u);
    EXPECT_EQ(LivePopups(), 1);
    SendMessageW(hMenu, WM_CLOSE, 0, 0);
    PumpUntil([] { return LivePopups() == 0; }, mt_test::kHangMs);
    EXPECT_EQ(LivePopups(), 0);
}

TEST_F(SubMenuTest, ClosingTheMenuClosesItsSubMenu)
{
    CDuiMenu* menu = OpenAt(100, 100);
    ASSERT_NE(menu, nullptr);
    HWND hMenu = menu->GetSafeHwnd();
    PostMove(hMenu, RowCentre(1));
    ASSERT_EQ(VisiblePopups().size(), 2u);
    SendMessageW(hMenu, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([] { return LivePopups() == 0; }, mt_test::kHangMs));
    EXPECT_TRUE(VisiblePopups().empty());
}

}  // namespace
