// Result grid: the faults mended against the literal behaviour (removed cell controls, scroll
// positions past the rows, offsets past int32, cells without room) and bad sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GridFixtures.h"
#include "ProbeControl.h"
#include "ProductFixtures.h"
#include "framework/controls/DuiScrollVertical.h"

using grid_test::CountedProbe;
using grid_test::SkinFolder;
using mt_test::TestDialogHost;
using namespace product_test;
using tree_test::CanaryControl;
using tree_test::PixelAt;
using tree_test::ToRgb;

namespace {

// The first column is 100 pixels wide and the second, at -1, takes the rest of the width.
CDuiGridCtrlMorvel* TwoColumns(TestDialogHost& host, const CRect& rc)
{
    CDuiGridCtrlMorvel* pGrid = AddGrid(host, rc);
    pGrid->InsertColumn(-1, L"a", 100, 0, 0xFFFF, 0xFFFF);
    pGrid->InsertColumn(-1, L"b", -1, 0, 0xFFFF, 0xFFFF);
    return pGrid;
}

// ---- removed cell controls ------------------------------------------------------------------------------

class GridCellControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Counts calls made on a deleted canary. It is reset here so each test starts from zero.
        CanaryControl::s_nCalledDead = 0;
        pGrid = TwoColumns(host, CRect(0, 0, 400, 300));
        for (int i = 0; i < 3; ++i)
            pGrid->InsertRow(-1, L"r", -1, 0, L"", -1, L"", -1, 0);
        // Rows are 50 high, so row 1 covers y 50 to 100, and cell 1 covers x 100 to 200. The
        // canary therefore sits at x 120 to 180 and y 55 to 90, which contains the point 150,70
        // used below.
        pCanary = new CanaryControl(nullptr, nullptr, L"20,5,80,40");
        ASSERT_EQ(1, pGrid->AddRowItemControl(1, 1, pCanary));
        host.Paint();
        ASSERT_TRUE(pCanary->GetVisible());
        host.Move(150, 70);  // over the canary (row 1, cell 1)
        ASSERT_EQ(pCanary, pGrid->GetCurrentChild());
    }
    // Every test must end without any call reaching a canary that was already deleted.
    void TearDown() override { EXPECT_EQ(0, CanaryControl::s_nCalledDead); }

    SkinFolder skin;
    TestDialogHost host;
    CDuiGridCtrlMorvel* pGrid = nullptr;
    CanaryControl* pCanary = nullptr;
};

TEST_F(GridCellControls, DeleteRowWhileHoveredThenMove)
{
    const int nAlive = CanaryControl::s_nAlive;
    // Deleting the hovered row deletes its control, so the alive count drops by one. The grid must
    // also forget it as the current child before the move, click and paint that follow at the same
    // spot.
    pGrid->DeleteRow(1);
    EXPECT_EQ(nAlive - 1, CanaryControl::s_nAlive);
    EXPECT_EQ(nullptr, pGrid->GetCurrentChild());
    host.Move(155, 72);
    host.Click(155, 72);
    host.Paint();
}

TEST_F(GridCellControls, ClearRowsWhileHoveredThenMove)
{
    pGrid->ClearRows();
    host.Move(155, 72);
    host.Paint();
    EXPECT_EQ(0, pGrid->GetRowCount());
}

// The cell button's own message 2 clears all rows while the grid is still handling that click.
TEST_F(GridCellControls, ClearRowsFromTheCellButtonsOwnClick)
{
    tree_test::CallbackServices services;
    services.onHandler = [&](UINT uID, UINT uMsg) {
        if (uID == pCanary->GetID() && uMsg == 2)
            pGrid->ClearRows();
    };
    const int nAlive = CanaryControl::s_nAlive;
    host.Click(150, 70);
    EXPECT_EQ(0, pGrid->GetRowCount());
    // The control is parked instead of deleted while its handler is running. The next mouse move
    // is what frees it.
    EXPECT_EQ(1u, pGrid->GetParkedControlCount()) << "deleted only after the click was handled";
    host.Move(160, 80);
    EXPECT_EQ(nAlive - 1, CanaryControl::s_nAlive);
    EXPECT_EQ(0u, pGrid->GetParkedControlCount());
}

// Two controls share a name. Removing by that name takes out the canary's cell entry and leaves
// the same-named control in row 2 in place.
TEST_F(GridCellControls, RemoveControlByNameTakesOnlyTheControlItDeletes)
{
    auto* pOther = new CountedProbe(nullptr, nullptr, 700);
    pOther->SetName(L"same");
    pCanary->SetName(L"same");
    pOther->SetPosText(L"0,0,10,10");
    pGrid->AddRowItemControl(2, 1, pOther);
    EXPECT_TRUE(pGrid->RemoveControlByName(99999, L"same"));
    EXPECT_TRUE(pGrid->GetItem(1, 1)->controls.empty());
    ASSERT_EQ(1u, pGrid->GetItem(2, 1)->controls.size()) << "the other row's control stays in its cell";
    host.Paint();
    EXPECT_TRUE(pOther->GetVisible()) << "and stays placed";
}

// One control added to two cells, and twice to one cell, becomes a single child of the grid.
TEST(GridControls, AControlAddedTwiceIsDeletedOnce)
{
    SkinFolder skin;
    TestDialogHost host;
    CDuiGridCtrlMorvel* pGrid = TwoColumns(host, CRect(0, 0, 400, 300));
    pGrid->InsertRow(-1, L"a", -1, 0, L"", -1, L"", -1, 0);
    pGrid->InsertRow(-1, L"b", -1, 0, L"", -1, L"", -1, 0);
    auto* pProbe = new CountedProbe(nullptr, nullptr, 701);
    pProbe->SetPosText(L"0,0,10,10");
    const size_t nChildren = pGrid->GetControls().size();
    pGrid->AddRowItemControl(0, 0, pProbe);
    pGrid->AddRowItemControl(0, 0, pProbe);
    pGrid->AddRowItemControl(1, 1, pProbe);
    EXPECT_EQ(nChildren + 1, pGrid->GetControls().size());
    // Once row 0 is deleted, the old row 1 becomes row 0. Its cell 1, where the third add put the
    // probe, must no longer list the deleted control.
    pGrid->DeleteRow(0);
    EXPECT_EQ(1, CountedProbe::Deletions()[pProbe]);
    EXPECT_TRUE(pGrid->GetItem(0, 1)->controls.empty()) << "no cell keeps a deleted control";
    // Removing the whole grid must not delete the probe a second time.
    host.RemoveControl(pGrid);
    EXPECT_EQ(1, CountedProbe::Deletions()[pProbe]);
}

TEST(GridControls, AControlOfAnotherContainerLeavesItFirst)
{
    SkinFolder skin;
    TestDialogHost host;
    // The container and its child sit below the grid, at y 300 and lower.
    auto* pContainer = host.Add(new mt_test::ProbeControl(nullptr, &host, 7200, CRect(0, 300, 100, 400)));
    auto* pChild = pContainer->Adopt(new mt_test::ProbeControl(nullptr, pContainer, 7201, CRect(0, 300, 20, 320)));
    CDuiGridCtrlMorvel* pGrid = TwoColumns(host, CRect(0, 0, 400, 300));
    pGrid->InsertRow(-1, L"a", -1, 0, L"", -1, L"", -1, 0);
    ASSERT_EQ(1, pGrid->AddRowItemControl(0, 1, pChild));
    // Adding the child to a cell takes it out of its old container and makes the grid its parent.
    EXPECT_TRUE(pContainer->GetControls().empty());
    EXPECT_EQ(pGrid, pChild->GetParent());
}

// ---- scroll positions ------------------------------------------------------------------------------------

class GridScrolling : public ::testing::Test
{
protected:
    void SetUp() override { pGrid = TwoColumns(host, CRect(0, 0, 400, 300)); }
    // Rows with back colours: the first red, the last blue, the others green.
    void AddRows(int nCount)
    {
        for (int i = 0; i < nCount; ++i)
        {
            // Row 0 is red at 220, the last row blue at 230 and every other row green at 180.
            // These are the values the pixel checks compare against.
            Gdiplus::ARGB clr = i == 0 ? 0xFFDC0000 : (i == nCount - 1 ? 0xFF0000E6 : 0xFF00B400);
            pGrid->InsertRow(-1, L"r", -1, 0, L"", -1, L"", -1, clr);
        }
        // The hover fill (alpha 0) would cover row 0's colour: no row is under the mouse.
        host.Move(600, 600);
        pGrid->OnMouseMove(0, CPoint(600, 600));
    }
    void ScrollToEnd()
    {
        CDuiScrollVertical* pBar = pGrid->GetVScrollBar();
        // Sets the scroll position to its maximum and then repaints through the parent, so the new
        // offset is drawn.
        pBar->SetScrollCurrentPos(pBar->GetScrollMaxRange());
        pGrid->RepaintViaParent(TRUE);
        host.Paint();
    }

    SkinFolder skin;
    TestDialogHost host{false, CRect(0, 0, 400, 300)};
    CDuiGridCtrlMorvel* pGrid = nullptr;
};

TEST_F(GridScrolling, AfterAClearNewRowsShowFromTheTop)
{
    AddRows(100);
    ScrollToEnd();
    // With 100 rows of 50 in a 300-pixel view, the bottom offset is 5000 − 300 = 4700.
    ASSERT_EQ(100 * 50 - 300, pGrid->GetVOffset());
    pGrid->ClearRows();
    AddRows(20);
    host.Paint();
    // Clearing the rows must reset the offset to 0, or the 20 new rows would be drawn scrolled
    // away.
    EXPECT_EQ(0, pGrid->GetVOffset());
    EXPECT_EQ(tree_test::Rgb({220, 0, 0}), PixelAt(host, 200, 20)) << "row 0 shows";
}

TEST_F(GridScrolling, TenThousandRowsScrolledToTheEndShowTheLastRow)
{
    AddRows(10000);
    ScrollToEnd();
    // The offset is 500000 − 300 = 499700. Row 9999 then draws at 250 to 300, which puts pixel 290
    // in blue, and row 9998 at 200 to 250, which puts pixel 240 in green.
    EXPECT_EQ(10000 * 50 - 300, pGrid->GetVOffset());
    EXPECT_EQ(9999, pGrid->GetLastViewRow());
    EXPECT_EQ(tree_test::Rgb({0, 0, 230}), PixelAt(host, 200, 290)) << "the last row at the bottom";
    EXPECT_EQ(tree_test::Rgb({0, 180, 0}), PixelAt(host, 200, 240));
    // The cache stays within the view plus two rows, so it does not grow with the row count.
    EXPECT_LE(pGrid->GetCacheSize().cy, 300 + 2 * 50);
}

TEST_F(GridScrolling, DeletesKeepTheLastPageInView)
{
    AddRows(100);
    ScrollToEnd();
    // After 90 deletes, 10 rows are left, 500 pixels in all. The offset is clamped to 500 − 300 =
    // 200, which keeps the last row at the bottom.
    for (int i = 0; i < 90; ++i)
        pGrid->DeleteRow(0);
    host.Paint();
    EXPECT_EQ(10 * 50 - 300, pGrid->GetVOffset());
    EXPECT_EQ(tree_test::Rgb({0, 0, 230}), PixelAt(host, 200, 290));
}

// ---- cells without room and bad sizes --------------------------------------------------------------------------

TEST(GridDrawing, ACellWithoutRoomLeavesTheNextCellUntouched)
{
    SkinFolder skin;
    TestDialogHost host;
    CDuiGridCtrlMorvel* pGrid = AddGrid(host, CRect(0, 0, 400, 300));
    pGrid->SetAttribute(L"img-check", L"check.png", TRUE);
    pGrid->SetAttribute(L"crhover", L"0,0,0", TRUE);
    pGrid->InsertColumn(-1, L"narrow", 10, 0, 0xFFFF, 0xFFFF);
    pGrid->InsertColumn(-1, L"rest", -1, 0, 0xFFFF, 0xFFFF);
    pGrid->InsertRow(-1, L"r", -1, 0, L"", -1, L"", 0, 0);
    // The box leaves the 10-pixel first cell no room for its long title.
    pGrid->SetRowItem(0, 0, L"一个很长很长很长很长很长的标题，远远超出十个像素的宽度", L"", FALSE, -1, 0, L"");
    host.Paint();
    EXPECT_TRUE(pGrid->GetItem(0, 0)->titleCut);
    // The background is sampled at the far right of row 0. Every pixel from x 30 to 379 in that
    // row, which lies past the 10-pixel first cell, must match it.
    const tree_test::Rgb background = PixelAt(host, 380, 45);
    int nTouched = 0;
    for (int y = 0; y < 50; ++y)
    {
        for (int x = 30; x < 380; ++x)
            nTouched += PixelAt(host, x, y) != background;
    }
    EXPECT_EQ(0, nTouched) << "pixels of the next cell changed";
}

TEST(GridDrawing, NarrowerThanItsBarOrEmptyDrawsSafely)
{
    SkinFolder skin;
    TestDialogHost host;
    // A grid 5 pixels wide has no room for rows next to its bar, so its cache stays 0 by 0.
    CDuiGridCtrlMorvel* pNarrow = TwoColumns(host, CRect(0, 0, 5, 200));
    pNarrow->InsertRow(-1, L"r", -1, 0, L"", -1, L"", 1, 0);
    CDuiGridCtrlMorvel* pEmpty = TwoColumns(host, CRect(0, 200, 400, 300));
    // A header taller than the 100-pixel grid with no rows must still draw only once.
    pEmpty->SetAttribute(L"header-height", L"9999", TRUE);
    host.Paint();
    EXPECT_EQ(CSize(0, 0), pNarrow->GetCacheSize());
    EXPECT_EQ(1, pEmpty->GetRenderCount()) << "the header and the background only";
}

}  // namespace
