// Result grid: rows and cells as the pages fill them, bad indexes, attributes, the XML content and the
// life of record images.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "GridFixtures.h"
#include "ProductFixtures.h"
#include "framework/controls/DuiScrollVertical.h"

using grid_test::CountedProbe;
using grid_test::SkinFolder;
using mt_test::TestDialogHost;
using namespace product_test;

namespace {

// A 400 x 300 grid with columns of 100, 100 and width -1; the last column takes the rest of the
// width, so its cells span x 200..400, as CellsAndTheirFlags checks.
CDuiGridCtrlMorvel* ThreeColumns(TestDialogHost& host)
{
    CDuiGridCtrlMorvel* pGrid = AddGrid(host, CRect(0, 0, 400, 300));
    pGrid->InsertColumn(-1, L"a", 100, 0, 0xFFFF, 0xFFFF);
    pGrid->InsertColumn(-1, L"b", 100, 0, 0xFFFF, 0xFFFF);
    pGrid->InsertColumn(-1, L"c", -1, 0, 0xFFFF, 0xFFFF);
    return pGrid;
}

// Inserts a row with no images and no texts and returns the index it landed at; nCheck -1 gives
// the row no check box.
int AddRow(CDuiGridCtrlMorvel& grid, int nIndex, const wchar_t* pszId, int nCheck = -1)
{
    return grid.InsertRow(nIndex, pszId, -1, 0, L"", -1, L"", nCheck, 0);
}

TEST(GridModel, InsertPlacesAndDefaults)
{
    TestDialogHost host;
    CDuiGridCtrlMorvel* pGrid = ThreeColumns(host);
    // The index is clamped: 0 on an empty grid gives 0, -1 appends, 99 appends at the end (2), and
    // 0 again puts the row in front, giving the order checked below.
    EXPECT_EQ(0, AddRow(*pGrid, 0, L"first")) << "index 0 on an empty grid";
    EXPECT_EQ(1, AddRow(*pGrid, -1, L"appended"));
    EXPECT_EQ(2, AddRow(*pGrid, 99, L"past the end"));
    EXPECT_EQ(0, AddRow(*pGrid, 0, L"front"));
    std::vector<std::wstring> vecIds;
    for (int i = 0; i < pGrid->GetRowCount(); ++i)
        vecIds.push_back(static_cast<LPCWSTR>(pGrid->GetRow(i)->id));
    EXPECT_EQ((std::vector<std::wstring>{L"front", L"first", L"appended", L"past the end"}), vecIds);
    const GridRowRecord* pRow = pGrid->GetRow(3);
    // userState starts at 1, while userFlag and userData start at 0 and hotItem at -1.
    EXPECT_EQ(1, pRow->userState);
    EXPECT_EQ(0, pRow->userFlag);
    EXPECT_EQ(0, pRow->userData);
    EXPECT_EQ(-1, pRow->hotItem);
    // Row 3 of rows 50 high starts at y 3 * 50 = 150; the insert in front moved it there.
    EXPECT_EQ(CRect(0, 150, 392, 200), pRow->rc) << "rows laid out from the insert on";
}

TEST(GridModel, CellsAndTheirFlags)
{
    TestDialogHost host;
    CDuiGridCtrlMorvel* pGrid = ThreeColumns(host);
    AddRow(*pGrid, -1, L"r");
    // Column 0 exists only after this call, so this checks that a cell is made on the row's first
    // write.
    ASSERT_EQ(1, pGrid->SetRowItem(0, 0, L"t0", L"", TRUE, -1, 0, L""));
    // Writing column 2 on a row that has only column 0 also creates column 1, which is why the row
    // then holds three cells.
    EXPECT_EQ(1, pGrid->SetRowItem(0, 2, L"t2", L"c2", FALSE, -1, 0, L""));
    ASSERT_EQ(3u, pGrid->GetRow(0)->items.size());
    EXPECT_TRUE(pGrid->GetItem(0, 0)->useTitleFont) << "an existing cell keeps its flag";
    EXPECT_FALSE(pGrid->GetItem(0, 1)->useTitleFont) << "a cell made on the way takes the call's flag";
    EXPECT_EQ(CRect(200, 0, 400, 50), pGrid->GetItem(0, 2)->rc);
    // Column 3 on a three-column grid is refused with 0, and no fourth cell is added.
    EXPECT_EQ(0, pGrid->SetRowItem(0, 3, L"x", L"", FALSE, -1, 0, L"")) << "a column equal to the count";
    EXPECT_EQ(3u, pGrid->GetRow(0)->items.size());
    EXPECT_EQ(1, pGrid->SetRowItemLink(0, 1, L"详情", L"link:x", -1, 0, L""));
    EXPECT_STREQ(L"详情", pGrid->GetItem(0, 1)->link);

    AddRow(*pGrid, -1, L"s");
    // Column 1 of the new row is created even though no control is given, so the row gets cells 0
    // and 1.
    EXPECT_EQ(1, pGrid->AddRowItemControl(1, 1, nullptr)) << "a null control makes the cell";
    EXPECT_EQ(2u, pGrid->GetRow(1)->items.size());
}

TEST(GridModel, ClearRowsKeepsTheRememberedRows)
{
    TestDialogHost host;
    CDuiGridCtrlMorvel* pGrid = ThreeColumns(host);
    // Five rows of 50 fill 250 of the 300 pixels, so no scroll bar is needed before or after the
    // clear.
    for (int i = 0; i < 5; ++i)
        AddRow(*pGrid, -1, L"r");
    host.Paint();
    // y 180 falls in row 180 / 50 = 3.
    host.Move(150, 180);
    ASSERT_EQ(3, pGrid->GetHoverRow());
    pGrid->ClearRows();
    // ClearRows keeps the hover index even though row 3 no longer exists; the paint at the end
    // must cope with that stale index.
    EXPECT_EQ(3, pGrid->GetHoverRow());
    EXPECT_EQ(nullptr, pGrid->GetRow(3));
    EXPECT_FALSE(pGrid->GetVScrollBar()->GetVisible());
    host.Paint();
}

// Every operation with a row or column that names nothing: empty answers, nothing changed.
TEST(GridModel, BadIndexesChangeNothing)
{
    TestDialogHost host;
    CDuiGridCtrlMorvel* pGrid = ThreeColumns(host);
    AddRow(*pGrid, -1, L"r", 0);
    pGrid->SetRowItem(0, 0, L"t", L"", FALSE, -1, 0, L"");
    // 1 is one past the only row; as a column it is valid, so the column checks use 3 instead (one
    // past the three columns).
    for (int nBad : {-1, 1, INT_MAX, INT_MIN})
    {
        SCOPED_TRACE(nBad);
        EXPECT_EQ(0, pGrid->SetRowItem(nBad, 0, L"x", L"", FALSE, -1, 0, L""));
        EXPECT_EQ(0, pGrid->SetRowItemLink(nBad, 0, L"x", L"", -1, 0, L""));
        EXPECT_EQ(nullptr, pGrid->GetRow(nBad));
        EXPECT_EQ(nullptr, pGrid->GetItem(nBad, 0));
        EXPECT_EQ(nullptr, pGrid->GetItem(0, nBad == 1 ? 3 : nBad));
        EXPECT_EQ(-1, pGrid->GetRowCheck(nBad));
        EXPECT_EQ(nBad < 0 ? 0 : 1, pGrid->SetRowCheck(nBad, 1));
        EXPECT_EQ(nBad < 0 ? 0 : 1, pGrid->SetRowUserState(nBad, 9));
        // These four setters return nothing, so only the state checks after the loop show that
        // nothing changed.
        pGrid->SetRowUserData(nBad, 9);
        pGrid->SetRowUserFlag(nBad, 9);
        pGrid->SetRowTextColor(nBad, 0xFF00FF00);
        pGrid->SetRowBackColor(nBad, 0xFF00FF00);
        EXPECT_EQ(0, pGrid->DeleteRow(nBad));
        EXPECT_EQ(0, pGrid->EnsureRowVisible(nBad));
        EXPECT_EQ(0, pGrid->SetColumnWidth(nBad == 1 ? 3 : nBad, 10, -1));
        pGrid->MoveColumnEdge(nBad == 1 ? 3 : nBad, 10);
        // Parent and owner are null, so a refused control stays unparented and the test must
        // delete it.
        auto* pProbe = new CountedProbe(nullptr, nullptr, 600);
        EXPECT_EQ(0, pGrid->AddRowItemControl(nBad, 0, pProbe));
        EXPECT_EQ(0, pGrid->AddRowItemControl(0, nBad == 1 ? 3 : nBad, pProbe));
        EXPECT_EQ(nullptr, pProbe->GetParent()) << "a refused control stays the caller's";
        delete pProbe;
    }
    EXPECT_FALSE(pGrid->RemoveControlByName(0, L""));
    EXPECT_FALSE(pGrid->RemoveControl(nullptr));
    // The scroll bar is a child of the grid but not a cell control, so removing it is refused.
    EXPECT_FALSE(pGrid->RemoveControl(pGrid->GetVScrollBar()));
    ASSERT_EQ(1, pGrid->GetRowCount());
    const GridRowRecord* pRow = pGrid->GetRow(0);
    EXPECT_EQ(0, pRow->check);
    EXPECT_EQ(1, pRow->userState);
    EXPECT_FALSE(pRow->hasTextColor);
    EXPECT_STREQ(L"t", pRow->items[0].title);
    // The out-of-range SetColumnWidth and MoveColumnEdge calls left the first column at its 100
    // pixels.
    EXPECT_EQ(100, pGrid->Model().Columns()[0].rc.Width());
}

TEST(GridModel, WithoutColumnsCellsAndControlsAreRefused)
{
    TestDialogHost host;
    CDuiGridCtrlMorvel* pGrid = AddGrid(host, CRect(0, 0, 400, 300));
    AddRow(*pGrid, -1, L"r");
    // With no columns, column 0 does not exist, so both the cell and the control are refused even
    // on an existing row.
    EXPECT_EQ(0, pGrid->SetRowItem(0, 0, L"t", L"", FALSE, -1, 0, L""));
    auto* pProbe = new CountedProbe(nullptr, nullptr, 601);
    EXPECT_EQ(0, pGrid->AddRowItemControl(0, 0, pProbe));
    delete pProbe;
    // Paints a row that has no cells, which must not fail.
    host.Paint();
}

// Without a left image the texts start at 30 when any row has a box and at 10 when none has; a paint
// that only copies the cache must still see every way the rows can gain or lose their boxes.
TEST(GridModel, TextOffsetFollowsTheBoxesHoweverTheRowsChange)
{
    TestDialogHost host;
    CDuiGridCtrlMorvel* pGrid = ThreeColumns(host);
    // Without the left image, the only thing that moves the text start between 10 and 30 is
    // whether some row has a box.
    pGrid->SetAttribute(L"show-left-image", L"0", TRUE);
    for (int i = 0; i < 3; ++i)
        AddRow(*pGrid, -1, L"r");
    struct Step
    {
        const char* what;
        void (*change)(CDuiGridCtrlMorvel&);
        int nLeftPos;
    };
    // The steps run in order on the same grid, each starting from the state the previous one left,
    // and a paint follows each one.
    const Step steps[] = {
        {"no row has a box", [](CDuiGridCtrlMorvel&) {}, 10},
        {"a box set on the last row", [](CDuiGridCtrlMorvel& g) { g.SetRowCheck(2, 0); }, 30},
        {"a warm paint", [](CDuiGridCtrlMorvel&) {}, 30},
        {"a page clears the box itself and asks for a paint",
         [](CDuiGridCtrlMorvel& g) {
             // Writes the record directly instead of calling SetRowCheck, so only the paint itself
             // can notice that the last box is gone.
             g.GetRow(2)->check = -1;
             g.RepaintViaParent(TRUE);
         },
         10},
        {"a checked row inserted first", [](CDuiGridCtrlMorvel& g) { AddRow(g, 0, L"boxed", 1); }, 30},
        {"that row deleted", [](CDuiGridCtrlMorvel& g) { g.DeleteRow(0); }, 10},
        {"a box on a row written cell by cell",
         [](CDuiGridCtrlMorvel& g) {
             // The row gets its first cell before the box is set, so the box is added to a row
             // already written cell by cell.
             g.SetRowItem(1, 0, L"t", L"", FALSE, -1, 0, L"");
             g.SetRowCheck(1, 1);
         },
         30},
        {"every row cleared", [](CDuiGridCtrlMorvel& g) { g.ClearRows(); AddRow(g, -1, L"plain"); }, 10},
    };
    for (const Step& step : steps)
    {
        step.change(*pGrid);
        host.Paint();
        EXPECT_EQ(step.nLeftPos, pGrid->GetLeftPos()) << step.what;
    }
}

TEST(GridModel, LeftImageSizeAppliesToRowFilesOnlyWithBothSides)
{
    SkinFolder skin;
    TestDialogHost host;
    struct Case
    {
        const wchar_t* pszWidth;
        const wchar_t* pszHeight;
        CSize size;
    };
    // Only when both sides are set (32 x 32) is the size applied; a height of 0 leaves the image
    // at its own 20 x 20.
    for (const Case& c : {Case{L"32", L"32", CSize(32, 32)}, Case{L"32", L"0", CSize(20, 20)}})
    {
        // Each case builds a fresh grid on the same host, so row 0 is always that case's row.
        CDuiGridCtrlMorvel* pGrid = ThreeColumns(host);
        pGrid->SetAttribute(L"left-image-width", c.pszWidth, TRUE);
        pGrid->SetAttribute(L"left-image-height", c.pszHeight, TRUE);
        pGrid->InsertRow(-1, L"r", -1, 0, L"icon.png", -1, L"icon.png", -1, 0);
        EXPECT_EQ(c.size, pGrid->GetRow(0)->sizeImage);
        EXPECT_EQ(CSize(20, 20), pGrid->GetRow(0)->sizeRightImage) << "a right image keeps its own size";
    }
}

// ---- attributes --------------------------------------------------------------------------------------------

struct AttributeCase
{
    // The attribute's name and value, and the exact HRESULT expected.
    const wchar_t* pszName;
    const wchar_t* pszValue;
    HRESULT hrExpected;
};

class GridAttributes : public ::testing::TestWithParam<AttributeCase>
{
};

// Each case runs on a new grid, so no earlier attribute changes the result.
TEST_P(GridAttributes, Results)
{
    SkinFolder skin;
    TestDialogHost host;
    CDuiGridCtrlMorvel* pGrid = AddGrid(host, CRect(0, 0, 400, 300));
    EXPECT_EQ(GetParam().hrExpected, pGrid->SetAttribute(GetParam().pszName, GetParam().pszValue, TRUE));
}

// Accepted values return 0 or 1 depending on the attribute, and refused ones return E_FAIL; the
// test checks the exact value, not only success or failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, GridAttributes,
    ::testing::Values(AttributeCase{L"valign-header", L"center", E_FAIL}, AttributeCase{L"valign-header", L"middle", 0},
                      AttributeCase{L"align-header", L"middle", E_FAIL}, AttributeCase{L"align-header", L"right", 0},
                      AttributeCase{L"img-check", L"skin:chk", 1}, AttributeCase{L"img-check", L"", E_FAIL},
                      AttributeCase{L"img-sep", L"missing.png", E_FAIL}, AttributeCase{L"font-title", L"bigtitle", 1},
                      AttributeCase{L"font-title", L"nosuch", E_FAIL}, AttributeCase{L"crtext", L"255,0,0", 1},
                      AttributeCase{L"row-height", L"40", 1}, AttributeCase{L"row-height", L"0", E_FAIL},
                      AttributeCase{L"row-height", L"-5", E_FAIL}, AttributeCase{L"row-height", L"abc", E_FAIL},
                      AttributeCase{L"header-height", L"-1", E_FAIL}, AttributeCase{L"header-height", L"0", 1},
                      AttributeCase{L"wrap", L"true", 1}, AttributeCase{L"column-sep", L"1", 0},
                      AttributeCase{L"modify-column-width", L"1", 0}, AttributeCase{L"show-left-image", L"0", 0},
                      AttributeCase{L"left-image-width", L"32", 0}, AttributeCase{L"nosuch", L"1", E_FAIL}));

TEST(GridAttributes, ValueForms)
{
    SkinFolder skin;
    TestDialogHost host;
    CDuiGridCtrlMorvel* pGrid = AddGrid(host, CRect(0, 0, 400, 300));
    pGrid->SetAttribute(L"row-height", L"40", TRUE);
    // Refused like 0 in the cases above, so 40 stays.
    pGrid->SetAttribute(L"row-height", L"0", TRUE);
    pGrid->SetAttribute(L"header-height", L"24", TRUE);
    pGrid->SetAttribute(L"header-height", L"-1", TRUE);
    EXPECT_EQ(40, pGrid->GetRowHeight()) << "a refused row height keeps the old one";
    EXPECT_EQ(24, pGrid->GetHeaderHeight());
    pGrid->SetAttribute(L"img-check", L"skin:chk", TRUE);
    // The "img-check" strip holds six frames, and the size reported is that of a single frame.
    EXPECT_EQ(CSize(14, 14), pGrid->GetCheckSize()) << "one of six frames";
    pGrid->SetAttribute(L"font-title", L"bigtitle", TRUE);
    EXPECT_EQ(20, pGrid->GetTitleFontSize());
    pGrid->SetAttribute(L"valign-header", L"center", TRUE);
    // 0x1000 is the header alignment before any accepted "valign-header"; "center" is refused, so
    // it stays.
    EXPECT_EQ(0x1000u, pGrid->GetHeaderVAlign()) << "unchanged by a refused word";
}

// ---- XML ---------------------------------------------------------------------------------------------------

TEST(GridXml, ColumnsRowsItemsAndBadContent)
{
    SkinFolder skin;
    TestDialogHost host;
    // The XML mixes valid and invalid content: a refused row height, a text taken from the skin,
    // hex and decimal colours, and image names that do not resolve; it also has an unknown tag, an
    // item past the last column and a control placed straight under the grid.
    auto* pGrid = dynamic_cast<CDuiGridCtrlMorvel*>(host.AddFromXml(
        L"<gridctrlmorvel name=\"g\" image=\"strip.png\" img-count=\"4\" row-height=\"0\" pos=\"0,0,400,300\">"
        L"<column title=\"[colname]\" width=\"120\" crtext=\"FF0000\" align=\"left\"/>"
        L"<column title=\"B\" width=\"80\" valign=\"bottom\"/>"
        L"<row id=\"r1\" check=\"7\" image=\"3\" right-img=\"skin:ico\" crtext=\"255,0,0\" crback=\"0000FF\">"
        L"<item title=\"T1\" content=\"C1\" font-title=\"true\"/>"
        L"<item title=\"ignored\" link=\"L\" linkaction=\"link:x\" font-title=\"1\"><button name=\"cell.btn\" "
        L"pos=\"2,2,20,20\"/><nosuchtag/></item>"
        L"<item title=\"past\"><button name=\"never\"/></item>"
        L"</row>"
        L"<row id=\"r2\" image=\"skin:nosuch\" right-img=\"missing.png\"><item title=\"[colname]\" font-title=\"1\"/></row>"
        L"<button name=\"direct\" pos=\"0,0,10,10\"/>"
        L"</gridctrlmorvel>"));
    ASSERT_NE(nullptr, pGrid);
    EXPECT_TRUE(pGrid->IsClass(L"gridctrlmorvel"));
    EXPECT_TRUE(pGrid->IsClass(L"div"));
    EXPECT_FALSE(pGrid->IsClass(L"gridctrl"));
    // With "row-height" 0 refused, the default of 50 stays.
    EXPECT_EQ(50, pGrid->GetRowHeight()) << "row-height 0 refused";
    ASSERT_EQ(2, pGrid->GetColumnCount());
    EXPECT_STREQ(L"名称", pGrid->Model().Columns()[0].title);
    EXPECT_EQ(0xFFFF0000u, pGrid->Model().Columns()[0].clrText);
    // A column without "valign" keeps 0xFFFF, and "bottom" gives 0x2000.
    EXPECT_EQ(0xFFFFu, pGrid->Model().Columns()[0].valignment);
    EXPECT_EQ(0x2000u, pGrid->Model().Columns()[1].valignment);
    ASSERT_EQ(2, pGrid->GetRowCount());
    const GridRowRecord* pRow = pGrid->GetRow(0);
    // The check value 7 is stored as given, not limited to -1..1.
    EXPECT_EQ(7, pRow->check);
    EXPECT_EQ(3, pRow->imageIndex) << "the digit names a frame of the strip";
    EXPECT_EQ(16, pRow->sizeImage.cx);
    EXPECT_TRUE(pRow->rightImage) << "a skin name resolves to its file";
    EXPECT_EQ(0xFFFF0000u, pRow->clrText);
    EXPECT_EQ(0xFF0000FFu, pRow->clrBack);
    ASSERT_EQ(2u, pRow->items.size());
    // "true" is not accepted; only the exact text "1" turns the title font on, as the second row
    // shows.
    EXPECT_FALSE(pRow->items[0].useTitleFont) << "only the exact text 1";
    EXPECT_STREQ(L"L", pRow->items[1].link);
    EXPECT_TRUE(pRow->items[1].title.IsEmpty()) << "a link item keeps no title";
    ASSERT_EQ(1u, pRow->items[1].controls.size());
    EXPECT_STREQ(L"cell.btn", pRow->items[1].controls[0]->GetName());
    // A control in a cell starts hidden, and the unknown tag beside it is skipped.
    EXPECT_FALSE(pRow->items[1].controls[0]->GetVisible());
    // The grid has two columns, so the third item is dropped together with its button.
    EXPECT_EQ(nullptr, pGrid->FindControl(L"never")) << "an item past the last column brings no controls";
    const GridRowRecord* pRow2 = pGrid->GetRow(1);
    // An unknown skin name and a missing file both leave the row without that image.
    EXPECT_FALSE(pRow2->image);
    EXPECT_FALSE(pRow2->rightImage);
    EXPECT_TRUE(pRow2->items[0].useTitleFont);
    EXPECT_STREQ(L"名称", pRow2->items[0].title);
    EXPECT_EQ(0, pGrid->GetVirtualHeight()) << "a control straight under the grid turns no panel scrolling on";
    host.Paint();
}

// ---- images ------------------------------------------------------------------------------------------------

TEST(GridImages, RecordImagesAreFreedOnceWithTheirLastHolder)
{
    SkinFolder skin;
    TestDialogHost host;
    LiveImages live;
    // Declared outside the inner scope so that the copy outlives the grid and keeps its images
    // after the grid is gone.
    GridRowRecord copy;
    {
        CDuiGridCtrlMorvel* pGrid = ThreeColumns(host);
        for (int i = 0; i < 4; ++i)
        {
            pGrid->InsertRow(-1, L"r", -1, 0, L"icon.png", -1, L"icon.png", -1, 0);
            pGrid->SetRowItem(i, 0, L"t", L"", FALSE, -1, 0, L"icon.png");
            live.Watch(pGrid->GetRow(i)->image);
            live.Watch(pGrid->GetRow(i)->rightImage);
            live.Watch(pGrid->GetItem(i, 0)->image);
        }
        // Four rows with a left image, a right image and a cell image each: 4 * 3 = 12.
        ASSERT_EQ(12, live.Alive());
        host.Paint();
        pGrid->SetRowItem(0, 0, L"t", L"", FALSE, -1, 0, L"");
        EXPECT_EQ(11, live.Alive()) << "a replaced image goes";
        // The copy shares the images of row 1, so deleting that row frees none of them.
        copy = *pGrid->GetRow(1);
        pGrid->DeleteRow(1);
        EXPECT_EQ(11, live.Alive()) << "the copy still holds the deleted row's images";
        // This deletes the row that was row 2, so its three images go: 11 - 3 = 8.
        pGrid->DeleteRow(1);
        EXPECT_EQ(8, live.Alive());
        pGrid->ClearRows();
        // The clear frees row 0's two remaining images and the last row's three: 8 - 5 = 3, all
        // held by the copy.
        EXPECT_EQ(3, live.Alive());
        // A row with a left image only, watched so that the grid's destructor must free it.
        pGrid->InsertRow(-1, L"r", -1, 0, L"icon.png", -1, L"", -1, 0);
        live.Watch(pGrid->GetRow(0)->image);
        host.Paint();
        // Removing the grid from the host destroys it, and the next check counts on that.
        host.RemoveControl(pGrid);
    }
    EXPECT_EQ(3, live.Alive()) << "the destructor frees what the grid held";
    // Releasing the copy frees the last three images.
    copy = GridRowRecord();
    EXPECT_EQ(0, live.Alive());
}

}  // namespace
