// Layout and painting of the strip: item sizes, strip height, separators and tab buttons; the state
// looks of tab images; the product bar's selection on another tab; renders counted.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TabFixtures.h"
#include "framework/controls/DuiPanel.h"

using namespace tabs_test;

namespace {

// Fixture for layout and paint checks. Every test here loads complete XML into one host, and
// PixelAt samples the host after Paint.
class TabPaint : public ::testing::Test
{
protected:
    CDuiTabCtrlBase* Load(const std::wstring& xml)
    {
        return dynamic_cast<CDuiTabCtrlBase*>(host.AddFromXml(xml.c_str()));
    }
    // Repeats one tab's markup nCount times; a count of 0 or less gives an empty string.
    std::wstring Tabs(int nCount, const std::wstring& strTab)
    {
        std::wstring xml;
        for (int i = 0; i < nCount; ++i)
            xml += strTab;
        return xml;
    }

    ProgramFolder folder;
    mt_test::TestDialogHost host{false, CRect(0, 0, 400, 300)};
};

// ---- layout ---------------------------------------------------------------------------------------

struct WidthCase
{
    const char* label;
    const wchar_t* attributes;
    int tabs;
    int width;
};

// Trace: five tabs in 400 give a share of 80, which lies below the setting of 100 and above the
// minimum of 60, so 80 holds. A minimum of 90 lifts it to 90. Without a minimum the share is not
// used and the setting of 100 holds. Two tabs give a share of 200, capped at the setting of 100.
// An inset of 50 leaves 350, and 350 / 5 = 70.
const WidthCase kWidthCases[] = {
    {"five tabs share 400 below the setting", L"item-width=\"100\" item-width-min=\"60\"", 5, 80},
    {"the minimum wins over the share", L"item-width=\"100\" item-width-min=\"90\"", 5, 90},
    {"without a minimum the setting holds", L"item-width=\"100\"", 5, 100},
    {"a share above the setting keeps the setting", L"item-width=\"100\" item-width-min=\"60\"", 2, 100},
    {"insets shrink the share", L"item-width=\"100\" item-width-min=\"60\" tab-left-pading=\"50\"", 5, 70},
};

class TabWidthTable : public TabPaint, public ::testing::WithParamInterface<WidthCase>
{
};

TEST_P(TabWidthTable, ItemWidthFromSettingMinimumAndShare)
{
    const WidthCase& c = GetParam();
    CDuiTabCtrlBase* pTabs = Load(L"<tabctrl pos=\"0,0,400,300\" tab-height=\"30\" " + std::wstring(c.attributes) +
                                  L">" + Tabs(c.tabs, L"<tab/>") + L"</tabctrl>");
    ASSERT_NE(nullptr, pTabs);
    // Both the first and the last tab are checked, so every tab must get the same width and the
    // last one cannot absorb a remainder.
    EXPECT_EQ(c.width, pTabs->GetTabItem(0)->rect.Width()) << c.label;
    EXPECT_EQ(c.width, pTabs->GetTabItem(c.tabs - 1)->rect.Width()) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, TabWidthTable, ::testing::ValuesIn(kWidthCases));

// The hover image, when present, sets the strip's size. Otherwise the first tab's image does: its
// frame of 40 x 20 also sizes tab 1, which has a different image, so tab 1 spans x 40 to 80.
TEST_F(TabPaint, StripSizeFromTheHoverImageElseTheFirstTabImage)
{
    CDuiTabCtrlBase* pHover = Load(L"<tabctrl pos=\"0,0,400,300\" img-hover=\"hover.png\"><tab/><tab/></tabctrl>");
    CDuiTabCtrlBase* pImage =
        Load(L"<tabctrl pos=\"0,0,400,300\"><tab image=\"tab3.png\"/><tab image=\"tab1.png\"/></tabctrl>");
    CDuiTabCtrlBase* pVertical = Load(L"<tabctrl tab-type=\"vertical\" pos=\"0,0,400,300\" img-hover=\"hover.png\">"
                                      L"<tab/><tab/></tabctrl>");
    ASSERT_TRUE(pHover && pImage && pVertical);
    // The hover image has two frames of 60 x 30.
    EXPECT_EQ(30, pHover->GetTabHeight());
    EXPECT_EQ(CRect(0, 0, 60, 30), pHover->GetTabItem(0)->rect);
    EXPECT_EQ(CRect(60, 0, 120, 30), pHover->GetTabItem(1)->rect);
    EXPECT_EQ(20, pImage->GetTabHeight());
    EXPECT_EQ(CRect(40, 0, 80, 20), pImage->GetTabItem(1)->rect);
    // A vertical strip takes its width from the hover frame.
    EXPECT_EQ(60, pVertical->GetTabWidth());
    EXPECT_EQ(60, pVertical->GetTabItem(1)->rect.Width());
}

// Trace with 50-wide tabs and 4-wide separators: tab 0 spans 0 to 50 and a separator 50 to 54, tab
// 1 spans 54 to 104 and a separator 104 to 108, and tab 2 spans 108 to 158. Pixels 52 and 106 fall
// on separators, and 160 on background past the last tab.
TEST_F(TabPaint, SeparatorsFollowEveryTabButTheLast)
{
    CDuiTabCtrlBase* pTabs = Load(L"<tabctrl pos=\"0,0,400,300\" tab-height=\"20\" item-width=\"50\" "
                                  L"img-sep=\"sep.png\"><tab/><tab/><tab/></tabctrl>");
    CDuiTabCtrlBase* pHiddenLast = Load(L"<tabctrl pos=\"0,100,400,300\" tab-height=\"20\" item-width=\"50\" "
                                        L"img-sep=\"sep.png\"><tab/><tab/><tab visible=\"0\"/></tabctrl>");
    ASSERT_TRUE(pTabs && pHiddenLast);
    ASSERT_EQ(2u, pTabs->GetSeparatorRects().size());
    EXPECT_EQ(CRect(50, 0, 54, 20), pTabs->GetSeparatorRects()[0]);
    EXPECT_EQ(CRect(104, 0, 108, 20), pTabs->GetSeparatorRects()[1]);
    EXPECT_EQ(CRect(108, 0, 158, 20), pTabs->GetTabItem(2)->rect);
    host.Paint();
    EXPECT_EQ((Rgb{255, 255, 255}), PixelAt(host, 52, 10));
    EXPECT_EQ((Rgb{255, 255, 255}), PixelAt(host, 106, 10));
    EXPECT_EQ((Rgb{0xBA, 0xE2, 0xEF}), PixelAt(host, 160, 10));
    // A hidden last tab leaves the separator after the last visible one.
    EXPECT_EQ((Rgb{255, 255, 255}), PixelAt(host, 106, 110));
    // In the second bar, drawn from y 100, x 112 is where the hidden tab 2 would begin, so only
    // background shows there.
    EXPECT_EQ((Rgb{0xBA, 0xE2, 0xEF}), PixelAt(host, 112, 110));
}

struct ButtonCase
{
    const char* label;
    const wchar_t* attributes;
    CRect buttonRect;  // of the second tab (x 70 to 140), relative to the control
};

// The button is 10 x 10. By default it sits at x 140 - 3 - 10 = 127 to 137 and y 6 to 16 within
// the second tab. tabbtnpos="5,2" moves its left edge to 70 + 5 = 75. A single value is not read,
// so the default place stays.
const ButtonCase kButtonCases[] = {
    {"3 inside the right edge, 6 below the top", L"", CRect(127, 6, 137, 16)},
    {"from tabbtnpos", L"tabbtnpos=\"5,2\"", CRect(75, 5, 85, 15)},
    {"one tabbtnpos item is not enough", L"tabbtnpos=\"5\"", CRect(127, 6, 137, 16)},
};

class TabButtonTable : public TabPaint, public ::testing::WithParamInterface<ButtonCase>
{
};

TEST_P(TabButtonTable, TabButtonPlaceAndLook)
{
    const ButtonCase& c = GetParam();
    CDuiTabCtrlBase* pTabs = Load(L"<tabctrl pos=\"0,0,400,300\" tab-height=\"30\" item-width=\"70\" "
                                  L"img-tabbtn=\"tabbtn.png\" " +
                                  std::wstring(c.attributes) + L"><tab/><tab/></tabctrl>");
    ASSERT_NE(nullptr, pTabs);
    EXPECT_EQ(c.buttonRect, pTabs->GetTabItem(1)->buttonRect) << c.label;
    host.Paint();
    CPoint centre = c.buttonRect.CenterPoint();
    // The button's normal look is sampled at its centre; the hot look below must replace it there.
    EXPECT_EQ((Rgb{200, 200, 200}), PixelAt(host, centre.x, centre.y)) << c.label;
    // Hot under the pointer, on every paint, without a render of the strip.
    int nRenders = pTabs->GetStripRenderCount();
    host.Move(centre.x, centre.y);
    host.Paint();
    EXPECT_EQ((Rgb{255, 128, 128}), PixelAt(host, centre.x, centre.y)) << c.label;
    // The render count is unchanged, so the hot button is drawn over the stored strip on each
    // paint.
    EXPECT_EQ(nRenders, pTabs->GetStripRenderCount()) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, TabButtonTable, ::testing::ValuesIn(kButtonCases));

// ---- state looks --------------------------------------------------------------------------------------

struct LookCase
{
    const char* label;
    const wchar_t* attributes;  // of the control
    const wchar_t* tab;         // attributes of each tab
    Rgb normal, hot, current;
};

// Colour seen where nothing of the bar is drawn; it also serves as the expected colour when a look
// draws no image.
const Rgb kBackground{0xBA, 0xE2, 0xEF};

// Each row gives the colours expected for a normal, a hot and a current tab. With one frame, all
// three states use it. With two frames, hot and current share the last frame. On the control's
// strip, only "mid" mode gives a frame per state, and "extrude" draws no tab image at all.
const LookCase kLookCases[] = {
    {"three frames", L"", L"image=\"tab3.png\"", {255, 0, 0}, {0, 255, 0}, {0, 0, 255}},
    {"one frame serves every state", L"", L"image=\"tab1.png\" img-count=\"1\"", {255, 255, 0}, {255, 255, 0}, {255, 255, 0}},
    {"two frames: the last for the current state", L"", L"image=\"tab2.png\" img-count=\"2\"", {0, 255, 255}, {255, 0, 255}, {255, 0, 255}},
    {"strip frame, normal mode", L"image=\"strip.png\"", L"img-index=\"1\"", {0, 100, 0}, {0, 100, 0}, {0, 100, 0}},
    {"strip, mid mode: frame per state", L"image=\"strip.png\" tabimg-mode=\"mid\"", L"img-index=\"1\"", {100, 0, 0}, {0, 100, 0}, {0, 0, 100}},
    {"strip, extrude mode: no image", L"image=\"strip.png\" tabimg-mode=\"extrude\"", L"img-index=\"1\"",
     kBackground, kBackground, kBackground},
};

class TabLookTable : public TabPaint, public ::testing::WithParamInterface<LookCase>
{
protected:
    // Three tabs of the case's look, the first one current.
    CDuiTabCtrlBase* LoadCase(const LookCase& c)
    {
        std::wstring strTab = L"<tab " + std::wstring(c.tab) + L"/>";
        // Tab 0 is the current tab, and two more tabs of the same look follow. With tabs 40 wide,
        // x 20, 60 and 100 hit tabs 0, 1 and 2.
        return Load(L"<tabctrl pos=\"0,0,400,300\" tab-height=\"20\" item-width=\"40\" " + std::wstring(c.attributes) +
                    L"><tab active=\"true\" " + c.tab + L"/>" + Tabs(2, strTab) + L"</tabctrl>");
    }
};

TEST_P(TabLookTable, NormalHotAndCurrentLooks)
{
    const LookCase& c = GetParam();
    CDuiTabCtrlBase* pTabs = LoadCase(c);
    ASSERT_NE(nullptr, pTabs);
    // Moving the pointer over tab 1 before the first paint makes that paint show the hot look
    // straight away.
    host.Move(60, 10);
    host.Paint();
    EXPECT_EQ(c.current, PixelAt(host, 20, 10)) << c.label;
    EXPECT_EQ(c.hot, PixelAt(host, 60, 10)) << c.label;
    EXPECT_EQ(c.normal, PixelAt(host, 100, 10)) << c.label;
}

// The hot look is rendered only when the pointer first comes: after the first paint it must look as
// it does when the pointer was there from the start.
TEST_P(TabLookTable, HotLookWhenThePointerComesAfterTheFirstPaint)
{
    const LookCase& c = GetParam();
    CDuiTabCtrlBase* pTabs = LoadCase(c);
    ASSERT_NE(nullptr, pTabs);
    // The first paint happens with no pointer over the strip, so tab 1 starts in its normal look.
    host.Paint();
    EXPECT_EQ(c.normal, PixelAt(host, 60, 10)) << c.label;
    host.Move(60, 10);
    host.Paint();
    EXPECT_EQ(c.current, PixelAt(host, 20, 10)) << c.label;
    EXPECT_EQ(c.hot, PixelAt(host, 60, 10)) << c.label;
    EXPECT_EQ(c.normal, PixelAt(host, 100, 10)) << c.label;
    // A render while the pointer is away starts without a hot look; the next hover brings it back.
    host.Move(300, 200);
    // RefreshAll with the pointer at (300, 200), away from the strip, forces a render with no hot
    // tab before the pointer moves onto tab 2.
    host.RefreshAll();
    host.Paint();
    host.Move(100, 10);
    host.Paint();
    EXPECT_EQ(c.hot, PixelAt(host, 100, 10)) << c.label;
    EXPECT_EQ(c.normal, PixelAt(host, 60, 10)) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, TabLookTable, ::testing::ValuesIn(kLookCases));

// A colour with alpha a (of 255) laid over another.
Rgb Over(const Rgb& under, const Rgb& colour, int a)
{
    auto mix = [a](int d, int s) {
        return (s * a + d * (255 - a) + 127) / 255;
    };
    return Rgb{mix(under.r, colour.r), mix(under.g, colour.g), mix(under.b, colour.b)};
}

// Allows 2 per channel, so rounding in the renderer's blending does not fail the comparisons.
bool Near(const Rgb& x, const Rgb& y)
{
    return std::abs(x.r - y.r) <= 2 && std::abs(x.g - y.g) <= 2 && std::abs(x.b - y.b) <= 2;
}

TEST_F(TabPaint, PartTransparentTabAndHoverFramesBlendOverWhatLiesBelowInEachState)
{
    CDuiTabCtrlBase* pTabs = Load(L"<tabctrl pos=\"0,0,400,300\" item-width=\"40\" img-hover=\"halfhover.png\">"
                                  L"<tab active=\"true\" image=\"halftab.png\"/><tab image=\"halftab.png\"/>"
                                  L"<tab image=\"halftab.png\"/></tabctrl>");
    ASSERT_NE(nullptr, pTabs);
    host.Move(60, 10);
    host.Paint();
    // The expected colours are built in layers. For current and hot, the half-transparent tab
    // frame goes over the background, then a second half-transparent layer goes on top. The normal
    // tab has only the frame over the background.
    const Rgb current = Over(Over(kBackground, {0, 0, 255}, 128), {255, 255, 255}, 128);
    const Rgb hot = Over(Over(kBackground, {0, 255, 0}, 128), {0, 0, 0}, 128);
    const Rgb normal = Over(kBackground, {255, 0, 0}, 128);
    EXPECT_PRED2(Near, current, PixelAt(host, 20, 10));
    EXPECT_PRED2(Near, hot, PixelAt(host, 60, 10));
    EXPECT_PRED2(Near, normal, PixelAt(host, 100, 10));
    // The hot look rendered later blends over the same background, not over the strip drawn since.
    host.Move(100, 10);
    host.Paint();
    EXPECT_PRED2(Near, hot, PixelAt(host, 100, 10));
    EXPECT_PRED2(Near, normal, PixelAt(host, 60, 10));
}

// The caption font is kept between renders with the widths measured in it: a font changed at run time
// draws and measures in the new font, as a strip made with that font does.
TEST_F(TabPaint, ACaptionFontChangedAtRunTimeDrawsAndMeasuresInTheNewFont)
{
    // The two bars differ only in position and fontwidth, so their caption areas can be compared
    // pixel for pixel.
    const std::wstring strTabs = L"crtext=\"255,255,255\"><tab title=\"WWW\" active=\"true\"/><tab/></tabctrl>";
    CDuiTabCtrlBase* pTabs =
        Load(L"<tabctrl pos=\"0,0,400,100\" tab-height=\"30\" item-width=\"80\" fontwidth=\"12\" " + strTabs);
    CDuiTabCtrlBase* pFresh =
        Load(L"<tabctrl pos=\"0,150,400,250\" tab-height=\"30\" item-width=\"80\" fontwidth=\"40\" " + strTabs);
    ASSERT_TRUE(pTabs && pFresh);
    auto captionPixels = [&](int yTop) {
        std::vector<Rgb> pixels;
        for (int y = yTop; y < yTop + 30; ++y)
        {
            for (int x = 0; x < 80; ++x)
                pixels.push_back(PixelAt(host, x, y));
        }
        return pixels;
    };
    host.Paint();
    // Sampled at width 12, when "WWW" still fits in 80 and is not clipped; the fresh bar at width
    // 40 is clipped.
    std::vector<Rgb> small = captionPixels(0);
    EXPECT_FALSE(pTabs->GetTabItem(0)->textClipped);
    EXPECT_TRUE(pFresh->GetTabItem(0)->textClipped);

    // After the change, tab 0's caption must match the fresh bar's caption drawn 150 lower, in
    // both pixels and clipping.
    pTabs->SetFont(pTabs->GetFontFace(), 40, 0);
    host.Paint();
    EXPECT_NE(small, captionPixels(0));
    EXPECT_EQ(captionPixels(150), captionPixels(0));
    EXPECT_TRUE(pTabs->GetTabItem(0)->textClipped);
}

// ---- the product bar's selection on another tab ----------------------------------------------------------

struct IconCase
{
    const char* label;
    const wchar_t* tag;
    const wchar_t* type;
    const wchar_t* tab7;  // attributes of hidden tab 7
    bool tab3Selected;    // tab 3's cell shows the current look while tab 7 is current
};

// The selection shows on tab 3 only for a vertical product bar where the hidden tab has a file
// image and a show-icon-num below the tab count. With 9 tabs, 3 qualifies while 9 and -1 do not.
// Without an image, on a horizontal bar, or on the standard tag, tab 3 stays normal.
const IconCase kIconCases[] = {
    {"vertical product bar, file image, N 3", L"tabctrlmorvel", L"vertical",
     L"image=\"tab3.png\" show-icon-num=\"3\"", true},
    {"without an image the number is not kept", L"tabctrlmorvel", L"vertical", L"show-icon-num=\"3\"", false},
    {"N not below the count", L"tabctrlmorvel", L"vertical", L"image=\"tab3.png\" show-icon-num=\"9\"", false},
    {"negative N", L"tabctrlmorvel", L"vertical", L"image=\"tab3.png\" show-icon-num=\"-1\"", false},
    {"a horizontal bar ignores N", L"tabctrlmorvel", L"horizontal", L"image=\"tab3.png\" show-icon-num=\"3\"",
     false},
    {"the standard control ignores N", L"tabctrl", L"vertical", L"image=\"tab3.png\" show-icon-num=\"3\"", false},
};

class TabIconTable : public TabPaint, public ::testing::WithParamInterface<IconCase>
{
};

TEST_P(TabIconTable, HiddenTabSevenShowsItsSelectionOnTabThree)
{
    const IconCase& c = GetParam();
    bool bVertical = std::wstring(c.type) == L"vertical";
    std::wstring xml = L"<" + std::wstring(c.tag) + L" pos=\"0,0,400,300\" tab-type=\"" + c.type +
                       L"\" tab-width=\"40\" item-height=\"20\" tab-height=\"20\" item-width=\"40\">";
    // Tabs 7 and 8 are hidden, and every other tab uses tab3.png, whose normal frame is red and
    // current frame blue in these checks.
    for (int i = 0; i < 9; ++i)
    {
        std::wstring strPos = bVertical ? L"40,0,-0,-0" : L"0,20,-0,-0";
        if (i == 7)
            xml += L"<tab visible=\"0\" " + std::wstring(c.tab7) + L" pos=\"" + strPos + L"\"/>";
        else
            xml += L"<tab image=\"tab3.png\" pos=\"" + strPos + L"\"" + (i == 8 ? L" visible=\"0\"" : L"") + L"/>";
    }
    xml += L"</" + std::wstring(c.tag) + L">";
    CDuiTabCtrlBase* pTabs = Load(xml);
    ASSERT_NE(nullptr, pTabs);
    pTabs->SelectTab(7);
    host.Paint();
    // The centre of cell 3 is (20, 3 * 20 + 10) for vertical 20-high cells and (3 * 40 + 20, 10)
    // for horizontal 40-wide cells.
    CPoint cell3 = bVertical ? CPoint(20, 70) : CPoint(140, 10);
    CPoint cell0(20, 10);
    Rgb blue{0, 0, 255};
    EXPECT_EQ(c.tab3Selected, PixelAt(host, cell3.x, cell3.y) == blue) << c.label;
    EXPECT_EQ((Rgb{255, 0, 0}), PixelAt(host, cell0.x, cell0.y)) << c.label;
    // Only page 7 is shown, whichever cell draws the selection.
    EXPECT_EQ(std::vector<int>{7}, ShownPages(*pTabs)) << c.label;

    // While tab 3's cell stands for the current tab it is neither hot nor clickable.
    host.messages.clear();
    host.Move(cell3.x, cell3.y);
    host.Click(cell3.x, cell3.y);
    // When cell 3 stands for tab 7, the click changes nothing and posts nothing. Otherwise tab 3
    // becomes current and one message is posted.
    EXPECT_EQ(c.tab3Selected ? 7 : 3, pTabs->GetCurrentTab()) << c.label;
    EXPECT_EQ(c.tab3Selected ? 0u : 1u, host.messages.size()) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, TabIconTable, ::testing::ValuesIn(kIconCases));

// ---- renders ---------------------------------------------------------------------------------------------

TEST_F(TabPaint, HoverSelectionAndSlideTicksRenderTheStripNever)
{
    // animate="1" makes SelectTab start a slide, and the slide advances through OnTimerTick.
    CDuiTabCtrlBase* pTabs = Load(L"<tabctrl pos=\"0,0,400,300\" tab-height=\"20\" item-width=\"40\" animate=\"1\">" +
                                  Tabs(3, L"<tab image=\"tab3.png\" title=\"T\" pos=\"0,20,-0,-0\"/>") +
                                  L"</tabctrl>");
    ASSERT_NE(nullptr, pTabs);
    pTabs->SelectTab(0);
    // The slide from the first selection is run to its end before the first paint, so the single
    // render counted next covers the finished strip.
    while (pTabs->OnTimerTick())
    {
    }
    host.Paint();
    int nRenders = pTabs->GetStripRenderCount();
    ASSERT_EQ(1, nRenders);
    host.Move(60, 5);
    host.Paint();
    host.Move(100, 5);
    host.Paint();
    pTabs->SelectTab(2);
    host.Paint();
    // A paint on every tick of the second slide checks that no frame of the slide renders the
    // strip.
    while (pTabs->OnTimerTick())
        host.Paint();
    host.Click(60, 5);
    host.Paint();
    EXPECT_EQ(1, pTabs->GetCurrentTab());
    EXPECT_EQ(nRenders, pTabs->GetStripRenderCount());
    // A layout marks the copies stale.
    pTabs->SetTabVisible(2, FALSE);
    host.Paint();
    EXPECT_EQ(nRenders + 1, pTabs->GetStripRenderCount());
}

TEST_F(TabPaint, TheHoverCaptionColourShowsAtTheNextRender)
{
    CDuiTabCtrlBase* pTabs = Load(
        L"<tabctrl pos=\"0,0,400,300\" tab-height=\"30\" item-width=\"80\" fontwidth=\"20\" crtext=\"255,255,255\" "
        L"crhover=\"255,0,0\"><tab title=\"WWW\" active=\"true\"/><tab title=\"WWW\"/></tabctrl>");
    ASSERT_NE(nullptr, pTabs);
    // Counts strongly red pixels in tab 1, x 80 to 160, which is where the red hover caption
    // colour would appear.
    auto redPixels = [&] {
        int n = 0;
        for (int y = 0; y < 30; ++y)
        {
            for (int x = 80; x < 160; ++x)
            {
                Rgb p = PixelAt(host, x, y);
                if (p.r > 200 && p.g < 90 && p.b < 90)
                    ++n;
            }
        }
        return n;
    };
    host.Paint();
    host.Move(120, 15);
    host.Paint();
    EXPECT_EQ(1, pTabs->GetHoverTab());
    // Hovering alone leaves the caption in its normal white; only the render forced by RefreshAll
    // brings in the red.
    EXPECT_EQ(0, redPixels());
    host.RefreshAll();
    host.Paint();
    EXPECT_GT(redPixels(), 10);
}

// The current look of a tab is rendered when the tab is first shown current, without a render of the
// strip: a tab selected after the first paint looks current, and the one before looks normal again.
TEST_F(TabPaint, ATabSelectedAfterTheFirstPaintShowsItsCurrentLook)
{
    CDuiTabCtrlBase* pTabs = Load(L"<tabctrl pos=\"0,0,400,300\" tab-height=\"20\" item-width=\"40\">"
                                  L"<tab image=\"tab3.png\" active=\"true\"/>" +
                                  Tabs(2, L"<tab image=\"tab3.png\"/>") + L"</tabctrl>");
    ASSERT_NE(nullptr, pTabs);
    const Rgb kNormal{255, 0, 0}, kCurrent{0, 0, 255};
    host.Paint();
    int nRenders = pTabs->GetStripRenderCount();
    // Selection goes back and forth so that each tab turns current and then normal again. After
    // every paint only the selected tab samples blue at x 40 * i + 20.
    for (int nTab : {2, 1, 2, 0})
    {
        pTabs->SelectTab(nTab);
        host.Paint();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(i == nTab ? kCurrent : kNormal, PixelAt(host, 40 * i + 20, 10)) << nTab << " " << i;
    }
    EXPECT_EQ(nRenders, pTabs->GetStripRenderCount());
}

// Every copy of the strip carries the caption colours of its last render: a tab selected since then
// keeps its caption's normal colour until the next render gives it the current one.
TEST_F(TabPaint, ASelectedCaptionTakesTheCurrentColourAtTheNextRender)
{
    CDuiTabCtrlBase* pTabs = Load(
        L"<tabctrl pos=\"0,0,400,300\" tab-height=\"30\" item-width=\"80\" fontwidth=\"20\" crtext=\"255,255,255\" "
        L"crpush=\"255,0,0\"><tab title=\"WWW\" active=\"true\"/><tab title=\"WWW\"/><tab title=\"WWW\"/></tabctrl>");
    ASSERT_NE(nullptr, pTabs);
    // Counts strongly red pixels inside tab nTab's 80-wide cell, which is where the red caption
    // colour for the current tab would appear.
    auto redPixels = [&](int nTab) {
        int n = 0;
        for (int y = 0; y < 30; ++y)
        {
            for (int x = 80 * nTab; x < 80 * nTab + 80; ++x)
            {
                Rgb p = PixelAt(host, x, y);
                if (p.r > 200 && p.g < 90 && p.b < 90)
                    ++n;
            }
        }
        return n;
    };
    host.Paint();
    EXPECT_GT(redPixels(0), 10);
    pTabs->SelectTab(2);
    host.Paint();
    // Just after selecting tab 2, the stored strip still has tab 0's caption in red and tab 2's in
    // white; the RefreshAll render swaps them.
    EXPECT_EQ(0, redPixels(2));
    EXPECT_GT(redPixels(0), 10);
    host.RefreshAll();
    host.Paint();
    EXPECT_GT(redPixels(2), 10);
    EXPECT_EQ(0, redPixels(0));
}

TEST_F(TabPaint, AStripTooLargeForABitmapDrawsNothing)
{
    // With a height this large the strip bitmap cannot be made, so the paint leaves background at
    // (20, 10) and counts no render.
    CDuiTabCtrlBase* pTabs =
        Load(L"<tabctrl pos=\"0,0,400,300\" tab-height=\"400000000\" item-width=\"40\"><tab image=\"tab3.png\"/>"
             L"</tabctrl>");
    ASSERT_NE(nullptr, pTabs);
    host.Paint();
    EXPECT_EQ(kBackground, PixelAt(host, 20, 10));
    EXPECT_EQ(0, pTabs->GetStripRenderCount());
}

}  // namespace
