// Decoding the first dialogs' pictures ahead of their windows: every picture they name, through
// "skin:" names and included files, is decoded once, and a window's later load copies it.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "SkinFixture.h"
#include "framework/BackgroundPicture.h"
#include "framework/PremultipliedBitmap.h"
#include "framework/controls/PremultipliedImage.h"
#include "platform/Bitmap.h"
#include "Waits.h"

namespace {

using fwsys::SingletonGuard;
using fwsys::SkinFolder;
using fwsys::StartSystem;

// A bottom-up 24-bit bitmap file of width x 1 pixels.
std::string BitmapFile(int width)
{
    const int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + stride;
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = 1;
    info.biPlanes = 1;
    info.biBitCount = 24;
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
    bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
    bytes.append(static_cast<size_t>(stride), '\x7f');
    return bytes;
}

// A bottom-up 24-bit bitmap file of width x height pixels, each of a colour of its own.
std::string PatternFile(int width, int height)
{
    const int stride = (width * 3 + 3) & ~3;
    std::string bytes = BitmapFile(width).substr(0, sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER));
    auto* file = reinterpret_cast<BITMAPFILEHEADER*>(&bytes[0]);
    auto* info = reinterpret_cast<BITMAPINFOHEADER*>(&bytes[sizeof(BITMAPFILEHEADER)]);
    file->bfSize = file->bfOffBits + stride * height;
    info->biHeight = height;
    for (int y = 0; y < height; ++y)
    {
        std::string row(static_cast<size_t>(stride), '\0');
        for (int i = 0; i < width * 3; ++i)
            row[i] = static_cast<char>((i * 37 + y * 91 + 11) & 0xFF);
        bytes += row;
    }
    return bytes;
}

// The pixels of a bitmap, 32 bits each, top-down; empty when they cannot be read.
std::vector<BYTE> Pixels(HBITMAP hBitmap, const SIZE& size)
{
    std::vector<BYTE> bits(static_cast<size_t>(size.cx) * size.cy * 4);
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = size.cx;
    bmi.bmiHeader.biHeight = -size.cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    HDC hdc = CreateCompatibleDC(nullptr);
    int rows = hBitmap ? GetDIBits(hdc, hBitmap, 0, size.cy, bits.data(), &bmi, DIB_RGB_COLORS) : 0;
    DeleteDC(hdc);
    if (rows != size.cy)
        bits.clear();
    return bits;
}

// The skin's background "bk.bmp" with these bytes, named in the resource index, and the system
// started over that skin with the background decoding ahead (no dialog's pictures); null when the
// files could not be written.
DuiSystem* StartWithBackgroundAhead(SkinFolder& skin, const std::string& bytes)
{
    if (!skin.WriteText(L"DARuvuRA\\xml\\resource.xml",
                        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
                        L"<res type=\"img\" name=\"SKIN_PIC_BK\" file=\"bk.bmp\"/>\n</root>\n") ||
        !skin.Write(L"bk.bmp", bytes))
        return nullptr;
    DuiSystem* sys = StartSystem(L"");
    sys->PrefetchDialogImages({});
    return sys;
}

TEST(ImagePrefetch, DecodesWhatTheDialogsNameOnceAndLoadsCopyIt)
{
    SkinFolder skin;
    SingletonGuard guard;
    ASSERT_TRUE(skin.WriteText(L"DARuvuRA\\xml\\resource.xml",
                               L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
                               L"<res type=\"xml\" name=\"dlg_a\" file=\"dlg_a.xml\"/>\n"
                               L"<res type=\"img\" name=\"IMG_B\" file=\"pics\\b.bmp\"/>\n"
                               L"<res type=\"img\" name=\"SKIN_PIC_BK\" file=\"pics\\bk.bmp\"/>\n</root>\n"));
    ASSERT_TRUE(skin.WriteText(L"DARuvuRA\\xml\\dlg_a.xml",
                               L"<dlg name=\"dlg_a\"><body>\n<img image=\"pics\\a.bmp\"/>\n"
                               L"<img image=\"skin:IMG_B\"/>\n<tab div=\"inc.xml\"/>\n<img image=\"pics\\a.bmp\"/>\n"
                               L"<img image=\"pics\\missing.bmp\"/>\n</body></dlg>\n"));
    ASSERT_TRUE(skin.WriteText(L"DARuvuRA\\xml\\inc.xml", L"<div><img img-check=\"pics\\c.bmp\"/></div>\n"));
    ASSERT_TRUE(skin.Write(L"pics\\a.bmp", BitmapFile(1)));
    ASSERT_TRUE(skin.Write(L"pics\\b.bmp", BitmapFile(2)));
    ASSERT_TRUE(skin.Write(L"pics\\c.bmp", BitmapFile(3)));
    ASSERT_TRUE(skin.Write(L"pics\\bk.bmp", BitmapFile(4)));
    DuiSystem* sys = StartSystem(L"");
    ASSERT_EQ(0u, sys->GetCachedImageCount());

    sys->PrefetchDialogImages({L"dlg_a"});
    ASSERT_TRUE(sys->WaitImagePrefetch(mt_test::kHangMs));
    EXPECT_EQ(3u, sys->GetCachedImageCount());

    struct Case
    {
        const wchar_t* name;
        UINT width;
    };
    for (const Case& c : {Case{L"pics\\a.bmp", 1}, Case{L"pics\\b.bmp", 2}, Case{L"pics\\c.bmp", 3}})
    {
        Gdiplus::Image* pImage = nullptr;
        ASSERT_TRUE(sys->LoadImageFile(c.name, FALSE, pImage)) << fwsys::Ansi(c.name);
        std::unique_ptr<Gdiplus::Image> image(pImage);
        EXPECT_EQ(c.width, image->GetWidth());
    }
    EXPECT_EQ(3u, sys->GetCachedImageCount());

    // The skin's background was decoded too and is handed over while its file is what was decoded:
    // a file rewritten since (here with bytes no decoder takes, its write time put back) still
    // gives the picture decoded ahead, once; the next load reads the file as it is now.
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    ASSERT_TRUE(GetFileAttributesExW(skin.File(L"pics\\bk.bmp").c_str(), GetFileExInfoStandard, &data));
    ASSERT_TRUE(skin.Write(L"pics\\bk.bmp", std::string(BitmapFile(4).size(), 'x')));
    HANDLE hFile = CreateFileW(skin.File(L"pics\\bk.bmp").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                               0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hFile);
    SetFileTime(hFile, nullptr, nullptr, &data.ftLastWriteTime);
    CloseHandle(hFile);
    CBitmap bitmap;
    SIZE size = {0, 0};
    ASSERT_TRUE(sys->LoadBitmapFile(L"pics\\bk.bmp", bitmap, size));
    EXPECT_EQ(4, size.cx);
    EXPECT_FALSE(sys->LoadBitmapFile(L"pics\\bk.bmp", bitmap, size));
}

// The background is decoded beside the dialogs' pictures, not behind them: the first window wants
// it before it has built its controls, and a background not ready then was decoded twice.
TEST(ImagePrefetch, TheBackgroundIsReadyWhileTheDialogsPicturesAreStillBeingDecoded)
{
    SkinFolder skin;
    SingletonGuard guard;
    const int kPictures = 300;
    std::wstring dialog = L"<dlg name=\"dlg_many\"><body>\n";
    for (int i = 0; i < kPictures; ++i)
    {
        std::wstring name = L"pics\\p" + std::to_wstring(i) + L".bmp";
        ASSERT_TRUE(skin.Write(name.c_str(), BitmapFile(1 + i % 7)));
        dialog += L"<img image=\"" + name + L"\"/>\n";
    }
    dialog += L"</body></dlg>\n";
    ASSERT_TRUE(skin.WriteText(L"DARuvuRA\\xml\\resource.xml",
                               L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
                               L"<res type=\"xml\" name=\"dlg_many\" file=\"dlg_many.xml\"/>\n"
                               L"<res type=\"img\" name=\"SKIN_PIC_BK\" file=\"bk.bmp\"/>\n</root>\n"));
    ASSERT_TRUE(skin.WriteText(L"DARuvuRA\\xml\\dlg_many.xml", dialog.c_str()));
    ASSERT_TRUE(skin.Write(L"bk.bmp", BitmapFile(4)));
    DuiSystem* sys = StartSystem(L"");

    sys->PrefetchDialogImages({L"dlg_many"});
    ASSERT_TRUE(sys->WaitBackgroundPrefetch(mt_test::kHangMs));
    EXPECT_LT(sys->GetCachedImageCount(), static_cast<size_t>(kPictures));
    CBitmap bitmap;
    SIZE size = {0, 0};
    ASSERT_TRUE(sys->LoadBitmapFile(L"bk.bmp", bitmap, size));
    EXPECT_EQ(4, size.cx);
    ASSERT_TRUE(sys->WaitImagePrefetch(mt_test::kHangMs));
    EXPECT_EQ(static_cast<size_t>(kPictures), sys->GetCachedImageCount());
}

// The background comes composed from the thread that decoded it, exactly as a window composes the
// same picture itself: the same fill colour and the same pixels.
TEST(ImagePrefetch, TheBackgroundComesComposedAsTheWindowWouldComposeIt)
{
    SkinFolder skin;
    SingletonGuard guard;
    DuiSystem* sys = StartWithBackgroundAhead(skin, PatternFile(7, 5));
    ASSERT_NE(sys, nullptr);
    ASSERT_TRUE(sys->WaitBackgroundPrefetch(mt_test::kHangMs));

    BackgroundPicture ahead;
    ASSERT_TRUE(sys->LoadBackgroundPicture(L"bk.bmp", ahead));
    ASSERT_TRUE(ahead.IsComposedFor(0, 0));
    EXPECT_FALSE(ahead.IsComposedFor(5, 0));
    BackgroundPicture own;
    ASSERT_TRUE(sys->LoadBackgroundPicture(L"bk.bmp", own));
    ASSERT_FALSE(own.IsComposedFor(0, 0));
    const COLORREF kWindowColour = RGB(1, 2, 3);
    own.Compose(0, 0, kWindowColour);

    EXPECT_NE(kWindowColour, own.FillColour());
    EXPECT_EQ(own.FillColour(), ahead.FillColour());
    CBitmap aheadBitmap(ahead.DetachComposed());
    CBitmap ownBitmap(own.DetachComposed());
    std::vector<BYTE> aheadPixels = Pixels(aheadBitmap, ahead.Size());
    std::vector<BYTE> ownPixels = Pixels(ownBitmap, own.Size());
    ASSERT_EQ(7u * 5u * 4u, ownPixels.size());
    EXPECT_EQ(ownPixels, aheadPixels);
    // The picture itself, not only a fill: the top row is the file's last, blue first.
    EXPECT_EQ(static_cast<BYTE>((4 * 91 + 11) & 0xFF), ownPixels[0]);
    EXPECT_EQ(static_cast<BYTE>((6 * 3 * 37 + 2 * 37 + 4 * 91 + 11) & 0xFF), ownPixels[6 * 4 + 2]);
}

// The background decoded ahead brings the picture its window paints into, of its size and already
// written; one composed by the window brings none.
TEST(ImagePrefetch, TheBackgroundDecodedAheadBringsASpareOfItsSize)
{
    SkinFolder skin;
    SingletonGuard guard;
    DuiSystem* sys = StartWithBackgroundAhead(skin, PatternFile(7, 5));
    ASSERT_NE(sys, nullptr);
    ASSERT_TRUE(sys->WaitBackgroundPrefetch(mt_test::kHangMs));

    BackgroundPicture ahead;
    ASSERT_TRUE(sys->LoadBackgroundPicture(L"bk.bmp", ahead));
    CBitmap spare(ahead.DetachSpare());
    ASSERT_FALSE(spare.IsNull());
    BITMAP bm = {};
    ASSERT_NE(0, ::GetObjectW(spare, sizeof(bm), &bm));
    EXPECT_EQ(7, bm.bmWidth);
    EXPECT_EQ(5, bm.bmHeight);
    // Written: it holds the composed picture.
    CBitmap composed(ahead.DetachComposed());
    EXPECT_EQ(Pixels(composed, ahead.Size()), Pixels(spare, ahead.Size()));

    BackgroundPicture own;
    ASSERT_TRUE(sys->LoadBackgroundPicture(L"bk.bmp", own));
    own.Compose(0, 0, RGB(1, 2, 3));
    EXPECT_EQ(nullptr, own.DetachSpare());
}

// A background rewritten after it was decoded ahead is read again, not handed over stale.
TEST(ImagePrefetch, ARewrittenBackgroundIsReadAgain)
{
    SkinFolder skin;
    SingletonGuard guard;
    DuiSystem* sys = StartWithBackgroundAhead(skin, BitmapFile(4));
    ASSERT_NE(sys, nullptr);
    ASSERT_TRUE(sys->WaitImagePrefetch(mt_test::kHangMs));
    ASSERT_TRUE(skin.Write(L"bk.bmp", BitmapFile(7)));
    CBitmap bitmap;
    SIZE size = {0, 0};
    ASSERT_TRUE(sys->LoadBitmapFile(L"bk.bmp", bitmap, size));
    EXPECT_EQ(7, size.cx);
}

// A PNG of w x h with every alpha value across and colours down; false when it cannot be written.
bool WriteAlphaPng(const std::wstring& path, int w, int h, BYTE seed)
{
    UINT count = 0, size = 0;
    if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0)
        return false;
    std::vector<BYTE> buffer(size);
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    if (Gdiplus::GetImageEncoders(count, size, codecs) != Gdiplus::Ok)
        return false;
    for (UINT i = 0; i < count; ++i)
    {
        if (std::wcscmp(codecs[i].MimeType, L"image/png") != 0)
            continue;
        Gdiplus::Bitmap picture(w, h, PixelFormat32bppARGB);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                picture.SetPixel(x, y, Gdiplus::Color(static_cast<BYTE>(x * 255 / (w - 1)), static_cast<BYTE>(seed + 40 * y), static_cast<BYTE>(255 - 40 * y), static_cast<BYTE>(seed + x)));
        return picture.Save(path.c_str(), &codecs[i].Clsid, nullptr) == Gdiplus::Ok;
    }
    return false;
}

// The pixels of a 32-bit DIB, top-down.
std::vector<BYTE> DibPixels(const CBitmap& bitmap)
{
    BITMAP bm = {};
    if (bitmap.IsNull() || !::GetObjectW(bitmap, sizeof(bm), &bm))
        return {};
    return Pixels(bitmap, SIZE{bm.bmWidth, bm.bmHeight});
}

// A dialog whose tab strip names "pics\\tab.png" and whose picture control names "pics\\img.png", both
// decoded ahead; null when the files could not be written.
DuiSystem* StartWithTabPicturesAhead(SkinFolder& skin)
{
    if (!skin.WriteText(L"DARuvuRA\\xml\\resource.xml",
                        L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n"
                        L"<res type=\"xml\" name=\"dlg_t\" file=\"dlg_t.xml\"/>\n</root>\n") ||
        !skin.WriteText(L"DARuvuRA\\xml\\dlg_t.xml",
                        L"<dlg name=\"dlg_t\"><body>\n<img image=\"pics\\img.png\"/>\n<tabctrl>\n"
                        L"<tab title=\"t\" image=\"pics\\tab.png\"/>\n</tabctrl>\n</body></dlg>\n"))
        return nullptr;
    DuiSystem* sys = StartSystem(L"");
    ::CreateDirectoryW(skin.File(L"pics").c_str(), nullptr);
    if (!WriteAlphaPng(skin.File(L"pics\\tab.png"), 256, 6, 3) || !WriteAlphaPng(skin.File(L"pics\\img.png"), 256, 6, 9))
        return nullptr;
    sys->PrefetchDialogImages({L"dlg_t"});
    return sys;
}

// The dialog of StartWithTabPicturesAhead, its pictures decoded ahead.
class TabPicturesAhead : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sys = StartWithTabPicturesAhead(skin);
        ASSERT_NE(sys, nullptr);
        ASSERT_TRUE(sys->WaitImagePrefetch(mt_test::kHangMs));
    }

    SkinFolder skin;
    SingletonGuard guard;
    DuiSystem* sys = nullptr;
};

// A tab's picture decoded ahead comes with its premultiplied copy, once, holding what the window
// would make of the same picture; other pictures come without one.
TEST_F(TabPicturesAhead, ATabsPictureComesWithThePremultipliedCopyTheWindowWouldMake)
{
    struct Case
    {
        const wchar_t* file;
        bool bCopy;
    };
    for (const Case& c : {Case{L"pics\\tab.png", true}, Case{L"pics\\img.png", false}})
    {
        SCOPED_TRACE(::testing::Message() << c.file);
        std::shared_ptr<Gdiplus::Image> image;
        ASSERT_TRUE(sys->LoadSharedImage(c.file, FALSE, image));
        CBitmap ahead;
        ASSERT_EQ(c.bCopy, sys->TakePremultipliedPicture(image.get(), ahead) != FALSE);
        if (!c.bCopy)
            continue;
        CBitmap own;
        ASSERT_TRUE(PremultipliedBitmap::Make(image.get(), own));
        std::vector<BYTE> ownPixels = DibPixels(own);
        ASSERT_EQ(256u * 6u * 4u, ownPixels.size());
        EXPECT_EQ(ownPixels, DibPixels(ahead));
        // Premultiplied: the half-transparent middle is darker than the picture's own colour.
        Gdiplus::Color colour;
        static_cast<Gdiplus::Bitmap*>(image.get())->GetPixel(128, 0, &colour);
        EXPECT_EQ((colour.GetBlue() * colour.GetAlpha() + 127) / 255, ownPixels[128 * 4]);
        EXPECT_LT(ownPixels[128 * 4], colour.GetBlue());
        CBitmap again;
        EXPECT_FALSE(sys->TakePremultipliedPicture(image.get(), again));
    }
}

// The copy a tab strip makes of its picture is the one made ahead.
TEST_F(TabPicturesAhead, ATabStripsCopyIsTheOneMadeAhead)
{
    std::shared_ptr<Gdiplus::Image> image;
    ASSERT_TRUE(sys->LoadSharedImage(L"pics\\tab.png", FALSE, image));
    CPremultipliedImage copy;
    ASSERT_TRUE(copy.Create(image.get()));
    EXPECT_EQ(CSize(256, 6), copy.GetSize());
    CBitmap left;
    EXPECT_FALSE(sys->TakePremultipliedPicture(image.get(), left));
}

// A tab picture rewritten after it was decoded ahead is decoded again, and neither its old nor its
// new image is handed a copy made of the old file.
TEST_F(TabPicturesAhead, ARewrittenTabPictureIsNotHandedTheOldCopy)
{
    std::shared_ptr<Gdiplus::Image> before;
    ASSERT_TRUE(sys->LoadSharedImage(L"pics\\tab.png", FALSE, before));

    ASSERT_TRUE(WriteAlphaPng(skin.File(L"pics\\tab.png"), 128, 6, 60));
    std::shared_ptr<Gdiplus::Image> after;
    ASSERT_TRUE(sys->LoadSharedImage(L"pics\\tab.png", FALSE, after));
    EXPECT_EQ(128u, after->GetWidth());
    CBitmap copy;
    EXPECT_FALSE(sys->TakePremultipliedPicture(after.get(), copy));
    EXPECT_FALSE(sys->TakePremultipliedPicture(before.get(), copy));
}

}  // namespace
