// Other controls in a menu: check and radio buttons change their flag on a click, which reaches the
// page handler and closes the menu like a row's click; a combo box gets no list there, since a menu
// hands on only clicks and check presses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenusFixture.h"
#include "framework/DuiMenu.h"
#include "framework/controls/CheckStateButton.h"
#include "Waits.h"

using namespace mt_menus;

namespace {

// The top-height of 96 holds the three controls placed between y 4 and 88. The one menuitem row
// comes below them.
const wchar_t kMenu[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<menu width="200" top-height="96">
<chkbtn name="opt" title="选项" pos="10,4,190,28"/>
<radiobtn name="mode" title="模式" group="g" pos="10,34,190,58"/>
<combobox name="pick" pos="10,64,190,88"><item name="甲" value="a"/><item name="乙" value="b"/></combobox>
<menuitem name="plain" title="普通"/>
</menu>)";

// point is a client point inside the control's pos; for example, (40,16) lies in opt's
// 10,4,190,28. closes says whether the click should reach the handler and end the menu.
struct ControlCase
{
    const char* label;
    const wchar_t* name;
    CPoint point;
    bool closes;
};

class MenuControlsTest : public ::testing::TestWithParam<ControlCase>
{
protected:
    // Registers kMenu under the name LoadMenu is given.
    static OwnerOptions Options()
    {
        OwnerOptions options;
        options.files[L"m_controls"] = kMenu;
        return options;
    }
    OwnerDialogTest env{Options()};
};

TEST_P(MenuControlsTest, ClickInAMenu)
{
    const ControlCase& c = GetParam();
    ASSERT_NE(env.Owner(), nullptr);
    // The test never deletes the menu. It counts as gone once LivePopups reaches 0 after closing.
    auto* menu = new CDuiMenu(DuiSystem::Instance()->ChooseDefaultFont(CString()), 12, 0);
    menu->SetOwnerControl(env.Owner());
    ASSERT_TRUE(menu->LoadMenu(L"m_controls", env.OwnerWnd(), 200, 200, CDuiMenu::kMenuMessage));
    HWND hMenu = menu->GetSafeHwnd();
    RECT rc;
    GetWindowRect(hMenu, &rc);
    // Expected height is the 96 top area plus one 30-pixel row plus 2, which is 128.
    EXPECT_EQ(rc.bottom - rc.top, 96 + 30 + 2);
    menu->ShowWindow(SW_SHOW);
    // Set after showing so that losing activation cannot close the menu. Only the click or the
    // WM_CLOSE below closes it.
    menu->SetAutoClose(FALSE);
    ASSERT_TRUE(mt_windows::PumpUntilSettled(hMenu));
    CControlBase* control = menu->FindControlByName(c.name);
    ASSERT_NE(control, nullptr);
    // The watch starts and the calls are cleared just before the click, so only this click's
    // messages are counted.
    MessageWatch closed(env.OwnerWnd(), CDuiMenu::kMenuMessage);
    env.Handler()->calls.clear();

    PostClick(hMenu, c.point);
    if (c.closes)
    {
        // Pumping the posted messages lets the close notice reach the owner before the single
        // handler call (code 2) and the single kMenuMessage are checked.
        EXPECT_TRUE(PumpUntil([] { return LivePopups() == 0; }, mt_test::kHangMs));
        // What the closing posted to the owner is handled too.
        ASSERT_TRUE(mt_windows::PumpPosted());
        ASSERT_EQ(env.Handler()->calls.size(), 1u);
        EXPECT_EQ(env.Handler()->calls[0].name, c.name);
        EXPECT_EQ(env.Handler()->calls[0].uMsg, 2u);
        EXPECT_EQ(closed.Seen().size(), 1u);
    }
    else
    {
        // One visible popup means no drop-down list opened. WM_CLOSE then ends the menu so no
        // popup outlives the case.
        EXPECT_TRUE(IsWindowVisible(hMenu));
        EXPECT_EQ(VisiblePopups().size(), 1u);
        EXPECT_TRUE(env.Handler()->calls.empty());
        SendMessageW(hMenu, WM_CLOSE, 0, 0);
        EXPECT_TRUE(PumpUntil([] { return LivePopups() == 0; }, mt_test::kHangMs));
    }
}

// The label names each instance, for example ClickInAMenu/chkbtn.
INSTANTIATE_TEST_SUITE_P(Controls, MenuControlsTest,
                         ::testing::Values(ControlCase{"chkbtn", L"opt", CPoint(40, 16), true},
                                           ControlCase{"radiobtn", L"mode", CPoint(40, 46), true},
                                           ControlCase{"combobox", L"pick", CPoint(40, 76), false}),
                         [](const ::testing::TestParamInfo<ControlCase>& info) { return info.param.label; });

// The check flag changes before the click reaches the handler, which reads the new value.
TEST(MenuControlsDetailTest, CheckButtonFlagIsNewWhenTheHandlerRuns)
{
    OwnerOptions options;
    options.files[L"m_controls"] = kMenu;
    OwnerDialogTest env(options);
    ASSERT_NE(env.Owner(), nullptr);
    auto* menu = new CDuiMenu(DuiSystem::Instance()->ChooseDefaultFont(CString()), 12, 0);
    menu->SetOwnerControl(env.Owner());
    ASSERT_TRUE(menu->LoadMenu(L"m_controls", env.OwnerWnd(), 200, 200, CDuiMenu::kMenuMessage));
    menu->ShowWindow(SW_SHOW);
    menu->SetAutoClose(FALSE);
    ASSERT_TRUE(mt_windows::PumpUntilSettled(menu->GetSafeHwnd()));
    // The cast also checks that a chkbtn element builds a CCheckStateButton.
    auto* opt = dynamic_cast<CCheckStateButton*>(menu->FindControlByName(L"opt"));
    ASSERT_NE(opt, nullptr);
    BOOL seen = FALSE;
    // Reads opt's flag at the moment its call reaches the handler, not after the click.
    env.Handler()->onMessage = [&](const RecordingHandler::Call& call) -> LRESULT {
        if (call.name == L"opt")
            seen = opt->GetCheck();
        return 0;
    };
    // seen is tested right after PostClick, so the click has reached the handler by the time
    // PostClick returns.
    PostClick(menu->GetSafeHwnd(), CPoint(40, 16));
    EXPECT_TRUE(seen);
    EXPECT_TRUE(PumpUntil([] { return LivePopups() == 0; }, mt_test::kHangMs));
}

}  // namespace
