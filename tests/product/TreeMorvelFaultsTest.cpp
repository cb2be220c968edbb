// Result tree: the faults mended against the literal behaviour (stale hover rows, looping parent
// links, removed cell controls, scroll positions past the rows, offsets past int32, cells without
// room) and the bad sizes that must not crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GridFixtures.h"
#include "ProbeControl.h"
#include "ProductFixtures.h"
#include "framework/controls/DuiScrollVertical.h"

using mt_test::TestDialogHost;
using namespace product_test;
using tree_test::CanaryControl;
using tree_test::PixelAt;
using tree_test::ToRgb;

namespace {

// What the optimise scan page does for its worker request 18: delete the node of the row under the
// mouse.
void DeleteHoverRowNode(CDuiTreeCtrlMorvel& tree)
{
    // The hover row goes through unchecked, so a row of -1, or an index past the rows now present,
    // relies on GetNodeIdByRow and DeleteNode leaving every node in place; the two tests below
    // check exactly that.
    tree.DeleteNode(tree.GetNodeIdByRow(tree.GetHoverRow()));
}

// One top-level header with nItems items under it, so GetNodeCount is nItems + 1 (3 items give 4).
// It is painted before returning so that rows have positions before any mouse move.
CDuiTreeCtrlMorvel* FilledTree(TestDialogHost& host, int nItems)
{
    CDuiTreeCtrlMorvel* pTree = AddTree(host, CRect(0, 0, 300, 400));
    pTree->InsertColumn(-1, L"c", -1, 0);
    int nHeader = pTree->InsertNode(0, L"header", L"header", FALSE, -1, 0, L"", -1, L"", 1);
    for (int i = 0; i < nItems; ++i)
        pTree->InsertNode(nHeader, L"item", L"item", FALSE, -1, 0, L"", -1, L"", 0);
    host.Paint();
    return pTree;
}

// ---- stale hover rows -----------------------------------------------------------------------------------

TEST(TreeFaults, RowRequestWithNoRowUnderTheMouseDeletesNothing)
{
    TestDialogHost host;
    CDuiTreeCtrlMorvel* pTree = FilledTree(host, 3);
    host.Move(100, 60);
    // Moving inside and then out must reset the hover row to -1, and that is what the request then
    // receives.
    host.Move(350, 60);  // the pointer left the tree
    ASSERT_EQ(-1, pTree->GetHoverRow());
    DeleteHoverRowNode(*pTree);
    EXPECT_EQ(4, pTree->GetNodeCount());
    EXPECT_NE(nullptr, pTree->GetNode(1)) << "the first header stays";
}

TEST(TreeFaults, RowRequestAfterClearDeletesNothing)
{
    TestDialogHost host;
    CDuiTreeCtrlMorvel* pTree = FilledTree(host, 5);
    host.Move(100, 150);  // row index 4
    ASSERT_EQ(4, pTree->GetHoverRow());
    // The hover index stays 4 while the rows are rebuilt. Only 2 rows exist afterwards, so row 4
    // must map to no node.
    pTree->ClearNodes();
    int nHeader = pTree->InsertNode(0, L"header", L"header", FALSE, -1, 0, L"", -1, L"", 1);
    pTree->InsertNode(nHeader, L"item", L"item", FALSE, -1, 0, L"", -1, L"", 0);
    DeleteHoverRowNode(*pTree);
    EXPECT_EQ(2, pTree->GetNodeCount()) << "the stale hover index names no node";
}

// ---- looping parent links ---------------------------------------------------------------------------------

TEST(TreeFaults, LoopingParentLinksEnd)
{
    ImageFolder folder;
    ProductImages images(folder);
    TestDialogHost host;
    CDuiTreeCtrlMorvel* pTree = AddTreeWithImages(host, CRect(0, 0, 300, 400), images, true);
    pTree->InsertColumn(-1, L"c", -1, 0);

    // A node that names itself as its parent.
    int nSelf = pTree->InsertNode(pTree->GetNextNodeId(), L"self", L"self", FALSE, -1, 0, L"", -1, L"", 1);
    // The id passed as parent is the one this node is about to receive. Its level must still end,
    // at 1.
    EXPECT_EQ(nSelf, pTree->GetNodeParent(nSelf));
    EXPECT_EQ(1, pTree->GetNodeLevel(nSelf));
    // A names a parent that does not exist yet; B then arrives below A: A and B are each other's
    // parents, and C hangs below the loop.
    int nA = pTree->InsertNode(pTree->GetNextNodeId() + 1, L"A", L"A", FALSE, -1, 0, L"", -1, L"", 1);
    int nB = pTree->InsertNode(nA, L"B", L"B", FALSE, -1, 0, L"", -1, L"", 0);
    int nC = pTree->InsertNode(nB, L"C", L"C", FALSE, -1, 0, L"", -1, L"", 0);
    EXPECT_EQ(nA, pTree->GetNodeParent(nB));
    EXPECT_EQ(nB, pTree->GetNodeParent(nA));
    EXPECT_EQ(2, pTree->GetNodeLevel(nA));
    EXPECT_EQ(2, pTree->GetNodeLevel(nB));
    EXPECT_EQ(3, pTree->GetNodeLevel(nC));
    // Finding the last descendant, collapsing, expanding and scrolling must each finish on the
    // loop rather than follow it forever.
    EXPECT_GE(pTree->LastDescendantIndex(nA), 0);
    pTree->ToggleNodeCollapse(nA);
    EXPECT_TRUE(pTree->GetNode(nC)->bHide);
    pTree->ExpandNode(nC, TRUE);
    EXPECT_FALSE(pTree->GetNode(nC)->bHide);
    EXPECT_EQ(1, pTree->EnsureNodeVisible(nB));
    host.Paint();
    // Clicks and double clicks every 15 pixels down the tree's left edge. They run hit tests and
    // collapse toggles over the self-parented node and the looped rows.
    for (int y = 5; y < 200; y += 15)
    {
        host.Click(15, y);
        host.DblClick(15, y);
    }
    EXPECT_EQ(1, pTree->DeleteNode(nB));
    // A's parent id now names no node, so its level falls back to 1.
    EXPECT_EQ(1, pTree->GetNodeLevel(nA)) << "its parent is gone";
    host.Paint();
}

TEST(TreeFaults, CollapsedChainTenThousandDeep)
{
    TestDialogHost host;
    CDuiTreeCtrlMorvel* pTree = AddTree(host, CRect(0, 0, 300, 400));
    pTree->InsertColumn(-1, L"c", -1, 0);
    // The root is inserted with TRUE and its chain is then counted as one visible row, so that
    // flag keeps it collapsed. Levels count down from it: the 10000th node is 9999 links below.
    int nRoot = pTree->InsertNode(0, L"n", L"n", TRUE, -1, 0, L"", -1, L"", 1);
    int nLast = nRoot;
    for (int i = 1; i < 10000; ++i)
        nLast = pTree->InsertNode(nLast, L"n", L"n", FALSE, -1, 0, L"", -1, L"", 1);
    EXPECT_EQ(1, pTree->GetVisibleRowCount());
    EXPECT_EQ(9999, pTree->GetNodeLevel(nLast));
    // Expanding the deepest node opens each of its ancestors, so all 10000 rows become visible.
    pTree->ExpandNode(nLast, TRUE);
    EXPECT_EQ(10000, pTree->GetVisibleRowCount());
    EXPECT_EQ(1, pTree->EnsureNodeVisible(nLast));
    host.Paint();
    pTree->ToggleNodeCollapse(nRoot);
    EXPECT_EQ(1, pTree->GetVisibleRowCount());
    host.Paint();
    // A click on the collapsed root's row opens the chain again.
    host.Click(150, 25);
    EXPECT_EQ(10000, pTree->GetVisibleRowCount());
}

// ---- removed cell controls ----------------------------------------------------------------------------------

class TreeCellControls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counter is shared by every canary, so it is reset here and checked in TearDown. Any
        // call made on a deleted canary during a test fails it.
        CanaryControl::s_nCalledDead = 0;
        pTree = AddTree(host, CRect(0, 0, 300, 400));
        pTree->InsertColumn(-1, L"c", -1, 0);
        nGroup = pTree->InsertNode(0, L"g", L"group", FALSE, -1, 0, L"", -1, L"", 1);
        nItem = pTree->InsertNode(nGroup, L"i", L"item", FALSE, -1, 0, L"", -1, L"", 0);
        // The position places the canary inside the item's cell, and the move to (120, 60) lands
        // on it.
        pCanary = new CanaryControl(nullptr, nullptr, L"100,2,160,26");
        ASSERT_EQ(1, pTree->AddNodeItemControl(nItem, 0, pCanary));
        host.Paint();
        ASSERT_TRUE(pCanary->GetVisible());
        host.Move(120, 60);  // over the canary: the tree's current child and the window's hover path
        ASSERT_EQ(pCanary, pTree->GetCurrentChild());
    }
    void TearDown() override { EXPECT_EQ(0, CanaryControl::s_nCalledDead); }

    TestDialogHost host;
    CDuiTreeCtrlMorvel* pTree = nullptr;
    int nGroup = 0, nItem = 0;
    CanaryControl* pCanary = nullptr;
};

TEST_F(TreeCellControls, DeleteNodeWhileHoveredThenMove)
{
    // The live count is read before the deletion. The node's cell controls are deleted with it,
    // and the tree then holds no current child.
    const int nAlive = CanaryControl::s_nAlive;
    pTree->DeleteNode(nItem);
    EXPECT_EQ(nAlive - 1, CanaryControl::s_nAlive);
    EXPECT_EQ(nullptr, pTree->GetCurrentChild());
    host.Move(125, 62);
    host.Click(125, 62);
    host.Paint();
}

TEST_F(TreeCellControls, ClearNodesWhileHoveredThenMove)
{
    pTree->ClearNodes();
    host.Move(125, 62);
    host.Paint();
    EXPECT_EQ(0, pTree->GetNodeCount());
}

TEST_F(TreeCellControls, ClearNodesFromTheCellButtonsOwnClick)
{
    tree_test::CallbackServices services;
    services.onHandler = [&](UINT uID, UINT uMsg) {
        // Clearing from inside the canary's own handler must not delete the canary while its click
        // is still running.
        if (uID == pCanary->GetID() && uMsg == 2)
            pTree->ClearNodes();
    };
    // Taken before the click, so the drop by one can be measured after the later move.
    const int nAlive = CanaryControl::s_nAlive;
    host.Click(120, 60);
    EXPECT_EQ(0, pTree->GetNodeCount());
    // Deleted after the click was handled, at the next entry into the tree.
    host.Move(130, 70);
    EXPECT_EQ(nAlive - 1, CanaryControl::s_nAlive);
    // Nothing is left parked once the delayed deletion has run.
    EXPECT_EQ(0u, pTree->GetParkedControlCount());
}

TEST(TreeControls, AControlAddedTwiceIsDeletedOnce)
{
    TestDialogHost host;
    CDuiTreeCtrlMorvel* pTree = AddTree(host, CRect(0, 0, 300, 400));
    pTree->InsertColumn(-1, L"a", 100, 0);
    pTree->InsertColumn(-1, L"b", -1, 0);
    int n1 = pTree->InsertNode(0, L"a", L"a", FALSE, -1, 0, L"", -1, L"", -1);
    int n2 = pTree->InsertNode(0, L"b", L"b", FALSE, -1, 0, L"", -1, L"", -1);
    auto* pProbe = new grid_test::CountedProbe(nullptr, nullptr, 7001);
    pProbe->SetPosText(L"0,0,10,10");
    const size_t nChildren = pTree->GetControls().size();
    // One probe is added to two cells: twice to n1's cell 0 and once to n2's cell 1.
    pTree->AddNodeItemControl(n1, 0, pProbe);
    pTree->AddNodeItemControl(n1, 0, pProbe);
    pTree->AddNodeItemControl(n2, 1, pProbe);
    EXPECT_EQ(nChildren + 1, pTree->GetControls().size()) << "listed once as a child";
    EXPECT_EQ(1u, pTree->GetNodeItem(n1, 0)->vecControl.size());
    // Deleting n1 deletes the probe once and also takes it out of n2's cell. The later ClearNodes
    // must not delete it a second time, so the count stays at 1.
    pTree->DeleteNode(n1);
    EXPECT_EQ(1, grid_test::CountedProbe::Deletions()[pProbe]);
    EXPECT_TRUE(pTree->GetNodeItem(n2, 1)->vecControl.empty()) << "no cell keeps a deleted control";
    pTree->ClearNodes();
    host.Paint();
    EXPECT_EQ(1, grid_test::CountedProbe::Deletions()[pProbe]);
}

TEST(TreeControls, AControlOfAnotherContainerLeavesItFirst)
{
    TestDialogHost host;
    auto* pContainer = host.Add(new mt_test::ProbeControl(nullptr, &host, 7100, CRect(300, 0, 400, 100)));
    auto* pChild = pContainer->Adopt(new mt_test::ProbeControl(nullptr, pContainer, 7101, CRect(300, 0, 320, 20)));
    CDuiTreeCtrlMorvel* pTree = AddTree(host, CRect(0, 0, 300, 400));
    pTree->InsertColumn(-1, L"c", -1, 0);
    int nId = pTree->InsertNode(0, L"n", L"n", FALSE, -1, 0, L"", -1, L"", -1);
    // Taking a control that already has a parent removes it from that container's list and makes
    // the tree its parent.
    ASSERT_EQ(1, pTree->AddNodeItemControl(nId, 0, pChild));
    EXPECT_TRUE(pContainer->GetControls().empty());
    EXPECT_EQ(pTree, pChild->GetParent());
}

// ---- scroll positions -------------------------------------------------------------------------------------

// Rows of 50 whose images (drawn from line 3 to 48) show one frame of the tree's strip.
class TreeScrolling : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The four frames are the first, middle and last colours plus black. The colour read at a
        // pixel therefore tells which kind of row is drawn there.
        strStrip = folder.Strip(L"rows.bmp", {kFirst, kMiddle, kLast, RGB(0, 0, 0)}, 40, 46);
        pTree = AddTree(host, CRect(0, 0, 300, 200));
        pTree->SetAttribute(L"image", strStrip.c_str(), FALSE);
    }
    void AddRows(int nCount)
    {
        for (int i = 0; i < nCount; ++i)
            pTree->InsertNode(0, L"r", L"", FALSE, i == 0 ? 0 : (i == nCount - 1 ? 2 : 1), 0, L"", -1, L"", 0);
    }
    void ScrollToEnd()
    {
        CDuiScrollVertical* pBar = pTree->GetVScrollBar();
        // At the end of the range the offset is rows × 50 − 200, the tree's height. For 100 rows
        // that is 5000 − 200 = 4800.
        pBar->SetScrollCurrentPos(pBar->GetScrollMaxRange());
        pTree->RepaintViaParent(TRUE);
        host.Paint();
    }

    static constexpr COLORREF kFirst = RGB(220, 0, 0);
    static constexpr COLORREF kMiddle = RGB(0, 180, 0);
    static constexpr COLORREF kLast = RGB(0, 0, 230);
    ImageFolder folder;
    std::wstring strStrip;
    TestDialogHost host;
    CDuiTreeCtrlMorvel* pTree = nullptr;
};

TEST_F(TreeScrolling, AfterAClearNewRowsShowFromTheTop)
{
    AddRows(100);
    ScrollToEnd();
    ASSERT_EQ(100 * 50 - 200, pTree->GetScrollOffset());
    pTree->ClearNodes();
    AddRows(20);
    host.Paint();
    // Clearing must reset the offset. Otherwise the 4800 would point far below 20 rows of 1000
    // pixels.
    EXPECT_EQ(0, pTree->GetScrollOffset());
    EXPECT_EQ(ToRgb(kFirst), PixelAt(host, 20, 20)) << "row 0 shows";
}

TEST_F(TreeScrolling, TenThousandRowsScrolledToTheEndShowTheLastRow)
{
    AddRows(10000);
    ScrollToEnd();
    EXPECT_EQ(10000 * 50 - 200, pTree->GetScrollOffset());
    // With offset 499800, the last row, whose top is 499950, is drawn at y 150 to 200. Its image
    // covers y 153 to 198, so y 190 is blue. Row 9998 is drawn at y 100 to 150, which makes y 140
    // green.
    EXPECT_EQ(ToRgb(kLast), PixelAt(host, 20, 190)) << "the last row at the bottom";
    EXPECT_EQ(ToRgb(kMiddle), PixelAt(host, 20, 140));
    EXPECT_EQ(9999 * 50, pTree->GetNode(pTree->GetNodeIdByRow(9999))->rcRow.top);
}

TEST_F(TreeScrolling, DeletesAndCollapsesKeepTheLastPageInView)
{
    AddRows(100);
    ScrollToEnd();
    // 90 deletions from the top leave 10 rows of 500 pixels. The offset must shrink from 4800 to
    // 500 − 200 = 300.
    for (int i = 0; i < 90; ++i)
        pTree->DeleteNode(pTree->GetNodeIdByRow(0));
    host.Paint();
    EXPECT_EQ(10 * 50 - 200, pTree->GetScrollOffset());
    EXPECT_EQ(ToRgb(kLast), PixelAt(host, 20, 190));
}

// ---- cells without room and bad sizes ------------------------------------------------------------------------

TEST(TreeDrawing, ACellWithoutRoomLeavesTheNextCellUntouched)
{
    ImageFolder folder;
    ProductImages images(folder);
    TestDialogHost host;
    CDuiTreeCtrlMorvel* pTree = AddTreeWithImages(host, CRect(0, 0, 300, 200), images, false);
    pTree->SetAttribute(L"crtext", L"0,0,0", FALSE);
    pTree->SetAttribute(L"crhover", L"0,0,0", FALSE);
    pTree->InsertColumn(-1, L"narrow", 20, 0);
    pTree->InsertColumn(-1, L"rest", -1, 0);
    int nId = pTree->InsertNode(0, L"n", L"", FALSE, -1, 0, L"", -1, L"", 1);
    // With the check box at x 2 and the text start after it, the 20-wide first cell has no width
    // left for its title.
    pTree->SetNodeCheckBoxPosX(nId, 2);
    // Check box and text start leave cell 0 (20 wide) no room for its long title.
    pTree->SetNodeItem(nId, 0, L"一个很长很长很长很长很长的标题，远远超出二十个像素的宽度", L"", FALSE, -1, 0, L"");
    host.Paint();
    EXPECT_TRUE(pTree->GetNodeItem(nId, 0)->bNeedTitleTip) << "a cell without room still marks its cut title";
    // The second cell has an empty title, so each pixel of the first row from x 30 on should equal
    // this background sample.
    const tree_test::Rgb background = PixelAt(host, 250, 45);
    int nTouched = 0;
    for (int y = 0; y < 50; ++y)
    {
        for (int x = 30; x < 290; ++x)
            nTouched += PixelAt(host, x, y) != background;
    }
    EXPECT_EQ(0, nTouched) << "pixels of the next cell changed";
}

TEST(TreeDrawing, HoverFillNeedsItsPositionFields)
{
    TestDialogHost host;
    CDuiTreeCtrlMorvel* pTree = AddTree(host, CRect(0, 0, 300, 200));
    // A red row hover fill that is only drawn once the node has both a fill x and a width.
    pTree->SetAttribute(L"crrowhover", L"255,0,0", FALSE);
    pTree->InsertColumn(-1, L"c", -1, 0);
    int nId = pTree->InsertNode(0, L"n", L"", FALSE, -1, 0, L"", -1, L"", -1);
    host.Paint();
    EXPECT_NE(tree_test::Rgb({255, 0, 0}), PixelAt(host, 100, 25)) << "fill x and width left at -1";
    // A fill from x 0 that is 200 wide covers x 100 and stops before x 250.
    pTree->SetNodeHoverColorPosX(nId, 0);
    pTree->SetNodeHoverColorWidth(nId, 200);
    pTree->RepaintViaParent(TRUE);
    host.Paint();
    EXPECT_EQ(tree_test::Rgb({255, 0, 0}), PixelAt(host, 100, 25)) << "row 0 is hovered before the first move";
    EXPECT_NE(tree_test::Rgb({255, 0, 0}), PixelAt(host, 250, 25));
}

TEST(TreeDrawing, NarrowerThanItsBarMakesNoBitmap)
{
    TestDialogHost host;
    // A tree only 5 pixels wide must paint without making a cache bitmap and without rendering.
    CDuiTreeCtrlMorvel* pTree = AddTree(host, CRect(0, 0, 5, 200));
    pTree->InsertColumn(-1, L"c", -1, 0);
    pTree->InsertNode(0, L"n", L"title", FALSE, -1, 0, L"", -1, L"", 1);
    host.Paint();
    EXPECT_EQ(CSize(0, 0), pTree->GetCacheSize());
    EXPECT_EQ(0, pTree->GetRenderCount());
}

}  // namespace
