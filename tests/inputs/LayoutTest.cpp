// Split layout: one geometry table (type, size, "div-pos", split width, limits, an action) against
// the pane, bar and thumb rectangles; the thumb drawn on every bar.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SkinFiles.h"
#include "TestDialogHost.h"
#include "framework/controls/DuiLayout.h"
#include "framework/controls/DuiPanel.h"

using mt_test::TestDialogHost;

namespace {

struct LayoutCase
{
    const char* name;
    const wchar_t* xml;
    std::function<void(TestDialogHost&, CDuiLayout&)> action;
    std::vector<CRect> panes;
    std::vector<CRect> bars;  // panes but the last
};

void PrintTo(const LayoutCase& c, std::ostream* os)
{
    *os << c.name;
}

void NoAction(TestDialogHost&, CDuiLayout&) {}

// Press on a bar at y = 206, move to 250 with the button held, release there.
void DragSecondBar(TestDialogHost& host, CDuiLayout&)
{
    // In kThreePanes the second bar starts at 100 + 4 + 100 = 204, so y=206 is 2 pixels inside it;
    // the expected result puts the bar's top at 250, the pointer's y, not at 248.
    host.Move(150, 206);
    host.Down(150, 206);
    host.Move(150, 250, MK_LBUTTON);
    host.Up(150, 250);
}

// A horizontal layout stacks panes top to bottom: pane 0 is 0..99, bar 0 is 100..104, pane 1 runs
// from 104 to 203, bar 1 is 204..208, and pane 2 takes the rest.
const wchar_t kThreePanes[] = LR"(<layout layout-type="horizontal" split-width="4" pos="0,0,300,300">
  <layout-div div-pos="100"/><layout-div div-pos="100"/><layout-div/></layout>)";
// Differs from kThreePanes only in split-imm="0", so the bar moves at the press and at the release
// but not while the mouse moves.
const wchar_t kThreePanesLate[] = LR"(<layout layout-type="horizontal" split-width="4" split-imm="0" pos="0,0,300,300">
  <layout-div div-pos="100"/><layout-div div-pos="100"/><layout-div/></layout>)";

class LayoutGeometryTest : public ::testing::TestWithParam<LayoutCase>
{
};

}  // namespace

TEST_P(LayoutGeometryTest, PanesAndBars)
{
    const LayoutCase& c = GetParam();
    TestDialogHost host;
    auto* pLayout = dynamic_cast<CDuiLayout*>(host.AddFromXml(c.xml));
    ASSERT_NE(pLayout, nullptr);
    // The pane count is checked first, so the loop below only asks for panes the layout has.
    ASSERT_EQ(pLayout->GetPaneCount(), static_cast<int>(c.panes.size()));
    c.action(host, *pLayout);
    for (size_t i = 0; i < c.panes.size(); ++i)
    {
        const LayoutPaneRecord* pPane = pLayout->GetPane(static_cast<int>(i));
        ASSERT_NE(pPane, nullptr);
        EXPECT_EQ(pPane->pPanel->GetRect(), c.panes[i]) << "pane " << i;
        CRect rcPanel = pPane->pPanel->GetRect();
        // Besides the exact rectangle, each pane must not be inverted, which matters most in the
        // cases that push bars to or past the edges.
        EXPECT_LE(rcPanel.left, rcPanel.right) << "pane " << i;
        EXPECT_LE(rcPanel.top, rcPanel.bottom) << "pane " << i;
        // Bars are compared only for panes that have one; the last pane's rcSplit is never
        // checked.
        if (i < c.bars.size())
            EXPECT_EQ(pPane->rcSplit, c.bars[i]) << "bar " << i;
    }
}

// Every case follows the same rule: a pane ends one pixel before its bar, and the next pane starts
// at the bar's far edge. For example, %30 of 600 is 180, so the bar is 180..186, pane 0 ends at
// 179 and pane 1 starts at 186, and after widening to 800 the same share gives 240.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LayoutGeometryTest,
    ::testing::Values(
        LayoutCase{"PercentPane",
                   LR"(<layout layout-type="vertical" split-width="6" pos="0,0,600,100">
                       <layout-div div-pos="%30"/><layout-div/></layout>)",
                   NoAction,
                   {CRect(0, 0, 179, 100), CRect(186, 0, 600, 100)},
                   {CRect(180, 0, 186, 100)}},
        LayoutCase{"PercentKeepsItsShareOnResize",
                   LR"(<layout layout-type="vertical" split-width="6" pos="0,0,600,100">
                       <layout-div div-pos="%30"/><layout-div/></layout>)",
                   [](TestDialogHost&, CDuiLayout& layout) { layout.SetRect(CRect(0, 0, 800, 100)); },
                   {CRect(0, 0, 239, 100), CRect(246, 0, 800, 100)},
                   {CRect(240, 0, 246, 100)}},
        LayoutCase{"FixedSizeStaysOnResize",
                   LR"(<layout layout-type="vertical" split-width="6" pos="0,0,600,100">
                       <layout-div div-pos="%30"/><layout-div/></layout>)",
                   [](TestDialogHost&, CDuiLayout& layout) {
                       // A size set with SetPaneSize replaces the percentage, so widening to 800
                       // keeps the bar at 180 instead of moving it to 240.
                       EXPECT_EQ(layout.SetPaneSize(0, 180), 180);
                       layout.SetRect(CRect(0, 0, 800, 100));
                   },
                   {CRect(0, 0, 179, 100), CRect(186, 0, 800, 100)},
                   {CRect(180, 0, 186, 100)}},
        LayoutCase{"ThreePanesBarFollowsThePointer", kThreePanes, DragSecondBar, {CRect(0, 0, 300, 99), CRect(0, 104, 300, 249), CRect(0, 254, 300, 300)}, {CRect(0, 100, 300, 104), CRect(0, 250, 300, 254)}},
        LayoutCase{"NotImmediateTakesThePositionAtRelease", kThreePanesLate, [](TestDialogHost& host, CDuiLayout& layout) {
                       host.Move(150, 206);
                       host.Down(150, 206);
                       host.Move(150, 250, MK_LBUTTON);
                       EXPECT_EQ(layout.GetPane(1)->rcSplit.top, 206);  // jumped once at the press
                       // Only the release applies y=250, which gives the same end geometry as the
                       // immediate case.
                       host.Up(150, 250);
                   },
                   {CRect(0, 0, 300, 99), CRect(0, 104, 300, 249), CRect(0, 254, 300, 300)},
                   {CRect(0, 100, 300, 104), CRect(0, 250, 300, 254)}},
        LayoutCase{"DragBeyondTheEdgesStopsThere", kThreePanes, [](TestDialogHost& host, CDuiLayout&) {
                       // y=101 is inside bar 0 (100..104). Dragging above the layout clamps that
                       // bar to 0..4 and leaves pane 0 with zero height, while pane 1 keeps its
                       // 100 pixels, so bar 1 follows it to 104.
                       host.Move(150, 101);
                       host.Down(150, 101);
                       host.Move(150, -40, MK_LBUTTON);
                       host.Up(150, -40);
                   },
                   {CRect(0, 0, 300, 0), CRect(0, 4, 300, 103), CRect(0, 108, 300, 300)},
                   {CRect(0, 0, 300, 4), CRect(0, 104, 300, 108)}},
        LayoutCase{"BadNumbersNeverInvertPanes", LR"(<layout layout-type="vertical" split-width="-5" pos="0,0,300,50">
                       <layout-div div-pos="-900"/><layout-div div-pos="900" max-pos="-20"/><layout-div/></layout>)",
                   [](TestDialogHost&, CDuiLayout& layout) {
                       // split-width -5 reads back as 0 and max-pos -20 as 0. Pane 0's -900 gives
                       // it zero width, and pane 1's 900 is cut at the 300-pixel edge, leaving
                       // pane 2 empty there. Before a bar at 0, the one-pixel gap stops at 0
                       // instead of reaching -1.
                       EXPECT_EQ(layout.GetSplitWidth(), 0);
                       EXPECT_EQ(layout.GetPane(1)->nMaxPos, 0);
                   },
                   {CRect(0, 0, 0, 50), CRect(0, 0, 299, 50), CRect(300, 0, 300, 50)},
                   {CRect(0, 0, 0, 50), CRect(300, 0, 300, 50)}},
        LayoutCase{"LimitsOverrideTheSpan", LR"(<layout layout-type="horizontal" split-width="2" pos="0,0,200,200">
                       <layout-div div-pos="50" min-pos="30" max-pos="400"/><layout-div/></layout>)",
                   [](TestDialogHost&, CDuiLayout& layout) {
                       // The limits clamp each request: -5 and 10 give 30, and 1000 gives 400 even
                       // though the layout is only 200 high. The last call leaves the bar at
                       // 30..32.
                       EXPECT_EQ(layout.SetPaneSize(0, -5), 30);
                       EXPECT_EQ(layout.SetPaneSize(0, 1000), 400);  // the maximum wins over the span
                       EXPECT_EQ(layout.SetPaneSize(0, 10), 30);
                   },
                   {CRect(0, 0, 200, 29), CRect(0, 32, 200, 200)},
                   {CRect(0, 30, 200, 32)}},
        LayoutCase{"DisabledIgnoresSizesAndTheMouse", LR"(<layout layout-type="horizontal" split-width="4" disable="1" pos="0,0,200,200">
                       <layout-div div-pos="50"/><layout-div/></layout>)",
                   [](TestDialogHost& host, CDuiLayout& layout) {
                       // SetPaneSize still returns 120, yet the bar stays at 50..54, and a press
                       // on it at y=51 with a release at 150 moves nothing.
                       EXPECT_EQ(layout.SetPaneSize(0, 120), 120);
                       host.Down(100, 51);
                       host.Up(100, 150);
                   },
                   {CRect(0, 0, 200, 49), CRect(0, 54, 200, 200)},
                   {CRect(0, 50, 200, 54)}},
        LayoutCase{"SinglePaneFillsTheLayout", LR"(<layout layout-type="vertical" split-width="4" pos="10,10,210,110"><layout-div div-pos="30"/></layout>)", NoAction, {CRect(10, 10, 210, 110)}, {}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(LayoutDrawing, EveryBarShowsTheWholeThumbOverTheSplitImage)
{
    ctl_test::SkinFolder folder;
    // Each bitmap has a single color, so a sampled pixel shows which image was drawn at that
    // point.
    folder.WriteBmp(L"split.bmp", 8, 6, [](int, int) { return RGB(200, 0, 0); });
    folder.WriteBmp(L"thumb.bmp", 12, 6, [](int, int) { return RGB(0, 200, 0); });
    TestDialogHost host;
    auto* pLayout = dynamic_cast<CDuiLayout*>(host.AddFromXml(
        LR"(<layout layout-type="horizontal" img-split="split.bmp" img-thumb="thumb.bmp" pos="0,0,200,200">
            <layout-div div-pos="50"/><layout-div div-pos="50"/><layout-div/></layout>)"));
    ASSERT_NE(pLayout, nullptr);
    // Without "split-width" the bars take the split image's height.
    EXPECT_EQ(pLayout->GetSplitWidth(), 6);
    host.Paint();
    // Both bars are checked: the split image's red 5 pixels right of and 3 below the bar's corner,
    // and the thumb's green one pixel inside its top-left and bottom-right corners, which would
    // fail if the thumb were clipped.
    for (int i = 0; i < 2; ++i)
    {
        const LayoutPaneRecord* pPane = pLayout->GetPane(i);
        EXPECT_EQ(pPane->rcThumb.Width(), 12);
        EXPECT_EQ(host.Pixel(pPane->rcSplit.left + 5, pPane->rcSplit.top + 3), RGB(200, 0, 0)) << i;
        EXPECT_EQ(host.Pixel(pPane->rcThumb.left + 1, pPane->rcThumb.top + 1), RGB(0, 200, 0)) << i;
        EXPECT_EQ(host.Pixel(pPane->rcThumb.right - 2, pPane->rcThumb.bottom - 2), RGB(0, 200, 0)) << i;
    }
}

TEST(LayoutMouse, HoverOverABarSetsTheResizeCursorAndTheThumbState)
{
    ctl_test::SkinFolder folder;
    folder.WriteBmp(L"thumb.bmp", 12, 6, [](int, int) { return RGB(0, 200, 0); });
    TestDialogHost host;
    auto* pLayout = dynamic_cast<CDuiLayout*>(host.AddFromXml(
        LR"(<layout layout-type="horizontal" split-width="6" img-thumb="thumb.bmp" pos="0,0,200,200">
            <layout-div div-pos="50"/><layout-div/></layout>)"));
    ASSERT_NE(pLayout, nullptr);
    // With split width 6 and div-pos 50 the bar spans y 50..56, so y=52 is on it. At x=10 the
    // pointer is on the bar but expected off the thumb, so the layout is hovered with drag state
    // 0.
    host.Move(10, 52);
    EXPECT_TRUE(pLayout->IsHover());
    EXPECT_EQ(pLayout->GetDragState(), 0);
    // x=100 is expected to be on the thumb (state 1), and a bar in a horizontal layout shows the
    // north-south resize cursor.
    host.Move(100, 52);
    EXPECT_EQ(pLayout->GetDragState(), 1);  // on the thumb
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_SIZENS));
    // y=150 lies inside pane 1, away from the bar, so hover clears.
    host.Move(100, 150);
    EXPECT_FALSE(pLayout->IsHover());
}
