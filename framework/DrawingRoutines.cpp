/*
 * Implements the shared GDI and GDI+ helpers. The gradient blends copy a strip one pixel wide or
 * high at a time through BlendPart, each strip with one constant alpha that GradientEnds and
 * GradientAlpha derive from the two transparency percentages. The nine-grid routines cut source
 * and destination into nine parts and hand each part to DrawPart. The text measures all go through
 * MeasurePath, which turns the text into a GDI+ path and sizes it from the path's bounds and the
 * font's line spacing.
 */
#include "framework/DrawingRoutines.h"

#include <cmath>
#include <memory>
#include <new>

#include "platform/MemoryDC.h"

namespace {

BOOL BlendPart(HDC hdcDest, int x, int y, int w, int h, HDC hdcSrc, int sx, int sy, BYTE alpha)
{
    // Constant alpha only (AlphaFormat 0): the source's own alpha channel is not used. Source and
    // destination share the size w by h, so nothing is stretched.
    BLENDFUNCTION bf = {AC_SRC_OVER, 0, alpha, 0};
    return AlphaBlend(hdcDest, x, y, w, h, hdcSrc, sx, sy, w, h, bf);
}

// Constant alphas of the two ends of a gradient.
void GradientEnds(int nBegin, int nEnd, double& a, double& b)
{
    // Example: begin 20 and end 80 give lo 20 and hi 80, so a = trunc(255 - 51) = 204 and b =
    // trunc(20 * 2.55) = 51; equal percentages such as 20 and 20 give 204 for both a and b.
    int lo = nBegin < nEnd ? nBegin : nEnd;
    int hi = nBegin < nEnd ? nEnd : nBegin;
    a = std::trunc(255.0 - lo * 255.0 / 100.0);
    b = std::trunc((100.0 - hi) * 255.0 / 100.0);
}

// Alpha of step i of n; truncated toward zero and reduced to its low byte.
BYTE GradientAlpha(double a, double b, double step, int i, bool bFalling)
{
    // A falling gradient starts at a and loses step per index, a rising one starts at b and gains
    // it; i stops at n - 1, so the far end value itself is never used. A result of -1 becomes 255.
    double alpha = bFalling ? a - step * i : b + step * i;
    return static_cast<BYTE>(static_cast<long long>(alpha) & 0xFF);
}

void DrawPart(Gdiplus::Graphics* pGraphics, Gdiplus::Image* pImage, int x, int y, int w, int h,
              int sx, int sy, int sw, int sh)
{
    // A part squeezed to nothing (destination narrower than its borders) is skipped; GDI+ would
    // mirror a negative size instead of drawing nothing.
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return;
    pGraphics->DrawImage(pImage, Gdiplus::Rect(x, y, w, h), sx, sy, sw, sh, Gdiplus::UnitPixel);
}

// Height of a measured text from the font's line spacing h.
int LineHeight(double h, double extra)
{
    // An integral spacing gains exactly one pixel, any other is truncated after adding extra: 16.0
    // gives 17, and 16.3 with extra 4 gives 20.
    return (h == std::floor(h)) ? static_cast<int>(h) + 1 : static_cast<int>(h + extra);
}

Gdiplus::Size& MeasurePath(Gdiplus::Size& size, const Gdiplus::Font& font, const Gdiplus::StringFormat* pFormat,
                           Gdiplus::REAL layoutWidth, LPCWSTR lpszText, bool bInWidth)
{
    // The path is built from the font's family, style and size, so the font's size unit carries
    // into the bounds.
    Gdiplus::FontFamily family;
    font.GetFamily(&family);
    Gdiplus::GraphicsPath path;
    // Height 0 leaves the layout unbounded downward; the width 0 passed by GetTextBounds and
    // GetTextBoundsNoWrap lays the text out without wrapping.
    Gdiplus::RectF layout(0.0f, 0.0f, layoutWidth, 0.0f);
    LPCWSTR text = lpszText ? lpszText : L"";
    // A null format means the default layout; some GDI+ builds refuse a null format outright.
    Gdiplus::StringFormat defaultFormat;
    // An empty text adds nothing, which leaves the path empty.
    if (*text)
        path.AddString(text, -1, &family, font.GetStyle(), font.GetSize(), layout, pFormat ? pFormat : &defaultFormat);
    Gdiplus::RectF bounds;
    path.GetBounds(&bounds);
    // The font's line spacing, the base of every height below.
    double h = font.GetHeight(0.0f);

    // Width rounds the ink bounds up: 30.2 becomes 31.
    size.Width = static_cast<INT>(std::ceil(bounds.Width));
    if (!bInWidth)
    {
        // Unwrapped height comes from the line spacing alone, not from the ink, so every one-line
        // text in a given font gets the same height.
        size.Height = LineHeight(h, 4.0);
        return size;
    }
    // Some GDI+ builds put only the first line of a wrapped layout into the path. When the layout
    // holds more lines than the path shows (less than one line of ink), the laid-out height stands in.
    if (*text && bounds.Height < h)
    {
        // A scratch device context used only to run MeasureString with the same font, layout and
        // format.
        CMemoryDC dc(nullptr);
        Gdiplus::Graphics graphics(dc.GetSafeHdc());
        Gdiplus::RectF laidOut;
        INT nLines = 0;
        graphics.MeasureString(text, -1, &font, layout, pFormat ? pFormat : &defaultFormat, &laidOut, nullptr, &nLines);
        // A one-line result keeps the path's own bounds.
        if (nLines > 1)
            bounds.Height = laidOut.Height;
    }
    int nLine = LineHeight(h, 2.0);
    int nPath = LineHeight(bounds.Height, 2.0);
    // Example with spacing 16.3: nLine is 18; three wrapped lines with bounds height 40.5 give
    // nPath 42, taller, so 47; one line with ink height 12 gives nPath 13, so 19.
    size.Height = nPath > nLine ? nPath + 5 : nLine + 1;
    return size;
}

}  // namespace

BOOL GetAverageColor(HDC hdcRef, const CBitmap& bitmap, const SIZE& size, COLORREF& crAverage)
{
    // The size argument, not the bitmap, gives the pixel count and the number of rows read.
    if (bitmap.IsNull() || size.cx <= 0 || size.cy <= 0)
        return FALSE;
    const unsigned long long nPixels = static_cast<unsigned long long>(size.cx) * static_cast<unsigned long long>(size.cy);
    // Four bytes per pixel; nothrow turns an allocation failure into FALSE instead of an
    // exception.
    std::unique_ptr<BYTE[]> bits(new (std::nothrow) BYTE[nPixels * 4]());
    if (!bits)
        return FALSE;
    CMemoryDC dc(hdcRef);
    if (dc.IsNull())
        return FALSE;

    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = size.cx;
    // A positive height asks for bottom-up rows; row order does not matter for an average.
    bmi.bmiHeader.biHeight = size.cy;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    bmi.bmiHeader.biSizeImage = static_cast<DWORD>(nPixels * 4);
    // Zero scan lines copied counts as a failed read.
    if (GetDIBits(dc, bitmap, 0, static_cast<UINT>(size.cy), bits.get(), &bmi, DIB_RGB_COLORS) == 0)
        return FALSE;

    // 64-bit sums: a 24-megapixel photo of white already passes 2^32 per channel.
    unsigned long long sum[3] = {0, 0, 0};
    const BYTE* p = bits.get();
    for (unsigned long long i = 0; i < nPixels; ++i, p += 4)
    {
        // 32-bit BI_RGB pixels are stored blue, green, red and then an unused byte, hence the
        // index order.
        sum[0] += p[0];
        sum[1] += p[1];
        sum[2] += p[2];
    }
    // Integer division truncates: two pixels with blue 10 and 11 average to 10.
    BYTE blue = static_cast<BYTE>(sum[0] / nPixels);
    BYTE green = static_cast<BYTE>(sum[1] / nPixels);
    BYTE red = static_cast<BYTE>(sum[2] / nPixels);
    crAverage = RGB(red, green, blue);
    return TRUE;
}

int AlphaBlendGradient(HDC hdcDest, HDC hdcSrc, const RECT& rcDest, POINT ptSrc, int nBeginTransparency,
                       int nEndTransparency)
{
    int nRows = rcDest.bottom - rcDest.top;
    int nWidth = rcDest.right - rcDest.left;
    if (nRows <= 0)
        return 255;
    double a, b;
    GradientEnds(nBeginTransparency, nEndTransparency, a, b);
    // Example: 20 to 80 percent over 3 rows gives a 204, b 51 and step 51, falling, so the rows
    // get alphas 204, 153 and 102.
    double step = (a - b) / nRows;
    bool bFalling = nBeginTransparency < nEndTransparency;
    BYTE alpha = 255;
    for (int i = 0; i < nRows; ++i)
    {
        alpha = GradientAlpha(a, b, step, i, bFalling);
        // With a null context or zero width the alphas are still computed, so the return value
        // matches that of a real draw.
        if (hdcDest && hdcSrc && nWidth > 0)
            BlendPart(hdcDest, rcDest.left, rcDest.top + i, nWidth, 1, hdcSrc, ptSrc.x, ptSrc.y + i, alpha);
    }
    return alpha;
}

int AlphaBlendGradientColumns(HDC hdcDest, HDC hdcSrc, const RECT& rcDest, POINT ptSrc, int nBeginTransparency,
                              int nEndTransparency)
{
    int nColumns = rcDest.right - rcDest.left;
    int nHeight = rcDest.bottom - rcDest.top;
    if (nColumns <= 0)
        return 255;
    double a, b;
    GradientEnds(nBeginTransparency, nEndTransparency, a, b);
    // Same derivation as for rows, with the step spread across the width; column i reads source
    // column ptSrc.x + i.
    double step = (a - b) / nColumns;
    bool bFalling = nBeginTransparency < nEndTransparency;
    BYTE alpha = 255;
    for (int i = 0; i < nColumns; ++i)
    {
        alpha = GradientAlpha(a, b, step, i, bFalling);
        if (hdcDest && hdcSrc && nHeight > 0)
            BlendPart(hdcDest, rcDest.left + i, rcDest.top, 1, nHeight, hdcSrc, ptSrc.x + i, ptSrc.y, alpha);
    }
    return alpha;
}

void AlphaBlendCornerFade(HDC hdcDest, HDC hdcSrc, const RECT& rc, int nFade)
{
    int w = rc.right - rc.left;
    int h = rc.bottom - rc.top;
    if (!hdcDest || !hdcSrc || nFade <= 0 || w <= 0 || h <= 0)
        return;
    // A fade larger than the rectangle only loses its outer part: pixels left of or above the
    // rectangle do not exist, so the loops start where the coordinates become valid.
    int x0 = nFade > w ? nFade - w : 0;
    int y0 = nFade > h ? nFade - h : 0;
    // Example: nFade 10 on a width of 4 starts x at 6, whose destination column w - nFade + x is
    // 0.
    for (int x = x0; x < nFade; ++x)
    {
        for (int y = y0; y < nFade; ++y)
        {
            // Alpha falls with the distance from the inner corner: x 0, y 0 gives 255; x 6, y 8
            // (distance 10) with nFade 10 gives 0; the clamp holds anything farther at 0.
            double d = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y);
            if (d > nFade)
                d = nFade;
            BYTE alpha = static_cast<BYTE>(static_cast<int>(255.0 - d * 255.0 / nFade) & 0xFF);
            // Each pixel is blended on its own, one AlphaBlend call per pixel, at the same
            // coordinates in both contexts.
            BlendPart(hdcDest, w - nFade + x, h - nFade + y, 1, 1, hdcSrc, w - nFade + x, h - nFade + y, alpha);
        }
    }
}

HBITMAP CreateRectDib(const RECT& rc)
{
    int w = rc.right - rc.left;
    int h = rc.bottom - rc.top;
    if (w <= 0 || h <= 0)
        return nullptr;
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = h;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    // With no section handle the system allocates the pixel memory itself; the returned bitmap
    // owns it.
    return CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
}

void DrawNineGridImage(Gdiplus::Graphics* pGraphics, Gdiplus::Image* pImage, const RECT& rcDest, int nSrcX,
                       int nSrcY, int nSrcWidth, int nSrcHeight, int nBorder)
{
    // One border size for all four sides.
    DrawNineGridImageBorders(pGraphics, pImage, rcDest, nSrcX, nSrcY, nSrcWidth, nSrcHeight, nBorder, nBorder,
                             nBorder, nBorder);
}

void DrawNineGridImageBorders(Gdiplus::Graphics* pGraphics, Gdiplus::Image* pImage, const RECT& rcDest, int nSrcX,
                              int nSrcY, int nSrcWidth, int nSrcHeight, int l, int t, int r, int b)
{
    if (!pGraphics || !pImage)
        return;
    const int L = rcDest.left, T = rcDest.top, R = rcDest.right, B = rcDest.bottom;
    // Corners keep their source size, the edges stretch along one axis and the centre along both.
    // Example: a destination of 100 by 50 with borders of 4 draws a centre of 92 by 42 from a
    // source part of sw - 8 by sh - 8.
    const int W = R - L, H = B - T;
    const int sx = nSrcX, sy = nSrcY, sw = nSrcWidth, sh = nSrcHeight;
    // Order: left column top to bottom, top edge, right column, bottom edge, centre.
    DrawPart(pGraphics, pImage, L, T, l, t, sx, sy, l, t);
    DrawPart(pGraphics, pImage, L, T + t, l, H - t - b, sx, sy + t, l, sh - t - b);
    DrawPart(pGraphics, pImage, L, B - b, l, b, sx, sy + sh - b, l, b);
    DrawPart(pGraphics, pImage, L + l, T, W - l - r, t, sx + l, sy, sw - l - r, t);
    DrawPart(pGraphics, pImage, R - r, T, r, t, sx + sw - r, sy, r, t);
    DrawPart(pGraphics, pImage, R - r, T + t, r, H - t - b, sx + sw - r, sy + t, r, sh - t - b);
    DrawPart(pGraphics, pImage, R - r, B - b, r, b, sx + sw - r, sy + sh - b, r, b);
    DrawPart(pGraphics, pImage, L + l, B - b, W - l - r, b, sx + l, sy + sh - b, sw - l - r, b);
    DrawPart(pGraphics, pImage, L + l, T + t, W - l - r, H - t - b, sx + l, sy + t, sw - l - r, sh - t - b);
}

Gdiplus::Point& CalcAlignOffset(Gdiplus::Point& point, int nWidth, int nHeight, int nBoxWidth, int nBoxHeight,
                                UINT uHAlign, UINT uVAlign)
{
    int dx = nWidth - nBoxWidth;
    int dy = nHeight - nBoxHeight;
    // Flags are compared by equality, so a combined value such as 1 | 4 in uHAlign matches neither
    // test and falls to the left. Halving truncates toward zero: area 100 with a centred box of 30
    // gives 35, and a box 5 wider than the area gives -2.
    point.X = uHAlign == kAlignCenter ? dx / 2 : (uHAlign == kAlignRight ? dx : 0);
    point.Y = uVAlign == kAlignMiddle ? dy / 2 : (uVAlign == kAlignBottom ? dy : 0);
    return point;
}

Gdiplus::Point& CalcAlignPoint(Gdiplus::Point& point, int nLeft, int nTop, int nRight, int nBottom, int nBoxWidth,
                               int nBoxHeight, UINT uHAlign, UINT uVAlign)
{
    // The same rules in absolute coordinates: left 10, right 110 and a centred box of 30 give X
    // 45.
    if (uHAlign == kAlignCenter)
        point.X = nLeft + (nRight - nLeft - nBoxWidth) / 2;
    else if (uHAlign == kAlignRight)
        point.X = nRight - nBoxWidth;
    else
        point.X = nLeft;
    if (uVAlign == kAlignMiddle)
        point.Y = nTop + (nBottom - nTop - nBoxHeight) / 2;
    else if (uVAlign == kAlignBottom)
        point.Y = nBottom - nBoxHeight;
    else
        point.Y = nTop;
    return point;
}

Gdiplus::Size& GetTextBounds(Gdiplus::Size& size, const Gdiplus::Font& font, const Gdiplus::StringFormat* pFormat,
                             LPCWSTR lpszText)
{
    // Width 0 means no wrapping, and the wrapped-height fallback is not used.
    return MeasurePath(size, font, pFormat, 0.0f, lpszText, false);
}

Gdiplus::Size& GetTextBoundsInWidth(Gdiplus::Size& size, const Gdiplus::Font& font,
                                    const Gdiplus::StringFormat* pFormat, int nLayoutWidth, LPCWSTR lpszText)
{
    return MeasurePath(size, font, pFormat, static_cast<Gdiplus::REAL>(nLayoutWidth), lpszText, true);
}

Gdiplus::Size& GetTextBoundsNoWrap(Gdiplus::Size& size, const Gdiplus::Font& font, LPCWSTR lpszText)
{
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    // The same path as GetTextBounds, with this local format in place of the caller's.
    return MeasurePath(size, font, &format, 0.0f, lpszText, false);
}
