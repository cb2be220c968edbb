// The skin's plain PNGs decoded without GDI+'s codecs: the same bitmap GDI+ makes of them, and every
// other PNG left to GDI+.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "SkinFixture.h"
#include "framework/DuiSystem.h"
#include "framework/ImageLoaders.h"
#include "framework/PlainPngDecoder.h"

namespace {

using fwsys::SingletonGuard;
using fwsys::StartSystem;

// ---- writing PNG files -----------------------------------------------------------------------------

void PutBigEndian(std::string& out, UINT v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

void PutChunk(std::string& out, const char* type, const std::string& data)
{
    PutBigEndian(out, static_cast<UINT>(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    PutBigEndian(out, crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
}

struct PngSpec
{
    UINT width = 7;
    UINT height = 5;
    int depth = 8;
    int colourType = 6;
    int interlace = 0;
    const char* extraType = nullptr;  // a chunk written between the header and the data
    std::string extraData;
    size_t trailing = 0;  // zero bytes the data holds past the picture's rows
};

// The rows of the picture's data as the file holds them: one pass, or Adam7's seven (x, y, step x,
// step y), each pass's rows as wide as its columns.
std::vector<std::pair<UINT, UINT>> Passes(const PngSpec& spec)
{
    if (!spec.interlace)
        return {{spec.width, spec.height}};
    const UINT adam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::vector<std::pair<UINT, UINT>> passes;
    for (const auto& p : adam7)
        if (spec.width > p[0] && spec.height > p[1])
            passes.emplace_back((spec.width - p[0] + p[2] - 1) / p[2], (spec.height - p[1] + p[3] - 1) / p[3]);
    return passes;
}

// A PNG whose rows use the five filter types in turn over bytes of a fixed pattern (any bytes are
// valid filtered data: the decoder undoes the filters).
std::string MakePng(const PngSpec& spec)
{
    int channels = 1;  // grey
    if (spec.colourType == 6)
        channels = 4;
    else if (spec.colourType == 2)
        channels = 3;
    std::string raw;
    for (const auto& pass : Passes(spec))
    {
        const size_t rowBytes = static_cast<size_t>(pass.first) * channels * (spec.depth / 8);
        for (UINT y = 0; y < pass.second; ++y)
        {
            raw += static_cast<char>(y % 5);
            for (size_t i = 0; i < rowBytes; ++i)
                raw += static_cast<char>((i * 53 + y * 97 + 29) & 0xFF);
        }
    }
    raw.append(spec.trailing, '\0');
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(packedSize);

    std::string header;
    PutBigEndian(header, spec.width);
    PutBigEndian(header, spec.height);
    header += static_cast<char>(spec.depth);
    header += static_cast<char>(spec.colourType);
    header += std::string(2, '\0');
    header += static_cast<char>(spec.interlace);
    std::string png("\x89PNG\r\n\x1A\n", 8);
    PutChunk(png, "IHDR", header);
    if (spec.extraType)
        PutChunk(png, spec.extraType, spec.extraData);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", "");
    return png;
}

// ---- reading bitmaps -------------------------------------------------------------------------------

const BYTE* Bytes(const std::string& s) { return reinterpret_cast<const BYTE*>(s.data()); }

// GDI+'s own decode of the bytes.
std::unique_ptr<Gdiplus::Bitmap> GdiplusDecode(const std::string& bytes)
{
    HGLOBAL hBlock = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!hBlock)
        return nullptr;
    std::memcpy(::GlobalLock(hBlock), bytes.data(), bytes.size());
    ::GlobalUnlock(hBlock);
    IStream* pStream = nullptr;
    if (FAILED(::CreateStreamOnHGlobal(hBlock, TRUE, &pStream)))
    {
        ::GlobalFree(hBlock);
        return nullptr;
    }
    std::unique_ptr<Gdiplus::Bitmap> bitmap(new Gdiplus::Bitmap(pStream));
    // GDI+ has read the whole picture once the pixels are locked; the stream can go after that.
    pStream->Release();
    return bitmap;
}

// Everything a caller can see of a decoded bitmap: size, format, resolution and its pixels read as
// 32-bit ARGB.
struct Seen
{
    UINT width = 0, height = 0;
    Gdiplus::PixelFormat format = 0;
    Gdiplus::REAL dpiX = 0, dpiY = 0;
    std::vector<BYTE> pixels;
};

Seen Look(Gdiplus::Bitmap& bitmap)
{
    Seen seen;
    seen.width = bitmap.GetWidth();
    seen.height = bitmap.GetHeight();
    seen.format = bitmap.GetPixelFormat();
    seen.dpiX = bitmap.GetHorizontalResolution();
    seen.dpiY = bitmap.GetVerticalResolution();
    Gdiplus::Rect all(0, 0, static_cast<INT>(seen.width), static_cast<INT>(seen.height));
    Gdiplus::BitmapData data = {};
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        return seen;
    for (UINT y = 0; y < seen.height; ++y)
    {
        const BYTE* row = static_cast<const BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride;
        seen.pixels.insert(seen.pixels.end(), row, row + seen.width * 4);
    }
    bitmap.UnlockBits(&data);
    return seen;
}

// Both decodes of the bytes, compared in all a caller sees.
void ExpectSameAsGdiplus(const std::string& bytes)
{
    std::unique_ptr<Gdiplus::Bitmap> reference = GdiplusDecode(bytes);
    ASSERT_TRUE(reference && reference->GetLastStatus() == Gdiplus::Ok);
    std::unique_ptr<Gdiplus::Bitmap> ours(PlainPngDecoder::Decode(Bytes(bytes), bytes.size()));
    ASSERT_NE(ours, nullptr);
    Seen want = Look(*reference);
    Seen got = Look(*ours);
    ASSERT_FALSE(want.pixels.empty());
    EXPECT_EQ(want.width, got.width);
    EXPECT_EQ(want.height, got.height);
    EXPECT_EQ(want.format, got.format);
    EXPECT_EQ(want.dpiX, got.dpiX);
    EXPECT_EQ(want.dpiY, got.dpiY);
    EXPECT_TRUE(want.pixels == got.pixels);
}

std::string ReadFile(const std::wstring& path)
{
    std::string bytes;
    HANDLE hFile = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return bytes;
    DWORD size = ::GetFileSize(hFile, nullptr);
    bytes.resize(size);
    DWORD read = 0;
    if (size == INVALID_FILE_SIZE || !::ReadFile(hFile, &bytes[0], size, &read, nullptr) || read != size)
        bytes.clear();
    ::CloseHandle(hFile);
    return bytes;
}

// Every ".png" below the folder, with its path.
void FindPngs(const std::wstring& folder, std::vector<std::wstring>& found)
{
    WIN32_FIND_DATAW data;
    HANDLE hFind = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    do
    {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        std::wstring path = folder + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            FindPngs(path, found);
        else if (name.size() > 4 && _wcsicmp(name.c_str() + name.size() - 4, L".png") == 0)
            found.push_back(path);
    } while (::FindNextFileW(hFind, &data));
    ::FindClose(hFind);
}

class PlainPng : public ::testing::Test
{
protected:
    void SetUp() override { StartSystem(L""); }  // GDI+
    SingletonGuard guard;
};

// The skin's own pictures are all of the plain kind, and each decodes to what GDI+ makes of it.
TEST_F(PlainPng, TheSkinsPicturesDecodeAsGdiplusDecodesThem)
{
    std::vector<std::wstring> pngs;
    FindPngs(std::wstring(DuiSystem::GetModuleFolder(nullptr).GetString()) + L"DARuvuRA", pngs);
    ASSERT_GT(pngs.size(), 20u);
    for (const std::wstring& path : pngs)
    {
        SCOPED_TRACE(fwsys::Ansi(path));
        std::string bytes = ReadFile(path);
        ASSERT_TRUE(PlainPngDecoder::IsPlain(Bytes(bytes), bytes.size()));
        ExpectSameAsGdiplus(bytes);
    }
}

// Rows filtered in each of the five ways decode as GDI+ decodes them, and so does the same picture
// split over two data chunks.
TEST_F(PlainPng, EveryRowFilterDecodesAsGdiplusDecodesIt)
{
    std::string png = MakePng(PngSpec());
    ASSERT_TRUE(PlainPngDecoder::IsPlain(Bytes(png), png.size()));
    ExpectSameAsGdiplus(png);

    // The data chunk (after the signature and the 25-byte header chunk) cut in two.
    const size_t at = 8 + 25;
    UINT length = (UINT(BYTE(png[at])) << 24) | (UINT(BYTE(png[at + 1])) << 16) | (UINT(BYTE(png[at + 2])) << 8) |
                  UINT(BYTE(png[at + 3]));
    ASSERT_GT(length, 2u);
    std::string data = png.substr(at + 8, length);
    std::string split = png.substr(0, at);
    PutChunk(split, "IDAT", data.substr(0, length / 2));
    PutChunk(split, "IDAT", data.substr(length / 2));
    PutChunk(split, "IEND", "");
    ASSERT_TRUE(PlainPngDecoder::IsPlain(Bytes(split), split.size()));
    ExpectSameAsGdiplus(split);
}

// Any other PNG is left to GDI+, which still decodes those it can through the usual loader.
TEST_F(PlainPng, OtherPngsAreLeftToGdiplus)
{
    struct Case
    {
        const char* what;
        PngSpec spec;
        bool bGdiplusDecodes;
    };
    auto with = [](void (*change)(PngSpec&)) {
        PngSpec spec;
        change(spec);
        return spec;
    };
    const Case cases[] = {
        {"three colours, no alpha", with([](PngSpec& s) { s.colourType = 2; }), true},
        {"sixteen bits a sample", with([](PngSpec& s) { s.depth = 16; }), true},
        {"grey", with([](PngSpec& s) { s.colourType = 0; }), true},
        {"interlaced", with([](PngSpec& s) { s.interlace = 1; }), true},
        {"gamma", with([](PngSpec& s) { s.extraType = "gAMA", s.extraData = std::string("\0\0\xB1\x8F", 4); }), true},
        {"physical size",
         with([](PngSpec& s) { s.extraType = "pHYs", s.extraData = std::string("\0\0\x0E\xC4\0\0\x0E\xC4\x01", 9); }),
         true},
        {"text", with([](PngSpec& s) { s.extraType = "tEXt", s.extraData = std::string("Title\0t", 7); }), true},
        {"too wide", with([](PngSpec& s) { s.width = PlainPngDecoder::kMaxSide + 1, s.height = 1; }), true},
        {"no width", with([](PngSpec& s) { s.width = 0; }), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string png = MakePng(c.spec);
        EXPECT_FALSE(PlainPngDecoder::IsPlain(Bytes(png), png.size()));
        EXPECT_EQ(nullptr, std::unique_ptr<Gdiplus::Bitmap>(PlainPngDecoder::Decode(Bytes(png), png.size())));
        Gdiplus::Image* pImage = nullptr;
        EXPECT_EQ(c.bGdiplusDecodes ? TRUE : FALSE,
                  LoadImageFromMemory(png.data(), static_cast<DWORD>(png.size()), FALSE, pImage));
        std::unique_ptr<Gdiplus::Image> image(pImage);
        if (c.bGdiplusDecodes && image)
            EXPECT_EQ(c.spec.width, image->GetWidth());
    }
}

// Cut or damaged files: not taken for plain, or taken and then refused, never a bitmap of garbage.
TEST_F(PlainPng, DamagedFilesGiveNoBitmap)
{
    const std::string good = MakePng(PngSpec());
    std::string badChecksum = good;
    badChecksum[8 + 25 + 8 + 2] ^= 0x5A;  // inside the compressed data, its checksum left as it was
    // Data that is not compressed data at all, under a matching checksum.
    std::string badData = good.substr(0, 8 + 25);
    PutChunk(badData, "IDAT", std::string(40, '\x7F'));
    PutChunk(badData, "IEND", "");
    // Data that inflates past the size the header implies: by a byte, and by 64 MB (some 64 KB in
    // the file); neither may make the reader grow its buffer.
    PngSpec oneByteMore, farMore;
    oneByteMore.trailing = 1;
    farMore.trailing = 64u << 20;
    struct Case
    {
        const char* what;
        std::string bytes;
        bool bPlain;
    };
    const Case cases[] = {
        {"empty", std::string(), false},
        {"signature only", good.substr(0, 8), false},
        {"cut inside the data chunk", good.substr(0, good.size() - 20), false},
        {"no end chunk", good.substr(0, good.size() - 12), false},
        {"damaged data, its checksum unchanged", badChecksum, false},
        {"damaged data under a new checksum", badData, true},
        {"data a byte longer than the picture", MakePng(oneByteMore), true},
        {"data far longer than the picture", MakePng(farMore), true},
        {"not a PNG", std::string("GIF89a") + std::string(40, '\0'), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.bPlain, PlainPngDecoder::IsPlain(Bytes(c.bytes), c.bytes.size()));
        std::unique_ptr<Gdiplus::Bitmap> bitmap(PlainPngDecoder::Decode(Bytes(c.bytes), c.bytes.size()));
        EXPECT_EQ(nullptr, bitmap);
    }
}

}  // namespace
