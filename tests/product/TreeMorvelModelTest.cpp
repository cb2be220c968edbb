// Result tree: ids and row order, cells, the page operations with bad arguments, attributes, the XML
// loader and the life of record images.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GridFixtures.h"
#include "ProductFixtures.h"
#include "framework/DuiSystem.h"
#include "framework/controls/DuiText.h"

using mt_test::TestDialogHost;
using namespace product_test;

namespace {

// One insert of an order case: a name and the name of the parent (empty: top level; a name no node
// has so far: that node's future id, or 99 for a parent that never comes).
struct Insert
{
    const wchar_t* pszName;
    const wchar_t* pszParent;
};

struct OrderCase
{
    const char* pszName;
    std::vector<Insert> inserts;
    const wchar_t* pszOrder;
    std::vector<int> vecLevels;  // in row order
};

class TreeOrder : public ::testing::TestWithParam<OrderCase>
{
};

// Each insert's parent is looked up by name among the nodes already inserted in this case. The
// test then checks where the tree placed each row and at what level.
TEST_P(TreeOrder, RowsFollowTheirParentsSubtree)
{
    TestDialogHost host;
    CDuiTreeCtrlMorvel* pTree = AddTree(host, CRect(0, 0, 300, 200));
    std::vector<std::pair<std::wstring, int>> ids;
    for (const Insert& insert : GetParam().inserts)
    {
        // A parent of 0 means top level. An empty parent name matches no known node, so it keeps
        // 0.
        int nParent = 0;
        std::wstring strParent = insert.pszParent;
        // The text "99" is taken as the id itself. No case inserts more than five nodes, so 99
        // names a node that never exists.
        if (strParent == L"99")
            nParent = 99;
        // Later matches overwrite earlier ones, so a repeated name would resolve to the latest
        // node with that name.
        for (const auto& known : ids)
        {
            if (known.first == strParent)
                nParent = known.second;
        }
        int nId = pTree->InsertNode(nParent, insert.pszName, L"", FALSE, -1, 0, L"", -1, L"", -1);
        // Ids start at 1 and grow by one per insert, so the nth insert of a case must return n.
        EXPECT_EQ(static_cast<int>(ids.size()) + 1, nId) << "ids are given from 1 in insert order";
        ids.emplace_back(insert.pszName, nId);
    }
    // Take ChildAfterSiblingsSubtree: A=1 and C=3 are top level, and B=2 and D=4 sit under A. D is
    // placed after B, inside A's subtree and ahead of C, which gives "A B D C" with levels 0 1 1
    // 0.
    EXPECT_EQ(std::wstring(GetParam().pszOrder), RowNames(*pTree));
    EXPECT_EQ(GetParam().vecLevels, RowLevels(*pTree));
}

// In AfterWholeSubtreeOfLastChild, F goes after E, B's child, so a new child lands after the whole
// existing subtree. In OrphanAppendedAtLevelOne, O's level-1 row after A is not counted as A's
// subtree, so B lands directly after A.
INSTANTIATE_TEST_SUITE_P(
    Cases, TreeOrder,
    ::testing::Values(OrderCase{"ChildAfterSiblingsSubtree", {{L"A", L""}, {L"B", L"A"}, {L"C", L""}, {L"D", L"A"}}, L"A B D C", {0, 1, 1, 0}},
                      OrderCase{"AfterWholeSubtreeOfLastChild",
                                {{L"A", L""}, {L"B", L"A"}, {L"E", L"B"}, {L"F", L"A"}},
                                L"A B E F",
                                {0, 1, 2, 1}},
                      OrderCase{"OrphanAppendedAtLevelOne", {{L"A", L""}, {L"O", L"99"}, {L"B", L"A"}}, L"A B O", {0, 1, 1}},
                      OrderCase{"ThreeLevels", {{L"G", L""}, {L"S", L"G"}, {L"I", L"S"}, {L"J", L"S"}, {L"H", L""}}, L"G S I J H", {0, 1, 2, 2, 0}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.pszName); });

TEST(TreeModel, EmptyTreeAnswersNothing)
{
    TestDialogHost host;
    CDuiTreeCtrlMorvel* pTree = AddTree(host, CRect(0, 0, 300, 200));
    EXPECT_EQ(0, pTree->GetNodeIdByRow(0)) << "no node: no id, not the first id ever given";
    EXPECT_EQ(0, pTree->GetHoverRow()) << "row 0 counts as hovered until the mouse moves";
    // Id 0 stands for the top level, and an empty tree has nothing there.
    EXPECT_EQ(0, pTree->HasChildren(0));
    EXPECT_EQ(0, pTree->FindNodeByName(L"x"));
    EXPECT_EQ(0, pTree->GetHoverRowTop());
}

TEST(TreeModel, IdsContinueAfterClearAndDelete)
{
    TestDialogHost host;
    CDuiTreeCtrlMorvel* pTree = AddTree(host, CRect(0, 0, 300, 200));
    int nGroup = pTree->InsertNode(0, L"g", L"", FALSE, -1, 0, L"", -1, L"", 1);
    int nItem = pTree->InsertNode(nGroup, L"i", L"", FALSE, -1, 0, L"", -1, L"", 0);
    // DeleteNode answers 1 when it removed a node and 0 for an id that is no longer present.
    EXPECT_EQ(1, pTree->DeleteNode(nGroup));
    EXPECT_EQ(0, pTree->DeleteNode(nGroup)) << "an absent id";
    // Deleting the group does not delete its item. The item stays as a row that still names a
    // parent which is gone.
    EXPECT_EQ(1, pTree->GetNodeLevel(nItem)) << "an item of a deleted group is a level-1 row";
    EXPECT_EQ(nGroup, pTree->GetNodeParent(nItem)) << "it keeps its parent id";
    pTree->ClearNodes();
    // Group 1 and item 2 were given before the clear, so the next id is 3: ClearNodes does not
    // reset the id counter.
    EXPECT_EQ(3, pTree->InsertNode(0, L"n", L"", FALSE, -1, 0, L"", -1, L"", -1));
    EXPECT_EQ(nullptr, pTree->GetNode(1));
    EXPECT_EQ(0, pTree->GetHoverRow()) << "a clear keeps the hover index";
}

TEST(TreeModel, FamilyQueries)
{
    TestDialogHost host;
    CDuiTreeCtrlMorvel* pTree = AddTree(host, CRect(0, 0, 300, 200));
    // The tree built here is a(1) holding b(2) and c(3), followed by a second top-level node d(4)
    // that is also named "b".
    int a = pTree->InsertNode(0, L"a", L"", FALSE, -1, 0, L"", -1, L"", -1);
    int b = pTree->InsertNode(a, L"b", L"", FALSE, -1, 0, L"", -1, L"", -1);
    int c = pTree->InsertNode(a, L"c", L"", FALSE, -1, 0, L"", -1, L"", -1);
    int d = pTree->InsertNode(0, L"b", L"", FALSE, -1, 0, L"", -1, L"", -1);
    // HasChildren(0) asks about the top level, which holds a and d.
    EXPECT_EQ(1, pTree->HasChildren(0));
    EXPECT_EQ(b, pTree->GetFirstChild(a));
    EXPECT_EQ(c, pTree->GetNextSibling(b));
    EXPECT_EQ(0, pTree->GetNextSibling(c));
    // Top-level nodes are siblings of one another, so a's next sibling is d even though b and c
    // lie between them in row order.
    EXPECT_EQ(d, pTree->GetNextSibling(a));
    EXPECT_EQ(0, pTree->GetNextSibling(77));
    EXPECT_EQ(2, pTree->GetChildCount(a));
    // The rows read a, b, c, b, so the child b is found before the top-level d.
    EXPECT_EQ(b, pTree->FindNodeByName(L"b")) << "the first in row order";
    EXPECT_EQ(0, pTree->FindNodeByName(L"B")) << "names are compared case by case";
    pTree->DeleteNode(b);
    // Once the child b is gone, d is the only node named "b" left.
    EXPECT_EQ(d, pTree->FindNodeByName(L"b"));
}

// The page operations with ids and columns that name nothing: empty answers, nothing changed.
TEST(TreeModel, BadIdsAndColumnsChangeNothing)
{
    TestDialogHost host;
    CDuiTreeCtrlMorvel* pTree = AddTree(host, CRect(0, 0, 300, 200));
    // With a single column, 0 is the only valid column index.
    pTree->InsertColumn(-1, L"c0", 100, 0);
    // The node starts checked with 1; the final GetNodeCheck shows that no bad-id call changed it.
    int nId = pTree->InsertNode(0, L"n", L"title", FALSE, -1, 0, L"", -1, L"", 1);
    // The bad ids are 0 (the top level, not a node), a negative id and an id never given.
    for (int nBad : {0, -1, 99})
    {
        SCOPED_TRACE(nBad);
        EXPECT_EQ(0, pTree->SetNodeItem(nBad, 0, L"t", L"", FALSE, -1, 0, L""));
        EXPECT_EQ(nullptr, pTree->GetNode(nBad));
        EXPECT_EQ(-1, pTree->GetNodeCheck(nBad));
        // SetNodeHandled answers with the value it stored, 7 in a later test, and -1 when there is
        // no node.
        EXPECT_EQ(-1, pTree->SetNodeHandled(nBad, 1));
        EXPECT_EQ(-1, pTree->GetNodeUserData(nBad));
        EXPECT_EQ(0, pTree->SetNodeCollapsePosX(nBad, 0, 5));
        EXPECT_EQ(0, pTree->EnsureNodeVisible(nBad));
        EXPECT_EQ(0, pTree->GetNodeLevel(nBad));
        EXPECT_EQ(0, pTree->GetNodeParent(nBad));
        // Row 0 holds the one real node, so the zero case asks for row 1, one past the end.
        EXPECT_EQ(0, pTree->GetNodeIdByRow(nBad == 0 ? 1 : nBad));
        // These calls return nothing. They are checked only through the unchanged node count and
        // check state below.
        pTree->SetNodeCheck(nBad, 1);
        pTree->ExpandNode(nBad, TRUE);
        pTree->ToggleNodeCollapse(nBad);
    }
    // The bad columns are -1, 1 (equal to the column count) and 5.
    for (int nColumn : {-1, 1, 5})
    {
        SCOPED_TRACE(nColumn);
        EXPECT_EQ(0, pTree->SetNodeItem(nId, nColumn, L"t", L"", FALSE, -1, 0, L""));
        EXPECT_EQ(nullptr, pTree->GetNodeItem(nId, nColumn));
        EXPECT_EQ(0, pTree->SetNodeItemStateImage(nId, nColumn, TRUE));
        // The control has no parent, so after a refusal the test still owns it and must delete it.
        auto* pText = new CDuiText(nullptr, nullptr);
        EXPECT_EQ(0, pTree->AddNodeItemControl(nId, nColumn, pText));
        EXPECT_EQ(nullptr, pText->GetParent()) << "a refused control stays the caller's";
        delete pText;
    }
    EXPECT_EQ(1, pTree->GetNodeCount());
    EXPECT_EQ(1, pTree->GetNodeCheck(nId));
    EXPECT_STREQ(L"title", pTree->GetNodeItem(nId, 0)->strTitle);
    EXPECT_EQ(1u, pTree->GetNode(nId)->vecItems.size());
}

TEST(TreeModel, WithoutColumnsTitlesAreDroppedAndControlsRefused)
{
    TestDialogHost host;
    CDuiTreeCtrlMorvel* pTree = AddTree(host, CRect(0, 0, 300, 200));
    int nId = pTree->InsertNode(0, L"n", L"title", FALSE, -1, 0, L"", -1, L"", -1);
    // With no column 0, the title passed to InsertNode has no cell to go into, so no cell is made.
    EXPECT_TRUE(pTree->GetNode(nId)->vecItems.empty());
    auto* pText = new CDuiText(nullptr, nullptr);
    EXPECT_EQ(0, pTree->AddNodeItemControl(nId, 0, pText));
    // The refused control was never adopted by the tree, so the test deletes it.
    delete pText;
}

struct CellCase
{
    const char* pszName;
    int nCellsBefore;  // cells made first with title-font flag 1
    int nColumn;       // target of SetNodeItem with title-font flag 0
    // The expected return of the second SetNodeItem call: 1 when a cell was set, 0 when it was
    // refused.
    int nResult;
    std::vector<int> vecTitleFonts;  // flag of every cell afterwards
};

class TreeCells : public ::testing::TestWithParam<CellCase>
{
};

TEST_P(TreeCells, MissingCellsAreMadeWithTheCallsFlag)
{
    const CellCase& c = GetParam();
    TestDialogHost host;
    CDuiTreeCtrlMorvel* pTree = AddTree(host, CRect(0, 0, 400, 200));
    // Four columns make 0 to 3 the valid cell indices.
    for (int i = 0; i < 4; ++i)
        pTree->InsertColumn(-1, L"c", 80, 0);
    int nId = pTree->InsertNode(0, L"n", L"", FALSE, -1, 0, L"", -1, L"", -1);
    // Setting column n-1 with the flag TRUE creates cells 0 to n-1. Per the name of this test, any
    // cells made to fill the gap take that call's flag.
    if (c.nCellsBefore > 0)
        pTree->SetNodeItem(nId, c.nCellsBefore - 1, L"old", L"", TRUE, -1, 0, L"");
    EXPECT_EQ(c.nResult, pTree->SetNodeItem(nId, c.nColumn, L"new", L"", FALSE, -1, 0, L""));
    std::vector<int> vecFlags;
    for (const TreeItemRecord& item : pTree->GetNode(nId)->vecItems)
        vecFlags.push_back(item.bUseTitleFont);
    EXPECT_EQ(c.vecTitleFonts, vecFlags);
}

// In ColumnThreeAfterOneCell, one cell with flag 1 exists and setting column 3 with flag 0 makes
// cells 1, 2 and 3, giving {1,0,0,0}. In ExistingTargetKeepsItsFlag, cell 1 already exists and
// keeps flag 1, so the flag applies only to newly made cells. Column 4 equals the column count and
// is refused, leaving {1}.
INSTANTIATE_TEST_SUITE_P(
    Cases, TreeCells,
    ::testing::Values(CellCase{"ColumnThreeAfterOneCell", 1, 3, 1, {1, 0, 0, 0}},
                      CellCase{"ExistingTargetKeepsItsFlag", 2, 1, 1, {1, 1}},
                      CellCase{"ColumnEqualToCountRefused", 1, 4, 0, {1}},
                      CellCase{"FirstCellOfEmptyNode", 0, 0, 1, {0}}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.pszName); });

TEST(TreeModel, CellControlsAndPositionSetters)
{
    TestDialogHost host;
    CDuiTreeCtrlMorvel* pTree = AddTree(host, CRect(0, 0, 400, 200));
    pTree->InsertColumn(-1, L"a", 100, 0);
    pTree->InsertColumn(-1, L"b", 100, 0);
    int nId = pTree->InsertNode(0, L"n", L"", FALSE, -1, 0, L"", -1, L"", -1);
    EXPECT_EQ(1, pTree->AddNodeItemControl(nId, 1, nullptr)) << "a null control on a missing cell makes the cell";
    ASSERT_NE(nullptr, pTree->GetNodeItem(nId, 1));
    // Only the third argument, 20, ends up in nCollapsePosX; the second argument's value does not
    // show there.
    EXPECT_EQ(1, pTree->SetNodeCollapsePosX(nId, 12345, 20));
    EXPECT_EQ(20, pTree->GetNode(nId)->nCollapsePosX);
    EXPECT_EQ(1, pTree->SetNodeItemStateImage(nId, 1, TRUE));
    EXPECT_TRUE(pTree->GetNodeItem(nId, 1)->bStateImage);
    // The cell's x range follows its column: column 1 starts after the 100-wide column 0 and spans
    // 100 to 200.
    EXPECT_EQ(CRect(100, 0, 200, 50), pTree->GetNodeItem(nId, 1)->rc);
    // The call returns the stored value instead of a success flag.
    EXPECT_EQ(7, pTree->SetNodeHandled(nId, 7));
    pTree->SetNodeUserData(nId, 42);
    EXPECT_EQ(42, pTree->GetNodeUserData(nId));
    pTree->SetNodeTextColor(nId, 0xFF112233);
    EXPECT_TRUE(pTree->GetNode(nId)->bOwnColor);

    // Setters change nothing on the screen by themselves; structural changes repaint.
    host.Paint();
    // Updates are cleared after the paint, so only invalidations caused by the calls below are
    // recorded.
    host.updates.clear();
    pTree->SetNodeItem(nId, 0, L"x", L"", FALSE, -1, 0, L"");
    pTree->SetNodeCheck(nId, 1);
    pTree->SetNodeIgnored(nId, 1);
    EXPECT_TRUE(host.updates.empty());
    pTree->InsertNode(nId, L"child", L"", FALSE, -1, 0, L"", -1, L"", -1);
    EXPECT_FALSE(host.updates.empty());
}

// ---- attributes ------------------------------------------------------------------------------------------

struct AttributeCase
{
    const wchar_t* pszName;
    const wchar_t* pszValue;
    // Passed through as SetAttribute's third argument. The same img-check value answers 1 when
    // TRUE and 0 when FALSE.
    BOOL bLoading;
    HRESULT hrExpected;
};

class TreeAttributes : public ::testing::TestWithParam<AttributeCase>
{
};

TEST_P(TreeAttributes, Results)
{
    const AttributeCase& c = GetParam();
    ImageFolder folder;
    ProductImages images(folder);
    TestDialogHost host;
    CDuiTreeCtrlMorvel* pTree = AddTree(host, CRect(0, 0, 300, 200));
    std::wstring strValue = c.pszValue;
    // "<check>" is a placeholder for the path of a real image, which exists only once the fixture
    // folder has been made.
    if (strValue == L"<check>")
        strValue = images.strCheck;
    EXPECT_EQ(c.hrExpected, pTree->SetAttribute(c.pszName, strValue.c_str(), c.bLoading));
}

// An empty value, a missing file, an unknown skin name and an unknown font all fail. Row heights
// must parse as positive numbers, so 0, -5 and "abc" fail. Attribute names are matched
// case-sensitively, so "ROW-HEIGHT" fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, TreeAttributes,
    ::testing::Values(AttributeCase{L"img-check", L"<check>", TRUE, 1}, AttributeCase{L"img-check", L"<check>", FALSE, 0},
                      AttributeCase{L"img-sep", L"", TRUE, E_FAIL},
                      AttributeCase{L"img-toggle", L"missing.png", TRUE, E_FAIL},
                      AttributeCase{L"img-collapse", L"skin:nosuchname", TRUE, E_FAIL},
                      AttributeCase{L"font-title", L"nosuchfont", TRUE, E_FAIL},
                      AttributeCase{L"crtext", L"255,0,0", TRUE, 1}, AttributeCase{L"crrowhover", L"FF0000", FALSE, 1},
                      AttributeCase{L"row-height", L"40", TRUE, 1}, AttributeCase{L"row-height", L"0", TRUE, E_FAIL},
                      AttributeCase{L"level1-row-height", L"-5", TRUE, E_FAIL},
                      AttributeCase{L"level2-row-height", L"abc", TRUE, E_FAIL},
                      AttributeCase{L"tab-num", L"2", TRUE, 1}, AttributeCase{L"suojin", L"0", TRUE, 1},
                      AttributeCase{L"grid-tip", L"0", TRUE, 1}, AttributeCase{L"ROW-HEIGHT", L"40", TRUE, E_FAIL},
                      AttributeCase{L"nosuch", L"1", TRUE, E_FAIL}));

TEST(TreeAttributes, RefusedRowHeightKeepsTheOldOne)
{
    TestDialogHost host;
    CDuiTreeCtrlMorvel* pTree = AddTree(host, CRect(0, 0, 300, 200));
    pTree->SetAttribute(L"row-height", L"40", TRUE);
    // Both of these calls are refused, so the 40 set just before stays in force and the level-1
    // height keeps its previous value.
    pTree->SetAttribute(L"row-height", L"0", TRUE);
    pTree->SetAttribute(L"level1-row-height", L"-3", TRUE);
    int nGroup = pTree->InsertNode(0, L"g", L"", FALSE, -1, 0, L"", -1, L"", -1);
    int nItem = pTree->InsertNode(nGroup, L"i", L"", FALSE, -1, 0, L"", -1, L"", -1);
    EXPECT_EQ(40, pTree->GetNode(nGroup)->rcRow.Height());
    EXPECT_EQ(30, pTree->GetNode(nItem)->rcRow.Height());
    // The total is the group's 40 plus the item's 30.
    EXPECT_EQ(70, pTree->GetRowsTotalHeight());
}

// ---- XML -----------------------------------------------------------------------------------------------

TEST(TreeXml, ColumnsNodesItemsAndBadContent)
{
    grid_test::SkinFolder skin;
    TestDialogHost host;
    std::wstring strXml = LR"(<treectrlmorvel name="t" pos="0,0,400,300" font-title="bigtitle">
      <column title="[colname]"/>
      <column width="100" crtext="255,0,0"/>
      <node id="g" check="1" collapse="1" checkbox-pos-x="8" hovercolor-width="300" image="skin:ico" right-img="3">
        <item title="组" content="内容" font-title="1"/>
        <item collapse="1" image="skin:chk" img-count="-2"/>
        <item title="past the last column"><text name="never"/></item>
        <node id="s" check="7" collapse="true">
          <item title="ignored" link="详情" linkaction="link:http://x"/>
          <item title="c"><text name="cell.text" pos="0,0,40,20"/><nosuchtag/></item>
          <node id="leaf"><item image="missing.png" title="x"/></node>
        </node>
      </node>
      <unknown/>
    </treectrlmorvel>)";
    // AddFromXml returns the base control, and the cast checks that the tag built this tree class.
    auto* pTree = dynamic_cast<CDuiTreeCtrlMorvel*>(host.AddFromXml(strXml.c_str()));
    ASSERT_NE(nullptr, pTree);
    // Class matching also accepts the base name "div", but not the name of a similar control.
    EXPECT_TRUE(pTree->IsClass(L"treectrlmorvel"));
    EXPECT_TRUE(pTree->IsClass(L"div"));
    EXPECT_FALSE(pTree->IsClass(L"treectrl"));
    EXPECT_STREQ(L"div", pTree->GetBaseClassName());
    // Each node's id attribute becomes its name, and nesting sets the level.
    EXPECT_EQ(std::wstring(L"g s leaf"), RowNames(*pTree));
    EXPECT_EQ((std::vector<int>{0, 1, 2}), RowLevels(*pTree));

    const TreeNodeRecord* pGroup = pTree->GetNode(pTree->FindNodeByName(L"g"));
    ASSERT_NE(nullptr, pGroup);
    EXPECT_TRUE(pGroup->bCollapse);
    EXPECT_EQ(8, pGroup->nCheckBoxPosX);
    EXPECT_EQ(300, pGroup->nHoverColorWidth);
    // No toggle position is given in the XML, so the value stays -1.
    EXPECT_EQ(-1, pGroup->nTogglePosX);
    EXPECT_EQ(-1, pGroup->nImageIndex) << "a node's image file is not loaded";
    EXPECT_EQ(nullptr, pGroup->pImage);
    EXPECT_EQ(3, pGroup->nRightImageIndex);
    ASSERT_EQ(2u, pGroup->vecItems.size()) << "an item past the last column is skipped";
    EXPECT_STREQ(L"名称", pTree->GetColumn(0)->strTitle) << "string references expanded";
    EXPECT_EQ(-1, pTree->GetColumn(0)->nWidth);
    EXPECT_EQ(CRect(0, 0, 400, 50), pTree->GetColumn(0)->rc) << "a column without width takes the rest";
    EXPECT_STREQ(L"组", pGroup->vecItems[0].strTitle);
    EXPECT_STREQ(L"内容", pGroup->vecItems[0].strContent);
    EXPECT_TRUE(pGroup->vecItems[0].bUseTitleFont);
    EXPECT_TRUE(pGroup->vecItems[1].bStateImage);
    EXPECT_EQ(6, pGroup->vecItems[1].nImageCount) << "a frame count of 0 or less becomes 6";
    EXPECT_EQ(14, pGroup->vecItems[1].sizeImage.cx);
    // The text control inside the skipped item was never created at all.
    EXPECT_EQ(nullptr, pTree->FindControl(L"never"));

    const TreeNodeRecord* pSub = pTree->GetNode(pTree->FindNodeByName(L"s"));
    ASSERT_NE(nullptr, pSub);
    EXPECT_FALSE(pSub->bCollapse) << "only the exact text 1 collapses";
    // A check value of 7 is stored as given, without being limited to 0 or 1.
    EXPECT_EQ(7, pSub->nCheck);
    EXPECT_TRUE(pSub->bHide) << "below a collapsed group";
    EXPECT_STREQ(L"详情", pSub->vecItems[0].strLink);
    EXPECT_TRUE(pSub->vecItems[0].strTitle.IsEmpty()) << "a link item keeps no title";
    // The unknown tag inside the item is passed over, leaving only the text control.
    ASSERT_EQ(1u, pSub->vecItems[1].vecControl.size());
    CControlBase* pText = pSub->vecItems[1].vecControl[0];
    EXPECT_STREQ(L"cell.text", pText->GetName());
    // Controls placed inside a cell start hidden, and the tree becomes their parent.
    EXPECT_FALSE(pText->GetVisible());
    EXPECT_EQ(pTree, pText->GetParent());
    const TreeNodeRecord* pLeaf = pTree->GetNode(pTree->FindNodeByName(L"leaf"));
    EXPECT_EQ(nullptr, pLeaf->vecItems[0].pImage) << "a missing file leaves no image";
    EXPECT_STREQ(L"x", pLeaf->vecItems[0].strTitle);

    // The tree with a missing file and an unknown tag draws.
    host.Paint();
}

// Every level is named "n". The test shows that 10000 levels of nesting load, count and paint.
TEST(TreeXml, TenThousandNestedNodesLoad)
{
    TestDialogHost host;
    std::wstring strXml = L"<treectrlmorvel pos=\"0,0,300,200\">";
    const int nDepth = 10000;
    for (int i = 0; i < nDepth; ++i)
        strXml += L"<node id=\"n\">";
    for (int i = 0; i < nDepth; ++i)
        strXml += L"</node>";
    strXml += L"</treectrlmorvel>";
    auto* pTree = dynamic_cast<CDuiTreeCtrlMorvel*>(host.AddFromXml(strXml.c_str()));
    ASSERT_NE(nullptr, pTree);
    EXPECT_EQ(nDepth, pTree->GetNodeCount());
    // The last row holds the deepest node, so its level is 10000 - 1 = 9999.
    EXPECT_EQ(nDepth - 1, pTree->GetNodeLevel(pTree->GetNodeIdByRow(nDepth - 1)));
    host.Paint();
}

// ---- images ------------------------------------------------------------------------------------------------

TEST(TreeImages, RecordImagesAreFreedOnceWithTheirLastHolder)
{
    ImageFolder folder;
    std::wstring strIcon = folder.Strip(L"icon.bmp", {RGB(1, 2, 3)}, 10, 10);
    TestDialogHost host;
    LiveImages live;
    // Declared outside the block so that it outlives the tree and can hold shares of its images.
    TreeNodeRecord copy;
    {
        CDuiTreeCtrlMorvel* pTree = AddTree(host, CRect(0, 0, 300, 200));
        pTree->InsertColumn(-1, L"c", -1, 0);
        std::vector<int> vecIds;
        for (int i = 0; i < 4; ++i)
        {
            // Each node holds three images: the node image and the right image from InsertNode,
            // plus a cell image from SetNodeItem. Four nodes make 12.
            int nId = pTree->InsertNode(0, L"n", L"t", FALSE, -1, 0, strIcon.c_str(), -1, strIcon.c_str(), -1);
            pTree->SetNodeItem(nId, 0, L"t", L"", FALSE, -1, 0, strIcon.c_str());
            live.Watch(pTree->GetNode(nId)->pImage);
            live.Watch(pTree->GetNode(nId)->pRightImage);
            live.Watch(pTree->GetNodeItem(nId, 0)->pImage);
            vecIds.push_back(nId);
        }
        ASSERT_EQ(12, live.Watched());
        host.Paint();
        // Painting neither loads nor frees any record image.
        EXPECT_EQ(12, live.Alive());

        // Replacement frees the old cell image; a record copy keeps its own share.
        pTree->SetNodeItem(vecIds[0], 0, L"t", L"", FALSE, -1, 0, L"");
        EXPECT_EQ(11, live.Alive());
        copy = *pTree->GetNode(vecIds[1]);
        pTree->DeleteNode(vecIds[1]);
        EXPECT_EQ(11, live.Alive()) << "the copy still holds the deleted node's images";
        // Node 2 has no other holder, so all three of its images go: 11 becomes 8.
        pTree->DeleteNode(vecIds[2]);
        EXPECT_EQ(8, live.Alive());
        pTree->ClearNodes();
        // The clear frees node 0's two remaining images and node 3's three: 8 - 5 = 3, which are
        // the ones the copy holds.
        EXPECT_EQ(3, live.Alive());
        pTree->InsertNode(0, L"n", L"", FALSE, -1, 0, strIcon.c_str(), -1, L"", -1);
        live.Watch(pTree->GetNode(pTree->GetNodeIdByRow(0))->pImage);
        EXPECT_EQ(4, live.Alive());
        // Removing the control destroys the tree, which frees the one image of the node inserted
        // after the clear.
        host.RemoveControl(pTree);
    }
    EXPECT_EQ(3, live.Alive()) << "the destructor frees what the tree held";
    // Assigning an empty record drops the copy's shares, which frees the last three images.
    copy = TreeNodeRecord();
    EXPECT_EQ(0, live.Alive());
}

}  // namespace
