#include "framework/PremultipliedBitmap.h"

bool PremultipliedBitmap::Make(Gdiplus::Image* pImage, CBitmap& bitmap)
{
    bitmap.DeleteObject();
    if (!pImage)
        return false;
    int w = static_cast<int>(pImage->GetWidth());
    int h = static_cast<int>(pImage->GetHeight());
    void* pBits = nullptr;
    if (w <= 0 || h <= 0 || !bitmap.CreateDIBSection32(w, h, &pBits))
        return false;
    if (!ReadPremultiplied(pImage, w, h, pBits))
        DrawPremultiplied(pImage, w, h, pBits);
    return true;
}

bool PremultipliedBitmap::ReadPremultiplied(Gdiplus::Image* pImage, int w, int h, void* pBits)
{
    // A bitmap of straight 32-bit pixels (what a decoded skin picture is) is read as it is kept and
    // multiplied here. Drawing it into a graphics over the DIB gives the same pixels, but GDI+ took
    // about 17 ns a pixel for that, and as long for its own conversion when asked for premultiplied
    // pixels. Other formats are drawn: a premultiplied one, for one, comes out of GDI+'s drawing
    // rounded differently.
    if (pImage->GetType() != Gdiplus::ImageTypeBitmap)
        return false;
    const Gdiplus::PixelFormat format = PixelFormat32bppARGB;
    if (pImage->GetPixelFormat() != format)
        return false;
    // Read in the bitmap's own format, GDI+ hands out its pixels as kept, without a conversion.
    Gdiplus::BitmapData data = {};
    Gdiplus::Rect rc(0, 0, w, h);
    auto* pBitmap = static_cast<Gdiplus::Bitmap*>(pImage);
    if (pBitmap->LockBits(&rc, Gdiplus::ImageLockModeRead, format, &data) != Gdiplus::Ok)
        return false;
    const BYTE* pRow = static_cast<const BYTE*>(data.Scan0);
    BYTE* pOut = static_cast<BYTE*>(pBits);
    for (int y = 0; y < h; ++y, pRow += data.Stride, pOut += w * 4)
        Premultiply(pRow, pOut, static_cast<size_t>(w));
    pBitmap->UnlockBits(&data);
    return true;
}

void PremultipliedBitmap::Premultiply(const BYTE* pIn, BYTE* pOut, size_t nPixels)
{
    for (const BYTE* pEnd = pIn + nPixels * 4; pIn != pEnd; pIn += 4, pOut += 4)
    {
        UINT a = pIn[3];
        // Rounded to the nearest, as GDI+ rounds.
        pOut[0] = static_cast<BYTE>((pIn[0] * a + 127) / 255);
        pOut[1] = static_cast<BYTE>((pIn[1] * a + 127) / 255);
        pOut[2] = static_cast<BYTE>((pIn[2] * a + 127) / 255);
        pOut[3] = static_cast<BYTE>(a);
    }
}

void PremultipliedBitmap::DrawPremultiplied(Gdiplus::Image* pImage, int w, int h, void* pBits)
{
    // GDI+ draws straight into the DIB's pixels, premultiplied as AlphaBlend wants them.
    Gdiplus::Bitmap target(w, h, w * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(pBits));
    Gdiplus::Graphics graphics(&target);
    graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
    graphics.DrawImage(pImage, Gdiplus::Rect(0, 0, w, h), 0, 0, w, h, Gdiplus::UnitPixel);
}
