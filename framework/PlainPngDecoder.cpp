#include "framework/PlainPngDecoder.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <zlib.h>

namespace {

// The inflate block of the decode running on this thread (see ReaderAllocate). stb's allocation
// hooks take no context, hence the thread's own record.
struct InflateBlock
{
    size_t nBytes = 0;       // the size the header implies: every row's filter byte and pixels
    void* pBlock = nullptr;  // the block allocated at that size, once it is
};
thread_local InflateBlock t_inflate;

// The reader inflates the picture data into a block of the size the header implies and grows it
// when the data holds more, as far as its own 2 GB limit; a plain picture's data never holds more.
// The first block of that size is the inflate's (the gathered data chunks start from a
// reallocation of nothing, the pixels are one filter byte a row smaller), and it may not grow.
void* ReaderAllocate(size_t nBytes)
{
    void* p = std::malloc(nBytes);
    if (p && nBytes == t_inflate.nBytes && !t_inflate.pBlock)
        t_inflate.pBlock = p;
    return p;
}

void* ReaderReallocate(void* p, size_t nBytes)
{
    if (p && p == t_inflate.pBlock)
        return nullptr;
    return std::realloc(p, nBytes);
}

void ReaderFree(void* p)
{
    if (p && p == t_inflate.pBlock)
        t_inflate.pBlock = nullptr;
    std::free(p);
}

}  // namespace

// The reader's PNG part only, from memory only, and without its failure texts (kept per process).
#define STBI_MALLOC(nBytes) ReaderAllocate(nBytes)
#define STBI_REALLOC(p, nBytes) ReaderReallocate(p, nBytes)
#define STBI_FREE(p) ReaderFree(p)
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#define STBI_MAX_DIMENSIONS 8192
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

static_assert(PlainPngDecoder::kMaxSide == STBI_MAX_DIMENSIONS, "one bound for the check and the reader");

const BYTE kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
const size_t kChunkFrame = 12;  // length, type and checksum around the chunk's data
const size_t kHeaderLength = 13;
// The resolution GDI+ gives a PNG that names no physical size.
const Gdiplus::REAL kDefaultDpi = 96.0f;

UINT BigEndian(const BYTE* p) { return (UINT(p[0]) << 24) | (UINT(p[1]) << 16) | (UINT(p[2]) << 8) | UINT(p[3]); }

bool IsChunk(const BYTE* pChunk, const char* pszType) { return std::memcmp(pChunk + 4, pszType, 4) == 0; }

// The chunk's checksum, over its type and data, is the one it carries: the reader does not check
// it, GDI+ refuses a file whose checksums do not match.
bool IsIntact(const BYTE* pChunk, size_t nLength)
{
    uLong crc = crc32(0L, pChunk + 4, static_cast<uInt>(nLength + 4));
    return crc == BigEndian(pChunk + 8 + nLength);
}

// The header: width and height within bounds, 8 bits per sample, colour type 6 (red, green, blue
// and alpha), the one compression and filter method, no interlacing.
bool IsPlainHeader(const BYTE* pData)
{
    UINT nWidth = BigEndian(pData);
    UINT nHeight = BigEndian(pData + 4);
    return nWidth > 0 && nHeight > 0 && nWidth <= PlainPngDecoder::kMaxSide && nHeight <= PlainPngDecoder::kMaxSide &&
           pData[8] == 8 && pData[9] == 6 && pData[10] == 0 && pData[11] == 0 && pData[12] == 0;
}

// Swaps each pixel's red and blue bytes in place: the reader gives red first, GDI+ keeps blue first.
void SwapRedAndBlue(std::vector<BYTE>& pixels)
{
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        std::swap(pixels[i], pixels[i + 2]);
}

// Frees what the reader allocated.
struct ReaderImageFree
{
    void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

// The inflate's size for one decode on this thread, for as long as the decode runs.
class InflateLimit
{
public:
    InflateLimit(UINT nWidth, UINT nHeight)
    {
        t_inflate.nBytes = (static_cast<size_t>(nWidth) * 4 + 1) * nHeight;
        t_inflate.pBlock = nullptr;
    }
    ~InflateLimit() { t_inflate = InflateBlock(); }
    InflateLimit(const InflateLimit&) = delete;
    InflateLimit& operator=(const InflateLimit&) = delete;
};

}  // namespace

bool PlainPngDecoder::IsPlain(const BYTE* pData, size_t nSize)
{
    if (!pData || nSize < sizeof(kSignature) || std::memcmp(pData, kSignature, sizeof(kSignature)) != 0)
        return false;
    size_t nAt = sizeof(kSignature);
    bool bHeader = false, bData = false;
    while (nSize - nAt >= kChunkFrame)
    {
        const BYTE* pChunk = pData + nAt;
        size_t nLength = BigEndian(pChunk);
        if (nLength > nSize - nAt - kChunkFrame || !IsIntact(pChunk, nLength))
            return false;
        if (!bHeader)
        {
            if (!IsChunk(pChunk, "IHDR") || nLength != kHeaderLength || !IsPlainHeader(pChunk + 8))
                return false;
            bHeader = true;
        }
        else if (IsChunk(pChunk, "IEND"))
        {
            return bData && nLength == 0;
        }
        else if (IsChunk(pChunk, "IDAT"))
        {
            bData = true;
        }
        else
        {
            return false;
        }
        nAt += kChunkFrame + nLength;
    }
    return false;
}

bool PlainPngDecoder::DecodeBgra(const BYTE* pData, size_t nSize, UINT& nWidth, UINT& nHeight,
                                 std::vector<BYTE>& pixels)
{
    pixels.clear();
    if (!IsPlain(pData, nSize) || nSize > static_cast<size_t>(INT_MAX))
        return false;
    const BYTE* pHeader = pData + sizeof(kSignature) + 8;
    InflateLimit limit(BigEndian(pHeader), BigEndian(pHeader + 4));
    int width = 0, height = 0, channels = 0;
    std::unique_ptr<stbi_uc, ReaderImageFree> decoded(
        stbi_load_from_memory(pData, static_cast<int>(nSize), &width, &height, &channels, 4));
    if (!decoded || channels != 4 || width <= 0 || height <= 0)
        return false;
    nWidth = static_cast<UINT>(width);
    nHeight = static_cast<UINT>(height);
    pixels.assign(decoded.get(), decoded.get() + static_cast<size_t>(nWidth) * nHeight * 4);
    SwapRedAndBlue(pixels);
    return true;
}

Gdiplus::Bitmap* PlainPngDecoder::Decode(const BYTE* pData, size_t nSize)
{
    UINT nWidth = 0, nHeight = 0;
    std::vector<BYTE> pixels;
    if (!DecodeBgra(pData, nSize, nWidth, nHeight, pixels))
        return nullptr;
    // GDI+ allocates the bitmap's own pixels, so the bitmap outlives this copy; GDI+ objects come
    // from its heap, whose allocator answers null rather than throwing.
    std::unique_ptr<Gdiplus::Bitmap> bitmap(new Gdiplus::Bitmap(static_cast<INT>(nWidth), static_cast<INT>(nHeight),
                                                                PixelFormat32bppARGB));
    if (!bitmap || bitmap->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    Gdiplus::Rect all(0, 0, static_cast<INT>(nWidth), static_cast<INT>(nHeight));
    Gdiplus::BitmapData data = {};
    if (bitmap->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        return nullptr;
    const size_t nRow = static_cast<size_t>(nWidth) * 4;
    for (UINT y = 0; y < nHeight; ++y)
        std::memcpy(static_cast<BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(y) * data.Stride, &pixels[y * nRow], nRow);
    if (bitmap->UnlockBits(&data) != Gdiplus::Ok || bitmap->SetResolution(kDefaultDpi, kDefaultDpi) != Gdiplus::Ok)
        return nullptr;
    return bitmap.release();
}
