// Input dispatch of the top-level window: the caption drag on empty space, its own drag strip, Tab
// navigation, and worker requests from other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "WindowsFixture.h"
#include "framework/DlgBase.h"
#include "interfaces/WorkerMessage.h"
#include "Waits.h"

using namespace mt_windows;

namespace {

// Layout the input tests hit: "base.press" sits in the base layer at the top right, "press.me" in
// the body at the top left, three tab stops share one row, and "panel.page" is a plain div that
// serves as a handler target. The point (300, 50) falls just below "base.press" and outside every
// control.
const wchar_t kInput[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="400" height="300" topmost="1">
<base>
<testctl name="base.press" pos="300,10,390,40"/>
</base>
<body>
<testctl name="press.me" pos="10,10,110,60"/>
<testctl name="tab.1" pos="10,100,60,130" tabstop="1"/>
<testctl name="tab.2" pos="70,100,120,130" tabstop="1"/>
<testctl name="tab.3" pos="130,100,180,130" tabstop="1"/>
<div name="panel.page" pos="200,150,390,290"/>
</body>
</dlg>)";
// The same 400 x 300 window with "drag-flag" set. The drag test finds that a press at (200, 50)
// drags the window and a press at (50, 200) does not.
const wchar_t kDrag[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="400" height="300" topmost="1" drag-flag="1"><base/><body/></dlg>)";

// Registers both layouts under the names that name() and the tests open.
Framework::Options Dialogs()
{
    Framework::Options options;
    options.dialogs[L"dlg_input"] = kInput;
    options.dialogs[L"dlg_drag"] = kDrag;
    return options;
}

class DialogInputTest : public ::testing::Test
{
protected:
    // The cursor is parked at the screen corner before the window exists. The dialog is opened
    // modeless (last argument FALSE), and the test goes on only once it has settled.
    void SetUp() override
    {
        SetCursorPos(0, 0);
        dlg = fw.Sys()->CreateDialogFromXml(name(), nullptr, CString(), FALSE);
        ASSERT_NE(dlg, nullptr);
        hWnd = dlg->GetSafeHwnd();
        ASSERT_TRUE(PumpUntilSettled(dlg));
    }
    // dlg stays null when creation failed, so there is nothing to destroy.
    void TearDown() override
    {
        if (dlg)
            fw.Sys()->DestroyDialog(dlg);
    }
    // Derived fixtures override this to open another layout. SetUp calls it after construction, so
    // the override is the one used.
    virtual const wchar_t* name() const { return L"dlg_input"; }

    // The cursor goes to the client point first, as a real mouse would be there.
    void Send(UINT uMsg, WPARAM wParam, int x, int y)
    {
        POINT pt = {x, y};
        ClientToScreen(hWnd, &pt);
        SetCursorPos(pt.x, pt.y);
        // The message is sent, not posted, so the dialog has handled it, and queued anything it
        // posts, by the time Send returns. lParam keeps client coordinates, as mouse messages
        // carry.
        SendMessageW(hWnd, uMsg, wParam, MAKELPARAM(x, y));
    }
    // Removes one matching message posted to this window. Taking a WM_NCLBUTTONDOWN out of the
    // queue keeps it from reaching DefWindowProc, which would start the system's modal move loop.
    bool TakePosted(UINT uMsg, MSG* pMsg)
    {
        return PeekMessageW(pMsg, hWnd, uMsg, uMsg, PM_REMOVE) != FALSE;
    }
    // Null when no body control has that name or the control is not a TestControl. Base controls
    // are not searched here.
    TestControl* Control(const wchar_t* controlName) { return dynamic_cast<TestControl*>(dlg->FindControl(controlName)); }

    Framework fw{Dialogs()};
    CDlgBase* dlg = nullptr;
    HWND hWnd = nullptr;
};

// A press point in client coordinates, and whether the press should be handed to the system as a
// caption drag.
struct PressCase
{
    int x, y;
    bool captionDrag;
};

class PressTest : public DialogInputTest, public ::testing::WithParamInterface<PressCase>
{
};

TEST_P(PressTest, EmptySpaceStartsCaptionDragControlDoesNot)
{
    const PressCase& c = GetParam();
    Send(WM_MOUSEMOVE, 0, c.x, c.y);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, c.x, c.y);
    MSG msg;
    // A caption drag shows up as a posted WM_NCLBUTTONDOWN with HTCAPTION. Capture is read before
    // the release, because the release is what ends it.
    bool posted = TakePosted(WM_NCLBUTTONDOWN, &msg);
    bool captured = GetCapture() == hWnd;
    Send(WM_LBUTTONUP, 0, c.x, c.y);
    EXPECT_EQ(posted, c.captionDrag);
    if (posted)
    {
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>(HTCAPTION));
    }
    // A press on a control keeps the mouse for it until the release.
    EXPECT_EQ(captured, !c.captionDrag);
    // In both cases the release frees the capture.
    EXPECT_EQ(GetCapture(), nullptr);
}

// (300, 50) is empty space just below "base.press"; (50, 30) lies inside "press.me".
INSTANTIATE_TEST_SUITE_P(Presses, PressTest,
                         ::testing::Values(PressCase{300, 50, true}, PressCase{50, 30, false}));

// The pointer came back into the window straight onto a control: no move reached the window before
// the press, and the release arrives behind whatever the press posted.
class ClickWithoutMoveTest : public DialogInputTest, public ::testing::WithParamInterface<const wchar_t*>
{
};

TEST_P(ClickWithoutMoveTest, PressAndReleaseCompleteTheClick)
{
    const wchar_t* controlName = GetParam();
    auto* handler = new RecordingHandler;
    ASSERT_TRUE(fw.Sys()->RegisterHandler(dlg, handler));
    CControlBase* control = dlg->FindControl(controlName);
    if (!control)
        control = dlg->FindBaseControl(controlName);
    ASSERT_NE(control, nullptr);
    // WM_MOUSELEAVE clears the hover control, so the press arrives as it would on a window the
    // pointer has just re-entered.
    SendMessageW(hWnd, WM_MOUSELEAVE, 0, 0);
    ASSERT_EQ(dlg->GetHoverControl(), nullptr);

    const CPoint pt = control->GetRect().CenterPoint();
    SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    // The release is posted, so it is handled only after anything the press itself posted.
    PostMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    // Counts MSG_BUTTON_UP reports for this control only; every other recorded call is ignored.
    auto clicks = [&] {
        int n = 0;
        for (const RecordingHandler::Call& call : handler->calls)
            n += call.name == controlName && call.uMsg == MSG_BUTTON_UP ? 1 : 0;
        return n;
    };
    EXPECT_TRUE(PumpUntil([&] { return clicks() > 0; }, mt_test::kHangMs));
    // A second report would come from what the release posted.
    ASSERT_TRUE(PumpPosted());
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(GetCapture(), nullptr);
}

// One control from the body and one from the base layer, which FindControl alone does not reach.
INSTANTIATE_TEST_SUITE_P(Controls, ClickWithoutMoveTest, ::testing::Values(L"press.me", L"base.press"));

class DragTest : public DialogInputTest
{
protected:
    // Opens the layout with the drag strip instead of the input layout.
    const wchar_t* name() const override { return L"dlg_drag"; }

    // Presses at (x, y), moves the cursor by (30, 20), and returns how far the window followed.
    POINT DragBy30x20(int x, int y)
    {
        RECT before, after;
        GetWindowRect(hWnd, &before);
        Send(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
        MSG msg;
        // Drains any caption-drag request the press posted, so the window can move only through
        // the dialog's own strip handling.
        while (TakePosted(WM_NCLBUTTONDOWN, &msg))
        {
        }
        POINT pt = {x, y};
        ClientToScreen(hWnd, &pt);
        SetCursorPos(pt.x + 30, pt.y + 20);
        // The move's lParam still carries the press point while the cursor is (30, 20) further on.
        // A window that moves by (30, 20) is therefore following the cursor position, not the
        // message's coordinates.
        SendMessageW(hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
        GetWindowRect(hWnd, &after);
        SendMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        // The window rect is read before the release. The result is the offset of the window's
        // top-left corner.
        return POINT{after.left - before.left, after.top - before.top};
    }
};

TEST_F(DragTest, WindowFollowsCursorInsideStripOnly)
{
    // The second drag starts from wherever the first one left the window. Only offsets are
    // compared, so that does not matter.
    POINT inside = DragBy30x20(200, 50);
    EXPECT_EQ(inside.x, 30);
    EXPECT_EQ(inside.y, 20);
    POINT outside = DragBy30x20(50, 200);
    EXPECT_EQ(outside.x, 0);
    EXPECT_EQ(outside.y, 0);
}

// The control that has focus before Tab, the state of the two modifiers, and the control expected
// to have focus afterwards.
struct TabCase
{
    const wchar_t* focus;
    bool ctrl;
    bool shift;
    const wchar_t* expected;
};

class TabTest : public DialogInputTest, public ::testing::WithParamInterface<TabCase>
{
};

TEST_P(TabTest, TabMovesAndWrapsOnlyWithoutCtrl)
{
    const TabCase& c = GetParam();
    dlg->SetFocusControl(Control(c.focus));
    // Only the Ctrl and Shift entries change. The whole state is saved so it can be put back once
    // the key has been handled.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    BYTE saved[256];
    memcpy(saved, keys, sizeof(keys));
    // The high bit marks a key as down in the thread's keyboard state, which the dialog can read
    // while it handles the Tab.
    keys[VK_CONTROL] = c.ctrl ? 0x80 : 0;
    keys[VK_SHIFT] = c.shift ? 0x80 : 0;
    SetKeyboardState(keys);
    PostMessageW(hWnd, WM_KEYDOWN, VK_TAB, 0x000F0001);
    // The key is posted and pumped, so it takes the message loop's path. The real keyboard state
    // is restored only after the key has been handled.
    ASSERT_TRUE(PumpPosted());
    SetKeyboardState(saved);
    EXPECT_EQ(dlg->GetFocusControl(), Control(c.expected));
}

// Tab from the last stop wraps to the first, and Shift+Tab from the first wraps to the last. Ctrl
// leaves focus where it is, with or without Shift.
INSTANTIATE_TEST_SUITE_P(Keys, TabTest,
                         ::testing::Values(TabCase{L"tab.3", false, false, L"tab.1"},
                                           TabCase{L"tab.1", false, false, L"tab.2"},
                                           TabCase{L"tab.1", false, true, L"tab.3"},
                                           TabCase{L"tab.2", true, false, L"tab.2"},
                                           TabCase{L"tab.2", true, true, L"tab.2"}));

TEST_F(DialogInputTest, WorkerRequestReachesPanelHandlerOnWindowThread)
{
    auto* handler = new RecordingHandler;
    // The handler is bound to "panel.page", and the block's target names that same control.
    ASSERT_TRUE(fw.Sys()->RegisterHandler(dlg, handler, L"panel.page"));
    CControlBase* panel = dlg->FindControl(L"panel.page");
    ASSERT_NE(panel, nullptr);

    WorkerMessageBlock block;
    // Zeroed first, so every field except the target is empty.
    ZeroMemory(&block, sizeof(block));
    block.target = static_cast<CDuiObject*>(panel);
    std::atomic<bool> done{false};
    LRESULT result = 0;
    std::thread worker([&] {
        // SendMessageW from another thread blocks the worker until the window thread handles the
        // message. That happens only while this thread pumps below.
        result = SendMessageW(hWnd, WM_WORKER_REQUEST, kRequestCheckup, reinterpret_cast<LPARAM>(&block));
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }, mt_test::kHangMs));
    worker.join();
    // Handed on: a record that came with the request is the page's now, not the sender's.
    EXPECT_EQ(result, 1);

    // Exactly one call arrives: MSG_WORKER_EVENT with the same request code and the block's
    // address unchanged, run on the thread that owns the window.
    ASSERT_EQ(handler->calls.size(), 1u);
    const RecordingHandler::Call& call = handler->calls[0];
    EXPECT_EQ(call.uMsg, static_cast<UINT>(MSG_WORKER_EVENT));
    EXPECT_EQ(call.wParam, static_cast<WPARAM>(kRequestCheckup));
    EXPECT_EQ(call.lParam, reinterpret_cast<LPARAM>(&block));
    EXPECT_EQ(call.name, L"panel.page");
    EXPECT_EQ(call.threadId, GetCurrentThreadId());
}

TEST_F(DialogInputTest, WorkerRequestWithoutBlockOrTargetReachesNothing)
{
    auto* handler = new RecordingHandler;
    ASSERT_TRUE(fw.Sys()->RegisterHandler(dlg, handler, L"panel.page"));
    WorkerMessageBlock empty;
    ZeroMemory(&empty, sizeof(empty));
    // Both a null lParam and a block whose target is null return 0, and no handler is called.
    EXPECT_EQ(SendMessageW(hWnd, WM_WORKER_REQUEST, kRequestCheckup, 0), 0);
    EXPECT_EQ(SendMessageW(hWnd, WM_WORKER_REQUEST, kRequestCheckup, reinterpret_cast<LPARAM>(&empty)), 0);
    EXPECT_TRUE(handler->calls.empty());
}

// A plain popup owned by the dialog that counts the keys it gets.
int g_popupKeys = 0;
// Counts every WM_KEYDOWN that reaches the popup's own procedure and passes each message on to
// DefWindowProcW.
LRESULT CALLBACK CountKeys(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_KEYDOWN)
        ++g_popupKeys;
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

TEST_F(DialogInputTest, KeysOfAnOwnedPopupNeverReachTheDialog)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &CountKeys;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"MtKeyCountingPopup";
    RegisterClassW(&wc);
    // The dialog is passed as the popup's owner window; WS_EX_TOOLWINDOW keeps the popup off the
    // taskbar.
    HWND hPopup = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 0, 0, 50, 50, hWnd, nullptr,
                                  wc.hInstance, nullptr);
    ASSERT_NE(hPopup, nullptr);
    ASSERT_EQ(GetParent(hPopup), hWnd);  // the owner, as far as GetParent tells
    g_popupKeys = 0;
    // Keys posted to the popup pass through this thread's loop, where the dialog could intercept
    // them. Both keys must arrive at the popup.
    PostMessageW(hPopup, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageW(hPopup, WM_KEYDOWN, VK_DOWN, 0x01500001);
    PumpUntil([] { return g_popupKeys >= 2; }, mt_test::kHangMs);
    // The wait is not asserted; a lost key shows up here as a count below 2.
    EXPECT_EQ(g_popupKeys, 2);
    DestroyWindow(hPopup);
}

TEST_F(DialogInputTest, AnimationTickRunsOnTheWindowThread)
{
    TestControl* control = Control(L"press.me");
    // At least three ticks must arrive, and the last one must have run on this thread, which owns
    // the window.
    ASSERT_TRUE(PumpUntil([&] { return control->ticks >= 3; }, mt_test::kHangMs));
    EXPECT_EQ(control->tickThread, GetCurrentThreadId());
}

// A hidden window's controls are not ticked (nothing they animate could be seen); once it shows
// again they are. A second window's ticks tell that time has passed.
TEST_F(DialogInputTest, AHiddenWindowIsTickedAgainOnlyOnceItShows)
{
    TestControl* control = Control(L"press.me");
    ASSERT_TRUE(PumpUntil([&] { return control->ticks >= 1; }, mt_test::kHangMs));
    // A second copy of the same layout supplies a control whose ticks keep running while the first
    // window is hidden.
    CDlgBase* other = fw.Sys()->CreateDialogFromXml(L"dlg_input", nullptr, CString(), FALSE);
    ASSERT_NE(other, nullptr);
    TestControl* clock = dynamic_cast<TestControl*>(other->FindControl(L"press.me"));
    ASSERT_NE(clock, nullptr);

    ShowWindow(hWnd, SW_HIDE);
    // One hand-off may have been posted before the hide.
    const int nHidden = control->ticks + 1;
    const int nClock = clock->ticks;
    // Ten ticks of the other window show that enough time has passed in which the hidden window
    // could have ticked.
    ASSERT_TRUE(PumpUntil([&] { return clock->ticks >= nClock + 10; }, mt_test::kHangMs));
    EXPECT_LE(control->ticks, nHidden);

    // Shown without activation; the count must then grow by three more.
    ShowWindow(hWnd, SW_SHOWNOACTIVATE);
    const int nShown = control->ticks;
    EXPECT_TRUE(PumpUntil([&] { return control->ticks >= nShown + 3; }, mt_test::kHangMs));
    fw.Sys()->DestroyDialog(other);
}

class AutoCloseTest : public DialogInputTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(AutoCloseTest, DelayEndsOrHidesTheDialogOnTheWindowThread)
{
    // false ends the dialog after the delay; true only hides it.
    const bool hide = GetParam();
    CDlgBase* modal = fw.Sys()->CreateDialogFromXml(L"dlg_drag");
    ASSERT_NE(modal, nullptr);
    DWORD start = GetTickCount();
    bool hidden = false;
    RunWhen([&] { return Shown(modal); }, [&] {
        SetCursorPos(0, 0);
        // The delay is 150 ms, and the second argument chooses hiding over ending.
        modal->SetAutoClose(150, hide);
        if (hide)
        {
            // Hidden, not ended: end it once it is gone from the screen (or at the hang bound, so that
            // a dialog that stays up fails the test instead of holding the modal loop forever).
            const DWORD dwAsked = GetTickCount();
            RunWhen([&, dwAsked] { return !modal->IsWindowVisible() || GetTickCount() - dwAsked >= mt_test::kHangMs / 2; },
                    [&] {
                        hidden = !modal->IsWindowVisible();
                        // Ending with result 7 through the end message tells this path apart from
                        // the IDCANCEL that the auto-close gives.
                        PostMessageW(modal->GetSafeHwnd(), WM_USER + 5, 7, 0);
                    });
        } });
    // Blocks in the modal loop, inside which the callbacks above run.
    INT_PTR result = modal->DoModal();
    DWORD elapsed = GetTickCount() - start;
    if (hide)
    {
        EXPECT_EQ(result, 7);
        EXPECT_TRUE(hidden);
    }
    else
    {
        EXPECT_EQ(result, IDCANCEL);
        // The delay is a lower bound on the time from before DoModal to its return.
        EXPECT_GE(elapsed, 150u);
    }
    fw.Sys()->DestroyDialog(modal);
}

// Runs once with ending and once with hiding.
INSTANTIATE_TEST_SUITE_P(Modes, AutoCloseTest, ::testing::Values(false, true));

}  // namespace
