/*
 * Draws a region of a window's 32-bit surface washed toward white by a transparency percentage,
 * and caches the result. Draw uses Refresh when the source DC holds a readable 32-bit DIB. Refresh
 * compares the source pixels with a saved copy and rebuilds the washed bitmap only when the
 * pixels, the size or the transparency changed. When the surface cannot be read, Draw fills the
 * area white and blends the window over it with AlphaBlendGradient. Reset drops the cached DC, the
 * bitmap and the copy.
 */
#include "framework/controls/WashedBackground.h"

#include <cmath>
#include <cstring>

#include "framework/DrawingRoutines.h"

namespace {

// Tells where row y of a 32-bit DIB selected into hDC starts, when hDC maps its coordinates as they
// are (no viewport or window origin) and the rectangle lies inside the DIB.
bool LocateDib(HDC hDC, const CRect& rc, const BYTE*& pBits, int& nStride, bool& bTopDown, int& nHeight)
{
    POINT ptViewport = {0, 0}, ptWindow = {0, 0};
    ::GetViewportOrgEx(hDC, &ptViewport);
    ::GetWindowOrgEx(hDC, &ptWindow);
    // Any nonzero origin is rejected, because rc would then no longer give DIB pixel coordinates.
    if (ptViewport.x != 0 || ptViewport.y != 0 || ptWindow.x != 0 || ptWindow.y != 0)
        return false;
    auto hBitmap = static_cast<HBITMAP>(::GetCurrentObject(hDC, OBJ_BITMAP));
    DIBSECTION ds = {};
    if (!hBitmap || ::GetObjectW(hBitmap, sizeof(ds), &ds) != sizeof(ds) || ds.dsBm.bmBitsPixel != 32 || !ds.dsBm.bmBits)
        return false;
    if (rc.left < 0 || rc.top < 0 || rc.right > ds.dsBm.bmWidth || rc.bottom > ds.dsBm.bmHeight)
        return false;
    pBits = static_cast<const BYTE*>(ds.dsBm.bmBits);
    nStride = ds.dsBm.bmWidthBytes;
    // A negative biHeight means row 0 is the top row; otherwise the rows are stored bottom up.
    bTopDown = ds.dsBmih.biHeight < 0;
    nHeight = ds.dsBm.bmHeight;
    return true;
}

}  // namespace

void CWashedBackground::Reset()
{
    m_dc.DeleteDC();
    m_bitmap.DeleteObject();
    m_pBits = nullptr;
    m_size = CSize(0, 0);
    // -1 never equals a transparency from 0 to 100, so the next Refresh always rebuilds.
    m_nTransparency = -1;
    m_vecSource.clear();
}

void CWashedBackground::Draw(HDC hdcTarget, POINT ptDest, HDC hdcWindow, const CRect& rcSource, int nTransparency)
{
    const int w = rcSource.Width(), h = rcSource.Height();
    if (w <= 0 || h <= 0)
        return;
    // A transparency outside 0 to 100 always takes the fallback path.
    if (nTransparency >= 0 && nTransparency <= 100 && Refresh(hdcWindow, rcSource, nTransparency))
    {
        ::BitBlt(hdcTarget, ptDest.x, ptDest.y, w, h, m_dc, 0, 0, SRCCOPY);
        return;
    }
    // The window's surface cannot be read: white, then the picture blended over it.
    RECT rcDest = {ptDest.x, ptDest.y, ptDest.x + w, ptDest.y + h};
    ::FillRect(hdcTarget, &rcDest, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    AlphaBlendGradient(hdcTarget, hdcWindow, rcDest, POINT{rcSource.left, rcSource.top}, nTransparency, nTransparency);
}

BOOL CWashedBackground::Refresh(HDC hdcWindow, const CRect& rcSource, int nTransparency)
{
    const BYTE* pBits = nullptr;
    int nStride = 0, nHeight = 0;
    bool bTopDown = true;
    if (!LocateDib(hdcWindow, rcSource, pBits, nStride, bTopDown, nHeight))
        return FALSE;
    ::GdiFlush();
    const int w = rcSource.Width(), h = rcSource.Height();
    auto rowOf = [&](int y) {
        int nRow = rcSource.top + y;
        // Example: in a bottom-up DIB with nHeight 100, source row 0 is stored as row 99.
        return reinterpret_cast<const DWORD*>(pBits + static_cast<size_t>(bTopDown ? nRow : nHeight - 1 - nRow) * nStride) +
               rcSource.left;
    };
    // The saved copy must match the source row by row; a single differing pixel forces a rebuild.
    bool bSame = !m_dc.IsNull() && m_size.cx == w && m_size.cy == h && m_nTransparency == nTransparency;
    for (int y = 0; bSame && y < h; ++y)
        bSame = std::memcmp(rowOf(y), &m_vecSource[static_cast<size_t>(y) * w], static_cast<size_t>(w) * 4) == 0;
    if (bSame)
        return TRUE;

    if (m_dc.IsNull() || m_size.cx != w || m_size.cy != h)
    {
        Reset();
        void* pvBits = nullptr;
        if (!m_bitmap.CreateDIBSection32(w, h, &pvBits) || !m_dc.CreateCompatibleDC(nullptr))
        {
            Reset();
            return FALSE;
        }
        m_dc.SelectObject(m_bitmap);
        m_pBits = static_cast<DWORD*>(pvBits);
        m_size = CSize(w, h);
    }
    m_nTransparency = nTransparency;
    m_vecSource.resize(static_cast<size_t>(w) * h);
    // The constant alpha the blend over white uses: the picture weighs a, white 255 - a.
    const unsigned a = static_cast<unsigned>(std::trunc(255.0 - nTransparency * 255.0 / 100.0));
    // One channel value in, the washed value out: the same for all three channels.
    DWORD washed[256];
    for (unsigned c = 0; c < 256; ++c)
        washed[c] = (c * a + 255u * (255u - a)) / 255u;
    for (int y = 0; y < h; ++y)
    {
        const DWORD* pSource = rowOf(y);
        // The raw source is saved before washing, for the comparison on the next call.
        std::memcpy(&m_vecSource[static_cast<size_t>(y) * w], pSource, static_cast<size_t>(w) * 4);
        DWORD* pOut = m_pBits + static_cast<size_t>(y) * w;
        for (int x = 0; x < w; ++x)
        {
            DWORD c = pSource[x];
            // The alpha byte of each output pixel is 0; only the three colour channels are washed.
            pOut[x] = (washed[(c >> 16) & 0xFF] << 16) | (washed[(c >> 8) & 0xFF] << 8) | washed[c & 0xFF];
        }
    }
    return TRUE;
}
