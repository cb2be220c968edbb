// Mouse input of the tree: presses, the check box and its cascade, double clicks, the wheel, links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TreeFixtures.h"

using mt_test::TestDialogHost;
using namespace tree_test;

namespace {

// G with children C1 (which has GC) and C2: rows G, C1, GC, C2, 30 pixels each.
class TreeInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The row height of 30 is the one RowY assumes, and the 400 x 300 rectangle leaves room
        // for only ten such rows before the wheel test needs to scroll.
        m_pTree = AddTree(m_host, CRect(0, 0, 400, 300), 30);
        m_pTree->SetName(L"tree");
        ASSERT_TRUE(m_pTree->SetCheckImageFromFile(m_images.strCheck.c_str()));
        m_pTree->InsertColumn(-1, L"a", 100, 0);
        // A width of -1 makes this the column that takes the rest of the tree's width (100 to 400
        // here), so x = 200 always lands in column 1.
        m_pTree->InsertColumn(-1, L"b", -1, 0);
        // Check states G 1, C1 1, GC 1, C2 0 are what the cascade tests count on; node ids come
        // back as 1, 2, 3, 4.
        g = Add(0, L"G", 1);
        c1 = Add(g, L"C1", 1);
        gc = Add(c1, L"GC", 1);
        c2 = Add(g, L"C2", 0);
        m_host.Paint();
    }

    int Add(int nParent, const wchar_t* pszName, int nCheck)
    {
        // The last argument is the node's check state; the title is set to the name.
        int nId = m_pTree->InsertNode(nParent, pszName, pszName, FALSE, -1, 0, L"", -1, L"", nCheck);
        // Every row gets a cell in column 1, so presses at x = 200 report column 1 as their
        // lParam.
        m_pTree->SetNodeItem(nId, 1, L"second column", L"", FALSE, -1, 0, L"");
        return nId;
    }

    // (code, wParam, lParam) of every message the host got.
    std::vector<std::vector<int>> Messages() const
    {
        std::vector<std::vector<int>> out;
        for (const auto& m : m_host.messages)
            out.push_back({static_cast<int>(m.uMsg), static_cast<int>(m.wParam), static_cast<int>(m.lParam)});
        return out;
    }

    // The vertical centre of a row: row 2 gives 2 * 30 + 15 = 75.
    static int RowY(int nRow) { return nRow * 30 + 15; }

    ImageFolder m_folder;
    // Members are built in declaration order, so the folder exists before TreeImages writes its
    // strips into it.
    TreeImages m_images{m_folder};
    TestDialogHost m_host;
    CDuiTreeCtrl* m_pTree = nullptr;
    int g = 0, c1 = 0, gc = 0, c2 = 0;
};

using Msgs = std::vector<std::vector<int>>;

}  // namespace

TEST_F(TreeInput, PressSendsCodeOneAndReleaseRunsTheCascade)
{
    // The press and the release each send their own message, so one click yields two entries.
    m_host.Click(200, RowY(1));
    // Press: code 1 (C1, column 1). Release: C1 has a parent, so GC takes C1's state.
    EXPECT_EQ((Msgs{{1, c1, 1}, {4, gc, 1}}), Messages());
}

TEST_F(TreeInput, CheckBoxCascadeAtLevelZeroSendsTheChildrensOwnStates)
{
    m_pTree->SetNodeCheck(c1, 0);
    // x = 8 falls inside the 16-pixel check frame at the start of G's row.
    m_host.Click(8, RowY(0));
    // G: 1 -> 0. Its leading direct children up to the first grandchild: only C1, unchanged.
    EXPECT_EQ((Msgs{{4, g, 0}, {4, c1, 0}}), Messages());
    EXPECT_EQ(0, m_pTree->GetNodeCheck(c1));
    // C1 is set back to checked and the old messages dropped, so the second click is judged on its
    // own; G goes 0 -> 1 and C1 again reports its own state.
    m_pTree->SetNodeCheck(c1, 1);
    m_host.messages.clear();
    m_host.Click(8, RowY(0));
    EXPECT_EQ((Msgs{{4, g, 1}, {4, c1, 1}}), Messages());
    EXPECT_EQ(0, m_pTree->GetNodeCheck(c2)) << "C2 comes after the grandchild and is not reached";
}

TEST_F(TreeInput, CheckBoxCascadeAtLevelOneCopiesTheState)
{
    // C1 goes 1 -> 0, and at level one the cascade copies that 0 onto its child GC.
    m_host.Click(8, RowY(1));
    EXPECT_EQ((Msgs{{4, c1, 0}, {4, gc, 0}}), Messages());
    EXPECT_EQ(0, m_pTree->GetNodeCheck(gc));
}

TEST_F(TreeInput, DownRowModeSendsNothingForThePushedRow)
{
    m_pTree->SetAttribute(L"down-row", L"1", FALSE);
    // The first press on C2 still sends one code 1 and makes C2's row the down row.
    m_host.Click(200, RowY(3));
    EXPECT_EQ(1u, MessagesWithCode(m_host, 1).size());
    EXPECT_EQ(m_pTree->FindNodeIndex(c2), m_pTree->GetDownRow());
    m_host.messages.clear();
    // A second press on the row that is already down sends no message at all.
    m_host.Click(200, RowY(3));
    EXPECT_TRUE(m_host.messages.empty());
    // Pressing another row sends code 1 again, for G and column 1.
    m_host.Click(200, RowY(0));
    EXPECT_EQ((Msgs{{1, g, 1}}), Messages());
}

TEST_F(TreeInput, DoubleClickOnARowButNotOnTheCheckBox)
{
    m_host.Move(150, RowY(2));
    m_host.DblClick(150, RowY(2));
    // x = 150 is in column 1, so the single code 3 carries GC and column 1.
    EXPECT_EQ((Msgs{{3, gc, 1}}), Messages());
    m_host.messages.clear();
    m_host.Move(8, RowY(2));
    m_host.DblClick(8, RowY(2));
    EXPECT_TRUE(MessagesWithCode(m_host, 3).empty());
}

TEST_F(TreeInput, TogglePressCollapsesAndSendsNoCodeOne)
{
    ASSERT_TRUE(m_pTree->SetToggleImageFromFile(m_images.strToggle.c_str()));
    m_host.Paint();
    // G's toggle is the first 12 pixels of row 0.
    m_host.Move(6, RowY(0));
    // A double click on the toggle sends no code 3, just as the check box does not.
    m_host.DblClick(6, RowY(0));
    EXPECT_TRUE(MessagesWithCode(m_host, 3).empty());
    m_host.messages.clear();
    // The press collapses G and hides its three descendants, leaving one visible row.
    m_host.Click(6, RowY(0));
    EXPECT_TRUE(MessagesWithCode(m_host, 1).empty());
    EXPECT_TRUE(m_pTree->GetNode(g)->bCollapse);
    EXPECT_EQ(1, m_pTree->GetVisibleRowCount());
}

TEST_F(TreeInput, WheelOnlyWhenRowsOverflow)
{
    // Four rows of 30 take 120 of the 300 pixels, so the wheel is refused.
    EXPECT_FALSE(m_host.Wheel(200, RowY(0), true)) << "every row fits";
    // Twenty more roots make 24 rows, 720 pixels, which overflow the 300-pixel height.
    for (int i = 0; i < 20; ++i)
        Add(0, L"more", -1);
    m_host.Paint();
    EXPECT_TRUE(m_host.Wheel(200, RowY(0), true));
    m_host.Paint();
    EXPECT_GT(m_pTree->GetScrollOffset(), 0);
}

TEST_F(TreeInput, MouseLeavingTheRowsClearsTheHoverRow)
{
    EXPECT_EQ(0, m_pTree->GetHoverRow()) << "row 0 counts as hovered before the mouse moves";
    m_host.Move(200, RowY(2));
    EXPECT_EQ(2, m_pTree->GetHoverRow());
    // y = 280 is inside the tree but below the last row, which ends at 120.
    m_host.Move(200, 280);
    EXPECT_EQ(-1, m_pTree->GetHoverRow());
}

TEST_F(TreeInput, LinkPressQueuesItsActionWithCodeTwo)
{
    mt_test::RecordingActionServices services;
    ASSERT_EQ(1, m_pTree->SetNodeItemLink(c2, 1, L"open", L"link:https://example.invalid/", -1, 0, L""));
    m_host.Click(200, RowY(3));
    // The queued link, then the press goes on to the handlers.
    ASSERT_EQ(L"task all", services.Kinds());
    // Kinds is "task all": the queued link task comes first, then the call to all handlers for the
    // press.
    const auto& call = services.calls[0];
    EXPECT_EQ(L"task", call.strWhat);
    EXPECT_EQ(2u, call.uMsg);
    EXPECT_EQ(static_cast<WPARAM>(c2), call.wParam);
    // lParam carries the column of the link, 1.
    EXPECT_EQ(1, static_cast<int>(call.lParam));
    EXPECT_EQ(L"link:https://example.invalid/", call.strText);
    EXPECT_EQ(L"tree", call.strName);
}

TEST_F(TreeInput, CellWhoseTitleDoesNotFitShowsItAsTheToolTip)
{
    // The first column is 100 pixels wide, so this title cannot fit and its cell is marked for a
    // title tip after the paint.
    const wchar_t kLong[] = L"a title far too long for the hundred pixels of the first column";
    m_pTree->SetNodeItem(c2, 0, kLong, L"", FALSE, -1, 0, L"");
    m_host.Paint();
    ASSERT_TRUE(m_pTree->GetNodeItem(c2, 0)->bNeedTitleTip);
    EXPECT_FALSE(m_pTree->GetNodeItem(c2, 1)->bNeedTitleTip);
    m_host.Move(60, RowY(3));
    m_host.Move(61, RowY(3));
    EXPECT_EQ(kLong, m_host.tooltipText);
    // x = 200 is in column 1, whose title fits.
    m_host.Move(200, RowY(3));
    EXPECT_TRUE(m_host.tooltipText.empty()) << "a cell that fits clears it";
}
