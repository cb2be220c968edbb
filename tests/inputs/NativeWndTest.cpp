// The native window host with real windows: a hosted EDIT follows "pos", the dialog's resize and
// the scrolling of its panel, cut to the panel's view and hidden when scrolled out (an opened edit
// box's window too); a top-level window becomes a child; Enter and Escape arrive as WM_CHAR while
// the control's message filter declines every message; and after someone else destroyed the
// window, nothing acts on the handle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "InputsWindowFixture.h"
#include "Waits.h"
#include "framework/controls/DuiEdit.h"
#include "framework/controls/DuiNativeWnd.h"
#include "framework/controls/DuiPanel.h"
#include "framework/controls/DuiScrollVertical.h"
#include "platform/Wnd.h"

using namespace mt_windows;
using namespace inputs_test;

namespace {

const wchar_t kHosts[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="400" height="300" appwin="0"><base/><body>
<div name="pane" pos="10,10,210,110">
  <nativewnd name="scrolled" pos="10,20,110,60"/>
  <testctl pos="0,400,50,420"/>
</div>
<div name="pane2" pos="220,130,390,230">
  <edit name="se" pos="10,10,150,34"/>
  <testctl pos="0,400,50,420"/>
</div>
<nativewnd name="free" pos="230,20,-20,60"/>
</body></dlg>)";

Framework::Options Dialogs()
{
    Framework::Options options;
    options.dialogs[L"dlg_hosts"] = kHosts;
    return options;
}

// The window's rectangle in its parent's client coordinates.
CRect PlaceOf(HWND hWnd)
{
    RECT rc;
    GetWindowRect(hWnd, &rc);
    MapWindowPoints(nullptr, GetParent(hWnd), reinterpret_cast<POINT*>(&rc), 2);
    return CRect(rc);
}

CRect RegionBox(HWND hWnd)
{
    RECT rc = {};
    HRGN hRgn = CreateRectRgn(0, 0, 0, 0);
    int nType = GetWindowRgn(hWnd, hRgn);
    if (nType != ERROR)
        GetRgnBox(hRgn, &rc);
    DeleteObject(hRgn);
    return nType == ERROR ? CRect() : CRect(rc);
}

class NativeWndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dlg = OpenModeless(fw, L"dlg_hosts");
        ASSERT_NE(dlg, nullptr);
        hDlg = dlg->GetSafeHwnd();
        CharProbeWindow::Chars().clear();
    }
    void TearDown() override
    {
        if (dlg)
            fw.Sys()->DestroyDialog(dlg);
    }
    HWND ChildEdit()
    {
        return CreateWindowExW(0, L"EDIT", L"hosted", WS_CHILD, 0, 0, 10, 10, hDlg, nullptr, GetModuleHandleW(nullptr),
                               nullptr);
    }
    // Scrolls the panel so that its content moves up by about nOffset pixels; the actual offset.
    int ScrollTo(CDuiPanel* pPanel, int nOffset)
    {
        int nMax = pPanel->GetVScrollBar()->GetScrollMaxRange();
        int nSpan = pPanel->GetVirtualHeight() - pPanel->GetRect().Height();
        pPanel->SetVScrollPos(static_cast<int>(static_cast<long long>(nOffset) * nMax / nSpan));
        // The paint places the hosted windows it draws; one scrolled wholly out is not drawn, and the
        // next animation tick places it.
        PumpUntilSettled(dlg);
        return pPanel->GetScrollOffset().cy;
    }

    Framework fw{Dialogs()};
    CDlgBase* dlg = nullptr;
    HWND hDlg = nullptr;
};

}  // namespace

TEST_F(NativeWndTest, AHostedWindowFollowsPosResizeAndScrolling)
{
    auto* pHost = Find<CDuiNativeWnd>(dlg, L"scrolled");
    auto* pFree = Find<CDuiNativeWnd>(dlg, L"free");
    auto* pPane = Find<CDuiPanel>(dlg, L"pane");
    ASSERT_TRUE(pHost && pFree && pPane);
    HWND hEdit = ChildEdit();
    ASSERT_TRUE(pHost->Attach(hEdit));
    EXPECT_FALSE(IsWindowVisible(hEdit));  // hidden until its panel shows it
    EXPECT_EQ(PlaceOf(hEdit), CRect(20, 30, 120, 70));
    pHost->SetWindowVisible(TRUE);
    EXPECT_TRUE(IsWindowVisible(hEdit));

    pHost->SetAttribute(L"pos", L"20,30,120,70", FALSE);
    EXPECT_EQ(PlaceOf(hEdit), CRect(30, 40, 130, 80));
    pHost->SetAttribute(L"pos", L"10,20,110,60", FALSE);

    // Partly scrolled out: moved by the offset and cut to the panel's view.
    int nOffset = ScrollTo(pPane, 40);
    ASSERT_GT(nOffset, 20);
    ASSERT_LT(nOffset, 60);
    EXPECT_EQ(PlaceOf(hEdit), CRect(20, 30 - nOffset, 120, 70 - nOffset));
    EXPECT_EQ(RegionBox(hEdit), CRect(0, 10 - (30 - nOffset), 100, 40));
    EXPECT_TRUE(IsWindowVisible(hEdit));
    // Wholly scrolled out: hidden.
    ScrollTo(pPane, 300);
    PumpUntil([&] { return !IsWindowVisible(hEdit); }, mt_test::kHangMs);
    EXPECT_FALSE(IsWindowVisible(hEdit));
    ScrollTo(pPane, 0);
    EXPECT_TRUE(IsWindowVisible(hEdit));
    EXPECT_EQ(PlaceOf(hEdit), CRect(20, 30, 120, 70));
    EXPECT_EQ(RegionBox(hEdit), CRect());

    HWND hFree = ChildEdit();
    ASSERT_TRUE(pFree->Attach(hFree));
    EXPECT_EQ(PlaceOf(hFree), CRect(230, 20, 380, 60));
    dlg->ResizeDialog(500, 300);
    EXPECT_EQ(PlaceOf(hFree), CRect(230, 20, 480, 60));
}

TEST_F(NativeWndTest, AnOpenEditBoxFollowsItsScrolledPanel)
{
    auto* pEdit = Find<CDuiEdit>(dlg, L"se");
    auto* pPane = Find<CDuiPanel>(dlg, L"pane2");
    ASSERT_TRUE(pEdit && pPane);
    dlg->SetFocusControl(pEdit);
    HWND hEdit = pEdit->GetNativeEditWindow();
    ASSERT_NE(hEdit, nullptr);
    CRect rcOpen = PlaceOf(hEdit);
    int nOffset = ScrollTo(pPane, 10);
    ASSERT_GT(nOffset, 0);
    CRect rcScrolled = rcOpen;
    rcScrolled.OffsetRect(0, -nOffset);
    EXPECT_EQ(PlaceOf(hEdit), rcScrolled);
    ScrollTo(pPane, 200);
    PumpUntil([&] { return !IsWindowVisible(hEdit); }, mt_test::kHangMs);
    EXPECT_FALSE(IsWindowVisible(hEdit));
    PostMessageW(hEdit, WM_CHAR, L'z', 1);
    PumpPosted();
    EXPECT_EQ(pEdit->GetEditText(), CString(L"z"));
}

TEST_F(NativeWndTest, ATopLevelWindowBecomesAChild)
{
    auto* pHost = Find<CDuiNativeWnd>(dlg, L"free");
    ASSERT_NE(pHost, nullptr);
    CharProbeWindow probe;  // a visible popup of its own
    HWND hProbe = probe.Get();
    ASSERT_TRUE(pHost->Attach(hProbe));
    LONG lStyle = GetWindowLongW(hProbe, GWL_STYLE);
    EXPECT_TRUE(lStyle & WS_CHILD);
    EXPECT_FALSE(lStyle & WS_POPUP);
    EXPECT_EQ(GetAncestor(hProbe, GA_PARENT), hDlg);
    EXPECT_EQ(PlaceOf(hProbe), CRect(230, 20, 380, 60));
    pHost->DetachWindow();  // the control destroys it
    EXPECT_FALSE(IsWindow(hProbe));
    probe.Forget();
}

TEST_F(NativeWndTest, EnterAndEscapeArriveAsCharacters)
{
    auto* pHost = Find<CDuiNativeWnd>(dlg, L"free");
    ASSERT_NE(pHost, nullptr);
    EXPECT_FALSE(pHost->OnKeyDown(VK_RETURN, 1, 0));  // nothing attached
    CharProbeWindow probe(WS_CHILD, hDlg);
    ASSERT_TRUE(pHost->Attach(probe.Get()));
    EXPECT_TRUE(pHost->OnKeyDown(VK_RETURN, 1, 0));
    EXPECT_TRUE(pHost->OnKeyDown(VK_ESCAPE, 1, 0));
    EXPECT_FALSE(pHost->OnKeyDown('A', 1, 0));
    EXPECT_EQ(CharProbeWindow::Chars(), (std::vector<WPARAM>{13, 27}));
    EXPECT_FALSE(pHost->Attach(nullptr));
    EXPECT_EQ(pHost->GetAttachedWindow(), probe.Get());
    pHost->DetachWindow();
    probe.Forget();
}

TEST_F(NativeWndTest, MessageFilterDeclinesEveryMessageAndDeliversNothing)
{
    auto* pHost = Find<CDuiNativeWnd>(dlg, L"free");
    ASSERT_NE(pHost, nullptr);
    CharProbeWindow probe(WS_CHILD, hDlg);
    ASSERT_TRUE(pHost->Attach(probe.Get()));
    for (MSG msg : {MSG{probe.Get(), WM_KEYDOWN, VK_RETURN, 1}, MSG{probe.Get(), WM_KEYDOWN, VK_ESCAPE, 1},
                    MSG{probe.Get(), WM_CHAR, 'a', 1}, MSG{hDlg, WM_KEYDOWN, VK_RETURN, 1},
                    MSG{hDlg, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(240, 30)}})
    {
        MSG before = msg;
        EXPECT_FALSE(pHost->PreTranslateMessage(&msg)) << msg.message;
        EXPECT_EQ(0, memcmp(&before, &msg, sizeof(MSG))) << msg.message;
    }
    EXPECT_TRUE(CharProbeWindow::Chars().empty());
    pHost->DetachWindow();
    probe.Forget();
}

TEST_F(NativeWndTest, HidingTheControlHidesItsWindow)
{
    auto* pHost = Find<CDuiNativeWnd>(dlg, L"free");
    ASSERT_NE(pHost, nullptr);
    HWND hEdit = ChildEdit();
    ASSERT_TRUE(pHost->Attach(hEdit));
    pHost->SetWindowVisible(TRUE);
    ASSERT_TRUE(IsWindowVisible(hEdit));
    pHost->SetVisible(FALSE);
    EXPECT_FALSE(IsWindowVisible(hEdit));
    pHost->SetVisible(TRUE);
    EXPECT_TRUE(IsWindowVisible(hEdit));
}

TEST_F(NativeWndTest, AfterAnOutsideDestroyNothingActsOnTheHandle)
{
    auto* pHost = Find<CDuiNativeWnd>(dlg, L"free");
    ASSERT_NE(pHost, nullptr);
    HWND hFirst = ChildEdit();
    ASSERT_TRUE(pHost->Attach(hFirst));
    DestroyWindow(hFirst);
    EXPECT_EQ(pHost->GetAttachedWindow(), nullptr);
    EXPECT_FALSE(pHost->OnKeyDown(VK_RETURN, 1, 0));
    pHost->SetAttribute(L"pos", L"230,25,-20,65", FALSE);

    // A handle that now names a window without the control's mark (as a reused handle would).
    CharProbeWindow other(WS_CHILD | WS_VISIBLE, hDlg);
    ASSERT_TRUE(pHost->Attach(other.Get()));
    RemovePropW(other.Get(), CDuiNativeWnd::kHostProperty);
    ShowWindow(other.Get(), SW_SHOW);  // whoever owns the window now shows it
    CRect rcBefore = PlaceOf(other.Get());
    pHost->SetAttribute(L"pos", L"240,40,-30,90", FALSE);
    pHost->SetVisible(FALSE);
    EXPECT_EQ(PlaceOf(other.Get()), rcBefore);
    EXPECT_TRUE(IsWindowVisible(other.Get()));
    EXPECT_FALSE(pHost->OnKeyDown(VK_ESCAPE, 1, 0));
    EXPECT_TRUE(CharProbeWindow::Chars().empty());

    // Attaching again works, and the unmarked window is not destroyed on the way.
    pHost->SetVisible(TRUE);
    HWND hNext = ChildEdit();
    ASSERT_TRUE(pHost->Attach(hNext));
    EXPECT_TRUE(IsWindow(other.Get()));
    EXPECT_EQ(pHost->GetAttachedWindow(), hNext);
    // The control destroys the window it attached, and only that one.
    pHost->DetachWindow();
    EXPECT_FALSE(IsWindow(hNext));
    EXPECT_TRUE(IsWindow(other.Get()));
}

TEST_F(NativeWndTest, AWindowObjectIsOwnedAndDeletedWithTheNextAttach)
{
    auto* pHost = Find<CDuiNativeWnd>(dlg, L"free");
    ASSERT_NE(pHost, nullptr);
    int nBound = CWnd::GetBoundWindowCount();
    auto* pWnd = new CWnd;
    ASSERT_TRUE(pWnd->CreateEx(0, L"STATIC", L"object", WS_CHILD, 0, 0, 10, 10, hDlg));
    HWND hObject = pWnd->GetSafeHwnd();
    ASSERT_TRUE(pHost->AttachWindowObject(pWnd));
    EXPECT_EQ(pHost->GetWindowObject(), pWnd);
    EXPECT_FALSE(pHost->AttachWindowObject(nullptr));
    ASSERT_TRUE(pHost->Attach(ChildEdit()));
    EXPECT_FALSE(IsWindow(hObject));
    EXPECT_EQ(pHost->GetWindowObject(), nullptr);
    EXPECT_EQ(CWnd::GetBoundWindowCount(), nBound);
}
