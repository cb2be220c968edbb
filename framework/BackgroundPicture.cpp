/*
 * Builds a window background from a decoded picture. SetPicture takes ownership of the picture and
 * drops any earlier result. Compose fills a screen-compatible bitmap with the picture's average
 * colour, or the fallback when no average can be had, and lays the picture over it with faded
 * right and bottom edges. PrepareSpare copies that result into a second bitmap of the same size.
 * IsComposedFor tells whether the stored composition matches given fade sizes and was filled with
 * the picture's own average.
 */
#include "framework/BackgroundPicture.h"

#include <algorithm>

#include "framework/DrawingRoutines.h"
#include "platform/HandleOwners.h"
#include "platform/MemoryDC.h"

void BackgroundPicture::SetPicture(CBitmap& bitmap, const SIZE& size)
{
    // Detach leaves the caller's bitmap empty; this object now owns the handle.
    m_picture.Attach(bitmap.Detach());
    m_size = size;
    // Both derived bitmaps were made from the old picture, so they are dropped along with their
    // flags.
    m_composed.DeleteObject();
    m_spare.DeleteObject();
    m_bComposed = false;
    m_bOwnAverage = false;
}

void BackgroundPicture::PrepareSpare()
{
    m_spare.DeleteObject();
    // Without a composed bitmap there is nothing to copy, and the spare stays null.
    if (m_composed.IsNull())
        return;
    CMemoryDC source;
    CMemoryDC dest;
    {
        // The screen DC is released at the end of this block, once the compatible DCs and bitmap
        // have been made from it.
        CWindowDCHandle screen(nullptr);
        if (!source.CreateCompatibleDC(screen) || !dest.CreateCompatibleDC(screen) ||
            !m_spare.CreateCompatibleBitmap(screen, m_size.cx, m_size.cy))
        {
            // Any failed step drops a half-made spare, so DetachSpare hands over null instead.
            m_spare.DeleteObject();
            return;
        }
    }
    source.SelectObject(m_composed);
    dest.SelectObject(m_spare);
    ::BitBlt(dest, 0, 0, m_size.cx, m_size.cy, source, 0, 0, SRCCOPY);
}

void BackgroundPicture::Compose(int nFadeWidth, int nFadeHeight, COLORREF crFallback)
{
    // Everything is reset before the checks, so an early return leaves no stale bitmap and
    // IsComposedFor false. The fades and fallback are still recorded.
    m_composed.DeleteObject();
    m_spare.DeleteObject();
    m_bComposed = false;
    m_bOwnAverage = false;
    m_nFadeWidth = nFadeWidth;
    m_nFadeHeight = nFadeHeight;
    m_crFill = crFallback;
    const int W = m_size.cx;
    const int H = m_size.cy;
    if (m_picture.IsNull() || W <= 0 || H <= 0)
        return;
    CMemoryDC dest;
    {
        CWindowDCHandle screen(nullptr);
        dest.CreateCompatibleDC(screen);
        m_composed.CreateCompatibleBitmap(screen, W, H);
    }
    dest.SelectObject(m_composed);
    m_bComposed = !m_composed.IsNull();

    COLORREF crAverage = m_crFill;
    // Only when GetAverageColor reports success does the average replace the fallback as the fill.
    m_bOwnAverage = GetAverageColor(dest, m_picture, m_size, crAverage) ? true : false;
    if (m_bOwnAverage)
        m_crFill = crAverage;
    RECT rcAll = {0, 0, W, H};
    // The whole bitmap is filled first, so any part the picture leaves uncovered shows the fill
    // colour.
    CBrushHandle brush(::CreateSolidBrush(m_crFill));
    if (brush.Get())
        ::FillRect(dest, &rcAll, brush);
    LayPicture(dest, nFadeWidth, nFadeHeight);
}

bool BackgroundPicture::IsComposedFor(int nFadeWidth, int nFadeHeight) const
{
    return m_bComposed && m_bOwnAverage && m_nFadeWidth == nFadeWidth && m_nFadeHeight == nFadeHeight;
}

void BackgroundPicture::LayPicture(HDC hdcDest, int nFadeWidth, int nFadeHeight)
{
    CMemoryDC srcDC(hdcDest);
    // When the source DC or selecting the picture fails, the destination keeps only the fill.
    if (srcDC.IsNull() || !srcDC.SelectObject(m_picture))
        return;
    const int W = m_size.cx;
    const int H = m_size.cy;
    const int fw = nFadeWidth;
    const int fh = nFadeHeight;
    if (fw > 0 && fh > 0)
    {
        // With both fades, the smaller one is used for both edges. For example, fw 40 and fh 20
        // give f = 20: a solid (W-20)x(H-20) copy, a 20x20 corner, a 20-wide right strip and a
        // 20-high bottom strip.
        int f = std::min(fw, fh);
        ::BitBlt(hdcDest, 0, 0, W - f, H - f, srcDC, 0, 0, SRCCOPY);
        RECT rcCorner = {W - f, H - f, W, H};
        AlphaBlendCornerFade(hdcDest, srcDC, rcCorner, f);
        RECT rcRight = {W - f, 0, W, H - f};
        AlphaBlendGradientColumns(hdcDest, srcDC, rcRight, POINT{W - f, 0}, 0, 100);
        RECT rcBottom = {0, H - f, W - f, H};
        AlphaBlendGradient(hdcDest, srcDC, rcBottom, POINT{0, H - f}, 0, 100);
    }
    else if (fw > 0)
    {
        ::BitBlt(hdcDest, 0, 0, W - fw, H, srcDC, 0, 0, SRCCOPY);
        RECT rcRight = {W - fw, 0, W, H};
        AlphaBlendGradientColumns(hdcDest, srcDC, rcRight, POINT{W - fw, 0}, 0, 100);
    }
    else if (fh > 0)
    {
        ::BitBlt(hdcDest, 0, 0, W, H - fh, srcDC, 0, 0, SRCCOPY);
        RECT rcBottom = {0, H - fh, W, H};
        AlphaBlendGradient(hdcDest, srcDC, rcBottom, POINT{0, H - fh}, 0, 100);
    }
    else
    {
        ::BitBlt(hdcDest, 0, 0, W, H, srcDC, 0, 0, SRCCOPY);
    }
}
