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

// Drawing into the DC stays inside the rectangle until the end of the scope.
class CScopedClip
{
public:
    CScopedClip(HDC hdc, const CRect& rc) : m_hdc(hdc),
                                            m_nSaved(::SaveDC(hdc))
    {
        ::IntersectClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
    }
    ~CScopedClip()
    {
        if (m_nSaved != 0)
            ::RestoreDC(m_hdc, m_nSaved);
    }
    CScopedClip(const CScopedClip&) = delete;
    CScopedClip& operator=(const CScopedClip&) = delete;

private:
    HDC m_hdc;
    int m_nSaved;
};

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

void CDuiGridCtrlMorvel::DrawControl(HDC hDC, const CRect& rcUpdate)
{
    FreeParkedControls();
    // From here on nothing the paint does asks for another paint.
    m_bPainting = TRUE;
    m_bRepaintAsked = FALSE;

    if (m_nShowLeftImage == 0 && m_model.GetRowCount() > 0)
    {
        const GridRowList& rows = m_model.Rows();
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
    // Rows added or written since the last paint are drawn into the kept cache when it still fits.
    // The washed background is read from the window's picture under the whole rows area, which holds
    // the background only when this paint composes all of it; a smaller paint (a cell control's own)
    // leaves the rows for a later one.
    CRect rcRows(m_rc.left, m_rc.top + vp.headerHeight, m_rc.left + vp.visibleWidth, m_rc.bottom);
    CRect rcBoth;
    rcBoth.IntersectRect(rcRows, rcUpdate);
    if (IsCacheValid() && m_nChangedFrom >= 0 && rcBoth == rcRows)
    {
        if (!RenderChangedRows(hDC, vp))
            m_bUpdate = FALSE;
        m_nChangedFrom = m_nChangedTo = -1;
    }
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

void CDuiGridCtrlMorvel::UseFonts(RowStyle& style)
{
    style.hTitle = m_fontTitle.Use(m_strTitleFont, m_nTitleFontSize, m_nTitleFontStyle);
    style.hBody = m_fontBody.Use(m_strFont, m_nFontWidth, m_fontStyle);
    style.hTitleBold = m_fontTitleBold.Use(m_strTitleFont, m_nTitleFontSize, 1);
}

void CDuiGridCtrlMorvel::RenderCache(HDC hDC, const GridViewport& vp)
{
    ++m_nRenderCount;
    m_nRenderedVOffset = vp.vOffset;
    m_nRenderedHOffset = vp.hOffset;
    m_vpRendered = vp;
    m_nRenderedLeftPos = m_nLeftPos;
    m_nChangedFrom = m_nChangedTo = -1;
    const int V = vp.visibleWidth;
    const int hh = vp.headerHeight;
    if (hh > 0)
        m_washHeader.Draw(GetCacheDC(), POINT{vp.hOffset, 0}, hDC,
                          CRect(m_rc.left, m_rc.top, m_rc.left + V, m_rc.top + hh), m_nBkTransparent);
    RowStyle style;
    UseFonts(style);
    RenderRowsBand(hDC, vp, vp.firstRow, vp.lastRow, TRUE, style);
    HideControlsNotPlaced(style.vecPlaced);
}

void CDuiGridCtrlMorvel::RenderRowsBand(HDC hDC, const GridViewport& vp, int nFirst, int nLast, BOOL bHeader,
                                        RowStyle& style)
{
    HDC hdc = GetCacheDC();
    const int V = vp.visibleWidth;
    const int hh = vp.headerHeight;
    const int nHeight = m_rc.Height();
    const int nRowsTop = hh + vp.subRowOffset;

    // White where the window's picture does not reach, then the picture under the rows washed over
    // white.
    RECT rcWhite = {vp.hOffset, hh, vp.hOffset + V, nRowsTop};
    RECT rcBelow = {vp.hOffset, nRowsTop + nHeight - hh, vp.hOffset + V, vp.cacheHeight};
    for (const RECT& rc : {rcWhite, rcBelow})
    {
        if (rc.bottom > rc.top)
            ::FillRect(hdc, &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    }
    if (nHeight - hh > 0)
        m_washRows.Draw(hdc, POINT{vp.hOffset, nRowsTop}, hDC,
                        CRect(m_rc.left, m_rc.top + hh, m_rc.left + V, m_rc.bottom), m_nBkTransparent);

    CResultRowPainter painter(hdc);
    if (bHeader && m_nHeaderHeight > 0 && m_model.GetColumnCount() > 0)
        DrawHeader(painter, style, vp);
    for (int r = nFirst; r <= nLast; ++r)
        DrawRow(painter, style, vp, r);
}

BOOL CDuiGridCtrlMorvel::RenderChangedRows(HDC hDC, const GridViewport& vp)
{
    const GridViewport& old = m_vpRendered;
    const CSize sizeCache = GetCacheSize();
    if (vp.contentWidth != old.contentWidth || vp.visibleWidth != old.visibleWidth ||
        vp.headerHeight != old.headerHeight || vp.cacheHeight != old.cacheHeight || vp.firstRow != old.firstRow ||
        vp.subRowOffset != old.subRowOffset || vp.lastRow < old.lastRow || m_nLeftPos != m_nRenderedLeftPos ||
        sizeCache.cx != vp.contentWidth || sizeCache.cy != vp.cacheHeight || !GetCacheDC())
        return FALSE;
    // A row's separator lies over the top of the row below it: the band takes in the rows on both
    // sides so that its pixels come out as a whole render would draw them.
    const int rh = m_model.GetRowHeight();
    const int nSeparator = m_imgRowSep.image ? m_imgRowSep.size.cy : (m_clrSeparator != 0 ? 1 : 0);
    if (nSeparator > rh || rh <= 0)
        return FALSE;
    const int nFirst = std::max(m_nChangedFrom, vp.firstRow);
    const int nLast = std::min(m_nChangedTo, vp.lastRow);
    m_vpRendered = vp;
    RowStyle style;
    if (nFirst <= nLast)
    {
        ++m_nRowRenderCount;
        const int nTop = (nFirst - vp.firstRow) * rh + vp.headerHeight;
        const int nBottom = std::min(vp.cacheHeight, (nLast + 1 - vp.firstRow) * rh + vp.headerHeight + nSeparator);
        UseFonts(style);
        {
            CScopedClip clip(GetCacheDC(), CRect(0, nTop, vp.contentWidth, nBottom));
            RenderRowsBand(hDC, vp, std::max(nFirst - 1, vp.firstRow), std::min(nLast + 1, vp.lastRow), FALSE,
                           style);
        }
        // Children over the band keep the old rows under them in their caches; the others are
        // still right.
        CRect rcScreen(m_rc.left, m_rc.top + nTop - vp.subRowOffset, m_rc.left + vp.visibleWidth,
                       m_rc.top + nBottom - vp.subRowOffset);
        for (CControlBase* pControl : VisibleChildren())
        {
            CRect rcMeet;
            CRect rcControl = pControl->GetRect();
            if (::IntersectRect(&rcMeet, &rcControl, &rcScreen))
                pControl->SetUpdate(FALSE);
        }
    }
    // Rows that were not drawn again keep their controls where they are; only the controls of rows
    // pushed out of view go.
    for (int r = vp.firstRow; r <= vp.lastRow; ++r)
    {
        for (const GridItemRecord& item : m_model.Rows()[static_cast<size_t>(r)].items)
            style.vecPlaced.insert(style.vecPlaced.end(), item.controls.begin(), item.controls.end());
    }
    HideControlsNotPlaced(style.vecPlaced);
    return TRUE;
}

void CDuiGridCtrlMorvel::DrawHeader(CResultRowPainter& painter, RowStyle& style, const GridViewport& vp)
{
    const int hh = m_nHeaderHeight;
    if (m_imgHeader.image)
        m_imgHeader.copy.Draw(painter.GetDC(), CRect(0, 0, vp.visibleWidth, hh),
                              CRect(0, 0, m_imgHeader.size.cx, m_imgHeader.size.cy));
    const UINT uFlags = CResultRowPainter::TextFlags(m_uHeaderAlign, m_uHeaderVAlign, m_bWrap);
    // Each title takes the x range its column's cell texts take in the rows (the first column's text
    // starts at the left offset, every text 5 pixels left of its column), so that a title stands
    // over its column's texts and not over the check box, the row picture or the column before.
    const long long nContent = vp.contentWidth;
    long long x = 0;
    bool bFirst = true;
    for (const GridColumnRecord& column : m_model.Columns())
    {
        long long w = column.width == -1 ? static_cast<long long>(m_rc.Width()) - x : column.width;
        long long nStart = bFirst ? m_nLeftPos : x;
        long long nWidth = w - (bFirst ? nStart : 0);
        long long nLeft = nStart - 5;
        if (nLeft + nWidth > nContent)
            nWidth -= m_nScrollWidth;
        if (nWidth > 0)
            painter.Text(column.title, style.hTitle, m_clrHeader,
                         CRect(ClampToInt(nLeft), 0, ClampToInt(nLeft + nWidth), hh - 1), uFlags);
        x += w;
        bFirst = false;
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
