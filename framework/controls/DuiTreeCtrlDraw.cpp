// Tree control: drawing, cell-control placement, hit tests and mouse input.
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#include "framework/DrawingRoutines.h"
#include "framework/DuiFontInfo.h"
#include "framework/controls/DuiScrollVertical.h"
#include "framework/controls/DuiTreeCtrl.h"

namespace {

COLORREF ToColorRef(Gdiplus::ARGB clr)
{
    // Keeps bits 16–23 as red, 8–15 as green and 0–7 as blue, and drops the alpha byte because GDI
    // text has no translucency; 0x80FF8000 gives RGB(0xFF, 0x80, 0x00).
    return RGB((clr >> 16) & 0xFF, (clr >> 8) & 0xFF, clr & 0xFF);
}

// DrawTextW flags for the control's alignments: one line unless the tree wraps, cut at the end with
// an ellipsis.
UINT TextFlags(UINT uAlignment, UINT uVAlignment, BOOL bWrap)
{
    // DT_NOPREFIX shows '&' as it is instead of underlining the next character.
    UINT uFlags = DT_NOPREFIX | DT_END_ELLIPSIS;
    uFlags |= uAlignment == DUI_ALIGN_CENTER ? DT_CENTER : (uAlignment == DUI_ALIGN_RIGHT ? DT_RIGHT : DT_LEFT);
    // With wrapping the vertical flags are left out, because DrawTextW honours DT_VCENTER and
    // DT_BOTTOM only with DT_SINGLELINE, so wrapped text always starts at the top of its box.
    if (bWrap)
        return uFlags | DT_WORDBREAK;
    uFlags |= DT_SINGLELINE;
    return uFlags | (uVAlignment == DUI_VALIGN_MIDDLE ? DT_VCENTER : (uVAlignment == DUI_VALIGN_BOTTOM ? DT_BOTTOM : DT_TOP));
}

}  // namespace

// What the rows of one paint draw with. Cell texts go through GDI: a tree shows dozens of texts per
// paint, and through GDI+ each costs many times a GDI text. GDI+ is made only for the node and
// cell images loaded from files and for the translucent hover fill.
struct CDuiTreeCtrl::TextStyle
{
    // The cache DC that every row is drawn into; it must be set before any other member is used.
    HDC hdc = nullptr;
    HFONT hFont = nullptr;
    HFONT hTitleFont = nullptr;
    // The font this struct last selected into hdc, so repeated Select calls with the same font
    // skip SelectObject; the DC's original font is saved and restored by RenderRows, not here.
    HFONT hSelected = nullptr;
    UINT uFlags = 0;
    // Made on the first Graphics() call; RenderRows resets it before putting back the DC's font
    // and background mode.
    std::unique_ptr<Gdiplus::Graphics> pGraphics;

    Gdiplus::Graphics& Graphics()
    {
        if (!pGraphics)
            pGraphics = std::make_unique<Gdiplus::Graphics>(hdc);
        return *pGraphics;
    }
    void Select(HFONT hFontToUse)
    {
        // A null font leaves the current selection alone, and the font already selected costs no
        // call.
        if (hFontToUse && hFontToUse != hSelected)
        {
            ::SelectObject(hdc, hFontToUse);
            hSelected = hFontToUse;
        }
    }
    // Always measures with the normal font on one line, whatever font the text is later drawn
    // with.
    int WidthOf(const CString& strText)
    {
        // Empty text or a missing font gives width 0, so the tip flags computed from it come out
        // false.
        if (strText.IsEmpty() || !hFont)
            return 0;
        Select(hFont);
        SIZE size = {0, 0};
        ::GetTextExtentPoint32W(hdc, strText, strText.GetLength(), &size);
        return size.cx;
    }
    void Text(const CString& strText, HFONT hFontToUse, Gdiplus::ARGB clr, const RECT& rc)
    {
        // A fully transparent colour draws nothing, as it would through GDI+.
        if (strText.IsEmpty() || !hFontToUse || (clr >> 24) == 0)
            return;
        Select(hFontToUse);
        ::SetTextColor(hdc, ToColorRef(clr));
        // DrawTextW takes a non-const RECT, so a copy of the caller's rectangle is passed.
        RECT rcText = rc;
        ::DrawTextW(hdc, strText, strText.GetLength(), &rcText, uFlags);
    }
};

// ---- drawing -----------------------------------------------------------------------------------------------

HFONT CDuiTreeCtrl::GetFont(FontCache& cache, const CString& strFace, int nSize, int nStyle)
{
    // A hit needs the same face, size and style and an existing font; the handle stays owned by
    // the cache and is only replaced on the next miss.
    if (!cache.font.IsNull() && cache.strFace == strFace && cache.nSize == nSize && cache.nStyle == nStyle)
        return cache.font;
    // The key is stored even when creation then fails; because a hit also needs a non-null font,
    // the same key is tried again on the next call.
    cache.strFace = strFace;
    cache.nSize = nSize;
    cache.nStyle = nStyle;
    LOGFONTW lf = {};
    // A negative height asks for the character height in pixels rather than the cell height, so
    // size 12 gives lfHeight -12.
    lf.lfHeight = -nSize;
    lf.lfWeight = (nStyle & DUI_FONT_BOLD) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (nStyle & DUI_FONT_ITALIC) ? TRUE : FALSE;
    lf.lfUnderline = (nStyle & DUI_FONT_UNDERLINE) ? TRUE : FALSE;
    lf.lfStrikeOut = (nStyle & DUI_FONT_STRIKEOUT) ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    // lstrcpynW cuts a longer face name to fit LF_FACESIZE, terminator included.
    lstrcpynW(lf.lfFaceName, strFace, LF_FACESIZE);
    // A size of 0 or less, or a failed creation, leaves the cache without a font and returns null;
    // TextStyle then skips every text drawn or measured with it.
    if (nSize <= 0 || !cache.font.CreateFontIndirect(lf))
        cache.font.DeleteObject();
    return cache.font;
}

void CDuiTreeCtrl::DrawFrame(HDC hdcCache, const TreeImage& image, int nFrame, int x, int y)
{
    // Frames sit side by side in one strip, frame n starting at n times the frame width: with
    // 16-pixel frames, frame 3 is taken from x 48 to 64.
    const CSize& size = image.sizeFrame;
    if (nFrame < 0)
        return;
    // The product is taken in 64 bits so a large frame index cannot wrap to a small offset; a
    // start at or past the strip's width draws nothing.
    long long nSourceX = static_cast<long long>(nFrame) * size.cx;
    if (nSourceX >= image.copy.GetSize().cx)
        return;
    image.copy.Draw(hdcCache, CRect(x, y, x + size.cx, y + size.cy),
                    CRect(static_cast<int>(nSourceX), 0, static_cast<int>(nSourceX) + size.cx, size.cy));
}

void CDuiTreeCtrl::DrawTreeImageFrame(HDC hdcCache, int nFrame, int x, int y)
{
    Gdiplus::Image* pStrip = GetImage();
    if (!pStrip || nFrame < 0)
        return;
    // The copy is rebuilt whenever GetImage returns a different image, so a replaced strip is
    // picked up at the next paint.
    if (m_stripCopy.GetSource() != pStrip)
        m_stripCopy.Create(pStrip);
    CSize size = GetImageFrameSize();
    long long nSourceX = static_cast<long long>(nFrame) * size.cx;
    if (nSourceX >= m_stripCopy.GetSize().cx)
        return;
    m_stripCopy.Draw(hdcCache, CRect(x, y, x + size.cx, y + size.cy),
                     CRect(static_cast<int>(nSourceX), 0, static_cast<int>(nSourceX) + size.cx, size.cy));
}

void CDuiTreeCtrl::DrawOwnImage(TextStyle& style, Gdiplus::Image* pImage, const CRect& rcDest, const CRect& rcSource)
{
    // The source rectangle is scaled to the destination; the callers here pass equal sizes, so
    // images are drawn 1:1.
    style.Graphics().DrawImage(pImage, Gdiplus::Rect(rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height()),
                               rcSource.left, rcSource.top, rcSource.Width(), rcSource.Height(), Gdiplus::UnitPixel);
}

void CDuiTreeCtrl::DrawControl(HDC hDC, const CRect&)
{
    // From here on nothing the paint does asks for another paint.
    BeginPaint();
    EnsureLayout();
    PaintFrame frame = ComputePaintFrame();
    // A tree with no area to draw still hides its cell controls, so none stay on screen over a
    // tree that has shrunk away.
    if (frame.nCacheWidth <= 0 || frame.nCacheHeight <= 0 || m_rc.Height() <= 0)
    {
        HideAllCellControls();
        EndPaint();
        return;
    }
    // Rows are drawn again only when BeginCacheRender says so; otherwise the picture already in
    // the cache is copied as it is.
    if (BeginCacheRender(hDC, frame.nCacheWidth, frame.nCacheHeight))
    {
        RenderRows(hDC, frame);
        // The children drawn over the rows hold the old rows in their caches.
        for (CControlBase* pControl : VisibleChildren())
            pControl->SetUpdate(FALSE);
        for (CControlBase* pArea : m_vecArea)
            pArea->SetUpdate(FALSE);
    }
    // Copies at most the control's height from nRowOffset down: with a cache 300 high and offset
    // 20 a 200-high tree gets 200 lines; with offset 150 it gets 150.
    int nCopy = std::min(m_rc.Height(), frame.nCacheHeight - frame.nRowOffset);
    if (IsCacheValid() && nCopy > 0)
        ::BitBlt(hDC, m_rc.left, m_rc.top, frame.nCacheWidth, nCopy, GetCacheDC(), 0, frame.nRowOffset, SRCCOPY);
    EndPaint();
}

void CDuiTreeCtrl::RenderRows(HDC hDC, const PaintFrame& frame)
{
    HDC hdcCache = GetCacheDC();
    // White where the window's picture does not reach: above the row offset and below the tree.
    const int nBackBottom = frame.nRowOffset + m_rc.Height();
    RECT rcAbove = {0, 0, frame.nCacheWidth, frame.nRowOffset};
    RECT rcBelow = {0, nBackBottom, frame.nCacheWidth, frame.nCacheHeight};
    for (const RECT& rc : {rcAbove, rcBelow})
    {
        if (rc.bottom > rc.top)
            ::FillRect(hdcCache, &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    }
    // The window background behind the tree, faded by m_nBkTransparent, is drawn at the row offset
    // so that it lines up with the rows copied to the screen.
    m_washedBackground.Draw(hdcCache, POINT{0, frame.nRowOffset}, hDC,
                            CRect(m_rc.left, m_rc.top, m_rc.left + frame.nCacheWidth, m_rc.bottom), m_nBkTransparent);

    TextStyle style;
    style.hdc = hdcCache;
    // Both fonts are looked up once per paint; either may be null when its size is 0 or less.
    style.hFont = GetFont(m_fontNormal, m_strFont, m_nFontWidth, m_fontStyle);
    style.hTitleFont = GetFont(m_fontTitle, m_strFontTitle, m_nFontTitleWidth, m_nFontTitleStyle);
    style.uFlags = TextFlags(m_uAlignment, m_uVAlignment, m_bWrap);
    // The DC's font is saved because TextStyle selects its own fonts while rows are drawn.
    HGDIOBJ hOldFont = ::GetCurrentObject(hdcCache, OBJ_FONT);
    int nOldMode = ::SetBkMode(hdcCache, TRANSPARENT);

    // Every cell control placed in this paint is collected here, and HideUndrawnControls hides
    // each shown control missing from it, so the controls of rows scrolled out of view disappear.
    m_vecPlaced.clear();
    for (int k = 0; k < frame.nRowsToDraw; ++k)
    {
        // Cache row k is visible row m_nFirstViewRow + k, with its top at k times the row height:
        // 24-pixel rows put k = 3 at 72.
        size_t nRow = static_cast<size_t>(m_nFirstViewRow) + k;
        // Stops early when fewer visible rows remain than the frame asks for.
        if (nRow >= m_vecRows.size())
            break;
        RenderRow(hdcCache, style, m_vecRows[nRow], m_nRowHeight * k, frame.nCacheWidth, frame.nRowOffset);
    }
    // The GDI+ object is released before the DC's font and mode are put back.
    style.pGraphics.reset();
    ::SelectObject(hdcCache, hOldFont);
    ::SetBkMode(hdcCache, nOldMode);
    HideUndrawnControls();
}

void CDuiTreeCtrl::RenderRow(HDC hdcCache, TextStyle& style, int nIndex, int nRowTop, int nCacheWidth, int nRowOffset)
{
    // nIndex is a store index; the level and has-children flag come from vectors indexed the same
    // way and filled by the layout.
    TreeNodeRecord& node = m_store.At(nIndex);
    const int nRowHeight = m_nRowHeight;
    const int nLevel = m_vecLevel[static_cast<size_t>(nIndex)];
    const BOOL bHasChildren = m_vecHasChildren[static_cast<size_t>(nIndex)];
    const BOOL bHover = nIndex == m_nHoverRow;
    const BOOL bTreeImage = GetImage() != nullptr;
    const CSize sizeTreeFrame = GetImageFrameSize();
    int x = 0;

    // The toggle column sets the indent: with 16-pixel toggle frames a node at level 2 gets its
    // toggle at x 32 and its content from x 48. Without a toggle image nothing is indented.
    if (HasImage(m_imageToggle))
    {
        x = nLevel * m_imageToggle.sizeFrame.cx;
        if (bHasChildren)
        {
            // Collapsed uses frames 0 and 1 (hovered), expanded 3 and 4 (hovered); a node without
            // children leaves the column empty but still takes its width.
            int nFrame = node.bCollapse ? (bHover ? 1 : 0) : (bHover ? 4 : 3);
            DrawFrame(hdcCache, m_imageToggle, nFrame, x, nRowTop + (nRowHeight - m_imageToggle.sizeFrame.cy) / 2);
        }
        x += m_imageToggle.sizeFrame.cx;
    }
    // The default hover colour has alpha 0 and shows nothing.
    if (bHover && (m_clrRowHover >> 24) != 0)
    {
        Gdiplus::SolidBrush brush{Gdiplus::Color(m_clrRowHover)};
        style.Graphics().FillRectangle(&brush, x, nRowTop, nCacheWidth - x, nRowHeight);
    }
    // nCheck -1 means the node has no box; checked draws frame 2 or 4 when hovered, any other
    // value is shown unchecked with frame 0 or 1.
    if (node.nCheck != -1 && HasImage(m_imageCheck))
    {
        int nFrame = node.nCheck == 1 ? (bHover ? 4 : 2) : (bHover ? 1 : 0);
        DrawFrame(hdcCache, m_imageCheck, nFrame, x, nRowTop + CheckOffset(m_imageCheck.sizeFrame.cy));
        // Each leading image is followed by a 3-pixel gap before the next part of the row.
        x += m_imageCheck.sizeFrame.cx + 3;
    }
    // A node's own image takes the place of its strip index; both advance x the same way.
    if (node.pImage)
    {
        const CSize& size = node.sizeImage;
        int y = nRowTop + CheckOffset(size.cy);
        DrawOwnImage(style, node.pImage.get(), CRect(x, y, x + size.cx, y + size.cy), CRect(0, 0, size.cx, size.cy));
        x += size.cx + 3;
    }
    else if (node.nImageIndex != -1 && bTreeImage)
    {
        DrawTreeImageFrame(hdcCache, node.nImageIndex, x, nRowTop + CheckOffset(sizeTreeFrame.cy));
        x += sizeTreeFrame.cx + 3;
    }
    if (node.pRightImage)
    {
        const CSize& size = node.sizeRightImage;
        // The right image is right-aligned with a 1-pixel margin and does not move x, so cell text
        // can run under it.
        int xRight = nCacheWidth - size.cx - 1;
        int y = nRowTop + CheckOffset(size.cy);
        DrawOwnImage(style, node.pRightImage.get(), CRect(xRight, y, xRight + size.cx, y + size.cy),
                     CRect(0, 0, size.cx, size.cy));
    }
    else if (node.nRightImageIndex != -1 && bTreeImage)
    {
        DrawTreeImageFrame(hdcCache, node.nRightImageIndex, nCacheWidth - sizeTreeFrame.cx - 1,
                           nRowTop + CheckOffset(sizeTreeFrame.cy));
    }
    // A nonzero m_nLeftPos replaces the computed start; the hit tests add the same m_nLeftPos to
    // each cell rectangle.
    if (m_nLeftPos != 0)
        x = m_nLeftPos;

    for (size_t j = 0; j < node.vecItems.size(); ++j)
    {
        TreeItemRecord& item = node.vecItems[j];
        const int nCellX = x;
        const BOOL bLink = !item.strLink.IsEmpty();
        // A link is drawn in place of the title and never gets a second line.
        const BOOL bTwoLines = !item.strContent.IsEmpty() && !bLink;
        int bx = x;
        // The first cell's box runs from x to the right edge of its rectangle, so a 200-wide
        // rectangle with x at 48 leaves 152; later cells take their full width.
        int bw = item.rc.Width() - (j == 0 ? x : 0);
        const int by = nRowTop + 1;
        // With two lines the title keeps the upper half less 2: a 40-pixel row gives a title box
        // 18 high starting 1 below the row top.
        const int bh = bTwoLines ? nRowHeight / 2 - 2 : nRowHeight - 2;
        // A box reaching past the cache's right edge gives up the scroll bar's width: with a
        // 300-wide cache, bx 200 and bw 120, the box is narrowed by m_nScrollWidth.
        if (static_cast<long long>(bx) + bw > nCacheWidth)
            bw -= m_nScrollWidth;
        const int nBoxRight = bx + bw;

        // Only single-frame images go in front of the text; multi-frame images serve as the state
        // image below.
        if (item.pImage && item.nImageCount <= 1)
        {
            const CSize& size = item.sizeImage;
            int y = nRowTop + CheckOffset(size.cy);
            DrawOwnImage(style, item.pImage.get(), CRect(bx, y, bx + size.cx, y + size.cy), CRect(0, 0, size.cx, size.cy));
            bx += size.cx + 3;
            bw -= size.cx + 3;
        }
        else if (item.nImageIndex != -1 && bTreeImage)
        {
            DrawTreeImageFrame(hdcCache, item.nImageIndex, bx, nRowTop + CheckOffset(sizeTreeFrame.cy));
            bx += sizeTreeFrame.cx + 3;
            bw -= sizeTreeFrame.cx + 3;
        }
        // The state image is drawn at bx without moving bx or narrowing the box, so it overlaps
        // the text's start.
        if (item.bStateImage)
        {
            if (item.pImage && item.nImageCount > 0)
            {
                int n = item.nImageCount;
                // The strip's first half is for collapsed, the second for expanded: with 4 frames,
                // collapsed uses 0 and 1, expanded 2 and 3 (hovered).
                int nFrame = node.bCollapse ? (bHover ? 1 : 0) : (bHover ? n / 2 + 1 : n / 2);
                const CSize& size = item.sizeImage;
                int y = nRowTop + (nRowHeight - size.cy) / 2;
                DrawOwnImage(style, item.pImage.get(), CRect(bx, y, bx + size.cx, y + size.cy),
                             CRect(nFrame * size.cx, 0, (nFrame + 1) * size.cx, size.cy));
            }
            else if (HasImage(m_imageCollapse))
            {
                // The shared collapse strip uses frames 0 and 1 collapsed and 4 and 5 expanded.
                int nFrame = node.bCollapse ? (bHover ? 1 : 0) : (bHover ? 5 : 4);
                DrawFrame(hdcCache, m_imageCollapse, nFrame, bx, nRowTop + (nRowHeight - m_imageCollapse.sizeFrame.cy) / 2);
            }
        }

        // Links take the hover colour only while the pointer is on this very cell. Other cells try
        // in turn the hover-row colour, the pushed-row colour, the cell's, the node's and the
        // tree's, a value of 0 meaning unset at each level.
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

        // The tip flags are refreshed on each paint from the box width left after the images;
        // UpdateCellTooltip only reads them.
        item.bNeedTitleTip = style.WidthOf(item.strTitle) > bw;
        item.bNeedContentTip = style.WidthOf(item.strContent) > bw;
        if (bw > 0 && bh > 0)
        {
            const CString& strText = bLink ? item.strLink : item.strTitle;
            RECT rcText = {bx, by, bx + bw, by + bh};
            if (item.bUseTitleFont)
                style.Text(strText, style.hTitleFont, m_clrTitle, rcText);
            else
                style.Text(strText, style.hFont, clr, rcText);
        }
        const int nContentHeight = nRowHeight / 2 - 4;
        if (bTwoLines && bw > 0 && nContentHeight > 0)
        {
            // The content line starts 2 below the row's middle: in a 40-pixel row it spans by + 22
            // to by + 38.
            RECT rcContent = {bx, by + nRowHeight / 2 + 2, bx + bw, by + nRowHeight / 2 + 2 + nContentHeight};
            style.Text(item.strContent, style.hFont, clr, rcContent);
        }
        if (!item.vecControl.empty())
        {
            // The controls get the whole cell from its start to the box's right edge, moved from
            // cache coordinates to window coordinates by the tree's origin less the row offset.
            CRect rcPlace(nCellX, nRowTop + 1, nBoxRight, nRowTop + nRowHeight - 1);
            rcPlace.OffsetRect(m_rc.left, m_rc.top - nRowOffset);
            PlaceCellControls(item, rcPlace);
        }
        // The second cell starts at the first cell's right edge, and each later one one width
        // further on.
        x = j == 0 ? item.rc.right : x + item.rc.Width();
    }

    if (HasImage(m_imageSeperator))
    {
        const CSize& size = m_imageSeperator.sizeFrame;
        // The separator is stretched across the width less 2 and drawn at the bottom edge of the
        // row, which is the top of the next row's slot.
        m_imageSeperator.copy.Draw(hdcCache, CRect(0, nRowTop + nRowHeight, nCacheWidth - 2, nRowTop + nRowHeight + size.cy),
                                   CRect(0, 0, size.cx, size.cy));
    }
}

void CDuiTreeCtrl::PlaceCellControls(TreeItemRecord& item, const CRect& rcPlace)
{
    for (CControlBase* pControl : item.vecControl)
    {
        // A control is recorded even when it is then hidden, so HideUndrawnControls leaves it to
        // this call.
        m_vecPlaced.push_back(pControl);
        pControl->ApplyPosInRect(rcPlace);
        CRect rc = pControl->GetRect();
        // A control that would stick out of the tree is hidden rather than clipped.
        ShowCellControl(pControl, rc.top >= m_rc.top && rc.bottom <= m_rc.bottom);
    }
}

void CDuiTreeCtrl::HideUndrawnControls()
{
    for (CControlBase* pControl : GetShownCellControls())
    {
        // A linear search for each shown control, so the cost grows with shown times placed
        // controls.
        if (std::find(m_vecPlaced.begin(), m_vecPlaced.end(), pControl) == m_vecPlaced.end())
            ShowCellControl(pControl, FALSE);
    }
}

void CDuiTreeCtrl::HideAllCellControls()
{
    for (CControlBase* pControl : GetShownCellControls())
        ShowCellControl(pControl, FALSE);
}

// ---- hit tests ----------------------------------------------------------------------------------------------

CRect CDuiTreeCtrl::RowOnScreen(const TreeNodeRecord& node) const
{
    // rcRow is in content coordinates; subtracting m_nVirtualTop turns scroll position into screen
    // position.
    CRect rc = node.rcRow;
    rc.OffsetRect(m_rc.left, m_rc.top - m_nVirtualTop);
    return rc;
}

BOOL CDuiTreeCtrl::HitTestRow(int nIndex, CPoint point) const
{
    // An invalid index such as -1 is never a hit, so callers can pass m_nHoverRow or m_nDownRow
    // without checking them first.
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
    // A hidden node or a node without a box is never hit, even if rcCheck still holds an old
    // rectangle.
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
    // Returns the first cell whose rectangle holds the point, or -1 for a point between or past
    // the cells.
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
    // The layout is brought up to date first because the toggle column comes from the per-index
    // level and has-children vectors.
    EnsureLayout();
    if (!m_store.IsValidIndex(nIndex) || m_store.At(nIndex).bHide)
        return FALSE;
    const TreeNodeRecord& node = m_store.At(nIndex);
    if (HasImage(m_imageToggle) && m_vecHasChildren[static_cast<size_t>(nIndex)])
    {
        int nWidth = m_imageToggle.sizeFrame.cx;
        long long nLeft = static_cast<long long>(m_vecLevel[static_cast<size_t>(nIndex)]) * nWidth;
        // Both edges are clamped to INT_MAX so a very deep level cannot wrap to a negative
        // position.
        CRect rc(static_cast<int>(std::min<long long>(nLeft, INT_MAX)), node.rcRow.top,
                 static_cast<int>(std::min<long long>(nLeft + nWidth, INT_MAX)), node.rcRow.bottom);
        rc.OffsetRect(m_rc.left, m_rc.top - m_nVirtualTop);
        if (rc.PtInRect(point))
            return TRUE;
    }
    // Any cell with a state image counts as a toggle over its whole rectangle, not just over the
    // image.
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
    // The point is turned into content coordinates: with the tree top at 100, m_nVirtualTop 50 and
    // y 130 this gives 80, which with 24-pixel rows is visible row 3.
    long long y = static_cast<long long>(point.y) - m_rc.top + m_nVirtualTop;
    if (y < 0)
        return -1;
    long long nRow = y / m_nRowHeight;
    if (nRow >= static_cast<long long>(m_vecRows.size()))
        return -1;
    int nIndex = m_vecRows[static_cast<size_t>(nRow)];
    // The row arithmetic only picks a candidate; HitTestRow confirms it against the node's own
    // rectangle.
    return HitTestRow(nIndex, point) ? nIndex : -1;
}

// ---- tool tips ----------------------------------------------------------------------------------------------

void CDuiTreeCtrl::ShowCellTooltip(int nId, int nItem, const CString& strText)
{
    // The node must still exist; the id is looked up rather than trusted.
    if (m_store.FindIndex(nId) < 0)
        return;
    // The same cell at the same scroll position does not show its tip again, so moving within a
    // cell leaves the tip as it is.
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
    // The cell is recorded even when the tip was cleared, so further moves over it call neither
    // ShowTooltip nor ClearTooltip again.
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
    // The title's tip wins over the content's when both are cut off.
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
    // The old hover row and cell are saved so only a real change requests a repaint and returns
    // TRUE.
    const int nOldItem = m_store.IsValidIndex(nOldHover) ? m_store.At(nOldHover).nHoverItem : -1;
    if (!m_rc.PtInRect(point))
    {
        m_nHoverRow = -1;
    }
    else if (HitTestRow(m_nHoverRow, point))
    {
        // Still inside the hovered row: only the hovered cell can change, and FALSE is returned
        // even when a repaint is requested.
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
        // The pushed row keeps tracking the cell under the pointer without becoming the hover row
        // again.
        m_nHoverRow = -1;
        if (HitTestRow(m_nDownRow, point))
        {
            m_store.At(m_nDownRow).nHoverItem = HitTestItem(m_nDownRow, point);
            UpdateCellTooltip(m_nDownRow);
        }
        else
        {
            // Any other row under the pointer becomes the new hover row.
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
    // The host window takes focus on every press over a non-empty tree, even outside any row.
    FocusHostWindow();
    // Only a press on the hovered row that misses its box and its toggle counts; the box and
    // toggle are handled on release.
    if (HitTestRow(m_nHoverRow, point) && !HitTestCheckBox(m_nHoverRow, point) && !HitTestToggle(m_nHoverRow, point))
    {
        TreeNodeRecord& node = m_store.At(m_nHoverRow);
        node.nHoverItem = HitTestItem(m_nHoverRow, point);
        // Pressing the row already pushed sends nothing and returns FALSE.
        if (m_nHoverRow == m_nDownRow)
            return FALSE;
        const int nId = node.nId;
        const int nItem = node.nHoverItem;
        // With pushed rows enabled the clicked row becomes the pushed row and stops being the
        // hover row; otherwise only the message is sent.
        if (m_bEnableDownRow)
        {
            m_nDownRow = m_nHoverRow;
            m_nHoverRow = -1;
        }
        // wParam is the node id and lParam the cell under the pointer, -1 when none.
        SendToParent(MSG_BUTTON_DOWN, static_cast<WPARAM>(nId), static_cast<LPARAM>(nItem));
        RequestRepaint();
        return TRUE;
    }
    // Reached only when no row is hovered; the pushed row then just updates its hovered cell.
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
    // A release acts only on the hovered row.
    if (!HitTestRow(m_nHoverRow, point))
        return FALSE;
    // The clicked node is tracked by id, since the messages below let the parent change the store.
    const int nClickedId = m_store.At(m_nHoverRow).nId;
    if (HitTestCheckBox(m_nHoverRow, point))
    {
        TreeNodeRecord& node = m_store.At(m_nHoverRow);
        // Any value other than 1 becomes 1, and 1 becomes 0.
        node.nCheck = node.nCheck == 1 ? 0 : 1;
        SendToParent(MSG_CHECK_TOGGLED, static_cast<WPARAM>(node.nId), static_cast<LPARAM>(node.nCheck));
        RequestRepaint();
    }
    else if (HitTestToggle(m_nHoverRow, point))
    {
        TreeNodeRecord& node = m_store.At(m_nHoverRow);
        node.bCollapse = !node.bCollapse;
        // The visible rows change with the collapse state, so the layout is rebuilt right away.
        LayoutRows();
    }

    // The cascade: the direct children that lead the clicked node's subtree. Everything is looked
    // up again after each message, since the handler may have changed the tree.
    int nIndex = m_store.FindIndex(nClickedId);
    // The walk is bounded by the node count, so it ends even if the handlers keep rearranging
    // nodes.
    for (int nSteps = 0; nIndex >= 0 && nSteps < m_store.GetCount(); ++nSteps)
    {
        int nNext = nIndex + 1;
        // Stops at the first following node that is not a direct child of the clicked node.
        if (!m_store.IsValidIndex(nNext) || m_store.At(nNext).nParentId != nClickedId)
            break;
        TreeNodeRecord& child = m_store.At(nNext);
        const int nChildId = child.nId;
        // Only children whose id is not below the clicked node's id are updated and reported.
        if (nChildId >= nClickedId)
        {
            // The clicked node is looked up again because an earlier message may have moved it.
            const TreeNodeRecord& clicked = m_store.At(m_store.FindIndex(nClickedId));
            // A child of a root node (parent id 0) is reported with its own check unchanged.
            if (clicked.nParentId != 0)
                child.nCheck = clicked.nCheck;
            SendToParent(MSG_CHECK_TOGGLED, static_cast<WPARAM>(nChildId), static_cast<LPARAM>(child.nCheck));
            RequestRepaint();
        }
        if (m_store.FindIndex(nClickedId) < 0)
            break;
        // The next step continues from the child's current index.
        nIndex = m_store.FindIndex(nChildId);
    }
    // TRUE is returned for any release over the hovered row, even one on plain text.
    return TRUE;
}

BOOL CDuiTreeCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    if (m_store.IsEmpty() || !m_rc.PtInRect(point))
        return FALSE;
    // The row comes from the pointer rather than from m_nHoverRow, so a double click is reported
    // even when no row is hovered.
    int nIndex = RowIndexAt(point);
    // Double clicks on a box or toggle are not reported.
    if (nIndex < 0 || HitTestCheckBox(nIndex, point) || HitTestToggle(nIndex, point))
        return FALSE;
    const TreeNodeRecord& node = m_store.At(nIndex);
    SendToParent(MSG_BUTTON_DBLCLK, static_cast<WPARAM>(node.nId), static_cast<LPARAM>(HitTestItem(nIndex, point)));
    return TRUE;
}

BOOL CDuiTreeCtrl::OnScroll(BOOL, UINT nFlags, CPoint)
{
    EnsureLayout();
    // When every row fits, scrolling is refused and the event is left to others.
    if (m_rc.Height() >= ContentHeight())
        return FALSE;
    // nFlags 1 scrolls by +1 row and any other value by -1; TRUE is returned even when the bar
    // could not move.
    if (GetVScrollBar()->ScrollRows(nFlags == 1 ? 1 : -1))
        RequestRepaint();
    return TRUE;
}
