// Result tree: one paint of the visible rows into the row cache, and the placement of cell controls.
#include <algorithm>
#include <climits>

#include "framework/controls/Area.h"
#include "framework/controls/DuiScrollVertical.h"
#include "pagecontrols/DuiTreeCtrlMorvel.h"
#include "pagecontrols/ResultRowPainter.h"

namespace {

// Saturates a 64-bit value into the int range, so 3000000000 becomes INT_MAX; the row code does
// its sums in long long and clamps only where GDI needs an int.
int ClampToInt(long long v)
{
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

}  // namespace

// What every row of one paint draws with.
struct CDuiTreeCtrlMorvel::RowStyle
{
    // Font handles come from m_fontBody and m_fontTitle once per paint and are shared by every
    // row.
    HFONT hBody = nullptr;
    HFONT hTitle = nullptr;
    UINT uFlags = 0;
    // Collected by PlaceCellControls across all rows, then read by HideControlsNotPlaced at the
    // end of RenderRows.
    std::vector<CControlBase*> vecPlaced;  // cell controls this paint placed
};

// Frames lie side by side, frame k starting at k times the frame width; frame 2 of 16-pixel frames
// starts at x 32. nFrames frames are copied at once, so the width is sizeFrame.cx times nFrames.
void CDuiTreeCtrlMorvel::DrawFrame(HDC hdc, const TreeImage& image, int nFrame, int nFrames, int x, int y)
{
    if (!image.IsLoaded() || nFrame < 0 || nFrames < 1)
        return;
    const CSize& size = image.sizeFrame;
    long long nSourceX = static_cast<long long>(nFrame) * size.cx;
    // A frame starting at or past the copy's right edge draws nothing.
    if (nSourceX >= image.copy.GetSize().cx)
        return;
    int nWidth = size.cx * nFrames;
    image.copy.Draw(hdc, CRect(x, y, x + nWidth, y + size.cy),
                    CRect(static_cast<int>(nSourceX), 0, static_cast<int>(nSourceX) + nWidth, size.cy));
}

void CDuiTreeCtrlMorvel::DrawStripFrame(HDC hdc, int nFrame, int x, int y)
{
    Gdiplus::Image* pStrip = GetImage();
    if (!pStrip || nFrame < 0)
        return;
    // The GDI copy is rebuilt only when the strip image object changed since the last paint.
    if (m_stripCopy.GetSource() != pStrip)
        m_stripCopy.Create(pStrip);
    CSize size = GetImageFrameSize();
    long long nSourceX = static_cast<long long>(nFrame) * size.cx;
    // Checked after Create, so a zero frame width or an index past the strip draws nothing.
    if (size.cx <= 0 || nSourceX >= m_stripCopy.GetSize().cx)
        return;
    m_stripCopy.Draw(hdc, CRect(x, y, x + size.cx, y + size.cy),
                     CRect(static_cast<int>(nSourceX), 0, static_cast<int>(nSourceX) + size.cx, size.cy));
}

void CDuiTreeCtrlMorvel::DrawOwnImage(CResultRowPainter& painter, const TreeImagePtr& pImage, const CRect& rcDest,
                                      const CRect& rcSource)
{
    // The cached GDI copy is tried first; only when it cannot draw does the painter draw the GDI+
    // image itself.
    if (!m_imageCopies.Draw(painter.GetDC(), pImage, rcDest, rcSource))
        painter.Image(pImage.get(), rcDest, rcSource);
}

void CDuiTreeCtrlMorvel::DrawControl(HDC hDC, const CRect&)
{
    // From here on nothing the paint does asks for another paint.
    BeginPaint();
    // Per the header, this clamps the bar's position and sets m_nScrollOffset, which the offset
    // check below reads.
    PaintFrame frame = ComputePaintFrame();
    if (frame.nWidth <= 0 || m_rc.Height() <= 0)
    {
        // No room for rows (a tree narrower than its bar): no bitmap, and no control stays shown.
        std::vector<CControlBase*> vecNone;
        // An empty placed list hides every shown cell control.
        HideControlsNotPlaced(vecNone);
        EndPaint();
        return;
    }
    // A position changed from outside (a page moving the bar) shows other rows than the cache holds.
    if (m_nRenderedOffset != m_nScrollOffset)
        m_bUpdate = FALSE;
    if (BeginCacheRender(hDC, frame.nWidth, frame.nCacheHeight))
    {
        RenderRows(hDC, frame);
        // The children drawn over the rows keep the old rows in their caches.
        for (CControlBase* pControl : VisibleChildren())
            pControl->SetUpdate(FALSE);
        for (CControlBase* pArea : m_vecArea)
            pArea->SetUpdate(FALSE);
    }
    if (IsCacheValid())
        ::BitBlt(hDC, m_rc.left, m_rc.top, frame.nWidth, m_rc.Height(), GetCacheDC(), 0, frame.nTopCut, SRCCOPY);
    EndPaint();
}

void CDuiTreeCtrlMorvel::RenderRows(HDC hDC, const PaintFrame& frame)
{
    ++m_nRenderCount;
    // Remembered so the next paint can tell whether the cache still shows the current scroll
    // position.
    m_nRenderedOffset = m_nScrollOffset;
    HDC hdcCache = GetCacheDC();
    const int nHeight = m_rc.Height();
    // White where the window's picture does not reach: above the cut and below the control.
    RECT rcAbove = {0, 0, frame.nWidth, frame.nTopCut};
    // The cache may be taller than the cut plus the control's height; that tail is filled white
    // too.
    RECT rcBelow = {0, frame.nTopCut + nHeight, frame.nWidth, frame.nCacheHeight};
    for (const RECT& rc : {rcAbove, rcBelow})
    {
        if (rc.bottom > rc.top)
            ::FillRect(hdcCache, &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    }
    // The window's picture behind the control goes into the cache at the cut, washed with
    // m_nBkTransparent, so rows draw over it.
    m_washedBackground.Draw(hdcCache, POINT{0, frame.nTopCut}, hDC,
                            CRect(m_rc.left, m_rc.top, m_rc.left + frame.nWidth, m_rc.bottom), m_nBkTransparent);

    RowStyle style;
    style.hBody = m_fontBody.Use(m_strFont, m_nFontWidth, m_fontStyle);
    style.hTitle = m_fontTitle.Use(m_strFontTitle, m_nFontTitleSize, m_nFontTitleStyle);
    style.uFlags = CResultRowPainter::TextFlags(m_uAlignment, m_uVAlignment, m_nWrap);
    {
        CResultRowPainter painter(hdcCache);
        long long y = 0;
        const long long nBottom = static_cast<long long>(frame.nTopCut) + nHeight;
        // y runs in cache coordinates from the first row's top; rows are drawn until one starts at
        // or past the control's bottom, so only on-screen rows cost anything.
        for (size_t r = static_cast<size_t>(frame.nFirstRow); r < m_vecRows.size() && y < nBottom; ++r)
        {
            int nIndex = m_vecRows[r];
            RenderRow(painter, style, nIndex, ClampToInt(y), frame);
            y += RowHeightOfLevel(m_vecLevel[static_cast<size_t>(nIndex)]);
        }
    }
    // Controls of rows this loop did not reach are hidden here.
    HideControlsNotPlaced(style.vecPlaced);
}

// Y is the row's top in the cache. X is the running left edge of the row's content, grown by each
// element drawn before the cells.
void CDuiTreeCtrlMorvel::RenderRow(CResultRowPainter& painter, RowStyle& style, int nIndex, int Y,
                                   const PaintFrame& frame)
{
    TreeNodeRecord& node = m_store.At(nIndex);
    HDC hdc = painter.GetDC();
    const int L = m_vecLevel[static_cast<size_t>(nIndex)];
    const int h = RowHeightOfLevel(L);
    const int W = frame.nWidth;
    const BOOL bHover = nIndex == m_nHoverRow;
    const BOOL bHasChildren = m_store.HasChildren(node.nId);
    const BOOL bStrip = GetImage() != nullptr;
    const CSize sizeStrip = GetImageFrameSize();
    long long X = 0;

    // Toggle column.
    if (m_imageToggle.IsLoaded() && node.nTogglePosX != -1)
    {
        const CSize& size = m_imageToggle.sizeFrame;
        // Content starts one toggle width per level in; at level 2 with 16-pixel toggles X is 32,
        // then 48 after the toggle column, whether or not a toggle is drawn.
        X = static_cast<long long>(L) * size.cx;
        if (bHasChildren)
        {
            // Collapsed uses frames 0 and 1, expanded 3 and 4, the second of each pair while
            // hovered.
            int nFrame = node.bCollapse ? (bHover ? 1 : 0) : (bHover ? 4 : 3);
            DrawFrame(hdc, m_imageToggle, nFrame, 1, node.nTogglePosX, Y + (h - size.cy) / 2);
        }
        X += size.cx;
    }
    // Hover fill: a position left at -1 draws none.
    if (bHover && m_clrRowHover != 0 && node.nHoverColorPosX != -1 && node.nHoverColorWidth != -1)
        painter.Fill(CRect(node.nHoverColorPosX, Y, ClampToInt(static_cast<long long>(node.nHoverColorPosX) + node.nHoverColorWidth),
                           Y + h),
                     m_clrRowHover);
    // Check box.
    if (node.nCheck != -1 && m_imageCheck.IsLoaded() && m_imageCheckSmall.IsLoaded())
    {
        // Checked uses frames 2 and 4, any other value 0 and 1, the higher while hovered; the next
        // check overrides both with frame 5.
        int nFrame = node.nCheck == 1 ? (bHover ? 4 : 2) : (bHover ? 1 : 0);
        if (m_nTreeStatus == 0 && m_nTabNum == 2)
            nFrame = 5;
        // Top-level rows use the full-size box, deeper rows the small one; the box sits at its own
        // stored x, X only makes room for it.
        const TreeImage& box = L == 0 ? m_imageCheck : m_imageCheckSmall;
        DrawFrame(hdc, box, nFrame, 1, node.nCheckBoxPosX, Y + CheckOffset(h, box.sizeFrame.cy));
        X += box.sizeFrame.cx + 3;
    }
    // Node image.
    if (node.pImage)
    {
        const CSize& size = node.sizeImage;
        int x = ClampToInt(X), y = Y + CheckOffset(h, size.cy);
        DrawOwnImage(painter, node.pImage, CRect(x, y, x + size.cx, y + size.cy), CRect(0, 0, size.cx, size.cy));
        X += size.cx + 3;
    }
    else if (node.nImageIndex != -1 && bStrip)
    {
        DrawStripFrame(hdc, node.nImageIndex, ClampToInt(X), Y + CheckOffset(h, sizeStrip.cy));
        X += sizeStrip.cx + 3;
    }
    // Right image.
    if (node.pRightImage)
    {
        const CSize& size = node.sizeRightImage;
        // The right image is anchored one pixel in from the right edge and does not move X.
        int x = W - size.cx - 1, y = Y + CheckOffset(h, size.cy);
        DrawOwnImage(painter, node.pRightImage, CRect(x, y, x + size.cx, y + size.cy), CRect(0, 0, size.cx, size.cy));
    }
    else if (node.nRightImageIndex != -1 && bStrip)
    {
        DrawStripFrame(hdc, node.nRightImageIndex, W - sizeStrip.cx - 1, Y + CheckOffset(h, sizeStrip.cy));
    }
    // A row without a check box starts its text further left.
    if (node.nCheck != 0 && node.nCheck != 1)
        X -= 11;
    // A non-zero m_nLeftPos replaces everything the toggle, box and images added to X.
    if (m_nLeftPos != 0)
        X = m_nLeftPos;

    for (size_t k = 0; k < node.vecItems.size(); ++k)
    {
        TreeItemRecord& item = node.vecItems[k];
        const BOOL bLink = !item.strLink.IsEmpty();
        const BOOL bOneLine = item.strContent.IsEmpty() || bLink;
        // A two-line cell puts the title in the top half and the content in the bottom half.
        const int nTextHeight = bOneLine ? h - 2 : h / 2 - 2;
        // Only the first cell loses the space taken by the row's leading elements; a cell 0 to 200
        // with X at 60 leaves 140.
        long long nRoom = static_cast<long long>(item.rc.right) - item.rc.left - (k == 0 ? X : 0);
        long long x;
        // Level 1 with m_nSuojin cleared starts its text at a fixed 7; levels from 2 step 25 per
        // level, so level 2 starts at X plus 45.
        if (L == 0)
            x = X + 7;
        else if (L == 1)
            x = m_nSuojin != 0 ? X + 32 : 7;
        else
            x = X + 25LL * L - 5;
        const int y = Y + 1;
        // Text that would run past W also gives up the bar's width.
        if (x + nRoom > W)
            nRoom -= m_nScrollWidth;

        // Cell image.
        long long nShift = 0;
        if (item.pImage && item.nImageCount <= 1)
        {
            const CSize& size = item.sizeImage;
            // A single-frame cell image is placed by level; either image shifts the text right and
            // shrinks its room by width plus 3.
            long long ix = L == 0 ? node.nLeftImagePosX
                                  : (L == 1 ? (m_nSuojin != 0 ? X + 32 : node.nLeftImagePosX) : X + 12);
            int iy = Y + CheckOffset(h, size.cy);
            DrawOwnImage(painter, item.pImage, CRect(ClampToInt(ix), iy, ClampToInt(ix + size.cx), iy + size.cy),
                         CRect(0, 0, size.cx, size.cy));
            nShift = size.cx + 3;
        }
        else if (item.nImageIndex != -1 && bStrip)
        {
            DrawStripFrame(hdc, item.nImageIndex, ClampToInt(X), Y + CheckOffset(h, sizeStrip.cy));
            nShift = sizeStrip.cx + 3;
        }
        x += nShift;
        nRoom -= nShift;

        // State cell: its frame follows the row's collapse and hover.
        if (item.bStateImage)
        {
            if (item.pImage && item.nImageCount > 0)
            {
                const int n = item.nImageCount;
                const CSize& size = item.sizeImage;
                // The first half of the strip serves collapsed rows and the second half expanded
                // ones; with 4 frames that is 0 or 1 and 2 or 3.
                int nFrame = node.bCollapse ? (bHover ? 1 : 0) : (bHover ? n / 2 + 1 : n / 2);
                int iy = Y + (h - size.cy) / 2;
                DrawOwnImage(painter, item.pImage,
                             CRect(node.nCollapsePosX, iy, node.nCollapsePosX + size.cx, iy + size.cy),
                             CRect(nFrame * size.cx, 0, (nFrame + 1) * size.cx, size.cy));
            }
            else if (m_imageCollapse.IsLoaded())
            {
                // Without a cell image, four frames of the tree's collapse image are drawn, from
                // frame 4 when collapsed.
                DrawFrame(hdc, m_imageCollapse, node.bCollapse ? 4 : 0, 4, node.nCollapsePosX,
                          Y + (h - m_imageCollapse.sizeFrame.cy) / 2);
            }
        }

        // First non-zero wins: hover colour while hovered, then the cell's, the node's, the
        // tree's.
        Gdiplus::ARGB clr;
        if (bHover && m_clrTextHover != 0)
            clr = m_clrTextHover;
        else if (item.clrText != 0)
            clr = item.clrText;
        else if (node.clrText != 0)
            clr = node.clrText;
        else
            clr = m_clrText;

        const int nRoom32 = ClampToInt(nRoom);
        // Recomputed on every paint that draws the row, so the tip flags describe the room of the
        // last such paint.
        item.bNeedTitleTip = m_fontBody.NoWrapWidth(hdc, item.strTitle) > nRoom32;
        item.bNeedContentTip = m_fontBody.NoWrapWidth(hdc, item.strContent) > nRoom32;

        Gdiplus::ARGB clrText = clr;
        // A link turns to the hover colour only in the one cell the pointer is over.
        if (bLink)
            clrText = (bHover && node.nHoverItem == static_cast<int>(k)) ? m_clrTextHover
                                                                         : (item.clrText != 0 ? item.clrText : m_clrText);
        const CString& strText = bLink ? item.strLink : item.strTitle;
        const int x32 = ClampToInt(x);
        // A cell with no room draws no text: a box of width 0 would not hold it.
        if (nRoom32 > 0)
        {
            CRect rcText(x32, y, ClampToInt(x + nRoom), y + nTextHeight);
            if (item.bUseTitleFont)
                painter.Text(strText, style.hTitle, m_clrTitle, rcText, style.uFlags);
            else
                painter.Text(strText, style.hBody, clrText, rcText, style.uFlags);
            if (!bOneLine)
            {
                int nTop = y + h / 2 + 2;
                painter.Text(item.strContent, style.hBody, clr,
                             CRect(x32, nTop, ClampToInt(x + nRoom), nTop + h / 2 - 4), style.uFlags);
            }
        }

        if (!item.vecControl.empty())
        {
            // Controls get the same room as the text, clamped and cut by the bar the same way.
            long long nRight = x + nRoom;
            if (nRight > W)
                nRight -= m_nScrollWidth;
            CRect rcPlace(ClampToInt(X), Y + 1, ClampToInt(nRight), Y + h - 1);
            // Cache rows become window coordinates: the row's cache top minus the cut, plus the
            // control's top.
            rcPlace.OffsetRect(m_rc.left, m_rc.top - frame.nTopCut);
            PlaceCellControls(item, rcPlace, style.vecPlaced);
        }
        // After the first cell X becomes its right edge; later cells step on by their width.
        X = k == 0 ? item.rc.right : X + item.rc.Width();
    }

    // The first node ever added has no separator above it.
    if (m_imageSeparator.IsLoaded() && L == 0 && node.nId != 1)
    {
        const CSize& size = m_imageSeparator.sizeFrame;
        // Drawn at the row's top, stretched from the left edge to the bar.
        m_imageSeparator.copy.Draw(hdc, CRect(0, Y, W - m_nScrollWidth, Y + size.cy), CRect(0, 0, size.cx, size.cy));
    }
}

BOOL CDuiTreeCtrlMorvel::RowsAreaHolds(const CRect& rc) const
{
    // Window coordinates; the bar's strip on the right does not count as rows.
    return rc.top >= m_rc.top && rc.bottom <= m_rc.bottom && rc.left >= m_rc.left &&
           rc.right <= m_rc.right - m_nScrollWidth;
}

void CDuiTreeCtrlMorvel::PlaceCellControls(TreeItemRecord& item, const CRect& rcPlace,
                                           std::vector<CControlBase*>& vecPlaced)
{
    for (CControlBase* pControl : item.vecControl)
    {
        // A control switched off is hidden and not recorded, since nothing needs it placed.
        if (!pControl->GetSubShow())
        {
            ShowCellControl(pControl, FALSE);
            continue;
        }
        pControl->ApplyPosInRect(rcPlace);
        // A control that would stick out of the rows is hidden rather than clipped.
        ShowCellControl(pControl, RowsAreaHolds(pControl->GetRect()));
        vecPlaced.push_back(pControl);
    }
}

void CDuiTreeCtrlMorvel::HideControlsNotPlaced(std::vector<CControlBase*>& vecPlaced)
{
    // Sorted so each shown control is looked up by binary search rather than a scan of the list.
    std::sort(vecPlaced.begin(), vecPlaced.end());
    for (CControlBase* pControl : GetShownCellControls())
    {
        if (!std::binary_search(vecPlaced.begin(), vecPlaced.end(), pControl))
            ShowCellControl(pControl, FALSE);
    }
}
