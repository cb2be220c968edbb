// What the grid shows: fills, check frames, the colour order of texts, long scrolled grids, and the
// empty, shrunk, narrow and zero-width cases. Pixels are sampled on the host's 32-bit canvas.
#include <gtest/gtest.h>

#include <functional>

#include "GdiObjectCounter.h"
#include "GridFixtures.h"
#include "framework/controls/DuiButton.h"

using grid_test::ColorDistance;
using grid_test::CountPixels;
using grid_test::SkinFolder;
using mt_test::TestDialogHost;

namespace {

// These values match the colour attributes the tests write in XML: kRed for crhover and
// crrowhover, kGreen for crpush, kBlue for an item's crtext, kMagenta for a row's crtext and kTeal
// for the grid's crtext.
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kMagenta = RGB(200, 0, 200);
constexpr COLORREF kTeal = RGB(0, 128, 128);

// The result of AddFromXml is cast without a check, so callers pass only gridctrl XML and assert
// the pointer is non-null before using it.
CDuiGridCtrl* LoadGrid(TestDialogHost& host, const wchar_t* pszXml)
{
    return static_cast<CDuiGridCtrl*>(host.AddFromXml(pszXml));
}

// Which of the candidate colours has the most pixels in the rectangle, and how many.
COLORREF DominantOf(const TestDialogHost& host, const CRect& rc, const std::vector<COLORREF>& candidates, int& nCount)
{
    // best stays CLR_INVALID and nCount stays 0 when no candidate has a pixel within tolerance 40
    // of any channel. The strict comparison means that on a tie the earlier candidate in the list
    // wins. The loose tolerance lets the blended edges of anti-aliased text count toward their
    // colour.
    COLORREF best = CLR_INVALID;
    nCount = 0;
    for (COLORREF clr : candidates)
    {
        int n = CountPixels(host, rc, clr, 40);
        if (n > nCount)
        {
            nCount = n;
            best = clr;
        }
    }
    return best;
}

}  // namespace

// With row-height 30, row 0 covers y 0..29 and row 1 covers y 30..59. x 300 lies past the single
// 100-wide column, so the red must come from a hover fill that spans the whole row, not from a
// cell.
TEST(GridDraw, RowZeroIsTheHoverRowUntilTheMouseMoves)
{
    SkinFolder skin;
    TestDialogHost host;
    CDuiGridCtrl* pGrid = LoadGrid(host,
                                   L"<gridctrl pos=\"0,0,400,300\" row-height=\"30\" crrowhover=\"255,0,0\" img-check=\"check.png\">"
                                   L"<column width=\"100\"/><row check=\"1\"/><row check=\"0\"/><row check=\"1\"/></gridctrl>");
    ASSERT_NE(nullptr, pGrid);
    host.Paint();
    EXPECT_EQ(kRed, host.Pixel(300, 15));
    EXPECT_NE(kRed, host.Pixel(300, 45));
    // Check frames: hover and checked 4, not hover: 0 unchecked, 2 checked (the box sits 3 below the top).
    EXPECT_EQ(grid_test::kCheckColors[4], host.Pixel(7, 10));
    EXPECT_EQ(grid_test::kCheckColors[0], host.Pixel(7, 40));
    EXPECT_EQ(grid_test::kCheckColors[2], host.Pixel(7, 70));

    // Moving to y 45 makes row 1 the hover row. Row 0's checked box then drops from frame 4 to
    // frame 2, and row 1's unchecked box takes frame 1.
    host.Move(300, 45);
    host.Paint();
    EXPECT_NE(kRed, host.Pixel(300, 15));
    EXPECT_EQ(kRed, host.Pixel(300, 45));
    EXPECT_EQ(grid_test::kCheckColors[2], host.Pixel(7, 10));
    EXPECT_EQ(grid_test::kCheckColors[1], host.Pixel(7, 40));
}

// ---- colour order ----------------------------------------------------------------------------------------

enum class Mouse
{
    None,          // row 0 is the hover row
    OverRow4Link,  // row 4 hovered on its link cell
    PushRow1,      // "down-row": row 1 pressed
    // Row 5's cell holds the second link (link:b). Clicking it makes row 5 the pushed row while
    // its text is a link.
    PushRow5,
};

// One table row: a label printed on failure, the mouse action to perform, the row whose first
// 200-pixel cell is sampled, and the colour that must dominate that cell.
struct ColorCase
{
    const char* pszWhat;
    Mouse mouse;
    int nRow;
    COLORREF clrExpected;
};

class GridColorOrder : public ::testing::TestWithParam<ColorCase>
{
};

TEST_P(GridColorOrder, TextTakesTheFirstColourThatApplies)
{
    SkinFolder skin;
    TestDialogHost host(false, CRect(0, 0, 400, 320));
    // A white background matches none of the five candidates, so unpainted pixels never count
    // toward any of them.
    host.SetBackground(RGB(255, 255, 255));
    // Rows 0 and 1 give their item blue text, rows 2, 4 and 5 give the row magenta, row 3 relies
    // on the grid's teal, and down-row=1 lets a click push a row. The bigtitle font (20 px bold,
    // from SkinFolder) makes WWWWW cover enough pixels to pass the count check.
    CDuiGridCtrl* pGrid = LoadGrid(host,
                                   L"<gridctrl pos=\"0,0,400,320\" row-height=\"40\" font=\"bigtitle\" bk-transparent=\"0\" down-row=\"1\""
                                   L" crhover=\"255,0,0\" crpush=\"0,160,0\" crtext=\"0,128,128\">"
                                   L"<column width=\"200\"/><column width=\"-1\"/>"
                                   L"<row><item title=\"WWWWW\" crtext=\"0,0,255\"/></row>"
                                   L"<row><item title=\"WWWWW\" crtext=\"0,0,255\"/></row>"
                                   L"<row crtext=\"200,0,200\"><item title=\"WWWWW\"/></row>"
                                   L"<row><item title=\"WWWWW\"/></row>"
                                   L"<row crtext=\"200,0,200\"><item link=\"WWWWW\" linkaction=\"link:a\"/></row>"
                                   L"<row crtext=\"200,0,200\"><item link=\"WWWWW\" linkaction=\"link:b\"/></row>"
                                   L"</gridctrl>");
    ASSERT_NE(nullptr, pGrid);
    const ColorCase& c = GetParam();
    host.Paint();
    switch (c.mouse)
    {
    case Mouse::None:
        break;
    case Mouse::OverRow4Link:
        // x 50 is in the first column and y 180 falls in row 4 (160..199), so the pointer rests on
        // row 4's link.
        host.Move(50, 4 * 40 + 20);
        break;
    case Mouse::PushRow1:
        // x 300 is in the second, fill-width column. The click pushes row 1 while the sampled text
        // stays in the first column.
        host.Click(300, 1 * 40 + 20);
        break;
    case Mouse::PushRow5:
        host.Click(300, 5 * 40 + 20);
        break;
    }
    // The mouse step only changes state, so a second paint is needed to draw it before sampling.
    host.Paint();
    int nCount = 0;
    // For nRow 2 the sampled rectangle is CRect(0, 80, 200, 120), the first cell of that row.
    COLORREF clr = DominantOf(host, CRect(0, c.nRow * 40, 200, c.nRow * 40 + 40), {kRed, kGreen, kBlue, kMagenta, kTeal},
                              nCount);
    EXPECT_EQ(c.clrExpected, clr) << c.pszWhat;
    // More than 20 matching pixels rules out a stray or blended pixel deciding the winner, so real
    // text must have been drawn.
    EXPECT_GT(nCount, 20) << c.pszWhat;
}

// Read top to bottom, the table ranks hover over cell colour, pushed over cell, cell over row, and
// row over grid text. A link takes the hover colour only on its hot cell; otherwise it skips the
// row colour and the pushed colour and falls back to the grid's teal.
INSTANTIATE_TEST_SUITE_P(
    Table, GridColorOrder,
    ::testing::Values(ColorCase{"hover before cell", Mouse::None, 0, kRed},
                      ColorCase{"pushed before cell", Mouse::PushRow1, 1, kGreen},
                      ColorCase{"cell before row", Mouse::None, 1, kBlue},
                      ColorCase{"row before text", Mouse::None, 2, kMagenta},
                      ColorCase{"text last", Mouse::None, 3, kTeal},
                      ColorCase{"link on its hot cell: hover", Mouse::OverRow4Link, 4, kRed},
                      ColorCase{"link not hot: no row colour", Mouse::None, 4, kTeal},
                      ColorCase{"link on the pushed row: no pushed colour", Mouse::PushRow5, 5, kTeal}));

// ---- scrolling ---------------------------------------------------------------------------------------------

TEST(GridDraw, TenThousandRowsScrolledToTheEndShowTheLastRowAtTheBottom)
{
    // 10000 rows of 24 pixels give a virtual height of 240000 against a 300-pixel view.
    TestDialogHost host;
    auto* pGrid = host.Add(new CDuiGridCtrl(nullptr, &host));
    pGrid->SetAttribute(L"row-height", L"24", TRUE);
    pGrid->SetRect(CRect(0, 0, 400, 300));
    pGrid->InsertColumn(-1, L"c", 200);
    for (int i = 0; i < 10000; ++i)
        pGrid->InsertRow(-1, L"r");
    // The colours are read as alpha-red-green-blue, so 0xFFFF0000 is opaque red (kRed) and
    // 0xFF0000FF is opaque blue (kBlue).
    pGrid->SetRowBackColor(9999, 0xFFFF0000);
    pGrid->SetRowBackColor(9998, 0xFF0000FF);
    pGrid->SetVScrollPos(pGrid->GetVScrollBar()->GetScrollMaxRange());
    host.Paint();
    EXPECT_EQ(9999, pGrid->GetLastViewRow());
    // At the end, row 9999 fills y 276..299 and row 9998 fills y 252..275. That is why y 277 is
    // red and y 275 is blue.
    EXPECT_EQ(kRed, host.Pixel(100, 299));
    EXPECT_EQ(kRed, host.Pixel(100, 277));
    EXPECT_EQ(kBlue, host.Pixel(100, 275));
    // The cache holds only the view plus at most two rows (348 pixels), not the whole 240000-pixel
    // list.
    EXPECT_LE(pGrid->GetCacheHeight(), 300 + 2 * 24);
}

// 100 rows alternate green (even) and blue (odd). After 60 are deleted, 40 rows (960 pixels)
// remain, still taller than the 300-pixel view, so the grid stays scrolled and the last index
// becomes 39.
TEST(GridDraw, DeletingRowsWhileScrolledToTheBottomKeepsTheLastRowAtTheBottom)
{
    TestDialogHost host;
    auto* pGrid = host.Add(new CDuiGridCtrl(nullptr, &host));
    pGrid->SetAttribute(L"row-height", L"24", TRUE);
    pGrid->SetRect(CRect(0, 0, 400, 300));
    pGrid->InsertColumn(-1, L"c", 200);
    for (int i = 0; i < 100; ++i)
        pGrid->InsertRow(-1, L"r", -1, 0, CString(), -1, CString(), -1, i % 2 ? 0xFF0000FF : 0xFF00A000);
    pGrid->SetVScrollPos(pGrid->GetVScrollBar()->GetScrollMaxRange());
    host.Paint();
    for (int i = 0; i < 60; ++i)
        pGrid->DeleteRow(0);
    pGrid->SetRowBackColor(39, 0xFFFF0000);
    host.Paint();
    // The old scroll position was past the new maximum, so it must have been clamped down.
    EXPECT_LE(pGrid->GetVScrollPos(), pGrid->GetVScrollBar()->GetScrollMaxRange());
    EXPECT_LE(pGrid->GetFirstViewRow(), pGrid->GetLastViewRow());
    EXPECT_EQ(39, pGrid->GetLastViewRow());
    EXPECT_EQ(kRed, host.Pixel(100, 290));
    // Every remaining row is filled green, blue or red, so any white inside x 0..389 means a gap
    // was drawn below the last row.
    EXPECT_EQ(0, CountPixels(host, CRect(0, 0, 390, 300), RGB(255, 255, 255), 2)) << "no empty band shows";
}

// ---- the faults of empty, small and narrow grids ----------------------------------------------------------------

TEST(GridDraw, AnEmptyGridAndListDrawOnlyHeaderAndBackground)
{
    // The header image (icon.png) is entirely kIconColor. Both hover and separator colours are
    // red, so any red below the 24-pixel header means a row or separator of the empty array was
    // drawn.
    SkinFolder skin;
    TestDialogHost host;
    host.SetBackground(RGB(255, 255, 255));
    CDuiGridCtrl* pGrid = LoadGrid(host,
                                   L"<gridctrl pos=\"0,0,400,150\" header-height=\"24\" img-header=\"icon.png\" crrowhover=\"255,0,0\""
                                   L" crsep=\"255,0,0\" bk-transparent=\"0\"><column title=\"A\" width=\"100\"/></gridctrl>");
    auto* pList = static_cast<CDuiListCtrl*>(host.AddFromXml(
        L"<listctrl pos=\"0,150,400,300\" crrowhover=\"255,0,0\" crsep=\"255,0,0\" bk-transparent=\"0\"/>"));
    ASSERT_TRUE(pGrid && pList);
    host.Paint();
    EXPECT_EQ(grid_test::kIconColor, host.Pixel(200, 12)) << "the header is drawn";
    EXPECT_EQ(0, CountPixels(host, CRect(0, 24, 400, 300), kRed, 8)) << "no row of an empty array";
    EXPECT_EQ(-1, pGrid->GetLastViewRow());
}

// A zero row height is rejected both when loading, where the grid keeps 50, and through
// SetAttribute, which returns E_FAIL.
TEST(GridDraw, ARowHeightOfZeroIsRefusedAndTheGridStillDraws)
{
    SkinFolder skin;
    TestDialogHost host;
    CDuiGridCtrl* pGrid = LoadGrid(host,
                                   L"<gridctrl pos=\"0,0,400,300\" row-height=\"0\" crrowhover=\"255,0,0\"><column width=\"100\"/><row/><row/></gridctrl>");
    ASSERT_NE(nullptr, pGrid);
    EXPECT_EQ(50, pGrid->GetRowHeight());
    EXPECT_EQ(E_FAIL, pGrid->SetAttribute(L"row-height", L"0", FALSE));
    host.Paint();
    // With 50-pixel rows, y 75 is in row 1 (50..99). After the wheel, the hover fill must still
    // land there, which a zero height would make impossible to compute.
    host.Move(100, 75);
    host.Wheel(100, 75, true);
    host.Paint();
    EXPECT_EQ(kRed, host.Pixel(300, 75));
}

TEST(GridDraw, RowsThatDoNotFillTheGridLeaveOnlyBackgroundBelowAndBeside)
{
    TestDialogHost host;
    host.SetBackground(RGB(0x20, 0x40, 0x60));
    auto* pGrid = host.Add(new CDuiGridCtrl(nullptr, &host));
    pGrid->SetAttribute(L"row-height", L"24", TRUE);
    pGrid->SetAttribute(L"crrowhover", L"255,0,0", TRUE);
    pGrid->SetRect(CRect(0, 0, 400, 300));
    pGrid->InsertColumn(-1, L"c", 100);
    pGrid->InsertRow(-1, L"a");
    pGrid->InsertRow(-1, L"b");
    // Twice, so that a cache reused from the first paint cannot hide pixels it never set.
    host.Paint();
    pGrid->SetUpdate(FALSE);
    host.Paint();
    // (300, 40) is beside row 1, which spans y 24..47 and is not hovered, and past the 100-wide
    // column. That gives the reference colour of the background as this grid draws it.
    const COLORREF clrBackground = host.Pixel(300, 40);
    EXPECT_EQ(kRed, host.Pixel(300, 10)) << "the hover fill spans the visible width";
    // The four points lie below the 48 pixels of rows, at the bottom edge and near the right edge.
    // Each must stay within 2 of the reference colour.
    for (CPoint point : {CPoint(150, 100), CPoint(380, 250), CPoint(10, 299), CPoint(391, 60)})
        EXPECT_LE(ColorDistance(clrBackground, host.Pixel(point.x, point.y)), 2) << point.x << "," << point.y;
}

// At 6 pixels wide the grid must neither render nor paint, even though it has a row and a hover
// colour.
TEST(GridDraw, ANarrowGridDrawsNothing)
{
    TestDialogHost host;
    host.SetBackground(RGB(1, 2, 3));
    auto* pGrid = host.Add(new CDuiGridCtrl(nullptr, &host));
    pGrid->SetAttribute(L"crrowhover", L"255,0,0", TRUE);
    pGrid->SetRect(CRect(0, 0, 6, 100));
    pGrid->InsertColumn(-1, L"c", 100);
    pGrid->InsertRow(-1, L"a");
    host.Paint();
    EXPECT_EQ(0, CountPixels(host, CRect(0, 0, 6, 100), kRed, 8));
    EXPECT_EQ(0, pGrid->GetRenderCount());
}

TEST(GridDraw, AZeroWidthColumnLeavesTheNextCellUntouched)
{
    SkinFolder skin;
    // Each case fills its own canvas: case 0 puts a long title in the zero-width column and case 1
    // leaves it empty. The first 200x40 pixels are then compared for exact equality.
    std::vector<COLORREF> pixels[2];
    for (int nCase = 0; nCase < 2; ++nCase)
    {
        TestDialogHost host;
        CDuiGridCtrl* pGrid = LoadGrid(host,
                                       L"<gridctrl pos=\"0,0,400,300\" row-height=\"40\" font=\"bigtitle\" crtext=\"0,0,0\">"
                                       L"<column width=\"0\"/><column width=\"200\"/><row/></gridctrl>");
        ASSERT_NE(nullptr, pGrid);
        pGrid->SetRowItem(0, 0, nCase == 0 ? L"WWWWWWWWWW" : L"");
        pGrid->SetRowItem(0, 1, L"");
        host.Paint();
        for (int y = 0; y < 40; ++y)
        {
            for (int x = 0; x < 200; ++x)
                pixels[nCase].push_back(host.Pixel(x, y));
        }
        if (nCase == 0)
            EXPECT_FALSE(pGrid->GetItem(0, 1)->titleCut) << "an empty title is never cut";
    }
    EXPECT_EQ(pixels[1], pixels[0]);
}

// Header 30 and rows 40 in a 200-tall grid leave a rows area of y 30..199. Row 8 would start at 30
// + 320 = 350, so it is never drawn.
TEST(GridDraw, ACellControlShowsOnlyWhollyInsideTheRowsArea)
{
    SkinFolder skin;
    TestDialogHost host;
    CDuiGridCtrl* pGrid = LoadGrid(host,
                                   L"<gridctrl pos=\"0,0,400,200\" row-height=\"40\" header-height=\"30\">"
                                   L"<column width=\"200\"/>"
                                   L"<row><item><button name=\"b0\" pos=\"2,2,-2,-2\"/></item></row>"
                                   L"<row><item><button name=\"b1\" pos=\"2,2,-2,-2\"/></item></row>"
                                   L"<row/><row/><row/><row/><row/><row/>"
                                   L"<row><item><button name=\"b8\" pos=\"2,2,-2,-2\"/></item></row>"
                                   L"</gridctrl>");
    ASSERT_NE(nullptr, pGrid);
    CControlBase* pB0 = pGrid->FindControl(L"b0");
    CControlBase* pB1 = pGrid->FindControl(L"b1");
    CControlBase* pB8 = pGrid->FindControl(L"b8");
    host.Paint();
    EXPECT_TRUE(pB0->GetVisible());
    // 30 for the header, 1 more pixel, then the 2-pixel inset of pos="2,2,-2,-2".
    EXPECT_EQ(30 + 1 + 2, pB0->GetRect().top);
    EXPECT_TRUE(pB1->GetVisible());
    EXPECT_FALSE(pB8->GetVisible()) << "its row is not drawn";
    // Scroll so that row 0 slides under the header.
    pGrid->SetVScrollPos(20);
    host.Paint();
    EXPECT_GT(pGrid->GetVOffset(), 0);
    EXPECT_FALSE(pB0->GetVisible()) << "partly under the header";
    EXPECT_TRUE(pB1->GetVisible());
}

// After the first render, repaints must copy the cache. The render count stays fixed across plain
// paints and after a SetRowItem that requests no repaint.
TEST(GridDraw, AWarmPaintOnlyCopies)
{
    TestDialogHost host;
    auto* pGrid = host.Add(new CDuiGridCtrl(nullptr, &host));
    pGrid->SetRect(CRect(0, 0, 400, 300));
    pGrid->InsertColumn(-1, L"c", 100);
    pGrid->InsertRow(-1, L"a");
    host.Paint();
    int nRenders = pGrid->GetRenderCount();
    host.Paint();
    host.Paint();
    EXPECT_EQ(nRenders, pGrid->GetRenderCount());
    pGrid->SetRowItem(0, 0, L"x");  // no repaint of its own
    host.Paint();
    EXPECT_EQ(nRenders, pGrid->GetRenderCount());
}

// Each fixture feeds one bad input. Row heights 0, -5 and "abc" all leave 50, a header of -1
// becomes 0, a header of 9999 hides every row, a negative column width becomes 0, and missing or
// unknown images leave null handles.
TEST(GridDraw, BadInputFixturesLoadDrawAndTakeTheMouse)
{
    SkinFolder skin;
    TestDialogHost host(false, CRect(0, 0, 600, 400));
    host.SetBackground(RGB(255, 255, 255));
    CDuiGridCtrl* pGrid = LoadGrid(host,
                                   L"<gridctrl pos=\"0,0,300,200\" row-height=\"0\" header-height=\"-1\" img-check=\"check.png\" crrowhover=\"255,0,0\""
                                   L" img-header=\"missing.png\" img-sep=\"skin:nosuch\" bk-transparent=\"0\">"
                                   L"<button name=\"stray\" pos=\"250,150,290,190\"/>"
                                   L"<column title=\"neg\" width=\"-5\"/><column title=\"b\" width=\"100\"/>"
                                   L"<row check=\"7\" image=\"missing.png\" right-img=\"skin:nosuch\"><item title=\"x\" image=\"nosuch.png\"/></row>"
                                   L"<row/></gridctrl>");
    CDuiGridCtrl* pTall = LoadGrid(host,
                                   L"<gridctrl pos=\"300,0,600,200\" row-height=\"-5\" header-height=\"9999\" crrowhover=\"255,0,0\">"
                                   L"<column width=\"100\"/><row/><row/></gridctrl>");
    CDuiGridCtrl* pNoBox = LoadGrid(host,
                                    L"<gridctrl pos=\"0,200,300,400\" row-height=\"abc\" img-check=\"check5.png\" crrowhover=\"255,0,0\">"
                                    L"<column width=\"100\"/><row check=\"0\"/></gridctrl>");
    auto* pNarrowList = static_cast<CDuiListCtrl*>(host.AddFromXml(
        L"<listctrl pos=\"300,200,306,400\" scroll-width=\"8\" crrowhover=\"255,0,0\"><row title=\"a\"/></listctrl>"));
    ASSERT_TRUE(pGrid && pTall && pNoBox && pNarrowList);

    EXPECT_EQ(50, pGrid->GetRowHeight());
    EXPECT_EQ(50, pTall->GetRowHeight());
    EXPECT_EQ(50, pNoBox->GetRowHeight());
    EXPECT_EQ(0, pGrid->GetHeaderHeight());
    EXPECT_EQ(0, pGrid->GetColumn(0)->rc.Width()) << "a negative width is taken as 0";
    EXPECT_FALSE(pGrid->GetHeaderImage());
    EXPECT_FALSE(pGrid->GetRow(0)->image);
    EXPECT_FALSE(pGrid->GetItem(0, 0)->image);
    EXPECT_EQ(0, pGrid->GetVirtualHeight());

    host.Paint();
    // Row 0 is the hover row before any mouse move, so check state 7 shows frame 1, the unchecked
    // hover frame.
    EXPECT_EQ(grid_test::kCheckColors[1], host.Pixel(7, 10)) << "state 7 draws unchecked (hover frame)";
    EXPECT_EQ(-1, pTall->GetLastViewRow()) << "a header taller than the grid leaves no rows";
    EXPECT_EQ(0, CountPixels(host, CRect(300, 0, 600, 200), kRed, 8));
    // check5.png is 5 pixels wide, so its six frames round to nothing and pNoBox gets no box to
    // draw or hit.
    EXPECT_TRUE(pNoBox->GetRow(0)->rcCheck.IsRectEmpty()) << "a check strip under six pixels wide draws no box";
    EXPECT_EQ(0, pNarrowList->GetRenderCount());
    EXPECT_EQ(0, CountPixels(host, CRect(300, 200, 306, 400), kRed, 8));

    // (7, 10) is inside row 0's box. The click toggles the out-of-range state 7 to 1.
    host.Click(7, 10);
    EXPECT_EQ(1, pGrid->GetRowCheck(0));
    // The four points land in pGrid, pTall, pNoBox and the 6-pixel list in turn. Each gets a move,
    // click, double click, wheel and paint.
    for (CPoint point : {CPoint(150, 100), CPoint(450, 100), CPoint(100, 250), CPoint(303, 300)})
    {
        host.Move(point.x, point.y);
        host.Click(point.x, point.y);
        host.DblClick(point.x, point.y);
        host.Wheel(point.x, point.y, true);
        host.Paint();
    }
    // With no box, pNoBox's row keeps check 0 through the click at (100, 250).
    EXPECT_EQ(0, pNoBox->GetRowCheck(0));
}

TEST(GridDraw, GridsAndListsGiveBackEveryGdiObject)
{
    SkinFolder skin;
    auto cycle = [] {
        TestDialogHost host;
        CDuiGridCtrl* pGrid = LoadGrid(host,
                                       L"<gridctrl pos=\"0,0,400,150\" row-height=\"24\" header-height=\"20\" img-check=\"check.png\" crrowhover=\"255,0,0\">"
                                       L"<column title=\"a\" width=\"100\"/><column title=\"b\"/>"
                                       L"<row check=\"1\"><item title=\"one\"/><item link=\"two\"/></row><row><item title=\"three\"/></row></gridctrl>");
        host.AddFromXml(L"<listctrl pos=\"0,150,400,300\" img-check=\"check.png\"><row title=\"a\" check=\"0\" link1=\"x\"/></listctrl>");
        host.Paint();
        host.Move(50, 50);
        host.Paint();
        pGrid->SetVScrollPos(10);
        host.Paint();
    };
    // Five warm-up cycles let one-time loads such as fonts and images settle before counting. A
    // leak of one object per cycle would then show as 30, well above the allowance of 3.
    for (int i = 0; i < 5; ++i)
        cycle();
    int nBefore = mt_test::CountLiveGdiObjects();
    for (int i = 0; i < 30; ++i)
        cycle();
    EXPECT_LE(mt_test::CountLiveGdiObjects() - nBefore, 3);
}
