// The grid's mouse: messages for presses, releases, double clicks and the right button on rows,
// boxes and links; the pushed row; separator zones and drags; tool tips; link tasks; and the
// controls a click handler deletes.
#include <gtest/gtest.h>

#include <functional>

#include "GridFixtures.h"
#include "RecordingActionServices.h"
#include "framework/DlgPopup.h"
#include "framework/controls/DuiButton.h"

using grid_test::SkinFolder;
using mt_test::RecordingActionServices;
using mt_test::TestDialogHost;

namespace {

// The CString from InputGridXml converts to const wchar_t*. The temporary lives until the full
// call expression ends, which covers AddFromXml.
CDuiGridCtrl* LoadGrid(TestDialogHost& host, const wchar_t* pszXml)
{
    return static_cast<CDuiGridCtrl*>(host.AddFromXml(pszXml));
}

// Three rows of 30 pixels, each with an unchecked box (x 0..14, 3..17 below the row top); row 1
// holds a link in its second cell.
CString InputGridXml(bool bDownRow)
{
    CString strXml;
    // %d writes 1 or 0 into down-row. The third column's width of -1 lets it fill the rest of the
    // 400 pixels.
    strXml.Format(
        L"<gridctrl name=\"grid\" pos=\"0,0,400,300\" row-height=\"30\" img-check=\"check.png\" down-row=\"%d\">"
        L"<column width=\"100\"/><column width=\"100\"/><column width=\"-1\"/>"
        L"<row check=\"0\"><item title=\"a\"/><item title=\"b\"/><item title=\"c\"/></row>"
        L"<row check=\"0\"><item title=\"a\"/><item link=\"lnk\" linkaction=\"link:x\"/><item title=\"c\"/></row>"
        L"<row check=\"0\"><item title=\"a\"/><item title=\"b\"/><item title=\"c\"/></row>"
        L"</gridctrl>",
        bDownRow ? 1 : 0);
    return strXml;
}

// One mouse action at a canvas point. Right-button steps go straight to the grid's dispatch
// methods, not through the host.
struct Step
{
    enum Kind
    {
        Move,
        Down,
        Up,
        DblClick,
        RDown,
        RUp
    } kind;
    int x, y;
};

// One recorded message without its sender id. operator<< lets gtest print both vectors when they
// differ.
struct Sent
{
    UINT uMsg;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Sent& o) const { return uMsg == o.uMsg && wParam == o.wParam && lParam == o.lParam; }
};

std::ostream& operator<<(std::ostream& os, const Sent& s)
{
    return os << "(" << s.uMsg << ", " << s.wParam << ", " << s.lParam << ")";
}

// Painting after every step matters because boxes get their hit rectangles (rcCheck) while
// painting. A step would otherwise hit-test state from before the previous step.
void RunSteps(TestDialogHost& host, CDuiGridCtrl* pGrid, const std::vector<Step>& steps)
{
    for (const Step& step : steps)
    {
        switch (step.kind)
        {
        case Step::Move: host.Move(step.x, step.y); break;
        case Step::Down: host.Down(step.x, step.y); break;
        case Step::Up: host.Up(step.x, step.y); break;
        case Step::DblClick: host.DblClick(step.x, step.y); break;
        case Step::RDown: pGrid->DispatchRButtonDown(MK_RBUTTON, CPoint(step.x, step.y)); break;
        case Step::RUp: pGrid->DispatchRButtonUp(0, CPoint(step.x, step.y)); break;
        }
        host.Paint();
    }
}

// Keeps only uMsg, wParam and lParam from the host's messages for uID, in recorded order.
std::vector<Sent> SentBy(const TestDialogHost& host, UINT uID)
{
    std::vector<Sent> sent;
    for (const auto& message : grid_test::MessagesFrom(host, uID))
        sent.push_back({message.uMsg, message.wParam, message.lParam});
    return sent;
}

}  // namespace

// ---- messages ---------------------------------------------------------------------------------------------

struct MessageCase
{
    const char* pszWhat;
    bool bDownRow;
    std::vector<Step> steps;
    std::vector<Sent> expected;
};

class GridMessages : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(GridMessages, CarryRowAndCellOrState)
{
    SkinFolder skin;
    RecordingActionServices services;
    TestDialogHost host;
    CDuiGridCtrl* pGrid = LoadGrid(host, InputGridXml(GetParam().bDownRow));
    ASSERT_NE(nullptr, pGrid);
    // The first paint gives each row its box before any step is hit-tested.
    host.Paint();
    RunSteps(host, pGrid, GetParam().steps);
    EXPECT_EQ(GetParam().expected, SentBy(host, pGrid->GetID())) << GetParam().pszWhat;
}

// kBox x 7 is inside each box (x 0..14), kLink x 150 is in the second column where row 1 has its
// link, and kBody x 250 is in the third column. Row(n) points 10 pixels into row n, within its
// box's 3..17.
const int kBox = 7, kBody = 250, kLink = 150;
int Row(int n) { return n * 30 + 10; }

// In the expectations, message 1 carries (row, column), 3 is a double click, 11 and 12 are right
// press and release, and 4 carries (row, new check state). For example, the box release on row 0
// sends {4, 0, 1}, and the second release after the double click turns it back with {4, 0, 0}.
INSTANTIATE_TEST_SUITE_P(
    Table, GridMessages,
    ::testing::Values(
        MessageCase{"press on a row", false, {{Step::Move, kBody, Row(1)}, {Step::Down, kBody, Row(1)}, {Step::Up, kBody, Row(1)}}, {{1, 1, 2}}},
        MessageCase{"box: nothing on the press, 4 on the release", false, {{Step::Move, kBox, Row(0)}, {Step::Down, kBox, Row(0)}, {Step::Up, kBox, Row(0)}}, {{4, 0, 1}}},
        MessageCase{"double click on a box sends nothing itself", false, {{Step::Move, kBox, Row(0)}, {Step::Down, kBox, Row(0)}, {Step::Up, kBox, Row(0)}, {Step::DblClick, kBox, Row(0)}, {Step::Up, kBox, Row(0)}}, {{4, 0, 1}, {4, 0, 0}}},
        MessageCase{"double click on a row", false, {{Step::Move, kBody, Row(2)}, {Step::Down, kBody, Row(2)}, {Step::Up, kBody, Row(2)}, {Step::DblClick, kBody, Row(2)}, {Step::Up, kBody, Row(2)}}, {{1, 2, 2}, {3, 2, 2}}},
        MessageCase{"right button on a row", false, {{Step::Move, kBody, Row(1)}, {Step::RDown, kBody, Row(1)}, {Step::RUp, kBody, Row(1)}}, {{11, 1, 2}, {12, 1, 2}}},
        MessageCase{"right button on a box", false, {{Step::Move, kBox, Row(1)}, {Step::RDown, kBox, Row(1)}, {Step::RUp, kBox, Row(1)}}, {}},
        MessageCase{"press on a link", false, {{Step::Move, kLink, Row(1)}, {Step::Down, kLink, Row(1)}, {Step::Up, kLink, Row(1)}}, {{1, 1, 1}}},
        MessageCase{"down-row: the pushed row pressed again", true, {{Step::Move, kBody, Row(1)}, {Step::Down, kBody, Row(1)}, {Step::Up, kBody, Row(1)}, {Step::Move, kBody, Row(1) + 1}, {Step::Down, kBody, Row(1) + 1}, {Step::Up, kBody, Row(1) + 1}}, {{1, 1, 2}, {1, 1, 2}}},
        MessageCase{"down-row: right button on the pushed row", true, {{Step::Move, kBody, Row(1)}, {Step::Down, kBody, Row(1)}, {Step::Up, kBody, Row(1)}, {Step::RDown, kBody, Row(1)}, {Step::RUp, kBody, Row(1)}}, {{1, 1, 2}, {11, 1, 2}, {12, 1, 2}}},
        MessageCase{"down-row: the box of the pushed row", true, {{Step::Move, kBody, Row(1)}, {Step::Down, kBody, Row(1)}, {Step::Up, kBody, Row(1)}, {Step::Move, kBox, Row(1)}, {Step::Down, kBox, Row(1)}, {Step::Up, kBox, Row(1)}}, {{1, 1, 2}, {4, 1, 1}}}));

TEST(GridInput, PressingThePushedRowAgainSendsWithoutARepaint)
{
    SkinFolder skin;
    TestDialogHost host;
    CDuiGridCtrl* pGrid = LoadGrid(host, InputGridXml(true));
    ASSERT_NE(nullptr, pGrid);
    host.Paint();
    host.Click(kBody, Row(1));
    host.Paint();
    // After the click, row 1 is pushed and no row counts as hovered.
    EXPECT_EQ(1, pGrid->GetDownRow());
    EXPECT_EQ(-1, pGrid->GetHoverRow());
    const int nRenders = pGrid->GetRenderCount();
    host.messages.clear();
    // A move 2 pixels lower stays in row 1, so the second press hits the row that is already
    // pushed.
    host.Move(kBody, Row(1) + 2);
    host.Down(kBody, Row(1) + 2);
    host.Paint();
    // Exactly one message 1 is sent, and the render count shows the pushed row was not redrawn.
    ASSERT_EQ(1u, host.messages.size());
    EXPECT_EQ(1u, host.messages[0].uMsg);
    EXPECT_EQ(nRenders, pGrid->GetRenderCount());
}

TEST(GridInput, ALinkPressQueuesItsActionWhileTheRowStillExists)
{
    SkinFolder skin;
    RecordingActionServices services;
    TestDialogHost host;
    CDuiGridCtrl* pGrid = LoadGrid(host, InputGridXml(false));
    ASSERT_NE(nullptr, pGrid);
    host.Paint();
    // The link sits in cell (1, 1). The queued task carries message 2, that row and cell, the
    // grid's name, the linkaction text and the host as its object.
    host.Click(kLink, Row(1));
    std::vector<RecordingActionServices::Call> tasks;
    for (const auto& call : services.calls)
        if (call.strWhat == L"task")
            tasks.push_back(call);
    ASSERT_EQ(1u, tasks.size());
    EXPECT_EQ(pGrid->GetID(), tasks[0].uID);
    EXPECT_EQ(2u, tasks[0].uMsg);
    EXPECT_EQ(1u, tasks[0].wParam);
    EXPECT_EQ(1, tasks[0].lParam);
    EXPECT_EQ(L"grid", tasks[0].strName);
    EXPECT_EQ(L"link:x", tasks[0].strText);
    EXPECT_EQ(static_cast<const void*>(&host), tasks[0].pObject);

    // Cleared so that only calls from the four RunAction lines below are checked. Their third and
    // fourth arguments are row and cell.
    services.Clear();
    pGrid->RunAction(pGrid->GetID(), 1, 1, 0);   // a cell without a link
    pGrid->RunAction(pGrid->GetID(), 1, 7, 1);   // a row that is gone
    pGrid->RunAction(pGrid->GetID(), 1, 1, 5);   // a cell that is gone
    pGrid->RunAction(pGrid->GetID(), 1, 1, -1);  // no cell
    for (const auto& call : services.calls)
        EXPECT_NE(L"task", call.strWhat);
}

TEST(GridInput, ARowBoxSetToNoneNeverToggles)
{
    SkinFolder skin;
    TestDialogHost host;
    CDuiGridCtrl* pGrid = LoadGrid(host, InputGridXml(false));
    ASSERT_NE(nullptr, pGrid);
    host.Paint();
    // Before the change, painting gave row 0 a real box to hit.
    ASSERT_FALSE(pGrid->GetRow(0)->rcCheck.IsRectEmpty());
    pGrid->SetRowCheck(0, -1);
    // The box rectangle is still set from the last paint, yet state -1 must neither toggle nor
    // send message 4.
    host.Click(kBox, Row(0));
    EXPECT_EQ(-1, pGrid->GetRowCheck(0));
    EXPECT_EQ(nullptr, grid_test::FindMessage(host, pGrid->GetID(), 4));
    // Forces the next paint to redraw, which leaves rcCheck empty for a row without a box.
    pGrid->SetUpdate(FALSE);
    host.Paint();
    EXPECT_TRUE(pGrid->GetRow(0)->rcCheck.IsRectEmpty()) << "no box drawn, no box to hit";
    host.Click(kBox, Row(0));
    EXPECT_EQ(-1, pGrid->GetRowCheck(0));
    EXPECT_EQ(nullptr, grid_test::FindMessage(host, pGrid->GetID(), 4));
}

// ---- column separators --------------------------------------------------------------------------------------

struct ZoneCase
{
    int x, y;
    BOOL bOver;
};

// Three 100-wide columns put separators at x 100, 200 and 300. Over-cases 98 and 101 and off-cases
// 97 and 102 show four pixels, 98..101, around x 100. y 29 in and y 31 out show the zone ending at
// the 30-pixel row height.
class GridSeparatorZones : public ::testing::TestWithParam<ZoneCase>
{
};

TEST_P(GridSeparatorZones, RunFourPixelsWideFromTheTopToTheRowHeight)
{
    TestDialogHost host;
    auto* pGrid = host.Add(new CDuiGridCtrl(nullptr, &host));
    pGrid->SetAttribute(L"modify-column-width", L"1", TRUE);
    pGrid->SetAttribute(L"row-height", L"30", TRUE);
    pGrid->SetAttribute(L"header-height", L"20", TRUE);
    pGrid->SetRect(CRect(0, 0, 400, 300));
    for (int i = 0; i < 3; ++i)
        pGrid->InsertColumn(-1, L"c", 100);
    pGrid->InsertRow(-1, L"r");
    host.Paint();
    // Entering from outside: a move within the hover row itself leaves the separators alone.
    host.Move(500, 500);
    host.Move(GetParam().x, GetParam().y);
    EXPECT_EQ(GetParam().bOver, pGrid->IsOverSeparator()) << GetParam().x << "," << GetParam().y;
    // Over a zone the cursor is the east-west sizing cursor, elsewhere the arrow.
    EXPECT_EQ(::LoadCursorW(nullptr, GetParam().bOver ? IDC_SIZEWE : IDC_ARROW), pGrid->GetCursor());
}

INSTANTIATE_TEST_SUITE_P(Table, GridSeparatorZones,
                         ::testing::Values(ZoneCase{98, 5, TRUE}, ZoneCase{101, 5, TRUE}, ZoneCase{102, 5, FALSE},
                                           ZoneCase{97, 5, FALSE}, ZoneCase{199, 29, TRUE}, ZoneCase{199, 31, FALSE},
                                           ZoneCase{299, 10, TRUE}, ZoneCase{50, 10, FALSE}));

// One drag from the separator at xFrom to xTo. nWidth is the width the dragged column must have
// after release.
struct DragCase
{
    int nColumn, xFrom, xTo;
    int nWidth;  // the column's width after the drag
    BOOL bHorizontalBar;
};

class GridSeparatorDrag : public ::testing::TestWithParam<DragCase>
{
};

TEST_P(GridSeparatorDrag, ResizesTheColumnAndMovesTheOnesAfterIt)
{
    TestDialogHost host;
    auto* pGrid = host.Add(new CDuiGridCtrl(nullptr, &host));
    pGrid->SetAttribute(L"modify-column-width", L"1", TRUE);
    pGrid->SetAttribute(L"row-height", L"30", TRUE);
    pGrid->SetRect(CRect(0, 0, 400, 300));
    for (int i = 0; i < 3; ++i)
        pGrid->InsertColumn(-1, L"c", 100);
    pGrid->InsertRow(-1, L"r");
    host.Paint();
    const DragCase& c = GetParam();
    host.Move(c.xFrom, 10);
    host.Down(c.xFrom, 10);
    // State 2 after pressing on a separator; the dragged column is the one to the separator's
    // left.
    EXPECT_EQ(2, pGrid->GetColumnDragState());
    EXPECT_EQ(c.nColumn, pGrid->GetDraggedColumn());
    host.Move(c.xTo, 10, MK_LBUTTON);
    host.Up(c.xTo, 10);
    // The new width is xTo minus the column's left edge. Column 0 (left 0) to 150 gives 150, and
    // column 1 (left 100) to 390 gives 290. A drag to 50, left of column 1's own edge, leaves it
    // at 100.
    EXPECT_EQ(c.nWidth, pGrid->GetColumn(c.nColumn)->width);
    EXPECT_EQ(100, pGrid->GetColumn(c.nColumn + 1)->width) << "the next column keeps its width";
    EXPECT_EQ(pGrid->GetColumn(c.nColumn)->rc.right, pGrid->GetColumn(c.nColumn + 1)->rc.left);
    EXPECT_EQ(-1, pGrid->GetDraggedColumn());
    // After the 390 drag, the columns total 100 + 290 + 100 = 490 pixels, wider than 400, so the
    // horizontal bar shows.
    EXPECT_EQ(c.bHorizontalBar, pGrid->GetHScrollBar()->GetVisible());
    host.Move(c.xTo, 200);
    // A plain move after release returns the drag state to 0.
    EXPECT_EQ(0, pGrid->GetColumnDragState());
}

INSTANTIATE_TEST_SUITE_P(Table, GridSeparatorDrag,
                         ::testing::Values(DragCase{0, 100, 150, 150, FALSE}, DragCase{0, 100, 40, 40, FALSE},
                                           DragCase{1, 200, 50, 100, FALSE}, DragCase{1, 200, 390, 290, TRUE}));

TEST(GridInput, WithoutRowsTheMouseChangesNothing)
{
    TestDialogHost host;
    auto* pGrid = host.Add(new CDuiGridCtrl(nullptr, &host));
    pGrid->SetAttribute(L"modify-column-width", L"1", TRUE);
    pGrid->SetRect(CRect(0, 0, 400, 300));
    pGrid->InsertColumn(-1, L"c", 100);
    host.Paint();
    host.Move(100, 10);
    EXPECT_FALSE(pGrid->IsOverSeparator());
    // With no rows, the boundary at x 100 is no separator and the grid sets no cursor at all.
    EXPECT_EQ(nullptr, pGrid->GetCursor());
}

// ---- tool tips ----------------------------------------------------------------------------------------------------

TEST(GridInput, ACutTitleShowsAsTheCellsToolTipOnce)
{
    SkinFolder skin;
    TestDialogHost host;
    CDuiGridCtrl* pGrid = LoadGrid(host,
                                   L"<gridctrl pos=\"0,0,400,300\" row-height=\"30\"><column width=\"60\"/><column width=\"200\"/>"
                                   L"<row><item title=\"a title far too long for sixty pixels\"/><item title=\"fits\" content=\"a second line that is also far too long for it\"/></row>"
                                   L"<row><item title=\"ok\"/></row></gridctrl>");
    ASSERT_NE(nullptr, pGrid);
    host.Paint();
    // "ok" fits in 60 pixels, so only the first row's first cell is cut.
    EXPECT_TRUE(pGrid->GetItem(0, 0)->titleCut);
    EXPECT_FALSE(pGrid->GetItem(1, 0)->titleCut);
    host.Move(30, 15);
    EXPECT_EQ(L"a title far too long for sixty pixels", host.tooltipText);
    EXPECT_EQ(1, host.tooltipShows);
    // The tip rectangle is the cut cell's own rectangle: column 0 (x 0..59) of row 0 (y 0..29).
    EXPECT_EQ(CRect(0, 0, 60, 30), host.tooltipRect);
    host.Move(31, 16);
    EXPECT_EQ(1, host.tooltipShows) << "the same cell does not show it again";
    EXPECT_EQ(0, pGrid->GetTipRow());
    // The second cell's title fits, so its tip is the content line.
    host.Move(200, 15);
    EXPECT_EQ(L"a second line that is also far too long for it", host.tooltipText);
    // Row 1 (y 30..59) has nothing cut under the pointer, so the tip clears and no tip row
    // remains.
    host.Move(30, 45);
    host.Move(30, 46);
    EXPECT_TRUE(host.tooltipText.empty());
    EXPECT_EQ(-1, pGrid->GetTipRow());
}

// ---- a control that deletes itself through its handler -----------------------------------------------------------

namespace {

// Deletes the row whose button was clicked, as a page's handler does.
class DeletingServices : public RecordingActionServices
{
public:
    // The base records the call first. Only then, for message 2, onClick runs with the sender's
    // name, so a handler may delete the sender after it is recorded.
    std::function<void(const CString&)> onClick;
    LRESULT CallAllHandlers(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        LRESULT lResult = RecordingActionServices::CallAllHandlers(uID, strName, uMsg, wParam, lParam);
        if (uMsg == 2 && onClick)
            onClick(strName);
        return lResult;
    }
};

// At destruction, records that it ran and which owner it still had.
class ProbePopup : public CDlgPopup
{
public:
    ~ProbePopup() override
    {
        bDeleted = true;
        pOwnerAtDeletion = GetOwnerControl();
    }
    static bool bDeleted;
    static CDuiObject* pOwnerAtDeletion;
};
bool ProbePopup::bDeleted = false;
// Starts non-null, so the later null check passes only if the destructor ran and found its owner
// cleared.
CDuiObject* ProbePopup::pOwnerAtDeletion = reinterpret_cast<CDuiObject*>(1);

// Counts destructions across all instances in one static. The test resets it before creating
// buttons.
class CountedButton : public CDuiButton
{
public:
    using CDuiButton::CDuiButton;
    ~CountedButton() override { ++nDeleted; }
    static int nDeleted;
};
int CountedButton::nDeleted = 0;

}  // namespace

TEST(GridInput, ARowButtonWhoseHandlerDeletesItsRowLeavesNothingBehind)
{
    SkinFolder skin;
    DeletingServices services;
    // This host provides a dialog window, which the grid, the buttons and the popup are created
    // against.
    TestDialogHost host(true);
    auto* pGrid = host.Add(new CDuiGridCtrl(host.GetDialogHwnd(), &host));
    pGrid->SetAttribute(L"row-height", L"40", TRUE);
    pGrid->SetRect(CRect(0, 0, 400, 300));
    pGrid->InsertColumn(-1, L"c", 200);
    CountedButton::nDeleted = 0;
    for (int i = 0; i < 3; ++i)
    {
        pGrid->InsertRow(-1, L"r");
        auto* pButton = new CountedButton(host.GetDialogHwnd(), pGrid, 800 + i, CRect());
        pButton->SetName(L"rowbtn");
        pButton->SetAttribute(L"pos", L"5,5,-5,-5", TRUE);
        // The buttons get ids 800..802, all with the name "rowbtn", and fill their row's first
        // cell inset by 5.
        pGrid->AddRowItemControl(i, 0, pButton);
    }
    host.Paint();
    auto* pButton = static_cast<CControlBase*>(pGrid->GetItem(1, 0)->controls[0]);
    // The button's menu is open, as the boot page's row menu is while its delete item is handled.
    auto* pPopup = new ProbePopup;
    pPopup->SetOwnerControl(pButton);
    ProbePopup::bDeleted = false;
    // Opening the popup from the button makes the button its owner, so deleting the button must
    // close the popup.
    pButton->OpenPopup(pPopup, CRect(0, 0, 50, 50), 0, FALSE);
    ASSERT_TRUE(::IsWindow(pPopup->GetDialogHwnd()));
    bool bDeleted = false;
    // Deletes row 1 only once. Later clicks on another rowbtn leave the rows alone, so the second
    // check of nDeleted stays at 1.
    services.onClick = [&](const CString& strName) {
        if (strName == L"rowbtn" && !bDeleted)
        {
            bDeleted = true;
            pGrid->DeleteRow(1);
        }
    };

    // With 40-pixel rows, y 60 is in row 1 (40..79), so the click reaches row 1's button and its
    // handler deletes that row.
    host.Click(100, 60);
    EXPECT_EQ(2, pGrid->GetRowCount());
    EXPECT_EQ(1, CountedButton::nDeleted);
    EXPECT_TRUE(ProbePopup::bDeleted) << "the deleted button's popup closed";
    EXPECT_EQ(nullptr, ProbePopup::pOwnerAtDeletion) << "and forgot its opener first";
    // Further moves and a click after the deletion must not reach the deleted button.
    host.Move(100, 61);
    host.Move(100, 100);
    host.Click(100, 100);
    host.Paint();
    EXPECT_EQ(1, CountedButton::nDeleted);
    // The stale pointer is only compared, never dereferenced. It must not appear among the grid's
    // controls.
    for (CControlBase* pControl : pGrid->GetControls())
        EXPECT_NE(pButton, pControl);
}
