// The decoded-image cache: one decode per key, a fresh copy per caller or the kept image shared,
// failures not kept.
#include "framework/DecodedImageCache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "TempDir.h"
#include "GdiplusSession.h"

namespace {

using GdiplusSession = mt_test::GdiplusSession;

class DecodedImageCacheTest : public ::testing::Test
{
protected:
    // Counts its calls; hands out a width x 1 bitmap, or nothing when width is 0.
    std::function<Gdiplus::Image*()> Decoder(int width)
    {
        return [this, width]() -> Gdiplus::Image* {
            ++decodes;
            return width ? new Gdiplus::Bitmap(width, 1, PixelFormat32bppARGB) : nullptr;
        };
    }

    GdiplusSession gdiplus;
    DecodedImageCache cache;
    int decodes = 0;
};

TEST_F(DecodedImageCacheTest, OneDecodePerKeyAndACopyPerCall)
{
    std::unique_ptr<Gdiplus::Image> a(cache.Copy(L"a", Decoder(4)));
    std::unique_ptr<Gdiplus::Image> b(cache.Copy(L"a", Decoder(9)));
    std::unique_ptr<Gdiplus::Image> c(cache.Copy(L"c", Decoder(6)));
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(2, decodes);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(4u, b->GetWidth());
    EXPECT_EQ(6u, c->GetWidth());
    EXPECT_EQ(2u, cache.Size());
}

TEST_F(DecodedImageCacheTest, AFailedDecodeIsTriedAgain)
{
    EXPECT_EQ(nullptr, cache.Copy(L"k", Decoder(0)));
    std::unique_ptr<Gdiplus::Image> later(cache.Copy(L"k", Decoder(3)));
    ASSERT_TRUE(later);
    EXPECT_EQ(3u, later->GetWidth());
    EXPECT_EQ(2, decodes);
}

TEST_F(DecodedImageCacheTest, ClearDropsEveryKeptImage)
{
    std::unique_ptr<Gdiplus::Image> kept(cache.Copy(L"k", Decoder(2)));
    cache.Clear();
    EXPECT_EQ(0u, cache.Size());
    EXPECT_EQ(2u, kept->GetWidth());
    std::unique_ptr<Gdiplus::Image> again(cache.Copy(L"k", Decoder(7)));
    EXPECT_EQ(7u, again->GetWidth());
    EXPECT_EQ(2, decodes);
}

// A decode ahead of the callers keeps its image for them, and never replaces one kept already.
TEST_F(DecodedImageCacheTest, PrimeKeepsAnImageForLaterCopies)
{
    cache.Prime(L"p", Decoder(5));
    cache.Prime(L"p", Decoder(8));
    cache.Prime(L"none", Decoder(0));
    std::unique_ptr<Gdiplus::Image> copy(cache.Copy(L"p", Decoder(9)));
    ASSERT_TRUE(copy);
    EXPECT_EQ(5u, copy->GetWidth());
    EXPECT_EQ(2, decodes);
    EXPECT_EQ(1u, cache.Size());
}

// Sharers of a key draw the one kept image, which a copy taker never gets; a later version of the
// file replaces it in the cache while those who share the earlier one keep it whole.
TEST_F(DecodedImageCacheTest, SharersOfAKeyHoldTheKeptImageItself)
{
    mt_test::TempDir dir;
    const std::wstring path = dir.Path() + L"strip.png";
    std::ofstream(path.c_str(), std::ios::binary) << "1";
    const std::wstring first = DecodedImageCache::DiskKey(path.c_str(), FALSE);
    std::shared_ptr<Gdiplus::Image> a = cache.Share(first, Decoder(4));
    std::shared_ptr<Gdiplus::Image> b = cache.Share(first, Decoder(9));
    std::unique_ptr<Gdiplus::Image> copy(cache.Copy(first, Decoder(9)));
    ASSERT_TRUE(a && b && copy);
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), copy.get());
    EXPECT_EQ(1, decodes);

    std::ofstream(path.c_str(), std::ios::binary) << "22";
    std::shared_ptr<Gdiplus::Image> later = cache.Share(DecodedImageCache::DiskKey(path.c_str(), FALSE), Decoder(6));
    ASSERT_TRUE(later);
    EXPECT_EQ(6u, later->GetWidth());
    EXPECT_EQ(1u, cache.Size());
    EXPECT_EQ(4u, a->GetWidth());
    EXPECT_EQ(Gdiplus::Ok, a->GetLastStatus());
    EXPECT_EQ(nullptr, cache.Share(L"nothing", Decoder(0)));
    EXPECT_EQ(1u, cache.Size());
}

// A file rewritten while the program runs is decoded again, and only its latest version stays kept:
// pages rewrite their icon files on every scan.
TEST_F(DecodedImageCacheTest, ARewrittenFileKeepsOnlyItsLatestVersion)
{
    mt_test::TempDir dir;
    const std::wstring path = dir.Path() + L"icon.png";
    std::unique_ptr<Gdiplus::Image> archived(cache.Copy(DecodedImageCache::ArchiveKey(L"icon.png", FALSE), Decoder(1)));
    for (int version = 1; version <= 3; ++version)
    {
        std::ofstream(path.c_str(), std::ios::binary) << std::string(version, 'x');
        std::wstring key = DecodedImageCache::DiskKey(path.c_str(), FALSE);
        ASSERT_FALSE(key.empty());
        std::unique_ptr<Gdiplus::Image> copy(cache.Copy(key, Decoder(10 + version)));
        ASSERT_TRUE(copy);
        EXPECT_EQ(10u + version, copy->GetWidth());
        EXPECT_EQ(2u, cache.Size()) << "version " << version;
    }
    std::ofstream(path.c_str(), std::ios::binary) << std::string(7, 'x');
    cache.Prime(DecodedImageCache::DiskKey(path.c_str(), FALSE), Decoder(20));
    EXPECT_EQ(2u, cache.Size());
    EXPECT_EQ(5, decodes);
}

TEST(DecodedImageCacheKeys, DiskKeysFollowTheFileAndArchiveKeysTheItem)
{
    EXPECT_TRUE(DecodedImageCache::DiskKey(L"C:\\no\\such\\file.png", FALSE).empty());
    EXPECT_NE(DecodedImageCache::ArchiveKey(L"a.png", FALSE), DecodedImageCache::ArchiveKey(L"a.png", TRUE));
    EXPECT_NE(DecodedImageCache::ArchiveKey(L"a.png", FALSE), DecodedImageCache::ArchiveKey(L"b.png", FALSE));
}

}  // namespace
