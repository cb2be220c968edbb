// Painting of the tab strip from its three cached state copies, and the page slide.
#include "framework/controls/DuiTabCtrlBase.h"

#include <algorithm>
#include <climits>

#include "framework/DrawingRoutines.h"
#include "framework/controls/ControlTextDrawing.h"
#include "framework/controls/DuiPanel.h"

namespace {

// The strip has three looks: normal, hot and current, one block of the strip's size each, stacked
// top to bottom in the cache; block 3 keeps what lay under the strip, which every look is drawn
// over, and with tab buttons blocks 4 to 6 repeat the looks without them. Stacked, a block is one
// run of memory, and a look not yet rendered leaves its pages untouched: a fresh page costs far
// more than the pixels drawn into it.
const int kStates = 3;
const int kHotState = 1;
const int kCurrentState = 2;
const int kBackgroundBlock = kStates;
const int kCleanBlock = kStates + 1;

// The size of one block: the strip's cross section along it.
CSize BlockSize(const CRect& rc, BOOL bVertical, int nCell)
{
    return bVertical ? CSize(nCell, rc.Height()) : CSize(rc.Width(), nCell);
}

}  // namespace

void CDuiTabCtrlBase::DrawControl(HDC hDC, const CRect&)
{
    if (m_tabType == enTabHorizontal)
        DrawStrip(hDC, FALSE);
    else if (m_tabType == enTabVertical)
        DrawStrip(hDC, TRUE);
}

void CDuiTabCtrlBase::DrawStrip(HDC hDC, BOOL bVertical)
{
    if (m_tabs.empty())
        return;
    int nWidth = m_rc.Width();
    int nHeight = m_rc.Height();
    int nCell = bVertical ? m_tabWidth : m_tabHeight;
    CSize block = BlockSize(m_rc, bVertical, nCell);
    int nBlocks = m_buttonImage ? kCleanBlock + kStates : kCleanBlock;
    long long nCacheHeight = 1LL * nBlocks * block.cy;
    if (nWidth <= 0 || nHeight <= 0 || nCell <= 0 || nCacheHeight > INT_MAX)
        return;
    if (BeginCacheRender(hDC, block.cx, static_cast<int>(nCacheHeight)))
        RenderStateCopies(hDC, bVertical, nCell);
    // A cache that could not be made leaves the strip undrawn.
    if (!m_bUpdate || GetCacheDC() == nullptr)
        return;
    if (IsValidTab(m_hoverTab) && !m_bHotCopyRendered)
    {
        RenderStateCopy(kHotState, bVertical, nCell);
        m_bHotCopyRendered = TRUE;
    }
    int nCurrentCell = CurrentCellTab(bVertical);
    if (IsValidTab(nCurrentCell) && nCurrentCell < static_cast<int>(m_currentCells.size()) &&
        !m_currentCells[nCurrentCell])
    {
        RenderCell(kCurrentState, bVertical, nCell, nCurrentCell);
        m_currentCells[nCurrentCell] = 1;
    }
    if (m_buttonImage)
        DrawTabButtons(bVertical, nCell);
    ComposeStrip(hDC, bVertical, nCell);
}

void CDuiTabCtrlBase::RenderStateCopies(HDC hDC, BOOL bVertical, int nCell)
{
    ++m_nStripRenders;
    CSize block = BlockSize(m_rc, bVertical, nCell);
    ::BitBlt(GetCacheDC(), 0, kBackgroundBlock * block.cy, block.cx, block.cy, hDC, m_rc.left, m_rc.top, SRCCOPY);
    m_bHotCopyRendered = FALSE;
    m_nRenderHoverTab = m_hoverTab;
    m_nRenderCurrentTab = m_currentTab;
    RenderStateCopy(0, bVertical, nCell);
    // The current copy shows one cell, the current tab's: a tab's cell is rendered when it is first
    // shown current. Tab buttons are drawn over whole clean copies, so with them it is rendered whole.
    m_bWholeCurrentCopy = m_buttonImage ? TRUE : FALSE;
    m_currentCells.assign(m_bWholeCurrentCopy ? 0 : m_tabs.size(), 0);
    if (m_bWholeCurrentCopy)
        RenderStateCopy(kCurrentState, bVertical, nCell);
}

int CDuiTabCtrlBase::CurrentCellTab(BOOL bVertical) const
{
    if (!IsValidTab(m_currentTab))
        return -1;
    // See ComposeStrip: the named tab's cell shows the selection.
    int nShown = m_tabs[m_currentTab].showIconNum;
    if (bVertical && KeepsShowIconNum() && nShown > 0 && nShown < GetTabCount())
        return nShown;
    return m_currentTab;
}

void CDuiTabCtrlBase::RenderStateCopy(int nState, BOOL bVertical, int nCell)
{
    HDC hCache = GetCacheDC();
    CSize block = BlockSize(m_rc, bVertical, nCell);
    const Gdiplus::Font* pFont = m_font.Use(m_strFont, m_nFontWidth, m_fontStyle);
    Gdiplus::StringFormat format;
    SetAlignedNoWrapFormat(format, m_uAlignment, m_uVAlignment);

    ::BitBlt(hCache, 0, nState * block.cy, block.cx, block.cy, hCache, 0, kBackgroundBlock * block.cy, SRCCOPY);
    int x = m_leftInset;
    int y = nState * block.cy + m_topInset;
    Gdiplus::Graphics graphics(hCache);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    int nLast = GetTabCount() - 1;
    for (int i = 0; i <= nLast; ++i)
    {
        TabItemRecord& item = m_tabs[i];
        if (!item.visible)
            continue;
        RenderTab(graphics, pFont, format, item, i, nState, x, y, bVertical);
        if (bVertical)
            y += item.rect.Height();
        else
            x += item.rect.Width();
        if (i != nLast && m_separatorImage)
        {
            Gdiplus::Image* pSeparator = m_separatorImage.get();
            int nSrcWidth = static_cast<int>(pSeparator->GetWidth());
            int nSrcHeight = static_cast<int>(pSeparator->GetHeight());
            if (bVertical)
            {
                graphics.DrawImage(pSeparator, Gdiplus::Rect(x, y, item.rect.Width(), m_separatorSize.cy), 0, 0,
                                   nSrcWidth, nSrcHeight, Gdiplus::UnitPixel);
                y += m_separatorSize.cy;
            }
            else
            {
                graphics.DrawImage(pSeparator, Gdiplus::Rect(x, y, m_separatorSize.cx, item.rect.Height()), 0, 0,
                                   nSrcWidth, nSrcHeight, Gdiplus::UnitPixel);
                x += m_separatorSize.cx;
            }
        }
    }
    // The clean copy under the tab buttons.
    if (m_buttonImage)
        ::BitBlt(hCache, 0, (kCleanBlock + nState) * block.cy, block.cx, block.cy, hCache, 0, nState * block.cy,
                 SRCCOPY);
}

void CDuiTabCtrlBase::RenderCell(int nState, BOOL bVertical, int nCell, int nItem)
{
    // The cell where the strip copies it from (CopyCell), over the background kept at the last full
    // render. What GDI+ draws is clipped to the cell, so a neighbouring cell rendered before stays
    // whole; the tab's own picture lies inside its cell. (The DC itself is not clipped: saving and
    // restoring its state made every later copy out of it slower under Wine.)
    HDC hCache = GetCacheDC();
    TabItemRecord& item = m_tabs[nItem];
    int x = item.rect.left - m_rc.left;
    int y = item.rect.top - m_rc.top + nState * BlockSize(m_rc, bVertical, nCell).cy;
    int nBackgroundY = item.rect.top - m_rc.top + kBackgroundBlock * BlockSize(m_rc, bVertical, nCell).cy;
    ::BitBlt(hCache, x, y, item.rect.Width(), item.rect.Height(), hCache, x, nBackgroundY, SRCCOPY);
    Gdiplus::StringFormat format;
    SetAlignedNoWrapFormat(format, m_uAlignment, m_uVAlignment);
    Gdiplus::Graphics graphics(hCache);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    graphics.SetClip(Gdiplus::Rect(x, y, item.rect.Width(), item.rect.Height()));
    RenderTab(graphics, m_font.Use(m_strFont, m_nFontWidth, m_fontStyle), format, item, nItem, nState, x, y,
              bVertical);
}

void CDuiTabCtrlBase::RenderTab(Gdiplus::Graphics& graphics, const Gdiplus::Font* pFont,
                                const Gdiplus::StringFormat& format, TabItemRecord& item, int nItem, int nState, int x,
                                int y, BOOL bVertical)
{
    int nCellWidth = bVertical ? m_tabWidth : m_itemWidth;
    int nCellHeight = bVertical ? m_itemHeight : m_tabHeight;
    Gdiplus::Point offset;
    CalcAlignOffset(offset, nCellWidth, nCellHeight, item.frameWidth, item.frameHeight, ConvertHAlign(m_uAlignment),
                    ConvertVAlign(m_uVAlignment));
    // With a caption the image keeps to the top (to the left in a vertical strip).
    if (!item.text.IsEmpty())
    {
        if (bVertical)
            offset.X = 0;
        else
            offset.Y = 0;
    }

    if (item.image)
    {
        // A strip of fewer frames than states shows its last frame for the missing states.
        int nFrame = std::min(nState, std::max(item.frameCount, 1) - 1);
        if (!item.imageCopy)
        {
            auto pCopy = std::make_shared<CPremultipliedImage>();
            if (pCopy->Create(item.image.get()))
                item.imageCopy = pCopy;
        }
        if (item.imageCopy)
            item.imageCopy->Draw(GetCacheDC(),
                                 CRect(CPoint(x + offset.X, y + offset.Y), CSize(item.frameWidth, item.frameHeight)),
                                 CRect(CPoint(nFrame * item.frameWidth, 0), CSize(item.frameWidth, item.frameHeight)));
        else
            graphics.DrawImage(item.image.get(),
                               Gdiplus::Rect(x + offset.X, y + offset.Y, item.frameWidth, item.frameHeight),
                               nFrame * item.frameWidth, 0, item.frameWidth, item.frameHeight, Gdiplus::UnitPixel);
    }
    else if (m_pImage && item.imageIndex != -1)
    {
        int nStripFrames = std::max(m_nImagePicCount, 1);
        int nStripFrameWidth = static_cast<int>(m_pImage->GetWidth()) / nStripFrames;
        int nStripHeight = static_cast<int>(m_pImage->GetHeight());
        if (m_tabImageMode == enTabImageNormal && item.imageIndex >= 0 && item.imageIndex < nStripFrames)
        {
            graphics.DrawImage(m_pImage.get(),
                               Gdiplus::Rect(x + offset.X, y + offset.Y, item.frameWidth, item.frameHeight),
                               item.imageIndex * item.frameWidth, 0, item.frameWidth, item.frameHeight,
                               Gdiplus::UnitPixel);
        }
        else if (m_tabImageMode == enTabImageMid)
        {
            int nFrame = std::min(nState, nStripFrames - 1);
            DrawNineGridImageBorders(&graphics, m_pImage.get(), CRect(x, y, x + nCellWidth, y + nCellHeight),
                                     nFrame * nStripFrameWidth, 0, nStripFrameWidth, nStripHeight,
                                     m_cornerLeftTopWidth, m_cornerLeftTopHeight, m_cornerRightBottomWidth,
                                     m_cornerRightBottomHeight);
        }
    }

    if (m_hoverImage && nState > 0)
    {
        int nHoverWidth = m_hoverFrameSize.cx;
        int nHoverHeight = m_hoverFrameSize.cy;
        Gdiplus::Rect dest;
        if (bVertical)
            dest = Gdiplus::Rect(x, y + std::max((item.rect.Height() - nHoverHeight) / 2, 0), nHoverWidth,
                                 nHoverHeight);
        else
            dest = Gdiplus::Rect(x + std::max((item.rect.Width() - nHoverWidth) / 2, 0), y, nHoverWidth,
                                 nHoverHeight);
        if (m_hoverImageCopy.IsNull())
            m_hoverImageCopy.Create(m_hoverImage.get());
        if (!m_hoverImageCopy.IsNull())
            m_hoverImageCopy.Draw(GetCacheDC(), CRect(CPoint(dest.X, dest.Y), CSize(nHoverWidth, nHoverHeight)),
                                  CRect(CPoint((nState - 1) * nHoverWidth, 0), CSize(nHoverWidth, nHoverHeight)));
        else
            graphics.DrawImage(m_hoverImage.get(), dest, (nState - 1) * nHoverWidth, 0, nHoverWidth, nHoverHeight,
                               Gdiplus::UnitPixel);
    }

    if (item.text.IsEmpty())
        return;
    // The colour follows the tab, not the row: all three copies carry the colour of this rendering.
    // The current copy's cell, rendered later, still carries the colour of the last full render.
    BOOL bLateCurrentCell = nState == kCurrentState && !m_bWholeCurrentCopy;
    int nHoverTab = bLateCurrentCell ? m_nRenderHoverTab : m_hoverTab;
    int nCurrentTab = bLateCurrentCell ? m_nRenderCurrentTab : m_currentTab;
    Gdiplus::ARGB clrText = m_textColor;
    if (nItem == nHoverTab && m_hoverTextColor != 0)
        clrText = m_hoverTextColor;
    else if (nItem == nCurrentTab && m_pushTextColor != 0)
        clrText = m_pushTextColor;
    Gdiplus::RectF layout;
    if (bVertical)
    {
        int nTextHeight = item.rect.Height() - (m_buttonImage ? m_buttonFrameSize.cy : 0);
        if (item.frameWidth >= m_tabWidth)
            layout = Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y),
                                    static_cast<Gdiplus::REAL>(m_tabWidth), static_cast<Gdiplus::REAL>(nTextHeight));
        else
            layout = Gdiplus::RectF(static_cast<Gdiplus::REAL>(x + item.frameWidth + 1), static_cast<Gdiplus::REAL>(y),
                                    static_cast<Gdiplus::REAL>(m_tabWidth - item.frameWidth - 1),
                                    static_cast<Gdiplus::REAL>(nTextHeight));
    }
    else
    {
        int nTextWidth = item.rect.Width() - (m_buttonImage ? m_buttonFrameSize.cx : 0);
        if (item.frameHeight >= m_tabHeight)
            layout = Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y),
                                    static_cast<Gdiplus::REAL>(nTextWidth), static_cast<Gdiplus::REAL>(m_tabHeight));
        else
            layout = Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y + item.frameHeight + 1),
                                    static_cast<Gdiplus::REAL>(nTextWidth),
                                    static_cast<Gdiplus::REAL>(m_tabHeight - item.frameHeight - 1));
    }
    // The layout is the same in every state: the plain copy, rendered with every full render,
    // measures for all.
    if (nState == 0)
        item.textClipped = m_font.NoWrapWidth(item.text) > layout.Width ? TRUE : FALSE;
    if (!pFont)
        return;
    Gdiplus::SolidBrush brush{Gdiplus::Color(clrText)};
    graphics.DrawString(item.text, item.text.GetLength(), pFont, layout, &format, &brush);
}

void CDuiTabCtrlBase::DrawTabButtons(BOOL bVertical, int nCell)
{
    HDC hCache = GetCacheDC();
    CSize block = BlockSize(m_rc, bVertical, nCell);
    ::BitBlt(hCache, 0, 0, block.cx, kStates * block.cy, hCache, 0, kCleanBlock * block.cy, SRCCOPY);
    Gdiplus::Graphics graphics(hCache);
    int nFrameWidth = m_buttonFrameSize.cx;
    int nFrameHeight = m_buttonFrameSize.cy;
    for (int nState = 0; nState < kStates; ++nState)
    {
        for (const TabItemRecord& item : m_tabs)
        {
            if (item.buttonRect.IsRectEmpty())
                continue;
            CRect rc = item.buttonRect;
            rc.OffsetRect(0, nState * block.cy);
            int nFrame = std::min(std::max(item.buttonState, 0), 3);
            graphics.DrawImage(m_buttonImage.get(), Gdiplus::Rect(rc.left, rc.top, nFrameWidth, nFrameHeight),
                               nFrame * nFrameWidth, 0, nFrameWidth, nFrameHeight, Gdiplus::UnitPixel);
        }
    }
}

void CDuiTabCtrlBase::CopyCell(HDC hDC, const CRect& rcCell, int nState, BOOL bVertical, int nCell)
{
    int xSrc = rcCell.left - m_rc.left;
    int ySrc = rcCell.top - m_rc.top + nState * BlockSize(m_rc, bVertical, nCell).cy;
    ::BitBlt(hDC, rcCell.left, rcCell.top, rcCell.Width(), rcCell.Height(), GetCacheDC(), xSrc, ySrc, SRCCOPY);
}

void CDuiTabCtrlBase::ComposeStrip(HDC hDC, BOOL bVertical, int nCell)
{
    CSize block = BlockSize(m_rc, bVertical, nCell);
    ::BitBlt(hDC, m_rc.left, m_rc.top, block.cx, block.cy, GetCacheDC(), 0, 0, SRCCOPY);
    if (IsValidTab(m_hoverTab))
        CopyCell(hDC, m_tabs[m_hoverTab].rect, 1, bVertical, nCell);
    if (!IsValidTab(m_currentTab))
        return;
    TabItemRecord& current = m_tabs[m_currentTab];
    if (bVertical && KeepsShowIconNum())
    {
        // The named tab's cell shows the selection; the rectangle stays with the current tab until the
        // next layout, so the mouse treats that cell as the current tab's.
        int nShown = current.showIconNum;
        if (nShown > 0 && nShown < GetTabCount())
            current.rect = m_tabs[nShown].rect;
    }
    // Last, so that it covers the hot cell of the same tab.
    CopyCell(hDC, current.rect, 2, bVertical, nCell);
}

// ---- page slide ------------------------------------------------------------------------------------------

BOOL CDuiTabCtrlBase::DrawChildren(HDC hDC, const CRect& rcUpdate)
{
    if (m_bRunTime && SlidePagesReady() && DrawSlide(hDC, rcUpdate))
        return TRUE;
    return CControlBaseFont::DrawChildren(hDC, rcUpdate);
}

BOOL CDuiTabCtrlBase::PrepareSlideScratch(HDC hDC, int nWidth, int nHeight)
{
    if (nWidth <= 0 || nHeight <= 0)
        return FALSE;
    if (!m_slideDCOld.IsNull() && !m_slideDCNew.IsNull() && m_sizeSlide.cx == nWidth && m_sizeSlide.cy == nHeight)
        return TRUE;
    m_sizeSlide = CSize(0, 0);
    m_slideDCOld.DeleteDC();
    m_slideDCNew.DeleteDC();
    m_slideBitmapOld.DeleteObject();
    m_slideBitmapNew.DeleteObject();
    if (!m_slideDCOld.CreateCompatibleDC(hDC) || !m_slideDCNew.CreateCompatibleDC(hDC) ||
        !m_slideBitmapOld.CreateCompatibleBitmap(hDC, nWidth, nHeight) ||
        !m_slideBitmapNew.CreateCompatibleBitmap(hDC, nWidth, nHeight))
    {
        m_slideDCOld.DeleteDC();
        m_slideDCNew.DeleteDC();
        m_slideBitmapOld.DeleteObject();
        m_slideBitmapNew.DeleteObject();
        return FALSE;
    }
    m_slideDCOld.SelectObject(m_slideBitmapOld);
    m_slideDCNew.SelectObject(m_slideBitmapNew);
    m_sizeSlide = CSize(nWidth, nHeight);
    return TRUE;
}

BOOL CDuiTabCtrlBase::DrawSlide(HDC hDC, const CRect&)
{
    CDuiPanel* pOld = m_tabs[m_previousTab].page;
    CDuiPanel* pNew = m_tabs[m_currentTab].page;
    int L = m_rc.left;
    int T = m_rc.top;
    int R = m_rc.right;
    int B = m_rc.bottom;
    int W = m_rc.Width();
    int H = m_rc.Height();
    // The scratch bitmaps are addressed in the target's coordinates, up to the control's far corner.
    if (W <= 0 || H <= 0 || !PrepareSlideScratch(hDC, R, B))
        return FALSE;
    ::BitBlt(m_slideDCOld, L, T, W, H, hDC, L, T, SRCCOPY);
    ::BitBlt(m_slideDCNew, L, T, W, H, hDC, L, T, SRCCOPY);

    // The pages' parent is this control, whose update hook does nothing: switching them here asks
    // for no further paint.
    CRect rcOld = pOld->GetRect();
    int pl = rcOld.left;
    int pt = rcOld.top;
    BOOL bVertical = m_tabType == enTabVertical;
    int s = bVertical ? m_slideOffsetY : m_slideOffsetX;
    // Each page is drawn only where a part of it shows in this step: the controls wholly outside
    // that part would be copied into the scratch and never shown. The scratch holds the whole
    // background, so a control across the part's edge still draws over the right pixels.
    CRect rcOldShown = m_rc, rcNewShown = m_rc;
    if (!bVertical)
    {
        (s > 0 ? rcOldShown.left : rcOldShown.right) += s;
        (s > 0 ? rcNewShown.right : rcNewShown.left) = s > 0 ? L + s : R + s;
    }
    else
    {
        (s > 0 ? rcOldShown.top : rcOldShown.bottom) += s;
        (s > 0 ? rcNewShown.bottom : rcNewShown.top) = s > 0 ? T + s : B + s;
    }

    pOld->SetVisible(TRUE);
    pNew->SetVisible(FALSE);
    pOld->Draw(m_slideDCOld, rcOldShown);
    if (!bVertical)
    {
        if (s > 0)
            ::BitBlt(hDC, L, pt, W - s, B - pt, m_slideDCOld, L + s, pt, SRCCOPY);
        else
            ::BitBlt(hDC, L - s, pt, W + s, B - pt, m_slideDCOld, L, pt, SRCCOPY);
    }
    else
    {
        if (s > 0)
            ::BitBlt(hDC, pl, T, R - pl, H - s, m_slideDCOld, pl, T + s, SRCCOPY);
        else
            ::BitBlt(hDC, pl, T - s, R - pl, H + s, m_slideDCOld, pl, T, SRCCOPY);
    }

    pOld->SetVisible(FALSE);
    pNew->SetVisible(TRUE);
    pNew->Draw(m_slideDCNew, rcNewShown);
    int ct = pNew->GetRect().top;
    if (!bVertical)
    {
        if (s > 0)
            ::BitBlt(hDC, L + W - s, ct, s, B - ct, m_slideDCNew, L, ct, SRCCOPY);
        else
            ::BitBlt(hDC, L, ct, -s, B - ct, m_slideDCNew, L + W + s, ct, SRCCOPY);
    }
    else
    {
        if (s > 0)
            ::BitBlt(hDC, pl, T + H - s, R - pl, s, m_slideDCNew, pl, T, SRCCOPY);
        else
            ::BitBlt(hDC, pl, T, R - pl, -s, m_slideDCNew, pl, T + H + s, SRCCOPY);
    }
    return TRUE;
}
