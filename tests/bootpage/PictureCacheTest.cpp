// Pictures by path: each file is decoded once, a failure is remembered, paths differ only in case.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include "face/source/ImagePathCache.h"
#include "GdiplusSession.h"

namespace {

using GdiplusSession = mt_test::GdiplusSession;

TEST(PictureCache, ThreeHundredRowsOverThirtyPathsDecodeThirty)
{
    GdiplusSession gdiplus;
    int loads = 0;
    CImagePathCache cache([&](const CString& path) -> Gdiplus::Image* {
        ++loads;
        return path.Find(L"missing") >= 0 ? nullptr : new Gdiplus::Bitmap(16, 16, PixelFormat32bppARGB);
    });
    std::vector<CImagePathCache::Picture> shown;
    for (int row = 0; row < 300; ++row)
    {
        CString path;
        path.Format(row % 2 ? L"C:\\P\\ExeIcon\\prog%d.ico" : L"c:\\p\\exeicon\\PROG%d.ICO", row % 30);
        shown.push_back(cache.Get(path));
        ASSERT_TRUE(shown.back());
    }
    EXPECT_EQ(loads, 30);
    EXPECT_EQ(cache.GetDecodeCount(), 30);
    // Rows of the same file share one picture.
    EXPECT_EQ(shown[0].get(), shown[30].get());
    EXPECT_EQ(shown[0].get(), shown[1 + 29].get());
    // A file that does not load is tried once.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(cache.Get(L"C:\\p\\missing.ico"));
    EXPECT_EQ(loads, 31);
    EXPECT_FALSE(cache.Get(CString()));
    EXPECT_EQ(loads, 31);
}

}  // namespace
