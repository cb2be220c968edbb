// Popups on screen: the plain popup's frame, the skin picker's pages and choices, and a popup whose
// button runs a modal dialog while the popup closes underneath it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowsFixture.h"
#include "framework/DlgBase.h"
#include "framework/DlgPopup.h"
#include "framework/DlgSkin.h"
#include "platform/Wnd.h"
#include "Waits.h"

using namespace mt_windows;

namespace {

// The owner dialog, topmost so screenshots see it, with one control, button.skin, in its base
// layer at 300,5,340,25. The skin-picker test clicks its centre and expects the picker placed from
// its left edge (300) and bottom edge (25).
const wchar_t kOwner[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="400" height="300" topmost="1"><base>
<testctl name="button.skin" pos="300,5,340,25"/>
</base><body/></dlg>)";
// The modal dialog run from the popup's button. It has no controls, so the test ends it by posting
// WM_USER + 5.
const wchar_t kAbout[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="200" height="120" topmost="1"><base/><body/></dlg>)";
// The picker layout has page buttons at x 10 and 50, and a marker whose left edge is expected to
// match the chosen page button. Two boxes share one rectangle, and only the image box is shown at
// first. The colour box carries skin-color C81E0A, which the owner is expected to take as its
// background when that box is pressed. The customise button is at 150..190.
const wchar_t kSkin[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<popup width="200" height="100" topmost="1">
<testctl name="skin.button.image" pos="10,10,40,30"/>
<testctl name="skin.button.color" pos="50,10,80,30"/>
<testctl name="skin.pic.select" pos="10,32,40,34"/>
<testctl name="skin.box.image" pos="10,40,190,90" color="00FF00"/>
<testctl name="skin.box.color" pos="10,40,190,90" show="0" skin-color="C81E0A"/>
<testctl name="skin.button.customize" pos="150,10,190,30"/>
</popup>)";

// Registers the three layouts under the names that CreateDialogFromXml, ShowDialogFromXml and the
// picker look up.
Framework::Options Options()
{
    Framework::Options options;
    options.dialogs[L"dlg_owner"] = kOwner;
    options.dialogs[L"dlg_about"] = kAbout;
    options.dialogs[L"dlg_skin"] = kSkin;
    return options;
}

// A popup that counts the objects alive.
class CountedPopup : public CDlgPopup
{
public:
    // live is static, so it counts across all tests. Each test that makes a popup waits for it to
    // fall back to 0, and the tests never delete a popup themselves.
    CountedPopup() { ++live; }
    ~CountedPopup() override { --live; }
    static int live;
};
int CountedPopup::live = 0;

// Only top-level windows of the calling thread are searched, and only visible ones match. A null
// class name or title matches any window. Names are read into 64-character buffers, so a longer
// class name or title is cut short and cannot match.
HWND FindThreadWindow(const wchar_t* className, const wchar_t* title)
{
    struct Search
    {
        const wchar_t* className;
        const wchar_t* title;
        HWND found;
    } search = {className, title, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            // The lambda captures nothing, so it converts to the plain callback type. The search
            // state arrives through lParam instead.
            auto* s = reinterpret_cast<Search*>(lParam);
            wchar_t name[64] = {}, text[64] = {};
            GetClassNameW(hWnd, name, 64);
            GetWindowTextW(hWnd, text, 64);
            if ((!s->className || wcscmp(name, s->className) == 0) && (!s->title || wcscmp(text, s->title) == 0) &&
                IsWindowVisible(hWnd))
            {
                s->found = hWnd;
                // FALSE stops EnumThreadWindows at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Moves the cursor over a client point of the window and presses (and releases) there.
void ClickAt(HWND hWnd, const CPoint& pt, bool release = true)
{
    // The system cursor is moved to the same point the messages carry. Each SendMessageW returns
    // only after the window has handled that message.
    POINT screen = pt;
    ClientToScreen(hWnd, &screen);
    SetCursorPos(screen.x, screen.y);
    // The move comes before the press, as a real pointer would. The last test covers a press with
    // no move before it.
    SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
    SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    // With release false the caller sends the button-up itself, to look at the state between press
    // and release. IsWindow skips the release when the press has already destroyed the window.
    if (release && IsWindow(hWnd))
        SendMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
}

// These are globals because a hook procedure has no context argument. The record holds each
// watched message sent to g_parent, with its wParam.
std::vector<std::pair<UINT, WPARAM>> g_parentMessages;
HWND g_parent = nullptr;
UINT g_watchedMessage = 0;

// A WH_CALLWNDPROC hook sees messages sent with SendMessage before the window procedure runs, but
// not posted ones. So the count covers sent notifications only.
LRESULT CALLBACK WatchParent(int code, WPARAM wParam, LPARAM lParam)
{
    auto* cwp = reinterpret_cast<CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && cwp->hwnd == g_parent && cwp->message == g_watchedMessage)
        g_parentMessages.emplace_back(cwp->message, cwp->wParam);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Each test gets a fresh Framework and an owner dialog that is already created and settled.
// TearDown destroys the owner and pumps briefly so its destruction messages are handled before fw
// goes away.
class PopupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        owner = fw.Sys()->CreateDialogFromXml(L"dlg_owner", nullptr, CString(), FALSE);
        ASSERT_NE(owner, nullptr);
        ASSERT_TRUE(PumpUntilSettled(owner));
    }
    void TearDown() override
    {
        if (owner)
            fw.Sys()->DestroyDialog(owner);
        Pump(20);
    }
    // fw is built from Options() when the fixture is constructed, so the dialog names exist before
    // SetUp runs.
    Framework fw{Options()};
    CDlgBase* owner = nullptr;
};

TEST_F(PopupTest, PlainPopupHasBlueFrameOnWhiteAndTellsItsParentOnce)
{
    // This id is passed to Create. The popup must send it to its parent exactly once, with wParam
    // 1, when it closes.
    const UINT kClosed = WM_APP + 9;
    g_parent = owner->GetSafeHwnd();
    g_watchedMessage = kClosed;
    g_parentMessages.clear();
    // The thread hook goes in before the popup exists, so every sent kClosed is recorded.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &WatchParent, nullptr, GetCurrentThreadId());

    // The test never deletes the popup. live reaching 0 after Close shows that the popup deleted
    // itself.
    auto* popup = new CountedPopup;
    // A popup file that is missing: still a popup, with the default look.
    EXPECT_TRUE(popup->LoadXmlFile(L"no_such_popup.xml"));
    // The rectangle passed to Create is 50x50, yet the window must be 200x100, so the size in the
    // XML wins.
    popup->LoadXmlText(LR"(<?xml version="1.0"?><popup width="200" height="100" topmost="1"/>)");
    ASSERT_TRUE(popup->Create(owner->GetSafeHwnd(), CRect(100, 100, 150, 150), kClosed));
    HWND hPopup = popup->GetSafeHwnd();
    RECT rc;
    GetWindowRect(hPopup, &rc);
    EXPECT_EQ(rc.right - rc.left, 200);
    EXPECT_EQ(rc.bottom - rc.top, 100);
    popup->ShowWindow(SW_SHOW);
    // The screen shows the popup once it has painted.
    PumpUntil(
        [&] {
            ScreenShot shot(rc);
            // right and bottom are exclusive, so right - 1 and bottom - 1 are the last frame
            // pixels. The point 5 pixels inside must be the white body.
            return shot.At(rc.left, rc.top) == RGB(0, 147, 209) &&
                   shot.At(rc.right - 1, rc.bottom - 1) == RGB(0, 147, 209) &&
                   shot.At(rc.left + 5, rc.top + 5) == RGB(255, 255, 255);
        },
        mt_test::kHangMs);
    // The poll's result is ignored. The checks below report which pixel differs if painting never
    // arrived.
    ScreenShot shot(rc);
    EXPECT_EQ(shot.At(rc.left, rc.top), RGB(0, 147, 209));
    EXPECT_EQ(shot.At(rc.right - 1, rc.bottom - 1), RGB(0, 147, 209));
    EXPECT_EQ(shot.At(rc.left + 5, rc.top + 5), RGB(255, 255, 255));

    popup->Close();
    EXPECT_TRUE(PumpUntil([] { return CountedPopup::live == 0; }, mt_test::kHangMs));
    EXPECT_FALSE(IsWindow(hPopup));
    UnhookWindowsHookEx(hook);
    ASSERT_EQ(g_parentMessages.size(), 1u);
    // Exactly one close notification, with wParam 1.
    EXPECT_EQ(g_parentMessages[0].second, 1u);
}

// A popup whose every tick takes longer than the tick's period (a busy machine) paints what each
// tick changed before the next tick, every time, as the top-level window does.
TEST_F(PopupTest, EveryTickOfASlowPopupIsPaintedBeforeTheNext)
{
    // Each tick of slow takes 45 ms, and tick-paint makes every tick change what is drawn.
    auto* popup = new CountedPopup;
    popup->LoadXmlText(LR"(<?xml version="1.0"?><popup width="200" height="100" topmost="1">
<testctl name="slow" pos="10,10,90,40" color="808080" tick-ms="45" tick-paint="1"/>
</popup>)");
    ASSERT_TRUE(popup->Create(owner->GetSafeHwnd(), CRect(100, 100, 150, 150), WM_APP + 9));
    auto* slow = dynamic_cast<TestControl*>(popup->FindControlByName(L"slow"));
    ASSERT_NE(slow, nullptr);
    popup->ShowWindow(SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return slow->ticks >= 12; }, mt_test::kHangMs));
    EXPECT_EQ(slow->ticksAheadOfPaint, 0) << "of " << slow->ticks << " ticks";
    // 11 renders, not 12, are required for the 12 ticks.
    EXPECT_GE(slow->renders, 11);
    popup->Close();
    EXPECT_TRUE(PumpUntil([] { return CountedPopup::live == 0; }, mt_test::kHangMs));
}

TEST_F(PopupTest, SkinPickerSwitchesPagesAndReportsChoices)
{
    // button.skin sits in the base layer, so FindBaseControl finds it.
    CControlBase* skinButton = owner->FindBaseControl(L"button.skin");
    ASSERT_NE(skinButton, nullptr);
    ClickAt(owner->GetSafeHwnd(), skinButton->GetRect().CenterPoint());
    HWND hPicker = nullptr;
    // The picker is found as a visible window of the popup class on this thread, since the click
    // creates it without returning it.
    ASSERT_TRUE(PumpUntil([&] { return (hPicker = FindThreadWindow(CDlgPopup::GetPopupClassName(), nullptr)) != nullptr; },
                          mt_test::kHangMs));
    // FromHandlePermanent gives the object only for a window attached to a CWnd. The cast then
    // checks that it is the skin picker.
    auto* picker = dynamic_cast<CDlgSkin*>(CWnd::FromHandlePermanent(hPicker));
    ASSERT_NE(picker, nullptr);
    // Below the skin button, 95 pixels to its left.
    RECT rcPicker, rcOwner;
    GetWindowRect(hPicker, &rcPicker);
    GetWindowRect(owner->GetSafeHwnd(), &rcOwner);
    // The expected left edge is the owner's left plus the button's left, 300, minus 95. For an
    // owner at (100,100), the picker sits at (305,125).
    EXPECT_EQ(rcPicker.left, rcOwner.left + 300 - 95);
    EXPECT_EQ(rcPicker.top, rcOwner.top + 25);

    CControlBase* marker = picker->FindControlByName(L"skin.pic.select");
    CControlBase* boxImage = picker->FindControlByName(L"skin.box.image");
    CControlBase* boxColor = picker->FindControlByName(L"skin.box.color");
    ASSERT_TRUE(marker && boxImage && boxColor);
    // The point (15,15) lies in the image button, 10..40.
    ClickAt(hPicker, CPoint(15, 15));  // the image page is shown already: nothing moves
    EXPECT_EQ(marker->GetRect().left, 10);
    // The point (65,20) lies in the colour button, 50..80. The marker moves to 50 and the boxes
    // swap.
    ClickAt(hPicker, CPoint(65, 20));  // colour page
    EXPECT_EQ(marker->GetRect().left, 50);
    EXPECT_FALSE(boxImage->GetVisible());
    EXPECT_TRUE(boxColor->GetVisible());
    ClickAt(hPicker, CPoint(65, 20));  // again: the marker does not move twice
    EXPECT_EQ(marker->GetRect().left, 50);

    // A colour press is applied by the owner before the press returns.
    ClickAt(hPicker, CPoint(100, 60), false);
    EXPECT_EQ(owner->GetBackgroundColor(), RGB(0xC8, 0x1E, 0x0A));
    // After the release, the screen near the owner's bottom-left corner must show the new colour.
    SendMessageW(hPicker, WM_LBUTTONUP, 0, MAKELPARAM(100, 60));
    EXPECT_TRUE(PumpUntil(
        [&] { return ScreenShot(rcOwner).At(rcOwner.left + 10, rcOwner.bottom - 10) == RGB(0xC8, 0x1E, 0x0A); },
        mt_test::kHangMs));

    // Customise is posted: nothing happens during the press, the file dialog opens afterwards.
    bool sawOpen = false;
    // The point (170,20) lies in the customise button. The file dialog is recognised by the system
    // dialog class #32770 and its title, and is dismissed with IDCANCEL so the test does not wait
    // on it.
    ClickAt(hPicker, CPoint(170, 20), false);
    RunWhen([] { return FindThreadWindow(L"#32770", L"Open") != nullptr; }, [&] {
        sawOpen = true;
        PostMessageW(FindThreadWindow(L"#32770", L"Open"), WM_COMMAND, IDCANCEL, 0); });
    EXPECT_TRUE(PumpUntil([&] { return sawOpen; }, mt_test::kHangMs));
    Pump(100);
    // The picker may have closed already, so WM_CLOSE is sent only if it still exists.
    if (IsWindow(hPicker))
        SendMessageW(hPicker, WM_CLOSE, 0, 0);
    Pump(50);
}

TEST_F(PopupTest, PopupClosedWhileItsButtonRunsAModalDialogIsDeletedAfterwards)
{
    // Notifications from the popup's controls reach this handler through the owner.
    auto* handler = new RecordingHandler;
    ASSERT_TRUE(fw.Sys()->RegisterHandler(owner, handler));
    auto* popup = new CountedPopup;
    popup->LoadXmlText(LR"(<?xml version="1.0"?><popup width="120" height="60" topmost="1">
<testctl name="pop.button" pos="10,10,110,50"/></popup>)");
    // The rectangle is 120x60, the same as the XML size. The owner then reports this popup as its
    // open one.
    owner->OpenPopup(popup, CRect(20, 40, 140, 100), WM_APP + 10, TRUE);
    ASSERT_EQ(owner->GetOpenPopup(), popup);
    HWND hPopup = popup->GetSafeHwnd();
    // The wait ends once the popup is visible with an empty update region, so the click lands on a
    // painted popup.
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(hPopup) && !GetUpdateRect(hPopup, nullptr, FALSE); },
                          mt_test::kHangMs));

    int liveAfterModal = -1;
    BOOL popupWindowAfterModal = TRUE;
    int modalResult = 0;
    // Runs inside the click's handling. Calls other than pop.button with uMsg 2 return 0
    // untouched.
    handler->onMessage = [&](const RecordingHandler::Call& call) -> LRESULT {
        if (call.name != L"pop.button" || call.uMsg != 2)
            return 0;
        // The closing action is arranged before ShowDialogFromXml, which returns only when the
        // dialog ends. wParam 1 becomes the result, which equals IDOK.
        RunWhen([&] { return Shown(fw.Sys()->FindDialog(L"dlg_about")); },
                [&] { PostMessageW(fw.Sys()->FindDialog(L"dlg_about")->GetSafeHwnd(), WM_USER + 5, 1, 0); });
        modalResult = fw.Sys()->ShowDialogFromXml(L"dlg_about", owner);
        // These are sampled after the modal dialog but before the click handler returns.
        liveAfterModal = CountedPopup::live;
        popupWindowAfterModal = IsWindow(hPopup);
        return 1;
    };
    // The point (60,30) lies in pop.button, 10..110 by 10..50.
    ClickAt(hPopup, CPoint(60, 30));

    EXPECT_EQ(modalResult, IDOK);
    // The popup's window went during the modal dialog, the object stayed until its click returned.
    EXPECT_FALSE(popupWindowAfterModal);
    EXPECT_EQ(liveAfterModal, 1);
    EXPECT_EQ(CountedPopup::live, 0);
    EXPECT_EQ(owner->GetOpenPopup(), nullptr);
}

TEST_F(PopupTest, ClickOnAControlWithoutAPriorMoveReachesIt)
{
    auto* handler = new RecordingHandler;
    ASSERT_TRUE(fw.Sys()->RegisterHandler(owner, handler));
    auto* popup = new CountedPopup;
    popup->LoadXmlText(LR"(<?xml version="1.0"?><popup width="120" height="60" topmost="1">
<testctl name="pop.button" pos="10,10,110,50"/></popup>)");
    owner->OpenPopup(popup, CRect(20, 40, 140, 100), WM_APP + 11, TRUE);
    HWND hPopup = popup->GetSafeHwnd();
    ASSERT_NE(hPopup, nullptr);
    // Clears any hover state, so the press below arrives with no move before it.
    SendMessageW(hPopup, WM_MOUSELEAVE, 0, 0);

    // The pointer arrived on the button from outside: the press is the first the popup hears of it.
    SendMessageW(hPopup, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 30));
    // The press is sent and the release is posted, so the release is handled in the pump below.
    PostMessageW(hPopup, WM_LBUTTONUP, 0, MAKELPARAM(60, 30));
    auto clicks = [&] {
        int n = 0;
        for (const RecordingHandler::Call& call : handler->calls)
            n += call.name == L"pop.button" && call.uMsg == MSG_BUTTON_UP ? 1 : 0;
        return n;
    };
    EXPECT_TRUE(PumpUntil([&] { return clicks() > 0; }, mt_test::kHangMs));
    // A second report would come from what the release posted.
    ASSERT_TRUE(PumpPosted());
    EXPECT_EQ(clicks(), 1);
    // The owner closes the popup, and the wait confirms that it was deleted.
    owner->ClosePopup();
    EXPECT_TRUE(PumpUntil([] { return CountedPopup::live == 0; }, mt_test::kHangMs));
}

}  // namespace
