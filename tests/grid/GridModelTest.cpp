// Grid records, the grid's content from XML, attributes, bad indexes, column widths and the row and
// control bookkeeping (deletes, limits).
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "GridFixtures.h"
#include "framework/controls/DuiButton.h"

using grid_test::CountedProbe;
using grid_test::SkinFolder;
using mt_test::TestDialogHost;

namespace {

// Builds a grid that the host owns and gives it a rectangle. The default is 400 by 300, so a
// column stored with width -1 resolves against 400 pixels.
CDuiGridCtrl* AddGrid(TestDialogHost& host, const CRect& rc = CRect(0, 0, 400, 300))
{
    auto* pGrid = host.Add(new CDuiGridCtrl(nullptr, &host));
    pGrid->SetRect(rc);
    return pGrid;
}

void ExpectSameItem(const GridItemRecord& a, const GridItemRecord& b)
{
    // ExpectSameRow clears the rectangles before calling this, so only the cell content fields
    // decide the match there.
    EXPECT_TRUE(::EqualRect(&a.rc, &b.rc));
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.content, b.content);
    EXPECT_EQ(a.imageIndex, b.imageIndex);
    // Only the pointer targets are compared, so two cells match only when they share one image
    // object.
    EXPECT_EQ(a.image.get(), b.image.get());
    EXPECT_EQ(a.sizeImage.cx, b.sizeImage.cx);
    EXPECT_EQ(a.sizeImage.cy, b.sizeImage.cy);
    EXPECT_EQ(a.clrText, b.clrText);
    EXPECT_EQ(a.link, b.link);
    EXPECT_EQ(a.linkAction, b.linkAction);
    EXPECT_EQ(a.titleCut, b.titleCut);
    EXPECT_EQ(a.contentCut, b.contentCut);
    EXPECT_EQ(a.useTitleFont, b.useTitleFont);
    // Both control lists must hold the same pointers in the same order.
    EXPECT_EQ(a.controls, b.controls);
}

// Every field but the rectangles, which follow the row's place.
void ExpectSameRow(const GridRowRecord& a, const GridRowRecord& b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.check, b.check);
    EXPECT_EQ(a.imageIndex, b.imageIndex);
    EXPECT_EQ(a.image.get(), b.image.get());
    EXPECT_EQ(a.sizeImage.cx, b.sizeImage.cx);
    EXPECT_EQ(a.rightImageIndex, b.rightImageIndex);
    EXPECT_EQ(a.rightImage.get(), b.rightImage.get());
    EXPECT_EQ(a.sizeRightImage.cy, b.sizeRightImage.cy);
    EXPECT_EQ(a.hasTextColor, b.hasTextColor);
    EXPECT_EQ(a.clrText, b.clrText);
    EXPECT_EQ(a.hasBackColor, b.hasBackColor);
    EXPECT_EQ(a.clrBack, b.clrBack);
    EXPECT_EQ(a.hotItem, b.hotItem);
    EXPECT_EQ(a.userState, b.userState);
    EXPECT_EQ(a.userFlag, b.userFlag);
    // All four reserved slots are compared.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.reserved[i], b.reserved[i]);
    EXPECT_EQ(a.userData, b.userData);
    // Stops the helper when the cell counts differ, so the loop below never indexes past the
    // shorter list.
    ASSERT_EQ(a.items.size(), b.items.size());
    for (size_t i = 0; i < a.items.size(); ++i)
    {
        // The cells are copied because their rectangles are cleared before comparing, and the
        // grid's own cells are left untouched.
        GridItemRecord itemA = a.items[i], itemB = b.items[i];
        itemA.rc = itemB.rc = CRect();
        ExpectSameItem(itemA, itemB);
    }
}

}  // namespace

// The constructors alone must give these values. A row starts with no cells, and a cell starts
// with image index -1, no image and no controls.
TEST(GridRecords, ConstructedRecordsHoldTheDocumentedStartValues)
{
    GridRowRecord row;
    EXPECT_TRUE(row.rc.IsRectEmpty() && row.rcCheck.IsRectEmpty());
    EXPECT_EQ(0xFF000000u, row.clrText);
    EXPECT_EQ(0xFF000000u, row.clrBack);
    EXPECT_EQ(0, row.userState);
    EXPECT_EQ(0, row.userFlag);
    EXPECT_EQ(0, row.userData);
    EXPECT_TRUE(row.items.empty());
    GridItemRecord item;
    EXPECT_EQ(0xFF000000u, item.clrText);
    EXPECT_EQ(-1, item.imageIndex);
    EXPECT_TRUE(item.controls.empty() && !item.image);
}

// Fills one row with every kind of field, then appends 1000 rows after it and inserts one before
// it. The record must keep every field and shared image through the growth and the shift.
// Ownership is checked last: the grid's child list deletes the cell controls, while a record copy
// held outside keeps the image alive.
TEST(GridRecords, AFullRowMovedByInsertsAndGrowthKeepsEveryFieldAndPointer)
{
    // The SkinFolder outlives the inner block, so it exists for the grid's whole life.
    SkinFolder skin;
    // Watches the image without owning it. Once it expires, no record copy holds the image any
    // more.
    std::weak_ptr<Gdiplus::Image> image;
    std::unique_ptr<GridRowRecord> pCopy;
    // These raw pointers serve as keys into Deletions() after the probes are gone. They are
    // dereferenced only while the grid still exists.
    CountedProbe* pProbeA = nullptr;
    CountedProbe* pProbeB = nullptr;
    {
        TestDialogHost host;
        CDuiGridCtrl* pGrid = AddGrid(host);
        // A strip of four frames, which the row's image index selects from.
        pGrid->SetAttribute(L"image", L"strip.png", TRUE);
        pGrid->SetAttribute(L"img-count", L"4", TRUE);
        pGrid->InsertColumn(-1, L"a", 100);
        pGrid->InsertColumn(-1, L"b", 100);
        pGrid->InsertColumn(-1, L"c");
        for (const wchar_t* pszId : {L"r0", L"r1", L"r2"})
            pGrid->InsertRow(-1, pszId);

        // Inserts at the front and must return index 0. The later arguments set row fields that
        // the snapshot comparison covers.
        ASSERT_EQ(0, pGrid->InsertRow(0, L"full", 2, 0xFF112233, L"icon.png", 1, CString(), 1, 0xFF445566));
        // This cell loads its own image by file name.
        ASSERT_TRUE(pGrid->SetRowItem(0, 0, L"title", L"content", TRUE, -1, 0xFF010203, L"icon.png"));
        ASSERT_TRUE(pGrid->SetRowItemLink(0, 1, L"link", L"link:x", 3, 0xFF040506));
        // The probes start with no parent. Adding them to a cell makes the grid their parent, as
        // checked further down.
        pProbeA = new CountedProbe(nullptr, nullptr, 501);
        pProbeB = new CountedProbe(nullptr, nullptr, 502);
        ASSERT_TRUE(pGrid->AddRowItemControl(0, 2, pProbeA));
        // Two controls in one cell keep the order they were added in.
        ASSERT_TRUE(pGrid->AddRowItemControl(0, 2, pProbeB));
        // pRow is used only before the inserts below. Later checks fetch the row again through
        // GetRow.
        GridRowRecord* pRow = pGrid->GetRow(0);
        pRow->userState = 7;
        pRow->userFlag = 8;
        pRow->reserved[0] = 1;
        pRow->reserved[3] = 4;
        pRow->userData = 0x12345;
        ASSERT_TRUE(pRow->image);
        EXPECT_EQ(20, pRow->sizeImage.cx);
        EXPECT_EQ(16, pRow->sizeRightImage.cx);  // a strip frame
        image = pRow->image;
        // Copying a record shares its image rather than loading it again, as the next check shows.
        const GridRowRecord snapshot = *pRow;
        EXPECT_EQ(snapshot.image.get(), pRow->image.get()) << "a copy shares the image";

        // Every one of the 1000 appends must return a valid index.
        for (int i = 0; i < 1000; ++i)
            ASSERT_GE(pGrid->InsertRow(-1, L"x"), 0);
        // The row is still first after appends. ExpectSameRow ignores its rectangles.
        ExpectSameRow(snapshot, *pGrid->GetRow(0));
        EXPECT_EQ(CString(L"r0"), pGrid->GetRow(1)->id);
        // Inserting at the front moves the filled row to index 1.
        ASSERT_EQ(0, pGrid->InsertRow(0, L"front"));
        ExpectSameRow(snapshot, *pGrid->GetRow(1));
        EXPECT_EQ(std::vector<CControlBase*>({pProbeA, pProbeB}), pGrid->GetItem(1, 2)->controls);
        EXPECT_EQ(pGrid, pProbeA->GetParent());
        // Cell controls are hidden until a paint places them in their cell.
        EXPECT_FALSE(pProbeA->GetVisible());

        // This copy lists the same control pointers and shares the image. Destroying it later must
        // delete no control.
        pCopy.reset(new GridRowRecord(*pGrid->GetRow(1)));
        EXPECT_EQ(0, CountedProbe::Deletions()[pProbeA]);
        // Destroys the grid.
        host.RemoveControl(pGrid);
        // The grid's child list deleted each probe once; no record deleted anything.
        EXPECT_EQ(1, CountedProbe::Deletions()[pProbeA]);
        EXPECT_EQ(1, CountedProbe::Deletions()[pProbeB]);
        EXPECT_FALSE(image.expired()) << "the copy outside the grid still holds the image";
    }
    // The copy was the image's last owner.
    pCopy.reset();
    EXPECT_TRUE(image.expired());
}

// Reads columns, rows, cells and cell controls from one XML fragment. The third column has width
// -1, so it takes the rest of the 400-pixel grid: 400 - 120 - 80 = 200.
TEST(GridXml, FixtureFillsColumnsRowsCellsAndCellControls)
{
    SkinFolder skin;
    TestDialogHost host;
    auto* pGrid = static_cast<CDuiGridCtrl*>(host.AddFromXml(
        L"<gridctrl name=\"g\" image=\"strip.png\" img-count=\"4\" row-height=\"30\" header-height=\"24\" pos=\"0,0,400,300\">"
        L"<column title=\"[colname]\" width=\"120\" crtext=\"FF0000\" align=\"left\" valign=\"top\"/>"
        L"<column title=\"B\" width=\"80\" align=\"right\" valign=\"bottom\"/>"
        L"<column title=\"C\" width=\"-1\" align=\"middle\"/>"
        L"<row id=\"r1\" check=\"1\" image=\"2\" right-img=\"skin:ico\" crtext=\"0,255,0\" crback=\"0000FF\">"
        L"<item title=\"T1\" content=\"C1\" font-title=\"1\" image=\"icon.png\"/>"
        L"<item title=\"ignored\" link=\"L\" linkaction=\"link:x\" font-title=\"1\"/>"
        L"<item title=\"T3\" font-title=\"true\"><button name=\"cellbtn\" pos=\"2,2,20,20\"/><nosuchtag/></item>"
        L"<item title=\"T4\"><button name=\"extra\"/></item>"
        L"</row>"
        L"<row id=\"r2\" image=\"skin:nosuch\" right-img=\"missing.png\"/>"
        L"</gridctrl>"));
    ASSERT_NE(nullptr, pGrid);
    ASSERT_EQ(3, pGrid->GetColumnCount());
    EXPECT_EQ(CString(L"名称"), pGrid->GetColumn(0)->title);
    // "FF0000" here and "0,255,0" on the row are two accepted color forms. Both are stored with
    // 0xFF in the top byte.
    EXPECT_EQ(0xFFFF0000u, pGrid->GetColumn(0)->clrText);
    EXPECT_EQ(0u, pGrid->GetColumn(0)->alignment);
    EXPECT_EQ(0u, pGrid->GetColumn(0)->valignment);
    EXPECT_EQ(0x8000u, pGrid->GetColumn(1)->alignment);
    EXPECT_EQ(0x2000u, pGrid->GetColumn(1)->valignment);
    EXPECT_EQ(0xFFFFu, pGrid->GetColumn(2)->alignment);
    EXPECT_EQ(-1, pGrid->GetColumn(2)->width);
    EXPECT_EQ(200, pGrid->GetColumn(2)->rc.Width());
    EXPECT_EQ(30, pGrid->GetColumn(2)->rc.bottom) << "column bands run to the row height";

    ASSERT_EQ(2, pGrid->GetRowCount());
    const GridRowRecord* pRow = pGrid->GetRow(0);
    EXPECT_EQ(CString(L"r1"), pRow->id);
    EXPECT_EQ(1, pRow->check);
    // A number in the row's image attribute is a strip index, so the row gets no image of its own.
    EXPECT_EQ(2, pRow->imageIndex);
    EXPECT_FALSE(pRow->image);
    EXPECT_EQ(16, pRow->sizeImage.cx);
    // "skin:ico" loads an image and leaves the right index at -1.
    EXPECT_TRUE(pRow->rightImage);
    EXPECT_EQ(-1, pRow->rightImageIndex);
    EXPECT_EQ(20, pRow->sizeRightImage.cx);
    EXPECT_TRUE(pRow->hasTextColor);
    EXPECT_EQ(0xFF00FF00u, pRow->clrText);
    EXPECT_TRUE(pRow->hasBackColor);
    EXPECT_EQ(0xFF0000FFu, pRow->clrBack);
    // Only as many cells as columns are read. The fourth item's button is never created, so
    // FindControl("extra") finds nothing.
    ASSERT_EQ(3u, pRow->items.size()) << "the fourth item is past the last column";
    EXPECT_EQ(CString(L"T1"), pRow->items[0].title);
    EXPECT_EQ(CString(L"C1"), pRow->items[0].content);
    EXPECT_TRUE(pRow->items[0].useTitleFont);
    EXPECT_TRUE(pRow->items[0].image);
    EXPECT_EQ(CString(L"L"), pRow->items[1].link);
    EXPECT_EQ(CString(L"link:x"), pRow->items[1].linkAction);
    EXPECT_TRUE(pRow->items[1].title.IsEmpty()) << "a link wins over the title";
    EXPECT_FALSE(pRow->items[1].useTitleFont);
    EXPECT_FALSE(pRow->items[2].useTitleFont) << "only exactly \"1\" sets the flag";
    // The unknown tag inside the third item adds nothing. Only the button becomes a cell control.
    ASSERT_EQ(1u, pRow->items[2].controls.size());
    CControlBase* pButton = pRow->items[2].controls[0];
    EXPECT_EQ(CString(L"cellbtn"), pButton->GetName());
    EXPECT_FALSE(pButton->GetVisible());
    EXPECT_EQ(pGrid, pButton->GetParent());
    EXPECT_EQ(pButton, pGrid->FindControl(L"cellbtn")) << "a cell control is also a child";
    EXPECT_EQ(nullptr, pGrid->FindControl(L"extra"));

    const GridRowRecord* pSecond = pGrid->GetRow(1);
    // An unknown skin name and a missing file leave the second row without images. Its check stays
    // at -1 because no check attribute was given.
    EXPECT_EQ(-1, pSecond->imageIndex);
    EXPECT_FALSE(pSecond->image);
    EXPECT_FALSE(pSecond->rightImage);
    EXPECT_EQ(0, pSecond->sizeRightImage.cx);
    EXPECT_EQ(-1, pSecond->check);
}

// A button placed at y 500 directly under the grid, outside any cell, must not raise the virtual
// height. Scrolling therefore stays off, and hovering at y 50 with 20-pixel rows lands on row 50 /
// 20 = 2.
TEST(GridXml, ControlsStraightUnderTheGridLeaveThePanelScrollingOff)
{
    SkinFolder skin;
    TestDialogHost host;
    auto* pGrid = static_cast<CDuiGridCtrl*>(host.AddFromXml(
        L"<gridctrl pos=\"0,0,200,100\" row-height=\"20\"><button name=\"stray\" pos=\"0,500,50,600\"/>"
        L"<column width=\"100\"/><row/><row/><row/><row/><row/><row/><row/><row/></gridctrl>"));
    ASSERT_NE(nullptr, pGrid);
    EXPECT_EQ(0, pGrid->GetVirtualHeight());
    CPoint point(10, 50);
    EXPECT_FALSE(pGrid->AdjustPointByScroll(point));
    // Paints first so rows are laid out before the hover test.
    host.Paint();
    host.Move(10, 50);
    EXPECT_EQ(2, pGrid->GetHoverRow()) << "hit tests use the grid's own offsets only";
}

// ---- attributes ----------------------------------------------------------------------------------------

struct AttributeCase
{
    const wchar_t* pszName;
    const wchar_t* pszValue;
    // The result SetAttribute must return. Accepted values give 1, or 0 for the two align
    // attributes, and rejected ones give E_FAIL.
    HRESULT hr;
    // Reads the stored value back as one integer, so a single table covers heights, colors, flags
    // and fonts.
    long long (*read)(const CDuiGridCtrl&);
    // The expected value after the call. For a rejected value this is the grid's starting value,
    // such as row height 50 or header height 0.
    long long nExpected;
};

class GridAttributes : public ::testing::TestWithParam<AttributeCase>
{
};

// Each case gets a fresh grid, so a rejected value shows the start value rather than one left by
// an earlier case.
TEST_P(GridAttributes, ResultAndStoredValue)
{
    SkinFolder skin;
    TestDialogHost host;
    CDuiGridCtrl* pGrid = AddGrid(host);
    const AttributeCase& c = GetParam();
    EXPECT_EQ(c.hr, pGrid->SetAttribute(c.pszName, c.pszValue, TRUE)) << c.pszName << "=" << c.pszValue;
    EXPECT_EQ(c.nExpected, c.read(*pGrid)) << c.pszName << "=" << c.pszValue;
}

long long VAlignHeader(const CDuiGridCtrl& g) { return g.GetHeaderVAlign(); }
long long AlignHeader(const CDuiGridCtrl& g) { return g.GetHeaderAlign(); }
long long RowHeight(const CDuiGridCtrl& g) { return g.GetRowHeight(); }
long long HeaderHeight(const CDuiGridCtrl& g) { return g.GetHeaderHeight(); }
long long CrText(const CDuiGridCtrl& g) { return g.GetColor(L"crtext"); }
long long CrRowHover(const CDuiGridCtrl& g) { return g.GetColor(L"crrowhover"); }
long long Wrap(const CDuiGridCtrl& g) { return g.IsWrap(); }
long long GridTip(const CDuiGridCtrl& g) { return g.HasGridTip(); }
// Packs the size and style into one number as size times 10 plus style. For example, 201 is size
// 20 with style 1, and 120 is size 12 with style 0.
long long TitleSize(const CDuiGridCtrl& g) { return g.GetTitleFontSize() * 10 + g.GetTitleFontStyle(); }
// Gives -1 when no check image is loaded, otherwise the check size's width.
long long CheckFrame(const CDuiGridCtrl& g) { return g.GetCheckImage() ? g.GetCheckSize().cx : -1; }
long long HeaderImage(const CDuiGridCtrl& g) { return g.GetHeaderImage() ? 1 : 0; }
long long LeftPos(const CDuiGridCtrl& g) { return g.GetLeftPos(); }

// "center" and "middle" are rejected. Rejected row heights 0, -5 and "abc" all leave 50, and
// "12px" is read as 12.
INSTANTIATE_TEST_SUITE_P(
    Table, GridAttributes,
    ::testing::Values(AttributeCase{L"valign-header", L"bottom", 0, VAlignHeader, 0x2000},
                      AttributeCase{L"valign-header", L"center", E_FAIL, VAlignHeader, 0x1000},
                      AttributeCase{L"align-header", L"right", 0, AlignHeader, 0x8000},
                      AttributeCase{L"align-header", L"middle", E_FAIL, AlignHeader, 0x4000},
                      AttributeCase{L"row-height", L"24", 1, RowHeight, 24},
                      AttributeCase{L"row-height", L"0", E_FAIL, RowHeight, 50},
                      AttributeCase{L"row-height", L"-5", E_FAIL, RowHeight, 50},
                      AttributeCase{L"row-height", L"abc", E_FAIL, RowHeight, 50},
                      AttributeCase{L"header-height", L"-1", E_FAIL, HeaderHeight, 0},
                      AttributeCase{L"header-height", L"9999", 1, HeaderHeight, 9999},
                      AttributeCase{L"crtext", L"255,0,0", 1, CrText, 0xFFFF0000},
                      AttributeCase{L"crtext", L"00FF00", 1, CrText, 0xFF00FF00},
                      AttributeCase{L"crrowhover", L"", 1, CrRowHover, 0x00808080},
                      AttributeCase{L"wrap", L"true", 1, Wrap, 1}, AttributeCase{L"wrap", L"5", 1, Wrap, 1},
                      AttributeCase{L"wrap", L"no", 1, Wrap, 0}, AttributeCase{L"grid-tip", L"0", 1, GridTip, 0},
                      AttributeCase{L"left-pos", L"12px", 1, LeftPos, 12},
                      AttributeCase{L"font-title", L"bigtitle", 1, TitleSize, 201},
                      AttributeCase{L"font-title", L"", E_FAIL, TitleSize, 120},
                      AttributeCase{L"font-title", L"nosuch", E_FAIL, TitleSize, 120},
                      AttributeCase{L"img-check", L"check.png", 1, CheckFrame, 14},
                      AttributeCase{L"img-check", L"skin:chk", 1, CheckFrame, 14},
                      AttributeCase{L"img-check", L"check5.png", 1, CheckFrame, 0},
                      AttributeCase{L"img-check", L"missing.png", E_FAIL, CheckFrame, -1},
                      AttributeCase{L"img-header", L"skin:nosuch", E_FAIL, HeaderImage, 0},
                      AttributeCase{L"img-header", L"", E_FAIL, HeaderImage, 0},
                      AttributeCase{L"nosuch", L"1", E_FAIL, HeaderHeight, 0}));

// ---- bad indexes ----------------------------------------------------------------------------------------

class GridBadIndexes : public ::testing::TestWithParam<int>
{
};

// Every call with an index out of range must fail or do nothing. Five rows of height 100 make 500
// pixels in a 300-pixel grid, so scroll position 50 is valid, and it must still be 50 at the end.
TEST_P(GridBadIndexes, GiveZeroNullOrMinusOneAndChangeNothing)
{
    TestDialogHost host;
    CDuiGridCtrl* pGrid = AddGrid(host);
    pGrid->SetAttribute(L"row-height", L"100", TRUE);
    pGrid->InsertColumn(-1, L"a", 100);
    pGrid->InsertColumn(-1, L"b", 100);
    for (int i = 0; i < 5; ++i)
        pGrid->InsertRow(-1, L"r", -1, 0, CString(), -1, CString(), 0);
    pGrid->SetRowItem(0, 0, L"x");
    // Painting lays out the rows, which gives the scroll bar its range before the position is set.
    host.Paint();
    pGrid->SetVScrollPos(50);
    // Parameter 1 turns into one past the last valid index: 5 for rows and 2 for columns.
    const int nBad = GetParam() == 1 ? pGrid->GetRowCount() : GetParam();
    const int nBadColumn = GetParam() == 1 ? pGrid->GetColumnCount() : GetParam();

    EXPECT_EQ(nullptr, pGrid->GetRow(nBad));
    EXPECT_EQ(nullptr, pGrid->GetItem(nBad, 0));
    EXPECT_EQ(nullptr, pGrid->GetItem(0, nBadColumn));
    EXPECT_FALSE(pGrid->SetRowItem(nBad, 0, L"t"));
    EXPECT_FALSE(pGrid->SetRowItem(0, nBadColumn, L"t"));
    EXPECT_FALSE(pGrid->SetRowItemLink(nBad, 0, L"l", L"a"));
    EXPECT_FALSE(pGrid->SetRowItemLink(0, nBadColumn, L"l", L"a"));
    // The probe lives on the stack, so a failed add must leave it without a parent and out of the
    // grid's child list.
    CountedProbe probe(nullptr, nullptr, 77);
    EXPECT_FALSE(pGrid->AddRowItemControl(nBad, 0, &probe));
    EXPECT_FALSE(pGrid->AddRowItemControl(0, nBadColumn, &probe));
    EXPECT_EQ(nullptr, probe.GetParent());
    // These setters return nothing, so their effect is checked only by the loop below.
    pGrid->SetRowCheck(nBad, 1);
    EXPECT_EQ(-1, pGrid->GetRowCheck(nBad));
    pGrid->SetRowTextColor(nBad, 0xFF00FF00);
    pGrid->SetRowBackColor(nBad, 0xFF00FF00);
    // A bad column gives 0 and leaves every width as it was.
    EXPECT_EQ(0, pGrid->SetColumnWidth(nBadColumn, 10));
    EXPECT_FALSE(pGrid->DeleteRow(nBad));
    EXPECT_FALSE(pGrid->EnsureRowVisible(nBad));
    EXPECT_FALSE(pGrid->RemoveItemControl(nullptr));
    EXPECT_FALSE(pGrid->RemoveItemControl(&probe));
    EXPECT_FALSE(pGrid->RemoveItemControlByName(L"", 0));

    EXPECT_EQ(5, pGrid->GetRowCount());
    EXPECT_EQ(50, pGrid->GetVScrollPos());
    EXPECT_EQ(100, pGrid->GetColumn(0)->width);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(0, pGrid->GetRowCheck(i));
        EXPECT_FALSE(pGrid->GetRow(i)->hasTextColor);
        EXPECT_FALSE(pGrid->GetRow(i)->hasBackColor);
        // Only row 0 has a cell, which the earlier valid SetRowItem made.
        EXPECT_EQ(i == 0 ? 1u : 0u, pGrid->GetRow(i)->items.size());
    }
    // No probe may have slipped into the child list.
    EXPECT_EQ(2u, pGrid->GetControls().size()) << "the two bars and nothing else";
}

// 1 stands for "the count".
INSTANTIATE_TEST_SUITE_P(Table, GridBadIndexes, ::testing::Values(-1, 1, INT_MAX, INT_MIN));

// ---- column widths ------------------------------------------------------------------------------------------

struct WidthCase
{
    // The widths passed to InsertColumn, in order.
    std::vector<int> stored;
    // The rectangle widths expected once the columns are laid out in the 400-pixel grid.
    std::vector<int> resolved;
    // Whether the horizontal bar must show.
    BOOL bHorizontalBar;
};

class GridColumnWidths : public ::testing::TestWithParam<WidthCase>
{
};

TEST_P(GridColumnWidths, ResolveAgainstTheGridWidth)
{
    TestDialogHost host;
    CDuiGridCtrl* pGrid = AddGrid(host, CRect(0, 0, 400, 300));
    for (int w : GetParam().stored)
        pGrid->InsertColumn(-1, L"c", w);
    int nTotal = 0;
    for (size_t i = 0; i < GetParam().resolved.size(); ++i)
    {
        // Only the resolved widths are compared. Their sum must also equal TotalColumnWidth.
        EXPECT_EQ(GetParam().resolved[i], pGrid->GetColumn(static_cast<int>(i))->rc.Width()) << "column " << i;
        nTotal += GetParam().resolved[i];
    }
    EXPECT_EQ(nTotal, pGrid->TotalColumnWidth());
    EXPECT_EQ(GetParam().bHorizontalBar, pGrid->GetHScrollBar()->GetVisible());
}

// 120 + 80 leaves 200 for the -1 column. With 300 + 200 the -1 column gets 100, the total of 600
// exceeds 400 and the bar shows. Width -5 resolves to 0 and the following -1 column takes all 400.
// With no columns the total is 0 and no bar shows.
INSTANTIATE_TEST_SUITE_P(Table, GridColumnWidths,
                         ::testing::Values(WidthCase{{120, 80, -1}, {120, 80, 200}, FALSE},
                                           WidthCase{{300, 200, -1}, {300, 200, 100}, TRUE},
                                           WidthCase{{-5, -1}, {0, 400}, FALSE},
                                           WidthCase{{-1, 50}, {400, 50}, TRUE},
                                           WidthCase{{}, {}, FALSE}));

// Inserting a column moves the column rectangles but leaves cell rectangles alone. SetColumnWidth
// lays out both, so cell 0 then spans the 60 pixels of column 0.
TEST(GridColumnWidths, InsertColumnLaysOutColumnsButNoRows)
{
    TestDialogHost host;
    CDuiGridCtrl* pGrid = AddGrid(host);
    pGrid->InsertColumn(-1, L"a", 100);
    pGrid->InsertRow(-1, L"r");
    pGrid->SetRowItem(0, 0, L"x");
    pGrid->InsertColumn(0, L"front", 50);
    EXPECT_EQ(50, pGrid->GetColumn(1)->rc.left);
    EXPECT_EQ(0, pGrid->GetItem(0, 0)->rc.left) << "cells keep their rectangles until rows are laid out";
    pGrid->SetColumnWidth(0, 60);
    EXPECT_EQ(60, pGrid->GetColumn(1)->rc.left);
    EXPECT_EQ(60, pGrid->GetItem(0, 0)->rc.Width());
}

// ---- rows and their controls ----------------------------------------------------------------------------------

TEST(GridRows, SetRowItemPastTheCellsCreatesEmptyOnesWithTheCallsFlag)
{
    TestDialogHost host;
    CDuiGridCtrl* pGrid = AddGrid(host);
    for (int i = 0; i < 4; ++i)
        pGrid->InsertColumn(-1, L"c", 50);
    pGrid->InsertRow(-1, L"r");
    // Cell 0 is created with the title-font flag off.
    pGrid->SetRowItem(0, 0, L"first", CString(), FALSE);
    // Writing column 3 first fills columns 1 and 2 with empty cells. They take this call's flag
    // but text color 0, not the call's color. Cell 3 starts at 3 * 50 = 150.
    ASSERT_TRUE(pGrid->SetRowItem(0, 3, L"fourth", CString(), TRUE, -1, 0xFF010101));
    ASSERT_EQ(4u, pGrid->GetRow(0)->items.size());
    EXPECT_FALSE(pGrid->GetItem(0, 0)->useTitleFont) << "an existing cell keeps its flag";
    EXPECT_TRUE(pGrid->GetItem(0, 1)->useTitleFont);
    EXPECT_EQ(0u, pGrid->GetItem(0, 2)->clrText);
    EXPECT_EQ(CString(L"fourth"), pGrid->GetItem(0, 3)->title);
    EXPECT_EQ(150, pGrid->GetItem(0, 3)->rc.left);
    // There is no column 4 among the four columns, so the call fails without adding a cell.
    EXPECT_FALSE(pGrid->SetRowItem(0, 4, L"none"));
    EXPECT_EQ(4u, pGrid->GetRow(0)->items.size());
}

TEST(GridRows, RemovingByNameTakesOnlyTheControlItDeletes)
{
    // Two buttons share the name "btn" and differ only by ids 600 and 601. Removing by name with
    // id 600 must take only the first one.
    TestDialogHost host;
    CDuiGridCtrl* pGrid = AddGrid(host);
    pGrid->SetAttribute(L"row-height", L"40", TRUE);
    pGrid->InsertColumn(-1, L"c", 200);
    CDuiButton* pButtons[2];
    for (int i = 0; i < 2; ++i)
    {
        pGrid->InsertRow(-1, L"r");
        // Each button is created with the grid as parent before it is added to a cell.
        pButtons[i] = new CDuiButton(nullptr, pGrid, 600 + i, CRect());
        pButtons[i]->SetName(L"btn");
        pButtons[i]->SetAttribute(L"pos", L"5,5,-5,-5", TRUE);
        pGrid->AddRowItemControl(i, 0, pButtons[i]);
    }
    ASSERT_TRUE(pGrid->RemoveItemControlByName(L"btn", 600));
    EXPECT_TRUE(pGrid->GetItem(0, 0)->controls.empty());
    ASSERT_EQ(1u, pGrid->GetItem(1, 0)->controls.size()) << "the other row's button stays in its cell";
    EXPECT_EQ(pButtons[1], pGrid->GetItem(1, 0)->controls[0]);
    // The paint places the remaining cell control and shows it.
    host.Paint();
    EXPECT_TRUE(pButtons[1]->GetVisible());
    EXPECT_EQ(46, pButtons[1]->GetRect().top) << "placed in its cell: row top 40, cell top 41, pos 5";
}

// A control added twice to one cell is listed once. A control shared by two rows is deleted once
// when one of them goes, and it leaves the other row's cell too. Destroying the host afterwards
// must not delete either control again.
TEST(GridRows, AControlAddedTwiceOrToTwoCellsIsDeletedOnce)
{
    TestDialogHost host;
    CDuiGridCtrl* pGrid = AddGrid(host);
    pGrid->InsertColumn(-1, L"c", 200);
    pGrid->InsertRow(-1, L"a");
    pGrid->InsertRow(-1, L"b");
    auto* pTwice = new CountedProbe(nullptr, pGrid, 700);
    auto* pShared = new CountedProbe(nullptr, pGrid, 701);
    pGrid->AddRowItemControl(0, 0, pTwice);
    pGrid->AddRowItemControl(0, 0, pTwice);
    pGrid->AddRowItemControl(0, 0, pShared);
    pGrid->AddRowItemControl(1, 0, pShared);
    // pTwice counts once, plus pShared.
    EXPECT_EQ(1u + 1u, pGrid->GetItem(0, 0)->controls.size());
    EXPECT_EQ(4u, pGrid->GetControls().size()) << "bars, then each control once";
    // Row 1 becomes row 0 and must no longer list pShared.
    ASSERT_TRUE(pGrid->DeleteRow(0));
    EXPECT_EQ(1, CountedProbe::Deletions()[pTwice]);
    EXPECT_EQ(1, CountedProbe::Deletions()[pShared]);
    EXPECT_TRUE(pGrid->GetItem(0, 0)->controls.empty()) << "no cell keeps a deleted control";
    host.RemoveControl(pGrid);
    EXPECT_EQ(1, CountedProbe::Deletions()[pTwice]);
    EXPECT_EQ(1, CountedProbe::Deletions()[pShared]);
}

// Deleting a row deletes every control in it and removes those controls from cells in other rows.
// RemoveItemControl later clears a control from all of its cells and from the model's list.
TEST(GridRows, ControlsInSeveralCellsLeaveEveryCellOnceTheyGo)
{
    TestDialogHost host;
    CDuiGridCtrl* pGrid = AddGrid(host);
    pGrid->InsertColumn(-1, L"a", 100);
    pGrid->InsertColumn(-1, L"b", 100);
    for (int i = 0; i < 4; ++i)
        pGrid->InsertRow(-1, L"r");
    auto* pSpread = new CountedProbe(nullptr, pGrid, 710);  // both cells of row 1 and a cell of row 3
    auto* pAlone = new CountedProbe(nullptr, pGrid, 711);   // row 1 only
    auto* pKept = new CountedProbe(nullptr, pGrid, 712);    // rows 0 and 2
    pGrid->AddRowItemControl(1, 0, pSpread);
    pGrid->AddRowItemControl(1, 1, pSpread);
    pGrid->AddRowItemControl(3, 1, pSpread);
    pGrid->AddRowItemControl(1, 0, pAlone);
    pGrid->AddRowItemControl(0, 0, pKept);
    pGrid->AddRowItemControl(2, 1, pKept);
    EXPECT_EQ(2u + 3u, pGrid->GetControls().size()) << "bars, then each control once";

    // Row 3 becomes row 2 and drops pSpread. pKept moves from rows 0 and 2 to rows 0 and 1.
    ASSERT_TRUE(pGrid->DeleteRow(1));
    EXPECT_EQ(1, CountedProbe::Deletions()[pSpread]);
    EXPECT_EQ(1, CountedProbe::Deletions()[pAlone]);
    EXPECT_TRUE(pGrid->GetItem(2, 1)->controls.empty()) << "the last row no longer lists the deleted control";
    ASSERT_EQ(1u, pGrid->GetItem(0, 0)->controls.size());
    ASSERT_EQ(1u, pGrid->GetItem(1, 1)->controls.size());
    EXPECT_EQ(pKept, pGrid->GetItem(1, 1)->controls[0]);

    // pKept is already a child, so linking it to another cell adds no child.
    pGrid->AddRowItemControl(2, 0, pKept);
    EXPECT_EQ(2u + 1u, pGrid->GetControls().size()) << "a control linked again stays one child";
    ASSERT_TRUE(pGrid->RemoveItemControl(pKept));
    EXPECT_EQ(1, CountedProbe::Deletions()[pKept]);
    for (int nRow = 0; nRow < 3; ++nRow)
    {
        for (int nItem = 0; nItem < 2; ++nItem)
        {
            const GridItemRecord* pItem = pGrid->GetItem(nRow, nItem);
            // Cells never written may not exist, so a null item also counts as empty.
            EXPECT_TRUE(!pItem || pItem->controls.empty()) << nRow << "," << nItem;
        }
    }
    EXPECT_TRUE(pGrid->Model().CellControls().empty());
    // The paint walks cells that have no controls left.
    host.Paint();
}

// Removing a cell control through the generic child removal also drops it from its cell and from
// the model. The scroll bars refuse removal.
TEST(GridRows, RemovingACellControlAsAChildTakesItOutOfItsCells)
{
    TestDialogHost host;
    CDuiGridCtrl* pGrid = AddGrid(host);
    pGrid->InsertColumn(-1, L"c", 200);
    pGrid->InsertRow(-1, L"a");
    auto* pProbe = new CountedProbe(nullptr, pGrid, 900);
    pProbe->SetName(L"probe");
    pGrid->AddRowItemControl(0, 0, pProbe);
    ASSERT_TRUE(pGrid->RemoveControlByName(900, L"probe"));
    EXPECT_EQ(1, CountedProbe::Deletions()[pProbe]);
    EXPECT_TRUE(pGrid->GetItem(0, 0)->controls.empty());
    EXPECT_TRUE(pGrid->Model().CellControls().empty());
    EXPECT_FALSE(pGrid->RemoveControl(pGrid->GetVScrollBar())) << "the bars stay";
    host.Paint();
}

// Tracks how the pushed row index follows edits. With 30-pixel rows, a click at y 100 hits row 100
// / 30 = 3. Deleting row 0 makes it 2, inserting at 1 makes it 3 again, appending leaves it, and
// deleting row 3 clears it to -1.
TEST(GridRows, RememberedRowsFollowDeletesInsertsAndClear)
{
    TestDialogHost host;
    CDuiGridCtrl* pGrid = AddGrid(host);
    pGrid->SetAttribute(L"row-height", L"30", TRUE);
    pGrid->SetAttribute(L"down-row", L"1", TRUE);
    pGrid->InsertColumn(-1, L"c", 200);
    for (int i = 0; i < 5; ++i)
        pGrid->InsertRow(-1, L"r");
    host.Paint();
    host.Click(50, 3 * 30 + 10);
    ASSERT_EQ(3, pGrid->GetDownRow());
    pGrid->DeleteRow(0);
    EXPECT_EQ(2, pGrid->GetDownRow()) << "the pushed row follows its row";
    pGrid->InsertRow(1, L"mid");
    EXPECT_EQ(3, pGrid->GetDownRow());
    pGrid->InsertRow(-1, L"end");
    EXPECT_EQ(3, pGrid->GetDownRow());
    pGrid->DeleteRow(3);
    EXPECT_EQ(-1, pGrid->GetDownRow()) << "a deleted row is no longer pushed";
    host.Move(50, 10);
    EXPECT_EQ(0, pGrid->GetHoverRow());
    // Clearing all rows resets the hover, pushed and tip rows to -1.
    pGrid->ClearRows();
    EXPECT_EQ(-1, pGrid->GetHoverRow());
    EXPECT_EQ(-1, pGrid->GetDownRow());
    EXPECT_EQ(-1, pGrid->GetTipRow());
}

// Row tops are kept inside int. With 1,000,000-pixel rows, 2147 rows reach 2,147,000,000, which is
// under INT_MAX (2,147,483,647). A 2148th row would need 2,148,000,000, so both appending and
// inserting at the front return -1. Raising the height to 1,001,000 would need 2147 * 1,001,000 =
// 2,149,147,000, so the attribute is rejected and the height stays the same.
TEST(GridRows, RowTopsStayInsideInt32)
{
    TestDialogHost host;
    CDuiGridCtrl* pGrid = AddGrid(host);
    ASSERT_EQ(1, pGrid->SetAttribute(L"row-height", L"1000000", TRUE));
    for (int i = 0; i < 2147; ++i)
        ASSERT_EQ(i, pGrid->InsertRow(-1, L"r")) << i;
    EXPECT_EQ(-1, pGrid->InsertRow(-1, L"one too many"));
    EXPECT_EQ(-1, pGrid->InsertRow(0, L"one too many"));
    EXPECT_EQ(2147, pGrid->GetRowCount());
    EXPECT_EQ(E_FAIL, pGrid->SetAttribute(L"row-height", L"1001000", TRUE));
    EXPECT_EQ(1000000, pGrid->GetRowHeight());
    // The last row starts at 2146 * 1,000,000, and the scroll range covers all 2147 rows.
    EXPECT_EQ(2146 * 1000000, pGrid->GetRow(2146)->rc.top);
    EXPECT_EQ(2147 * 1000000, pGrid->GetVScrollBar()->GetScrollMaxRange());
}

// Both tags build a control through the framework's factory. Each one matches its own class name
// and the base "div", and "Gridctrl" with a capital G does not match.
TEST(GridFactory, RowsElevenAndTwelveCreateListAndGrid)
{
    // Sets up the framework before DuiSystem::Instance is used.
    TestDialogHost::EnsureFramework();
    TestDialogHost host;
    // The controls are never added to the host, so unique_ptr deletes them.
    std::unique_ptr<CControlBase> pList(DuiSystem::Instance()->CreateControlFromTag(L"listctrl", nullptr, &host));
    std::unique_ptr<CControlBase> pGrid(DuiSystem::Instance()->CreateControlFromTag(L"gridctrl", nullptr, &host));
    ASSERT_TRUE(pList && pGrid);
    EXPECT_TRUE(pList->IsClass(L"listctrl") && pList->IsClass(L"div") && !pList->IsClass(L"gridctrl"));
    EXPECT_TRUE(pGrid->IsClass(L"gridctrl") && pGrid->IsClass(L"div") && !pGrid->IsClass(L"Gridctrl"));
    EXPECT_STREQ(L"div", pGrid->GetBaseClassName());
    EXPECT_TRUE(pGrid->HasDblClk());
}
