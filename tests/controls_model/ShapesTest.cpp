// Picture modes and the area, frame and rectangle shapes, checked on the painted pixels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "SkinFiles.h"
#include "TestDialogHost.h"
#include "framework/controls/Area.h"
#include "framework/controls/DuiPicture.h"
#include "framework/controls/Rectangle.h"

using mt_test::TestDialogHost;

namespace {

// Pure colours, so painted pixels can be compared exactly where no blending happens.
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGreen = RGB(0, 255, 0);
const COLORREF kBlue = RGB(0, 0, 255);
const COLORREF kBlack = RGB(0, 0, 0);

// Compares each channel separately, allowing a difference of up to nTolerance; blended pixels are
// checked with this instead of exact equality.
bool Near(COLORREF a, COLORREF b, int nTolerance = 1)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= nTolerance && std::abs(GetGValue(a) - GetGValue(b)) <= nTolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= nTolerance;
}

}  // namespace

// Tiles of the 40 x 30 image start at x 0, 40 and 80 and at y 0 and 30. The last column (80..100)
// and the last row (30..50) are only 20 pixels, so they show just the image's left 20 columns and
// top 20 rows.
TEST(Picture, TileCutsTheLastColumnAndRow)
{
    ctl_test::SkinFolder folder;
    // 40 x 30: red left half, green right half, blue bottom third.
    folder.WriteBmp(L"tile.bmp", 40, 30, [](int x, int y) { return y >= 20 ? kBlue : (x < 20 ? kRed : kGreen); });
    TestDialogHost host;
    host.SetBackground(kBlack);
    CControlBase* pPicture = host.AddFromXml(L"<img image=\"tile.bmp\" mode=\"tile\" pos=\"0,0,100,50\"/>");
    ASSERT_TRUE(pPicture);
    host.Paint();
    EXPECT_EQ(kRed, host.Pixel(10, 5));
    EXPECT_EQ(kGreen, host.Pixel(70, 5));  // second tile, x 30 of the image
    EXPECT_EQ(kRed, host.Pixel(90, 5));    // third tile: only 20 wide, the red half
    EXPECT_EQ(kBlue, host.Pixel(10, 25));
    EXPECT_EQ(kRed, host.Pixel(90, 45));  // second row: only 20 high, no blue
    // x 105 lies outside the control, so the background shows there.
    EXPECT_EQ(kBlack, host.Pixel(105, 5));
}

// Aligned right and bottom in 100 x 50, the 20 x 10 image covers x 80..100 and y 40..50. That is
// why (75, 45) stays black; the second picture sits at the top left by default.
TEST(Picture, NormalModeAlignsRightAndBottom)
{
    ctl_test::SkinFolder folder;
    folder.WriteBmp(L"dot.bmp", 20, 10, [](int, int) { return kRed; });
    TestDialogHost host;
    host.SetBackground(kBlack);
    host.AddFromXml(L"<img image=\"dot.bmp\" align=\"right\" valign=\"bottom\" pos=\"0,0,100,50\"/>");
    host.AddFromXml(L"<img image=\"dot.bmp\" pos=\"0,100,100,150\"/>");
    host.Paint();
    EXPECT_EQ(kRed, host.Pixel(90, 45));
    EXPECT_EQ(kBlack, host.Pixel(10, 5));
    EXPECT_EQ(kBlack, host.Pixel(75, 45));
    EXPECT_EQ(kRed, host.Pixel(5, 105));
    EXPECT_EQ(kBlack, host.Pixel(90, 145));
}

// With no host, the framework has to be set up before the control is built. A picture starts with
// one image and a frame size of 3.
TEST(Picture, FrameCountOneAndShowModeRules)
{
    TestDialogHost::EnsureFramework();
    CDuiPicture picture(nullptr, nullptr, 903, CRect(0, 0, 10, 10), TRUE);
    EXPECT_EQ(1, picture.GetImageCount());
    // In modes 0 and 1, repeating the mode with a new frame size returns 0 and keeps the old size,
    // while in mode 3 the same call returns 1 and takes the new size.
    EXPECT_EQ(0, picture.SetShowMode(0, 7));  // same mode: nothing, frame size kept
    EXPECT_EQ(3, picture.GetFrameSize());
    EXPECT_EQ(1, picture.SetShowMode(3, 3));
    EXPECT_EQ(1, picture.SetShowMode(3, 5));
    EXPECT_EQ(5, picture.GetFrameSize());
    EXPECT_EQ(0, picture.SetShowMode(3, 5));
    EXPECT_EQ(1, picture.SetShowMode(1, 9));
    EXPECT_EQ(0, picture.SetShowMode(1, 2));
    EXPECT_EQ(9, picture.GetFrameSize());
    // SetMidMode reports a change and switches the show mode to 4.
    EXPECT_EQ(1, picture.SetMidMode(1, 2, 3, 4));
    EXPECT_EQ(4, picture.GetShowMode());
}

// An img-count of 0 or -3 is treated as one frame, so the frame is the full 20-pixel width.
TEST(Picture, FrameCountBelowOneUsesTheWholeImage)
{
    ctl_test::SkinFolder folder;
    folder.WriteBmp(L"dot.bmp", 20, 10, [](int, int) { return kRed; });
    TestDialogHost host;
    auto* pPicture = static_cast<CDuiPicture*>(host.AddFromXml(L"<img img-count=\"0\" image=\"dot.bmp\" pos=\"0,0,50,50\"/>"));
    EXPECT_EQ(20, pPicture->GetImageFrameSize().cx);
    auto* pNegative = static_cast<CDuiPicture*>(host.AddFromXml(L"<img img-count=\"-3\" image=\"dot.bmp\" pos=\"0,0,50,50\"/>"));
    EXPECT_EQ(20, pNegative->GetImageFrameSize().cx);
}

// An unknown skin name fails with E_FAIL and keeps the current image, whereas a missing file also
// fails but clears the image.
TEST(Picture, AnUnknownSkinKeepsTheImageAndAZeroFrameWidthTilesNothing)
{
    ctl_test::SkinFolder folder;
    folder.WriteBmp(L"dot.bmp", 20, 10, [](int, int) { return kRed; });
    TestDialogHost host;
    host.SetBackground(kBlack);
    auto* pPicture = static_cast<CDuiPicture*>(host.AddFromXml(L"<img image=\"dot.bmp\" pos=\"0,0,50,50\"/>"));
    ASSERT_TRUE(pPicture->GetImage());
    EXPECT_EQ(E_FAIL, pPicture->SetAttribute(L"image", L"skin:nosuch", TRUE));
    EXPECT_TRUE(pPicture->GetImage());
    EXPECT_EQ(E_FAIL, pPicture->SetAttribute(L"image", L"gone.bmp", TRUE));
    EXPECT_FALSE(pPicture->GetImage());

    // 40 frames of a 20-pixel image: the frame is 0 wide.
    host.AddFromXml(L"<img img-count=\"40\" image=\"dot.bmp\" mode=\"tile\" pos=\"100,0,150,50\"/>");
    // With a 0-wide frame, tiling draws nothing, so (105, 5) keeps the black background.
    host.Paint();
    EXPECT_EQ(kBlack, host.Pixel(105, 5));
}

// nBegin and nEnd are the transparencies at the top and bottom, from 0 (white fully shown) to 100
// (none of it shown).
struct AreaCase
{
    int nBegin;
    int nEnd;
    int nTop;     // expected level of the top row (white over black)
    int nBottom;  // expected level of the bottom row
};

class AreaGradient : public ::testing::TestWithParam<AreaCase>
{
};

// A white 50 x 100 area over black: row 0 is checked against nTop and row 99 against nBottom, each
// within 1 per channel.
TEST_P(AreaGradient, OpacityRunsFromTheBeginToTheEndTransparency)
{
    const AreaCase& c = GetParam();
    TestDialogHost host;
    host.SetBackground(kBlack);
    host.Add(new CArea(nullptr, &host, 5, 0, 0, 50, 100, c.nBegin, c.nEnd, RGB(255, 255, 255)));
    host.Paint();
    EXPECT_TRUE(Near(RGB(c.nTop, c.nTop, c.nTop), host.Pixel(10, 0))) << std::hex << host.Pixel(10, 0);
    EXPECT_TRUE(Near(RGB(c.nBottom, c.nBottom, c.nBottom), host.Pixel(10, 99))) << std::hex << host.Pixel(10, 99);
}

// Row 99 is one row short of the end. So 0 to 100 leaves 255 * 1 / 100 = 2 there, 100 to 0 gives
// 255 * 99 / 100 = 252, and 50 gives 127.
INSTANTIATE_TEST_SUITE_P(Table, AreaGradient,
                         ::testing::Values(AreaCase{0, 100, 255, 2}, AreaCase{100, 0, 0, 252},
                                           AreaCase{50, 50, 127, 127}, AreaCase{100, 100, 0, 0},
                                           AreaCase{0, 0, 255, 255}));

// The colour attribute is read as hex digits, so "255,0,0" is not red. An area from y 20 to y 20
// has no height, and the pixel under it stays black.
TEST(Area, ColourIsReadAsHexDigitsOnlyAndAZeroHeightAreaBlendsNothing)
{
    TestDialogHost host;
    host.SetBackground(kBlack);
    auto* pHex = static_cast<CArea*>(host.AddFromXml(L"<area color=\"FF0000\" pos=\"0,0,10,10\"/>"));
    auto* pDecimal = static_cast<CArea*>(host.AddFromXml(L"<area color=\"255,0,0\" pos=\"0,0,10,10\"/>"));
    EXPECT_EQ(RGB(255, 0, 0), pHex->GetColor());
    EXPECT_EQ(ParseHexColorRef(L"255,0,0"), pDecimal->GetColor());
    EXPECT_NE(RGB(255, 0, 0), pDecimal->GetColor());
    host.AddFromXml(L"<area begin-transparent=\"0\" end-transparent=\"0\" pos=\"20,20,60,20\"/>");
    host.Paint();
    EXPECT_EQ(kBlack, host.Pixel(30, 20));
}

// With no crframe nothing is drawn. With a colour set, the left, right and bottom edges (x 100, x
// 149, y 49) are green and the inside stays black.
TEST(Frame, WithoutColourNothingShowsWithColourTheOutlineDoes)
{
    TestDialogHost host;
    host.SetBackground(kBlack);
    host.AddFromXml(L"<frame pos=\"0,0,50,50\"/>");
    host.AddFromXml(L"<frame crframe=\"00FF00\" pos=\"100,0,150,50\"/>");
    host.Paint();
    EXPECT_EQ(kBlack, host.Pixel(0, 25));
    EXPECT_EQ(kBlack, host.Pixel(49, 25));
    EXPECT_EQ(kGreen, host.Pixel(100, 25));
    EXPECT_EQ(kGreen, host.Pixel(149, 25));
    EXPECT_EQ(kGreen, host.Pixel(125, 49));
    EXPECT_EQ(kBlack, host.Pixel(125, 25));
}

// White at alpha 254 over red keeps red at 255 and brings green and blue to 255 * 254 / 255 = 254;
// the second rectangle is allowed a tolerance of 2.
TEST(Rectangle, DefaultIsWhiteAtAlpha254OverTheBackground)
{
    TestDialogHost host;
    host.SetBackground(kRed);
    host.AddFromXml(L"<rect pos=\"0,0,50,50\"/>");
    host.AddFromXml(L"<rect color=\"128,0,0,255\" pos=\"100,0,150,50\"/>");
    host.Paint();
    EXPECT_TRUE(Near(RGB(255, 254, 254), host.Pixel(25, 25))) << std::hex << host.Pixel(25, 25);
    EXPECT_TRUE(Near(RGB(127, 0, 128), host.Pixel(125, 25), 2)) << std::hex << host.Pixel(125, 25);
}

// Areas and rectangles built in code do not respond to the mouse, but the ones built from XML do.
// An ID of -1 stored as UINT reads back as -1.
TEST(Shapes, CodeBuiltAreasAndRectanglesIgnoreTheMouseFactoryOnesTakeIt)
{
    TestDialogHost host;
    auto* pBuiltArea = host.Add(new CArea(nullptr, &host, 3, 0, 0, 50, 50, 100, 100, RGB(255, 255, 255)));
    auto* pBuiltRect = host.Add(new CRectangle(nullptr, &host, static_cast<UINT>(-1), 0, 100, 50, 150, 0xFEE3E5E6));
    CControlBase* pXmlRect = host.AddFromXml(L"<rect pos=\"100,0,150,50\"/>");
    CControlBase* pXmlArea = host.AddFromXml(L"<area pos=\"100,100,150,150\"/>");
    EXPECT_FALSE(pBuiltArea->GetResponse());
    EXPECT_FALSE(pBuiltRect->GetResponse());
    EXPECT_TRUE(pXmlRect->GetResponse());
    EXPECT_TRUE(pXmlArea->GetResponse());
    EXPECT_EQ(-1, static_cast<int>(pBuiltRect->GetID()));

    // Presses and moves on the code-built shapes are not handled and no focus is set, while a
    // click on the XML rectangle gives it focus.
    EXPECT_FALSE(pBuiltRect->DispatchLButtonDown(MK_LBUTTON, CPoint(25, 125)));
    EXPECT_FALSE(pBuiltArea->DispatchMouseMove(0, CPoint(25, 25)));
    EXPECT_EQ(nullptr, host.GetFocusControl());
    host.Click(125, 25);
    EXPECT_EQ(pXmlRect, host.GetFocusControl());
}
