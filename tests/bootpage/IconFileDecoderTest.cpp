// Program icons read straight from their files give the very pixels the general image codec gives
// after the page's conversion; every other kind of file is left to that codec.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <cstring>
#include <memory>
#include <vector>

#include "face/source/IconFileDecoder.h"
#include "framework/ImageLoaders.h"
#include "GdiplusSession.h"

namespace {

using GdiplusSession = mt_test::GdiplusSession;

// One icon entry to build. headerSize is how many header bytes are written and may exceed
// BITMAPINFOHEADER: one case uses 124.
struct Image
{
    int size;  // width and height
    WORD bitCount;
    DWORD headerSize;
    bool alpha;  // colour pixels carry alpha; else it is zero and the mask says what shows
};

void Put(std::vector<BYTE>& out, const void* p, size_t n)
{
    const BYTE* b = static_cast<const BYTE*>(p);
    out.insert(out.end(), b, b + n);
}

// Opaque, clear and partly clear pixels alike.
BYTE AlphaAt(int x, int y)
{
    // Columns with x % 3 of 0 are opaque and of 1 clear; the rest get a computed value, e.g. x 2,
    // y 1 gives 2*52+31 = 135.
    if (x % 3 == 0)
        return 255;
    return x % 3 == 1 ? 0 : BYTE(x * 52 + y * 31);
}

// One bitmap entry as an icon file keeps it: header, colour table, colour rows bottom-up, mask.
std::vector<BYTE> Dib(const Image& image)
{
    std::vector<BYTE> dib;
    // The header is zero-filled to headerSize and only its first sizeof(BITMAPINFOHEADER) bytes
    // are set, so a larger header ends in zeros.
    std::vector<BYTE> header(image.headerSize, 0);
    BITMAPINFOHEADER h = {};
    h.biSize = image.headerSize;
    h.biWidth = image.size;
    // The height is doubled because an icon entry holds the colour rows and the mask rows.
    h.biHeight = 2 * image.size;
    h.biPlanes = 1;
    h.biBitCount = image.bitCount;
    h.biCompression = BI_RGB;
    std::memcpy(header.data(), &h, sizeof(h));
    Put(dib, header.data(), header.size());
    if (image.bitCount <= 8)
    {
        // Bitmaps of 8 bits or fewer carry 1 << bitCount table entries: 256 for 8 bits, 16 for 4.
        for (int i = 0; i < (1 << image.bitCount); ++i)
        {
            const BYTE quad[4] = {BYTE(i * 37), BYTE(i * 11), BYTE(255 - i), 0};
            Put(dib, quad, 4);
        }
    }
    // Rows are padded to 4 bytes: 16 pixels at 4 bits need 64 bits, so (64+31)/32*4 = 8 bytes, and
    // at 32 bits 64 bytes.
    const int rowBytes = ((image.size * image.bitCount + 31) / 32) * 4;
    for (int y = 0; y < image.size; ++y)
        for (int x = 0; x < rowBytes; ++x)
        {
            BYTE v = BYTE(x * 29 + y * 53 + 7);
            // Every fourth byte of a 32-bit row is alpha, and it is zero when the image carries
            // none.
            if (image.bitCount == 32 && x % 4 == 3)
                v = image.alpha ? AlphaAt(x / 4, y) : 0;
            dib.push_back(v);
        }
    // The mask has one bit per pixel, padded to 4 bytes: 4 bytes a row for 16 pixels, 32 for 256.
    const int maskRow = ((image.size + 31) / 32) * 4;
    for (int y = 0; y < image.size; ++y)
        for (int x = 0; x < maskRow; ++x)
            dib.push_back(BYTE(0x5A ^ (y * 3)));
    return dib;
}

std::vector<BYTE> IconFile(const std::vector<Image>& images)
{
    std::vector<std::vector<BYTE>> dibs;
    for (const Image& image : images)
        dibs.push_back(Dib(image));
    std::vector<BYTE> file;
    // The directory header: reserved 0, type 1, then the image count.
    const WORD head[3] = {0, 1, WORD(images.size())};
    Put(file, head, sizeof(head));
    // Image data starts after the 6-byte header and one 16-byte entry per image: three images
    // start at 54.
    DWORD offset = DWORD(6 + 16 * images.size());
    for (size_t i = 0; i < images.size(); ++i)
    {
        // Width and height each take one byte, so 256 is stored as 256 & 0xFF = 0.
        const BYTE dims[4] = {BYTE(images[i].size & 0xFF), BYTE(images[i].size & 0xFF), 0, 0};
        const WORD planes[2] = {1, images[i].bitCount};
        // Each entry holds its data size and offset; the offset then moves past that data for the
        // next image.
        const DWORD place[2] = {DWORD(dibs[i].size()), offset};
        Put(file, dims, 4);
        Put(file, planes, 4);
        Put(file, place, 8);
        offset += place[0];
    }
    for (const std::vector<BYTE>& dib : dibs)
        Put(file, dib.data(), dib.size());
    return file;
}

class TempFile
{
public:
    explicit TempFile(const std::vector<BYTE>& bytes)
    {
        wchar_t folder[MAX_PATH] = {0};
        GetTempPathW(MAX_PATH, folder);
        // The name is built from the process id alone, so every TempFile of a process uses the
        // same path and two must not live at once.
        m_path.Format(L"%sicondecoder-%lu.ico", folder, GetCurrentProcessId());
        HANDLE file = CreateFileW(m_path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
        CloseHandle(file);
    }
    ~TempFile() { DeleteFileW(m_path); }
    const CString& Path() const { return m_path; }

private:
    CString m_path;
};

// What the page keeps of a picture: drawn into a plain 32-bit bitmap of its size.
std::vector<UINT32> Shown(Gdiplus::Image& image, UINT& cx, UINT& cy)
{
    cx = image.GetWidth();
    cy = image.GetHeight();
    // Both pictures are drawn into the same 32-bit ARGB bitmap, so they are compared after one and
    // the same conversion.
    Gdiplus::Bitmap bitmap(INT(cx), INT(cy), PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(&bitmap);
        graphics.DrawImage(&image, 0, 0, INT(cx), INT(cy));
    }
    std::vector<UINT32> pixels(size_t(cx) * cy);
    Gdiplus::Rect rect(0, 0, INT(cx), INT(cy));
    Gdiplus::BitmapData data = {};
    data.Width = cx;
    data.Height = cy;
    data.Stride = INT(cx * 4);
    data.PixelFormat = PixelFormat32bppARGB;
    data.Scan0 = pixels.data();
    // ImageLockModeUserInputBuf makes LockBits copy the pixels into the vector, rows of cx*4
    // bytes; UnlockBits then releases the lock.
    bitmap.LockBits(&rect, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf, PixelFormat32bppARGB,
                    &data);
    bitmap.UnlockBits(&data);
    return pixels;
}

void ExpectCodecPixels(const CString& strPath, int nSize)
{
    // Both readers must succeed, report nSize by nSize and give identical pixels.
    std::unique_ptr<Gdiplus::Bitmap> fast(CIconFileDecoder::Decode(strPath));
    Gdiplus::Image* pGeneral = nullptr;
    ASSERT_TRUE(LoadImageFromFile(strPath, FALSE, pGeneral));
    std::unique_ptr<Gdiplus::Image> general(pGeneral);
    ASSERT_TRUE(fast);
    UINT fastX = 0, fastY = 0, generalX = 0, generalY = 0;
    const std::vector<UINT32> fastPixels = Shown(*fast, fastX, fastY);
    const std::vector<UINT32> generalPixels = Shown(*general, generalX, generalY);
    EXPECT_EQ(fastX, UINT(nSize));
    EXPECT_EQ(fastY, UINT(nSize));
    EXPECT_EQ(generalX, fastX);
    EXPECT_EQ(generalY, fastY);
    EXPECT_TRUE(fastPixels == generalPixels);
}

TEST(IconFileDecoder, ProgramIconsGiveTheCodecsPixels)
{
    GdiplusSession gdiplus;
    const std::vector<std::vector<Image>> cases = {
        {{16, 32, 40, true}},
        {{48, 32, 40, true}, {32, 32, 40, true}, {16, 8, 40, false}},  // the first image is the one shown
        {{256, 32, 40, true}},                                         // a width of 256 is written as 0
    };
    for (const std::vector<Image>& images : cases)
    {
        SCOPED_TRACE(images.front().size);
        TempFile file(IconFile(images));
        ExpectCodecPixels(file.Path(), images.front().size);
    }
    // The skin's own icon for rows without one.
    wchar_t module[MAX_PATH] = {0};
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    CString fallback(module);
    // The skin's fallback icon is looked up next to the test executable and is expected to decode
    // at 32 by 32.
    fallback = fallback.Left(fallback.ReverseFind(L'\\') + 1) + L"DARuvuRA\\skins\\ExeIcon\\dui1.ico";
    SCOPED_TRACE("dui1.ico");
    ExpectCodecPixels(fallback, 32);
}

TEST(IconFileDecoder, OtherFilesAreLeftToTheCodec)
{
    GdiplusSession gdiplus;
    std::vector<BYTE> png = IconFile({{16, 32, 40, true}});
    const BYTE signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Bytes 6+16 = 22 are where the single image's data starts, so this entry now begins with a
    // PNG signature.
    std::memcpy(png.data() + 6 + 16, signature, sizeof(signature));
    std::vector<BYTE> cursor = IconFile({{16, 32, 40, true}});
    // Bytes 2 and 3 are the directory's type word; 2 marks a cursor.
    cursor[2] = 2;
    std::vector<BYTE> truncated = IconFile({{16, 32, 40, true}});
    // Cuts 16*16*4 = 1024 bytes: the whole 64-byte mask and 960 bytes of colour, so the data ends
    // before the directory says.
    truncated.resize(truncated.size() - 16 * 16 * 4);
    std::vector<BYTE> noMask = IconFile({{16, 32, 40, true}});
    // Four bytes is one mask row of a 16-pixel image, so only the mask comes up short.
    noMask.resize(noMask.size() - 4);
    const std::vector<std::vector<BYTE>> cases = {
        IconFile({{16, 32, 40, false}}),  // no alpha: the mask decides
        IconFile({{16, 8, 40, false}}),   // a colour table
        IconFile({{16, 4, 40, false}}),
        IconFile({{16, 32, 124, true}}),  // a larger header
        png,
        cursor,
        truncated,
        noMask,
        {},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        std::unique_ptr<Gdiplus::Bitmap> fast(CIconFileDecoder::DecodeBytes(cases[i].data(), cases[i].size()));
        // DecodeBytes answers null for each of these, the empty input included, leaving them to
        // the general codec.
        EXPECT_FALSE(fast);
    }
    // Only full paths: a relative name is the skin's to resolve.
    TempFile file(IconFile({{16, 32, 40, true}}));
    std::unique_ptr<Gdiplus::Bitmap> named(CIconFileDecoder::Decode(L"icondecoder.ico"));
    EXPECT_FALSE(named);
    // A full path to a file that does not exist also gives null.
    std::unique_ptr<Gdiplus::Bitmap> missing(CIconFileDecoder::Decode(file.Path() + L".missing"));
    EXPECT_FALSE(missing);
}

}  // namespace
