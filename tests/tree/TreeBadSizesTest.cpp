// Sizes that leave no room: nothing is drawn, no bitmap is made, cell controls stay hidden, and
// nothing crashes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ProbeControl.h"
#include "TreeFixtures.h"

using mt_test::TestDialogHost;
using namespace tree_test;

namespace {

// The tree's rectangle, its row height, the first column's width, and whether the tree is expected
// to make its cache bitmap.
struct SizeCase
{
    const char* pszName;
    CRect rc;
    int nRowHeight;
    int nFirstColumn;
    bool bDrawn;  // a cache is made
};

void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class TreeBadSizes : public ::testing::TestWithParam<SizeCase>
{
};

}  // namespace

// Every case gets four nested nodes in two columns, with the toggle and check images and a probe
// control in the deepest node's first cell. The test then moves, clicks and wheels at (5, 5) and
// paints twice. The cache exists only when bDrawn is set. When it is not set, the probe must end
// up hidden and never rendered.
TEST_P(TreeBadSizes, DrawWithoutRoom)
{
    const SizeCase& c = GetParam();
    ImageFolder folder;
    TreeImages images(folder);
    TestDialogHost host(false, CRect(0, 0, 400, 300));
    CDuiTreeCtrl* pTree = AddTree(host, c.rc, c.nRowHeight);
    pTree->SetToggleImageFromFile(images.strToggle.c_str());
    pTree->SetCheckImageFromFile(images.strCheck.c_str());
    pTree->InsertColumn(-1, L"a", c.nFirstColumn, 0);
    pTree->InsertColumn(-1, L"b", -1, 0);
    int nParent = 0;
    // Each new node becomes the parent of the next, which gives a chain four levels deep.
    for (int i = 0; i < 4; ++i)
    {
        nParent = pTree->InsertNode(nParent, L"n", L"a rather long title", FALSE, -1, 0, L"", -1, L"", 1);
        pTree->SetNodeItem(nParent, 1, L"second", L"content", FALSE, 0, 0, L"");
    }
    auto* pProbe = new mt_test::ProbeControl(nullptr, nullptr, 7001, CRect(), RGB(255, 0, 255));
    pProbe->SetPosText(L"0,0,-0,-0");
    pTree->AddNodeItemControl(nParent, 0, pProbe);

    host.Paint();
    host.Move(5, 5);
    host.Click(5, 5);
    host.Wheel(5, 5, true);
    host.Paint();
    EXPECT_EQ(c.bDrawn, pTree->GetCacheSize().cx > 0);
    if (!c.bDrawn)
    {
        EXPECT_FALSE(pProbe->GetVisible());
        EXPECT_EQ(0, pProbe->renders);
    }
}

// The cases: a rectangle of zero size; one only 5 wide; rows 2000000000 tall; a 60000 x 60000
// area. None of these may make a bitmap. A first column of 10 pixels and one of -50 must still
// draw.
INSTANTIATE_TEST_SUITE_P(
    Cases, TreeBadSizes,
    ::testing::Values(SizeCase{"EmptyRectangle", CRect(10, 10, 10, 10), 30, 100, false},
                      SizeCase{"NarrowerThanItsBar", CRect(0, 0, 5, 200), 30, 100, false},
                      SizeCase{"RowsTooTallForABitmap", CRect(0, 0, 300, 200), 2000000000, 100, false},
                      SizeCase{"FarTooLargeForABitmap", CRect(0, 0, 60000, 60000), 30, 100, false},
                      SizeCase{"ColumnNarrowerThanItsIndent", CRect(0, 0, 300, 200), 30, 10, true},
                      SizeCase{"NegativeColumn", CRect(0, 0, 300, 200), 30, -50, true}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.pszName); });
