/*
 * Implements the general container. Children are created from XML by tag through the system
 * factory and kept in two lists, and their combined extent drives two scroll bars that are
 * themselves the first two children. Each bar's position maps linearly onto a content offset.
 * DrawChildren uses that offset to draw the children into a content-sized bitmap and copy the
 * visible part back. OnControlUpdate uses it to move a child's repaint request into screen
 * coordinates, and AdjustPointByScroll uses it to move a screen point into content coordinates.
 * Files loaded through "xml" are kept per panel as a stack of lower-case names, so an include
 * cycle is refused. When a plug-in panel is present, most input, drawing and ticks go to it first.
 */
#include "framework/controls/DuiPanel.h"

#include <algorithm>
#include <climits>
#include <cwchar>

#include "framework/DlgBase.h"
#include "framework/DuiDialogHost.h"
#include "framework/DuiSystem.h"
#include "framework/controls/DuiScrollHorizontal.h"
#include "framework/controls/DuiScrollVertical.h"
#include "framework/controls/XDuiPanel.h"
#include "platform/Bitmap.h"
#include "platform/MemoryDC.h"

namespace {

// Saturates a 64-bit value into int range, so a sum or product that left 32 bits gives INT_MIN or
// INT_MAX instead of wrapping.
int ClampToInt(long long v)
{
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

// Offset of the content for a bar position: the product is taken in 64 bits, since content tens of
// thousands of pixels long times a position of the same size overflows 32 bits.
int ContentOffset(int nVirtual, int nVisible, int nPos, int nMaxRange)
{
    // A bar whose range is zero or below gives no offset, which also keeps the division below from
    // dividing by zero.
    if (nMaxRange <= 0)
        return 0;
    // The offset is linear in the position and reaches virtual minus visible at the end of the
    // range: 1000 pixels of content in a 400-pixel view at position 500 of range 1000 gives 600 *
    // 500 / 1000 = 300.
    return ClampToInt((static_cast<long long>(nVirtual) - nVisible) * nPos / nMaxRange);
}

}  // namespace

CDuiPanel::CDuiPanel(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    // A second click on a panel is a double click, not a second press.
    m_bDblClk = TRUE;
    // The bars start with the default width and no length; SetRectOnly gives them their real
    // place, so a later "scroll-width" takes effect there. Pushing them first keeps them at the
    // head of the child list, where RunAction finds them by ids 1 and 2 and DrawChildren skips
    // them.
    m_pVScrollBar = new CDuiScrollVertical(hWnd, this, 1, CRect(0, 0, m_nScrollWidth, 0), TRUE);
    m_vecControl.push_back(m_pVScrollBar);
    m_pHScrollBar = new CDuiScrollHorizontal(hWnd, this, 2, CRect(0, 0, 0, m_nScrollWidth), TRUE);
    m_vecControl.push_back(m_pHScrollBar);
}

CDuiPanel::~CDuiPanel()
{
    // The plug-in's object and DLL go before the children.
    m_pXDuiPanel.reset();
}

IDuiPluginPanel* CDuiPanel::GetPluginPanel() const
{
    // Every plug-in check in this file goes through here, so a panel with no host object behaves
    // as a plain panel.
    return m_pXDuiPanel ? m_pXDuiPanel->GetObject() : nullptr;
}

IDuiHostWnd* CDuiPanel::GetHostWnd()
{
    // The host object is created on demand here too, so the result is never null; the AddRef on
    // every call gives each caller its own reference to release.
    if (!m_pXDuiPanel)
        m_pXDuiPanel.reset(new XDuiPanel(this));
    m_pXDuiPanel->AddRef();
    return m_pXDuiPanel.get();
}

BOOL CDuiPanel::LoadPlugin(const CString& strPlugin)
{
    if (!m_pXDuiPanel)
        m_pXDuiPanel.reset(new XDuiPanel(this));
    // A failed load returns before the file name is recorded and before Init, while the host
    // object created above stays in place.
    if (!m_pXDuiPanel->Load(strPlugin))
        return FALSE;
    m_strPluginFile = strPlugin;
    // Still inside the attribute pass: the rectangle is usually empty here ("pos" comes last) and the
    // name set only when it came first; SetRect brings the real rectangle later.
    UINT nIDTemplate = 0;
    HWND hWnd = nullptr;
    // Without an enclosing CDlgBase the plug-in gets template id 0 and a null window.
    if (auto* pDialog = dynamic_cast<CDlgBase*>(FindHostDialog(TRUE)))
    {
        nIDTemplate = pDialog->GetTemplateId();
        hWnd = pDialog->GetSafeHwnd();
    }
    m_pXDuiPanel->GetObject()->Init(nIDTemplate, hWnd, GetName(), m_rc, m_pXDuiPanel.get());
    return TRUE;
}

BOOL CDuiPanel::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

// ---- scroll model ------------------------------------------------------------------------------------

int CDuiPanel::VerticalOffset() const
{
    // The visible size is the panel's full height; the strip of the horizontal bar is not
    // subtracted here.
    return ContentOffset(m_nVirtualHeight, m_rc.Height(), m_pVScrollBar->GetScrollCurrentPos(),
                         m_pVScrollBar->GetScrollMaxRange());
}

int CDuiPanel::HorizontalOffset() const
{
    return ContentOffset(m_nVirtualWidth, m_rc.Width(), m_pHScrollBar->GetScrollCurrentPos(),
                         m_pHScrollBar->GetScrollMaxRange());
}

CSize CDuiPanel::GetScrollOffset() const
{
    // A direction that does not overflow reports 0 whatever its bar's position is.
    return CSize(OverflowsHorizontally() ? HorizontalOffset() : 0, OverflowsVertically() ? VerticalOffset() : 0);
}

void CDuiPanel::GrowExtent(const CControlBase* pControl)
{
    CRect rc = pControl->GetRect();
    // The extent runs from the panel's top-left corner to the child's far edge, in 64 bits and
    // clamped: a panel at top 100 with a child ending at bottom 550 grows its height to 450 unless
    // it is already larger. It never shrinks here.
    m_nVirtualHeight = std::max(m_nVirtualHeight, ClampToInt(static_cast<long long>(rc.bottom) - m_rc.top));
    m_nVirtualWidth = std::max(m_nVirtualWidth, ClampToInt(static_cast<long long>(rc.right) - m_rc.left));
}

void CDuiPanel::UpdateScrollBars()
{
    // Each bar shows only while the content is larger than the panel in its direction, and its
    // range is the whole content size, which ContentOffset divides by.
    m_pVScrollBar->DoSetVisible(OverflowsVertically());
    m_pVScrollBar->SetScrollMaxRange(m_nVirtualHeight);
    m_pHScrollBar->DoSetVisible(OverflowsHorizontally());
    m_pHScrollBar->SetScrollMaxRange(m_nVirtualWidth);
}

void CDuiPanel::SetVScrollPos(int nPos)
{
    // RepaintViaParent(FALSE) redraws the panel so the content follows the new position.
    m_pVScrollBar->SetScrollCurrentPos(nPos);
    RepaintViaParent(FALSE);
}

int CDuiPanel::GetVScrollPos() const
{
    return m_pVScrollBar->GetScrollCurrentPos();
}

BOOL CDuiPanel::AdjustPointByScroll(CPoint& point)
{
    // A plug-in converts the point itself, and its answer is final.
    if (IDuiPluginPanel* pPlugin = GetPluginPanel())
        return pPlugin->AdjustPoint(point);
    // Without scrolling the point stays as it is, and FALSE tells the caller nothing changed.
    // Otherwise both offsets are added, which turns a screen point into content coordinates.
    if (!m_bEnableScroll || (!OverflowsVertically() && !OverflowsHorizontally()))
        return FALSE;
    point.x += HorizontalOffset();
    point.y += VerticalOffset();
    return TRUE;
}

// ---- layout ------------------------------------------------------------------------------------------

void CDuiPanel::SetRectOnly(const CRect& rc)
{
    // The rectangle is stored before the children are walked, so the bars and GrowExtent both use
    // the new one.
    m_rc = rc;
    if (IDuiPluginPanel* pPlugin = GetPluginPanel())
        pPlugin->SetRect(rc);
    for (CControlBase* pControl : m_vecControl)
    {
        // Each bar spans a full edge and is m_nScrollWidth thick, so where both show they overlap
        // in the corner.
        if (pControl == m_pVScrollBar)
            m_pVScrollBar->SetRect(CRect(rc.right - m_nScrollWidth, rc.top, rc.right, rc.bottom));
        else if (pControl == m_pHScrollBar)
            m_pHScrollBar->SetRect(CRect(rc.left, rc.bottom - m_nScrollWidth, rc.right, rc.bottom));
        else
            GrowExtent(pControl);  // the extent only grows here
    }
    // Visibility and ranges follow from the new size, so enlarging the panel past the content
    // hides a bar.
    UpdateScrollBars();
}

// ---- loading -----------------------------------------------------------------------------------------

CControlBase* CDuiPanel::CreateChildControl(LPCWSTR lpszTag)
{
    // A panel without a window of its own borrows the window of the nearest enclosing "dlg" or
    // "popup" object. It is found by walking up through control parents, capped at 4096 steps.
    HWND hWnd = m_hWnd;
    if (!hWnd)
    {
        CDuiObject* pObject = m_pParent;
        bool bFound = false;
        for (int i = 0; pObject && i < 4096 && !bFound; ++i)
        {
            if (pObject->IsClass(L"dlg") || pObject->IsClass(L"popup"))
            {
                auto* pHost = dynamic_cast<CDuiDialogHost*>(pObject);
                // An enclosing dialog that is not a CDuiDialogHost still counts as found and gives
                // the new child a null window.
                hWnd = pHost ? pHost->GetDialogHwnd() : nullptr;
                bFound = true;
                break;
            }
            auto* pControl = dynamic_cast<CControlBase*>(pObject);
            pObject = pControl ? pControl->GetParent() : nullptr;
        }
        // When the chain ends at a non-control object or the cap is reached, no child is created
        // and LoadChildren skips the element.
        if (!bFound)
            return nullptr;
    }
    return DuiSystem::Instance()->CreateControlFromTag(lpszTag, hWnd, this);
}

int CDuiPanel::NestingDepth() const
{
    int nDepth = 0;
    // Counts every control ancestor, not only panels, up to the first non-control parent. The
    // count stops at kMaxNesting + 1, which is enough for the callers' >= kMaxNesting checks.
    for (CDuiObject* pObject = m_pParent; pObject && nDepth <= kMaxNesting; ++nDepth)
    {
        auto* pControl = dynamic_cast<CControlBase*>(pObject);
        if (!pControl)
            break;
        pObject = pControl->GetParent();
    }
    return nDepth;
}

BOOL CDuiPanel::IsLoadingFile(const CString& strFileKey) const
{
    const CDuiObject* pObject = this;
    // The walk starts at this panel itself and checks the file stack of each panel on the way up,
    // bounded at kMaxNesting + 2 objects.
    for (int i = 0; pObject && i <= kMaxNesting + 1; ++i)
    {
        if (auto* pPanel = dynamic_cast<const CDuiPanel*>(pObject))
        {
            // Each line of the stack is compared exactly with the key. Callers pass the key in
            // lower case, so "A.xml" and "a.xml" meet.
            for (int nStart = 0; nStart < pPanel->m_strLoadingFile.GetLength();)
            {
                int nEnd = pPanel->m_strLoadingFile.Find(L'\n', nStart);
                if (nEnd < 0)
                    nEnd = pPanel->m_strLoadingFile.GetLength();
                if (pPanel->m_strLoadingFile.Mid(nStart, nEnd - nStart) == strFileKey)
                    return TRUE;
                nStart = nEnd + 1;
            }
        }
        auto* pControl = dynamic_cast<const CControlBase*>(pObject);
        pObject = pControl ? pControl->GetParent() : nullptr;
    }
    return FALSE;
}

void CDuiPanel::LoadChildren(const CRect&, pugi::xml_node xmlNode)
{
    // A null node or a panel nested too deep gets no children but is still marked as loaded.
    if (!xmlNode || NestingDepth() >= kMaxNesting)
    {
        m_bInit = TRUE;
        return;
    }
    // The extent is rebuilt from the children of this element only; SetRectOnly can grow it again
    // later.
    m_nVirtualHeight = 0;
    m_nVirtualWidth = 0;
    for (pugi::xml_node xmlChild = xmlNode.first_child(); xmlChild; xmlChild = xmlChild.next_sibling())
    {
        // Comments, text and other non-element nodes are skipped.
        if (xmlChild.type() != pugi::node_element)
            continue;
        CControlBase* pControl = CreateChildControl(xmlChild.name());
        if (!pControl)
            continue;
        // The child reads its own attributes, "pos" among them, before its rectangle is added to
        // the extent.
        pControl->LoadXmlNode(xmlChild);
        // Area and frame children still count toward the extent, though they live in the second
        // list.
        if (pControl->IsClass(L"area") || pControl->IsClass(L"frame"))
            m_vecArea.push_back(pControl);
        else
            m_vecControl.push_back(pControl);
        GrowExtent(pControl);
    }
    UpdateScrollBars();
    m_bInit = TRUE;
}

BOOL CDuiPanel::LoadXmlNode(pugi::xml_node xmlNode)
{
    // A failed attribute pass returns FALSE with no children loaded and m_bInit left as it was.
    if (!CControlBaseFont::LoadXmlNode(xmlNode))
        return FALSE;
    LoadChildren(m_rc, xmlNode);
    return TRUE;
}

BOOL CDuiPanel::LoadXmlFileImpl(const CString& strFileName, BOOL bReport)
{
    CString strKey = strFileName;
    // Lower-casing makes the cycle check ignore case, while m_strXmlFile below keeps the name as
    // given.
    strKey.MakeLower();
    // A file that includes itself, directly or through others, or content nested too deep would
    // recurse without end: refused, and always logged since it is a fault of the skin.
    if (IsLoadingFile(strKey) || NestingDepth() >= kMaxNesting)
    {
        DuiSystem::WriteLog(DUILOG_ERROR, L"CDuiPanel::LoadXmlFile %s failed", strFileName.GetString());
        return FALSE;
    }
    pugi::xml_document doc;
    if (!DuiSystem::Instance()->LoadXmlFile(doc, strFileName))
    {
        if (bReport)
            DuiSystem::WriteLog(DUILOG_ERROR, L"CDuiPanel::LoadXmlFile %s failed", strFileName.GetString());
        return FALSE;
    }
    // Set as soon as the file parses, even when no "div" is found afterwards.
    m_strXmlFile = strFileName;
    pugi::xml_node xmlDiv = doc.child(L"div");
    if (!xmlDiv)
    {
        if (bReport)
            DuiSystem::WriteLog(DUILOG_ERROR, L"CDuiPanel::LoadXmlFile %s failed, not found div node",
                                strFileName.GetString());
        return FALSE;
    }
    // The key is pushed onto this panel's stack while the load runs, so nested loads see it. The
    // previous value comes back afterwards, success or not: loading "b.xml" while "a.xml" is
    // loading gives "a.xml\nb.xml", then "a.xml" again.
    CString strOuter = m_strLoadingFile;
    m_strLoadingFile = strOuter.IsEmpty() ? strKey : strOuter + L"\n" + strKey;
    BOOL bLoaded = LoadXmlNode(xmlDiv);
    m_strLoadingFile = strOuter;
    if (!bLoaded)
    {
        if (bReport)
            DuiSystem::WriteLog(DUILOG_ERROR, L"CDuiPanel::LoadXmlFile %s failed, load div node fail",
                                strFileName.GetString());
        return FALSE;
    }
    return TRUE;
}

BOOL CDuiPanel::LoadXmlFile(const CString& strFileName)
{
    return LoadXmlFileImpl(strFileName, TRUE);
}

// ---- attributes --------------------------------------------------------------------------------------

HRESULT CDuiPanel::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // Only E_FAIL from the base class falls through to the panel's own names; any other result is
    // returned as it is.
    HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    if (strName == L"img-scroll" || strName == L"img-scrollh")
    {
        if (strValue.IsEmpty())
            return E_FAIL;
        // "img-scroll" goes to the vertical bar and "img-scrollh" to the horizontal one. The
        // result is E_FAIL when the bar rejects the image, else 1 while loading and 0 afterwards.
        CControlBase* pBar = strName == L"img-scroll" ? static_cast<CControlBase*>(m_pVScrollBar)
                                                      : static_cast<CControlBase*>(m_pHScrollBar);
        return FAILED(pBar->SetAttribute(L"image", strValue, bLoading)) ? E_FAIL : (bLoading ? 1 : 0);
    }
    if (strName == L"scroll-width")
    {
        // The new width reaches the bars only at the next SetRectOnly.
        m_nScrollWidth = ParseDecimalInt(strValue);
        return 1;
    }
    if (strName == L"left-button-flag")
    {
        m_nLeftButtonFlag = ParseDecimalInt(strValue);
        return 1;
    }
    if (strName == L"xml")
    {
        if (strValue.IsEmpty())
            return E_FAIL;
        // Silent: a missing file or "div" only leaves the panel as it is.
        LoadXmlFileImpl(strValue, FALSE);
        // The result does not depend on whether the file loaded.
        return bLoading ? 1 : 0;
    }
    if (strName == L"plugin")
    {
        if (strValue.IsEmpty())
            return E_FAIL;
        // A failed plug-in load is not reported either.
        LoadPlugin(strValue);
        return bLoading ? 1 : 0;
    }
    if (strName == L"scroll")
    {
        // Any nonzero number enables scrolling; 0 makes drawing, point conversion and the wheel
        // treat the panel as if it did not overflow.
        m_bEnableScroll = ParseDecimalInt(strValue);
        return 1;
    }
    return E_FAIL;
}

// ---- drawing ------------------------------------------------------------------------------------------

int CDuiPanel::OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl)
{
    // A null child is ignored; the result is always 0.
    if (!pControl)
        return 0;
    // bUpdate drops the child's cached picture so it is drawn again.
    if (bUpdate)
        pControl->SetUpdate(FALSE);
    // Only a panel that scrolls draws its children moved, from one content picture; the others draw
    // each child in place, so that only the child's own area has to be composed again.
    const BOOL bScrolls = m_bEnableScroll && (OverflowsVertically() || OverflowsHorizontally());
    int nOffsetV = bScrolls && OverflowsVertically() ? VerticalOffset() : 0;
    int nOffsetH = bScrolls && OverflowsHorizontally() ? HorizontalOffset() : 0;
    CRect rcAll = rcUpdate;
    // Before the children are loaded, no later siblings are added.
    if (m_bInit)
    {
        // Later visible children over the request hold the old pixels under them in their caches.
        auto it = std::find(m_vecControl.begin(), m_vecControl.end(), pControl);
        if (it != m_vecControl.end())
        {
            for (++it; it != m_vecControl.end(); ++it)
            {
                CControlBase* pLater = *it;
                CRect rcLater = pLater->GetRect();
                CRect rcMeet;
                // Each later visible sibling whose rectangle meets the original request is added
                // whole and loses its cache, because it is drawn over the child. The test uses
                // rcUpdate, not the growing union.
                if (pLater->GetVisible() && ::IntersectRect(&rcMeet, &rcLater, &rcUpdate))
                {
                    ::UnionRect(&rcAll, &rcAll, &rcLater);
                    pLater->SetUpdate(FALSE);
                }
            }
        }
    }
    // In a scrolling panel the union is moved from content into screen coordinates, so a child at
    // y 700 with a vertical offset of 300 lands at 400. It is then widened to the whole panel,
    // because DrawChildren copies the visible content back in one piece.
    if (bScrolls)
    {
        // The content picture is copied in one piece.
        rcAll.OffsetRect(-nOffsetH, -nOffsetV);
        ::UnionRect(&rcAll, &rcAll, &m_rc);
    }
    Invalidate(&rcAll, TRUE);
    return 0;
}

BOOL CDuiPanel::DrawChildren(HDC hDC, const CRect& rcUpdate)
{
    BOOL bOverV = OverflowsVertically();
    BOOL bOverH = OverflowsHorizontally();
    // A panel with scrolling off, or whose content fits, draws its children in place through the
    // base class.
    if (!m_bEnableScroll || (!bOverV && !bOverH))
        return CControlBase::DrawChildren(hDC, rcUpdate);

    int nOffsetV = VerticalOffset();
    int nOffsetH = HorizontalOffset();
    // A negative scroll width is treated as 0, so a bar strip never makes the visible area larger
    // than the panel.
    int nBar = std::max(m_nScrollWidth, 0);
    int nVisibleWidth = m_rc.Width() - (bOverV ? nBar : 0);
    int nVisibleHeight = m_rc.Height() - (bOverH ? nBar : 0);
    // The content bitmap is addressed in the target's coordinates.
    long long nBitmapWidth = bOverH ? static_cast<long long>(m_rc.left) + m_nVirtualWidth
                                    : (bOverV ? static_cast<long long>(m_rc.right) - nBar : m_rc.right);
    // For m_rc (10,20,210,220) with content 200 wide and 600 tall, only the vertical bar shows.
    // With 8-pixel bars the visible area is 192 by 200 and the bitmap 202 by 620, reaching from
    // the target's origin to the content's end.
    long long nBitmapHeight = bOverV ? static_cast<long long>(m_rc.top) + m_nVirtualHeight
                                     : (bOverH ? static_cast<long long>(m_rc.bottom) - nBar : m_rc.bottom);

    // Declared before the DC that selects it: the DC puts it back and goes first.
    CBitmap bitmap;
    CMemoryDC memDC;
    // Drawing into the bitmap goes on only when both areas are positive, the bitmap fits int, and
    // the DC and bitmap were created; otherwise only the bars are drawn.
    bool bReady = nVisibleWidth > 0 && nVisibleHeight > 0 && nBitmapWidth > 0 && nBitmapHeight > 0 &&
                  nBitmapWidth <= INT_MAX && nBitmapHeight <= INT_MAX && memDC.CreateCompatibleDC(hDC) &&
                  bitmap.CreateCompatibleBitmap(hDC, static_cast<int>(nBitmapWidth), static_cast<int>(nBitmapHeight));
    if (bReady)
    {
        // What the target already shows in the visible area is copied to where that area sits in
        // the content, so the children are drawn over the panel's own picture.
        memDC.SelectObject(bitmap);
        ::BitBlt(memDC, m_rc.left + nOffsetH, m_rc.top + nOffsetV, nVisibleWidth, nVisibleHeight, hDC, m_rc.left,
                 m_rc.top, SRCCOPY);
        // The update rectangle is moved into content coordinates to match where the children are
        // drawn.
        CRect rcMoved = rcUpdate;
        rcMoved.OffsetRect(nOffsetH, nOffsetV);
        // Only a change of the vertical offset since the last successful scrolled paint counts as
        // scrolled.
        BOOL bScrolled = nOffsetV != m_nVirtualTop;
        for (CControlBase* pControl : m_vecControl)
        {
            // Bars and hidden children are skipped, and the second list is not drawn here.
            if (pControl == m_pVScrollBar || pControl == m_pHScrollBar || !pControl->GetVisible())
                continue;
            // The cache holds the background of the child's old place on the screen.
            if (bScrolled)
                pControl->RepaintViaParent(TRUE);
            pControl->Draw(memDC, rcMoved);
        }
    }
    // The bars are drawn straight onto the target, whatever became of the content.
    m_pVScrollBar->Draw(hDC, m_pVScrollBar->GetRect());
    m_pHScrollBar->Draw(hDC, m_pHScrollBar->GetRect());
    // When the bitmap could not be made, the content stays undrawn and m_nVirtualTop is kept, so
    // the next paint still sees the scroll.
    if (!bReady)
        return TRUE;
    // The visible part is copied back from the current offset. The bar strips lie outside it, so
    // the bars drawn above are not covered.
    m_nVirtualTop = nOffsetV;
    ::BitBlt(hDC, m_rc.left, m_rc.top, nVisibleWidth, nVisibleHeight, memDC, m_rc.left + nOffsetH,
             m_rc.top + nOffsetV, SRCCOPY);
    return TRUE;
}

// ---- visibility, input and messages --------------------------------------------------------------------

void CDuiPanel::DoSetVisible(BOOL bIsVisible)
{
    // The flag is set directly, and every first-list child, bars included, follows.
    m_bIsVisible = bIsVisible;
    for (CControlBase* pControl : m_vecControl)
    {
        // Nested panels and tab controls get their visibility set outright, while every other
        // child is told through SetWindowVisible instead.
        if (pControl->IsClass(L"div") || pControl->IsClass(L"tabctrl"))
            pControl->DoSetVisible(bIsVisible);
        else
            pControl->SetWindowVisible(bIsVisible);
    }
    if (IDuiPluginPanel* pPlugin = GetPluginPanel())
        pPlugin->SetVisible(bIsVisible);
}

void CDuiPanel::DoSetDisable(BOOL bIsDisable)
{
    // Every first-list child, bars included, takes the same disabled state; area children are not
    // touched.
    m_bIsDisable = bIsDisable;
    for (CControlBase* pControl : m_vecControl)
        pControl->DoSetDisable(bIsDisable);
    if (IDuiPluginPanel* pPlugin = GetPluginPanel())
        pPlugin->SetDisable(bIsDisable);
}

BOOL CDuiPanel::CanRespond(UINT nFlags, CPoint point)
{
    // Without a plug-in the panel responds at every point.
    if (IDuiPluginPanel* pPlugin = GetPluginPanel())
        return pPlugin->OnCheckMouseResponse(nFlags, point);
    return TRUE;
}

BOOL CDuiPanel::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Without a plug-in the panel handles no keys.
    if (IDuiPluginPanel* pPlugin = GetPluginPanel())
        return pPlugin->OnKeyDown(nChar, nRepCnt, nFlags);
    return FALSE;
}

BOOL CDuiPanel::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (IDuiPluginPanel* pPlugin = GetPluginPanel())
        return pPlugin->OnLButtonUp(nFlags, point);
    // A drag of the thumb ends even when the button comes up outside the bar.
    if (m_nLeftButtonFlag && m_pVScrollBar->GetButtonState() == 2)
        return m_pVScrollBar->DispatchLButtonUp(nFlags, point);
    return FALSE;
}

BOOL CDuiPanel::OnScroll(BOOL bVertical, UINT nFlags, CPoint point)
{
    // The plug-in is told about the wheel, but its result is ignored and the panel still scrolls
    // itself.
    if (IDuiPluginPanel* pPlugin = GetPluginPanel())
        pPlugin->OnScroll(bVertical, nFlags, point);
    // Content exactly as tall as the panel still passes this check; only shorter content returns
    // FALSE.
    if (!m_bEnableScroll || m_nVirtualHeight < m_rc.Height())
        return FALSE;
    // nFlags 1 moves one row one way, and any other value one row the other way. Only an actual
    // move repaints the panel and the bar, whose cache is dropped first. TRUE is returned even
    // when the bar did not move.
    if (m_pVScrollBar->ScrollRows(nFlags == 1 ? 1 : -1))
    {
        RepaintViaParent(FALSE);
        m_pVScrollBar->SetUpdate(FALSE);
        m_pVScrollBar->RepaintViaParent(TRUE);
    }
    return TRUE;
}

LRESULT CDuiPanel::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Messages from children and those sent to the panel itself take the same path.
    return RunAction(uID, uMsg, wParam, lParam);
}

LRESULT CDuiPanel::RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Only the first list is searched, so ids 1 and 2 reach the bars and area children are never
    // matched. Among duplicate ids the earliest child wins.
    for (CControlBase* pControl : m_vecControl)
    {
        if (pControl->GetID() == uID)
            return pControl->RunAction(uID, uMsg, wParam, lParam);
    }
    if (IDuiPluginPanel* pPlugin = GetPluginPanel())
        return pPlugin->OnControlMessage(uID, uMsg, wParam, lParam);
    return CControlBaseFont::RunAction(uID, uMsg, wParam, lParam);
}

// ---- the plug-in's share of drawing, focus, input and ticks ----------------------------------------------

void CDuiPanel::DrawControl(HDC hDC, const CRect& rcUpdate)
{
    // With a plug-in the base class's drawing is skipped, not added to.
    if (IDuiPluginPanel* pPlugin = GetPluginPanel())
        pPlugin->DrawControl(hDC, rcUpdate);
    else
        CControlBaseFont::DrawControl(hDC, rcUpdate);
}

void CDuiPanel::SetUpdate(BOOL bUpdate, COLORREF clr)
{
    // Unlike the other hooks, both the base class and the plug-in are updated.
    CControlBaseFont::SetUpdate(bUpdate, clr);
    if (IDuiPluginPanel* pPlugin = GetPluginPanel())
        pPlugin->SetUpdate(bUpdate, clr);
}

BOOL CDuiPanel::ChangeFocus(BOOL bFocus)
{
    // The plug-in's answer replaces the base class's focus handling.
    if (IDuiPluginPanel* pPlugin = GetPluginPanel())
        return pPlugin->SetFocus(bFocus);
    return CControlBaseFont::ChangeFocus(bFocus);
}

BOOL CDuiPanel::OnMouseMove(UINT nFlags, CPoint point)
{
    if (IDuiPluginPanel* pPlugin = GetPluginPanel())
        return pPlugin->OnMouseMove(nFlags, point);
    return CControlBaseFont::OnMouseMove(nFlags, point);
}

BOOL CDuiPanel::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (IDuiPluginPanel* pPlugin = GetPluginPanel())
        return pPlugin->OnLButtonDown(nFlags, point);
    return CControlBaseFont::OnLButtonDown(nFlags, point);
}

BOOL CDuiPanel::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (IDuiPluginPanel* pPlugin = GetPluginPanel())
        return pPlugin->OnLButtonDblClk(nFlags, point);
    return CControlBaseFont::OnLButtonDblClk(nFlags, point);
}

BOOL CDuiPanel::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (IDuiPluginPanel* pPlugin = GetPluginPanel())
        return pPlugin->OnRButtonDown(nFlags, point);
    return CControlBaseFont::OnRButtonDown(nFlags, point);
}

BOOL CDuiPanel::OnRButtonUp(UINT nFlags, CPoint point)
{
    if (IDuiPluginPanel* pPlugin = GetPluginPanel())
        return pPlugin->OnRButtonUp(nFlags, point);
    return CControlBaseFont::OnRButtonUp(nFlags, point);
}

BOOL CDuiPanel::OnRButtonDblClk(UINT nFlags, CPoint point)
{
    if (IDuiPluginPanel* pPlugin = GetPluginPanel())
        return pPlugin->OnRButtonDblClk(nFlags, point);
    return CControlBaseFont::OnRButtonDblClk(nFlags, point);
}

BOOL CDuiPanel::OnTimerTick()
{
    // The plug-in receives a timer call with id 0 and an empty name on every tick.
    if (IDuiPluginPanel* pPlugin = GetPluginPanel())
        return pPlugin->OnTimer(0, CString());
    return CControlBaseFont::OnTimerTick();
}
