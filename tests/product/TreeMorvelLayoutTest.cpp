// Result tree: 20,000 seeded steps of inserts (under existing, absent and future parents), deletes,
// collapses, expands, scrolls into view and clears. After every step the tree's row, check and cell
// rectangles, hidden flags, levels and scroll range equal those of a plain full layout written here
// from the description, with one change: walks along parent links stop when they come back to a node
// they passed, so looping links end.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <unordered_map>
#include <string>
#include <vector>

#include "ProductFixtures.h"
#include "framework/controls/DuiScrollVertical.h"

using mt_test::TestDialogHost;
using namespace product_test;

namespace {

// Checks the result tree's incremental layout against a full layout recomputed from scratch after
// each random step. ReferenceLayout snapshots the node list in row order and indexes ids and child
// lists; Compute marks hidden nodes, derives levels and stacks the visible rows top to bottom.
// Difference walks the tree in the same order and reports the first node, row count or scroll bar
// value that disagrees. The test drives a fixed-seed generator through inserts, deletes,
// collapses, expands, scrolls into view, clicks and clears, asserting no difference after each
// one.
const int kWidth = 300, kHeight = 400, kScrollWidth = 8;
// Width of one toggle column per level, the check box size at level 0 and the smaller size below
// it.
const int kToggle = 12, kCheck = 16, kSmallCheck = 12;
// Row heights by level; any level past 2 uses the last entry, which the test sets through
// level2-row-height.
const int kHeights[3] = {50, 30, 24};

struct Expected
{
    bool bHidden = false;
    int nLevel = 0;
    CRect rcRow;
    CRect rcCheck;
    bool bCheckKnown = false;
    int nCell0Left = INT_MIN;  // INT_MIN: the layout leaves it as it was
};

// The layout as described, over the tree's current node list.
class ReferenceLayout
{
public:
    // Rows are taken in row order so an index here is also the row Difference reads; children are
    // grouped under any parent id, including 0 and ids that name no node.
    explicit ReferenceLayout(CDuiTreeCtrlMorvel& tree)
    {
        for (int i = 0; i < tree.GetNodeCount(); ++i)
            m_vecNodes.push_back(tree.GetNode(tree.GetNodeIdByRow(i)));
        for (size_t i = 0; i < m_vecNodes.size(); ++i)
        {
            m_mapIndex[m_vecNodes[i]->nId] = static_cast<int>(i);
            m_mapChildren[m_vecNodes[i]->nParentId].push_back(static_cast<int>(i));
        }
        // Stamps start at 0 and every walk bumps m_nStamp first, so no node counts as passed when
        // a walk begins.
        m_vecStamp.assign(m_vecNodes.size(), 0);
    }

    // Steps up the parent chain until a parent id of 0, one that names no node, or a node the walk
    // already passed.
    int Level(int i) const
    {
        ++m_nStamp;
        m_vecStamp[static_cast<size_t>(i)] = m_nStamp;
        // One level is counted per parent link even when the parent is absent, so a node under
        // 99999 is level 1. In a loop A→B→A starting at A, the walk reaches B (level 1), finds A
        // stamped, and stops at level 2.
        int nLevel = 0;
        const TreeNodeRecord* pNode = m_vecNodes[static_cast<size_t>(i)];
        while (pNode->nParentId != 0)
        {
            ++nLevel;
            auto it = m_mapIndex.find(pNode->nParentId);
            if (it == m_mapIndex.end() || m_vecStamp[static_cast<size_t>(it->second)] == m_nStamp)
                break;
            m_vecStamp[static_cast<size_t>(it->second)] = m_nStamp;
            pNode = m_vecNodes[static_cast<size_t>(it->second)];
        }
        return nLevel;
    }

    std::vector<Expected> Compute(int& nTotal) const
    {
        const size_t n = m_vecNodes.size();
        std::vector<Expected> vecExpected(n);
        // Every collapsed node hides what lies below it along the child links.
        for (size_t i = 0; i < n; ++i)
        {
            if (!m_vecNodes[i]->bCollapse)
                continue;
            // The collapsed node is stamped but not hidden by its own walk; if its child links
            // lead back to it, it is marked hidden yet not walked again.
            ++m_nStamp;
            m_vecStamp[i] = m_nStamp;
            std::vector<int> pending{static_cast<int>(i)};
            while (!pending.empty())
            {
                int nParent = pending.back();
                pending.pop_back();
                auto it = m_mapChildren.find(m_vecNodes[static_cast<size_t>(nParent)]->nId);
                if (it == m_mapChildren.end())
                    continue;
                for (int nChild : it->second)
                {
                    vecExpected[static_cast<size_t>(nChild)].bHidden = true;
                    if (m_vecStamp[static_cast<size_t>(nChild)] != m_nStamp)
                    {
                        m_vecStamp[static_cast<size_t>(nChild)] = m_nStamp;
                        pending.push_back(nChild);
                    }
                }
            }
        }
        // Only visible rows advance y; hidden nodes keep just their level.
        int y = 0;
        for (size_t i = 0; i < n; ++i)
        {
            Expected& e = vecExpected[i];
            const TreeNodeRecord& node = *m_vecNodes[i];
            e.nLevel = Level(static_cast<int>(i));
            if (e.bHidden)
                continue;
            int h = kHeights[std::min(e.nLevel, 2)];
            // Rows span the width less the scroll bar's, whether or not the bar shows.
            e.rcRow = CRect(0, y, kWidth - kScrollWidth, y + h);
            bool bHasChildren = m_mapChildren.count(node.nId) != 0;
            // Indent is one toggle width per level plus one more for a node with children, e.g.
            // level 1 with children gives 24.
            int g = e.nLevel * kToggle + (bHasChildren ? kToggle : 0);
            e.bCheckKnown = true;
            if (node.nCheck != -1)
            {
                int nBox = e.nLevel == 0 ? kCheck : kSmallCheck;
                // Level 0 boxes sit at the node's own box X; deeper ones at g + 15 * level - 5,
                // e.g. a childless level-1 node gives 12 + 15 - 5 = 22, so x 22..34.
                int nLeft = e.nLevel == 0 ? node.nCheckBoxPosX : g + 15 * e.nLevel - 5;
                // A row shorter than twice the box centres it plus one; otherwise the box sits 3
                // down, e.g. 50 high with a 16 box gives y 3..19.
                int v = h < 2 * nBox ? (h - nBox) / 2 + 1 : 3;
                e.rcCheck = CRect(nLeft, y + v, nLeft + nBox, y + v + nBox);
            }
            // Only parents with cells get an expected first-cell edge, e.g. 12 at level 0; other
            // nodes stay at INT_MIN and go unchecked.
            if (bHasChildren && !node.vecItems.empty())
                e.nCell0Left = (e.nLevel + 1) * kToggle;
            y += h;
        }
        // The sum of visible row heights is the expected scroll range.
        nTotal = y;
        return vecExpected;
    }

private:
    std::vector<const TreeNodeRecord*> m_vecNodes;
    std::unordered_map<int, int> m_mapIndex;
    std::unordered_map<int, std::vector<int>> m_mapChildren;
    // Marks of the walk under way (a node carrying the current stamp was passed).
    mutable std::vector<int> m_vecStamp;
    mutable int m_nStamp = 0;
};

// Compares every node; returns the first difference, empty when none.
std::string Difference(CDuiTreeCtrlMorvel& tree)
{
    ReferenceLayout reference(tree);
    int nTotal = 0;
    std::vector<Expected> vecExpected = reference.Compute(nTotal);
    int nVisible = 0;
    for (int i = 0; i < tree.GetNodeCount(); ++i)
    {
        const TreeNodeRecord& node = *tree.GetNode(tree.GetNodeIdByRow(i));
        const Expected& e = vecExpected[static_cast<size_t>(i)];
        std::string strWhere = "node " + std::to_string(node.nId) + " at row " + std::to_string(i) + ": ";
        if (node.bHide != static_cast<BOOL>(e.bHidden))
            return strWhere + "hidden flag";
        if (tree.GetNodeLevel(node.nId) != e.nLevel)
            return strWhere + "level " + std::to_string(tree.GetNodeLevel(node.nId)) + " expected " +
                   std::to_string(e.nLevel);
        if (e.bHidden)
            continue;
        ++nVisible;
        if (node.rcRow != e.rcRow)
            return strWhere + "row rectangle";
        // Either both check rectangles are empty or they are equal.
        if (node.rcCheck.IsRectEmpty() != e.rcCheck.IsRectEmpty() ||
            (!e.rcCheck.IsRectEmpty() && node.rcCheck != e.rcCheck))
            return strWhere + "check rectangle";
        for (size_t k = 0; k < node.vecItems.size(); ++k)
        {
            const CRect& rc = node.vecItems[k].rc;
            // Every cell must share its row's top and bottom; horizontal edges are checked only
            // for the first cell of a parent.
            if (rc.top != e.rcRow.top || rc.bottom != e.rcRow.bottom)
                return strWhere + "cell " + std::to_string(k) + " rows";
        }
        if (e.nCell0Left != INT_MIN && node.vecItems[0].rc.left != e.nCell0Left)
            return strWhere + "first cell's left edge";
    }
    if (tree.GetVisibleRowCount() != nVisible)
        return "visible row count";
    CDuiScrollVertical* pBar = tree.GetVScrollBar();
    if (pBar->GetScrollMaxRange() != nTotal)
        return "scroll range " + std::to_string(pBar->GetScrollMaxRange()) + " expected " + std::to_string(nTotal);
    // The bar shows exactly when the rows are taller than the 400-pixel control.
    if ((pBar->GetVisible() != FALSE) != (kHeight < nTotal))
        return "scroll bar visibility";
    if (pBar->GetScrollCurrentPos() < 0 || pBar->GetScrollCurrentPos() > nTotal)
        return "scroll position outside the range";
    return std::string();
}

TEST(TreeLayout, IncrementalLayoutEqualsFullLayoutOverSeededSteps)
{
    ImageFolder folder;
    ProductImages images(folder);
    TestDialogHost host;
    CDuiTreeCtrlMorvel* pTree = AddTreeWithImages(host, CRect(0, 0, kWidth, kHeight), images, true);
    // Makes level-2 rows 24 high to match kHeights[2].
    pTree->SetAttribute(L"level2-row-height", L"24", FALSE);
    pTree->InsertColumn(-1, L"a", 120, 0);
    pTree->InsertColumn(-1, L"b", -1, 0);

    // A fixed seed makes the run repeatable, so the step number in a failure reproduces it.
    std::mt19937 random(20240611);
    auto pick = [&](int n) {
        return static_cast<int>(random() % static_cast<unsigned>(n));
    };
    auto anyId = [&]() {
        return pTree->GetNodeIdByRow(pick(pTree->GetNodeCount()));
    };
    std::map<std::string, int> counts;
    const int kSteps = 20000;
    for (int nStep = 0; nStep < kSteps; ++nStep)
    {
        const int n = pTree->GetNodeCount();
        int nOp = pick(100);
        if (n > 120)
            nOp = 50;  // a delete keeps the list small enough for the plain layout
        std::string strOp;
        // An empty tree always takes this branch, so anyId and pick never get a count of 0.
        if (nOp < 42 || n == 0)
        {
            int nParent = 0;
            int nKind = pick(20);
            // Of 20 kinds: 14 under an existing node (only when there is one; on an empty tree
            // they fall to the top), 2 at the top, 2 under a future id that later inserts may
            // take, 2 under 99999 or an older id that may be live or deleted.
            if (n > 0 && nKind < 14)
                nParent = anyId(), strOp = "insert under a node";
            else if (nKind < 16)
                strOp = "insert at the top";
            else if (nKind < 18)
                nParent = pTree->GetNextNodeId() + pick(3), strOp = "insert under a future id";
            else
                nParent = pick(2) ? 99999 : std::max(1, pTree->GetNextNodeId() - 1 - pick(50)), strOp = "insert under an absent or old id";
            // Check state -1, 0 or 1, where -1 means no box; one insert in eight starts collapsed.
            int nCheck = pick(3) - 1;
            int nId = pTree->InsertNode(nParent, L"n", pick(2) ? L"title" : L"", pick(8) == 0, -1, 0, L"", -1, L"",
                                        nCheck);
            // One insert in three moves its box to an X of 0..39, which only level-0 layout uses.
            if (pick(3) == 0)
                pTree->SetNodeCheckBoxPosX(nId, pick(40));
        }
        else if (nOp < 60)
        {
            strOp = "delete";
            pTree->DeleteNode(anyId());
        }
        else if (nOp < 75)
        {
            strOp = "toggle";
            pTree->ToggleNodeCollapse(anyId());
        }
        else if (nOp < 88)
        {
            strOp = "expand";
            pTree->ExpandNode(anyId(), pick(2));
        }
        else if (nOp < 95)
        {
            strOp = "ensure visible";
            pTree->EnsureNodeVisible(anyId());
        }
        else if (nOp < 99 || pick(4) != 0)
        {
            strOp = "paint and click";
            host.Paint();
            host.Click(pick(kWidth), pick(kHeight));
        }
        else
        {
            strOp = "clear";
            pTree->ClearNodes();
        }
        ++counts[strOp];
        std::string strDifference = Difference(*pTree);
        ASSERT_EQ("", strDifference) << "after step " << nStep << " (" << strOp << ")";
    }
    for (const auto& count : counts)
        std::printf("%s: %d\n", count.first.c_str(), count.second);
    // These floors confirm the rarer branches actually ran often enough to matter.
    EXPECT_GT(counts["insert under a future id"], 100);
    EXPECT_GT(counts["clear"], 20);
    EXPECT_GT(counts["delete"], 2000);
}

}  // namespace
