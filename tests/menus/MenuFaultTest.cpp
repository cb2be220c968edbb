// Menus whose handlers pull the ground from under them: a row's handler that closes the menu and runs
// a modal dialog, a handler that deletes the button that opened the menu, the button deleted while
// its menu is open, and a first "item" row numbered like the hand-over record. Every menu object made
// is gone at the end, each window closed once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenusFixture.h"
#include "framework/DuiMenu.h"
#include "framework/MenuItem.h"
#include "interfaces/InterprocessMessage.h"
#include "Waits.h"

using namespace mt_menus;

namespace {

const wchar_t kMenu[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<menu width="160">
<menuitem name="about" title="关于"/>
<menuitem name="delete" title="删除"/>
</menu>)";

const wchar_t kItemMenu[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<menu><item title="关于"/><item title="退出"/></menu>)";

const wchar_t kAbout[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="200" height="120" topmost="1"><base/><body/></dlg>)";

OwnerOptions Options()
{
    OwnerOptions options;
    options.body = LR"(<div name="box" pos="0,0,400,300">
<testctl name="btn.menu" pos="20,20,120,50" action="menu:m_fault"/>
<testctl name="btn.items" pos="20,100,120,130" action="menu:m_items"/>
</div>)";
    options.files[L"m_fault"] = kMenu;
    options.files[L"m_items"] = kItemMenu;
    options.files[L"dlg_about"] = kAbout;
    return options;
}

CPoint RowCentre(int row)
{
    return CPoint(80, 2 + 30 * row + 15);
}

class MenuFaultTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(env.Owner(), nullptr);
        box = env.Owner()->FindControl(L"box");
        ASSERT_NE(box, nullptr);
        button = box->FindControl(L"btn.menu");
        ASSERT_NE(button, nullptr);
        mt_windows::TestControl::destroyed = [this](const mt_windows::TestControl* control) {
            if (control == button)
                buttonDeleted = true;
        };
    }
    void TearDown() override { mt_windows::TestControl::destroyed = nullptr; }

    HWND OpenMenu(const wchar_t* name = L"btn.menu")
    {
        CControlBase* target = box->FindControl(name);
        PostClick(env.OwnerWnd(), target->GetRect().CenterPoint());
        PumpUntil([] { return VisiblePopups().size() == 1; }, mt_test::kHangMs);
        std::vector<HWND> popups = VisiblePopups();
        if (popups.size() != 1)
            return nullptr;
        mt_windows::PumpUntilSettled(popups[0]);
        // Only the test closes it (windows of other programs may take the activation meanwhile).
        if (auto* menu = dynamic_cast<CDuiMenu*>(PopupOf(popups[0])))
            menu->SetAutoClose(FALSE);
        return popups[0];
    }

    OwnerDialogTest env{Options()};
    CControlBase* box = nullptr;
    CControlBase* button = nullptr;
    bool buttonDeleted = false;
};

TEST_F(MenuFaultTest, HandlerClosesTheMenuAndRunsAModalDialog)
{
    HWND hMenu = OpenMenu();
    ASSERT_NE(hMenu, nullptr);
    MessageWatch closed(env.OwnerWnd(), CDuiMenu::kMenuMessage);
    int liveDuringModal = -1;
    BOOL windowAfterModal = TRUE;
    int modalResult = 0;
    env.Handler()->onMessage = [&](const RecordingHandler::Call& call) -> LRESULT {
        if (call.name != L"about" || call.uMsg != 2)
            return 0;
        // Closed inside its own click, as an owner that sends WM_CLOSE does; then a modal loop.
        SendMessageW(hMenu, WM_CLOSE, 0, 0);
        mt_windows::RunWhen([] { return mt_windows::Shown(DuiSystem::Instance()->FindDialog(L"dlg_about")); }, [] { PostMessageW(DuiSystem::Instance()->FindDialog(L"dlg_about")->GetSafeHwnd(), WM_USER + 5, IDOK, 0); });
        modalResult = DuiSystem::Instance()->ShowDialogFromXml(L"dlg_about", env.Owner());
        liveDuringModal = LivePopups();
        windowAfterModal = IsWindow(hMenu);
        return 1;
    };
    PostClick(hMenu, RowCentre(0));
    EXPECT_TRUE(PumpUntil([] { return LivePopups() == 0; }, mt_test::kHangMs));
    EXPECT_EQ(modalResult, IDOK);
    EXPECT_FALSE(windowAfterModal);
    EXPECT_EQ(liveDuringModal, 1);  // the object waited for its click to return
    EXPECT_EQ(closed.Seen().size(), 1u);
}

TEST_F(MenuFaultTest, HandlerDeletesTheButtonThatOpenedTheMenu)
{
    HWND hMenu = OpenMenu();
    ASSERT_NE(hMenu, nullptr);
    MessageWatch closed(env.OwnerWnd(), CDuiMenu::kMenuMessage);
    CDlgPopup* menu = PopupOf(hMenu);
    CDuiObject* ownerAfterDelete = button;
    env.Handler()->onMessage = [&](const RecordingHandler::Call& call) -> LRESULT {
        if (call.name == L"delete" && call.uMsg == 2)
        {
            box->RemoveControl(button);
            // The menu (alive until its click returns) no longer names the dead button.
            ownerAfterDelete = menu->GetOwnerControl();
        }
        return 0;
    };
    PostClick(hMenu, RowCentre(1));
    EXPECT_TRUE(buttonDeleted);
    EXPECT_EQ(ownerAfterDelete, nullptr);
    EXPECT_TRUE(PumpUntil([] { return LivePopups() == 0; }, mt_test::kHangMs));
    EXPECT_FALSE(IsWindow(hMenu));
    EXPECT_EQ(closed.Seen().size(), 1u);
}

TEST_F(MenuFaultTest, ButtonDeletedWhileItsMenuIsOpen)
{
    HWND hMenu = OpenMenu();
    ASSERT_NE(hMenu, nullptr);
    CDlgPopup* menu = PopupOf(hMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetOwnerControl(), button);
    MessageWatch closed(env.OwnerWnd(), CDuiMenu::kMenuMessage);
    box->RemoveControl(button);
    EXPECT_TRUE(buttonDeleted);
    // Let go of at once, closed soon after.
    EXPECT_EQ(menu->GetOwnerControl(), nullptr);
    EXPECT_TRUE(PumpUntil([] { return LivePopups() == 0; }, mt_test::kHangMs));
    EXPECT_EQ(closed.Seen().size(), 1u);
}

TEST_F(MenuFaultTest, FirstItemRowReachesTheHandlerAsId100WithoutARecord)
{
    HWND hMenu = OpenMenu(L"btn.items");
    ASSERT_NE(hMenu, nullptr);
    int recordsRead = 0;
    env.Handler()->onMessage = [&](const RecordingHandler::Call& call) -> LRESULT {
        // A hand-over reader: only a real record is read.
        const InterprocessMessageRecord* record = HandOverRecordOf(call.uID, call.lParam);
        if (!record)
            return 0;
        ++recordsRead;
        return record->szInfo[0] != 0;
    };
    env.Handler()->calls.clear();
    // The menu is as wide as its titles: click near the rows' left.
    PostClick(hMenu, CPoint(15, 17));
    EXPECT_TRUE(PumpUntil([] { return LivePopups() == 0; }, mt_test::kHangMs));
    ASSERT_EQ(env.Handler()->calls.size(), 1u);
    EXPECT_EQ(env.Handler()->calls[0].uID, 100u);
    EXPECT_EQ(env.Handler()->calls[0].uMsg, 2u);
    EXPECT_EQ(env.Handler()->calls[0].lParam, 0);
    EXPECT_EQ(recordsRead, 0);

    // A real hand-over record is still read.
    InterprocessMessageRecord record = {};
    record.uID = MT_INTERPROCESS_UID;
    record.szInfo[0] = L'x';
    EXPECT_EQ(env.Handler()->OnDuiMessage(100, CString(), 1, 0, reinterpret_cast<LPARAM>(&record)), 1);
    EXPECT_EQ(recordsRead, 1);
}

}  // namespace
