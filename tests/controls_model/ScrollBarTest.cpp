// Scroll bars: the range model, thumb geometry, paging, dragging, the arrow buttons and the
// degenerate sizes.
#include <gtest/gtest.h>

#include <memory>

#include "ProbeControl.h"
#include "SkinFiles.h"
#include "TestDialogHost.h"
#include "framework/controls/DuiScrollHorizontal.h"
#include "framework/controls/DuiScrollVertical.h"
#include "framework/controls/ImageButton.h"

using mt_test::ProbeControl;
using mt_test::TestDialogHost;

namespace {

// A vertical bar at (0, 0, 10, nLength) inside a probe parent that records its messages.
struct BarFixture
{
    // The members are built in the order they are declared, so host exists before parent's
    // initializer calls host.Add, and parent exists before bar is adopted; putting bar or parent
    // above host would hand them an unbuilt host.
    explicit BarFixture(int nLength, int nMax = 400)
        : parent(host.Add(new ProbeControl(nullptr, &host, 100, CRect(0, 0, 300, 300)))),
          bar(parent->Adopt(new CDuiScrollVertical(nullptr, parent, 1, CRect(0, 0, 10, nLength), TRUE)))
    {
        // The maximum is set after construction; the default of 400 matches what a bar built with
        // two null arguments starts with.
        bar->SetScrollMaxRange(nMax);
    }
    TestDialogHost host;
    ProbeControl* parent;
    CDuiScrollVertical* bar;

    // Returns, in arrival order, the wParam of each recorded parent message whose uMsg is 5 and
    // lParam is 0; the tests compare this list with the positions they expect.
    std::vector<WPARAM> Positions() const
    {
        std::vector<WPARAM> positions;
        for (const auto& message : parent->messages)
            if (message.uMsg == 5 && message.lParam == 0)
                positions.push_back(message.wParam);
        return positions;
    }
};

}  // namespace

// While no page range has been given, it follows the maximum: 400 gives 100, 5000 gives 500 and 50
// gives 100, and a maximum of 50 below that page makes the bar not scrollable.
TEST(ScrollModel, DefaultsAndTheAutomaticPageRange)
{
    BarFixture f(100);
    EXPECT_EQ(10, f.bar->GetScrollRowRange());
    EXPECT_EQ(400, f.bar->GetScrollMaxRange());
    EXPECT_EQ(100, f.bar->GetScrollPageRange());
    EXPECT_TRUE(f.bar->IsScrollable());
    f.bar->SetScrollMaxRange(5000);
    EXPECT_EQ(500, f.bar->GetScrollPageRange());
    f.bar->SetScrollMaxRange(50);
    EXPECT_EQ(100, f.bar->GetScrollPageRange());
    EXPECT_FALSE(f.bar->IsScrollable());
    // A given page range stays.
    f.bar->SetScrollPageRange(30, 0);
    f.bar->SetScrollMaxRange(5000);
    EXPECT_EQ(30, f.bar->GetScrollPageRange());

    // The two-argument form has no parent and no rectangle, yet it still starts at a maximum of
    // 400, names its class "scrollv" and also matches "scroll".
    CDuiScrollVertical fromFactory(nullptr, nullptr);
    EXPECT_EQ(400, fromFactory.GetScrollMaxRange());
    EXPECT_EQ(std::wstring(L"scrollv"), fromFactory.GetClassName());
    EXPECT_TRUE(fromFactory.IsClass(L"scroll"));
}

TEST(ScrollModel, ThumbOfA120PixelBarIs70Long)
{
    BarFixture f(120);
    EXPECT_EQ(CRect(0, 0, 10, 70), f.bar->GetThumbRect());
}

// ScrollRows clamps the position to 0..400 and returns false when it cannot move, while
// SetScrollCurrentPos stores 1000 as given.
TEST(ScrollModel, RowsClampCurrentPositionDoesNot)
{
    BarFixture f(100);
    f.bar->SetScrollCurrentPos(395);
    EXPECT_TRUE(f.bar->ScrollRows(1));
    EXPECT_EQ(400, f.bar->GetScrollCurrentPos());
    EXPECT_FALSE(f.bar->ScrollRows(1));
    EXPECT_EQ(400, f.bar->GetScrollCurrentPos());
    EXPECT_TRUE(f.bar->ScrollRows(-100));
    EXPECT_EQ(0, f.bar->GetScrollCurrentPos());

    f.bar->SetScrollCurrentPos(1000);
    EXPECT_EQ(1000, f.bar->GetScrollCurrentPos());
    // The thumb stops at its last place inside the track.
    EXPECT_EQ(CRect(0, 50, 10, 100), f.bar->GetThumbRect());
    EXPECT_TRUE(f.parent->messages.empty());  // code changes are not reported
}

// The 100-pixel bar with maximum 400 has a 50-pixel thumb and 50 pixels of travel. After a press
// below the thumb it moves 25 pixels, and 25 * 400 / 50 = 200 is reported; a press above it then
// goes back to 0.
TEST(ScrollMouse, PressingTheTrackPagesTowardsThePoint)
{
    BarFixture f(100);
    ASSERT_EQ(CRect(0, 0, 10, 50), f.bar->GetThumbRect());
    f.bar->DispatchLButtonDown(MK_LBUTTON, CPoint(5, 80));
    // track * page / maximum = 100 * 100 / 400 = 25 pixels.
    EXPECT_EQ(CRect(0, 25, 10, 75), f.bar->GetThumbRect());
    EXPECT_EQ((std::vector<WPARAM>{200}), f.Positions());
    // The release ends the first press, so the next press is handled as a new one.
    f.bar->DispatchLButtonUp(0, CPoint(5, 80));
    f.bar->DispatchLButtonDown(MK_LBUTTON, CPoint(5, 10));
    EXPECT_EQ((std::vector<WPARAM>{200, 0}), f.Positions());
}

// The parameter is the bar's maximum range.
class ThumbDrag : public ::testing::TestWithParam<int>
{
};

// A long range times the thumb's travel overflows 32 bits.
TEST_P(ThumbDrag, ToTheEndGivesTheMaximum)
{
    BarFixture f(200, GetParam());
    CRect rcThumb = f.bar->GetThumbRect();
    // The pointer is moved onto the thumb 2 pixels below its top before the press, and the button
    // state reads 2 while it is held.
    f.host.Move(5, rcThumb.top + 2);
    f.host.Down(5, rcThumb.top + 2);
    EXPECT_EQ(2, f.bar->GetButtonState());
    // The drag goes well past the 200-pixel track, so the thumb must clamp with its bottom at 200
    // and the position must land exactly on the maximum.
    f.host.Move(5, 150, MK_LBUTTON);
    f.host.Move(5, 900, MK_LBUTTON);
    f.host.Up(5, 900);
    EXPECT_EQ(GetParam(), f.bar->GetScrollCurrentPos());
    ASSERT_FALSE(f.Positions().empty());
    EXPECT_EQ(static_cast<WPARAM>(GetParam()), f.Positions().back());
    EXPECT_EQ(200, f.bar->GetThumbRect().bottom);
    EXPECT_EQ(0, f.bar->GetButtonState());
}

// At 100000000 the intermediate product of range and pixels overflows 32 bits.
INSTANTIATE_TEST_SUITE_P(Maxima, ThumbDrag, ::testing::Values(1234, 100000000));

// Before the images are set, the back arrow is an empty rectangle at the top.
TEST(ScrollArrows, ArrowImagesMakeArrows20LongAndAClickMovesTheThumbByTheRowRange)
{
    ctl_test::SkinFolder folder;
    folder.WriteBmp(L"arrow.bmp", 40, 20, [](int, int) { return RGB(10, 20, 30); });
    BarFixture f(200, 1000);
    EXPECT_EQ(CRect(0, 0, 10, 0), f.bar->GetBackArrow()->GetRect());
    EXPECT_EQ(1, f.bar->SetAttribute(L"upimg", L"arrow.bmp", TRUE));
    EXPECT_EQ(1, f.bar->SetAttribute(L"downimg", L"arrow.bmp", TRUE));
    EXPECT_EQ(20, f.bar->GetArrowSize());
    EXPECT_EQ(CRect(0, 0, 10, 0), f.bar->GetBackArrow()->GetRect());  // until the next layout
    // Setting the same rectangle again triggers the layout that places the 20-pixel arrows at both
    // ends with IDs 1 and 2.
    f.bar->SetRect(f.bar->GetRect());
    EXPECT_EQ(CRect(0, 0, 10, 20), f.bar->GetBackArrow()->GetRect());
    EXPECT_EQ(CRect(0, 180, 10, 200), f.bar->GetForwardArrow()->GetRect());
    EXPECT_EQ(1u, f.bar->GetBackArrow()->GetID());
    EXPECT_EQ(2u, f.bar->GetForwardArrow()->GetID());

    // A click is what the arrow buttons send: press (1) and release over the button (2). The thumb
    // moves by the row range (10) in pixels: the track is 200 - 2 * 20 = 160 long, the thumb 100,
    // so 60 pixels of travel stand for the range of 1000.
    ASSERT_EQ(CRect(0, 20, 10, 120), f.bar->GetThumbRect());
    // y 190 falls inside the forward arrow (180..200). Each click adds 10 pixels, and the reported
    // positions are 1000 * 10 / 60 = 166, then 333.
    f.host.Click(5, 190);
    EXPECT_EQ(CRect(0, 30, 10, 130), f.bar->GetThumbRect());
    f.host.Click(5, 190);
    EXPECT_EQ(CRect(0, 40, 10, 140), f.bar->GetThumbRect());
    EXPECT_EQ(1000 * 20 / 60, f.bar->GetScrollCurrentPos());
    EXPECT_EQ((std::vector<WPARAM>{1000 * 10 / 60, 1000 * 20 / 60}), f.Positions());
    // y 5 is inside the back arrow; two clicks return to 166 and then to 0.
    f.host.Click(5, 5);
    f.host.Click(5, 5);
    f.host.Click(5, 5);  // the thumb is at the top already: nothing more to report
    EXPECT_EQ(0, f.bar->GetScrollCurrentPos());
    EXPECT_EQ(CRect(0, 20, 10, 120), f.bar->GetThumbRect());
    EXPECT_EQ((std::vector<WPARAM>{1000 * 10 / 60, 1000 * 20 / 60, 1000 * 10 / 60, 0}), f.Positions());
}

// This parent is not added to any host. A 120-pixel horizontal bar gets the same 70-pixel thumb as
// a vertical one, laid out along x.
TEST(ScrollArrows, HorizontalBarUsesIds3And4AlongX)
{
    ProbeControl parent(nullptr, nullptr, 100, CRect(0, 0, 300, 300));
    auto* pBar = parent.Adopt(new CDuiScrollHorizontal(nullptr, &parent, 2, CRect(0, 0, 120, 10), TRUE));
    EXPECT_EQ(3u, pBar->GetBackArrow()->GetID());
    EXPECT_EQ(4u, pBar->GetForwardArrow()->GetID());
    EXPECT_EQ(CRect(0, 0, 70, 10), pBar->GetThumbRect());
    pBar->OnMessage(4, 2, 0, 0);
    // 10 pixels of the 50 the 70-pixel thumb can travel along 120.
    EXPECT_EQ(CRect(10, 0, 80, 10), pBar->GetThumbRect());
    // 10 pixels out of 50 of travel with the default maximum of 400 gives 80. Exactly one message
    // reaches the parent, carrying the bar's own ID, 2.
    EXPECT_EQ(400 * 10 / 50, pBar->GetScrollCurrentPos());
    ASSERT_EQ(1u, parent.messages.size());
    EXPECT_EQ(5u, parent.messages[0].uMsg);
    EXPECT_EQ(2u, parent.messages[0].uID);
}

// On a 40-pixel track the thumb stays inside 0..40 with no negative height, and paging keeps the
// position within 0..400.
TEST(ScrollDegenerate, ShortTrackZeroMaximumAndNegativeSizesNeverFault)
{
    BarFixture shortTrack(40);
    CRect rcThumb = shortTrack.bar->GetThumbRect();
    EXPECT_GE(rcThumb.Height(), 0);
    EXPECT_LE(rcThumb.bottom, 40);
    EXPECT_GE(rcThumb.top, 0);
    shortTrack.bar->DispatchLButtonDown(MK_LBUTTON, CPoint(5, 35));
    shortTrack.bar->DispatchLButtonUp(0, CPoint(5, 35));
    EXPECT_GE(shortTrack.bar->GetScrollCurrentPos(), 0);
    EXPECT_LE(shortTrack.bar->GetScrollCurrentPos(), 400);

    // With a maximum of 0 the thumb is empty, presses and moves are not handled, MoveThumb moves
    // nothing and the parent hears nothing.
    BarFixture empty(100, 0);
    EXPECT_FALSE(empty.bar->IsScrollable());
    EXPECT_TRUE(empty.bar->GetThumbRect().IsRectEmpty());
    EXPECT_FALSE(empty.bar->DispatchLButtonDown(MK_LBUTTON, CPoint(5, 50)));
    EXPECT_FALSE(empty.bar->DispatchMouseMove(0, CPoint(5, 60)));
    EXPECT_EQ(0, empty.bar->MoveThumb(30));
    EXPECT_TRUE(empty.parent->messages.empty());
    // A bar with a negative height and a negative maximum is added and painted; the test passes as
    // long as nothing faults.
    empty.host.Add(new CDuiScrollVertical(nullptr, &empty.host, 9, CRect(0, 0, 10, -50), TRUE))->SetScrollMaxRange(-5);
    empty.host.Paint();
}
