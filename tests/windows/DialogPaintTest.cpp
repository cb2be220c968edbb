// Painting and frame of the top-level window: one off-screen pass, caches kept warm, later
// overlapping controls redrawn, the default fill, the resize borders, the window region handed to
// the system, and a window destroyed before the things its last messages reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ImportHook.h"
#include "WindowsFixture.h"
#include "framework/DlgBase.h"
#include "framework/KeptPicture.h"
#include "framework/ValueGrammar.h"
#include "framework/WndShadow.h"
#include "interfaces/WorkerMessage.h"
#include "Waits.h"

using namespace mt_windows;
using mt_test::ImportHook;

namespace {

// body.one and base.over overlap over (50..110, 30..60), with the base control drawn on top.
// base.far touches neither of them. (200, 150) lies in no control, so it shows the default fill.
const wchar_t kLayered[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="400" height="300">
<base>
<testctl name="base.over" pos="50,30,150,80" color="00FF00"/>
<testctl name="base.far" pos="300,200,380,280" color="FF0000"/>
</base>
<body>
<testctl name="body.one" pos="10,10,110,60" color="0000FF"/>
</body>
</dlg>)";
// A small control after a big one, and a base control on top of the big one away from the small one:
// composing the small one's area must not let the big one's copy cover the base control. A panel
// with a control of its own, whose repaints the panel asks for directly.
const wchar_t kStale[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="400" height="300">
<base>
<testctl name="base.top" pos="300,200,380,280" color="FF0000"/>
</base>
<body>
<testctl name="body.big" pos="200,100,390,290" color="00FF00"/>
<testctl name="body.tiny" pos="190,90,210,110" color="0000FF"/>
<div name="panel" pos="10,10,150,150">
<testctl name="panel.item" pos="20,20,80,80" color="0000FF"/>
</div>
</body>
</dlg>)";
// Resizable, for the border hit tests and the region test.
const wchar_t kResizable[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="400" height="300" resize="1"><base/><body/></dlg>)";
// shadow-size gives the window a shadow. The two controls report their own destruction in the
// destruction test.
const wchar_t kShadowed[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="400" height="300" shadow-size="5"><base/><body>
<testctl name="body.a" pos="10,10,60,60"/>
<testctl name="body.b" pos="70,10,120,60"/>
</body></dlg>)";

Framework::Options Dialogs()
{
    Framework::Options options;
    options.dialogs[L"dlg_layered"] = kLayered;
    options.dialogs[L"dlg_resize"] = kResizable;
    options.dialogs[L"dlg_stale"] = kStale;
    options.dialogs[L"dlg_shadowed"] = kShadowed;
    return options;
}

class DialogPaintTest : public ::testing::Test
{
protected:
    // Opens the dialog modeless and waits until it has settled. When creation fails it returns
    // null without waiting.
    CDlgBase* OpenModeless(const wchar_t* name)
    {
        CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(name, nullptr, CString(), FALSE);
        if (dlg)
            PumpUntilSettled(dlg);
        return dlg;
    }
    // Searches the body first, then the base layer. Null when neither holds a TestControl by that
    // name.
    TestControl* Control(CDlgBase* dlg, const wchar_t* name)
    {
        CControlBase* control = dlg->FindControl(name);
        if (!control)
            control = dlg->FindBaseControl(name);
        return dynamic_cast<TestControl*>(control);
    }

    Framework fw{Dialogs()};
};

TEST_F(DialogPaintTest, WarmRepaintRendersNoControlAndShowsThemAll)
{
    CDlgBase* dlg = OpenModeless(L"dlg_layered");
    ASSERT_NE(dlg, nullptr);
    TestControl* body = Control(dlg, L"body.one");
    TestControl* over = Control(dlg, L"base.over");
    ASSERT_TRUE(body && over);
    // Both controls must have rendered once, so the next repaint finds the kept picture already
    // filled.
    ASSERT_TRUE(PumpUntil([&] { return body->renders > 0 && over->renders > 0; }, mt_test::kHangMs));
    body->renders = over->renders = 0;

    // RDW_UPDATENOW paints before RedrawWindow returns, so the render counts can be checked
    // straight afterwards.
    RedrawWindow(dlg->GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(body->renders, 0);
    EXPECT_EQ(over->renders, 0);

    RECT rc;
    GetWindowRect(dlg->GetSafeHwnd(), &rc);
    // The screen shows the window a little after it has painted: read once all three points are there.
    PumpUntil(
        [&] {
            ScreenShot shot(rc);
            return shot.At(rc.left + 20, rc.top + 20) == RGB(0, 0, 255) &&
                   shot.At(rc.left + 100, rc.top + 50) == RGB(0, 255, 0) &&
                   shot.At(rc.left + 200, rc.top + 150) == RGB(0xBA, 0xE2, 0xEF);
        },
        mt_test::kHangMs);
    ScreenShot shot(rc);
    EXPECT_EQ(shot.At(rc.left + 20, rc.top + 20), RGB(0, 0, 255));           // body control
    EXPECT_EQ(shot.At(rc.left + 100, rc.top + 50), RGB(0, 255, 0));          // base control drawn over it
    EXPECT_EQ(shot.At(rc.left + 200, rc.top + 150), RGB(0xBA, 0xE2, 0xEF));  // default fill
    fw.Sys()->DestroyDialog(dlg);
}

TEST_F(DialogPaintTest, BodyUpdateRerendersOnlyOverlappingBaseControl)
{
    CDlgBase* dlg = OpenModeless(L"dlg_layered");
    ASSERT_NE(dlg, nullptr);
    TestControl* body = Control(dlg, L"body.one");
    TestControl* over = Control(dlg, L"base.over");
    TestControl* distant = Control(dlg, L"base.far");
    ASSERT_TRUE(body && over && distant);
    // Waits for base.far to have rendered before all three counts are reset.
    ASSERT_TRUE(PumpUntil([&] { return distant->renders > 0; }, mt_test::kHangMs));
    body->renders = over->renders = distant->renders = 0;

    // Only body.one asks for a repaint; UpdateWindow then paints the pending area before
    // returning.
    body->RepaintViaParent(TRUE);
    UpdateWindow(dlg->GetSafeHwnd());
    // body.one renders once, and so does base.over, which lies over part of it. base.far is
    // outside that area and does not render.
    EXPECT_EQ(body->renders, 1);
    EXPECT_EQ(over->renders, 1);
    EXPECT_EQ(distant->renders, 0);
    fw.Sys()->DestroyDialog(dlg);
}

// ---- the kept picture follows every change ------------------------------------------------------------

struct StaleCase
{
    const wchar_t* control;  // in the body, or inside "panel"
    const wchar_t* color;    // its new colour
};

class StalePictureTest : public DialogPaintTest, public ::testing::WithParamInterface<StaleCase>
{
};

TEST_P(StalePictureTest, ChangedControlShowsAfterItsOwnRequestAndSurvivesAWholeRepaint)
{
    CDlgBase* dlg = OpenModeless(L"dlg_stale");
    ASSERT_NE(dlg, nullptr);
    CControlBase* panel = dlg->FindControl(L"panel");
    ASSERT_NE(panel, nullptr);
    // "panel.item" is not found by the dialog-level search, so the panel is searched next.
    auto* target = Control(dlg, GetParam().control);
    if (!target)
        target = dynamic_cast<TestControl*>(panel->FindControl(GetParam().control));
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return target->renders > 0; }, mt_test::kHangMs));
    HWND hWnd = dlg->GetSafeHwnd();
    RECT rcWnd;
    GetWindowRect(hWnd, &rcWnd);
    CRect rcTarget = target->GetRect();
    // The control's client centre, offset by the window's screen origin.
    POINT centre = {rcWnd.left + rcTarget.CenterPoint().x, rcWnd.top + rcTarget.CenterPoint().y};
    const COLORREF wanted = ParseHexColorRef(GetParam().color);

    // The control changes and asks its parent for the repaint; nothing else invalidates the window.
    target->SetAttribute(L"color", GetParam().color, FALSE);
    target->RepaintViaParent(TRUE);
    // The wait is on the screen, not on the paint, because the displayed pixel lags behind the
    // window's paint.
    PumpUntil([&] { return ScreenShot(rcWnd).At(centre.x, centre.y) == wanted; }, mt_test::kHangMs);
    EXPECT_EQ(ScreenShot(rcWnd).At(centre.x, centre.y), wanted);

    // A repaint the control did not ask for is served from the kept picture, which holds the change
    // and still has the base control on top of the big one.
    TestControl* top = Control(dlg, L"base.top");
    ASSERT_NE(top, nullptr);
    target->renders = top->renders = 0;
    // A whole-window repaint that none of the controls asked for.
    RedrawWindow(hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ScreenShot shot(rcWnd);
    EXPECT_EQ(target->renders, 0);
    EXPECT_EQ(shot.At(centre.x, centre.y), wanted);
    // (340, 240) lies in base.top, which must stay on top of body.big.
    EXPECT_EQ(shot.At(rcWnd.left + 340, rcWnd.top + 240), RGB(255, 0, 0));
    // (250, 150) lies only in body.big. It shows the new colour when body.big was the control
    // changed, and its original green otherwise.
    const COLORREF big = target == Control(dlg, L"body.big") ? wanted : RGB(0, 255, 0);
    EXPECT_EQ(shot.At(rcWnd.left + 250, rcWnd.top + 150), big);
    fw.Sys()->DestroyDialog(dlg);
}

// A control that overlaps body.big's corner, body.big itself, and a control nested in the panel.
INSTANTIATE_TEST_SUITE_P(Changes, StalePictureTest,
                         ::testing::Values(StaleCase{L"body.tiny", L"FFFF00"}, StaleCase{L"body.big", L"00FFFF"},
                                           StaleCase{L"panel.item", L"FF00FF"}));

// ---- a burst of requests from another thread ----------------------------------------------------------

TEST_F(DialogPaintTest, BurstOfWorkerRequestsIsPaintedPerFrameAndEndsOnTheLastState)
{
    CDlgBase* dlg = OpenModeless(L"dlg_stale");
    ASSERT_NE(dlg, nullptr);
    CControlBase* panel = dlg->FindControl(L"panel");
    ASSERT_NE(panel, nullptr);
    auto* item = dynamic_cast<TestControl*>(panel->FindControl(L"panel.item"));
    ASSERT_NE(item, nullptr);
    auto* handler = new RecordingHandler;
    ASSERT_TRUE(fw.Sys()->RegisterHandler(dlg, handler, L"panel"));
    // Each request recolours the item, as a page shows each arriving result.
    handler->onMessage = [item](const RecordingHandler::Call& call) -> LRESULT {
        // Odd request numbers give orange and even ones blue. The last request, 23, is odd, so the
        // window must end orange.
        item->SetAttribute(L"color", call.wParam % 2 ? L"FF8000" : L"0080FF", FALSE);
        item->RepaintViaParent(TRUE);
        return 0;
    };
    // The item's first render must have happened before its count is reset.
    ASSERT_TRUE(PumpUntil([&] { return item->renders > 0; }, mt_test::kHangMs));
    item->renders = 0;

    const int kRequests = 24;
    WorkerMessageBlock block;
    ZeroMemory(&block, sizeof(block));
    block.target = static_cast<CDuiObject*>(panel);
    HWND hWnd = dlg->GetSafeHwnd();
    std::atomic<bool> done{false};
    DWORD dwBurstMs = 0;
    // A short pause between requests gives the window thread its idle turn, where it would paint.
    std::thread worker([&] {
        const DWORD dwStart = GetTickCount();
        for (int i = 0; i < kRequests; ++i)
        {
            // Each send waits for the window thread to run the handler, which recolours the item
            // and asks for a repaint.
            SendMessageW(hWnd, WM_WORKER_REQUEST, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&block));
            Sleep(2);
        }
        dwBurstMs = GetTickCount() - dwStart;
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }, mt_test::kHangMs));
    worker.join();
    // Every request has been handled by this point; waiting until no paint is pending lets the
    // final repaint happen.
    EXPECT_TRUE(PumpUntil([&] { return !dlg->IsPaintPending(); }, mt_test::kHangMs));

    EXPECT_EQ(handler->calls.size(), static_cast<size_t>(kRequests));
    EXPECT_GE(item->renders, 1);
    // At most one paint per frame the burst lasted (and the one after it): a busy machine stretches
    // the burst and so allows more, where a paint per request would be right anyway.
    const int nFrames = static_cast<int>(dwBurstMs / CKeptPicture::kFrameMs) + 2;
    EXPECT_LE(item->renders, std::max(nFrames, kRequests / 2)) << dwBurstMs << " ms";
    RECT rcWnd;
    GetWindowRect(hWnd, &rcWnd);
    CPoint centre = item->GetRect().CenterPoint();
    const POINT at = {rcWnd.left + centre.x, rcWnd.top + centre.y};
    // FF8000 is the colour set by the last request.
    PumpUntil([&] { return ScreenShot(rcWnd).At(at.x, at.y) == RGB(0xFF, 0x80, 0x00); }, mt_test::kHangMs);
    EXPECT_EQ(ScreenShot(rcWnd).At(at.x, at.y), RGB(0xFF, 0x80, 0x00));
    fw.Sys()->DestroyDialog(dlg);
}

// A point relative to the window's top-left corner, and the hit code expected there.
struct HitCase
{
    int x, y;
    LRESULT expected;
};

class HitTestTest : public DialogPaintTest, public ::testing::WithParamInterface<HitCase>
{
};

TEST_P(HitTestTest, ResizableWindowBorders)
{
    CDlgBase* dlg = OpenModeless(L"dlg_resize");
    ASSERT_NE(dlg, nullptr);
    RECT rc;
    GetWindowRect(dlg->GetSafeHwnd(), &rc);
    ASSERT_EQ(rc.right - rc.left, 400);
    ASSERT_EQ(rc.bottom - rc.top, 300);
    // WM_NCHITTEST takes screen coordinates, so the offsets are added to the window rect.
    LRESULT hit = SendMessageW(dlg->GetSafeHwnd(), WM_NCHITTEST, 0,
                               MAKELPARAM(rc.left + GetParam().x, rc.top + GetParam().y));
    EXPECT_EQ(hit, GetParam().expected) << GetParam().x << "," << GetParam().y;
    fw.Sys()->DestroyDialog(dlg);
}

// The cases put the left and top edges at 0..2, the right edge at 397..399 and the bottom edge at
// 298..299. A point on one edge near a corner counts as that corner: (3, 299) is bottom-left
// though x = 3 alone is client, and (397, 297) is bottom-right though y = 297 alone is client.
INSTANTIATE_TEST_SUITE_P(Borders, HitTestTest,
                         ::testing::Values(HitCase{0, 0, HTTOPLEFT}, HitCase{2, 2, HTTOPLEFT},
                                           HitCase{3, 299, HTBOTTOMLEFT}, HitCase{398, 0, HTTOPRIGHT},
                                           HitCase{397, 297, HTBOTTOMRIGHT}, HitCase{0, 150, HTLEFT},
                                           HitCase{397, 150, HTRIGHT}, HitCase{200, 2, HTTOP},
                                           HitCase{200, 298, HTBOTTOM}, HitCase{200, 297, HTCLIENT},
                                           HitCase{3, 150, HTCLIENT}, HitCase{200, 150, HTCLIENT}));

TEST_F(DialogPaintTest, FixedWindowIsAllClient)
{
    CDlgBase* dlg = OpenModeless(L"dlg_layered");
    ASSERT_NE(dlg, nullptr);
    RECT rc;
    GetWindowRect(dlg->GetSafeHwnd(), &rc);
    // Without resize, even the window's top-left pixel is client.
    EXPECT_EQ(SendMessageW(dlg->GetSafeHwnd(), WM_NCHITTEST, 0, MAKELPARAM(rc.left, rc.top)), HTCLIENT);
    fw.Sys()->DestroyDialog(dlg);
}

// ---- loading the controls asks the window server for nothing ------------------------------------------

int g_invalidations = 0;
ImportHook* g_invalidateHook = nullptr;

// Counts each call and passes it on to the real InvalidateRect, which it gets from the hook.
BOOL WINAPI CountingInvalidateRect(HWND hWnd, const RECT* pRect, BOOL bErase)
{
    ++g_invalidations;
    auto real = reinterpret_cast<BOOL(WINAPI*)(HWND, const RECT*, BOOL)>(g_invalidateHook->Original());
    return real(hWnd, pRect, bErase);
}

TEST_F(DialogPaintTest, ControlsPlacedWhileTheDialogLoadsInvalidateNothingYetAllShow)
{
    // Hooks InvalidateRect with the counter; Installed reports whether the hook was put in place.
    ImportHook invalidate("user32.dll", "InvalidateRect", reinterpret_cast<void*>(&CountingInvalidateRect));
    ASSERT_TRUE(invalidate.Installed());
    // Set before the dialog is created, because the counter forwards each call through this hook.
    g_invalidateHook = &invalidate;
    g_invalidations = 0;
    CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(L"dlg_stale", nullptr, CString(), FALSE);
    ASSERT_NE(dlg, nullptr);
    // Creating the dialog and placing its controls makes no InvalidateRect call.
    EXPECT_EQ(g_invalidations, 0);
    g_invalidateHook = nullptr;

    TestControl* top = Control(dlg, L"base.top");
    TestControl* big = Control(dlg, L"body.big");
    TestControl* tiny = Control(dlg, L"body.tiny");
    ASSERT_TRUE(top && big && tiny);
    // Even so, every control renders once the window paints.
    ASSERT_TRUE(PumpUntil([&] { return top->renders > 0 && big->renders > 0 && tiny->renders > 0; },
                          mt_test::kHangMs));
    RECT rc;
    GetWindowRect(dlg->GetSafeHwnd(), &rc);
    // The painted window reaches the screen after its paint returns: wait until it is there.
    PumpUntil([&] { return ScreenShot(rc).At(rc.left + 250, rc.top + 150) == RGB(0, 255, 0); }, mt_test::kHangMs);
    ScreenShot shot(rc);
    EXPECT_EQ(shot.At(rc.left + 250, rc.top + 150), RGB(0, 255, 0));         // body.big
    EXPECT_EQ(shot.At(rc.left + 195, rc.top + 95), RGB(0, 0, 255));          // body.tiny
    EXPECT_EQ(shot.At(rc.left + 340, rc.top + 240), RGB(255, 0, 0));         // base.top over body.big
    // (170, 250) lies in no control.
    EXPECT_EQ(shot.At(rc.left + 170, rc.top + 250), RGB(0xBA, 0xE2, 0xEF));  // default fill
    fw.Sys()->DestroyDialog(dlg);
}

// ---- the window region belongs to the system once it has it -----------------------------------------

std::set<HGDIOBJ> g_regionsGiven;
// Set when DeleteObject is handed a region that an accepted SetWindowRgn gave to the system.
bool g_deletedGivenRegion = false;
ImportHook* g_setRgnHook = nullptr;
ImportHook* g_deleteHook = nullptr;

// Forwards to the real SetWindowRgn and records the region only when the call succeeds, since only
// then does the system hold the region.
int WINAPI RecordingSetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw)
{
    auto real = reinterpret_cast<int(WINAPI*)(HWND, HRGN, BOOL)>(g_setRgnHook->Original());
    int result = real(hWnd, hRgn, bRedraw);
    if (result && hRgn)
        g_regionsGiven.insert(hRgn);
    return result;
}

// Checks each handle against the regions given away, then deletes it as usual.
BOOL WINAPI RecordingDeleteObject(HGDIOBJ hObject)
{
    if (g_regionsGiven.count(hObject))
        g_deletedGivenRegion = true;
    auto real = reinterpret_cast<BOOL(WINAPI*)(HGDIOBJ)>(g_deleteHook->Original());
    return real(hObject);
}

TEST_F(DialogPaintTest, RegionGivenToWindowIsNeverDeletedByUs)
{
    ImportHook setRgn("user32.dll", "SetWindowRgn", reinterpret_cast<void*>(&RecordingSetWindowRgn));
    ImportHook deleteObject("gdi32.dll", "DeleteObject", reinterpret_cast<void*>(&RecordingDeleteObject));
    ASSERT_TRUE(setRgn.Installed() && deleteObject.Installed());
    g_setRgnHook = &setRgn;
    g_deleteHook = &deleteObject;
    g_regionsGiven.clear();
    g_deletedGivenRegion = false;

    CDlgBase* dlg = OpenModeless(L"dlg_resize");
    ASSERT_NE(dlg, nullptr);
    HWND hWnd = dlg->GetSafeHwnd();
    // Three resizes; the last one makes the window 460 x 330 (400 + 3 * 20 by 300 + 3 * 10).
    for (int step = 1; step <= 3; ++step)
        SetWindowPos(hWnd, nullptr, 0, 0, 400 + 20 * step, 300 + 10 * step, SWP_NOMOVE | SWP_NOZORDER);
    // Waits for at least one region per resize.
    EXPECT_TRUE(PumpUntil([] { return g_regionsGiven.size() >= 3u; }, mt_test::kHangMs));

    HRGN current = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(hWnd, current), SIMPLEREGION);
    RECT box;
    GetRgnBox(current, &box);
    EXPECT_EQ(box.right, 460);
    EXPECT_EQ(box.bottom, 330);
    // This region was never given to a window, so deleting it leaves the flag unset.
    DeleteObject(current);

    fw.Sys()->DestroyDialog(dlg);
    // Destroying the dialog deleted none of the regions the system had taken over.
    EXPECT_FALSE(g_deletedGivenRegion);
    g_setRgnHook = g_deleteHook = nullptr;
}

// ---- destruction with a live window ---------------------------------------------------------------

std::vector<std::wstring> g_events;
HWND g_watched = nullptr;

// A WH_CALLWNDPROC hook sees each sent message before the window procedure does. Only WM_DESTROY
// for the watched window is recorded.
LRESULT CALLBACK WatchDestroy(int code, WPARAM wParam, LPARAM lParam)
{
    auto* cwp = reinterpret_cast<CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && cwp->hwnd == g_watched && cwp->message == WM_DESTROY)
        g_events.push_back(L"WM_DESTROY");
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(DialogPaintTest, DialogDeletedWithLiveWindowDestroysWindowBeforeItsControls)
{
    CDlgBase* dlg = OpenModeless(L"dlg_shadowed");
    ASSERT_NE(dlg, nullptr);
    // The shadow window must exist, so the test can also check that it goes with the dialog.
    ASSERT_NE(dlg->GetShadow(), nullptr);
    HWND hShadow = dlg->GetShadow()->GetShadowHwnd();
    ASSERT_TRUE(IsWindow(hShadow));
    g_events.clear();
    g_watched = dlg->GetSafeHwnd();
    // Each destroyed control appends an entry after whatever came before it, so the order shows
    // what went first.
    TestControl::destroyed = [](const TestControl*) {
        g_events.push_back(L"control");
    };
    // Hooked on this thread only, where the dialog's window lives.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &WatchDestroy, nullptr, GetCurrentThreadId());

    fw.Sys()->DestroyDialog(dlg);

    UnhookWindowsHookEx(hook);
    TestControl::destroyed = nullptr;
    // One WM_DESTROY plus one entry for each of the two controls, with the window's entry first.
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(g_events[0], L"WM_DESTROY");
    EXPECT_FALSE(IsWindow(g_watched));
    EXPECT_FALSE(IsWindow(hShadow));
}

}  // namespace
