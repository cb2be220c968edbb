#pragma once
// A picture's pixels premultiplied by their alpha in a 32-bit top-down DIB: what AlphaBlend takes.
// Writing the pixels costs little; the first write into the DIB's fresh pages costs the writing
// thread about twenty times more, so the tab strip's pictures are made on the thread that decodes
// them ahead (see DecodedImageCache::TakePremultiplied).
#include <windows.h>

#include <gdiplus.h>

#include <cstddef>

#include "platform/Bitmap.h"

class PremultipliedBitmap
{
public:
    // Makes the DIB (of the picture's size) into bitmap; false, and bitmap left empty, for a null or
    // empty picture or when GDI refuses. Only the thread that owns the picture may call it.
    static bool Make(Gdiplus::Image* pImage, CBitmap& bitmap);

private:
    // Fill the DIB's w x h pixels (top-down, 32 bits each) from the picture, premultiplied.
    static bool ReadPremultiplied(Gdiplus::Image* pImage, int w, int h, void* pBits);
    static void DrawPremultiplied(Gdiplus::Image* pImage, int w, int h, void* pBits);
    // A row of straight 32-bit pixels (blue, green, red, alpha) to premultiplied ones.
    static void Premultiply(const BYTE* pIn, BYTE* pOut, size_t nPixels);
};
