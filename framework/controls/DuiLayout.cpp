/*
 * Splits the control's rectangle into panes and lets the user resize them by dragging the bars
 * between them. LoadXmlNode turns each "layout-div" child into a panel and a pane record.
 * SetRectOnly then walks the panes along the layout's direction and computes each panel's
 * rectangle, its bar and its thumb. HitSplit and DrawControl read those bar rectangles. A drag
 * starts in OnLButtonDown, which records the bar in m_nCurSplit and sets m_enButtonState to 2.
 * OnMouseMove (in immediate mode) or OnLButtonUp (otherwise) then calls MoveSplit, which stores a
 * fixed size through SetPaneSize and lays every pane out again.
 */
#include "framework/controls/DuiLayout.h"

#include <algorithm>
#include <climits>
#include <cwchar>

#include "framework/DuiSystem.h"
#include "framework/ImageLoaders.h"
#include "framework/controls/ControlTextDrawing.h"
#include "framework/controls/DuiPanel.h"

namespace {

// Image attributes report 1 while bLoading is set and 0 otherwise; the other attributes below
// always report 1.
HRESULT LoadingResult(BOOL bLoading)
{
    return bLoading ? 1 : 0;
}

// Widths and limits below 0 make no sense for a pane: they read as 0.
int NonNegative(int nValue)
{
    // For example, -5 reads as 0 and 7 stays 7.
    return nValue < 0 ? 0 : nValue;
}

}  // namespace

CDuiLayout::CDuiLayout(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    m_nImagePicCount = 2;
}

CDuiLayout::CDuiLayout(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bIsVisible,
                       BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, CString(), bIsVisible, bIsDisable, TRUE)
{
    m_nImagePicCount = 2;
}

CDuiLayout::~CDuiLayout() = default;

BOOL CDuiLayout::IsClass(LPCWSTR lpszName) const
{
    // Only the "layout" tag matches; a null name gives FALSE.
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

// ---- images --------------------------------------------------------------------------------------------

BOOL CDuiLayout::LoadSlotFile(ImageSlot& slot, const CString& strFile)
{
    // The slot is emptied first, so a failed load leaves it without an image instead of keeping
    // the previous one.
    slot = ImageSlot();
    Gdiplus::Image* pImage = nullptr;
    // A FALSE result or a null image both count as failure.
    if (!DuiSystem::Instance()->LoadImageFile(strFile, m_nImageUseECM, pImage) || !pImage)
        return FALSE;
    // The slot owns the image from here on, and caches its pixel size for layout and drawing.
    slot.pImage.reset(pImage);
    slot.size = CSize(static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()));
    return TRUE;
}

BOOL CDuiLayout::LoadSlotResource(ImageSlot& slot, UINT nResourceID, const CString& strType)
{
    slot = ImageSlot();
    Gdiplus::Image* pImage = nullptr;
    if (!LoadImageFromResource(nResourceID, strType, m_nImageUseECM, pImage) || !pImage)
        return FALSE;
    slot.pImage.reset(pImage);
    slot.size = CSize(static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()));
    return TRUE;
}

BOOL CDuiLayout::LoadSlotValue(ImageSlot& slot, const CString& strValue)
{
    CString strImage;
    // A value that cannot be resolved empties the slot, the same as a failed load.
    if (!ResolveImageValue(strValue, strImage))
    {
        slot = ImageSlot();
        return FALSE;
    }
    // A resolved value containing a dot is loaded as a file. Anything else is a decimal resource
    // ID: for example "135" tries resource 135 as "PNG" and then as "BMP".
    if (strImage.Find(L'.') >= 0)
        return LoadSlotFile(slot, strImage);
    UINT nID = static_cast<UINT>(ParseDecimalInt(strImage));
    // The BMP attempt runs only when the PNG attempt fails, and each attempt empties the slot
    // again first.
    return LoadSlotResource(slot, nID, L"PNG") || LoadSlotResource(slot, nID, L"BMP");
}

BOOL CDuiLayout::SetSplitImageResource(UINT nResourceID, const CString& strType)
{
    return LoadSlotResource(m_split, nResourceID, strType);
}

BOOL CDuiLayout::SetSplitImageFile(const CString& strFile)
{
    return LoadSlotFile(m_split, strFile);
}

BOOL CDuiLayout::SetThumbImageResource(UINT nResourceID, const CString& strType)
{
    return LoadSlotResource(m_thumb, nResourceID, strType);
}

BOOL CDuiLayout::SetThumbImageFile(const CString& strFile)
{
    return LoadSlotFile(m_thumb, strFile);
}

// Takes the same value grammar as the "img-split" attribute.
BOOL CDuiLayout::SetSplitImage(const CString& strImage)
{
    return LoadSlotValue(m_split, strImage);
}

BOOL CDuiLayout::SetThumbImage(const CString& strImage)
{
    return LoadSlotValue(m_thumb, strImage);
}

// ---- attributes and loading ----------------------------------------------------------------------------

HRESULT CDuiLayout::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base class gets the first try, so this class only handles names for which it returns
    // E_FAIL.
    HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    if (strName == L"layout-type")
    {
        // Any other value returns E_FAIL and leaves the layout type as it was.
        if (strValue == L"horizontal")
            m_nLayoutType = enLayoutHorizontal;
        else if (strValue == L"vertical")
            m_nLayoutType = enLayoutVertical;
        else
            return E_FAIL;
        return 1;
    }
    if (strName == L"img-split")
        return SetSplitImage(strValue) ? LoadingResult(bLoading) : E_FAIL;
    if (strName == L"img-thumb")
        return SetThumbImage(strValue) ? LoadingResult(bLoading) : E_FAIL;
    if (strName == L"split-width")
    {
        // A width of 0 (including a negative value clamped to 0) makes SetRectOnly take the width
        // from the split image instead.
        m_nSplitWidth = NonNegative(ParseDecimalInt(strValue));
        return 1;
    }
    if (strName == L"split-imm")
    {
        m_bSplitImm = ParseBoolValue(strValue);
        return 1;
    }
    return E_FAIL;
}

BOOL CDuiLayout::LoadXmlNode(pugi::xml_node xmlNode)
{
    if (!CControlBaseFont::LoadXmlNode(xmlNode))
        return FALSE;
    // Each "layout-div" child becomes one pane, in document order.
    for (pugi::xml_node xmlDiv = xmlNode.child(L"layout-div"); xmlDiv; xmlDiv = xmlDiv.next_sibling(L"layout-div"))
    {
        LayoutPaneRecord pane;
        // A limit of 0 means no limit in SetPaneSize.
        pane.nMinPos = NonNegative(ParseDecimalInt(xmlDiv.attribute(L"min-pos").value()));
        pane.nMaxPos = NonNegative(ParseDecimalInt(xmlDiv.attribute(L"max-pos").value()));
        // Panes come from the "div" tag factory. A result that is not a CDuiPanel is deleted and
        // that div is skipped, so every pane record has a panel.
        CControlBase* pControl = DuiSystem::Instance()->CreateControlFromTag(L"div", m_hWnd, this);
        pane.pPanel = dynamic_cast<CDuiPanel*>(pControl);
        if (!pane.pPanel)
        {
            delete pControl;
            continue;
        }
        // The panel joins the layout's child controls before its own XML is loaded.
        m_vecControl.push_back(pane.pPanel);
        pane.pPanel->LoadXmlNode(xmlDiv);
        // "div-pos" is only parsed here; GetPaneSize resolves it against the span each time the
        // layout is done.
        ParsePosItem(xmlDiv.attribute(L"div-pos").value(), pane.posInit);
        m_vecPanes.push_back(pane);
    }
    // Lays out every pane once with the current rectangle; after this IsLoaded reports TRUE.
    SetRect(m_rc);
    m_bInit = TRUE;
    return TRUE;
}

// ---- sizes and layout ------------------------------------------------------------------------------------

const LayoutPaneRecord* CDuiLayout::GetPane(int nIndex) const
{
    // An out-of-range index gives nullptr, which GetPaneSize and MoveSplit both accept.
    if (nIndex < 0 || nIndex >= GetPaneCount())
        return nullptr;
    return &m_vecPanes[static_cast<size_t>(nIndex)];
}

int CDuiLayout::Span() const
{
    // Horizontal layouts stack panes vertically, so their span is the height; vertical layouts use
    // the width.
    return NonNegative(m_nLayoutType == enLayoutHorizontal ? m_rc.Height() : m_rc.Width());
}

int CDuiLayout::FarEdge() const
{
    return m_nLayoutType == enLayoutHorizontal ? m_rc.bottom : m_rc.right;
}

int CDuiLayout::Coordinate(CPoint point) const
{
    return m_nLayoutType == enLayoutHorizontal ? point.y : point.x;
}

int CDuiLayout::GetPaneSize(const LayoutPaneRecord* pPane) const
{
    if (!pPane)
        return 0;
    int nSpan = Span();
    // An nPos of -1 means the size is not fixed yet, so "div-pos" is resolved on 0 .. span. Either
    // way the result is clamped: with a span of 400, a fixed size of 600 gives 400.
    int nSize = pPane->nPos != -1 ? pPane->nPos : ResolvePosItem(pPane->posInit, 0, nSpan);
    return std::max(0, std::min(nSize, nSpan));
}

void CDuiLayout::SetRectOnly(const CRect& rc)
{
    m_rc = rc;
    // Once filled from the split image (its width for vertical layouts, its height for horizontal
    // ones), the width stays fixed; loading a different image later does not change it.
    if (m_nSplitWidth == 0)
        m_nSplitWidth = m_nLayoutType == enLayoutVertical ? m_split.size.cx : m_split.size.cy;
    int s = m_nSplitWidth;
    int nFar = FarEdge();
    // p is the start of the current pane along the layout's direction; it advances past each pane
    // and its bar.
    int p = m_nLayoutType == enLayoutHorizontal ? rc.top : rc.left;
    for (size_t i = 0; i < m_vecPanes.size(); ++i)
    {
        LayoutPaneRecord& pane = m_vecPanes[i];
        bool bLast = i + 1 == m_vecPanes.size();
        pane.nStart = p;
        // Every pane stays inside the layout, however large its size or "div-pos".
        int nEnd = static_cast<int>(std::min<long long>(static_cast<long long>(p) + GetPaneSize(&pane), nFar));
        // A pane that is not last ends one pixel before its bar, but never before its own start;
        // the last pane stretches to the far edge.
        int nPaneEnd = bLast ? nFar : std::max(nEnd - 1, p);
        CRect rcPane;
        if (m_nLayoutType == enLayoutHorizontal)
        {
            rcPane = CRect(rc.left, p, rc.right, nPaneEnd);
            // The bar starts at nEnd and is s pixels thick. The thumb is centred on it: in a
            // 300-wide layout a 20-wide thumb starts at left + 140, and with s = 6 a 10-high thumb
            // starts at nEnd - 2.
            pane.rcSplit = CRect(rc.left, nEnd, rc.right, nEnd + s);
            int x = rc.left + (rc.Width() - m_thumb.size.cx) / 2;
            int y = nEnd + (s - m_thumb.size.cy) / 2;
            pane.rcThumb = CRect(x, y, x + m_thumb.size.cx, y + m_thumb.size.cy);
        }
        else
        {
            rcPane = CRect(p, rc.top, nPaneEnd, rc.bottom);
            pane.rcSplit = CRect(nEnd, rc.top, nEnd + s, rc.bottom);
            int x = nEnd + (s - m_thumb.size.cx) / 2;
            int y = rc.top + (rc.Height() - m_thumb.size.cy) / 2;
            pane.rcThumb = CRect(x, y, x + m_thumb.size.cx, y + m_thumb.size.cy);
        }
        if (bLast)
        {
            // The last pane gets no bar or thumb rectangle.
            pane.rcSplit = CRect();
            pane.rcThumb = CRect();
        }
        pane.pPanel->SetRect(rcPane);
        // ReapplyPos runs after the panel has its new rectangle.
        pane.pPanel->ReapplyPos();
        // The next pane starts after the bar (120 + 6 = 126 in the example), clamped to the far
        // edge, so panes beyond the available space collapse at that edge.
        p = std::min(nEnd + s, nFar);
    }
}

int CDuiLayout::SetPaneSize(int nIndex, int nOffset)
{
    // Nothing is stored in this case and no layout pass runs.
    if (m_bIsDisable || nIndex < 0 || nIndex >= GetPaneCount())
        return nOffset;
    LayoutPaneRecord& pane = m_vecPanes[static_cast<size_t>(nIndex)];
    // What is left of the span from this pane's start on (the whole span for the first pane).
    int nSpan = std::max(0, FarEdge() - pane.nStart);
    // Clamping runs in this order: to the rest of the span, negatives to 0, then "min-pos", then
    // "max-pos". The limits are tested against the raw offset and override the span. For example,
    // with start 100 and far edge 500 the span is 400; an offset of 450 gives 400, and with a
    // "max-pos" of 300 it gives 300. An offset of -20 gives 0, or 50 with a "min-pos" of 50.
    int nSize = nOffset;
    if (nSpan < nOffset)
        nSize = nSpan;
    if (nOffset < 0)
        nSize = 0;
    if (pane.nMinPos != 0 && nOffset < pane.nMinPos)
        nSize = pane.nMinPos;
    if (pane.nMaxPos != 0 && nOffset > pane.nMaxPos)
        nSize = pane.nMaxPos;
    // From now on this fixed size replaces the pane's "div-pos".
    pane.nPos = nSize;
    // m_bUpdate is cleared before the layout pass; OnMouseMove also reads it when deciding whether
    // to repaint.
    m_bUpdate = FALSE;
    SetRect(m_rc);
    return nSize;
}

int CDuiLayout::MoveSplit(int nIndex, int x, int y)
{
    const LayoutPaneRecord* pPane = GetPane(nIndex);
    // With no such pane, the offset is measured from the layout's start edge.
    int nStart = pPane ? pPane->nStart : (m_nLayoutType == enLayoutHorizontal ? m_rc.top : m_rc.left);
    // For example, in a horizontal layout with the pane starting at 100 and y = 250, the offset is
    // 150. The raw offset is returned, not the clamped size.
    int nOffset = Coordinate(CPoint(x, y)) - nStart;
    SetPaneSize(nIndex, nOffset);
    return nOffset;
}

// ---- drawing ------------------------------------------------------------------------------------------------

void CDuiLayout::DrawControl(HDC hDC, const CRect&)
{
    int nWidth = m_rc.Width();
    int nHeight = m_rc.Height();
    // An empty or inverted rectangle draws nothing and copies nothing.
    if (nWidth <= 0 || nHeight <= 0)
        return;
    // The bars are redrawn into the cache only when BeginCacheRender succeeds; the cache is copied
    // to hDC in every case.
    if (BeginCacheRender(hDC, nWidth, nHeight))
    {
        CopyBackgroundToCache(hDC);
        Gdiplus::Graphics graphics(GetCacheDC());
        // Bars belong to every pane except the last.
        for (size_t i = 0; i + 1 < m_vecPanes.size(); ++i)
        {
            const LayoutPaneRecord& pane = m_vecPanes[i];
            if (m_split.pImage && !pane.rcSplit.IsRectEmpty())
            {
                // The whole split image is stretched over the bar, with coordinates shifted from
                // the window to the cache's origin at m_rc's corner.
                graphics.DrawImage(m_split.pImage.get(),
                                   Gdiplus::Rect(pane.rcSplit.left - m_rc.left, pane.rcSplit.top - m_rc.top,
                                                 pane.rcSplit.Width(), pane.rcSplit.Height()),
                                   0, 0, m_split.size.cx, m_split.size.cy, Gdiplus::UnitPixel);
            }
            // Every bar shows the whole thumb.
            if (m_thumb.pImage)
            {
                // The thumb is drawn at its natural size, even when the bar rectangle itself is
                // empty.
                graphics.DrawImage(m_thumb.pImage.get(),
                                   Gdiplus::Rect(pane.rcThumb.left - m_rc.left, pane.rcThumb.top - m_rc.top,
                                                 m_thumb.size.cx, m_thumb.size.cy),
                                   0, 0, m_thumb.size.cx, m_thumb.size.cy, Gdiplus::UnitPixel);
            }
        }
    }
    CopyCacheToDest(hDC);
}

// ---- mouse ---------------------------------------------------------------------------------------------------

int CDuiLayout::HitSplit(CPoint point) const
{
    // Panes are tested in order, so where rectangles overlap the earlier pane wins.
    for (size_t i = 0; i + 1 < m_vecPanes.size(); ++i)
    {
        if (m_vecPanes[i].rcThumb.PtInRect(point) || m_vecPanes[i].rcSplit.PtInRect(point))
            return static_cast<int>(i);
    }
    return -1;
}

void CDuiLayout::UpdateCursor(BOOL bOverBar)
{
    LPCWSTR idc = IDC_ARROW;
    // Horizontal bars get the north-south resize cursor, vertical bars the west-east one.
    if (bOverBar)
        idc = m_nLayoutType == enLayoutHorizontal ? IDC_SIZENS : IDC_SIZEWE;
    // The cursor is kept in m_hCursor and also applied at once.
    m_hCursor = ::LoadCursorW(nullptr, idc);
    ::SetCursor(m_hCursor);
}

BOOL CDuiLayout::OnMouseMove(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    // While dragging, the pane follows the pointer only in immediate mode; otherwise the move
    // waits for OnLButtonUp. Either way the move is consumed.
    if (m_enButtonState == 2)
    {
        if (m_bSplitImm)
            MoveSplit(m_nCurSplit, point.x, point.y);
        return TRUE;
    }
    if (IsPressedInside())
        return FALSE;
    int nOldState = m_enButtonState;
    BOOL bOldHover = m_bHover;
    int nSplit = HitSplit(point);
    if (nSplit >= 0)
    {
        m_bHover = TRUE;
        // The state is 1 over the thumb and 0 over the rest of the bar.
        m_enButtonState = m_vecPanes[static_cast<size_t>(nSplit)].rcThumb.PtInRect(point) ? 1 : 0;
    }
    else
    {
        m_bHover = FALSE;
        m_enButtonState = 0;
    }
    UpdateCursor(nSplit >= 0);
    // BOOLs are compared as truth values so that different non-zero values count as equal. Nothing
    // is repainted when neither the state nor the hover changed and m_bUpdate is set.
    if (nOldState == m_enButtonState && (bOldHover != FALSE) == (m_bHover != FALSE) && m_bUpdate)
        return FALSE;
    SetUpdate(FALSE);
    RepaintViaParent(FALSE);
    return TRUE;
}

BOOL CDuiLayout::OnLButtonDown(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    // Presses outside every bar are left to other handlers.
    int nSplit = HitSplit(point);
    if (nSplit < 0)
        return FALSE;
    int nOldState = m_enButtonState;
    m_enButtonState = 2;
    m_nCurSplit = nSplit;
    // The pane's size becomes the distance from its start to the press point, so the bar starts
    // under the pointer straight away.
    MoveSplit(nSplit, point.x, point.y);
    // The repaint happens only when the state actually changed to 2.
    if (nOldState != m_enButtonState)
        RepaintViaParent(FALSE);
    return TRUE;
}

BOOL CDuiLayout::OnLButtonUp(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    int nOldState = m_enButtonState;
    // After release the state is 1 when the pointer is on any bar or thumb, not only on a thumb.
    m_enButtonState = HitSplit(point) >= 0 ? 1 : 0;
    // In deferred mode the drop position is applied here. A release without a preceding press on a
    // bar leaves m_nCurSplit at -1 and moves nothing.
    if (!m_bSplitImm && m_nCurSplit >= 0)
        MoveSplit(m_nCurSplit, point.x, point.y);
    m_nCurSplit = -1;
    if (nOldState == m_enButtonState)
        return FALSE;
    RepaintViaParent(FALSE);
    return TRUE;
}
