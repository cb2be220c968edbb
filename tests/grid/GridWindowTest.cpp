// A grid and a list in one real dialog on Xvfb: posted mouse messages hover, scroll and resize, and
// the screen shows it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "WindowsFixture.h"
#include "framework/DlgBase.h"
#include "framework/controls/DuiGridCtrl.h"
#include "framework/controls/DuiListCtrl.h"
#include "framework/controls/DuiScrollVertical.h"
#include "Waits.h"

using namespace mt_windows;

namespace {

constexpr COLORREF kGridHover = RGB(255, 0, 0);
constexpr COLORREF kListHover = RGB(0, 0, 255);

std::wstring Dialog()
{
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"600\" height=\"400\"><base/><body>"
                       L"<gridctrl name=\"grid\" pos=\"0,0,400,400\" row-height=\"24\" header-height=\"24\""
                       L" crrowhover=\"255,0,0\" modify-column-width=\"1\">"
                       L"<column title=\"A\" width=\"100\"/><column title=\"B\" width=\"100\"/><column title=\"C\"/>";
    for (int i = 0; i < 40; ++i)
        xml += L"<row id=\"" + std::to_wstring(i) + L"\"><item title=\"row " + std::to_wstring(i) + L"\"/></row>";
    xml += L"</gridctrl><listctrl name=\"list\" pos=\"400,0,600,400\" row-height=\"30\" crrowhover=\"0,0,255\">";
    for (int i = 0; i < 30; ++i)
        xml += L"<row title=\"item " + std::to_wstring(i) + L"\"/>";
    return xml + L"</listctrl></body></dlg>";
}

Framework::Options Dialogs()
{
    Framework::Options options;
    options.dialogs[L"dlg_grid"] = Dialog();
    return options;
}

class GridWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pointer of the display stays away from the dialog: the rows see only posted moves.
        ::SetCursorPos(1270, 1010);
        pDlg = fw.Sys()->CreateDialogFromXml(L"dlg_grid", nullptr, CString(), FALSE);
        ASSERT_NE(nullptr, pDlg);
        // The checks read the screen: the dialog's first paint has reached it.
        ASSERT_TRUE(PumpUntilOnScreen(pDlg->GetSafeHwnd()));
        pGrid = dynamic_cast<CDuiGridCtrl*>(pDlg->FindControl(L"grid"));
        pList = dynamic_cast<CDuiListCtrl*>(pDlg->FindControl(L"list"));
        ASSERT_TRUE(pGrid && pList);
    }
    void TearDown() override
    {
        if (pDlg)
            fw.Sys()->DestroyDialog(pDlg);
    }
    void Post(UINT uMsg, WPARAM wParam, int x, int y)
    {
        ::PostMessageW(pDlg->GetSafeHwnd(), uMsg, wParam, MAKELPARAM(x, y));
    }
    // The wheel message carries screen coordinates.
    void Wheel(int x, int y, short zDelta)
    {
        POINT pt = {x, y};
        ::ClientToScreen(pDlg->GetSafeHwnd(), &pt);
        ::PostMessageW(pDlg->GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, zDelta), MAKELPARAM(pt.x, pt.y));
    }
    COLORREF ClientPixel(int x, int y)
    {
        POINT pt = {x, y};
        ::ClientToScreen(pDlg->GetSafeHwnd(), &pt);
        RECT rc = {pt.x, pt.y, pt.x + 1, pt.y + 1};
        ScreenShot shot(rc);
        return shot.At(pt.x, pt.y);
    }

    Framework fw{Dialogs()};
    CDlgBase* pDlg = nullptr;
    CDuiGridCtrl* pGrid = nullptr;
    CDuiListCtrl* pList = nullptr;
};

}  // namespace

TEST_F(GridWindow, HoverWheelAndDragReachBothControlsAndShowOnScreen)
{
    // Row 0 is the hover row before the mouse comes.
    EXPECT_EQ(kGridHover, ClientPixel(300, 24 + 12));
    EXPECT_EQ(kListHover, ClientPixel(500, 15));

    Post(WM_MOUSEMOVE, 0, 300, 24 + 3 * 24 + 12);
    ASSERT_TRUE(PumpUntil([&] { return pGrid->GetHoverRow() == 3; }, mt_test::kHangMs));
    ASSERT_TRUE(PumpUntilOnScreen(pDlg->GetSafeHwnd()));
    EXPECT_EQ(kGridHover, ClientPixel(300, 24 + 3 * 24 + 12));
    EXPECT_NE(kGridHover, ClientPixel(300, 24 + 12));

    Post(WM_MOUSEMOVE, 0, 500, 2 * 30 + 15);
    ASSERT_TRUE(PumpUntil([&] { return pList->GetHoverRow() == 2; }, mt_test::kHangMs));
    ASSERT_TRUE(PumpUntilOnScreen(pDlg->GetSafeHwnd()));
    EXPECT_EQ(kListHover, ClientPixel(500, 2 * 30 + 15));
    EXPECT_EQ(-1, pGrid->GetHoverRow()) << "the mouse left the grid";

    // Wheel toward the user over each control: each scrolls its own rows.
    for (int i = 0; i < 5; ++i)
        Wheel(500, 100, -120);
    ASSERT_TRUE(PumpUntil([&] { return pList->GetVScrollBar()->GetScrollCurrentPos() == 50; }, mt_test::kHangMs));
    Post(WM_MOUSEMOVE, 0, 300, 200);
    for (int i = 0; i < 5; ++i)
        Wheel(300, 200, -120);
    ASSERT_TRUE(PumpUntil([&] { return pGrid->GetVScrollBar()->GetScrollCurrentPos() == 50; }, mt_test::kHangMs));
    ASSERT_TRUE(PumpUntilOnScreen(pDlg->GetSafeHwnd()));
    EXPECT_GT(pGrid->GetVOffset(), 0);
    EXPECT_GT(pList->GetVOffset(), 0);
    // The hover fill moved with the rows: the row under the point is drawn where it now is.
    Post(WM_MOUSEMOVE, 0, 300, 201);
    ASSERT_TRUE(PumpPosted());
    ASSERT_TRUE(PumpUntilOnScreen(pDlg->GetSafeHwnd()));
    int nHover = pGrid->GetHoverRow();
    ASSERT_GE(nHover, 0);
    int yHover = 24 + nHover * 24 - pGrid->GetVOffset();
    EXPECT_EQ(kGridHover, ClientPixel(300, yHover + 12));
    EXPECT_NE(kGridHover, ClientPixel(300, yHover + 36));

    // Drag the first column's separator in the header from 100 to 160.
    Post(WM_MOUSEMOVE, 0, 100, 10);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, 100, 10);
    Post(WM_MOUSEMOVE, MK_LBUTTON, 130, 10);
    Post(WM_MOUSEMOVE, MK_LBUTTON, 160, 10);
    Post(WM_LBUTTONUP, 0, 160, 10);
    ASSERT_TRUE(PumpUntil([&] { return pGrid->GetColumn(0)->width == 160; }, mt_test::kHangMs));
    EXPECT_EQ(160, pGrid->GetColumn(1)->rc.left);
    EXPECT_EQ(100, pGrid->GetColumn(1)->width) << "the next column keeps its width";
    EXPECT_EQ(-1, pGrid->GetDraggedColumn());
}
