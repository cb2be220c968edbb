// Result grid: one paint of the header and the visible rows into the cache, the copy to the window,
// and the placement of cell controls.
#include <algorithm>
#include <climits>

#include "framework/controls/DuiScrollHorizontal.h"
#include "framework/controls/DuiScrollVertical.h"
#include "framework/controls/GridRowDrawing.h"
#include "pagecontrols/DuiGridCtrlMorvel.h"
#include "pagecontrols/ResultRowPainter.h"

namespace {

int ClampToInt(long long v)
{
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

}  // namespace

// What every row of one paint draws with.
struct CDuiGridCtrlMorvel::RowStyle
{
    HFONT hTitle = nullptr;      // A
    HFONT hBody = nullptr;       // B
    HFONT hTitleBold = nullptr;  // C
    std::vector<CControlBase*> vecPlaced;
};

int CDuiGridCtrlMorvel::ImageOffset(int nImageHeight) const
{
    return ImageTopInRow(m_model.GetRowHeight(), nImageHeight, m_uVAlignment);
}

void CDuiGridCtrlMorvel::DrawStripFrame(HDC hdc, int nFrame, int x, int y)
{
    Gdiplus::Image* pStrip = GetImage();
    if (!pStrip || nFrame < 0)
        return;
    if (m_stripCopy.GetSource() != pStrip)
        m_stripCopy.Create(pStrip);
    const CSize size = GetImageFrameSize();
    long long nSourceX = static_cast<long long>(nFrame) * size.cx;
    if (size.cx <= 0 || nSourceX >= m_stripCopy.GetSize().cx)
        return;
    m_stripCopy.Draw(hdc, CRect(x, y, x + size.cx, y + size.cy),
                     CRect(static_cast<int>(nSourceX), 0, static_cast<int>(nSourceX) + size.cx, size.cy));
}

void CDuiGridCtrlMorvel::DrawOwnImage(CResultRowPainter& painter, const GridImagePtr& pImage, const CRect& rcDest)
{
    CRect rcSource(0, 0, static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()));
    if (!m_imageCopies.Draw(painter.GetDC(), pImage, rcDest, rcSource))
        painter.Image(pImage.get(), rcDest, rcSource);
}

void CDuiGridCtrlMorvel::DrawControl(HDC hDC, const CRect&)
{
    FreeParkedControls();
    // From here on nothing the paint does asks for another paint.
    m_bPainting = TRUE;
    m_bRepaintAsked = FALSE;

    if (m_nShowLeftImage == 0 && m_model.GetRowCount() > 0)
    {
        const std::vector<GridRowRecord>& rows = m_model.Rows();
        BOOL bBoxes = std::any_of(rows.begin(), rows.end(),
                                  [](const GridRowRecord& row) { return row.check == 0 || row.check == 1; });
        int nLeftPos = bBoxes ? 30 : 10;
        if (nLeftPos != m_nLeftPos)
        {
            m_nLeftPos = nLeftPos;
            m_bUpdate = FALSE;
        }
    }

    CDuiScrollHorizontal* pHBar = GetHScrollBar();
    CDuiScrollVertical* pVBar = GetVScrollBar();
    GridViewportInput in;
    in.totalColumnWidth = GetColumnsWidth();
    in.visibleWidth = RowWidth();
    in.rowCount = m_model.GetRowCount();
    in.rowHeight = m_model.GetRowHeight();
    in.headerHeight = m_nHeaderHeight;
    in.height = m_rc.Height();
    in.hPos = pHBar->GetScrollCurrentPos();
    in.hRange = pHBar->GetScrollMaxRange();
    in.vPos = pVBar->GetScrollCurrentPos();
    in.vRange = pVBar->GetScrollMaxRange();
    // Offsets come out in 64 bits and clamped into the content: 10,000 rows of 50 pixels times a
    // position of the same size is past int32, and a position left past the rows shows the last page.
    GridViewport vp = CGridModel::ComputeViewport(in);
    if (vp.resetVPos)
        pVBar->SetScrollCurrentPos(0);
    m_nHOffset = vp.hOffset;
    m_nVOffset = vp.vOffset;
    m_nFirstViewRow = vp.firstRow;
    m_nLastViewRow = std::max(vp.lastRow, 0);
    m_nSubRowOffset = vp.subRowOffset;

    if (vp.visibleWidth <= 0 || m_rc.Height() <= 0)
    {
        // No room for rows (a grid narrower than its bar): no bitmap, and no cell control stays up.
        std::vector<CControlBase*> vecNone;
        HideControlsNotPlaced(vecNone);
        m_bPainting = FALSE;
        return;
    }
    if (m_nRenderedVOffset != m_nVOffset || m_nRenderedHOffset != m_nHOffset)
        m_bUpdate = FALSE;
    if (BeginCacheRender(hDC, vp.contentWidth, vp.cacheHeight))
    {
        RenderCache(hDC, vp);
        // The children drawn over the rows keep the old rows in their caches.
        for (CControlBase* pControl : VisibleChildren())
            pControl->SetUpdate(FALSE);
    }
    HDC hCache = GetCacheDC();
    if (IsCacheValid() && hCache)
    {
        if (vp.headerHeight > 0)
            ::BitBlt(hDC, m_rc.left, m_rc.top, vp.visibleWidth, vp.headerHeight, hCache, vp.hOffset, 0, SRCCOPY);
        int nRowsHeight = m_rc.Height() - m_nHeaderHeight - (m_rc.Width() < in.totalColumnWidth ? m_nScrollWidth : 0);
        if (nRowsHeight > 0)
            ::BitBlt(hDC, m_rc.left, m_rc.top + m_nHeaderHeight, vp.visibleWidth, nRowsHeight, hCache, vp.hOffset,
                     m_nHeaderHeight + vp.subRowOffset, SRCCOPY);
    }
    m_bPainting = FALSE;
}

void CDuiGridCtrlMorvel::RenderCache(HDC hDC, const GridViewport& vp)
{
    ++m_nRenderCount;
    m_nRenderedVOffset = vp.vOffset;
    m_nRenderedHOffset = vp.hOffset;
    HDC hdc = GetCacheDC();
    const int V = vp.visibleWidth;
    const int hh = vp.headerHeight;
    const int nHeight = m_rc.Height();
    const int nRowsTop = hh + vp.subRowOffset;

    // White where the window's picture does not reach, then the picture under the header and under
    // the rows washed over white.
    RECT rcWhite = {vp.hOffset, hh, vp.hOffset + V, nRowsTop};
    RECT rcBelow = {vp.hOffset, nRowsTop + nHeight - hh, vp.hOffset + V, vp.cacheHeight};
    for (const RECT& rc : {rcWhite, rcBelow})
    {
        if (rc.bottom > rc.top)
            ::FillRect(hdc, &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    }
    if (hh > 0)
        m_washHeader.Draw(hdc, POINT{vp.hOffset, 0}, hDC, CRect(m_rc.left, m_rc.top, m_rc.left + V, m_rc.top + hh),
                          m_nBkTransparent);
    if (nHeight - hh > 0)
        m_washRows.Draw(hdc, POINT{vp.hOffset, nRowsTop}, hDC,
                        CRect(m_rc.left, m_rc.top + hh, m_rc.left + V, m_rc.bottom), m_nBkTransparent);

    RowStyle style;
    style.hTitle = m_fontTitle.Use(m_strTitleFont, m_nTitleFontSize, m_nTitleFontStyle);
    style.hBody = m_fontBody.Use(m_strFont, m_nFontWidth, m_fontStyle);
    style.hTitleBold = m_fontTitleBold.Use(m_strTitleFont, m_nTitleFontSize, 1);
    {
        CResultRowPainter painter(hdc);
        if (m_nHeaderHeight > 0 && m_model.GetColumnCount() > 0)
            DrawHeader(painter, style, vp);
        for (int r = vp.firstRow; r <= vp.lastRow; ++r)
            DrawRow(painter, style, vp, r);
    }
    HideControlsNotPlaced(style.vecPlaced);
}

void CDuiGridCtrlMorvel::DrawHeader(CResultRowPainter& painter, RowStyle& style, const GridViewport& vp)
{
    const int hh = m_nHeaderHeight;
    if (m_imgHeader.image)
        m_imgHeader.copy.Draw(painter.GetDC(), CRect(0, 0, vp.visibleWidth, hh),
                              CRect(0, 0, m_imgHeader.size.cx, m_imgHeader.size.cy));
    const UINT uFlags = CResultRowPainter::TextFlags(m_uHeaderAlign, m_uHeaderVAlign, m_bWrap);
    long long x = 0;
    for (const GridColumnRecord& column : m_model.Columns())
    {
        long long w = column.width == -1 ? static_cast<long long>(m_rc.Width()) - x : column.width;
        painter.Text(column.title, style.hTitle, m_clrHeader, CRect(ClampToInt(x), 0, ClampToInt(x + w), hh - 1),
                     uFlags);
        x += w;
    }
}

void CDuiGridCtrlMorvel::DrawRow(CResultRowPainter& painter, RowStyle& style, const GridViewport& vp, int r)
{
    GridRowRecord& row = m_model.Rows()[static_cast<size_t>(r)];
    HDC hdc = painter.GetDC();
    const int rh = m_model.GetRowHeight();
    const int C = vp.contentWidth;
    const int nTop = (r - vp.firstRow) * rh + m_nHeaderHeight;
    const BOOL bHover = r == m_nHoverRow;
    const BOOL bStrip = GetImage() != nullptr;
    const CSize sizeStrip = GetImageFrameSize();

    // The hover fill stops 20 pixels short of the content's right edge; a back colour does not.
    if (bHover && m_clrRowHover != 0)
        painter.Fill(CRect(0, nTop, C - 20, nTop + rh), m_clrRowHover);
    else if (row.hasBackColor)
        painter.Fill(CRect(0, nTop, C, nTop + rh), row.clrBack);

    int x = 0;
    // The box is clickable only where it was last drawn: a row without one has no box to hit.
    row.rcCheck.SetRectEmpty();
    if (row.check != -1 && m_imgCheck.image && m_imgCheck.size.cx > 0)
    {
        const CSize& size = m_imgCheck.size;
        int nFrame = row.check == 1 ? (bHover ? 4 : 2) : (bHover ? 1 : 0);
        int nOffset = ImageOffset(size.cy);
        m_imgCheck.copy.Draw(hdc, CRect(7, nTop + nOffset, 7 + size.cx, nTop + nOffset + size.cy),
                             CRect(nFrame * size.cx, 0, (nFrame + 1) * size.cx, size.cy));
        int nContentTop = ClampToInt(static_cast<long long>(r) * rh + nOffset);
        row.rcCheck = CRect(7, nContentTop, 7 + size.cx, nContentTop + size.cy);
        x = size.cx + 3;
    }
    if (row.image)
    {
        const CSize& size = row.sizeImage;
        int y = nTop + ImageOffset(size.cy);
        DrawOwnImage(painter, row.image, CRect(x + 7, y, x + 7 + size.cx, y + size.cy));
        x += size.cx + 3;
    }
    else if (row.imageIndex != -1 && bStrip)
    {
        DrawStripFrame(hdc, row.imageIndex, x, nTop + ImageOffset(sizeStrip.cy));
        x += sizeStrip.cx + 3;
    }
    if (row.rightImage)
    {
        const CSize& size = row.sizeRightImage;
        int y = nTop + ImageOffset(size.cy);
        DrawOwnImage(painter, row.rightImage, CRect(C - size.cx - 1, y, C - 1, y + size.cy));
    }
    else if (row.rightImageIndex != -1 && bStrip)
    {
        DrawStripFrame(hdc, row.rightImageIndex, C - sizeStrip.cx - 1, nTop + ImageOffset(sizeStrip.cy));
    }
    if (m_nLeftPos != 0)
        x = m_nLeftPos;

    const int nCells = std::min(static_cast<int>(row.items.size()), m_model.GetColumnCount());
    for (int i = 0; i < nCells; ++i)
    {
        GridItemRecord& item = row.items[static_cast<size_t>(i)];
        const GridColumnRecord& column = m_model.Columns()[static_cast<size_t>(i)];
        const BOOL bLink = !item.link.IsEmpty();
        const BOOL bOneLine = item.content.IsEmpty() || bLink;
        const int nTextHeight = bOneLine ? rh - 2 : rh / 2 - 2;
        long long nWidth = static_cast<long long>(item.rc.right) - item.rc.left - (i == 0 ? x : 0);
        long long nLeft = static_cast<long long>(x) - 5;
        if (nLeft + nWidth > C)
            nWidth -= m_nScrollWidth;
        if (item.image)
        {
            const CSize& size = item.sizeImage;
            int y = nTop + ImageOffset(size.cy);
            DrawOwnImage(painter, item.image, CRect(x, y, x + size.cx, y + size.cy));
            nLeft += size.cx + 3;
            nWidth -= size.cx + 3;
        }
        else if (item.imageIndex != -1 && bStrip)
        {
            DrawStripFrame(hdc, item.imageIndex, x, nTop + ImageOffset(sizeStrip.cy));
            nLeft += sizeStrip.cx + 3;
            nWidth -= sizeStrip.cx + 3;
        }

        Gdiplus::ARGB clr;
        if (bHover && m_clrTextHover != 0)
            clr = m_clrTextHover;
        else if (r == m_nDownRow && m_clrTextPush != 0)
            clr = m_clrTextPush;
        else if (item.clrText != 0)
            clr = item.clrText;
        else if (row.hasTextColor)
            clr = row.clrText;
        else
            clr = m_clrText;

        const int nWidth32 = ClampToInt(nWidth);
        item.titleCut = m_fontBody.NoWrapWidth(hdc, item.title) > nWidth32;
        item.contentCut = m_fontBody.NoWrapWidth(hdc, item.content) > nWidth32;

        Gdiplus::ARGB clrText = clr;
        if (bLink)
            clrText = (bHover && row.hotItem == i) ? m_clrTextHover : (item.clrText != 0 ? item.clrText : m_clrText);
        const UINT uFlags = CResultRowPainter::TextFlags(column.alignment == 0xFFFF ? m_uAlignment : column.alignment,
                                                         column.valignment == 0xFFFF ? m_uVAlignment : column.valignment,
                                                         m_bWrap);
        const CRect rcText(ClampToInt(nLeft), nTop + 1, ClampToInt(nLeft + nWidth), nTop + 1 + nTextHeight);
        // A cell without room draws no text: a box of width 0 would not hold it.
        if (nWidth32 > 0)
        {
            painter.Text(bLink ? item.link : item.title, bOneLine ? style.hBody : style.hTitleBold,
                         item.useTitleFont ? m_clrTitle : clrText, rcText, uFlags);
            if (!bOneLine)
            {
                CRect rcContent = rcText;
                rcContent.OffsetRect(0, rh / 2 + 2);
                rcContent.bottom = rcContent.top + rh / 2 - 4;
                painter.Text(item.content, style.hBody, clr, rcContent, uFlags);
            }
        }

        if (!item.controls.empty())
        {
            long long nRight = nLeft + nWidth;
            if (nRight > C)
                nRight -= m_nScrollWidth;
            CRect rcArea(x, nTop + 1, ClampToInt(nRight), nTop + rh - 1);
            rcArea.OffsetRect(m_rc.left - vp.hOffset, m_rc.top - vp.subRowOffset);
            for (CControlBase* pControl : item.controls)
                PlaceCellControl(pControl, rcArea, style.vecPlaced);
        }
        x = i == 0 ? item.rc.right : ClampToInt(static_cast<long long>(x) + item.rc.Width());
    }

    if (m_imgRowSep.image)
        m_imgRowSep.copy.Draw(hdc, CRect(0, nTop + rh, C - 22, nTop + rh + m_imgRowSep.size.cy),
                              CRect(0, 0, m_imgRowSep.size.cx, m_imgRowSep.size.cy));
    else if (m_clrSeparator != 0)
        painter.Fill(CRect(0, nTop + rh, C - 2, nTop + rh + 1), m_clrSeparator);
}

void CDuiGridCtrlMorvel::PlaceCellControl(CControlBase* pControl, const CRect& rcArea,
                                          std::vector<CControlBase*>& vecPlaced)
{
    vecPlaced.push_back(pControl);
    // A control whose page switched it off for its row is not placed.
    if (!pControl->GetSubShow())
    {
        if (pControl->GetVisible())
            pControl->DoSetVisible(FALSE);
        ForgetShown(pControl);
        return;
    }
    const CRect rcOld = pControl->GetRect();
    const BOOL bWasVisible = pControl->GetVisible();
    pControl->ApplyPosInRect(rcArea);
    const CRect& rc = pControl->GetRect();
    // Shown only when it lies wholly inside the rows area: hidden rather than clipped.
    const BOOL bInside = rc.left >= m_rc.left && rc.top >= m_rc.top + m_nHeaderHeight && rc.right <= m_rc.right &&
                         rc.bottom <= m_rc.bottom;
    if (bInside != bWasVisible)
        pControl->DoSetVisible(bInside);
    if (bInside)
        NoteShown(pControl);
    else
        ForgetShown(pControl);
    // Its cache holds the background of where it was.
    if (!::EqualRect(&rc, &rcOld) || bInside != bWasVisible)
        pControl->SetUpdate(FALSE);
}

void CDuiGridCtrlMorvel::HideControlsNotPlaced(std::vector<CControlBase*>& vecPlaced)
{
    std::sort(vecPlaced.begin(), vecPlaced.end());
    std::vector<CControlBase*> vecShown = m_vecShown;
    for (CControlBase* pControl : vecShown)
    {
        if (std::binary_search(vecPlaced.begin(), vecPlaced.end(), pControl))
            continue;
        if (pControl->GetVisible())
            pControl->DoSetVisible(FALSE);
        ForgetShown(pControl);
    }
}
