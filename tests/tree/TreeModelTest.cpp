// Records, node order and ids, cells and columns, and the answers to unknown ids and columns.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TreeFixtures.h"
#include "framework/DuiSystem.h"
#include "framework/controls/TreeRecords.h"

using mt_test::TestDialogHost;
using tree_test::AddTree;
using tree_test::ImageFolder;

namespace {

// Node names in row order.
std::vector<std::wstring> Order(CDuiTreeCtrl& tree)
{
    // Names are placed by row index, so the vector is sized to the node count. Ids keep growing
    // after deletes and clears, so the scan reaches 99 ids past the count, and ids without a node
    // (index -1) are skipped.
    std::vector<std::wstring> names(static_cast<size_t>(tree.GetNodeCount()));
    for (int nId = 1; nId < tree.GetNodeCount() + 100; ++nId)
    {
        int nIndex = tree.FindNodeIndex(nId);
        if (nIndex >= 0)
            names[static_cast<size_t>(nIndex)] = tree.GetNode(nId)->strName.GetString();
    }
    return names;
}

// The returned cell holds one reference to the image and one control pointer, which the copy test
// compares but never uses.
TreeItemRecord CellWithImage(const std::shared_ptr<Gdiplus::Image>& pImage, CControlBase* pControl)
{
    TreeItemRecord item;
    item.strTitle = L"cell";
    item.pImage = pImage;
    item.vecControl.push_back(pControl);
    return item;
}

}  // namespace

// ---- records ---------------------------------------------------------------------------------------------

TEST(TreeRecords, NodeCopiesDeepCopyCellsWhileCellCopiesShareImageAndControls)
{
    TestDialogHost::EnsureFramework();
    std::shared_ptr<Gdiplus::Image> pImage(new Gdiplus::Bitmap(8, 4, PixelFormat32bppARGB));
    // The weak pointer watches the image's lifetime without keeping it alive.
    std::weak_ptr<Gdiplus::Image> watch = pImage;
    auto* pControl = reinterpret_cast<CControlBase*>(0x1000);  // never dereferenced

    auto pOriginal = std::make_unique<TreeNodeRecord>();
    pOriginal->strName = L"original";
    pOriginal->vecItems.push_back(CellWithImage(pImage, pControl));
    // The test's own reference is dropped, so from here only the records hold the image.
    TreeNodeRecord copy = *pOriginal;
    pImage.reset();

    // Changing the copy's cell leaves the original's title and control list alone: copying a node
    // copies its cells.
    copy.vecItems[0].strTitle = L"changed";
    copy.vecItems[0].vecControl.push_back(nullptr);
    EXPECT_EQ(std::wstring(L"cell"), pOriginal->vecItems[0].strTitle.GetString());
    EXPECT_EQ(1u, pOriginal->vecItems[0].vecControl.size());
    EXPECT_EQ(pControl, copy.vecItems[0].vecControl[0]);
    // The image itself is not copied; both cells point at the same object.
    EXPECT_EQ(pOriginal->vecItems[0].pImage.get(), copy.vecItems[0].pImage.get());

    // A lone cell copy shares the image too, so it keeps it alive after both node records are
    // gone.
    TreeItemRecord cell = pOriginal->vecItems[0];
    pOriginal.reset();
    // Assigning a default record drops the copy's hold on the image.
    copy = TreeNodeRecord();
    ASSERT_FALSE(watch.expired()) << "the cell copy still holds the image";
    EXPECT_EQ(8u, cell.pImage->GetWidth());
    cell.pImage.reset();
    EXPECT_TRUE(watch.expired()) << "the last holder frees it";
}

TEST(TreeRecords, EveryFieldStartsDefined)
{
    TreeNodeRecord node;
    TreeItemRecord item;
    TreeColumnRecord column;
    EXPECT_EQ(0, node.nParentId);
    EXPECT_EQ(-1, node.nCheck);
    EXPECT_EQ(-1, node.nImageIndex);
    EXPECT_EQ(-1, node.nRightImageIndex);
    EXPECT_EQ(-1, node.nHoverItem);
    EXPECT_EQ(0xFF000000u, node.clrText);
    EXPECT_EQ(-1, node.nTogglePosX);
    EXPECT_EQ(0, node.nUserData);
    EXPECT_TRUE(node.rcRow.IsRectNull());
    EXPECT_EQ(-1, item.nImageIndex);
    EXPECT_EQ(0, item.nImageCount);
    EXPECT_FALSE(item.bStateImage);
    EXPECT_EQ(-1, column.nWidth);
}

// ---- order and ids -----------------------------------------------------------------------------------------

struct OrderCase
{
    const char* pszName;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> adds;  // (name, parent name or null)
    std::vector<std::wstring> order;
};

// Lets gtest show the case name instead of the raw bytes of the struct.
void PrintTo(const OrderCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class TreeOrder : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P(TreeOrder, NodesFollowTheirParentsSubtree)
{
    TestDialogHost host;
    CDuiTreeCtrl* pTree = AddTree(host, CRect(0, 0, 300, 200));
    int nExpectedId = 1;
    for (const auto& add : GetParam().adds)
    {
        // FindNodeByName answers 0 for a name no node has, so a named but missing parent is turned
        // into id 99.
        int nParent = add.second ? pTree->FindNodeByName(add.second) : 0;
        if (add.second && nParent == 0)
            nParent = 99;  // a parent no node has
        // Ids are handed out 1, 2, 3 in insert order, whatever row the node ends up on.
        EXPECT_EQ(nExpectedId++, pTree->InsertNode(nParent, add.first, add.first, FALSE, -1, 0, L"", -1, L"", -1));
    }
    EXPECT_EQ(GetParam().order, Order(*pTree));
}

// In "OrphanAppended", X goes to the end after B, and C, added later as A's child, is placed
// inside A's subtree before X, giving A, B, C, X.
INSTANTIATE_TEST_SUITE_P(
    Cases, TreeOrder,
    ::testing::Values(
        OrderCase{"SiblingsAfterTheSubtree", {{L"A", nullptr}, {L"B", L"A"}, {L"C", nullptr}, {L"D", L"A"}}, {L"A", L"B", L"D", L"C"}},
        OrderCase{"AfterTheLastChildsSubtree", {{L"A", nullptr}, {L"B", L"A"}, {L"E", L"B"}, {L"F", L"A"}}, {L"A", L"B", L"E", L"F"}},
        OrderCase{"OrphanAppended", {{L"A", nullptr}, {L"B", L"A"}, {L"X", L"missing"}, {L"C", L"A"}}, {L"A", L"B", L"C", L"X"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.pszName); });

TEST(TreeNodes, OrphanKeepsItsParentIdAndHasLevelZero)
{
    TestDialogHost host;
    CDuiTreeCtrl* pTree = AddTree(host, CRect(0, 0, 300, 200));
    int a = pTree->InsertNode(0, L"A", L"", FALSE, -1, 0, L"", -1, L"", -1);
    int b = pTree->InsertNode(a, L"B", L"", FALSE, -1, 0, L"", -1, L"", -1);
    // X has no parent node, so it sits at level 0 after A and B (index 2) yet still reports 99 as
    // its parent.
    int x = pTree->InsertNode(99, L"X", L"", FALSE, -1, 0, L"", -1, L"", -1);
    EXPECT_EQ(99, pTree->GetParentId(x));
    EXPECT_EQ(0, pTree->GetNodeLevel(x));
    EXPECT_EQ(1, pTree->GetNodeLevel(b));
    EXPECT_EQ(2, pTree->FindNodeIndex(x));
}

TEST(TreeNodes, IdsGoOnAfterClearAndDeletedParentsLeaveLevelZeroChildren)
{
    TestDialogHost host;
    CDuiTreeCtrl* pTree = AddTree(host, CRect(0, 0, 300, 200));
    int a = pTree->InsertNode(0, L"A", L"a", FALSE, -1, 0, L"", -1, L"", -1);
    int b = pTree->InsertNode(a, L"B", L"b", FALSE, -1, 0, L"", -1, L"", -1);
    int c = pTree->InsertNode(b, L"C", L"c", FALSE, -1, 0, L"", -1, L"", -1);
    // Deleting A removes only A: B keeps A's id as its parent but drops to level 0, and C sits one
    // level below B.
    ASSERT_EQ(1, pTree->DeleteNode(a));
    EXPECT_EQ(nullptr, pTree->GetNode(a));
    EXPECT_EQ(a, pTree->GetParentId(b)) << "the child keeps the id of its deleted parent";
    EXPECT_EQ(0, pTree->GetNodeLevel(b));
    EXPECT_EQ(1, pTree->GetNodeLevel(c));
    // A second delete of the same id finds nothing and returns 0.
    EXPECT_EQ(0, pTree->DeleteNode(a));

    pTree->ClearNodes();
    EXPECT_EQ(0, pTree->GetNodeCount());
    // Clearing does not reset the id counter: after ids 1 to 3 the next node gets 4, and id 1 is
    // not reused.
    EXPECT_EQ(c + 1, pTree->InsertNode(0, L"D", L"", FALSE, -1, 0, L"", -1, L"", -1));
    EXPECT_EQ(nullptr, pTree->GetNode(1));
}

// ---- cells and columns ------------------------------------------------------------------------------------------

TEST(TreeCells, CellsUpToTheColumnAreCreatedEmpty)
{
    TestDialogHost host;
    CDuiTreeCtrl* pTree = AddTree(host, CRect(0, 0, 300, 200));
    // Three columns of 100 pixels start at 0, 100 and 200.
    for (int i = 0; i < 3; ++i)
        pTree->InsertColumn(-1, L"c", 100, 0);
    int nId = pTree->InsertNode(0, L"n", L"", FALSE, -1, 0, L"", -1, L"", -1);
    // Setting column 2 of a node with no cells first creates empty cells 0 and 1, which take the
    // call's title-font flag (TRUE here).
    ASSERT_EQ(1, pTree->SetNodeItem(nId, 2, L"third", L"second line", TRUE, 5, 0xFF112233, L""));
    const TreeNodeRecord* pNode = pTree->GetNode(nId);
    ASSERT_EQ(3u, pNode->vecItems.size());
    for (int j = 0; j < 2; ++j)
    {
        EXPECT_TRUE(pNode->vecItems[j].strTitle.IsEmpty());
        EXPECT_EQ(-1, pNode->vecItems[j].nImageIndex);
        EXPECT_TRUE(pNode->vecItems[j].bUseTitleFont) << "new cells take the call's title-font flag";
    }
    EXPECT_EQ(std::wstring(L"third"), pNode->vecItems[2].strTitle.GetString());
    EXPECT_EQ(5, pNode->vecItems[2].nImageIndex);
    EXPECT_EQ(200, pNode->vecItems[2].rc.left);
    EXPECT_EQ(300, pNode->vecItems[2].rc.right);

    // Column 3 equals the column count, so the call fails and adds no cell.
    EXPECT_EQ(0, pTree->SetNodeItem(nId, 3, L"x", L"", FALSE, -1, 0, L"")) << "column = count";
    EXPECT_EQ(nullptr, pTree->GetNodeItem(nId, 3));
}

TEST(TreeCells, TreeWithoutColumnsDropsTheTitle)
{
    TestDialogHost host;
    CDuiTreeCtrl* pTree = AddTree(host, CRect(0, 0, 300, 200));
    // With no columns, the title has no cell to go into, and a control cannot be added to column
    // 0.
    int nId = pTree->InsertNode(0, L"n", L"title", FALSE, -1, 0, L"", -1, L"", -1);
    EXPECT_EQ(1, nId);
    EXPECT_TRUE(pTree->GetNode(nId)->vecItems.empty());
    EXPECT_EQ(0, pTree->AddNodeItemControl(nId, 0, nullptr));
}

TEST(TreeCells, ColumnAfterARestColumnStartsOnePixelLeft)
{
    TestDialogHost host;
    // The tree starts at x = 10, but column rectangles start at 0, so they are relative to the
    // tree.
    CDuiTreeCtrl* pTree = AddTree(host, CRect(10, 0, 410, 200));
    pTree->InsertColumn(-1, L"a", 100, 0);
    pTree->InsertColumn(-1, L"rest", -1, 0);
    pTree->InsertColumn(-1, L"c", 50, 0);
    EXPECT_EQ(CRect(0, 0, 100, 30), pTree->GetColumn(0)->rc);
    EXPECT_EQ(CRect(100, 0, 400, 30), pTree->GetColumn(1)->rc);
    // The rest column ends at the tree's width of 400, yet the next column starts at 99, one pixel
    // left of the rest column's left edge, and is 50 wide.
    EXPECT_EQ(CRect(99, 0, 149, 30), pTree->GetColumn(2)->rc);
}

struct StripCase
{
    int nCount;
    int nExpected;
};

void PrintTo(const StripCase& c, std::ostream* os)
{
    *os << "count " << c.nCount;
}

class TreeStrip : public ::testing::TestWithParam<StripCase>
{
};

TEST_P(TreeStrip, StateStripFrameCount)
{
    TestDialogHost host;
    ImageFolder folder;
    // Six frames of 10 x 8 make a strip 60 pixels wide.
    std::wstring strStrip = folder.Strip(L"strip.bmp", {RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4), RGB(5, 5, 5), RGB(6, 6, 6)}, 10, 8);
    CDuiTreeCtrl* pTree = AddTree(host, CRect(0, 0, 300, 200));
    pTree->InsertColumn(-1, L"c", 100, 0);
    int nId = pTree->InsertNode(0, L"n", L"", FALSE, -1, 0, L"", -1, L"", -1);
    // A count of 0 or below gives 6 frames here, and 3 gives 3; the frame width is 60 divided by
    // the frame count: 10 for 6, 20 for 3.
    ASSERT_EQ(1, pTree->SetNodeItemStateImage(nId, 0, strStrip.c_str(), GetParam().nCount));
    const TreeItemRecord* pItem = pTree->GetNodeItem(nId, 0);
    EXPECT_TRUE(pItem->bStateImage);
    EXPECT_EQ(GetParam().nExpected, pItem->nImageCount);
    EXPECT_EQ(60 / GetParam().nExpected, pItem->sizeImage.cx);
    EXPECT_EQ(8, pItem->sizeImage.cy);
}

INSTANTIATE_TEST_SUITE_P(Counts, TreeStrip,
                         ::testing::Values(StripCase{0, 6}, StripCase{-2, 6}, StripCase{3, 3}));

// ---- unknown ids and columns --------------------------------------------------------------------------------------

TEST(TreeNodes, UnknownIdsAndColumnsAnswerEmptyAndChangeNothing)
{
    TestDialogHost host;
    CDuiTreeCtrl* pTree = AddTree(host, CRect(0, 0, 300, 200));
    pTree->InsertColumn(-1, L"c", 100, 0);
    int nId = pTree->InsertNode(0, L"n", L"t", FALSE, -1, 0, L"", -1, L"", 1);
    // Only id 1 exists, so 42 names no node.
    const int kUnknown = 42;

    EXPECT_EQ(nullptr, pTree->GetNode(kUnknown));
    // Column -1 and column 1 are both outside the single column, so neither gives a cell.
    EXPECT_EQ(nullptr, pTree->GetNodeItem(nId, -1));
    EXPECT_EQ(nullptr, pTree->GetNodeItem(nId, 1));
    EXPECT_EQ(-1, pTree->FindNodeIndex(kUnknown));
    EXPECT_EQ(-1, pTree->GetNodeCheck(kUnknown));
    EXPECT_EQ(0, pTree->GetParentId(kUnknown));
    EXPECT_EQ(0, pTree->GetNodeLevel(kUnknown));
    EXPECT_EQ(-1, pTree->GetLastDescendantIndex(kUnknown));
    EXPECT_EQ(0, pTree->SetNodeItem(kUnknown, 0, L"x", L"", FALSE, -1, 0, L""));
    EXPECT_EQ(0, pTree->SetNodeItem(nId, -1, L"x", L"", FALSE, -1, 0, L""));
    // The link call fails for column 1 as well, because the tree has only column 0.
    EXPECT_EQ(0, pTree->SetNodeItemLink(nId, 1, L"x", L"", -1, 0, L""));
    EXPECT_EQ(0, pTree->AddNodeItemControl(kUnknown, 0, nullptr));
    EXPECT_EQ(0, pTree->DeleteNode(kUnknown));
    EXPECT_EQ(0, pTree->EnsureNodeVisible(kUnknown));
    // The name match depends on case: "N" does not find "n".
    EXPECT_EQ(0, pTree->FindNodeByName(L"N"));
    // These calls return nothing and must change nothing; the checks that follow confirm the
    // count, check state, title and name are as before.
    pTree->SetNodeCheck(kUnknown, 0);
    pTree->ToggleNodeCollapse(kUnknown);
    pTree->ExpandNode(kUnknown, TRUE);

    EXPECT_EQ(1, pTree->GetNodeCount());
    EXPECT_EQ(1, pTree->GetNodeCheck(nId));
    EXPECT_EQ(std::wstring(L"t"), pTree->GetNodeItem(nId, 0)->strTitle.GetString());
    EXPECT_EQ(nId, pTree->FindNodeByName(L"n"));
}

TEST(TreeFactory, TagsGiveTheirClasses)
{
    TestDialogHost::EnsureFramework();
    struct TagCase
    {
        const wchar_t* pszTag;
        const wchar_t* pszBase;
    };
    // Only the tree names a base class ("div"); the other three tags report none.
    for (const TagCase& c : {TagCase{L"treectrl", L"div"}, TagCase{L"text", nullptr}, TagCase{L"animateimg", nullptr},
                             TagCase{L"circle", nullptr}})
    {
        std::unique_ptr<CControlBase> pControl(DuiSystem::Instance()->CreateControlFromTag(c.pszTag, nullptr, nullptr));
        ASSERT_NE(nullptr, pControl) << mt_test::Narrow(c.pszTag);
        EXPECT_STREQ(c.pszTag, pControl->GetClassName());
        EXPECT_TRUE(pControl->IsClass(c.pszTag));
        if (c.pszBase)
            EXPECT_STREQ(c.pszBase, pControl->GetBaseClassName());
        else
            EXPECT_EQ(nullptr, pControl->GetBaseClassName());
    }
    std::unique_ptr<CControlBase> pTree(DuiSystem::Instance()->CreateControlFromTag(L"treectrl", nullptr, nullptr));
    EXPECT_TRUE(pTree->IsClass(L"div"));
    // A name that merely starts with "treectrl" is not accepted as the class.
    EXPECT_FALSE(pTree->IsClass(L"treectrlmorvel"));
    // First lists: tree = bars 1, 2, area 3.
    ASSERT_EQ(3u, pTree->GetControls().size());
    EXPECT_EQ(1u, pTree->GetControls()[0]->GetID());
    EXPECT_EQ(2u, pTree->GetControls()[1]->GetID());
    EXPECT_EQ(3u, pTree->GetControls()[2]->GetID());
    std::unique_ptr<CControlBase> pText(DuiSystem::Instance()->CreateControlFromTag(L"text", nullptr, nullptr));
    // A text control is created with two child controls, with ids 1 and 2.
    ASSERT_EQ(2u, pText->GetControls().size());
    EXPECT_EQ(1u, pText->GetControls()[0]->GetID());
    EXPECT_EQ(2u, pText->GetControls()[1]->GetID());
}
