// Result grid: the messages of presses, releases, double clicks and the right button on rows, boxes
// and links, with and without "down-row"; moves; the wheel; separator drags; tool tips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CellButtonHover.h"
#include "GridFixtures.h"
#include "ProbeControl.h"
#include "ProductFixtures.h"
#include "RecordingActionServices.h"

using grid_test::SkinFolder;
using mt_test::TestDialogHost;
using namespace product_test;

namespace {

// Three rows of 50 in a 400 x 300 grid, columns 100, 100 and the rest; every row has a check box
// (14 x 14 at x 7..21, y 3..17 of its row) and row 1 a link in its second cell.
class GridInput : public ::testing::Test
{
protected:
    // Messages from building and the first paint are cleared, so each test sees only its own.
    void SetUp() override
    {
        pGrid = AddGrid(host, CRect(0, 0, 400, 300));
        pGrid->SetName(L"grid.result");
        pGrid->SetAttribute(L"img-check", L"check.png", TRUE);
        pGrid->InsertColumn(-1, L"a", 100, 0, 0xFFFF, 0xFFFF);
        pGrid->InsertColumn(-1, L"b", 100, 0, 0xFFFF, 0xFFFF);
        pGrid->InsertColumn(-1, L"c", -1, 0, 0xFFFF, 0xFFFF);
        for (int i = 0; i < 3; ++i)
        {
            pGrid->InsertRow(-1, L"r", -1, 0, L"", -1, L"", 0, 0);
            pGrid->SetRowItem(i, 0, L"name", L"", FALSE, -1, 0, L"");
            pGrid->SetRowItem(i, 2, L"state", L"", FALSE, -1, 0, L"");
        }
        // The link sits in row 1, column 1, which covers x 100 to 200 and y 50 to 100.
        pGrid->SetRowItemLink(1, 1, L"详情", L"link:http://example.invalid/", -1, 0, L"");
        host.Paint();
        host.messages.clear();
    }
    void Press(int x, int y) { host.Down(x, y); }
    void Release(int x, int y) { host.Up(x, y); }

    SkinFolder skin;
    TestDialogHost host;
    CDuiGridCtrlMorvel* pGrid = nullptr;
};

struct MessageCase
{
    const char* pszName;
    BOOL bDownRow;
    std::vector<POINT> vecClicks;
    const char* pszCodes;  // codes 1 to 4, 11, 12
};

class GridMessages : public GridInput, public ::testing::WithParamInterface<MessageCase>
{
};

TEST_P(GridMessages, Codes)
{
    const MessageCase& c = GetParam();
    if (c.bDownRow)
        pGrid->SetAttribute(L"down-row", L"1", TRUE);
    for (const POINT& pt : c.vecClicks)
        host.Click(pt.x, pt.y);
    EXPECT_EQ(std::string(c.pszCodes), Codes(host, {1, 2, 3, 4, 11, 12}));
}

// The points map to cells as follows: 150,70 is row 1, column 1; 10,58 is the box of row 1, at y 8
// inside the row; 30,130 is row 2, column 0; and 150,250 lies below the three rows that end at
// 150. With down-row set, a press reports only code 1, and a press in another column reports
// again.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridMessages,
    ::testing::Values(MessageCase{"RowPressAndRelease", FALSE, {{150, 70}}, "1(1,1) 2(1,0)"},
                      MessageCase{"BoxReleaseSendsTwoThenFour", FALSE, {{10, 58}}, "2(1,0) 4(1,1)"},
                      MessageCase{"PressInTheFirstCell", FALSE, {{30, 130}}, "1(2,0) 2(2,0)"},
                      MessageCase{"DownRowTakesThePressAndNoRelease", TRUE, {{150, 70}}, "1(1,1)"},
                      MessageCase{"DownRowPressedAgainIsReportedAgain", TRUE, {{150, 70}, {250, 80}}, "1(1,1) 1(1,2)"},
                      MessageCase{"DownRowBoxReleaseToggles", TRUE, {{150, 70}, {10, 58}}, "1(1,1) 4(1,1)"},
                      MessageCase{"BelowTheRowsNothing", FALSE, {{150, 250}}, ""}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.pszName); });

TEST_F(GridInput, PressingTheDownRowAgainDoesNotRepaint)
{
    pGrid->SetAttribute(L"down-row", L"1", TRUE);
    host.Click(150, 70);
    host.Paint();
    host.Move(160, 72);
    host.updates.clear();
    host.messages.clear();
    host.Down(160, 72);
    // Pressing the down row again still reports code 1 but causes no repaint. The hover row stays
    // -1 while that row is down.
    EXPECT_EQ("1(1,1)", Codes(host, {1}));
    EXPECT_TRUE(host.updates.empty());
    EXPECT_EQ(1, pGrid->GetDownRow());
    EXPECT_EQ(-1, pGrid->GetHoverRow());
}

TEST_F(GridInput, DoubleClickAndRightButton)
{
    host.Move(150, 120);
    // The double click is at row 2, column 1, giving code 3. The one on the box gives nothing, and
    // the right button at row 2, column 2 gives codes 11 and 12.
    host.DblClick(150, 120);
    host.Move(12, 10);
    host.DblClick(12, 10);  // on a box: nothing
    host.Move(250, 120);
    pGrid->OnRButtonDown(0, CPoint(250, 120));
    pGrid->OnRButtonUp(0, CPoint(250, 120));
    EXPECT_EQ("3(2,1) 11(2,2) 12(2,2)", Codes(host, {3, 11, 12}));
}

TEST_F(GridInput, MovesReportEveryTimeWhileThereAreRows)
{
    host.Move(150, 20);
    host.Move(151, 20);
    host.Move(500, 20);  // outside: no message
    // Two moves inside the same row each report code 7, while a move outside the grid reports
    // nothing.
    EXPECT_EQ("7(0,0) 7(0,0)", Codes(host, {7}));
    pGrid->ClearRows();
    host.messages.clear();
    host.Move(150, 20);
    EXPECT_EQ("", Codes(host, {7}));
    // With no rows, moves report nothing and OnMouseMove returns false.
    EXPECT_FALSE(pGrid->OnMouseMove(0, CPoint(150, 20)));
}

TEST_F(GridInput, LinkPressQueuesItsActionAndStillReportsThePress)
{
    mt_test::RecordingActionServices services;
    host.Click(150, 70);
    const mt_test::RecordingActionServices::Call* pTask = nullptr;
    for (const auto& call : services.calls)
    {
        if (call.strWhat == L"task")
            pTask = &call;
    }
    ASSERT_NE(nullptr, pTask);
    // The queued task carries message 2, the grid's name and the link's action text.
    EXPECT_EQ(2u, pTask->uMsg);
    EXPECT_EQ(1u, pTask->wParam);
    EXPECT_EQ(1, static_cast<int>(pTask->lParam));
    EXPECT_EQ(L"grid.result", pTask->strName);
    EXPECT_EQ(L"link:http://example.invalid/", pTask->strText);
    EXPECT_EQ("1(1,1) 2(1,0)", Codes(host, {1, 2}));
    // A press for a cell without an action, or one that no longer exists, queues nothing.
    services.Clear();
    // These three calls use row 0 of column 1, which has no link; row 9, past the three rows; and
    // column -1. None of them queues a task.
    pGrid->RunAction(pGrid->GetID(), 1, 0, 1);
    pGrid->RunAction(pGrid->GetID(), 1, 9, 1);
    pGrid->RunAction(pGrid->GetID(), 1, 1, -1);
    EXPECT_EQ(std::wstring::npos, services.Kinds().find(L"task"));
}

TEST_F(GridInput, WheelOnlyWhenRowsOverflow)
{
    // Three rows fill 150 of the 300 pixels, so the wheel has nothing to do. Thirteen rows fill
    // 650, so it scrolls.
    EXPECT_FALSE(pGrid->OnScroll(TRUE, 1, CPoint(100, 100)));
    for (int i = 0; i < 10; ++i)
        pGrid->InsertRow(-1, L"r", -1, 0, L"", -1, L"", 0, 0);
    EXPECT_TRUE(pGrid->OnScroll(TRUE, 1, CPoint(100, 100)));
    host.Paint();
    EXPECT_GT(pGrid->GetVOffset(), 0);
}

TEST_F(GridInput, SeparatorDrag)
{
    // The separators sit in the header band (column bands run from the top to the row height).
    pGrid->SetAttribute(L"header-height", L"50", TRUE);
    // The separator between columns 0 and 1 is at x 100. Hovering it gives drag state 1 and the
    // east-west cursor, and pressing it gives state 2.
    pGrid->SetAttribute(L"modify-column-width", L"1", TRUE);
    host.Paint();
    host.Move(100, 10);
    EXPECT_TRUE(pGrid->IsOverSeparator());
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_SIZEWE), pGrid->GetCursor());
    host.messages.clear();
    host.Down(100, 10);
    EXPECT_EQ(2, pGrid->GetDragState());
    EXPECT_EQ("", Codes(host, {1})) << "a press on a separator is no row press";
    host.Move(150, 10, MK_LBUTTON);
    // Dragging to 150 widens column 0 to 150 and moves column 1 to 150 through 250, keeping its
    // width of 100.
    EXPECT_EQ(150, pGrid->Model().Columns()[0].rc.Width()) << "resized live";
    EXPECT_EQ(CRect(150, 0, 250, 50), pGrid->Model().Columns()[1].rc);
    host.Up(150, 10);
    EXPECT_EQ(1, pGrid->GetDragState()) << "released over the separator";
    host.Move(300, 10);
    EXPECT_EQ(0, pGrid->GetDragState());
    EXPECT_EQ(::LoadCursorW(nullptr, IDC_ARROW), pGrid->GetCursor());
    // A drag that would make a width negative leaves it.
    host.Move(250, 10);
    // This drags the separator at x 250, between columns 1 and 2, to x 20. That would give column
    // 1 a width of 20 − 150 = −130, so the width stays 100.
    host.Down(250, 10);
    host.Move(20, 10, MK_LBUTTON);
    EXPECT_EQ(100, pGrid->Model().Columns()[1].rc.Width());
    host.Up(20, 10);
}

TEST_F(GridInput, HoverRowFollowsTheRowsOfCellButtons)
{
    // With the button at x 10 to 60 inside the cell, the row 1 button covers x 110 to 160 and y 55
    // to 90. So 50,70 is in row 1 but off the button, and 115,125 is row 2's button.
    const CellButtonWalk walk{L"10,5,60,40", L"0,5,20,40", {50, 70}, {115, 75}, {115, 125}, 1};
    // Buttons in column 1 of rows 1 and 2, the hidden control in column 2 of row 1.
    WalkOverCellButtons(
        host, *pGrid, walk,
        [&](int i, CControlBase* pControl) {
            // Index 0 goes to row 1, column 1, index 1 to row 2, column 1, and index 2, the hidden
            // control, to row 1, column 2.
            return pGrid->AddRowItemControl(i == 1 ? 2 : 1, i == 2 ? 2 : 1, pControl);
        },
        6001);
}

// ---- tool tips ------------------------------------------------------------------------------------------

TEST_F(GridInput, TipsShowTheCutTextOncePerCell)
{
    // A title of 100000 characters: the tip must carry all of it, not a shortened copy.
    std::wstring strLong(100000, L'长');
    pGrid->SetRowItem(0, 1, strLong.c_str(), L"", FALSE, -1, 0, L"");
    pGrid->SetRowItem(2, 1, L"t", L"第二行的内容远远超过一百个像素的宽度，必须截断", FALSE, -1, 0, L"");
    pGrid->RepaintViaParent(TRUE);
    host.Paint();
    ASSERT_TRUE(pGrid->GetItem(0, 1)->titleCut);
    // Column 2 of row 0 holds "state", which fits, so it is not marked as cut.
    EXPECT_FALSE(pGrid->GetItem(0, 2)->titleCut);
    host.Move(150, 20);
    // The first move only makes row 0 the hover row. The second, inside the same cell, shows the
    // tip.
    host.Move(160, 22);
    EXPECT_TRUE(strLong == host.tooltipText) << "the whole title, not " << host.tooltipText.size() << " characters";
    EXPECT_EQ(1, host.tooltipShows) << "once while row, column and offset stay";
    // Entering a row only makes it the hover row; the next move inside it follows the cell.
    host.Move(150, 120);
    // Row 2, column 1 holds the cut description, and it becomes the second tip shown.
    host.Move(151, 121);
    EXPECT_TRUE(std::wstring(L"第二行的内容远远超过一百个像素的宽度，必须截断") == host.tooltipText);
    // Column 2 of row 2 is not cut, so moving there clears the tip.
    host.Move(300, 120);
    EXPECT_EQ(1, host.tooltipClears);
    pGrid->SetAttribute(L"grid-tip", L"0", TRUE);
    host.Move(150, 20);
    host.Move(151, 21);
    // With grid-tip off, returning to row 0 shows no new tip, so the count stays at 2.
    EXPECT_EQ(2, host.tooltipShows);
}

}  // namespace
