// Result tree: clicks and the check cascade, double clicks, moves, the wheel, link presses, tool tips
// and the hover row under cell buttons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "CellButtonHover.h"
#include "ProbeControl.h"
#include "ProductFixtures.h"
#include "RecordingActionServices.h"
#include "framework/controls/DuiScrollVertical.h"

using mt_test::TestDialogHost;
using namespace product_test;

namespace {

// A group (id 1) with three items (ids 2, 3, 4) in a 300 x 400 tree: the group's row is 0..50 with
// its box at x 10..26, y 3..19; the items' rows are 30 high from y 50 with boxes at x 10..22.
class TreeInput : public ::testing::Test
{
protected:
    void Build(int nGroupCheck, BOOL bCollapsed, std::vector<int> vecItemChecks)
    {
        pTree = AddTreeWithImages(host, CRect(0, 0, 300, 400), images, false);
        pTree->InsertColumn(-1, L"c", -1, 0);
        nGroup = pTree->InsertNode(0, L"g", L"group", bCollapsed, -1, 0, L"", -1, L"", nGroupCheck);
        pTree->SetNodeCheckBoxPosX(nGroup, 10);
        for (int nCheck : vecItemChecks)
            pTree->InsertNode(nGroup, L"i", L"item", FALSE, -1, 0, L"", -1, L"", nCheck);
        host.Paint();
        host.messages.clear();
        host.updates.clear();
    }
    std::vector<int> Checks() const
    {
        std::vector<int> vecChecks;
        for (int i = 0; i < pTree->GetNodeCount(); ++i)
            vecChecks.push_back(pTree->GetNodeCheck(pTree->GetNodeIdByRow(i)));
        return vecChecks;
    }

    ImageFolder folder;
    ProductImages images{folder};
    TestDialogHost host;
    CDuiTreeCtrlMorvel* pTree = nullptr;
    int nGroup = 0;
};

struct ClickCase
{
    const char* pszName;
    int nGroupCheck;
    BOOL bCollapsed;
    std::vector<int> vecItemChecks;
    POINT ptClick;
    const char* pszCodes;  // codes 2 and 4 the click sent
    std::vector<int> vecChecksAfter;
    BOOL bCollapsedAfter;
};

class TreeClicks : public TreeInput, public ::testing::WithParamInterface<ClickCase>
{
};

TEST_P(TreeClicks, CodesAndStates)
{
    const ClickCase& c = GetParam();
    Build(c.nGroupCheck, c.bCollapsed, c.vecItemChecks);
    host.Click(c.ptClick.x, c.ptClick.y);
    EXPECT_EQ(std::string(c.pszCodes), Codes(host, {2, 4}));
    EXPECT_EQ(c.vecChecksAfter, Checks());
    EXPECT_EQ(c.bCollapsedAfter, pTree->GetNode(nGroup)->bCollapse);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TreeClicks,
    ::testing::Values(
        ClickCase{"GroupBoxSetsEveryItem", 1, FALSE, {1, 0, 1}, {15, 10}, "4(1,0) 4(2,0) 4(3,0) 4(4,0) 2(0,0)", {0, 0, 0, 0}, FALSE},
        ClickCase{"CollapsedGroupRowExpandsAndStillCascades", 1, TRUE, {0, 0, 0}, {150, 25}, "4(2,1) 4(3,1) 4(4,1) 2(0,0)", {1, 1, 1, 1}, FALSE},
        ClickCase{"GroupRowCollapsesAndCascadesTheSameState", 0, FALSE, {1, 0, 1}, {150, 25}, "4(2,0) 4(3,0) 4(4,0) 2(0,0)", {0, 0, 0, 0}, TRUE},
        ClickCase{"LeafRowChecksItself", 1, FALSE, {0, 0, 0}, {150, 65}, "4(2,1) 2(0,0)", {1, 1, 0, 0}, FALSE},
        ClickCase{"LeafBoxUnchecksItself", 1, FALSE, {1, 1, 1}, {15, 85}, "4(3,0) 2(0,0)", {1, 1, 0, 1}, FALSE},
        // A group without a check box has no state to hand down: its items keep their boxes and
        // hear nothing.
        ClickCase{"GroupWithoutBoxLeavesItemBoxesAlone", -1, FALSE, {0, 1, 0}, {150, 25}, "2(0,0)", {-1, 0, 1, 0}, TRUE},
        ClickCase{"LeafWithoutBoxOnlyReportsTheRelease", 1, FALSE, {-1, 0, 0}, {150, 65}, "2(0,0)", {1, -1, 0, 0}, FALSE},
        ClickCase{"ReleaseBelowTheRowsSaysNothing", 1, FALSE, {0, 0, 0}, {150, 300}, "", {1, 0, 0, 0}, FALSE}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.pszName); });

TEST_F(TreeInput, CascadeCoversTheSubtreeOnlyHiddenRowsIncluded)
{
    Build(1, FALSE, {});
    int nSub = pTree->InsertNode(nGroup, L"s", L"sub", FALSE, -1, 0, L"", -1, L"", 1);
    int nLeaf = pTree->InsertNode(nSub, L"l", L"leaf", FALSE, -1, 0, L"", -1, L"", 1);
    int nDeep = pTree->InsertNode(nLeaf, L"d", L"deep", FALSE, -1, 0, L"", -1, L"", 1);
    int nOther = pTree->InsertNode(nGroup, L"o", L"other", FALSE, -1, 0, L"", -1, L"", 1);
    pTree->ToggleNodeCollapse(nLeaf);
    host.Paint();
    host.messages.clear();
    // The sub-group's box: level 1, x 10..22, in the row 50..80.
    host.Click(15, 55);
    EXPECT_EQ("4(" + std::to_string(nSub) + ",0) 4(" + std::to_string(nLeaf) + ",0) 4(" + std::to_string(nDeep) +
                  ",0) 2(0,0)",
              Codes(host, {2, 4}));
    EXPECT_EQ(1, pTree->GetNodeCheck(nOther));
    EXPECT_EQ(1, pTree->GetNodeCheck(nGroup)) << "a parent never follows its children";
}

TEST_F(TreeInput, DoubleClickReportsTheCellButNotOnTheBoxOrToggle)
{
    pTree = AddTreeWithImages(host, CRect(0, 0, 300, 400), images, true);
    pTree->InsertColumn(-1, L"a", 100, 0);
    pTree->InsertColumn(-1, L"b", -1, 0);
    nGroup = pTree->InsertNode(0, L"g", L"group", FALSE, -1, 0, L"", -1, L"", 1);
    pTree->SetNodeCheckBoxPosX(nGroup, 40);
    pTree->SetNodeItem(nGroup, 1, L"second", L"", FALSE, -1, 0, L"");
    pTree->InsertNode(nGroup, L"i", L"item", FALSE, -1, 0, L"", -1, L"", 0);
    host.Paint();
    struct Case
    {
        POINT pt;
        const char* pszCodes;
    };
    // The group has a child: its toggle column is x 0..12; its box (level 0) sits at x 40..56.
    for (const Case& c : {Case{{150, 25}, "3(1,1)"}, Case{{5, 25}, ""}, Case{{45, 8}, ""}, Case{{60, 25}, "3(1,0)"},
                          Case{{150, 350}, ""}})
    {
        host.Move(c.pt.x, c.pt.y);
        host.messages.clear();
        host.DblClick(c.pt.x, c.pt.y);
        EXPECT_EQ(std::string(c.pszCodes), Codes(host, {3})) << c.pt.x << "," << c.pt.y;
    }
}

TEST_F(TreeInput, MovesTellThePageWhenTheRowChanges)
{
    Build(1, FALSE, {0, 0, 0});
    pTree->SetAttribute(L"grid-tip", L"0", FALSE);
    host.Move(100, 10);  // row 0: the hover row from the start
    host.Move(120, 20);
    EXPECT_EQ("", Codes(host, {7})) << "moves inside the hover row say nothing";
    host.Move(100, 60);
    host.Move(110, 70);
    EXPECT_EQ("7(100,60)", Codes(host, {7}));
    EXPECT_EQ(1, pTree->GetHoverRow());
    host.Paint();
    host.updates.clear();
    host.messages.clear();
    EXPECT_TRUE(pTree->OnMouseMove(0, CPoint(350, 60)));
    EXPECT_EQ(-1, pTree->GetHoverRow());
    EXPECT_EQ("7(350,60)", Codes(host, {7}));
    EXPECT_EQ(1u, host.updates.size());
    EXPECT_FALSE(pTree->OnMouseMove(0, CPoint(360, 60))) << "outside again: nothing changed";
}

TEST_F(TreeInput, WheelScrollsOnlyWhenRowsOverflow)
{
    Build(1, FALSE, {0, 0, 0});
    EXPECT_FALSE(pTree->OnScroll(TRUE, 1, CPoint(50, 50))) << "every row fits";
    for (int i = 0; i < 20; ++i)
        pTree->InsertNode(nGroup, L"i", L"item", FALSE, -1, 0, L"", -1, L"", 0);
    host.Paint();
    host.messages.clear();
    EXPECT_TRUE(host.Wheel(50, 50, true));
    EXPECT_EQ(1u, tree_test::MessagesWithCode(host, 5).size());
    host.Paint();
    EXPECT_GT(pTree->GetScrollOffset(), 0);
}

// The rows move under a pointer at rest on a row (the wheel turns there), or come under it after
// the thumb was dragged. What a page reads then, before any paint (in the wheel's message, or at the
// first move), is the hover row the paint then shows under the pointer, where it shows it.
struct RowsMoveCase
{
    const char* pszName;
    int nNotches;  // wheel notches under the pointer, down when positive
    int nDrag;     // or pixels the thumb is dragged down, the pointer coming back afterwards
};

class TreeRowsMoveUnderThePointer : public TreeInput, public ::testing::WithParamInterface<RowsMoveCase>
{
};

TEST_P(TreeRowsMoveUnderThePointer, TheHoverRowAndItsTopAreThoseThePaintShows)
{
    const RowsMoveCase& c = GetParam();
    Build(1, FALSE, {0, 0, 0});
    for (int i = 0; i < 20; ++i)
        pTree->InsertNode(nGroup, L"i", L"item", FALSE, -1, 0, L"", -1, L"", 0);
    host.Paint();
    const CPoint pt(50, 95);  // on the second item (rows 80..110) before the rows move
    host.Move(pt.x, pt.y);
    ASSERT_EQ(2, pTree->GetHoverRow());
    // Each notch is its own step, read before its paint; the steps go down and back up.
    std::vector<int> vecSteps;
    for (int n : {c.nNotches, -c.nNotches / 2})
        vecSteps.insert(vecSteps.end(), static_cast<size_t>(std::abs(n)), n > 0 ? 1 : -1);
    if (c.nDrag)
        vecSteps.push_back(0);
    for (size_t i = 0; i < vecSteps.size(); ++i)
    {
        host.messages.clear();
        if (vecSteps[i] != 0)
        {
            ASSERT_TRUE(host.Wheel(pt.x, pt.y, vecSteps[i] > 0));
            ASSERT_EQ(1u, tree_test::MessagesWithCode(host, 5).size()) << c.pszName << " step " << i;
        }
        else
        {
            const CRect rcThumb = pTree->GetVScrollBar()->GetThumbRect();
            const int x = rcThumb.CenterPoint().x, y = rcThumb.top + 5;
            host.Move(x, y);
            host.Down(x, y);
            host.Move(x, y + c.nDrag);
            host.Up(x, y + c.nDrag);
            EXPECT_EQ(-1, pTree->GetHoverRow()) << "the pointer is on the bar";
            host.Move(pt.x, pt.y);
        }
        const int nHover = pTree->GetHoverRow();
        const int nHoverTop = pTree->GetHoverRowTop();
        host.Paint();
        ASSERT_GT(pTree->GetScrollOffset(), 0) << c.pszName << " step " << i;
        const int nContentY = pt.y + pTree->GetScrollOffset();
        int nUnder = -1;
        for (int nRow = 0; nRow < pTree->GetNodeCount() && nUnder < 0; ++nRow)
        {
            const CRect& rc = pTree->GetNode(pTree->GetNodeIdByRow(nRow))->rcRow;
            nUnder = nContentY >= rc.top && nContentY < rc.bottom ? nRow : -1;
        }
        ASSERT_GE(nUnder, 0) << c.pszName << " step " << i;
        EXPECT_EQ(nUnder, nHover) << c.pszName << " step " << i;
        EXPECT_EQ(pTree->GetNode(pTree->GetNodeIdByRow(nUnder))->rcRow.top - pTree->GetScrollOffset(), nHoverTop)
            << c.pszName << " step " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TreeRowsMoveUnderThePointer,
    ::testing::Values(RowsMoveCase{"OneNotch", 1, 0},             // the rows move by less than a row
                      RowsMoveCase{"ManyNotchesAndBack", 30, 0},  // past several rows, then half way back
                      RowsMoveCase{"ThumbDragged", 0, 100}),      // the bar moves them; a move comes first
    [](const ::testing::TestParamInfo<RowsMoveCase>& info) { return std::string(info.param.pszName); });

TEST_F(TreeInput, LinkPressQueuesItsActionWithCodeTwo)
{
    Build(1, FALSE, {0});
    pTree->SetName(L"tree.result");
    pTree->SetNodeItemLink(2, 0, L"详情", L"link:http://example.invalid/", -1, 0, L"");
    mt_test::RecordingActionServices services;
    pTree->RunAction(pTree->GetID(), 1, 2, 0);
    pTree->RunAction(pTree->GetID(), 1, 2, -1);
    pTree->RunAction(pTree->GetID(), 1, 77, 0);
    ASSERT_EQ(L"task", services.Kinds().substr(0, 4));
    ASSERT_EQ(1u, std::count_if(services.calls.begin(), services.calls.end(),
                                [](const auto& call) { return call.strWhat == L"task"; }));
    EXPECT_EQ(2u, services.calls[0].uMsg);
    EXPECT_EQ(2u, services.calls[0].wParam);
    EXPECT_EQ(L"tree.result", services.calls[0].strName);
    EXPECT_EQ(L"link:http://example.invalid/", services.calls[0].strText);
}

TEST_F(TreeInput, HoverRowFollowsTheRowsOfCellButtons)
{
    Build(1, FALSE, {0, 0, 0});
    const CellButtonWalk walk{L"100,2,160,26", L"200,2,220,26", {50, 60}, {120, 65}, {120, 95}, 1};
    // Buttons in the first two items (nodes 2 and 3), the hidden control beside the first.
    WalkOverCellButtons(
        host, *pTree, walk,
        [&](int i, CControlBase* pControl) {
            return pTree->AddNodeItemControl(i == 1 ? 3 : 2, 0, pControl);
        },
        5002);
    EXPECT_EQ(50 + 30, pTree->GetHoverRowTop());
}

// ---- tool tips ------------------------------------------------------------------------------------------

class TreeTips : public TreeInput
{
protected:
    void BuildNarrow(const std::wstring& strTitle, const wchar_t* pszContent)
    {
        pTree = AddTree(host, CRect(0, 0, 300, 400));
        pTree->InsertColumn(-1, L"narrow", 80, 0);
        pTree->InsertColumn(-1, L"rest", -1, 0);
        nGroup = pTree->InsertNode(0, L"g", L"", FALSE, -1, 0, L"", -1, L"", -1);
        pTree->SetNodeItem(nGroup, 0, strTitle.c_str(), pszContent, FALSE, -1, 0, L"");
        pTree->SetNodeItem(nGroup, 1, L"short", L"", FALSE, -1, 0, L"");
        host.Paint();
    }
};

TEST_F(TreeTips, CutTitleShowsWholeAndOnlyOncePerCell)
{
    std::wstring strLong(100000, L'长');
    BuildNarrow(strLong, L"");
    ASSERT_TRUE(pTree->GetNodeItem(nGroup, 0)->bNeedTitleTip);
    EXPECT_FALSE(pTree->GetNodeItem(nGroup, 1)->bNeedTitleTip);
    host.Move(20, 10);
    host.Move(25, 12);
    EXPECT_TRUE(strLong == host.tooltipText) << "the whole title, not " << host.tooltipText.size() << " characters";
    EXPECT_EQ(1, host.tooltipShows) << "shown again only when row, column or offset change";
    host.Move(150, 10);
    EXPECT_EQ(1, host.tooltipClears);
}

TEST_F(TreeTips, CutContentWhenTheTitleFits)
{
    BuildNarrow(L"t", L"a content far too long for eighty pixels of room");
    host.Move(20, 30);
    EXPECT_EQ(std::wstring(L"a content far too long for eighty pixels of room"), host.tooltipText);
}

TEST_F(TreeTips, NoTipsWithGridTipOff)
{
    BuildNarrow(std::wstring(500, L'x'), L"");
    pTree->SetAttribute(L"grid-tip", L"0", FALSE);
    host.Move(20, 10);
    host.Move(25, 12);
    EXPECT_EQ(0, host.tooltipShows);
}

}  // namespace
