// Grid control: painting. Only the visible rows are rendered, into a cache one header band plus the
// visible rows high and as wide as the content; a paint with a current cache only copies it.
#include <algorithm>
#include <climits>
#include <memory>

#include "framework/DrawingRoutines.h"
#include "framework/controls/ControlTextDrawing.h"
#include "framework/controls/DuiGridCtrl.h"
#include "framework/controls/DuiScrollHorizontal.h"
#include "framework/controls/DuiScrollVertical.h"
#include "framework/controls/GridRowDrawing.h"

namespace {

// Each call builds a new GDI+ format that the caller's pointer owns. Both alignments go through
// ToStringAlignment. Without wrap, the text stays on one line and trailing spaces count when it is
// measured.
std::unique_ptr<Gdiplus::StringFormat> MakeFormat(UINT uAlignment, UINT uVAlignment, BOOL bWrap)
{
    std::unique_ptr<Gdiplus::StringFormat> pFormat(new Gdiplus::StringFormat());
    pFormat->SetAlignment(ToStringAlignment(uAlignment));
    pFormat->SetLineAlignment(ToStringAlignment(uVAlignment));
    if (!bWrap)
        pFormat->SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    return pFormat;
}

// Packs the horizontal alignment into the low 16 bits and the vertical one into the high 16, then
// flips bit 0 for wrap. For example, alignment 2, vertical 1 and no wrap give 0x10002. The key
// goes to m_stamps.Draw next to the font key, so it must change whenever the format does.
int FormatKey(UINT uAlignment, UINT uVAlignment, BOOL bWrap)
{
    return static_cast<int>((uAlignment & 0xFFFF) | ((uVAlignment & 0xFFFF) << 16)) ^ (bWrap ? 1 : 0);
}

// An opaque colour goes through GDI, which costs a fraction of a GDI+ fill; a fully transparent one
// draws nothing.
void FillBand(HDC hDC, Gdiplus::Graphics& graphics, Gdiplus::ARGB clr, int x, int y, int w, int h)
{
    // The alpha byte is the top byte of the ARGB value. An empty or negative band draws nothing.
    if (w <= 0 || h <= 0 || (clr >> 24) == 0)
        return;
    if ((clr >> 24) == 0xFF)
    {
        // Pending GDI+ drawing is flushed first, so it lands before the GDI fill on the same DC
        // and is not painted over out of order.
        graphics.Flush(Gdiplus::FlushIntentionSync);
        RECT rc = {x, y, x + w, y + h};
        ::SetDCBrushColor(hDC, RGB((clr >> 16) & 0xFF, (clr >> 8) & 0xFF, clr & 0xFF));
        ::FillRect(hDC, &rc, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
        return;
    }
    // A partly transparent colour must blend, so it goes through a GDI+ brush.
    Gdiplus::SolidBrush brush{Gdiplus::Color(clr)};
    graphics.FillRectangle(&brush, x, y, w, h);
}

}  // namespace

// Text is drawn only into a box with room: GDI+ lays a zero or negative width out unbounded, and the
// text would run over the next cells.
void CDuiGridCtrl::DrawCellText(Gdiplus::Graphics& graphics, const CString& strText, CMeasuredFont& font,
                                const Gdiplus::RectF& rc, const Gdiplus::StringFormat* pFormat, int nFormatKey,
                                Gdiplus::ARGB clr)
{
    // A missing font or an empty text also draws nothing.
    if (!font.Get() || strText.IsEmpty() || rc.Width <= 0 || rc.Height <= 0)
        return;
    m_stamps.Draw(GetCacheDC(), graphics, strText, font.Get(), font.GetKey(), rc, pFormat, nFormatKey, clr);
}

// A FALSE update marks the grid's content stale. The background under the grid is dropped as well,
// unless the grid itself asked for the repaint.
void CDuiGridCtrl::SetUpdate(BOOL bUpdate, COLORREF clr)
{
    // Only a repaint the grid asks for itself leaves what lies under it as it was.
    if (!bUpdate && !m_bOwnRepaint)
        m_bBackgroundValid = FALSE;
    CDuiPanel::SetUpdate(bUpdate, clr);
}

void CDuiGridCtrl::Repaint()
{
    // The flag is set only for the duration of RepaintViaParent, so any SetUpdate(FALSE) it
    // triggers keeps the background.
    m_bOwnRepaint = TRUE;
    RepaintViaParent(TRUE);
    m_bOwnRepaint = FALSE;
}

void CDuiGridCtrl::PrepareBackground(HDC hDC, const GridViewport& vp)
{
    int V = vp.visibleWidth, nHeight = m_rc.Height();
    // A valid background of the same visible width and grid height is reused as it is.
    if (m_bBackgroundValid && m_sizeBackground.cx == V && m_sizeBackground.cy == nHeight && !m_bgDC.IsNull())
        return;
    // The old DC and bitmap go first, so a failed creation leaves size zero and an invalid
    // background. RenderCache then skips the background copy and keeps plain white.
    m_bgDC.DeleteDC();
    m_bgBitmap.DeleteObject();
    m_sizeBackground = CSize(0, 0);
    m_bBackgroundValid = FALSE;
    if (!m_bgDC.CreateCompatibleDC(hDC) || !m_bgBitmap.CreateCompatibleBitmap(hDC, V, nHeight))
    {
        m_bgDC.DeleteDC();
        return;
    }
    m_bgDC.SelectObject(m_bgBitmap);
    m_sizeBackground = CSize(V, nHeight);
    // What lies under the grid, shown through its white at "bk-transparent", at the grid's own place:
    // it stays valid while the grid only scrolls or changes its rows.
    RECT rcFill = {0, 0, V, nHeight};
    ::FillRect(m_bgDC, &rcFill, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    // The header band is blended from the screen DC at the grid's top-left corner. Both ends of
    // the gradient use m_nBkTransparent, so the blend is uniform.
    int hh = vp.headerHeight;
    if (hh > 0)
        AlphaBlendGradient(m_bgDC, hDC, CRect(0, 0, V, hh), CPoint(m_rc.left, m_rc.top), m_nBkTransparent,
                           m_nBkTransparent);
    // The rows band is taken from the screen just below the header, at the same place it occupies
    // in the grid.
    if (nHeight > m_nHeaderHeight)
        AlphaBlendGradient(m_bgDC, hDC, CRect(0, m_nHeaderHeight, V, nHeight), CPoint(m_rc.left, m_rc.top + m_nHeaderHeight),
                           m_nBkTransparent, m_nBkTransparent);
    m_bBackgroundValid = TRUE;
}

// Gives the top of an image of the given height inside a row, from the row height and the grid's
// vertical alignment.
int CDuiGridCtrl::Place(int nHeight) const
{
    return ImageTopInRow(m_model.GetRowHeight(), nHeight, m_uVAlignment);
}

// Draws one frame of the grid's shared image strip, cut at m_sizeImage.
void CDuiGridCtrl::DrawStripFrame(Gdiplus::Graphics& graphics, int nFrame, int x, int y)
{
    ::DrawStripFrame(graphics, m_pImage.get(), m_sizeImage, nFrame, x, y);
}

void CDuiGridCtrl::DrawControl(HDC hDC, const CRect&)
{
    int nVisibleWidth = RowWidth();
    int nHeight = m_rc.Height();
    // A grid no wider than its bar has no room for a single pixel of content.
    if (nVisibleWidth <= 0 || nHeight <= 0)
        return;

    // The viewport is worked out from the column and row extents, the header height and both bars'
    // positions and ranges.
    GridViewportInput in;
    in.totalColumnWidth = TotalColumnWidth();
    in.visibleWidth = nVisibleWidth;
    in.rowCount = m_model.GetRowCount();
    in.rowHeight = m_model.GetRowHeight();
    in.headerHeight = m_nHeaderHeight;
    in.height = nHeight;
    in.hPos = m_pHScrollBar->GetScrollCurrentPos();
    in.hRange = m_pHScrollBar->GetScrollMaxRange();
    in.vPos = m_pVScrollBar->GetScrollCurrentPos();
    in.vRange = m_pVScrollBar->GetScrollMaxRange();
    GridViewport vp = CGridModel::ComputeViewport(in);
    // When the viewport asks for it, the vertical bar is moved back to the top.
    if (vp.resetVPos)
        m_pVScrollBar->SetScrollCurrentPos(0);
    // These offsets stay until the next paint. The hit tests and mouse handlers use them between
    // paints.
    m_nHOffset = vp.hOffset;
    m_nVOffset = vp.vOffset;
    m_nFirstViewRow = vp.firstRow;
    m_nLastViewRow = vp.lastRow;
    m_nSubRowOffset = vp.subRowOffset;

    // The cache holds the rows of the offsets it was rendered at: a bar moved without marking it
    // stale must not show the old rows. What lies under the grid has not moved.
    if (vp.hOffset != m_nRenderedHOffset || vp.vOffset != m_nRenderedVOffset)
    {
        // The cache is marked stale but the background is kept: only the view moved, not the grid.
        m_bOwnRepaint = TRUE;
        SetUpdate(FALSE);
        m_bOwnRepaint = FALSE;
    }
    // When BeginCacheRender returns TRUE, the cache is rendered again at contentWidth by
    // cacheHeight.
    if (BeginCacheRender(hDC, vp.contentWidth, vp.cacheHeight))
        RenderCache(hDC, vp);
    HDC hCache = GetCacheDC();
    if (!IsCacheValid() || !hCache)
        return;
    // The header band comes from cache row 0, starting at column hOffset.
    if (vp.headerHeight > 0)
        ::BitBlt(hDC, m_rc.left, m_rc.top, nVisibleWidth, vp.headerHeight, hCache, vp.hOffset, 0, SRCCOPY);
    // The rows area leaves out the horizontal bar when the columns are wider than the grid. For
    // example, height 300, header 30, bar 17, columns 800 wide and grid 600 wide give 253.
    int nRowsHeight = nHeight - m_nHeaderHeight - (GridWidth() < in.totalColumnWidth ? m_nScrollWidth : 0);
    // The source starts subRowOffset pixels into the first cached row, so a partly scrolled first
    // row shows only its lower part.
    if (nRowsHeight > 0)
        ::BitBlt(hDC, m_rc.left, m_rc.top + m_nHeaderHeight, nVisibleWidth, nRowsHeight, hCache, vp.hOffset,
                 m_nHeaderHeight + vp.subRowOffset, SRCCOPY);
}

void CDuiGridCtrl::RenderCache(HDC hDC, const GridViewport& vp)
{
    ++m_nRenderCount;
    // These let DrawControl tell when a bar has moved since this render.
    m_nRenderedHOffset = vp.hOffset;
    m_nRenderedVOffset = vp.vOffset;
    HDC hCache = GetCacheDC();
    int V = vp.visibleWidth;
    int hh = m_nHeaderHeight;
    int s = vp.subRowOffset;

    // Only the visible window of the content, from hOffset to hOffset + V, is cleared and given
    // the background.
    RECT rcFill = {vp.hOffset, 0, vp.hOffset + V, vp.cacheHeight};
    ::FillRect(hCache, &rcFill, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    // The background is prepared after the white fill, so if it cannot be made the grid shows
    // white.
    PrepareBackground(hDC, vp);
    if (m_bBackgroundValid)
    {
        if (vp.headerHeight > 0)
            ::BitBlt(hCache, vp.hOffset, 0, V, vp.headerHeight, m_bgDC, 0, 0, SRCCOPY);
        // The rows background is placed subRowOffset lower, because the blit in DrawControl skips
        // that many pixels. This keeps it lined up with the grid's own position on screen.
        if (m_rc.Height() > hh)
            ::BitBlt(hCache, vp.hOffset, hh + s, V, m_rc.Height() - hh, m_bgDC, 0, hh, SRCCOPY);
    }

    Gdiplus::Graphics graphics(hCache);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    // Both fonts are brought in line with the current settings on every render.
    m_fontTitle.Use(m_strTitleFont, m_nTitleFontSize, m_nTitleFontStyle);
    m_fontRow.Use(m_strFont, m_nFontWidth, m_fontStyle);

    if (vp.headerHeight > 0 && m_model.GetColumnCount() > 0)
        DrawHeader(graphics, vp);

    // One format and key per column, in column order, so DrawRow can index them by cell. An
    // alignment of 0xFFFF falls back to the grid's own.
    m_vecCellFormats.clear();
    m_vecCellFormatKeys.clear();
    for (const GridColumnRecord& column : m_model.Columns())
    {
        UINT uAlign = column.alignment == 0xFFFF ? m_uAlignment : column.alignment;
        UINT uVAlign = column.valignment == 0xFFFF ? m_uVAlignment : column.valignment;
        m_vecCellFormats.push_back(MakeFormat(uAlign, uVAlign, m_bWrap));
        m_vecCellFormatKeys.push_back(FormatKey(uAlign, uVAlign, m_bWrap));
    }
    // Every cell control positioned in a visible row is collected here. HideUnplacedControls hides
    // all the others.
    std::vector<CControlBase*> vecPlaced;
    for (int nRow = vp.firstRow; nRow <= vp.lastRow; ++nRow)
        DrawRow(graphics, vp, nRow, vecPlaced);

    // A separator goes at each boundary between columns, at the running sum of widths. Widths 100,
    // 80 and 60 give x = 100 and 180. Each runs from the header down for rowsHeight.
    if (m_bColumnSep && m_imgColumnSep.image)
    {
        int x = 0;
        int nColumns = m_model.GetColumnCount();
        for (int i = 0; i + 1 < nColumns; ++i)
        {
            x += m_model.Columns()[i].rc.Width();
            DrawWholeImage(graphics, m_imgColumnSep.image.get(), x, hh, m_imgColumnSep.size.cx, vp.rowsHeight);
        }
    }
    HideUnplacedControls(vecPlaced);
}

void CDuiGridCtrl::DrawHeader(Gdiplus::Graphics& graphics, const GridViewport& vp)
{
    int hh = m_nHeaderHeight;
    // The header image is stretched as a nine-grid over the visible width only, from x 0.
    if (Gdiplus::Image* pHeader = m_imgHeader.image.get())
        DrawNineGridImage(&graphics, pHeader, CRect(0, 0, vp.visibleWidth, hh), 0, 0,
                          static_cast<int>(pHeader->GetWidth()), static_cast<int>(pHeader->GetHeight()), 0);
    // All titles share one format, built from the header alignments.
    std::unique_ptr<Gdiplus::StringFormat> pFormat = MakeFormat(m_uHeaderAlign, m_uHeaderVAlign, m_bWrap);
    const int nFormatKey = FormatKey(m_uHeaderAlign, m_uHeaderVAlign, m_bWrap);
    int x = 0;
    int nColumns = m_model.GetColumnCount();
    for (int i = 0; i < nColumns; ++i)
    {
        const GridColumnRecord& column = m_model.Columns()[i];
        int w = column.rc.Width();
        // Each column but the last gets a separator at its right edge. The separator and the title
        // box both stop one pixel above the header's bottom.
        if (m_imgColumnSep.image && i + 1 < nColumns)
            DrawWholeImage(graphics, m_imgColumnSep.image.get(), x + w, 0, m_imgColumnSep.size.cx, hh - 1);
        DrawCellText(graphics, column.title, m_fontTitle,
                     Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), 0, static_cast<Gdiplus::REAL>(w),
                                    static_cast<Gdiplus::REAL>(hh - 1)),
                     pFormat.get(), nFormatKey, m_clrHeader);
        x += w;
    }
}

void CDuiGridCtrl::DrawRow(Gdiplus::Graphics& graphics, const GridViewport& vp, int nRow,
                           std::vector<CControlBase*>& vecPlaced)
{
    // A row's top in the cache is hh + k·rh, where k counts from the first visible row. With a
    // header of 30 and rows of 24, the third visible row starts at 78.
    const int rh = m_model.GetRowHeight();
    const int hh = m_nHeaderHeight;
    const int C = vp.contentWidth;
    const int k = nRow - vp.firstRow;
    const int y0 = hh + k * rh;
    GridRowRecord& row = m_model.Rows()[nRow];
    const BOOL bHover = nRow == m_nHoverRow;
    const BOOL bDown = nRow == m_nDownRow;

    // The hover fill wins over the row's own colour. A hover colour of 0 turns the hover fill off.
    if (bHover && m_clrRowHover != 0)
        FillBand(GetCacheDC(), graphics, m_clrRowHover, 0, y0, C, rh);
    else if (row.hasBackColor)
        FillBand(GetCacheDC(), graphics, row.clrBack, 0, y0, C, rh);

    // DrawRowEnds draws the row's check box and image. The left edge of the rectangle it returns
    // is where the first cell's text starts, unless m_nLeftPos overrides it.
    int x = DrawRowEnds(graphics, row, nRow, y0, rh, C, m_uVAlignment, bHover, m_imgCheck, m_pImage.get(),
                        m_sizeImage)
                .left;
    if (m_nLeftPos != 0)
        x = m_nLeftPos;

    // Cells beyond the column count, or columns beyond the row's cells, are skipped.
    const int nCells = std::min(static_cast<int>(row.items.size()), m_model.GetColumnCount());
    for (int i = 0; i < nCells; ++i)
    {
        GridItemRecord& item = row.items[i];
        // Content without a link gets a second line, and the title takes the upper half. With a
        // row height of 40, the title box is 18 high.
        const BOOL bTwoLines = !item.content.IsEmpty() && item.link.IsEmpty();
        const int nTextHeight = bTwoLines ? rh / 2 - 2 : rh - 2;
        // The first cell gives up the part of its width that the row's start x took.
        int w = i == 0 ? item.rc.Width() - x : item.rc.Width();
        // A cell that reaches past the content width is narrowed by the bar width. The sum is
        // taken in 64 bits so it cannot overflow.
        if (static_cast<long long>(x) + w > C)
            w -= m_nScrollWidth;
        Gdiplus::RectF rcText(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y0 + 1),
                              static_cast<Gdiplus::REAL>(w), static_cast<Gdiplus::REAL>(nTextHeight));
        if (item.image)
        {
            // An image goes before the text, which moves right by the image width plus a 3-pixel
            // gap. The item's own image wins over a strip frame.
            DrawWholeImage(graphics, item.image.get(), x, y0 + Place(item.sizeImage.cy), item.sizeImage.cx,
                           item.sizeImage.cy);
            rcText.X += item.sizeImage.cx + 3;
            rcText.Width -= item.sizeImage.cx + 3;
        }
        else if (item.imageIndex != -1 && m_pImage)
        {
            DrawStripFrame(graphics, item.imageIndex, x, y0 + Place(m_sizeImage.cy));
            rcText.X += m_sizeImage.cx + 3;
            rcText.Width -= m_sizeImage.cx + 3;
        }

        // Priority runs hover, then pressed, then the item's colour, then the row's, then the
        // grid's. A colour of 0 counts as unset.
        Gdiplus::ARGB clr = m_clrText;
        if (bHover && m_clrTextHover != 0)
            clr = m_clrTextHover;
        else if (bDown && m_clrTextDown != 0)
            clr = m_clrTextDown;
        else if (item.clrText != 0)
            clr = item.clrText;
        else if (row.hasTextColor)
            clr = row.clrText;

        // Only a text there is can be cut.
        item.titleCut = !item.title.IsEmpty() && m_fontRow.NoWrapWidth(item.title) > rcText.Width;
        item.contentCut = !item.content.IsEmpty() && m_fontRow.NoWrapWidth(item.content) > rcText.Width;

        const CString* pText = &item.title;
        Gdiplus::ARGB clrMain = clr;
        // A link is shown instead of the title. It takes the hover colour only on the hovered
        // row's hot cell.
        if (!item.link.IsEmpty())
        {
            pText = &item.link;
            clrMain = (bHover && row.hotItem == i) ? m_clrTextHover : (item.clrText != 0 ? item.clrText : m_clrText);
        }
        const Gdiplus::StringFormat* pFormat = m_vecCellFormats[i].get();
        const int nFormatKey = m_vecCellFormatKeys[i];
        // A title-font cell always uses m_clrTitle, whatever its hover or pressed state.
        if (item.useTitleFont)
            DrawCellText(graphics, *pText, m_fontTitle, rcText, pFormat, nFormatKey, m_clrTitle);
        else
            DrawCellText(graphics, *pText, m_fontRow, rcText, pFormat, nFormatKey, clrMain);
        // The second line sits in the lower half, with 2 pixels of margin. It uses the state
        // colour, not the link colour.
        if (bTwoLines)
            DrawCellText(graphics, item.content, m_fontRow,
                         Gdiplus::RectF(rcText.X, rcText.Y + rh * 0.5f + 2, rcText.Width, rh * 0.5f - 4), pFormat,
                         nFormatKey, clr);

        if (!item.controls.empty())
        {
            long long nRight = static_cast<long long>(x) + w;
            if (nRight > C)
                nRight -= m_nScrollWidth;
            // The cell rectangle is turned from cache coordinates into window coordinates: it
            // moves by the grid origin less the scroll offsets. Its right edge is clamped to
            // INT_MAX.
            CRect rcCell(x, y0 + 1, static_cast<int>(std::min<long long>(nRight, INT_MAX)), hh + (k + 1) * rh - 1);
            rcCell.OffsetRect(m_rc.left - vp.hOffset, m_rc.top - vp.subRowOffset);
            for (CControlBase* pControl : item.controls)
            {
                PlaceCellControl(pControl, rcCell);
                vecPlaced.push_back(pControl);
            }
        }
        // After the first cell, x jumps to that cell's right edge. After the others, the cell's
        // width is added.
        x = i == 0 ? item.rc.right : x + item.rc.Width();
    }

    // The row separator lies along the row's bottom edge and ends 2 pixels short of the content
    // width. An image wins over a colour, and a colour of 0 draws no line.
    if (Gdiplus::Image* pSep = m_imgRowSep.image.get())
        DrawWholeImage(graphics, pSep, 0, y0 + rh, C - 2, m_imgRowSep.size.cy);
    else if (m_clrSeparator != 0)
        FillBand(GetCacheDC(), graphics, m_clrSeparator, 0, y0 + rh, C - 2, 1);
}

void CDuiGridCtrl::PlaceCellControl(CControlBase* pControl, const CRect& rcCell)
{
    // A control is shown only when the whole of its rectangle lies in the rows area below the
    // header. A control cut off by scrolling stays hidden.
    CRect rcOld = pControl->GetRect();
    BOOL bWasVisible = pControl->GetVisible();
    // Hidden while it moves: this runs inside the grid's own paint, and a visible control's move
    // would ask the window for one more paint.
    if (bWasVisible)
        pControl->DoSetVisible(FALSE);
    pControl->ApplyPosInRect(rcCell);
    CRect rc = pControl->GetRect();
    BOOL bInside = rc.left >= m_rc.left && rc.top >= m_rc.top + m_nHeaderHeight && rc.right <= m_rc.right &&
                   rc.bottom <= m_rc.bottom;
    if (bInside)
        pControl->DoSetVisible(TRUE);
    // Its cache holds the background of where it was.
    if (!::EqualRect(&rc, &rcOld) || bInside != bWasVisible)
        pControl->SetUpdate(FALSE);
}

void CDuiGridCtrl::HideUnplacedControls(std::vector<CControlBase*>& vecPlaced)
{
    // The placed list is sorted once, so each control costs one binary search.
    if (m_model.CellControls().empty())
        return;
    std::sort(vecPlaced.begin(), vecPlaced.end());
    for (CControlBase* pControl : m_model.CellControls())
    {
        if (pControl->GetVisible() && !std::binary_search(vecPlaced.begin(), vecPlaced.end(), pControl))
            pControl->DoSetVisible(FALSE);
    }
}
