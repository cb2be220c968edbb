// Tree control: drawing, cell-control placement, hit tests and mouse input.
#include <algorithm>
#include <climits>
#include <cmath>

#include "framework/DrawingRoutines.h"
#include "framework/controls/DuiScrollVertical.h"
#include "framework/controls/DuiTreeCtrl.h"

namespace {

Gdiplus::StringAlignment ToStringAlignment(UINT uAlign)
{
    switch (uAlign)
    {
    case kAlignMiddle:
        return Gdiplus::StringAlignmentCenter;
    case kAlignBottom:
        return Gdiplus::StringAlignmentFar;
    default:
        return Gdiplus::StringAlignmentNear;
    }
}

// The window's picture under the tree, washed over white by the background transparency. With the
// same transparency at both ends the gradient is one constant alpha: one blend instead of one per row.
void BlendBackground(HDC hdcCache, HDC hdcWindow, const RECT& rcDest, POINT ptSrc, int nTransparency)
{
    int w = rcDest.right - rcDest.left;
    int h = rcDest.bottom - rcDest.top;
    if (w <= 0 || h <= 0)
        return;
    if (nTransparency < 0 || nTransparency > 100)
    {
        AlphaBlendGradient(hdcCache, hdcWindow, rcDest, ptSrc, nTransparency, nTransparency);
        return;
    }
    if (nTransparency == 100)
        return;
    BYTE alpha = static_cast<BYTE>(std::trunc(255.0 - nTransparency * 255.0 / 100.0));
    BLENDFUNCTION bf = {AC_SRC_OVER, 0, alpha, 0};
    ::AlphaBlend(hdcCache, rcDest.left, rcDest.top, w, h, hdcWindow, ptSrc.x, ptSrc.y, w, h, bf);
}

int WidthOf(Gdiplus::Graphics& graphics, const Gdiplus::Font& font, const Gdiplus::StringFormat& format,
            const CString& strText)
{
    if (strText.IsEmpty())
        return 0;
    Gdiplus::RectF bounds;
    graphics.MeasureString(strText, strText.GetLength(), &font, Gdiplus::PointF(0.0f, 0.0f), &format, &bounds);
    return static_cast<int>(std::ceil(bounds.Width));
}

}  // namespace

struct CDuiTreeCtrl::TextStyle
{
    Gdiplus::Font* pFont = nullptr;
    Gdiplus::Font* pTitleFont = nullptr;
    Gdiplus::StringFormat format;
    Gdiplus::StringFormat measure;
};

// ---- drawing -----------------------------------------------------------------------------------------------

Gdiplus::Font* CDuiTreeCtrl::GetFont(FontCache& cache, const CString& strFace, int nSize, int nStyle)
{
    if (cache.pFont && cache.strFace == strFace && cache.nSize == nSize && cache.nStyle == nStyle)
        return cache.pFont.get();
    cache.pFont.reset();
    cache.strFace = strFace;
    cache.nSize = nSize;
    cache.nStyle = nStyle;
    Gdiplus::FontFamily family(strFace);
    const Gdiplus::FontFamily* pFamily =
        family.GetLastStatus() == Gdiplus::Ok ? &family : Gdiplus::FontFamily::GenericSansSerif();
    auto pFont = std::make_unique<Gdiplus::Font>(pFamily, static_cast<Gdiplus::REAL>(nSize), nStyle, Gdiplus::UnitPixel);
    if (pFont->GetLastStatus() == Gdiplus::Ok)
        cache.pFont = std::move(pFont);
    return cache.pFont.get();
}

void CDuiTreeCtrl::DrawFrame(Gdiplus::Graphics& graphics, const TreeImage& image, int nFrame, int x, int y)
{
    const CSize& size = image.sizeFrame;
    graphics.DrawImage(image.pImage.get(), Gdiplus::Rect(x, y, size.cx, size.cy), nFrame * size.cx, 0, size.cx,
                       size.cy, Gdiplus::UnitPixel);
}

void CDuiTreeCtrl::DrawTreeImageFrame(Gdiplus::Graphics& graphics, int nFrame, int x, int y)
{
    CSize size = GetImageFrameSize();
    graphics.DrawImage(GetImage(), Gdiplus::Rect(x, y, size.cx, size.cy), nFrame * size.cx, 0, size.cx, size.cy,
                       Gdiplus::UnitPixel);
}

void CDuiTreeCtrl::DrawControl(HDC hDC, const CRect&)
{
    // From here on nothing the paint does asks for another paint.
    BeginPaint();
    EnsureLayout();
    PaintFrame frame = ComputePaintFrame();
    if (frame.nCacheWidth <= 0 || frame.nCacheHeight <= 0 || m_rc.Height() <= 0)
    {
        HideAllCellControls();
        EndPaint();
        return;
    }
    if (BeginCacheRender(hDC, frame.nCacheWidth, frame.nCacheHeight))
    {
        RenderRows(hDC, frame);
        // The children drawn over the rows hold the old rows in their caches.
        for (CControlBase* pControl : m_vecControl)
        {
            if (pControl->GetVisible())
                pControl->SetUpdate(FALSE);
        }
        for (CControlBase* pArea : m_vecArea)
            pArea->SetUpdate(FALSE);
    }
    int nCopy = std::min(m_rc.Height(), frame.nCacheHeight - frame.nRowOffset);
    if (IsCacheValid() && nCopy > 0)
        ::BitBlt(hDC, m_rc.left, m_rc.top, frame.nCacheWidth, nCopy, GetCacheDC(), 0, frame.nRowOffset, SRCCOPY);
    EndPaint();
}

void CDuiTreeCtrl::RenderRows(HDC hDC, const PaintFrame& frame)
{
    HDC hdcCache = GetCacheDC();
    RECT rcAll = {0, 0, frame.nCacheWidth, frame.nCacheHeight};
    ::FillRect(hdcCache, &rcAll, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    RECT rcBack = {0, frame.nRowOffset, frame.nCacheWidth, m_rc.Height() + frame.nRowOffset};
    BlendBackground(hdcCache, hDC, rcBack, POINT{m_rc.left, m_rc.top}, m_nBkTransparent);

    Gdiplus::Graphics graphics(hdcCache);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    TextStyle style;
    style.pFont = GetFont(m_fontNormal, m_strFont, m_nFontWidth, m_fontStyle);
    style.pTitleFont = GetFont(m_fontTitle, m_strFontTitle, m_nFontTitleWidth, m_nFontTitleStyle);
    style.format.SetAlignment(static_cast<Gdiplus::StringAlignment>(ConvertHAlign(m_uAlignment)));
    style.format.SetLineAlignment(ToStringAlignment(ConvertVAlign(m_uVAlignment)));
    style.format.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
    if (!m_bWrap)
        style.format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    style.measure.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);

    int nDrawn = 0;
    for (int k = 0; k < frame.nRowsToDraw; ++k)
    {
        size_t nRow = static_cast<size_t>(m_nFirstViewRow) + k;
        if (nRow >= m_vecRows.size())
            break;
        RenderRow(graphics, style, m_vecRows[nRow], m_nRowHeight * k, frame.nCacheWidth, frame.nRowOffset);
        ++nDrawn;
    }
    HideUndrawnControls(m_nFirstViewRow, nDrawn);
}

void CDuiTreeCtrl::RenderRow(Gdiplus::Graphics& graphics, const TextStyle& style, int nIndex, int nRowTop,
                             int nCacheWidth, int nRowOffset)
{
    TreeNodeRecord& node = m_store.At(nIndex);
    const int nRowHeight = m_nRowHeight;
    const int nLevel = m_vecLevel[static_cast<size_t>(nIndex)];
    const BOOL bHasChildren = m_vecHasChildren[static_cast<size_t>(nIndex)];
    const BOOL bHover = nIndex == m_nHoverRow;
    const BOOL bTreeImage = GetImage() != nullptr;
    const CSize sizeTreeFrame = GetImageFrameSize();
    int x = 0;

    if (HasImage(m_imageToggle))
    {
        x = nLevel * m_imageToggle.sizeFrame.cx;
        if (bHasChildren)
        {
            int nFrame = node.bCollapse ? (bHover ? 1 : 0) : (bHover ? 4 : 3);
            DrawFrame(graphics, m_imageToggle, nFrame, x, nRowTop + (nRowHeight - m_imageToggle.sizeFrame.cy) / 2);
        }
        x += m_imageToggle.sizeFrame.cx;
    }
    if (bHover && m_clrRowHover != 0)
    {
        Gdiplus::SolidBrush brush{Gdiplus::Color(m_clrRowHover)};
        graphics.FillRectangle(&brush, x, nRowTop, nCacheWidth - x, nRowHeight);
    }
    if (node.nCheck != -1 && HasImage(m_imageCheck))
    {
        int nFrame = node.nCheck == 1 ? (bHover ? 4 : 2) : (bHover ? 1 : 0);
        DrawFrame(graphics, m_imageCheck, nFrame, x, nRowTop + CheckOffset(m_imageCheck.sizeFrame.cy));
        x += m_imageCheck.sizeFrame.cx + 3;
    }
    if (node.pImage)
    {
        graphics.DrawImage(node.pImage.get(), x, nRowTop + CheckOffset(node.sizeImage.cy), node.sizeImage.cx,
                           node.sizeImage.cy);
        x += node.sizeImage.cx + 3;
    }
    else if (node.nImageIndex != -1 && bTreeImage)
    {
        DrawTreeImageFrame(graphics, node.nImageIndex, x, nRowTop + CheckOffset(sizeTreeFrame.cy));
        x += sizeTreeFrame.cx + 3;
    }
    if (node.pRightImage)
    {
        graphics.DrawImage(node.pRightImage.get(), nCacheWidth - node.sizeRightImage.cx - 1,
                           nRowTop + CheckOffset(node.sizeRightImage.cy), node.sizeRightImage.cx,
                           node.sizeRightImage.cy);
    }
    else if (node.nRightImageIndex != -1 && bTreeImage)
    {
        DrawTreeImageFrame(graphics, node.nRightImageIndex, nCacheWidth - sizeTreeFrame.cx - 1,
                           nRowTop + CheckOffset(sizeTreeFrame.cy));
    }
    if (m_nLeftPos != 0)
        x = m_nLeftPos;

    for (size_t j = 0; j < node.vecItems.size(); ++j)
    {
        TreeItemRecord& item = node.vecItems[j];
        const int nCellX = x;
        const BOOL bLink = !item.strLink.IsEmpty();
        const BOOL bTwoLines = !item.strContent.IsEmpty() && !bLink;
        int bx = x;
        int bw = item.rc.Width() - (j == 0 ? x : 0);
        const int by = nRowTop + 1;
        const int bh = bTwoLines ? nRowHeight / 2 - 2 : nRowHeight - 2;
        if (static_cast<long long>(bx) + bw > nCacheWidth)
            bw -= m_nScrollWidth;
        const int nBoxRight = bx + bw;

        if (item.pImage && item.nImageCount <= 1)
        {
            graphics.DrawImage(item.pImage.get(), bx, nRowTop + CheckOffset(item.sizeImage.cy), item.sizeImage.cx,
                               item.sizeImage.cy);
            bx += item.sizeImage.cx + 3;
            bw -= item.sizeImage.cx + 3;
        }
        else if (item.nImageIndex != -1 && bTreeImage)
        {
            DrawTreeImageFrame(graphics, item.nImageIndex, bx, nRowTop + CheckOffset(sizeTreeFrame.cy));
            bx += sizeTreeFrame.cx + 3;
            bw -= sizeTreeFrame.cx + 3;
        }
        if (item.bStateImage)
        {
            if (item.pImage && item.nImageCount > 0)
            {
                int n = item.nImageCount;
                int nFrame = node.bCollapse ? (bHover ? 1 : 0) : (bHover ? n / 2 + 1 : n / 2);
                const CSize& size = item.sizeImage;
                graphics.DrawImage(item.pImage.get(), Gdiplus::Rect(bx, nRowTop + (nRowHeight - size.cy) / 2, size.cx, size.cy),
                                   nFrame * size.cx, 0, size.cx, size.cy, Gdiplus::UnitPixel);
            }
            else if (HasImage(m_imageCollapse))
            {
                int nFrame = node.bCollapse ? (bHover ? 1 : 0) : (bHover ? 5 : 4);
                DrawFrame(graphics, m_imageCollapse, nFrame, bx,
                          nRowTop + (nRowHeight - m_imageCollapse.sizeFrame.cy) / 2);
            }
        }

        Gdiplus::ARGB clr;
        if (bLink)
            clr = (bHover && node.nHoverItem == static_cast<int>(j)) ? m_clrTextHover
                                                                    : (item.clrText != 0 ? item.clrText : m_clrText);
        else if (bHover && m_clrTextHover != 0)
            clr = m_clrTextHover;
        else if (nIndex == m_nDownRow && m_clrTextPush != 0)
            clr = m_clrTextPush;
        else if (item.clrText != 0)
            clr = item.clrText;
        else if (node.clrText != 0)
            clr = node.clrText;
        else
            clr = m_clrText;

        if (style.pFont)
        {
            item.bNeedTitleTip = WidthOf(graphics, *style.pFont, style.measure, item.strTitle) > bw;
            item.bNeedContentTip = WidthOf(graphics, *style.pFont, style.measure, item.strContent) > bw;
        }
        const CString& strText = bLink ? item.strLink : item.strTitle;
        Gdiplus::Font* pFont = item.bUseTitleFont ? style.pTitleFont : style.pFont;
        if (pFont && bw > 0 && bh > 0 && !strText.IsEmpty())
        {
            Gdiplus::SolidBrush brush{Gdiplus::Color(item.bUseTitleFont ? m_clrTitle : clr)};
            Gdiplus::RectF rcText(static_cast<Gdiplus::REAL>(bx), static_cast<Gdiplus::REAL>(by),
                                  static_cast<Gdiplus::REAL>(bw), static_cast<Gdiplus::REAL>(bh));
            graphics.DrawString(strText, strText.GetLength(), pFont, rcText, &style.format, &brush);
        }
        const int nContentHeight = nRowHeight / 2 - 4;
        if (bTwoLines && style.pFont && bw > 0 && nContentHeight > 0)
        {
            Gdiplus::SolidBrush brush{Gdiplus::Color(clr)};
            Gdiplus::RectF rcContent(static_cast<Gdiplus::REAL>(bx), static_cast<Gdiplus::REAL>(by + nRowHeight / 2 + 2),
                                     static_cast<Gdiplus::REAL>(bw), static_cast<Gdiplus::REAL>(nContentHeight));
            graphics.DrawString(item.strContent, item.strContent.GetLength(), style.pFont, rcContent, &style.format,
                                &brush);
        }
        if (!item.vecControl.empty())
        {
            CRect rcPlace(nCellX, nRowTop + 1, nBoxRight, nRowTop + nRowHeight - 1);
            rcPlace.OffsetRect(m_rc.left, m_rc.top - nRowOffset);
            PlaceCellControls(item, rcPlace);
        }
        x = j == 0 ? item.rc.right : x + item.rc.Width();
    }

    if (HasImage(m_imageSeperator))
    {
        graphics.DrawImage(m_imageSeperator.pImage.get(),
                           Gdiplus::Rect(0, nRowTop + nRowHeight, nCacheWidth - 2, m_imageSeperator.sizeFrame.cy));
    }
}

void CDuiTreeCtrl::PlaceCellControls(TreeItemRecord& item, const CRect& rcPlace)
{
    for (CControlBase* pControl : item.vecControl)
    {
        pControl->ApplyPosInRect(rcPlace);
        CRect rc = pControl->GetRect();
        // A control that would stick out of the tree is hidden rather than clipped.
        ShowCellControl(pControl, rc.top >= m_rc.top && rc.bottom <= m_rc.bottom);
    }
}

void CDuiTreeCtrl::HideUndrawnControls(int nFirst, int nCount)
{
    for (size_t r = 0; r < m_vecRows.size(); ++r)
    {
        if (static_cast<int>(r) >= nFirst && static_cast<int>(r) < nFirst + nCount)
            continue;
        for (TreeItemRecord& item : m_store.At(m_vecRows[r]).vecItems)
        {
            for (CControlBase* pControl : item.vecControl)
                ShowCellControl(pControl, FALSE);
        }
    }
}

void CDuiTreeCtrl::HideAllCellControls()
{
    for (int i = 0; i < m_store.GetCount(); ++i)
    {
        for (TreeItemRecord& item : m_store.At(i).vecItems)
        {
            for (CControlBase* pControl : item.vecControl)
                ShowCellControl(pControl, FALSE);
        }
    }
}

// ---- hit tests ----------------------------------------------------------------------------------------------

CRect CDuiTreeCtrl::RowOnScreen(const TreeNodeRecord& node) const
{
    CRect rc = node.rcRow;
    rc.OffsetRect(m_rc.left, m_rc.top - m_nVirtualTop);
    return rc;
}

BOOL CDuiTreeCtrl::HitTestRow(int nIndex, CPoint point) const
{
    if (!m_store.IsValidIndex(nIndex))
        return FALSE;
    const TreeNodeRecord& node = m_store.At(nIndex);
    return !node.bHide && RowOnScreen(node).PtInRect(point);
}

BOOL CDuiTreeCtrl::HitTestCheckBox(int nIndex, CPoint point) const
{
    if (!m_store.IsValidIndex(nIndex) || !HasImage(m_imageCheck))
        return FALSE;
    const TreeNodeRecord& node = m_store.At(nIndex);
    if (node.bHide || node.nCheck == -1)
        return FALSE;
    CRect rc = node.rcCheck;
    rc.OffsetRect(m_rc.left, m_rc.top - m_nVirtualTop);
    return rc.PtInRect(point);
}

int CDuiTreeCtrl::HitTestItem(int nIndex, CPoint point) const
{
    if (!m_store.IsValidIndex(nIndex) || m_store.At(nIndex).bHide)
        return -1;
    const TreeNodeRecord& node = m_store.At(nIndex);
    for (size_t j = 0; j < node.vecItems.size(); ++j)
    {
        CRect rc = node.vecItems[j].rc;
        rc.OffsetRect(m_rc.left + m_nLeftPos, m_rc.top - m_nVirtualTop);
        if (rc.PtInRect(point))
            return static_cast<int>(j);
    }
    return -1;
}

BOOL CDuiTreeCtrl::HitTestToggle(int nIndex, CPoint point)
{
    EnsureLayout();
    if (!m_store.IsValidIndex(nIndex) || m_store.At(nIndex).bHide)
        return FALSE;
    const TreeNodeRecord& node = m_store.At(nIndex);
    if (HasImage(m_imageToggle) && m_vecHasChildren[static_cast<size_t>(nIndex)])
    {
        int nWidth = m_imageToggle.sizeFrame.cx;
        long long nLeft = static_cast<long long>(m_vecLevel[static_cast<size_t>(nIndex)]) * nWidth;
        CRect rc(static_cast<int>(std::min<long long>(nLeft, INT_MAX)), node.rcRow.top,
                 static_cast<int>(std::min<long long>(nLeft + nWidth, INT_MAX)), node.rcRow.bottom);
        rc.OffsetRect(m_rc.left, m_rc.top - m_nVirtualTop);
        if (rc.PtInRect(point))
            return TRUE;
    }
    for (const TreeItemRecord& item : node.vecItems)
    {
        if (!item.bStateImage)
            continue;
        CRect rc = item.rc;
        rc.OffsetRect(m_rc.left + m_nLeftPos, m_rc.top - m_nVirtualTop);
        if (rc.PtInRect(point))
            return TRUE;
    }
    return FALSE;
}

int CDuiTreeCtrl::RowIndexAt(CPoint point)
{
    EnsureLayout();
    if (!m_rc.PtInRect(point))
        return -1;
    long long y = static_cast<long long>(point.y) - m_rc.top + m_nVirtualTop;
    if (y < 0)
        return -1;
    long long nRow = y / m_nRowHeight;
    if (nRow >= static_cast<long long>(m_vecRows.size()))
        return -1;
    int nIndex = m_vecRows[static_cast<size_t>(nRow)];
    return HitTestRow(nIndex, point) ? nIndex : -1;
}

// ---- tool tips ----------------------------------------------------------------------------------------------

void CDuiTreeCtrl::ShowCellTooltip(int nId, int nItem, const CString& strText)
{
    if (m_store.FindIndex(nId) < 0)
        return;
    if (nId == m_nTipNodeId && nItem == m_nTipItem && m_nVirtualTop == m_nTipVirtualTop)
        return;
    const TreeItemRecord* pItem = GetNodeItem(nId, nItem);
    if (pItem && (pItem->bNeedTitleTip || pItem->bNeedContentTip))
    {
        CRect rc = pItem->rc;
        rc.OffsetRect(m_rc.left + m_nLeftPos, m_rc.top - m_nVirtualTop);
        ShowTooltip(this, strText, rc, FALSE, m_nTipWidth);
    }
    else
    {
        ClearTooltip();
    }
    m_nTipNodeId = nId;
    m_nTipItem = nItem;
    m_nTipVirtualTop = m_nVirtualTop;
}

void CDuiTreeCtrl::ClearRowTooltip()
{
    // Only a tip of the tree's own: another control's tip is not the tree's to remove.
    if (m_nTipNodeId == 0 && m_nTipItem == -1)
        return;
    ClearTooltip();
    m_nTipNodeId = 0;
    m_nTipItem = -1;
    m_nTipVirtualTop = 0;
}

void CDuiTreeCtrl::UpdateCellTooltip(int nIndex)
{
    if (!m_bGridTooltip || !m_store.IsValidIndex(nIndex))
        return;
    const TreeNodeRecord& node = m_store.At(nIndex);
    int nItem = node.nHoverItem;
    if (nItem < 0 || nItem >= static_cast<int>(node.vecItems.size()))
    {
        ClearRowTooltip();
        return;
    }
    const TreeItemRecord& item = node.vecItems[static_cast<size_t>(nItem)];
    if (item.bNeedTitleTip)
        ShowCellTooltip(node.nId, nItem, item.strTitle);
    else if (item.bNeedContentTip)
        ShowCellTooltip(node.nId, nItem, item.strContent);
    else
        ClearRowTooltip();
}

// ---- input --------------------------------------------------------------------------------------------------

BOOL CDuiTreeCtrl::OnMouseMove(UINT, CPoint point)
{
    if (m_store.IsEmpty())
        return FALSE;
    EnsureLayout();
    const int nOldHover = m_nHoverRow;
    const int nOldItem = m_store.IsValidIndex(nOldHover) ? m_store.At(nOldHover).nHoverItem : -1;
    if (!m_rc.PtInRect(point))
    {
        m_nHoverRow = -1;
    }
    else if (HitTestRow(m_nHoverRow, point))
    {
        TreeNodeRecord& node = m_store.At(m_nHoverRow);
        int nItem = HitTestItem(m_nHoverRow, point);
        if (nItem != node.nHoverItem)
        {
            node.nHoverItem = nItem;
            RequestRepaint();
        }
        UpdateCellTooltip(m_nHoverRow);
        return FALSE;
    }
    else
    {
        m_nHoverRow = -1;
        if (HitTestRow(m_nDownRow, point))
        {
            m_store.At(m_nDownRow).nHoverItem = HitTestItem(m_nDownRow, point);
            UpdateCellTooltip(m_nDownRow);
        }
        else
        {
            int nIndex = RowIndexAt(point);
            if (nIndex >= 0)
            {
                m_nHoverRow = nIndex;
                m_store.At(nIndex).nHoverItem = HitTestItem(nIndex, point);
            }
        }
    }
    const int nNewItem = m_store.IsValidIndex(m_nHoverRow) ? m_store.At(m_nHoverRow).nHoverItem : -1;
    if (m_nHoverRow == nOldHover && nNewItem == nOldItem)
        return FALSE;
    RequestRepaint();
    return TRUE;
}

BOOL CDuiTreeCtrl::OnLButtonDown(UINT, CPoint point)
{
    if (m_store.IsEmpty())
        return FALSE;
    EnsureLayout();
    FocusHostWindow();
    if (HitTestRow(m_nHoverRow, point) && !HitTestCheckBox(m_nHoverRow, point) && !HitTestToggle(m_nHoverRow, point))
    {
        TreeNodeRecord& node = m_store.At(m_nHoverRow);
        node.nHoverItem = HitTestItem(m_nHoverRow, point);
        if (m_nHoverRow == m_nDownRow)
            return FALSE;
        const int nId = node.nId;
        const int nItem = node.nHoverItem;
        if (m_bEnableDownRow)
        {
            m_nDownRow = m_nHoverRow;
            m_nHoverRow = -1;
        }
        SendToParent(MSG_BUTTON_DOWN, static_cast<WPARAM>(nId), static_cast<LPARAM>(nItem));
        RequestRepaint();
        return TRUE;
    }
    if (!m_store.IsValidIndex(m_nHoverRow) && HitTestRow(m_nDownRow, point) && !HitTestCheckBox(m_nDownRow, point))
    {
        // The row already held pushed: pressing it again tells nobody.
        m_store.At(m_nDownRow).nHoverItem = HitTestItem(m_nDownRow, point);
    }
    return FALSE;
}

BOOL CDuiTreeCtrl::OnLButtonUp(UINT, CPoint point)
{
    if (m_store.IsEmpty())
        return FALSE;
    EnsureLayout();
    if (!HitTestRow(m_nHoverRow, point))
        return FALSE;
    const int nClickedId = m_store.At(m_nHoverRow).nId;
    if (HitTestCheckBox(m_nHoverRow, point))
    {
        TreeNodeRecord& node = m_store.At(m_nHoverRow);
        node.nCheck = node.nCheck == 1 ? 0 : 1;
        SendToParent(MSG_CHECK_TOGGLED, static_cast<WPARAM>(node.nId), static_cast<LPARAM>(node.nCheck));
        RequestRepaint();
    }
    else if (HitTestToggle(m_nHoverRow, point))
    {
        TreeNodeRecord& node = m_store.At(m_nHoverRow);
        node.bCollapse = !node.bCollapse;
        LayoutRows();
    }

    // The cascade: the direct children that lead the clicked node's subtree. Everything is looked
    // up again after each message, since the handler may have changed the tree.
    int nIndex = m_store.FindIndex(nClickedId);
    for (int nSteps = 0; nIndex >= 0 && nSteps < m_store.GetCount(); ++nSteps)
    {
        int nNext = nIndex + 1;
        if (!m_store.IsValidIndex(nNext) || m_store.At(nNext).nParentId != nClickedId)
            break;
        TreeNodeRecord& child = m_store.At(nNext);
        const int nChildId = child.nId;
        if (nChildId >= nClickedId)
        {
            const TreeNodeRecord& clicked = m_store.At(m_store.FindIndex(nClickedId));
            if (clicked.nParentId != 0)
                child.nCheck = clicked.nCheck;
            SendToParent(MSG_CHECK_TOGGLED, static_cast<WPARAM>(nChildId), static_cast<LPARAM>(child.nCheck));
            RequestRepaint();
        }
        if (m_store.FindIndex(nClickedId) < 0)
            break;
        nIndex = m_store.FindIndex(nChildId);
    }
    return TRUE;
}

BOOL CDuiTreeCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    if (m_store.IsEmpty() || !m_rc.PtInRect(point))
        return FALSE;
    int nIndex = RowIndexAt(point);
    if (nIndex < 0 || HitTestCheckBox(nIndex, point) || HitTestToggle(nIndex, point))
        return FALSE;
    const TreeNodeRecord& node = m_store.At(nIndex);
    SendToParent(MSG_BUTTON_DBLCLK, static_cast<WPARAM>(node.nId), static_cast<LPARAM>(HitTestItem(nIndex, point)));
    return TRUE;
}

BOOL CDuiTreeCtrl::OnScroll(BOOL, UINT nFlags, CPoint)
{
    EnsureLayout();
    if (m_rc.Height() >= ContentHeight())
        return FALSE;
    if (GetVScrollBar()->ScrollRows(nFlags == 1 ? 1 : -1))
        RequestRepaint();
    return TRUE;
}
