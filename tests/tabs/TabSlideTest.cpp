// The page slide: offsets per tick, where the edge between the old and the new page is drawn, how a
// slide ends, and slides that cannot run (no previous tab, a tab without a page, odd counts).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TabFixtures.h"

using namespace tabs_test;

namespace {

// Fill colours of the three pages in tab order; comparing PixelAt against them tells which page
// covers a point.
const Rgb kRed{255, 0, 0};
const Rgb kGreen{0, 255, 0};
const Rgb kBlue{0, 0, 255};

// Three tabs whose pages are filled red, green and blue.
std::wstring SlideXml(bool bVertical, const std::wstring& strAttributes)
{
    // The vertical strip is 50 wide on the left with 30-high items, the horizontal one 30 high on
    // top with 50-wide items; each page position below starts just past the strip.
    std::wstring strStrip = bVertical ? L"tab-type=\"vertical\" tab-width=\"50\" item-height=\"30\""
                                      : L"tab-height=\"30\" item-width=\"50\"";
    std::wstring strPagePos = bVertical ? L"50,0,-0,-0" : L"0,30,-0,-0";
    // animate="1" is always on, so any selection between two pages can slide; strAttributes adds
    // the size and animate-count for each test.
    std::wstring xml = L"<tabctrl " + strStrip + L" animate=\"1\" " + strAttributes + L">";
    const wchar_t* kColours[] = {L"255,0,0", L"0,255,0", L"0,0,255"};
    for (const wchar_t* pszColour : kColours)
        xml += L"<tab pos=\"" + strPagePos + L"\"><rect color=\"" + pszColour + L"\" pos=\"0,0,-0,-0\"/></tab>";
    return xml + L"</tabctrl>";
}

class TabSlide : public ::testing::Test
{
protected:
    CDuiTabCtrlBase* Load(bool bVertical, const std::wstring& strAttributes)
    {
        std::wstring xml = SlideXml(bVertical, strAttributes);
        return dynamic_cast<CDuiTabCtrlBase*>(host.AddFromXml(xml.c_str()));
    }
    // Selects nFrom without a slide running afterwards.
    void Settle(CDuiTabCtrlBase* pTabs, int nFrom)
    {
        // The 100-tick cap keeps a slide that never ends from hanging the test, and the later
        // checks then fail instead; the paint puts the settled page on screen.
        pTabs->SelectTab(nFrom);
        for (int i = 0; i < 100 && pTabs->OnTimerTick(); ++i)
        {
        }
        host.Paint();
    }

    ProgramFolder folder;
    // A 500x300 host, so the horizontal slide covers 500 pixels and the vertical one 300.
    mt_test::TestDialogHost host{false, CRect(0, 0, 500, 300)};
};

struct DirectionCase
{
    const char* label;
    bool vertical;
    int from;
    int to;
    // With animate-count 10 the step is the extent divided by 10: 500/10 = 50 for the horizontal
    // strip and 300/10 = 30 for the vertical one, positive toward a higher tab.
    int step;  // signed offset change per tick
    Rgb oldColour;
    Rgb newColour;
};

const DirectionCase kDirectionCases[] = {
    {"to a higher tab the old page leaves to the left", false, 0, 2, 50, kRed, kBlue},
    {"to a lower tab it leaves to the right", false, 2, 0, -50, kBlue, kRed},
    {"vertical: to a higher tab it leaves upwards", true, 0, 2, 30, kRed, kBlue},
    {"vertical: to a lower tab it leaves downwards", true, 2, 1, -30, kBlue, kGreen},
};

class TabSlideDirection : public TabSlide, public ::testing::WithParamInterface<DirectionCase>
{
};

TEST_P(TabSlideDirection, TenTicksMoveTheEdgeOneStepEach)
{
    const DirectionCase& c = GetParam();
    CDuiTabCtrlBase* pTabs = Load(c.vertical, L"pos=\"0,0,500,300\" animate-count=\"10\"");
    ASSERT_NE(nullptr, pTabs);
    Settle(pTabs, c.from);
    pTabs->SelectTab(c.to);
    std::vector<int> offsets;
    for (int nTick = 1; nTick <= 10; ++nTick)
    {
        // Every one of the ten ticks returns TRUE, the one that ends the slide included.
        ASSERT_TRUE(pTabs->OnTimerTick()) << c.label << " tick " << nTick;
        offsets.push_back(c.vertical ? pTabs->GetSlideOffsetY() : pTabs->GetSlideOffsetX());
        // Sliding stays on through tick 9 and turns off on tick 10.
        EXPECT_EQ(nTick < 10, pTabs->IsSliding() != FALSE) << c.label << " tick " << nTick;
        host.Paint();
        int s = c.step * nTick;
        if (nTick == 10)
        {
            // The tick that reaches the edge shows the plain new page.
            EXPECT_EQ(c.newColour, PixelAt(host, 499, 299)) << c.label;
            EXPECT_EQ(c.newColour, PixelAt(host, 60, 40)) << c.label;
            continue;
        }
        // The edge between the two pages along the axis of the strip.
        int nExtent = c.vertical ? 300 : 500;
        // A positive offset moves the old page toward the start, so the new page begins at extent
        // - s; for example, on tick 3 from tab 0 to tab 2, s = 150 and the edge is at x = 350,
        // with red at 349 and blue at 350. A negative offset puts the new page before the old one,
        // ending at -s.
        int nEdge = s > 0 ? nExtent - s : -s;
        Rgb before = c.vertical ? PixelAt(host, 250, nEdge - 1) : PixelAt(host, nEdge - 1, 150);
        Rgb after = c.vertical ? PixelAt(host, 250, nEdge) : PixelAt(host, nEdge, 150);
        EXPECT_EQ(s > 0 ? c.oldColour : c.newColour, before) << c.label << " tick " << nTick;
        EXPECT_EQ(s > 0 ? c.newColour : c.oldColour, after) << c.label << " tick " << nTick;
    }
    std::vector<int> expected;
    for (int nTick = 1; nTick <= 10; ++nTick)
        expected.push_back(c.step * nTick);
    EXPECT_EQ(expected, offsets) << c.label;
    // Once the slide has ended, a further tick has nothing to do and returns FALSE.
    EXPECT_FALSE(pTabs->OnTimerTick()) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, TabSlideDirection, ::testing::ValuesIn(kDirectionCases));

struct LengthCase
{
    const char* label;
    const wchar_t* attributes;
    int ticks;
};

// The ticks a slide from tab 0 to tab 2 takes; a step below one pixel would never end it.
const LengthCase kLengthCases[] = {
    {"500 wide, count 10", L"pos=\"0,0,500,300\" animate-count=\"10\"", 10},
    {"count 0 reads as 1", L"pos=\"0,0,500,300\" animate-count=\"0\"", 1},
    {"a negative count reads as 1", L"pos=\"0,0,500,300\" animate-count=\"-3\"", 1},
    {"narrower than the count: a pixel a tick", L"pos=\"0,0,5,300\" animate-count=\"10\"", 5},
    {"not laid out: zero wide", L"animate-count=\"10\"", 1},
};

class TabSlideLength : public TabSlide, public ::testing::WithParamInterface<LengthCase>
{
};

// The 1000-tick cap turns a slide that never ends into a count mismatch instead of an endless
// loop.
TEST_P(TabSlideLength, EverySlideEnds)
{
    const LengthCase& c = GetParam();
    CDuiTabCtrlBase* pTabs = Load(false, c.attributes);
    ASSERT_NE(nullptr, pTabs);
    Settle(pTabs, 0);
    pTabs->SelectTab(2);
    ASSERT_TRUE(pTabs->IsSliding());
    int nTicks = 0;
    while (pTabs->OnTimerTick() && nTicks < 1000)
    {
        ++nTicks;
        host.Paint();
    }
    // nTicks counts only the ticks that returned TRUE, so an unlaid, zero-wide control that stops
    // after one tick gives 1.
    EXPECT_EQ(c.ticks, nTicks) << c.label;
    EXPECT_FALSE(pTabs->IsSliding()) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, TabSlideLength, ::testing::ValuesIn(kLengthCases));

TEST_F(TabSlide, NoSlideWithoutAPreviousTab)
{
    // "pos" before the tabs leaves no tab current.
    CDuiTabCtrlBase* pTabs = Load(false, L"pos=\"0,0,500,300\"");
    ASSERT_NE(nullptr, pTabs);
    // Without a current tab there is no old page to slide from.
    ASSERT_EQ(-1, pTabs->GetCurrentTab());
    pTabs->SelectTab(1);
    host.Paint();
    EXPECT_EQ(kGreen, PixelAt(host, 10, 150));
    EXPECT_EQ(kGreen, PixelAt(host, 490, 150));
    // The selection still leaves one tick pending; it returns TRUE without reporting a slide, and
    // the next tick finds nothing left.
    EXPECT_TRUE(pTabs->OnTimerTick());
    EXPECT_FALSE(pTabs->IsSliding());
    EXPECT_FALSE(pTabs->OnTimerTick());
}

TEST_F(TabSlide, ATabWithoutAPageEndsTheSlide)
{
    CDuiTabCtrlBase* pTabs = Load(false, L"pos=\"0,0,500,300\"");
    ASSERT_NE(nullptr, pTabs);
    Settle(pTabs, 0);
    // Inserted at run time without a page.
    pTabs->InsertTabWithImageIndex(-1, 9, L"nopage", L"", L"", -1, nullptr, FALSE, 50);
    ASSERT_EQ(4, pTabs->GetTabCount());
    pTabs->SelectTab(3);
    // The inserted tab has no page, so nothing is shown while it is current.
    EXPECT_TRUE(ShownPages(*pTabs).empty());
    host.Paint();
    EXPECT_TRUE(pTabs->OnTimerTick());
    EXPECT_FALSE(pTabs->IsSliding());
    host.Paint();
    pTabs->SelectTab(0);
    host.Paint();
    EXPECT_TRUE(pTabs->OnTimerTick());
    EXPECT_FALSE(pTabs->IsSliding());
    host.Paint();
    // Leaving the pageless tab also ends after one tick, and the red page of tab 0 then fills the
    // page area.
    EXPECT_EQ(kRed, PixelAt(host, 250, 150));
}

TEST_F(TabSlide, SelectingMidSlideRestartsFromTheTabThenCurrent)
{
    CDuiTabCtrlBase* pTabs = Load(false, L"pos=\"0,0,500,300\"");
    ASSERT_NE(nullptr, pTabs);
    Settle(pTabs, 0);
    pTabs->SelectTab(2);
    for (int i = 0; i < 3; ++i)
        pTabs->OnTimerTick();
    // Three ticks of 50 pixels each give 150.
    ASSERT_EQ(150, pTabs->GetSlideOffsetX());
    pTabs->SelectTab(1);
    // The restart begins from tab 2, the tab that was current when the new selection came, not
    // from tab 0 where the first slide started, and the offset goes back to 0.
    EXPECT_EQ(2, pTabs->GetPreviousTab());
    EXPECT_EQ(0, pTabs->GetSlideOffsetX());
    ASSERT_TRUE(pTabs->OnTimerTick());
    // Moving to a lower tab, so one tick gives -50.
    EXPECT_EQ(-50, pTabs->GetSlideOffsetX());
    host.Paint();
    // Blue (tab 2) leaves to the right, green (tab 1) comes in from the left.
    EXPECT_EQ(kGreen, PixelAt(host, 49, 150));
    // The edge sits at -s = 50: green before it, blue from there on.
    EXPECT_EQ(kBlue, PixelAt(host, 50, 150));
    EXPECT_EQ(std::vector<int>{1}, ShownPages(*pTabs));
}

}  // namespace
