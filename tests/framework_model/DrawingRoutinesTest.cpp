/*
 * Tests the framework's drawing routines: gradient alpha blends along rows and columns, the corner
 * fade, nine-grid image stretching, creating a DIB for a rectangle, averaging a bitmap's colour,
 * alignment offsets and text measurement. Fixtures derived from Drawing share one GDI+ session for
 * the whole suite. Most tests fill Surface DIBs with known colours, draw, and read single pixels
 * back, allowing one or two levels of difference for rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "DrawSurface.h"
#include "framework/DrawingRoutines.h"

namespace {

using fwmodel::Surface;

class Drawing : public fwmodel::GdiplusSuite
{
};

// expected holds the channel value of each of the ten rows (or columns) when white is blended onto
// black, and last is the alpha the routine returns for the final row.
struct GradientCase
{
    int begin, end;
    int expected[10];
    int last;
};

class GradientTest : public Drawing, public ::testing::WithParamInterface<GradientCase>
{};

TEST_P(GradientTest, RowsFadeLinearlyWhiteOnBlack)
{
    const GradientCase& c = GetParam();
    Surface white(4, 10), dest(4, 10), destColumns(10, 4);
    ASSERT_TRUE(white.ok() && dest.ok() && destColumns.ok());
    white.Fill(255, 255, 255);
    dest.Fill(0, 0, 0);
    destColumns.Fill(0, 0, 0);
    RECT rc = {0, 0, 4, 10};
    // The return value is the alpha used for the last row, so it must match the last expected
    // channel value.
    EXPECT_EQ(AlphaBlendGradient(dest.dc(), white.dc(), rc, POINT{0, 0}, c.begin, c.end), c.last);
    for (int row = 0; row < 10; ++row)
    {
        // Reading column 0 and column 3 checks that every pixel of a row gets the same alpha.
        EXPECT_NEAR(dest.Red(0, row), c.expected[row], 1) << "row " << row;
        EXPECT_NEAR(dest.Blue(3, row), c.expected[row], 1) << "row " << row;
    }
    // The same along columns.
    Surface whiteWide(10, 4);
    whiteWide.Fill(255, 255, 255);
    RECT rcColumns = {0, 0, 10, 4};
    EXPECT_EQ(AlphaBlendGradientColumns(destColumns.dc(), whiteWide.dc(), rcColumns, POINT{0, 0}, c.begin, c.end),
              c.last);
    for (int col = 0; col < 10; ++col)
        EXPECT_NEAR(destColumns.Green(col, 3), c.expected[col], 1) << "column " << col;
}

// Each row's value is 255 × (100 − t) / 100, with t moving linearly from begin to end. For 0 to
// 100 the step is 25.5: row 1 is 229.5, giving 229, and row 9 is 25.5, giving 25. With 20 to 20
// every row is 255 × 0.8 = 204.
INSTANTIATE_TEST_SUITE_P(Fades, GradientTest,
                         ::testing::Values(GradientCase{0, 100, {255, 229, 204, 178, 153, 127, 102, 76, 51, 25}, 25},
                                           GradientCase{100, 0, {0, 25, 51, 76, 102, 127, 153, 178, 204, 229}, 229},
                                           GradientCase{20, 20, {204, 204, 204, 204, 204, 204, 204, 204, 204, 204}, 204}));

TEST_F(Drawing, GradientOnAnEmptyRectangleReturns255AndDrawsNothing)
{
    Surface white(8, 8), dest(8, 8);
    white.Fill(255, 255, 255);
    dest.Fill(0, 0, 0);
    // The first rectangle has zero height, the second is inverted and the third is empty both
    // ways; each must return 255.
    const RECT empties[] = {{0, 0, 8, 0}, {0, 5, 8, 2}, {3, 3, 3, 3}};
    for (const RECT& rc : empties)
        EXPECT_EQ(AlphaBlendGradient(dest.dc(), white.dc(), rc, POINT{0, 0}, 0, 100), 255);
    const RECT noColumns[] = {{0, 0, 0, 8}, {5, 0, 2, 8}, {3, 3, 3, 3}};
    for (const RECT& rc : noColumns)
        EXPECT_EQ(AlphaBlendGradientColumns(dest.dc(), white.dc(), rc, POINT{0, 0}, 0, 100), 255);
    // Rows but no columns, or no source: the alphas still run (255 - 31.875 * 7 for the last of 8
    // rows), nothing is drawn.
    EXPECT_EQ(AlphaBlendGradient(dest.dc(), white.dc(), RECT{5, 0, 2, 8}, POINT{0, 0}, 0, 100), 31);
    EXPECT_EQ(AlphaBlendGradient(dest.dc(), nullptr, RECT{0, 0, 8, 8}, POINT{0, 0}, 0, 100), 31);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(dest.Raw(x, y), 0u);
}

TEST_F(Drawing, OversizedTransparenciesAndFadesDoNotFault)
{
    Surface white(8, 8), dest(8, 8);
    white.Fill(255, 255, 255);
    // These calls use percents far outside 0 to 100 and only check that nothing faults. dest is
    // refilled afterwards, so what they drew is not inspected.
    AlphaBlendGradient(dest.dc(), white.dc(), RECT{0, 0, 8, 8}, POINT{0, 0}, -500, 900);
    AlphaBlendGradientColumns(dest.dc(), white.dc(), RECT{0, 0, 8, 8}, POINT{0, 0}, 900, -500);
    dest.Fill(0, 0, 0);
    // Its work is bounded by the rectangle (bench_framework_draw sets it beside a fade of 8).
    AlphaBlendCornerFade(dest.dc(), white.dc(), RECT{0, 0, 8, 8}, 100000);
    EXPECT_EQ(dest.Raw(7, 7), 0u);  // so far from the fade's inner corner that it is transparent
    AlphaBlendCornerFade(dest.dc(), white.dc(), RECT{0, 0, 0, 0}, 4);
    AlphaBlendCornerFade(dest.dc(), nullptr, RECT{0, 0, 8, 8}, 4);
}

TEST_F(Drawing, CornerFadeRunsFromOpaqueInsideToClearOutside)
{
    Surface white(20, 20), dest(20, 20);
    white.Fill(255, 255, 255);
    dest.Fill(0, 0, 0);
    // The fade starts at the square's inner corner, (10,10), and reaches zero at distance 10.
    // (15,10) lies at distance 5, halfway, so its red is about 127.
    AlphaBlendCornerFade(dest.dc(), white.dc(), RECT{0, 0, 20, 20}, 10);
    EXPECT_EQ(dest.Red(10, 10), 255);  // inner corner of the square: distance 0
    EXPECT_EQ(dest.Red(19, 19), 0);    // outer corner: distance beyond the fade
    EXPECT_NEAR(dest.Red(15, 10), 127, 1);
    EXPECT_EQ(dest.Red(9, 9), 0);  // outside the square: untouched
}

// Nine 10 x 10 cells of distinct colours in a 30 x 30 source.
std::unique_ptr<Gdiplus::Bitmap> NineCellSource(const BYTE colours[9][3])
{
    // Every cell is fully opaque, so the colours read back come from the source alone and are not
    // blended with the white background.
    auto bmp = std::make_unique<Gdiplus::Bitmap>(30, 30, PixelFormat32bppARGB);
    for (int cy = 0; cy < 3; ++cy)
        for (int cx = 0; cx < 3; ++cx)
        {
            const BYTE* c = colours[cy * 3 + cx];
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x)
                    bmp->SetPixel(cx * 10 + x, cy * 10 + y, Gdiplus::Color(255, c[0], c[1], c[2]));
        }
    return bmp;
}

const BYTE kCells[9][3] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {200, 200, 0}, {0, 200, 200}, {200, 0, 200}, {100, 50, 0}, {0, 100, 50}, {50, 0, 100}};

void ExpectColour(const Surface& s, int x, int y, const BYTE c[3])
{
    EXPECT_NEAR(s.Red(x, y), c[0], 2) << "at " << x << "," << y;
    EXPECT_NEAR(s.Green(x, y), c[1], 2) << "at " << x << "," << y;
    EXPECT_NEAR(s.Blue(x, y), c[2], 2) << "at " << x << "," << y;
}

TEST_F(Drawing, NineGridShowsEachCellAtItsRegionCentre)
{
    auto source = NineCellSource(kCells);
    Surface dest(100, 60);
    dest.Fill(255, 255, 255);
    {
        Gdiplus::Graphics g(dest.dc());
        DrawNineGridImage(&g, source.get(), RECT{0, 0, 100, 60}, 0, 0, 30, 30, 10);
    }
    // With borders of 10 on a 100 × 60 destination, the columns span 0–10, 10–90 and 90–100, and
    // the rows span 0–10, 10–50 and 50–60. Their centres are x = 5, 50, 95 and y = 5, 30, 55.
    const POINT centres[9] = {{5, 5}, {50, 5}, {95, 5}, {5, 30}, {50, 30}, {95, 30}, {5, 55}, {50, 55}, {95, 55}};
    for (int i = 0; i < 9; ++i)
        ExpectColour(dest, centres[i].x, centres[i].y, kCells[i]);
}

TEST_F(Drawing, NineGridWithFourBordersKeepsTheCornerSizes)
{
    auto source = NineCellSource(kCells);
    Surface dest(100, 60);
    dest.Fill(255, 255, 255);
    {
        Gdiplus::Graphics g(dest.dc());
        // Corners 10 x 10 from the source drawn with left 10, top 10, right 10, bottom 10 at an offset.
        DrawNineGridImageBorders(&g, source.get(), RECT{20, 10, 80, 50}, 0, 0, 30, 30, 10, 10, 10, 10);
    }
    // The top-left corner covers 20–30 × 10–20, so its centre is (25,15). The bottom-right corner
    // covers 70–80 × 40–50, giving (75,45).
    ExpectColour(dest, 25, 15, kCells[0]);
    ExpectColour(dest, 50, 30, kCells[4]);
    ExpectColour(dest, 75, 45, kCells[8]);
    EXPECT_EQ(dest.Raw(10, 30), 0xFFFFFFu);  // outside the destination
}

TEST_F(Drawing, NineGridDegenerateInputsDrawNothingWrong)
{
    auto source = NineCellSource(kCells);
    Surface dest(40, 60);
    dest.Fill(255, 255, 255);
    {
        Gdiplus::Graphics g(dest.dc());
        // Narrower than both borders: the edges and centre have negative width and are skipped.
        DrawNineGridImage(&g, source.get(), RECT{0, 0, 15, 60}, 0, 0, 30, 30, 10);
        // A null bitmap or a null Graphics must draw nothing; the pixel checks below show the
        // surface is left as the first call made it.
        DrawNineGridImage(&g, nullptr, RECT{0, 0, 40, 60}, 0, 0, 30, 30, 10);
        DrawNineGridImage(nullptr, source.get(), RECT{0, 0, 40, 60}, 0, 0, 30, 30, 10);
    }
    ExpectColour(dest, 2, 30, kCells[3]);    // left edge
    ExpectColour(dest, 13, 30, kCells[5]);   // right edge, overlapping
    EXPECT_EQ(dest.Raw(30, 30), 0xFFFFFFu);  // no mirrored centre or edges beyond the destination

    // An inverted destination: only the n x n corners have a positive size.
    Surface inverted(40, 40);
    inverted.Fill(255, 255, 255);
    {
        Gdiplus::Graphics g(inverted.dc());
        // The inverted rectangle leaves only the top-left corner drawn, at 30–40, so (35,35) shows
        // cell 0 and (25,25) stays white.
        DrawNineGridImage(&g, source.get(), RECT{30, 30, 20, 20}, 0, 0, 30, 30, 10);
    }
    ExpectColour(inverted, 35, 35, kCells[0]);
    EXPECT_EQ(inverted.Raw(25, 25), 0xFFFFFFu);
}

TEST_F(Drawing, CreateRectDibIs32BitBottomUpOrNull)
{
    // A zero-width rectangle and an inverted one both yield null.
    EXPECT_EQ(CreateRectDib(RECT{0, 0, 0, 5}), nullptr);
    EXPECT_EQ(CreateRectDib(RECT{5, 5, 2, 8}), nullptr);
    // A rectangle from (2,3) to (5,5) gives a 3 × 2 bitmap. A positive biHeight means the rows are
    // stored bottom-up.
    CBitmap dib(CreateRectDib(RECT{2, 3, 5, 5}));
    ASSERT_FALSE(dib.IsNull());
    DIBSECTION ds = {};
    ASSERT_EQ(GetObjectW(dib, sizeof(ds), &ds), int(sizeof(ds)));
    EXPECT_EQ(ds.dsBm.bmWidth, 3);
    EXPECT_EQ(ds.dsBm.bmHeight, 2);
    EXPECT_EQ(ds.dsBm.bmBitsPixel, 32);
    EXPECT_EQ(ds.dsBmih.biHeight, 2);
}

TEST_F(Drawing, AverageColourOfHalvesAndRefusals)
{
    CBitmap bitmap;
    void* bits = nullptr;
    ASSERT_TRUE(bitmap.CreateDIBSection32(4, 2, &bits));
    DWORD* px = static_cast<DWORD*>(bits);
    for (int i = 0; i < 8; ++i)
        px[i] = (i % 4) < 2 ? 0x00FF0000 : 0x000000FF;  // red | blue
    COLORREF c = 0x123456;
    ASSERT_TRUE(GetAverageColor(nullptr, bitmap, SIZE{4, 2}, c));
    EXPECT_EQ(c, RGB(127, 0, 127));

    // Zero and negative sizes are refused, and the colour passed in must come back unchanged.
    const SIZE refused[] = {{0, 2}, {4, 0}, {-4, 2}, {4, -2}};
    for (const SIZE& s : refused)
    {
        c = 0x123456;
        EXPECT_FALSE(GetAverageColor(nullptr, bitmap, s, c));
        EXPECT_EQ(c, 0x123456u);
    }
    CBitmap empty;
    EXPECT_FALSE(GetAverageColor(nullptr, empty, SIZE{4, 2}, c));
    EXPECT_EQ(c, 0x123456u);
}

TEST_F(Drawing, AverageColourSumsLargePhotosWithoutOverflow)
{
    // 17.6 million white pixels: each channel's sum passes 2^32.
    const int w = 4400, h = 4000;
    CBitmap bitmap;
    void* bits = nullptr;
    ASSERT_TRUE(bitmap.CreateDIBSection32(w, h, &bits));
    memset(bits, 0xFF, size_t(w) * h * 4);
    COLORREF c = 0;
    ASSERT_TRUE(GetAverageColor(nullptr, bitmap, SIZE{w, h}, c));
    EXPECT_EQ(c, RGB(255, 255, 255));
}

struct AlignCase
{
    int w, h, bw, bh;
    UINT ha, va;
    int x, y;
};

class AlignOffsetTest : public ::testing::TestWithParam<AlignCase>
{};

TEST_P(AlignOffsetTest, PlacesTheBox)
{
    const AlignCase& c = GetParam();
    Gdiplus::Point pt(99, 99);
    CalcAlignOffset(pt, c.w, c.h, c.bw, c.bh, c.ha, c.va);
    EXPECT_EQ(pt.X, c.x);
    EXPECT_EQ(pt.Y, c.y);
}

// With a 100 × 50 area and a 20 × 10 box, ha 1 and va 4 give (80/2, 40/2) = (40,20), and the odd
// size 101 × 51 still gives 40,20 by integer halving. ha 2 and va 8 give the full spare space, 80
// and 40. A box larger than the area gives negative offsets. ha 3 with va 5 is expected to leave
// the box at the origin.
INSTANTIATE_TEST_SUITE_P(Offsets, AlignOffsetTest,
                         ::testing::Values(AlignCase{100, 50, 20, 10, 0, 0, 0, 0}, AlignCase{100, 50, 20, 10, 1, 4, 40, 20},
                                           AlignCase{101, 51, 20, 10, 1, 4, 40, 20},
                                           AlignCase{100, 50, 20, 10, 2, 8, 80, 40},
                                           AlignCase{20, 10, 100, 50, 1, 4, -40, -20},
                                           AlignCase{20, 10, 100, 50, 2, 8, -80, -40},
                                           AlignCase{100, 50, 20, 10, 3, 5, 0, 0}));

TEST(AlignPoint, PlacesTheBoxInsideARectangle)
{
    Gdiplus::Point pt;
    // The rectangle's spare space is 100 − 20 = 80 across and 50 − 10 = 40 down. Half of that
    // added to the origin gives 10 + 40 = 50 and 20 + 20 = 40; the full amount gives 90 and 60.
    CalcAlignPoint(pt, 10, 20, 110, 70, 20, 10, 1, 4);
    EXPECT_EQ(pt.X, 50);
    EXPECT_EQ(pt.Y, 40);
    CalcAlignPoint(pt, 10, 20, 110, 70, 20, 10, 2, 8);
    EXPECT_EQ(pt.X, 90);
    EXPECT_EQ(pt.Y, 60);
    CalcAlignPoint(pt, 10, 20, 110, 70, 20, 10, 0, 0);
    EXPECT_EQ(pt.X, 10);
    EXPECT_EQ(pt.Y, 20);
}

class TextBounds : public Drawing
{
protected:
    void SetUp() override
    {
        font_ = std::make_unique<Gdiplus::Font>(L"微软雅黑", 14.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
        ASSERT_EQ(font_->GetLastStatus(), Gdiplus::Ok);
        double h = font_->GetHeight(0.0f);
        ASSERT_GT(h, 0.0);
        // A whole-number font height h gives h + 1 and a fractional one gives int(h + 4): 19.0
        // gives 20, and 19.5 gives 23.
        lineHeight_ = (h == std::floor(h)) ? int(h) + 1 : int(h + 4);
    }
    std::unique_ptr<Gdiplus::Font> font_;
    int lineHeight_ = 0;
};

TEST_F(TextBounds, EmptyTextHasNoWidthAndOneLineOfHeight)
{
    Gdiplus::Size size(7, 7);
    // Empty or null text still measures one line high with zero width, and the 7 × 7 starting size
    // must be overwritten.
    GetTextBounds(size, *font_, nullptr, L"");
    EXPECT_EQ(size.Width, 0);
    EXPECT_EQ(size.Height, lineHeight_);
    GetTextBoundsNoWrap(size, *font_, nullptr);
    EXPECT_EQ(size.Width, 0);
    EXPECT_EQ(size.Height, lineHeight_);
}

TEST_F(TextBounds, MeasuresWidthTrailingSpacesAndWrapping)
{
    Gdiplus::Size one, two, spaced;
    GetTextBounds(one, *font_, nullptr, L"体检");
    GetTextBounds(two, *font_, nullptr, L"体检体检");
    EXPECT_GT(one.Width, 10);
    EXPECT_GT(two.Width, one.Width);
    EXPECT_EQ(one.Height, lineHeight_);

    // Trailing spaces add no ink but do move the end of a no-wrap layout's text; width stays at least the ink.
    GetTextBoundsNoWrap(spaced, *font_, L"ab    ");
    Gdiplus::Size plain;
    GetTextBoundsNoWrap(plain, *font_, L"ab");
    EXPECT_GE(spaced.Width, plain.Width);

    const wchar_t* longText = L"电脑体检 清理垃圾 优化加速 漏洞修复 系统修复";
    Gdiplus::Size wide, narrow;
    GetTextBoundsInWidth(wide, *font_, nullptr, 2000, longText);
    GetTextBoundsInWidth(narrow, *font_, nullptr, 60, longText);
    EXPECT_GT(narrow.Height, wide.Height);
    // The layout is limited to 60 pixels, and the measured width may reach up to 74.
    EXPECT_LE(narrow.Width, 74);
}

}  // namespace
