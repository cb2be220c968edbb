#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "DrawSurface.h"
#include "framework/DrawingRoutines.h"
#include "framework/ScaledLookCache.h"

namespace {

class ScaledLooks : public fwmodel::GdiplusSuite
{
};

// A skin strip of nFrames frames, each w x h, whose every pixel differs from its neighbours in colour
// and alpha (opaque, clear and partly clear pixels all occur), as button and text box skins have.
std::shared_ptr<Gdiplus::Image> SkinStrip(int w, int h, int nFrames, int seed)
{
    auto bitmap = std::make_shared<Gdiplus::Bitmap>(w * nFrames, h, PixelFormat32bppARGB);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * nFrames; ++x)
        {
            int v = (x * 37 + y * 91 + seed * 53) & 0xFF;
            BYTE alpha = (x + y) % 5 == 0 ? 255 : BYTE((v * 7 + 13 * y) & 0xFF);
            bitmap->SetPixel(x, y, Gdiplus::Color(alpha, BYTE(v), BYTE(255 - v), BYTE((v * 3) & 0xFF)));
        }
    return bitmap;
}

// What lies under a control: a pattern no two neighbouring pixels share.
void PaintBackground(HDC hDC, int w, int h)
{
    for (int y = 0; y < h; y += 3)
        for (int x = 0; x < w; x += 5)
        {
            RECT rc = {x, y, x + 5, y + 3};
            ::SetDCBrushColor(hDC, RGB((x * 13) & 0xFF, (y * 29) & 0xFF, (x * y) & 0xFF));
            ::FillRect(hDC, &rc, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
        }
}

// The picture of a DC's bitmap, whatever kind of bitmap it is.
std::vector<DWORD> PixelsOf(HDC hDC, HBITMAP hBitmap, int w, int h)
{
    ::GdiFlush();
    std::vector<DWORD> pixels(static_cast<size_t>(w) * h);
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    ::GetDIBits(hDC, hBitmap, 0, static_cast<UINT>(h), pixels.data(), &bmi, DIB_RGB_COLORS);
    for (DWORD& p : pixels)
        p &= 0x00FFFFFF;
    return pixels;
}

// A control's drawing surface: a bitmap compatible with the screen, as a dialog's kept picture and a
// control's cache are, or a 32-bit DIB section.
class Target
{
public:
    Target(int w, int h, bool bScreenCompatible) : m_w(w),
                                                   m_h(h)
    {
        HDC hScreen = ::GetDC(nullptr);
        m_dc.CreateCompatibleDC(hScreen);
        if (bScreenCompatible)
            m_bitmap.CreateCompatibleBitmap(hScreen, w, h);
        else
            m_bitmap.CreateDIBSection32(w, h);
        ::ReleaseDC(nullptr, hScreen);
        m_dc.SelectObject(m_bitmap);
        PaintBackground(m_dc, w, h);
    }
    HDC dc() const { return m_dc; }
    std::vector<DWORD> Pixels() const { return PixelsOf(m_dc, m_bitmap, m_w, m_h); }

private:
    int m_w, m_h;
    CBitmap m_bitmap;
    CMemoryDC m_dc;
};

struct LookCase
{
    const char* what;
    int frameWidth, frameHeight, nFrames, frame;  // the skin and the frame drawn
    int border;
    RECT dest;
    bool bScreenCompatible;
    bool bClipped;  // the target clipped inside the destination, as a dialog composes a stale part
};

void PrintTo(const LookCase& c, std::ostream* os) { *os << c.what; }

class LookTest : public ScaledLooks, public ::testing::WithParamInterface<LookCase>
{};

TEST_P(LookTest, DrawsTheSamePixelsAsGdiplusFirstAndAgain)
{
    const LookCase& c = GetParam();
    auto skin = SkinStrip(c.frameWidth, c.frameHeight, c.nFrames, 1);
    const ScaledLookCache::NineGrid grid = {c.frame * c.frameWidth, 0, c.frameWidth, c.frameHeight,
                                            c.border, c.border, c.border, c.border};
    const int w = 420, h = 260;
    Target direct(w, h, c.bScreenCompatible), first(w, h, c.bScreenCompatible), again(w, h, c.bScreenCompatible);
    if (c.bClipped)
    {
        for (HDC hDC : {direct.dc(), first.dc(), again.dc()})
            ::IntersectClipRect(hDC, c.dest.left + 7, c.dest.top + 5, c.dest.right - 9, c.dest.bottom - 3);
    }
    {
        Gdiplus::Graphics graphics(direct.dc());
        DrawNineGridImage(&graphics, skin.get(), c.dest, grid.nSrcX, 0, c.frameWidth, c.frameHeight, c.border);
    }
    ScaledLookCache looks;
    ASSERT_TRUE(looks.DrawNineGrid(first.dc(), skin, c.dest, grid));
    ASSERT_TRUE(looks.DrawNineGrid(again.dc(), skin, c.dest, grid));
    EXPECT_EQ(looks.GetCount(), 1u);
    const std::vector<DWORD> expected = direct.Pixels();
    EXPECT_TRUE(first.Pixels() == expected);
    EXPECT_TRUE(again.Pixels() == expected);
}

INSTANTIATE_TEST_SUITE_P(
    Looks, LookTest,
    ::testing::Values(
        LookCase{"text box frame 380 x 140, screen bitmap", 30, 30, 1, 0, 4, {20, 80, 400, 220}, true, false},
        LookCase{"the same, composed under a clip", 30, 30, 1, 0, 4, {20, 80, 400, 220}, true, true},
        LookCase{"button frame 2 of 4, 120 x 42, screen bitmap", 24, 20, 4, 2, 4, {17, 9, 137, 51}, true, false},
        LookCase{"shrunk below the skin, DIB section", 60, 50, 2, 1, 8, {3, 5, 43, 35}, false, false},
        LookCase{"borders alone, no middle, DIB section", 20, 20, 1, 0, 10, {100, 100, 120, 120}, false, false},
        LookCase{"at the surface's corner, screen bitmap", 16, 16, 3, 0, 3, {0, 0, 420, 260}, true, false},
        LookCase{"edges stretched six times, screen bitmap", 30, 30, 1, 0, 10, {10, 10, 90, 70}, true, false},
        LookCase{"edges stretched six times, DIB section", 30, 30, 1, 0, 10, {21, 13, 101, 73}, false, true}));

TEST_F(ScaledLooks, DestinationsTheGridCannotFillAreDrawnAsGdiplusDrawsThemAndNotKept)
{
    auto skin = SkinStrip(30, 30, 1, 2);
    const ScaledLookCache::NineGrid grid = {0, 0, 30, 30, 10, 10, 10, 10};
    const RECT squeezed[] = {{10, 10, 25, 80}, {10, 10, 90, 22}};
    ScaledLookCache looks;
    for (const RECT& rc : squeezed)
    {
        Target direct(100, 100, true), drawn(100, 100, true);
        {
            Gdiplus::Graphics graphics(direct.dc());
            DrawNineGridImage(&graphics, skin.get(), rc, 0, 0, 30, 30, 10);
        }
        EXPECT_TRUE(looks.DrawNineGrid(drawn.dc(), skin, rc, grid));
        EXPECT_TRUE(drawn.Pixels() == direct.Pixels());
    }
    EXPECT_EQ(looks.GetCount(), 0u);
    Target target(10, 10, true);
    EXPECT_FALSE(looks.DrawNineGrid(target.dc(), skin, RECT{5, 5, 5, 9}, grid));
    EXPECT_FALSE(looks.DrawNineGrid(target.dc(), nullptr, RECT{0, 0, 10, 10}, grid));
}

TEST_F(ScaledLooks, ALookIsKeptPerImageAndGoesWithIt)
{
    const ScaledLookCache::NineGrid grid = {0, 0, 30, 30, 10, 10, 10, 10};
    const RECT rc = {10, 10, 90, 70};
    ScaledLookCache looks;
    auto first = SkinStrip(30, 30, 1, 3);
    Target firstDrawn(100, 80, true);
    looks.DrawNineGrid(firstDrawn.dc(), first, rc, grid);

    // Another image of the same size and grid gets a look of its own.
    auto second = SkinStrip(30, 30, 1, 4);
    Target secondDrawn(100, 80, true), secondDirect(100, 80, true);
    looks.DrawNineGrid(secondDrawn.dc(), second, rc, grid);
    {
        Gdiplus::Graphics graphics(secondDirect.dc());
        DrawNineGridImage(&graphics, second.get(), rc, 0, 0, 30, 30, 10);
    }
    EXPECT_TRUE(secondDrawn.Pixels() == secondDirect.Pixels());
    EXPECT_FALSE(secondDrawn.Pixels() == firstDrawn.Pixels());
    EXPECT_EQ(looks.GetCount(), 2u);

    // Once an image has gone, its look goes with the next one made, and an image made at its address
    // is drawn as it is.
    first.reset();
    second.reset();
    auto third = SkinStrip(30, 30, 1, 5);
    Target thirdDrawn(100, 80, true), thirdDirect(100, 80, true);
    looks.DrawNineGrid(thirdDrawn.dc(), third, rc, grid);
    {
        Gdiplus::Graphics graphics(thirdDirect.dc());
        DrawNineGridImage(&graphics, third.get(), rc, 0, 0, 30, 30, 10);
    }
    EXPECT_TRUE(thirdDrawn.Pixels() == thirdDirect.Pixels());
    EXPECT_EQ(looks.GetCount(), 1u);
}

TEST_F(ScaledLooks, KeepsNoMorePixelsThanItsBoundDroppingTheLeastRecentlyDrawn)
{
    auto skin = SkinStrip(30, 30, 1, 6);
    const ScaledLookCache::NineGrid grid = {0, 0, 30, 30, 10, 10, 10, 10};
    // A look's surface reaches from the origin to the far corner of its place.
    ScaledLookCache looks(2 * 50 * 50);
    Target target(200, 200, true);
    const RECT a = {0, 0, 50, 50}, b = {1, 0, 50, 49}, c = {0, 1, 49, 50};
    looks.DrawNineGrid(target.dc(), skin, a, grid);
    looks.DrawNineGrid(target.dc(), skin, b, grid);
    looks.DrawNineGrid(target.dc(), skin, a, grid);  // a is now the more recent
    looks.DrawNineGrid(target.dc(), skin, c, grid);  // b goes
    EXPECT_EQ(looks.GetCount(), 2u);
    EXPECT_LE(looks.GetPixels(), 2u * 50u * 50u);
    EXPECT_EQ(looks.GetPixels(), 50u * 50u + 49u * 50u);

    // Larger than the whole bound: drawn, never kept.
    Target direct(200, 200, true), drawn(200, 200, true);
    const RECT large = {0, 0, 120, 120};
    EXPECT_TRUE(looks.DrawNineGrid(drawn.dc(), skin, large, grid));
    {
        Gdiplus::Graphics graphics(direct.dc());
        DrawNineGridImage(&graphics, skin.get(), large, 0, 0, 30, 30, 10);
    }
    EXPECT_TRUE(drawn.Pixels() == direct.Pixels());
    EXPECT_EQ(looks.GetCount(), 2u);
}

}  // namespace
