// Loading a tree from its XML element: columns, nested nodes, items of every kind and the controls
// they hold; bad content.
#include <gtest/gtest.h>

#include <string>

#include "TreeFixtures.h"
#include "framework/controls/DuiText.h"

using mt_test::TestDialogHost;
using namespace tree_test;

namespace {

// Wraps a value in double quotes so fixture image paths can be spliced into attribute text;
// nothing inside is escaped, so the value must not itself hold a double quote.
std::wstring Quote(const std::wstring& s)
{
    return L"\"" + s + L"\"";
}

}  // namespace

// One XML element covers the loader's cases: n1 holds n2, which holds n3, and n4 is n1's sibling.
// Each later block of expectations checks one part: columns, document order and levels, the link
// item, collapse parsing, the state image, the cell control, and what painting draws.
TEST(TreeXml, ColumnsNodesItemsAndCellControls)
{
    ImageFolder folder;
    TreeImages images(folder);
    TestDialogHost host;
    // The second item of n1 is a link item. n2 collapses with "1" while n4 uses "true". n3's item
    // holds a text control next to an unknown bogus tag. n4 has check 7 and an image file that
    // does not exist.
    std::wstring xml =
        L"<treectrl name=\"tree\" row-height=\"30\" img-check=" + Quote(images.strCheck) + L" pos=\"0,0,400,300\">"
                                                                                           L"<column title=\"A\" width=\"100\"/>"
                                                                                           L"<column title=\"B\"/>"
                                                                                           L"<node id=\"n1\" check=\"1\">"
                                                                                           L"  <item title=\"top\"/>"
                                                                                           L"  <item title=\"not stored\" link=\"more\" linkaction=\"link:x\"/>"
                                                                                           L"  <node id=\"n2\" collapse=\"1\">"
                                                                                           L"    <item title=\"mid\" collapse=\"1\" image=" +
        Quote(images.strState) + L"/>"
                                 L"    <node id=\"n3\"><item title=\"leaf\"><text name=\"t1\" pos=\"0,0,40,20\" title=\"hello\"/><bogus/></item></node>"
                                 L"  </node>"
                                 L"</node>"
                                 L"<node id=\"n4\" check=\"7\" image=\"missing.png\" collapse=\"true\"><item title=\"seven\"/></node>"
                                 L"</treectrl>";
    auto* pTree = dynamic_cast<CDuiTreeCtrl*>(host.AddFromXml(xml.c_str()));
    ASSERT_NE(nullptr, pTree);

    ASSERT_EQ(2, pTree->GetColumnCount());
    // Column 0 is 100 wide, so column 1 starts at x 100 and ends at the tree's right edge 400; its
    // height matches the row-height of 30.
    EXPECT_EQ(CRect(100, 0, 400, 30), pTree->GetColumn(1)->rc) << "a column without width takes the rest";

    int n1 = pTree->FindNodeByName(L"n1"), n2 = pTree->FindNodeByName(L"n2");
    int n3 = pTree->FindNodeByName(L"n3"), n4 = pTree->FindNodeByName(L"n4");
    // Indices follow document order, depth first: n1, its child n2, the grandchild n3, then the
    // sibling n4.
    EXPECT_EQ(0, pTree->FindNodeIndex(n1));
    EXPECT_EQ(1, pTree->FindNodeIndex(n2));
    EXPECT_EQ(2, pTree->FindNodeIndex(n3));
    EXPECT_EQ(3, pTree->FindNodeIndex(n4));
    EXPECT_EQ(0, pTree->GetNodeLevel(n1));
    EXPECT_EQ(1, pTree->GetNodeLevel(n2));
    EXPECT_EQ(2, pTree->GetNodeLevel(n3));

    const TreeItemRecord* pLink = pTree->GetNodeItem(n1, 1);
    ASSERT_NE(nullptr, pLink);
    EXPECT_EQ(std::wstring(L"more"), pLink->strLink.GetString());
    EXPECT_EQ(std::wstring(L"link:x"), pLink->strLinkAction.GetString());
    EXPECT_TRUE(pLink->strTitle.IsEmpty()) << "a link item does not store its title";

    EXPECT_TRUE(pTree->GetNode(n2)->bCollapse);
    EXPECT_FALSE(pTree->GetNode(n4)->bCollapse) << "only \"1\" collapses";
    // The rows are n1, n2 and n4; n3 lies under the collapsed n2, so it is marked hidden and gets
    // no row.
    EXPECT_EQ(3, pTree->GetVisibleRowCount());
    EXPECT_TRUE(pTree->GetNode(n3)->bHide);

    const TreeItemRecord* pState = pTree->GetNodeItem(n2, 0);
    ASSERT_NE(nullptr, pState);
    EXPECT_TRUE(pState->bStateImage);
    EXPECT_EQ(6, pState->nImageCount);

    const TreeItemRecord* pLeaf = pTree->GetNodeItem(n3, 0);
    ASSERT_NE(nullptr, pLeaf);
    ASSERT_EQ(1u, pLeaf->vecControl.size()) << "unknown tags in an item are skipped";
    CControlBase* pText = pLeaf->vecControl[0];
    EXPECT_TRUE(pText->IsClass(L"text"));
    EXPECT_EQ(std::wstring(L"t1"), pText->GetName().GetString());
    // The cell control starts invisible and its parent is the tree, not the item; the checks below
    // show that painting decides when it appears.
    EXPECT_FALSE(pText->GetVisible());
    EXPECT_EQ(pTree, pText->GetParent());

    const TreeNodeRecord* pSeven = pTree->GetNode(n4);
    EXPECT_EQ(7, pSeven->nCheck);
    EXPECT_EQ(nullptr, pSeven->pImage) << "a missing image stays null";

    // With rows of 30 and visible rows n1, n2, n4, n4 is the third row, so its check box is
    // sampled at y 60 + 16.
    host.Paint();
    // Row 0 is hovered until the mouse moves: checked and hovered. n4's "7" is drawn unchecked.
    EXPECT_EQ(Rgb({0, 255, 0}), PixelAt(host, 8, 16));
    EXPECT_EQ(ToRgb(TreeImages::kUnchecked), PixelAt(host, 8, 60 + 16));
    EXPECT_FALSE(pText->GetVisible()) << "its row is collapsed away";

    // Expanding n2 gives n3 a row, but its control shows only after the next paint. Collapsing
    // again hides it at once, without a paint.
    pTree->ToggleNodeCollapse(n2);
    host.Paint();
    EXPECT_TRUE(pText->GetVisible()) << "expanded: its row is drawn";
    pTree->ToggleNodeCollapse(n2);
    EXPECT_FALSE(pText->GetVisible()) << "a collapse hides it at once";
}

// A chain of 10000 nodes, each the only child of the one before, checks that loading, levels and
// painting cope with very deep nesting.
TEST(TreeXml, NodesNestedTenThousandDeep)
{
    const int kDepth = 10000;
    std::wstring xml = L"<treectrl row-height=\"20\" pos=\"0,0,300,200\"><column width=\"-1\"/>";
    for (int i = 0; i < kDepth; ++i)
        xml += L"<node id=\"d" + std::to_wstring(i) + L"\"><item title=\"x\"/>";
    for (int i = 0; i < kDepth; ++i)
        xml += L"</node>";
    xml += L"</treectrl>";

    TestDialogHost host;
    auto* pTree = dynamic_cast<CDuiTreeCtrl*>(host.AddFromXml(xml.c_str()));
    ASSERT_NE(nullptr, pTree);
    ASSERT_EQ(kDepth, pTree->GetNodeCount());
    int nLast = pTree->FindNodeByName(L"d9999");
    // In a single chain, depth and document position coincide, so the last node has both level
    // 9999 and index 9999.
    EXPECT_EQ(kDepth - 1, pTree->GetNodeLevel(nLast));
    EXPECT_EQ(kDepth - 1, pTree->FindNodeIndex(nLast));
    host.Paint();
    // No node is collapsed, so after a paint every one of the 10000 nodes is a row.
    EXPECT_EQ(kDepth, pTree->GetVisibleRowCount());
}
