#pragma once
// Decodes PNG files of the one kind the skin ships (8-bit RGBA, not interlaced, no chunk but the
// header, the picture data and the end) without the platform's codecs, into the 32-bit ARGB GDI+
// bitmap that a GDI+ decode of the same file gives: the same size, format, resolution and pixels.
// A GDI+ decode looks its codec up in the registry anew for every picture, about fifty requests to
// the Wine server each; during the start-up those hold up the window thread's own requests. This
// decode makes none. Every other file, and any PNG with more in it (colour profiles, gamma, a
// physical size, palettes, other depths), is left to GDI+.
#include <windows.h>

#include <gdiplus.h>

#include <cstddef>
#include <vector>

class PlainPngDecoder
{
public:
    // True when the bytes are a PNG of that kind: signature, header, chunk names and checksums; the
    // picture data is not decoded.
    static bool IsPlain(const BYTE* pData, size_t nSize);
    // The picture's pixels as rows of blue, green, red and alpha bytes, top-down, alpha not
    // premultiplied; false when the bytes are not plain or the picture data is damaged.
    static bool DecodeBgra(const BYTE* pData, size_t nSize, UINT& nWidth, UINT& nHeight, std::vector<BYTE>& pixels);
    // A GDI+ bitmap of those pixels, the caller's to delete; null when the bytes are not plain, the
    // picture data is damaged or GDI+ cannot make the bitmap.
    static Gdiplus::Bitmap* Decode(const BYTE* pData, size_t nSize);

    // The largest width or height decoded here; larger pictures are left to GDI+.
    static constexpr UINT kMaxSide = 8192;
};
