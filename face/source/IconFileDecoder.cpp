#include "face/source/IconFileDecoder.h"

#include <cstring>
#include <memory>

#include "platform/WholeFile.h"

namespace {

#pragma pack(push, 1)
struct IconDirectory
{
    WORD reserved, type, count;
};
struct IconDirectoryEntry
{
    BYTE width, height, colors, reserved;
    WORD planes, bitCount;
    DWORD bytes, offset;
};
#pragma pack(pop)
static_assert(sizeof(IconDirectory) == 6, "icon file header");
static_assert(sizeof(IconDirectoryEntry) == 16, "icon file entry");

// Larger files are no program icon of ours; the general codec takes them.
const DWORD kMaxFileBytes = 1u << 20;

bool IsFullPath(const CString& strPath)
{
    if (strPath.GetLength() >= 3 && strPath[1] == L':' && strPath[2] == L'\\')
        return true;
    return strPath.GetLength() >= 2 && strPath[0] == L'\\' && strPath[1] == L'\\';
}

}  // namespace

Gdiplus::Bitmap* CIconFileDecoder::Decode(const CString& strPath)
{
    if (!IsFullPath(strPath))
        return nullptr;
    std::optional<WholeFile> file = ReadWholeFile(strPath, kMaxFileBytes);
    if (!file || file->size == 0)
        return nullptr;
    return DecodeBytes(file->data.get(), file->size);
}

Gdiplus::Bitmap* CIconFileDecoder::DecodeBytes(const BYTE* pData, size_t nSize)
{
    IconDirectory directory;
    IconDirectoryEntry entry;
    if (!pData || nSize < sizeof(directory) + sizeof(entry))
        return nullptr;
    std::memcpy(&directory, pData, sizeof(directory));
    std::memcpy(&entry, pData + sizeof(directory), sizeof(entry));
    if (directory.reserved != 0 || directory.type != 1 || directory.count == 0)
        return nullptr;
    const int cx = entry.width ? entry.width : 256;
    const int cy = entry.height ? entry.height : 256;
    if (entry.offset > nSize || entry.bytes > nSize - entry.offset || entry.bytes < sizeof(BITMAPINFOHEADER))
        return nullptr;
    const BYTE* pImage = pData + entry.offset;
    BITMAPINFOHEADER header;
    std::memcpy(&header, pImage, sizeof(header));
    // Only the plain form: a bare header, colour bits bottom-up and a mask below them (the height
    // counts both), no compression, no colour table.
    if (header.biSize != sizeof(BITMAPINFOHEADER) || header.biWidth != cx || header.biHeight != 2 * cy ||
        header.biPlanes != 1 || header.biBitCount != 32 || header.biCompression != BI_RGB || header.biClrUsed != 0)
        return nullptr;
    const size_t nStride = static_cast<size_t>(cx) * 4;
    const size_t nPixelBytes = nStride * static_cast<size_t>(cy);
    const size_t nMaskBytes = static_cast<size_t>((cx + 31) / 32) * 4 * static_cast<size_t>(cy);
    // A file cut short anywhere is the codec's to judge.
    if (entry.bytes - sizeof(header) < nPixelBytes + nMaskBytes)
        return nullptr;
    const BYTE* pPixels = pImage + sizeof(header);
    // An image whose alpha is all zero takes its transparency from the mask: the general codec's way.
    bool bAlpha = false;
    for (size_t i = 3; i < nPixelBytes && !bAlpha; i += 4)
        bAlpha = pPixels[i] != 0;
    if (!bAlpha)
        return nullptr;

    std::unique_ptr<Gdiplus::Bitmap> bitmap(new Gdiplus::Bitmap(cx, cy, PixelFormat32bppARGB));
    if (bitmap->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    Gdiplus::Rect rect(0, 0, cx, cy);
    Gdiplus::BitmapData locked = {};
    if (bitmap->LockBits(&rect, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &locked) != Gdiplus::Ok)
        return nullptr;
    // Blue, green, red, alpha in memory is ARGB's own order; the file keeps the bottom row first.
    for (int y = 0; y < cy; ++y)
    {
        BYTE* pRow = static_cast<BYTE*>(locked.Scan0) + static_cast<ptrdiff_t>(y) * locked.Stride;
        std::memcpy(pRow, pPixels + static_cast<size_t>(cy - 1 - y) * nStride, nStride);
    }
    if (bitmap->UnlockBits(&locked) != Gdiplus::Ok)
        return nullptr;
    return bitmap.release();
}
