/*
 * Tests the image loaders against fixtures compiled into the test executable as resources, loading
 * from a resource, memory or a file into GDI+ images, HBITMAPs and icons. A successful load is
 * checked by its size and by drawing it onto a Surface and reading pixels back. On failure an
 * image out-parameter, first seeded with the non-null value 1, must come back null, while a bitmap
 * holder and its size must stay as they were. Other tests check that a memory image does not
 * depend on the caller's buffer, that a loaded file is left deletable and that repeated loads do
 * not grow committed memory.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DrawSurface.h"
#include "TempDir.h"
#include "framework/ImageLoaders.h"

namespace {

using fwmodel::Surface;

// Resource ids of fixtures.rc (drawn by make_fixtures.py).
enum : UINT
{
    kSmallPng = 200,    // 4 x 3, left half red, right half blue
    kSmallBmp = 201,    // 5 x 4 green, type "BMP" only
    kBigPng = 202,      // 512 x 512, a little over 1 MiB
    kHugeHeader = 203,  // 1 x 1 pixels behind a 100,000 x 100,000 header
    kTruncated = 204,
    kText = 205,
};

// Copies the resource bytes into a string; the result is empty when no resource of that id and
// type exists.
std::string ResourceBytes(UINT id, const wchar_t* type)
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!res)
        return std::string();
    const char* p = static_cast<const char*>(LockResource(LoadResource(module, res)));
    return std::string(p, SizeofResource(module, res));
}

// True only when the file was created and every byte was written.
bool WriteFileBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD n = 0;
    bool ok = WriteFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr) && n == bytes.size();
    CloseHandle(h);
    return ok;
}

// Committed private memory of the process, from the address space itself.
unsigned long long CommittedPrivateBytes()
{
    // Walks the address space from 0, region by region, until VirtualQuery fails, summing only
    // committed private regions.
    unsigned long long total = 0;
    MEMORY_BASIC_INFORMATION mbi;
    for (const char* p = nullptr; VirtualQuery(p, &mbi, sizeof(mbi)) == sizeof(mbi);
         p = static_cast<const char*>(mbi.BaseAddress) + mbi.RegionSize)
    {
        if (mbi.State == MEM_COMMIT && mbi.Type == MEM_PRIVATE)
            total += mbi.RegionSize;
        // Stops if the next address wrapped past the top of the address space.
        if (static_cast<const char*>(mbi.BaseAddress) + mbi.RegionSize < p)
            break;
    }
    return total;
}

class ImageLoaders : public fwmodel::GdiplusSuite
{
};

// The surface is filled black first, so the checked pixels can only come from the image: a pixel
// in the left column must read red and one in the right column blue.
void ExpectRedBlue(Gdiplus::Image* image)
{
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 4u);
    EXPECT_EQ(image->GetHeight(), 3u);
    Surface s(4, 3);
    s.Fill(0, 0, 0);
    {
        Gdiplus::Graphics g(s.dc());
        g.DrawImage(image, 0, 0, 4, 3);
    }
    EXPECT_EQ(s.Raw(0, 1), 0xFF0000u);
    EXPECT_EQ(s.Raw(3, 1), 0x0000FFu);
}

TEST_F(ImageLoaders, PngResourceLoads)
{
    // A non-null value that is never dereferenced; the checks after a failed load show whether the
    // loader wrote the out-parameter.
    Gdiplus::Image* image = reinterpret_cast<Gdiplus::Image*>(1);
    ASSERT_TRUE(LoadImageFromResource(kSmallPng, L"PNG", FALSE, image));
    ExpectRedBlue(image);
    delete image;
    ASSERT_TRUE(LoadImageFromResource(kSmallPng, L"PNG", TRUE, image));  // with colour management
    ExpectRedBlue(image);
    delete image;
}

TEST_F(ImageLoaders, PngLookupFallsBackToBmp)
{
    Gdiplus::Image* image = reinterpret_cast<Gdiplus::Image*>(1);
    // The type must match: the BMP fixture is not found under "PNG", and the out-parameter is set
    // to null.
    EXPECT_FALSE(LoadImageFromResource(kSmallBmp, L"PNG", FALSE, image));
    EXPECT_EQ(image, nullptr);
    ASSERT_TRUE(LoadImageFromResource(kSmallBmp, L"BMP", FALSE, image));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 5u);
    EXPECT_EQ(image->GetHeight(), 4u);
    delete image;
    EXPECT_FALSE(LoadImageFromResource(9999, L"PNG", FALSE, image));
    EXPECT_EQ(image, nullptr);
}

struct BadImageCase
{
    UINT id;
    const char* what;
};

class BadImages : public ImageLoaders, public ::testing::WithParamInterface<BadImageCase>
{};

TEST_P(BadImages, FailWithANullImageFromEveryLoader)
{
    // The same bad bytes go through every loader: resource, memory, file, bitmap and icon.
    Gdiplus::Image* image = reinterpret_cast<Gdiplus::Image*>(1);
    EXPECT_FALSE(LoadImageFromResource(GetParam().id, L"PNG", FALSE, image)) << GetParam().what;
    EXPECT_EQ(image, nullptr);

    std::string bytes = ResourceBytes(GetParam().id, L"PNG");
    ASSERT_FALSE(bytes.empty());
    image = reinterpret_cast<Gdiplus::Image*>(1);
    EXPECT_FALSE(LoadImageFromMemory(bytes.data(), DWORD(bytes.size()), FALSE, image));
    EXPECT_EQ(image, nullptr);

    mt_test::TempDir dir;
    std::wstring path = dir.File(L"bad.png");
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    image = reinterpret_cast<Gdiplus::Image*>(1);
    EXPECT_FALSE(LoadImageFromFile(path.c_str(), FALSE, image));
    EXPECT_EQ(image, nullptr);

    CBitmap bitmap;
    // Seeded with 7 so the check below can show that a failed bitmap load leaves the size
    // untouched.
    SIZE size = {7, 7};
    EXPECT_FALSE(LoadBitmapFromMemory(bytes.data(), DWORD(bytes.size()), bitmap, size));
    EXPECT_TRUE(bitmap.IsNull());
    EXPECT_EQ(size.cx, 7);
    HICON icon = nullptr;
    EXPECT_FALSE(LoadIconFromMemory(bytes.data(), DWORD(bytes.size()), icon));
    EXPECT_EQ(icon, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BadImages,
                         ::testing::Values(BadImageCase{kHugeHeader, "100,000 x 100,000 header"},
                                           BadImageCase{kTruncated, "truncated"},
                                           BadImageCase{kText, "text named .png"}));

TEST_F(ImageLoaders, EmptyOrMissingInputsFail)
{
    Gdiplus::Image* image = reinterpret_cast<Gdiplus::Image*>(1);
    // A null pointer with a non-zero length fails, and so does a valid pointer with a length of 0.
    EXPECT_FALSE(LoadImageFromMemory(nullptr, 10, FALSE, image));
    EXPECT_EQ(image, nullptr);
    const char one = 0;
    image = reinterpret_cast<Gdiplus::Image*>(1);
    EXPECT_FALSE(LoadImageFromMemory(&one, 0, FALSE, image));
    EXPECT_EQ(image, nullptr);

    mt_test::TempDir dir;
    std::wstring empty = dir.File(L"empty.png");
    ASSERT_TRUE(WriteFileBytes(empty, std::string()));
    image = reinterpret_cast<Gdiplus::Image*>(1);
    EXPECT_FALSE(LoadImageFromFile(empty.c_str(), FALSE, image));
    EXPECT_EQ(image, nullptr);
    image = reinterpret_cast<Gdiplus::Image*>(1);
    EXPECT_FALSE(LoadImageFromFile(dir.File(L"missing.png").c_str(), FALSE, image));
    EXPECT_EQ(image, nullptr);
    // A null path fails too; the seeded value is not reset before this call.
    EXPECT_FALSE(LoadImageFromFile(nullptr, FALSE, image));
}

TEST_F(ImageLoaders, MemoryImageOutlivesTheCallersBytes)
{
    Gdiplus::Image* image = nullptr;
    {
        std::vector<char> bytes;
        std::string png = ResourceBytes(kSmallPng, L"PNG");
        bytes.assign(png.begin(), png.end());
        ASSERT_TRUE(LoadImageFromMemory(bytes.data(), DWORD(bytes.size()), FALSE, image));
        // The buffer is zeroed and freed before drawing, so a correct picture shows the image no
        // longer reads the caller's bytes.
        std::fill(bytes.begin(), bytes.end(), 0);
    }
    ExpectRedBlue(image);
    delete image;
}

TEST_F(ImageLoaders, FileImageLeavesTheFileFree)
{
    mt_test::TempDir dir;
    std::wstring path = dir.File(L"small.png");
    ASSERT_TRUE(WriteFileBytes(path, ResourceBytes(kSmallPng, L"PNG")));
    Gdiplus::Image* image = nullptr;
    ASSERT_TRUE(LoadImageFromFile(path.c_str(), FALSE, image));
    // DeleteFileW fails while another handle without delete sharing keeps the file open, so
    // success shows the loader has closed it.
    EXPECT_TRUE(DeleteFileW(path.c_str()));  // read whole and closed: nothing holds the file
    ExpectRedBlue(image);
    delete image;
}

TEST_F(ImageLoaders, ProcessMemoryStaysFlatOver200LoadsOfALargeResource)
{
    // Warm-up loads, so that allocations made only on first use fall before the baseline.
    for (int i = 0; i < 5; ++i)
    {
        Gdiplus::Image* image = nullptr;
        ASSERT_TRUE(LoadImageFromResource(kBigPng, L"PNG", FALSE, image));
        delete image;
    }
    unsigned long long before = CommittedPrivateBytes();
    for (int i = 0; i < 200; ++i)
    {
        Gdiplus::Image* image = nullptr;
        ASSERT_TRUE(LoadImageFromResource(kBigPng, L"PNG", FALSE, image));
        ASSERT_EQ(image->GetWidth(), 512u);
        delete image;
    }
    unsigned long long after = CommittedPrivateBytes();
    // One leaked copy per load would be 200 MiB.
    EXPECT_LT(after, before + 24ull * 1024 * 1024) << "before " << before << ", after " << after;
}

TEST_F(ImageLoaders, BitmapReloadDeletesTheOldHandle)
{
    CBitmap bitmap;
    SIZE size = {0, 0};
    ASSERT_TRUE(LoadBitmapFromResource(kSmallPng, L"PNG", bitmap, size));
    EXPECT_EQ(size.cx, 4);
    EXPECT_EQ(size.cy, 3);
    // GetObjectType returns 0 for a deleted handle; the next reload must bring `first` to that
    // state.
    HBITMAP first = bitmap;
    ASSERT_EQ(GetObjectType(first), DWORD(OBJ_BITMAP));

    ASSERT_TRUE(LoadBitmapFromResource(kSmallBmp, L"BMP", bitmap, size));
    EXPECT_EQ(size.cx, 5);
    EXPECT_EQ(size.cy, 4);
    EXPECT_NE(HBITMAP(bitmap), first);
    EXPECT_EQ(GetObjectType(first), 0u);

    // A failed load leaves the holder and size as they were.
    HBITMAP second = bitmap;
    // The BMP fixture under type "PNG" is not found, so the holder keeps `second` and the size
    // keeps 5 x 4.
    EXPECT_FALSE(LoadBitmapFromResource(kSmallBmp, L"PNG", bitmap, size));
    EXPECT_EQ(HBITMAP(bitmap), second);
    EXPECT_EQ(size.cx, 5);
}

TEST_F(ImageLoaders, BitmapsFromMemoryAndFileCarryTheirPixels)
{
    std::string png = ResourceBytes(kSmallPng, L"PNG");
    mt_test::TempDir dir;
    std::wstring path = dir.File(L"small.png");
    ASSERT_TRUE(WriteFileBytes(path, png));

    CBitmap fromMemory, fromFile;
    SIZE a = {}, b = {};
    ASSERT_TRUE(LoadBitmapFromMemory(png.data(), DWORD(png.size()), fromMemory, a));
    ASSERT_TRUE(LoadBitmapFromFile(path.c_str(), fromFile, b));
    // Both bitmaps are checked alike: size through GetBitmapSize, then top-left red and
    // bottom-right blue after a BitBlt.
    for (CBitmap* bmp : {&fromMemory, &fromFile})
    {
        SIZE size = {};
        ASSERT_TRUE(GetBitmapSize(*bmp, size));
        EXPECT_EQ(size.cx, 4);
        EXPECT_EQ(size.cy, 3);
        Surface s(4, 3);
        // A memory DC compatible with the surface holds the bitmap as the source of the copy.
        CMemoryDC src(s.dc());
        src.SelectObject(*bmp);
        BitBlt(s.dc(), 0, 0, 4, 3, src, 0, 0, SRCCOPY);
        EXPECT_EQ(s.Raw(0, 0), 0xFF0000u);
        EXPECT_EQ(s.Raw(3, 2), 0x0000FFu);
    }
    CBitmap empty;
    SIZE size = {9, 9};
    // An empty holder fails and leaves the size at its seeded 9.
    EXPECT_FALSE(GetBitmapSize(empty, size));
    EXPECT_EQ(size.cx, 9);
}

TEST_F(ImageLoaders, IconsFromMemoryAndFromFiles)
{
    std::string png = ResourceBytes(kSmallPng, L"PNG");
    HICON icon = nullptr;
    ASSERT_TRUE(LoadIconFromMemory(png.data(), DWORD(png.size()), icon));
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    // GetIconInfo creates a colour and a mask bitmap that the caller must delete; the CBitmap
    // holders take them so they are freed.
    CBitmap colour(info.hbmColor), mask(info.hbmMask);
    DestroyIcon(icon);

    wchar_t notepad[MAX_PATH];
    GetSystemDirectoryW(notepad, MAX_PATH);
    lstrcatW(notepad, L"\\notepad.exe");
    icon = nullptr;
    // notepad.exe in the system directory serves as a file that has an icon.
    EXPECT_TRUE(LoadFileIcon(notepad, icon));
    if (icon)
        DestroyIcon(icon);

    // The lookup may write up to MAX_PATH characters into its buffer: longer paths are refused.
    std::wstring longPath = L"C:\\" + std::wstring(MAX_PATH, L'a') + L".exe";
    icon = nullptr;
    EXPECT_FALSE(LoadFileIcon(longPath.c_str(), icon));
    EXPECT_EQ(icon, nullptr);
    EXPECT_FALSE(LoadFileIcon(L"", icon));
    // Both forms fail for the missing id 4242: one returns FALSE, the other a null icon.
    EXPECT_FALSE(LoadIconResource(4242, icon));
    EXPECT_EQ(LoadIconResource(4242), nullptr);
}

}  // namespace
