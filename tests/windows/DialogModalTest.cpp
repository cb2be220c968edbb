// Modal loops of the top-level window: results, nesting, WM_QUIT, the owner, keys that must not end
// a dialog, and the window style, icon and region made at creation.
#include <gtest/gtest.h>

#include "IconFile.h"
#include "WindowsFixture.h"
#include "framework/DlgBase.h"

using namespace mt_windows;

namespace {

// Only appwin="0" is set; the style test expects no thick frame for this layout.
const wchar_t kPlain[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="400" height="300" appwin="0"><base/><body/></dlg>)";
// resize="1" is what the style test ties to WS_THICKFRAME.
const wchar_t kResizable[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="400" height="300" resize="1"><base/><body/></dlg>)";

// dlg_a and dlg_b share one layout. Separate names let FindDialog pick out the nested dialog while
// the first one is up.
Framework::Options Dialogs()
{
    Framework::Options options;
    options.dialogs[L"dlg_a"] = kPlain;
    options.dialogs[L"dlg_b"] = kPlain;
    options.dialogs[L"dlg_resize"] = kResizable;
    return options;
}

class DialogModalTest : public ::testing::Test
{
protected:
    Framework fw{Dialogs()};
};

// The wParam posted with WM_USER + 5, and the DoModal result it should give.
struct ResultCase
{
    WPARAM wParam;
    INT_PTR expected;
};

class ModalResultTest : public DialogModalTest, public ::testing::WithParamInterface<ResultCase>
{
};

TEST_P(ModalResultTest, EndMessageGivesResult)
{
    CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(L"dlg_a");
    ASSERT_NE(dlg, nullptr);
    WPARAM wParam = GetParam().wParam;
    // The end message is posted only once the dialog is shown, so it is handled inside DoModal's
    // loop.
    RunWhen([dlg] { return Shown(dlg); }, [dlg, wParam] { PostMessageW(dlg->GetSafeHwnd(), WM_USER + 5, wParam, 0); });
    EXPECT_EQ(dlg->DoModal(), GetParam().expected);
    // After DoModal the window is gone, but the object still has to go through DestroyDialog.
    EXPECT_FALSE(dlg->IsWindow());
    fw.Sys()->DestroyDialog(dlg);
}

// 1 maps to IDOK and 2 to IDCANCEL; any other value, 7 here, comes back unchanged.
INSTANTIATE_TEST_SUITE_P(Results, ModalResultTest,
                         ::testing::Values(ResultCase{1, IDOK}, ResultCase{2, IDCANCEL}, ResultCase{7, 7}));

TEST_F(DialogModalTest, NestedDialogOwnedByOpenerWhichIsDisabledThenActive)
{
    CDlgBase* a = fw.Sys()->CreateDialogFromXml(L"dlg_a");
    ASSERT_NE(a, nullptr);
    HWND hA = nullptr, bOwner = nullptr;
    BOOL aEnabledDuringB = TRUE;
    int bResult = 0;
    BOOL aEnabledAfter = FALSE;
    HWND activeAfter = nullptr;
    RunWhen([a] { return Shown(a); }, [&] {
        hA = a->GetSafeHwnd();
        // Armed inside a's modal loop and before b opens, so it fires once b's own loop is
        // running.
        RunWhen([this] { return Shown(fw.Sys()->FindDialog(L"dlg_b")); }, [&] {
            CDlgBase* b = fw.Sys()->FindDialog(L"dlg_b");
            bOwner = GetWindow(b->GetSafeHwnd(), GW_OWNER);
            aEnabledDuringB = IsWindowEnabled(hA);
            PostMessageW(b->GetSafeHwnd(), WM_USER + 5, 7, 0);
        });
        // Blocks in b's modal loop; a's state is read right after b returns.
        bResult = fw.Sys()->ShowDialogFromXml(L"dlg_b", a);
        aEnabledAfter = IsWindowEnabled(hA);
        activeAfter = GetActiveWindow();
        PostMessageW(hA, WM_USER + 5, 1, 0); });
    EXPECT_EQ(a->DoModal(), IDOK);
    EXPECT_EQ(bOwner, hA);
    EXPECT_FALSE(aEnabledDuringB);
    EXPECT_EQ(bResult, 7);
    EXPECT_TRUE(aEnabledAfter);
    EXPECT_EQ(activeAfter, hA);
    // Once ShowDialogFromXml has returned, no dialog is registered under b's name any more.
    EXPECT_EQ(fw.Sys()->FindDialog(L"dlg_b"), nullptr);
    fw.Sys()->DestroyDialog(a);
}

TEST_F(DialogModalTest, QuitUnderNestedDialogEndsBothAndStaysQueued)
{
    CDlgBase* a = fw.Sys()->CreateDialogFromXml(L"dlg_a");
    ASSERT_NE(a, nullptr);
    int bResult = 0;
    RunWhen([a] { return Shown(a); }, [&] {
        // WM_QUIT arrives while b's loop is running inside a's loop.
        RunWhen([this] { return Shown(fw.Sys()->FindDialog(L"dlg_b")); }, [] { PostQuitMessage(42); });
        bResult = fw.Sys()->ShowDialogFromXml(L"dlg_b", a); });
    // Both loops end with -1, b's first. The quit is put back into the queue for whatever loop is
    // outside, still carrying its exit code 42.
    EXPECT_EQ(a->DoModal(), -1);
    EXPECT_EQ(bResult, -1);
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 42u);
    fw.Sys()->DestroyDialog(a);
}

TEST_F(DialogModalTest, OwnerIsFirstDialogWhenOpenedWithoutParent)
{
    CDlgBase* first = fw.Sys()->CreateDialogFromXml(L"dlg_a");
    ASSERT_NE(first, nullptr);
    // firstOwner starts as a non-null value, so the later check fails if the callback never ran.
    HWND bOwner = nullptr, hFirst = nullptr, firstOwner = reinterpret_cast<HWND>(1);
    RunWhen([first] { return Shown(first); }, [&] {
        hFirst = first->GetSafeHwnd();
        firstOwner = GetWindow(hFirst, GW_OWNER);
        RunWhen([this] { return Shown(fw.Sys()->FindDialog(L"dlg_b")); }, [&] {
            CDlgBase* b = fw.Sys()->FindDialog(L"dlg_b");
            bOwner = b ? GetWindow(b->GetSafeHwnd(), GW_OWNER) : nullptr;
            PostMessageW(b->GetSafeHwnd(), WM_USER + 5, 2, 0);
        });
        // No parent is given, yet the later dialog must end up owned by the first.
        fw.Sys()->ShowDialogFromXml(L"dlg_b", nullptr);
        PostMessageW(first->GetSafeHwnd(), WM_USER + 5, 2, 0); });
    first->DoModal();
    // The first dialog is never its own owner; the later one is owned by it.
    EXPECT_EQ(firstOwner, nullptr);
    ASSERT_NE(hFirst, nullptr);
    EXPECT_EQ(bOwner, hFirst);
    fw.Sys()->DestroyDialog(first);
}

TEST_F(DialogModalTest, EscapeEnterAndAltF4DoNotEndDialogWithoutCloseButton)
{
    CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(L"dlg_a");
    ASSERT_NE(dlg, nullptr);
    RunWhen([dlg] { return Shown(dlg); }, [dlg] {
        HWND h = dlg->GetSafeHwnd();
        // Escape, Enter, Alt+F4, the system close command and WM_CLOSE are all posted before the
        // delayed end message is set up.
        PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        PostMessageW(h, WM_KEYDOWN, VK_RETURN, 0x001C0001);
        PostMessageW(h, WM_SYSKEYDOWN, VK_F4, 0x203E0001);
        PostMessageW(h, WM_SYSCOMMAND, SC_CLOSE, 0);
        PostMessageW(h, WM_CLOSE, 0, 0);
        // Posted messages come before any timer's, so the keys have all been handled when this runs,
        // however short or long the delay: the dialog still being up then is what is checked.
        RunLater(200, [h] { PostMessageW(h, WM_USER + 5, 7, 0); }); });
    // A result of 7 shows that none of the keys or close requests ended the dialog.
    EXPECT_EQ(dlg->DoModal(), 7);
    fw.Sys()->DestroyDialog(dlg);
}

// The layout to open, and whether WS_THICKFRAME is expected on its window.
struct StyleCase
{
    const wchar_t* dialog;
    bool thickFrame;
};

class WindowStyleTest : public DialogModalTest, public ::testing::WithParamInterface<StyleCase>
{
};

TEST_P(WindowStyleTest, CaptionGoesAndFrameFollowsResize)
{
    CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(GetParam().dialog, nullptr, CString(), FALSE);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(dlg->IsWindow());
    DWORD style = static_cast<DWORD>(GetWindowLongW(dlg->GetSafeHwnd(), GWL_STYLE));
    EXPECT_EQ(style & WS_CAPTION, 0u);
    // Styles the window gains at creation, on top of losing WS_CAPTION.
    const DWORD added = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    EXPECT_EQ(style & added, added);
    EXPECT_EQ((style & WS_THICKFRAME) != 0, GetParam().thickFrame);
    RECT rc;
    GetClientRect(dlg->GetSafeHwnd(), &rc);
    // Both layouts keep a client area of exactly the 400 x 300 given in the XML.
    EXPECT_EQ(rc.right, 400);
    EXPECT_EQ(rc.bottom, 300);
    fw.Sys()->DestroyDialog(dlg);
}

INSTANTIATE_TEST_SUITE_P(Styles, WindowStyleTest,
                         ::testing::Values(StyleCase{L"dlg_a", false}, StyleCase{L"dlg_resize", true}));

// Adds the skin's icon image to the plain dialogs.
Framework::Options DialogsWithIcon()
{
    Framework::Options options = Dialogs();
    options.images[L"IDB_TRAY_ICON"] = L"tray.ico";
    return options;
}

// The skin's icon is loaded once and shared by the windows, so one that goes must leave it alive for
// the next; the region is given once, at the size the window shows with.
TEST(WindowSetUpTest, EachDialogShowsTheSkinIconAndARegionOfItsSize)
{
    Framework fw{DialogsWithIcon()};
    // The icon file is written before the first dialog loads it.
    ASSERT_TRUE(WriteFileBytes(fw.File(L"tray.ico"), mt_test::IconFileBytes()));
    for (const wchar_t* name : {L"dlg_a", L"dlg_b"})
    {
        CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(name, nullptr, CString(), FALSE);
        ASSERT_NE(dlg, nullptr);
        HWND hWnd = dlg->GetSafeHwnd();
        auto big = reinterpret_cast<HICON>(SendMessageW(hWnd, WM_GETICON, ICON_BIG, 0));
        auto small = reinterpret_cast<HICON>(SendMessageW(hWnd, WM_GETICON, ICON_SMALL, 0));
        EXPECT_NE(big, nullptr) << name;
        // One handle serves as both the big and the small icon.
        EXPECT_EQ(small, big) << name;
        ICONINFO info = {};
        // GetIconInfo fails on a destroyed icon, so the second dialog fails here if the first one
        // took the shared icon with it. The bitmaps GetIconInfo returns belong to the caller and
        // are deleted.
        EXPECT_TRUE(GetIconInfo(big, &info)) << name << ": the icon was destroyed";
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);

        HRGN hRgn = CreateRectRgn(0, 0, 0, 0);
        // The region is a single rectangle covering the window's full 400 x 300.
        EXPECT_EQ(GetWindowRgn(hWnd, hRgn), SIMPLEREGION) << name;
        RECT box = {};
        GetRgnBox(hRgn, &box);
        DeleteObject(hRgn);
        EXPECT_EQ(box.right - box.left, 400) << name;
        EXPECT_EQ(box.bottom - box.top, 300) << name;
        fw.Sys()->DestroyDialog(dlg);
    }
}

}  // namespace
