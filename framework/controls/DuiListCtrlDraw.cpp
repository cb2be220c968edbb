// List control: painting. Only the visible rows are rendered, into a cache one visible window high
// (plus the part of the first row scrolled out of view); a paint with a current cache only copies it.
#include <algorithm>

#include "framework/DrawingRoutines.h"
#include "framework/controls/ControlTextDrawing.h"
#include "framework/controls/DuiListCtrl.h"
#include "framework/controls/DuiScrollVertical.h"
#include "framework/controls/GridRowDrawing.h"

namespace {

// No text into a box without room: GDI+ lays a zero or negative width out unbounded.
void DrawText(Gdiplus::Graphics& graphics, const CString& strText, const Gdiplus::Font* pFont,
              const Gdiplus::RectF& rc, const Gdiplus::StringFormat& format, Gdiplus::ARGB clr)
{
    if (!pFont || strText.IsEmpty() || rc.Width <= 0 || rc.Height <= 0)
        return;
    Gdiplus::SolidBrush brush{Gdiplus::Color(clr)};
    graphics.DrawString(strText, strText.GetLength(), pFont, rc, &format, &brush);
}

Gdiplus::REAL F(int v)
{
    return static_cast<Gdiplus::REAL>(v);
}

}  // namespace

void CDuiListCtrl::DrawControl(HDC hDC, const CRect&)
{
    int nVisibleWidth = VisibleWidth();
    int nHeight = m_rc.Height();
    // A list no wider than its bar has no room for a single pixel of content.
    if (nVisibleWidth <= 0 || nHeight <= 0)
        return;
    GridViewportInput in;
    in.visibleWidth = nVisibleWidth;
    in.rowCount = GetRowCount();
    in.rowHeight = m_nRowHeight;
    in.height = nHeight;
    in.vPos = m_pVScrollBar->GetScrollCurrentPos();
    in.vRange = m_pVScrollBar->GetScrollMaxRange();
    GridViewport vp = CGridModel::ComputeViewport(in);
    if (vp.resetVPos)
        m_pVScrollBar->SetScrollCurrentPos(0);
    m_nVOffset = vp.vOffset;
    m_nFirstViewRow = vp.firstRow;
    m_nLastViewRow = vp.lastRow;
    m_nSubRowOffset = vp.subRowOffset;

    // The cache holds the rows of the offset it was rendered at: a bar moved without marking it
    // stale must not show the old rows.
    if (vp.vOffset != m_nRenderedVOffset)
        SetUpdate(FALSE);  // the area child holds a copy of the old rows too
    if (BeginCacheRender(hDC, nVisibleWidth, vp.cacheHeight))
        RenderCache(hDC, vp);
    if (IsCacheValid() && GetCacheDC())
        ::BitBlt(hDC, m_rc.left, m_rc.top, nVisibleWidth, nHeight, GetCacheDC(), 0, vp.subRowOffset, SRCCOPY);
}

void CDuiListCtrl::RenderCache(HDC hDC, const GridViewport& vp)
{
    ++m_nRenderCount;
    m_nRenderedVOffset = vp.vOffset;
    HDC hCache = GetCacheDC();
    int V = vp.visibleWidth;
    int s = vp.subRowOffset;
    RECT rcFill = {0, 0, V, vp.cacheHeight};
    ::FillRect(hCache, &rcFill, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    AlphaBlendGradient(hCache, hDC, CRect(0, s, V, m_rc.Height() + s), CPoint(m_rc.left, m_rc.top), m_nBkTransparent,
                       m_nBkTransparent);

    Gdiplus::Graphics graphics(hCache);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    m_fontTitle.Use(m_strTitleFont, m_nTitleFontSize, m_nTitleFontStyle);
    m_fontRow.Use(m_strFont, m_nFontWidth, m_fontStyle);
    Gdiplus::StringFormat titleFormat;
    titleFormat.SetAlignment(ToStringAlignment(m_uAlignment));
    titleFormat.SetLineAlignment(ToStringAlignment(m_uVAlignment));
    titleFormat.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
    Gdiplus::StringFormat sideFormat;
    sideFormat.SetAlignment(Gdiplus::StringAlignmentFar);
    sideFormat.SetLineAlignment(ToStringAlignment(m_uVAlignment));
    if (!m_nWrap)
    {
        titleFormat.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        sideFormat.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    }
    for (int nRow = vp.firstRow; nRow <= vp.lastRow; ++nRow)
        DrawRow(graphics, vp, nRow, titleFormat, sideFormat);
}

void CDuiListCtrl::DrawRow(Gdiplus::Graphics& graphics, const GridViewport& vp, int nRow,
                           const Gdiplus::StringFormat& titleFormat, const Gdiplus::StringFormat& sideFormat)
{
    const int rh = m_nRowHeight;
    const int V = vp.visibleWidth;
    const int y0 = (nRow - vp.firstRow) * rh;
    ListRowRecord& row = m_vecRows[nRow];
    const BOOL bHover = nRow == m_nHoverRow;
    const BOOL bDown = nRow == m_nDownRow;
    // Sizes measured with the side format are kept per wrap setting.
    const int nSideKey = m_nWrap ? 1 : 2;

    if (bHover && m_clrRowHover != 0)
    {
        Gdiplus::SolidBrush brush{Gdiplus::Color(m_clrRowHover)};
        graphics.FillRectangle(&brush, 0, y0, V, rh);
    }

    const RowEnds ends =
        DrawRowEnds(graphics, row, nRow, y0, rh, V, m_uVAlignment, bHover, m_imgCheck, m_pImage.get(), m_sizeImage);
    const int x = ends.left;
    const int R = ends.right;

    const int nTitleHeight = m_bSingleLine ? rh - 2 : rh / 2 - 2;
    Gdiplus::RectF rcTitle(F(x), F(y0 + 1), F(V - 20), F(nTitleHeight));
    if (!row.time.IsEmpty())
        rcTitle.Width -= m_fontRow.NoWrapWidth(row.time) + 5;

    Gdiplus::ARGB clrTitle, clrSide;
    if (bHover)
        clrTitle = clrSide = m_clrTextHover;
    else if (bDown)
        clrTitle = clrSide = m_clrTextDown;
    else
    {
        clrTitle = row.hasTextColor ? row.clrText : m_clrTitle;
        clrSide = row.hasTextColor ? row.clrText : m_clrText;
    }

    // Links from the right end: link 2 outermost, link 1 left of it.
    int L = 0;
    const BOOL bLinkLit = bHover || bDown;
    struct LinkSlot
    {
        const CString* pText;
        CRect* pRect;
        int nIndex;
    };
    const LinkSlot links[] = {{&row.link2, &row.rcLink2, 1}, {&row.link1, &row.rcLink1, 0}};
    for (const LinkSlot& link : links)
    {
        link.pRect->SetRectEmpty();
        if (link.pText->IsEmpty())
            continue;
        Gdiplus::Size size = m_fontRow.Bounds(*link.pText, &sideFormat, nSideKey);
        L += size.Width + 10;
        int xLink = V - L - R;
        int yLink = y0 + (rh - size.Height) / 2;
        DrawText(graphics, *link.pText, m_fontRow.Get(), Gdiplus::RectF(F(xLink), F(yLink), F(size.Width + 8), F(size.Height)),
                 sideFormat, (bLinkLit && row.hotLink == link.nIndex) ? m_clrTextHover : m_clrText);
        *link.pRect = CRect(xLink, yLink + vp.firstRow * rh, xLink + size.Width, yLink + vp.firstRow * rh + size.Height);
    }
    rcTitle.Width -= L;

    // Only a text there is can be cut.
    row.titleCut = !row.title.IsEmpty() && m_fontRow.NoWrapWidth(row.title) > rcTitle.Width;
    row.contentCut = !row.content.IsEmpty() && m_fontRow.NoWrapWidth(row.content) > rcTitle.Width;

    DrawText(graphics, row.title, m_fontTitle.Get(), rcTitle, titleFormat, clrTitle);
    if (!row.time.IsEmpty())
    {
        int tw = m_fontRow.Bounds(row.time, &sideFormat, nSideKey).Width;
        Gdiplus::RectF rcTime(F(V - (tw + 10) - L - R - 2), F(y0 + 1), F(tw + 10), F(m_bSingleLine ? rh : rh / 2));
        DrawText(graphics, row.time, m_fontRow.Get(), rcTime, sideFormat, clrSide);
    }
    if (!m_bSingleLine)
        DrawText(graphics, row.content, m_fontRow.Get(),
                 Gdiplus::RectF(F(x), y0 + 1 + rh * 0.5f + 2, F(V - 20), rh * 0.5f - 4), titleFormat, clrSide);

    if (Gdiplus::Image* pSep = m_imgSep.image.get())
        DrawWholeImage(graphics, pSep, 0, y0 + rh, V - 2, m_imgSep.size.cy);
    else if (m_clrSeparator != 0)
    {
        Gdiplus::SolidBrush brush{Gdiplus::Color(m_clrSeparator)};
        graphics.FillRectangle(&brush, 0, y0 + rh, V - 2, 1);
    }
}
