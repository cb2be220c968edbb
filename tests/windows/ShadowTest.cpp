// The drop shadow on screen: its size and place in both modes, following the window through moves,
// minimising and hiding, its colour around the window and none over it.
#include <gtest/gtest.h>

#include "WindowsFixture.h"
#include "framework/DlgBase.h"
#include "framework/WndShadow.h"
#include "Waits.h"

using namespace mt_windows;

namespace {

// One dialog draws its shadow from shadow.png with left-top margins of 10 and right-bottom margins
// of 12. The other uses shadow-size 5.
Framework::Options Options()
{
    Framework::Options options;
    options.dialogs[L"dlg_image"] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="400" height="300" topmost="1" img-shadow="shadow.png" shadow-wlt="10" shadow-hlt="10" shadow-wrb="12" shadow-hrb="12"><base/><body/></dlg>)";
    options.dialogs[L"dlg_region"] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="400" height="300" topmost="1" shadow-size="5"><base/><body/></dlg>)";
    return options;
}

class ShadowTest : public ::testing::Test
{
protected:
    // The 40x40 picture must exist before dlg_image loads it.
    void SetUp() override { ASSERT_TRUE(WritePicture(fw.File(L"shadow.png"), 40, 40, RGB(40, 40, 40))); }
    // The wait's result is ignored, so a dialog is returned even on timeout. Callers check the
    // shadow themselves.
    CDlgBase* Open(const wchar_t* name)
    {
        CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(name, nullptr, CString(), FALSE);
        // Settled, with its shadow shown beside it.
        PumpUntil(
            [&] {
                return Shown(dlg) && !dlg->IsPaintPending() && dlg->GetShadow() &&
                       IsWindowVisible(dlg->GetShadow()->GetShadowHwnd());
            },
            mt_test::kHangMs);
        return dlg;
    }
    static RECT Rect(HWND hWnd)
    {
        RECT rc = {};
        GetWindowRect(hWnd, &rc);
        return rc;
    }
    Framework fw{Options()};
};

struct GeometryCase
{
    const wchar_t* dialog;
    int left, top, grow;  // the shadow's offset from the window and how much larger it is
};

class ShadowGeometryTest : public ShadowTest, public ::testing::WithParamInterface<GeometryCase>
{
};

// In image mode, the offset -10 is the left-top margin and the growth 22 is 10 + 12. In region
// mode, both offsets are -5 and the growth is 2 * 5 = 10.
TEST_P(ShadowGeometryTest, SizeAndPlaceAroundTheWindowAndFollowsMoves)
{
    const GeometryCase& c = GetParam();
    CDlgBase* dlg = Open(c.dialog);
    ASSERT_NE(dlg, nullptr);
    ASSERT_NE(dlg->GetShadow(), nullptr);
    HWND hShadow = dlg->GetShadow()->GetShadowHwnd();
    ASSERT_TRUE(IsWindow(hShadow));
    wchar_t className[32] = {};
    GetClassNameW(hShadow, className, 32);
    EXPECT_STREQ(className, L"VeskoShadowWnd");
    EXPECT_TRUE(IsWindowVisible(hShadow));

    RECT win = Rect(dlg->GetSafeHwnd()), shadow = Rect(hShadow);
    EXPECT_EQ(shadow.left, win.left + c.left);
    EXPECT_EQ(shadow.top, win.top + c.top);
    EXPECT_EQ(shadow.right - shadow.left, 400 + c.grow);
    EXPECT_EQ(shadow.bottom - shadow.top, 300 + c.grow);

    // Moves the dialog by (17,9), keeping its size and z-order. The shadow must follow with the
    // same offsets.
    SetWindowPos(dlg->GetSafeHwnd(), nullptr, win.left + 17, win.top + 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    PumpUntil([&] { return Rect(hShadow).left == win.left + 17 + c.left; }, mt_test::kHangMs);
    shadow = Rect(hShadow);
    EXPECT_EQ(shadow.left, win.left + 17 + c.left);
    EXPECT_EQ(shadow.top, win.top + 9 + c.top);
    fw.Sys()->DestroyDialog(dlg);
    // Destroying the dialog also destroys its shadow window.
    EXPECT_FALSE(IsWindow(hShadow));
}

INSTANTIATE_TEST_SUITE_P(Modes, ShadowGeometryTest,
                         ::testing::Values(GeometryCase{L"dlg_image", -10, -10, 22},
                                           GeometryCase{L"dlg_region", -5, -5, 10}));

// A second dialog, in the other mode, also gets a shadow. A later Initialize call returns FALSE
// and leaves both existing shadows in place.
TEST_F(ShadowTest, EveryWindowGetsItsShadowNotOnlyTheFirst)
{
    CDlgBase* first = Open(L"dlg_region");
    CDlgBase* second = Open(L"dlg_image");
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(CWndShadow::Initialize(nullptr));
    EXPECT_TRUE(IsWindow(first->GetShadow()->GetShadowHwnd()));
    EXPECT_TRUE(IsWindow(second->GetShadow()->GetShadowHwnd()));
    fw.Sys()->DestroyDialog(second);
    fw.Sys()->DestroyDialog(first);
}

// The shadow hides on minimise and on hide, and comes back after each. Its region geometry still
// holds afterwards: 5 pixels left of the window and 400 + 2 * 5 = 410 wide.
TEST_F(ShadowTest, HiddenWhileMinimisedOrHiddenAndBackAfterwards)
{
    CDlgBase* dlg = Open(L"dlg_region");
    ASSERT_NE(dlg, nullptr);
    HWND hWnd = dlg->GetSafeHwnd();
    HWND hShadow = dlg->GetShadow()->GetShadowHwnd();
    ASSERT_TRUE(IsWindowVisible(hShadow));

    dlg->MinimizeWindow();
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(hShadow); }, mt_test::kHangMs));
    ShowWindow(hWnd, SW_RESTORE);
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(hShadow) != FALSE; }, mt_test::kHangMs));

    ShowWindow(hWnd, SW_HIDE);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(hShadow); }, mt_test::kHangMs));
    ShowWindow(hWnd, SW_SHOW);
    EXPECT_TRUE(PumpUntil([&] { return IsWindowVisible(hShadow) != FALSE; }, mt_test::kHangMs));
    RECT win = Rect(hWnd), shadow = Rect(hShadow);
    EXPECT_EQ(shadow.left, win.left - 5);
    EXPECT_EQ(shadow.right - shadow.left, 410);
    fw.Sys()->DestroyDialog(dlg);
}

TEST_F(ShadowTest, ShadowColoursTheRimButNotTheWindow)
{
    CDlgBase* dlg = Open(L"dlg_region");
    ASSERT_NE(dlg, nullptr);
    dlg->GetShadow()->SetColor(RGB(255, 0, 0));
    RECT win = Rect(dlg->GetSafeHwnd());
    // The capture reaches 8 pixels past each side, beyond the 5-pixel shadow.
    RECT around = {win.left - 8, win.top - 8, win.right + 8, win.bottom + 8};
    int midY = (win.top + win.bottom) / 2;
    // Taken once the red rim and the window are on the screen; the checks below say what they must look
    // like.
    PumpUntil(
        [&] {
            ScreenShot shot(around);
            // One pixel left of the window edge must be mostly red. One pixel inside it must match
            // the window's centre, so the shadow does not tint the window itself.
            return GetRValue(shot.At(win.left - 1, midY)) > 60 &&
                   shot.At((win.left + win.right) / 2, midY) == RGB(0xBA, 0xE2, 0xEF) &&
                   shot.At(win.left + 1, midY) == RGB(0xBA, 0xE2, 0xEF);
        },
        mt_test::kHangMs);
    ScreenShot shot(around);
    COLORREF rim = shot.At(win.left - 1, midY);
    EXPECT_GT(GetRValue(rim), 60);
    EXPECT_LT(GetGValue(rim), 30);
    EXPECT_LT(GetBValue(rim), 30);
    EXPECT_EQ(shot.At((win.left + win.right) / 2, midY), RGB(0xBA, 0xE2, 0xEF));
    EXPECT_EQ(shot.At(win.left + 1, midY), RGB(0xBA, 0xE2, 0xEF));
    fw.Sys()->DestroyDialog(dlg);
}

}  // namespace
