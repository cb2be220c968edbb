#include "framework/ScaledLookCache.h"

#include "framework/DrawingRoutines.h"

namespace {

bool SameGrid(const ScaledLookCache::NineGrid& a, const ScaledLookCache::NineGrid& b)
{
    return a.nSrcX == b.nSrcX && a.nSrcY == b.nSrcY && a.nSrcWidth == b.nSrcWidth && a.nSrcHeight == b.nSrcHeight &&
           a.nLeft == b.nLeft && a.nTop == b.nTop && a.nRight == b.nRight && a.nBottom == b.nBottom;
}

void DrawThroughGdiplus(HDC hDC, Gdiplus::Image* pImage, const RECT& rcDest, const ScaledLookCache::NineGrid& grid)
{
    Gdiplus::Graphics graphics(hDC);
    DrawNineGridImageBorders(&graphics, pImage, rcDest, grid.nSrcX, grid.nSrcY, grid.nSrcWidth, grid.nSrcHeight,
                             grid.nLeft, grid.nTop, grid.nRight, grid.nBottom);
}

}  // namespace

ScaledLookCache::ScaledLookCache(size_t nMaxPixels) : m_nMaxPixels(nMaxPixels) {}

ScaledLookCache::~ScaledLookCache()
{
    Clear();
}

void ScaledLookCache::Clear()
{
    // The DC lets go of the look it holds before any look is deleted.
    m_dc.DeleteDC();
    m_pSelected = nullptr;
    m_looks.clear();
    m_nPixels = 0;
}

BOOL ScaledLookCache::DrawNineGrid(HDC hDC, const std::shared_ptr<Gdiplus::Image>& pImage, const RECT& rcDest,
                                   const NineGrid& grid)
{
    const int nWidth = rcDest.right - rcDest.left, nHeight = rcDest.bottom - rcDest.top;
    if (!hDC || !pImage || nWidth <= 0 || nHeight <= 0)
        return FALSE;
    // Squeezed parts are skipped part by part, and may overlap: only a whole grid is kept, and only
    // one that lies at or right of and below the device origin.
    const bool bKeepable = nWidth >= grid.nLeft + grid.nRight && nHeight >= grid.nTop + grid.nBottom &&
                           rcDest.left >= 0 && rcDest.top >= 0 && PixelsOf(rcDest) <= m_nMaxPixels;
    auto it = bKeepable ? Find(pImage.get(), grid, rcDest) : m_looks.end();
    if (bKeepable && it == m_looks.end())
        it = Make(pImage, grid, rcDest);
    HDC hLookDC = it != m_looks.end() ? Select(*it) : nullptr;
    if (!hLookDC)
    {
        DrawThroughGdiplus(hDC, pImage.get(), rcDest, grid);
        return TRUE;
    }
    m_looks.splice(m_looks.begin(), m_looks, it);
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(hDC, rcDest.left, rcDest.top, nWidth, nHeight, hLookDC, rcDest.left, rcDest.top, nWidth, nHeight,
                 blend);
    return TRUE;
}

size_t ScaledLookCache::PixelsOf(const RECT& rcDest)
{
    return static_cast<size_t>(rcDest.right) * static_cast<size_t>(rcDest.bottom);
}

ScaledLookCache::LookList::iterator ScaledLookCache::Find(const Gdiplus::Image* pImage, const NineGrid& grid,
                                                          const RECT& rcDest)
{
    for (auto it = m_looks.begin(); it != m_looks.end(); ++it)
    {
        // An image at the address of one that has gone is another image.
        if (it->pImage == pImage && ::EqualRect(&it->rcDest, &rcDest) && SameGrid(it->grid, grid) &&
            !it->image.expired())
            return it;
    }
    return m_looks.end();
}

ScaledLookCache::LookList::iterator ScaledLookCache::Make(const std::shared_ptr<Gdiplus::Image>& pImage,
                                                          const NineGrid& grid, const RECT& rcDest)
{
    const size_t nPixels = PixelsOf(rcDest);
    MakeRoom(nPixels);
    Look look;
    // A new DIB section is all zeros: wholly transparent.
    if (!look.bitmap.CreateDIBSection32(rcDest.right, rcDest.bottom))
        return m_looks.end();
    if (m_dc.IsNull() && !m_dc.CreateCompatibleDC(nullptr))
        return m_looks.end();
    look.image = pImage;
    look.pImage = pImage.get();
    look.grid = grid;
    look.rcDest = rcDest;
    m_looks.push_front(std::move(look));
    m_nPixels += nPixels;
    HDC hLookDC = Select(m_looks.front());
    if (!hLookDC)
    {
        Drop(m_looks.begin());
        return m_looks.end();
    }
    // Over a transparent surface each part's blend leaves exactly the premultiplied pixels GDI+
    // resampled for it; blended later onto the destination they give what GDI+ would have given there.
    DrawThroughGdiplus(hLookDC, pImage.get(), rcDest, grid);
    ::GdiFlush();
    return m_looks.begin();
}

void ScaledLookCache::MakeRoom(size_t nPixels)
{
    for (auto it = m_looks.begin(); it != m_looks.end();)
    {
        auto next = std::next(it);
        if (it->image.expired())
            Drop(it);
        it = next;
    }
    while (!m_looks.empty() && m_nPixels + nPixels > m_nMaxPixels)
        Drop(std::prev(m_looks.end()));
}

void ScaledLookCache::Drop(LookList::iterator it)
{
    if (m_pSelected == &*it)
    {
        m_dc.RestoreObjects();
        m_pSelected = nullptr;
    }
    m_nPixels -= PixelsOf(it->rcDest);
    m_looks.erase(it);
}

HDC ScaledLookCache::Select(Look& look)
{
    if (m_dc.IsNull())
        return nullptr;
    if (m_pSelected != &look)
    {
        if (!m_dc.SelectObject(look.bitmap))
            return nullptr;
        m_pSelected = &look;
    }
    return m_dc;
}
