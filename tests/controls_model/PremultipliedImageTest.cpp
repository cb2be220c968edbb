// The premultiplied copy of a picture holds, pixel for pixel, what GDI+ gives when it draws the
// picture into a premultiplied bitmap, whatever the picture's pixel format.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "GdiplusSession.h"
#include "framework/controls/PremultipliedImage.h"
#include "platform/Bitmap.h"
#include "platform/MemoryDC.h"

namespace {

// Every alpha value across, colour channels that round differently down the rows.
const int kWidth = 256;
const BYTE kChannels[] = {0, 1, 2, 77, 127, 128, 129, 200, 254, 255};
const int kHeight = sizeof(kChannels);

Gdiplus::Color SampleColour(int x, int y)
{
    BYTE c = kChannels[y];
    return Gdiplus::Color(static_cast<BYTE>(x), c, static_cast<BYTE>(255 - c), static_cast<BYTE>((c + x) & 0xFF));
}

// What drawing the picture into a premultiplied bitmap over zeroed pixels gives.
std::vector<DWORD> DrawnByGdiplus(Gdiplus::Image& image)
{
    int w = static_cast<int>(image.GetWidth()), h = static_cast<int>(image.GetHeight());
    std::vector<DWORD> pixels(static_cast<size_t>(w) * h, 0);
    Gdiplus::Bitmap target(w, h, w * 4, PixelFormat32bppPARGB, reinterpret_cast<BYTE*>(pixels.data()));
    Gdiplus::Graphics graphics(&target);
    graphics.DrawImage(&image, Gdiplus::Rect(0, 0, w, h), 0, 0, w, h, Gdiplus::UnitPixel);
    return pixels;
}

// What the copy blends onto zeroed pixels: the copy's own pixels, as a control's drawing gets them.
std::vector<DWORD> BlendedCopy(const CPremultipliedImage& copy)
{
    CSize size = copy.GetSize();
    CBitmap bitmap;
    CMemoryDC dc;
    void* pBits = nullptr;
    if (!bitmap.CreateDIBSection32(size.cx, size.cy, &pBits) || !dc.CreateCompatibleDC(nullptr))
        return {};
    dc.SelectObject(bitmap);
    CRect rc(0, 0, size.cx, size.cy);
    copy.Draw(dc, rc, rc);
    ::GdiFlush();
    const DWORD* p = static_cast<const DWORD*>(pBits);
    return std::vector<DWORD>(p, p + static_cast<size_t>(size.cx) * size.cy);
}

struct FormatCase
{
    const char* name;
    Gdiplus::PixelFormat format;
};

class PremultipliedImageTest : public ::testing::TestWithParam<FormatCase>
{
protected:
    mt_test::GdiplusSession gdiplus;
};

TEST_P(PremultipliedImageTest, CopyHoldsWhatGdiplusDraws)
{
    ASSERT_TRUE(gdiplus.ok());
    Gdiplus::Bitmap picture(kWidth, kHeight, GetParam().format);
    ASSERT_EQ(picture.GetLastStatus(), Gdiplus::Ok);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            picture.SetPixel(x, y, SampleColour(x, y));

    CPremultipliedImage copy;
    ASSERT_TRUE(copy.Create(&picture));
    EXPECT_EQ(copy.GetSize(), CSize(kWidth, kHeight));
    std::vector<DWORD> expected = DrawnByGdiplus(picture);
    std::vector<DWORD> actual = BlendedCopy(copy);
    ASSERT_EQ(actual.size(), expected.size());
    int nDiffering = 0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        if (actual[i] != expected[i] && ++nDiffering <= 5)
            ADD_FAILURE() << "pixel " << i % kWidth << "," << i / kWidth << ": " << std::hex << actual[i]
                          << " instead of " << expected[i];
    }
    EXPECT_EQ(nDiffering, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, PremultipliedImageTest,
                         ::testing::Values(FormatCase{"straight", PixelFormat32bppARGB},
                                           FormatCase{"premultiplied", PixelFormat32bppPARGB},
                                           FormatCase{"opaque", PixelFormat32bppRGB},
                                           FormatCase{"rgb24", PixelFormat24bppRGB}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

}  // namespace
