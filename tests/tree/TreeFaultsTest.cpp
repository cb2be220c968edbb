// The tree's mended faults: cell controls removed while in use (F1), a row height of 0 (F2), parent
// links that loop or nest very deep (F3), and the scroll position past the rows (F4).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "TreeFixtures.h"
#include "framework/DuiSystem.h"

using mt_test::TestDialogHost;
using namespace tree_test;

namespace {

// A 400 x 300 tree rectangle, used by every test in this file.
const CRect kTreeRect(0, 0, 400, 300);

// A tree with one node A whose first cell holds a canary at (10, 6) - (60, 26), painted.
struct CanaryTree
{
    CanaryTree()
    {
        // Rows are 30 pixels tall and there is a single column. The paint at the end lays the
        // canary out and makes it visible, which the tests assume.
        pTree = AddTree(host, kTreeRect, 30);
        pTree->InsertColumn(-1, L"c", -1, 0);
        nNode = pTree->InsertNode(0, L"A", L"a", FALSE, -1, 0, L"", -1, L"", -1);
        pCanary = new CanaryControl(nullptr, nullptr, L"10,5,60,25");
        pCanary->SetName(L"canary");
        pTree->AddNodeItemControl(nNode, 0, pCanary);
        host.Paint();
    }
    // The dead-call count is static. Resetting it here keeps one test's dead calls out of the
    // next.
    ~CanaryTree() { CanaryControl::s_nCalledDead = 0; }

    TestDialogHost host;
    CDuiTreeCtrl* pTree = nullptr;
    CanaryControl* pCanary = nullptr;
    int nNode = 0;
};

struct RemovalCase
{
    const char* pszName;
    // Removes the canary from the tree in one of four ways.
    std::function<void(CanaryTree&)> remove;
};

void PrintTo(const RemovalCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class TreeF1Removal : public ::testing::TestWithParam<RemovalCase>
{
};

}  // namespace

TEST_P(TreeF1Removal, HoveredCellControlRemovedThenTheMouseMoves)
{
    CanaryTree t;
    ASSERT_TRUE(t.pCanary->GetVisible());
    // Hovering over the canary makes it the tree's current child, which is the pointer that
    // removal must clear.
    t.host.Move(30, 15);
    ASSERT_EQ(t.pCanary, t.pTree->GetCurrentChild()) << "the canary is the tree's current child";
    // The live count is shared by all tests, so only the change across the removal is checked.
    int nAlive = CanaryControl::s_nAlive;

    // Each removal must delete the canary, dropping the live count by one, and clear the current
    // child. The move, click and paint that follow must not call the dead canary.
    GetParam().remove(t);
    EXPECT_EQ(nAlive - 1, CanaryControl::s_nAlive);
    EXPECT_EQ(nullptr, t.pTree->GetCurrentChild());
    t.host.Move(31, 16);
    t.host.Click(32, 16);
    t.host.Paint();
    EXPECT_EQ(0, CanaryControl::s_nCalledDead);
}

INSTANTIATE_TEST_SUITE_P(
    Removals, TreeF1Removal,
    ::testing::Values(RemovalCase{"DeleteNode", [](CanaryTree& t) {
                                      t.pTree->DeleteNode(t.nNode);
                                  }},
                      RemovalCase{"ClearNodes", [](CanaryTree& t) {
                                      t.pTree->ClearNodes();
                                  }},
                      RemovalCase{"RemoveControl", [](CanaryTree& t) {
                                      t.pTree->RemoveControl(t.pCanary);
                                  }},
                      RemovalCase{"RemoveControlByName", [](CanaryTree& t) {
                                      t.pTree->RemoveControlByName(t.pCanary->GetID(), L"canary");
                                  }}),
    [](const ::testing::TestParamInfo<RemovalCase>& info) { return std::string(info.param.pszName); });

TEST(TreeF1, ClearNodesFromTheClickOfACellButton)
{
    CanaryTree t;
    CallbackServices services;
    int nCleared = 0;
    // The canary's own release sends MSG_BUTTON_UP, and the callback clears the whole tree while
    // that release is still running.
    services.onHandler = [&](UINT, UINT uMsg) {
        if (uMsg == MSG_BUTTON_UP)
        {
            ++nCleared;
            t.pTree->ClearNodes();
        }
    };
    int nAlive = CanaryControl::s_nAlive;
    t.host.Click(30, 15);
    // The tree is empty, but the canary has only been parked, not deleted, so the live count is
    // unchanged. The canary's second Check after sending did not fire either.
    ASSERT_EQ(1, nCleared);
    EXPECT_EQ(0, t.pTree->GetNodeCount());
    EXPECT_EQ(1u, t.pTree->GetParkedControlCount()) << "still running its release: parked, not deleted";
    EXPECT_EQ(nAlive, CanaryControl::s_nAlive);
    EXPECT_EQ(0, CanaryControl::s_nCalledDead);

    // The next mouse move deletes the parked control, and the live count drops by one. Painting
    // and ticking afterwards find nothing dead to call.
    t.host.Move(35, 15);
    EXPECT_EQ(0u, t.pTree->GetParkedControlCount());
    EXPECT_EQ(nAlive - 1, CanaryControl::s_nAlive);
    t.host.Paint();
    t.pTree->TickAll();
    EXPECT_EQ(0, CanaryControl::s_nCalledDead);
}

TEST(TreeF1, TextButtonInACellThatClearsTheTree)
{
    TestDialogHost host;
    CControlBase* pButton = DuiSystem::Instance()->CreateControlFromTag(L"textbtn", nullptr, nullptr);
    // The test is skipped when the "textbtn" tag is not registered.
    if (!pButton)
        GTEST_SKIP() << "no \"textbtn\" in this build";
    CDuiTreeCtrl* pTree = AddTree(host, kTreeRect, 30);
    pTree->InsertColumn(-1, L"c", -1, 0);
    int nNode = pTree->InsertNode(0, L"A", L"", FALSE, -1, 0, L"", -1, L"", -1);
    pButton->SetAttribute(L"title", L"clear", FALSE);
    pButton->SetPosText(L"10,5,80,25");
    pTree->AddNodeItemControl(nNode, 0, pButton);
    host.Paint();
    CallbackServices services;
    // A real text button clears the tree from its own click, like the canary above.
    services.onHandler = [&](UINT, UINT uMsg) {
        if (uMsg == MSG_BUTTON_UP)
            pTree->ClearNodes();
    };
    host.Click(30, 15);
    // Another move after the clear must leave no control parked. The final paint exercises the
    // emptied tree.
    EXPECT_EQ(0, pTree->GetNodeCount());
    host.Move(40, 15);
    EXPECT_EQ(0u, pTree->GetParkedControlCount());
    host.Paint();
}

// ---- F2 ---------------------------------------------------------------------------------------------------

TEST(TreeF2, RowHeightBelowOneIsRefused)
{
    // A check image is loaded, so the row-height rule can be seen in where the box is drawn.
    ImageFolder folder;
    TreeImages images(folder);
    TestDialogHost host;
    CDuiTreeCtrl* pTree = AddTree(host, kTreeRect, 30);
    ASSERT_TRUE(pTree->SetCheckImageFromFile(images.strCheck.c_str()));
    // Zero, a negative number and text are each refused with E_FAIL. The row height stays at 30.
    for (const wchar_t* pszBad : {L"0", L"-3", L"none"})
    {
        EXPECT_EQ(E_FAIL, pTree->SetAttribute(L"row-height", pszBad, TRUE)) << mt_test::Narrow(pszBad);
        EXPECT_EQ(30, pTree->GetRowHeight());
    }
    // Forty is accepted, returning 1. A later 0 is still refused and keeps 40.
    EXPECT_EQ(1, pTree->SetAttribute(L"row-height", L"40", TRUE));
    EXPECT_EQ(E_FAIL, pTree->SetAttribute(L"row-height", L"0", TRUE));
    for (int i = 0; i < 3; ++i)
        pTree->InsertNode(0, L"n", L"", FALSE, -1, 0, L"", -1, L"", 0);
    host.Paint();
    // Rows of 40, at least twice the box: the third row's box is 3 pixels below its top at 80.
    EXPECT_EQ(ToRgb(TreeImages::kUnchecked), PixelAt(host, 8, 80 + 3 + 8));
    // Three rows of 40 take 120 pixels, which fit in the 300-pixel tree. Node 3 can be made
    // visible, and the wheel has nothing to scroll.
    EXPECT_EQ(1, pTree->EnsureNodeVisible(3));
    EXPECT_FALSE(host.Wheel(100, 50, true));
}

// ---- F3 ---------------------------------------------------------------------------------------------------

namespace {

// Every walk over the parent links, then a paint.
void WalkEverything(TestDialogHost& host, CDuiTreeCtrl& tree, int nId)
{
    // Each of these calls walks parent links. With looping links, every one must still return.
    tree.LayoutRows();
    tree.GetNodeLevel(nId);
    tree.GetLastDescendantIndex(nId);
    tree.ExpandNode(nId, TRUE);
    tree.ToggleNodeCollapse(nId);
    tree.EnsureNodeVisible(nId);
    tree.InsertNode(nId, L"child", L"", FALSE, -1, 0, L"", -1, L"", -1);
    host.Paint();
}

}  // namespace

TEST(TreeF3, SelfParentAndFutureIdCycleEnd)
{
    TestDialogHost host;
    CDuiTreeCtrl* pTree = AddTree(host, kTreeRect, 30);

    // The record is given the id that comes next, and its parent is set to that same id, so the
    // node is its own parent.
    int nSelf = pTree->GetNextNodeId();
    TreeNodeRecord self;
    self.bCollapse = TRUE;
    ASSERT_EQ(nSelf, pTree->AddNodeRecord(nSelf, self));
    EXPECT_EQ(nSelf, pTree->GetParentId(nSelf));
    WalkEverything(host, *pTree, nSelf);

    int nFirst = pTree->GetNextNodeId();
    // Node a is given the parent id nFirst + 1 before any node has that id. Node b then gets that
    // id and names a as its parent, which closes a two-node loop.
    int a = pTree->InsertNode(nFirst + 1, L"a", L"", TRUE, -1, 0, L"", -1, L"", -1);
    int b = pTree->InsertNode(a, L"b", L"", TRUE, -1, 0, L"", -1, L"", -1);
    ASSERT_EQ(nFirst + 1, b) << "a names b before b exists: a loop";
    WalkEverything(host, *pTree, a);
    WalkEverything(host, *pTree, b);
    // The level must be bounded by the node count, even though the links loop.
    EXPECT_LT(pTree->GetNodeLevel(a), pTree->GetNodeCount());
}

TEST(TreeF3, CollapsedChainTenThousandDeep)
{
    const int kDepth = 10000;
    TestDialogHost host;
    CDuiTreeCtrl* pTree = AddTree(host, kTreeRect, 30);
    // Every node is inserted collapsed, so the 10000-node chain shows only the root.
    int nRoot = pTree->InsertNode(0, L"root", L"", TRUE, -1, 0, L"", -1, L"", -1);
    int nLast = nRoot;
    for (int i = 1; i < kDepth; ++i)
        nLast = pTree->InsertNode(nLast, L"n", L"", TRUE, -1, 0, L"", -1, L"", -1);
    EXPECT_EQ(1, pTree->GetVisibleRowCount());
    // The last node sits at level 9999, and it is also the root's last descendant, at index 9999.
    EXPECT_EQ(kDepth - 1, pTree->GetNodeLevel(nLast));
    EXPECT_EQ(kDepth - 1, pTree->GetLastDescendantIndex(nRoot));
    host.Paint();
    // Making the deepest node visible expands every ancestor, which shows all 10000 rows.
    // Collapsing the root brings it back to one.
    EXPECT_EQ(1, pTree->EnsureNodeVisible(nLast));
    EXPECT_EQ(kDepth, pTree->GetVisibleRowCount());
    pTree->ExpandNode(nRoot, FALSE);
    EXPECT_EQ(1, pTree->GetVisibleRowCount());
    host.Paint();
}

// ---- F4 ---------------------------------------------------------------------------------------------------

namespace {

class TreeF4 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The check image is loaded so that each row's box can be found by its colour.
        m_pTree = AddTree(m_host, kTreeRect, 30);
        ASSERT_TRUE(m_pTree->SetCheckImageFromFile(m_images.strCheck.c_str()));
    }
    // Adds a node under nParent. Its last argument is 1, and the tests below expect such rows to
    // show the checked box frame.
    int Add(int nParent)
    {
        return m_pTree->InsertNode(nParent, L"n", L"", FALSE, -1, 0, L"", -1, L"", 1);
    }
    void ScrollToEnd()
    {
        m_host.Paint();
        // Wheels down until the wheel is refused or the position reaches the maximum range, then
        // checks that the view actually scrolled.
        while (m_host.Wheel(200, 100, true) && m_pTree->GetVScrollBar()->GetScrollCurrentPos() <
                                                   m_pTree->GetVScrollBar()->GetScrollMaxRange())
        {
        }
        m_host.Paint();
        ASSERT_GT(m_pTree->GetScrollOffset(), 0);
    }
    // Row 0 is at the top: its check box (hovered, checked) is drawn there.
    void ExpectRowZeroAtTheTop()
    {
        m_host.Paint();
        EXPECT_EQ(0, m_pTree->GetScrollOffset());
        EXPECT_EQ(0, m_pTree->GetFirstViewRow());
        // Pixel (8, 16) lies inside row 0's box, which shows the hovered, checked frame.
        EXPECT_EQ(Rgb({0, 255, 0}), PixelAt(m_host, 8, 16));
    }

    ImageFolder m_folder;
    TreeImages m_images{m_folder};
    TestDialogHost m_host;
    CDuiTreeCtrl* m_pTree = nullptr;
};

}  // namespace

TEST_F(TreeF4, ClearNodesThenTwentyRows)
{
    for (int i = 0; i < 100; ++i)
        Add(0);
    ScrollToEnd();
    // Clearing the tree after scrolling to the end must reset the position. Twenty rows take 600
    // pixels, still more than the 300 on screen, yet row 0 must be at the top.
    m_pTree->ClearNodes();
    for (int i = 0; i < 20; ++i)
        Add(0);
    ExpectRowZeroAtTheTop();
}

TEST_F(TreeF4, CollapseLeavesTheLastPageInView)
{
    // Two groups of 100 children each give 202 rows.
    int nFirstGroup = Add(0);
    for (int i = 0; i < 100; ++i)
        Add(nFirstGroup);
    int nSecondGroup = Add(0);
    for (int i = 0; i < 100; ++i)
        Add(nSecondGroup);
    ScrollToEnd();
    // Collapsing the second group while at the end leaves 102 rows. The offset becomes 3060 - 300
    // = 2760, the last page.
    m_pTree->ToggleNodeCollapse(nSecondGroup);
    m_host.Paint();
    // 102 rows are left: the view ends with the second group's row.
    EXPECT_EQ(102 * 30 - kTreeRect.Height(), m_pTree->GetScrollOffset());
    // The second group's row is row 101: 3030 - 2760 + 16 = 286, inside its box.
    EXPECT_EQ(ToRgb(TreeImages::kChecked), PixelAt(m_host, 8, 101 * 30 - m_pTree->GetScrollOffset() + 16));
}

TEST_F(TreeF4, EnsureNodeVisibleCountsRowsOnTheScreen)
{
    // The group is inserted collapsed, so its 40 children take no rows on screen.
    int nGroup = m_pTree->InsertNode(0, L"g", L"", TRUE, -1, 0, L"", -1, L"", 1);
    for (int i = 0; i < 40; ++i)
        Add(nGroup);
    int nTarget = 0;
    for (int i = 0; i < 30; ++i)
    {
        int nId = Add(0);
        // The eleventh top-level node: array index 51, but visible row 11.
        if (i == 10)
            nTarget = nId;
    }
    m_host.Paint();
    ASSERT_EQ(1, m_pTree->EnsureNodeVisible(nTarget));
    EXPECT_TRUE(m_pTree->GetNode(nGroup)->bCollapse) << "only the target's ancestors are expanded";
    m_host.Paint();
    // Visible row 11 (array index 51): fully inside the tree.
    int nTop = 11 * 30 - m_pTree->GetScrollOffset();
    EXPECT_GE(nTop, 0);
    EXPECT_LE(nTop + 30, kTreeRect.Height());
}
