/*
 * Implements the base of the UI control tree. Each control keeps a parent link and owns its
 * children in two lists, m_vecControl and m_vecArea, deleting both when it is destroyed. Upward
 * walks along parent and owner links find the host dialog, popup window or plugin panel, bounded
 * against loops. Repaint requests go through the parent's OnControlUpdate or the host. Attribute
 * parsing maps markup names onto fields, layout strings, cursors and message flags. Drawing
 * helpers keep per-control memory DCs as caches. Most input and drawing virtuals here return FALSE
 * or do nothing, for subclasses to override.
 */
#include "framework/ControlBase.h"

#include <algorithm>
#include <atomic>

#include "framework/DlgPopup.h"
#include "framework/DuiDialogHost.h"
#include "framework/DuiSystem.h"
#include "framework/PluginPanelBase.h"

namespace {

// Process-wide control counter, separate from the object counter: 1000 upward, and once the next
// value would pass 20000 it restarts at 10000.
std::atomic<UINT> g_nextControlId{1000};

// compare_exchange_weak reloads id when another thread got in first, so the loop retries with the
// fresh value. Example: at 19999 it returns 19999 and stores 20000; the next call returns 20000
// and stores 10000, since 20001 passes 20000.
UINT TakeControlId()
{
    UINT id = g_nextControlId.load();
    for (;;)
    {
        UINT next = id + 1 > 20000 ? 10000 : id + 1;
        if (g_nextControlId.compare_exchange_weak(id, next))
            return id;
    }
}

LONG AddClamped(LONG a, int b)
{
    // The sum is taken in long long so it cannot overflow before clamping. For example, a left of
    // INT_MAX - 5 plus 10 gives INT_MAX.
    long long v = static_cast<long long>(a) + b;
    return static_cast<LONG>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

HRESULT LoadingResult(BOOL bLoading)
{
    // SetAttribute uses E_FAIL for "not handled here", so a handled attribute returns 1 while
    // loading and 0 otherwise.
    return bLoading ? 1 : 0;
}

struct CursorName
{
    const wchar_t* pszName;
    LPCWSTR idc;
};

// Markup cursor names paired with system cursor ids. LoadCursorW with a null instance loads them
// as system cursors.
const CursorName kCursors[] = {
    {L"arrow", IDC_ARROW},
    {L"wait", IDC_WAIT},
    {L"cross", IDC_CROSS},
    {L"sizewe", IDC_SIZEWE},
    {L"sizens", IDC_SIZENS},
    {L"hand", IDC_HAND},
    {L"help", IDC_HELP},
};

}  // namespace

CControlBase::CControlBase(HWND hWnd, CDuiObject* pParent)
    : m_pParent(pParent),
      m_hWnd(hWnd)
{
    // Only this constructor takes a number from the shared counter. The other one uses the ID it
    // is given.
    m_uID = TakeControlId();
}

CControlBase::CControlBase(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc,
                           BOOL bIsVisible, BOOL bIsDisable, BOOL bRresponse)
    : m_pParent(pParent),
      m_hWnd(hWnd),
      m_bIsVisible(bIsVisible),
      m_bSubShow(bIsVisible),
      m_bIsDisable(bIsDisable),
      m_bRresponse(bRresponse),
      m_bDuiMsgKeyDown(TRUE)
{
    // This constructor also starts m_bSubShow equal to visibility and enables the key-down message
    // flag.
    m_uID = uControlID;
    m_rc = rc;
}

CControlBase::~CControlBase()
{
    // The menus and lists this control opened hold a plain link to it: they let go of it and close
    // (a handler may delete the very button whose menu is running it).
    CDlgPopup::DetachOwner(this);
    // Each child's destructor deletes its own children, so the whole subtree goes. m_pControl is
    // cleared because it may have pointed into it.
    for (CControlBase* pControl : m_vecControl)
        delete pControl;
    m_vecControl.clear();
    for (CControlBase* pControl : m_vecArea)
        delete pControl;
    m_vecArea.clear();
    m_pControl = nullptr;
}

// The value the next TakeControlId call would return, unless another call takes it first. Nothing
// is consumed.
UINT CControlBase::PeekNextControlId()
{
    return g_nextControlId.load();
}

// ---- tree ---------------------------------------------------------------------------------------

namespace {

// Bound on upward walks, so that a parent or owner link that loops back cannot hang the window.
const int kMaxWalk = 4096;

}  // namespace

// A "dlg" ends the walk. A "popup" either ends it with null or, when bThroughPopups is set,
// continues from the popup's owner object. Any object that is not a control ends the walk with
// null.
CDuiDialogHost* CControlBase::FindHostDialog(BOOL bThroughPopups) const
{
    CDuiObject* pObject = m_pParent;
    for (int i = 0; pObject && i < kMaxWalk; ++i)
    {
        if (pObject->IsClass(L"dlg"))
            return dynamic_cast<CDuiDialogHost*>(pObject);
        if (pObject->IsClass(L"popup"))
        {
            if (!bThroughPopups)
                return nullptr;
            auto* pPopup = dynamic_cast<CDuiDialogHost*>(pObject);
            pObject = pPopup ? pPopup->GetOwnerObject() : nullptr;
            continue;
        }
        auto* pControl = dynamic_cast<CControlBase*>(pObject);
        pObject = pControl ? pControl->GetParent() : nullptr;
    }
    return nullptr;
}

CPluginPanelBase* CControlBase::FindPluginPanel() const
{
    // Starts at the control itself. Host windows are crossed through their owner object, and the
    // first "div" that reports an outer plugin panel wins.
    const CDuiObject* pObject = this;
    for (int i = 0; pObject && i < kMaxWalk; ++i)
    {
        if (auto* pHost = dynamic_cast<const CDuiDialogHost*>(pObject))
        {
            pObject = pHost->GetOwnerObject();
            continue;
        }
        auto* pControl = dynamic_cast<const CControlBase*>(pObject);
        if (!pControl)
            return nullptr;
        if (pControl->IsClass(L"div"))
        {
            if (CPluginPanelBase* pPlugin = pControl->GetOuterPluginPanel())
                return pPlugin;
        }
        pObject = pControl->GetParent();
    }
    return nullptr;
}

IDuiHostWnd* CControlBase::FindPluginHostWnd() const
{
    CPluginPanelBase* pPlugin = FindPluginPanel();
    return pPlugin ? pPlugin->GetDuiHostWnd() : nullptr;
}

CDuiDialogHost* CControlBase::FindHostWindow() const
{
    CDuiObject* pObject = m_pParent;
    for (int i = 0; pObject && i < kMaxWalk; ++i)
    {
        // Unlike FindHostDialog, the nearest popup counts as a host here too, so ForgetSubtree and
        // IsVisible-style walks stop at either kind of window.
        if (pObject->IsClass(L"dlg") || pObject->IsClass(L"popup"))
            return dynamic_cast<CDuiDialogHost*>(pObject);
        auto* pControl = dynamic_cast<CControlBase*>(pObject);
        pObject = pControl ? pControl->GetParent() : nullptr;
    }
    return nullptr;
}

CControlBase* CControlBase::FindControl(const CString& strName)
{
    // Depth-first, m_vecControl before m_vecArea, and each child is checked before its own
    // subtree. With duplicate names, the first in that order is returned.
    for (const std::vector<CControlBase*>* pList : {&m_vecControl, &m_vecArea})
    {
        for (CControlBase* pControl : *pList)
        {
            if (pControl->GetName() == strName)
                return pControl;
            if (CControlBase* pFound = pControl->FindControl(strName))
                return pFound;
        }
    }
    return nullptr;
}

CControlBase* CControlBase::FindControlById(UINT uID)
{
    for (const std::vector<CControlBase*>* pList : {&m_vecControl, &m_vecArea})
    {
        for (CControlBase* pControl : *pList)
        {
            if (pControl->GetID() == uID)
                return pControl;
            if (CControlBase* pFound = pControl->FindControlById(uID))
                return pFound;
        }
    }
    return nullptr;
}

void CControlBase::ForgetSubtree(CControlBase* pControl)
{
    // Must run before the subtree is deleted, because it reads every child list. Without a host
    // window, only this control's m_pControl is cleared.
    if (m_pControl == pControl)
        m_pControl = nullptr;
    CDuiDialogHost* pHost = FindHostWindow();
    if (!pHost)
        return;
    // The window's focus and hover controls may lie anywhere inside the removed subtree.
    std::vector<CControlBase*> pending{pControl};
    // An explicit stack visits every control of the subtree, in both lists, without recursion.
    while (!pending.empty())
    {
        CControlBase* pNext = pending.back();
        pending.pop_back();
        pHost->ForgetControl(pNext);
        pending.insert(pending.end(), pNext->m_vecControl.begin(), pNext->m_vecControl.end());
        pending.insert(pending.end(), pNext->m_vecArea.begin(), pNext->m_vecArea.end());
    }
}

void CControlBase::DestroyChild(CControlBase* pControl)
{
    ForgetSubtree(pControl);
    delete pControl;
}

BOOL CControlBase::RemoveControl(CControlBase* pControl)
{
    // Only m_vecControl is searched, so area children cannot be removed through this.
    auto it = std::find(m_vecControl.begin(), m_vecControl.end(), pControl);
    if (it == m_vecControl.end())
        return FALSE;
    // Erased from the list before deletion, so the list never holds a freed pointer.
    m_vecControl.erase(it);
    DestroyChild(pControl);
    return TRUE;
}

BOOL CControlBase::RemoveControlByName(UINT uID, const CString& strName)
{
    for (CControlBase* pControl : m_vecControl)
    {
        // The first matching child is removed and the search stops there.
        if (pControl->MatchesIdOrName(uID, strName))
            return RemoveControl(pControl);
    }
    return FALSE;
}

void CControlBase::AddControl(CControlBase* pControl)
{
    // The control takes ownership: it will be deleted with this control. A null pointer is
    // ignored.
    if (pControl)
        m_vecControl.push_back(pControl);
}

void CControlBase::RemoveControlsOfClass(const CString& strClass)
{
    // Walks backwards, so erasing index i never shifts an index still to be visited.
    for (size_t i = m_vecControl.size(); i-- > 0;)
    {
        if (m_vecControl[i]->IsClass(strClass))
            RemoveControl(m_vecControl[i]);
    }
}

void CControlBase::RemoveAllControls()
{
    for (size_t i = m_vecControl.size(); i-- > 0;)
        RemoveControl(m_vecControl[i]);
}

// ---- state and repaint --------------------------------------------------------------------------

void CControlBase::SetVisible(BOOL bIsVisible)
{
    DoSetVisible(bIsVisible);
    // Both an appearing and a vanishing control need their area redrawn. A control that is not in
    // a tree yet (a page titles its cells before placing them) has nobody to ask.
    if (m_pParent)
        m_pParent->OnControlUpdate(m_rc, TRUE, this);
}

void CControlBase::SetDisable(BOOL bIsDisable)
{
    // Compared as booleans, so TRUE and any other non-zero value count as the same. An unchanged
    // state neither updates nor repaints.
    if ((m_bIsDisable != FALSE) == (bIsDisable != FALSE))
        return;
    DoSetDisable(bIsDisable);
    if (m_bIsVisible && m_pParent)
        m_pParent->OnControlUpdate(m_rc, TRUE, this);
}

void CControlBase::RepaintViaParent(BOOL bUpdate, BOOL bForce)
{
    // bForce asks for the area of a hidden control too, for example the place it has just left.
    if ((m_bIsVisible || bForce) && m_pParent)
        m_pParent->OnControlUpdate(m_rc, bUpdate, this);
}

BOOL CControlBase::IsFocusControl() const
{
    // Popups are not crossed, so a control inside a popup is never reported as the dialog's focus.
    CDuiDialogHost* pHost = FindHostDialog(FALSE);
    return (pHost && pHost->GetFocusControl() == this) ? TRUE : FALSE;
}

void CControlBase::TestMainThread() const
{
    if (CDuiDialogHost* pHost = FindHostDialog(TRUE))
        pHost->TestMainThread();
}

HWND CControlBase::GetHostHwnd() const
{
    // The dialog's window comes first, then the plugin panel's host window, then null.
    if (CDuiDialogHost* pHost = FindHostDialog(TRUE))
        return pHost->GetDialogHwnd();
    CPluginPanelBase* pPlugin = FindPluginPanel();
    return pPlugin ? pPlugin->GetHostHwnd() : nullptr;
}

void CControlBase::ClientToScreenPoint(CPoint& point) const
{
    if (HWND hWnd = GetHostHwnd())
        ::ClientToScreen(hWnd, &point);
}

BOOL CControlBase::TickAll()
{
    // Every child is ticked even after one reports TRUE. The result is TRUE when any control in
    // m_vecControl's subtree wants it.
    BOOL bAny = OnTimerTick();
    for (CControlBase* pControl : m_vecControl)
    {
        if (pControl->TickAll())
            bAny = TRUE;
    }
    return bAny;
}

// ---- virtual operations with base behaviour ------------------------------------------------------

void CControlBase::DrawControl(HDC, const CRect&) {}

BOOL CControlBase::DrawChildren(HDC hDC, const CRect& rcUpdate)
{
    for (CControlBase* pControl : m_vecControl)
    {
        // Hidden children are skipped here; Draw also skips any child whose rectangle misses the
        // update area.
        if (pControl->GetVisible())
            pControl->Draw(hDC, rcUpdate);
    }
    return TRUE;
}

BOOL CControlBase::PtInInnerArea(CPoint)
{
    return FALSE;
}

void CControlBase::SetUpdate(BOOL bUpdate, COLORREF clr)
{
    m_bUpdate = bUpdate;
    // The second list too: areas and frames hold the old background in their caches as well.
    for (CControlBase* pControl : m_vecControl)
        pControl->SetUpdate(bUpdate, clr);
    for (CControlBase* pControl : m_vecArea)
        pControl->SetUpdate(bUpdate, clr);
}

void CControlBase::SetRectOnly(const CRect& rc)
{
    m_rc = rc;
}

void CControlBase::SetRect(const CRect& rc)
{
    // The old and new rectangles are joined so both the vacated and the new area repaint. Example:
    // moving (0,0,10,10) to (20,0,30,10) repaints (0,0,30,10).
    CRect rcAll;
    ::UnionRect(&rcAll, &m_rc, &rc);
    SetRectOnly(rc);
    if (m_bIsVisible && m_pParent)
        m_pParent->OnControlUpdate(rcAll, TRUE, this);
}

void CControlBase::ReapplyPos()
{
    // The stored position is parsed again against the parent's current rectangle. Recursion covers
    // m_vecControl only.
    if (!m_strPos.IsEmpty())
        ApplyPos(m_strPos, FALSE);
    for (CControlBase* pControl : m_vecControl)
        pControl->ReapplyPos();
}

void CControlBase::Invalidate(const RECT* pRect, BOOL bErase)
{
    // A dialog keeps the picture it composed between paints, so the request goes through it: it has
    // to learn which part to compose again. A popup composes everything on each paint; it, and a
    // control outside any dialog, only needs its window invalidated (a null window handle would
    // repaint every window of the desktop).
    CDuiDialogHost* pHost = FindHostDialog(FALSE);
    // A control with its own window, different from the dialog's, is invalidated through that
    // window instead.
    if (pHost && (!m_hWnd || m_hWnd == pHost->GetDialogHwnd()))
    {
        pHost->InvalidateArea(pRect, bErase);
        return;
    }
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, pRect, bErase);
}

void CControlBase::DoSetVisible(BOOL bIsVisible)
{
    m_bIsVisible = bIsVisible;
}

void CControlBase::SetSubShow(BOOL bSubShow)
{
    m_bSubShow = bSubShow;
}

BOOL CControlBase::IsVisibleEffective() const
{
    if (!m_bIsVisible)
        return FALSE;
    // The walk stops at a window or at a parent that is not a control. Up to there, every ancestor
    // must be visible.
    if (!m_pParent || m_pParent->IsClass(L"dlg") || m_pParent->IsClass(L"popup"))
        return m_bIsVisible;
    auto* pParent = dynamic_cast<CControlBase*>(m_pParent);
    return pParent ? pParent->IsVisibleEffective() : m_bIsVisible;
}

void CControlBase::SetWindowVisible(BOOL) {}

void CControlBase::DoSetDisable(BOOL bIsDisable)
{
    m_bIsDisable = bIsDisable;
}

BOOL CControlBase::PtInControl(CPoint point) const
{
    // Hidden controls are never hit.
    return (m_bIsVisible && m_rc.PtInRect(point)) ? TRUE : FALSE;
}

BOOL CControlBase::FocusHostWindow()
{
    HWND hWnd = GetHostHwnd();
    if (!hWnd)
        return FALSE;
    ::SetFocus(hWnd);
    return TRUE;
}

BOOL CControlBase::ChangeFocus(BOOL)
{
    return FALSE;
}

BOOL CControlBase::AdjustPointByScroll(CPoint&)
{
    return FALSE;
}

BOOL CControlBase::CanRespond(UINT, CPoint)
{
    return TRUE;
}

BOOL CControlBase::OnMouseMove(UINT, CPoint)
{
    return FALSE;
}

BOOL CControlBase::SetCursorAt(UINT, CPoint point)
{
    // The cursor applies only inside the control's own rectangle, and only when a "cursor"
    // attribute has loaded one.
    if (!m_hCursor || !m_rc.PtInRect(point))
        return FALSE;
    ::SetCursor(m_hCursor);
    return TRUE;
}

BOOL CControlBase::OnLButtonDown(UINT, CPoint)
{
    return FALSE;
}

BOOL CControlBase::OnLButtonUp(UINT, CPoint)
{
    return FALSE;
}

BOOL CControlBase::OnLButtonDblClk(UINT, CPoint)
{
    return FALSE;
}

BOOL CControlBase::OnScroll(BOOL, UINT, CPoint)
{
    return FALSE;
}

BOOL CControlBase::OnRButtonDown(UINT, CPoint)
{
    return FALSE;
}

BOOL CControlBase::OnRButtonUp(UINT, CPoint)
{
    return FALSE;
}

BOOL CControlBase::OnRButtonDblClk(UINT, CPoint)
{
    return FALSE;
}

BOOL CControlBase::OnTimerTick()
{
    return FALSE;
}

// ---- drawing --------------------------------------------------------------------------------------

void CControlBase::Draw(HDC hDC, const CRect& rcUpdate)
{
    CRect rcMeet;
    // Drawing order is the control itself, then its areas, then its children, so children paint
    // over both.
    if (!m_bIsVisible || !::IntersectRect(&rcMeet, &m_rc, &rcUpdate))
        return;
    DrawControl(hDC, rcUpdate);
    for (CControlBase* pArea : m_vecArea)
        pArea->Draw(hDC, rcUpdate);
    DrawChildren(hDC, rcUpdate);
}

BOOL CControlBase::PrepareMemoryDC(HDC hDC, int nWidth, int nHeight)
{
    if (nWidth <= 0 || nHeight <= 0)
    {
        m_bUpdate = FALSE;
        return FALSE;
    }
    // A cache of the same size is kept with its contents. A non-positive size marks the cache
    // invalid and fails.
    if (!m_memDC.IsNull() && m_sizeDC.cx == nWidth && m_sizeDC.cy == nHeight)
    {
        m_bUpdate = TRUE;
        return TRUE;
    }
    // The DC lets go of the bitmap before the bitmap is deleted.
    m_bUpdate = FALSE;
    m_memDC.DeleteDC();
    m_bitmap.DeleteObject();
    m_sizeDC = CSize(0, 0);
    if (!m_memDC.CreateCompatibleDC(hDC))
        return FALSE;
    if (!m_bitmap.CreateCompatibleBitmap(hDC, nWidth, nHeight))
    {
        m_memDC.DeleteDC();
        return FALSE;
    }
    m_memDC.SelectObject(m_bitmap);
    m_sizeDC = CSize(nWidth, nHeight);
    m_bUpdate = TRUE;
    return TRUE;
}

BOOL CControlBase::PrepareSecondMemoryDC(HDC hDC, int nWidth, int nHeight)
{
    // The requested size is recorded even when creation fails. The second DC is always made
    // afresh.
    m_sizeDC2 = CSize(nWidth, nHeight);
    m_memDC2.DeleteDC();
    m_bitmap2.DeleteObject();
    if (nWidth <= 0 || nHeight <= 0 || !m_memDC2.CreateCompatibleDC(hDC))
        return FALSE;
    if (!m_bitmap2.CreateCompatibleBitmap(hDC, nWidth, nHeight))
    {
        m_memDC2.DeleteDC();
        return FALSE;
    }
    m_memDC2.SelectObject(m_bitmap2);
    return TRUE;
}

BOOL CControlBase::BeginCacheRender(HDC hDC, int nCacheWidth, int nCacheHeight)
{
    // A valid cache of another size belongs to an earlier rectangle: render again.
    if (m_bUpdate && !m_memDC.IsNull() && m_sizeDC.cx == nCacheWidth && m_sizeDC.cy == nCacheHeight)
        return FALSE;
    return PrepareMemoryDC(hDC, nCacheWidth, nCacheHeight);
}

void CControlBase::CopyBackgroundToCache(HDC hDC, int xCache)
{
    // xCache is the horizontal offset inside the cache at which the background under the control's
    // rectangle is stored.
    if (m_memDC.IsNull())
        return;
    ::BitBlt(m_memDC, xCache, 0, m_rc.Width(), m_rc.Height(), hDC, m_rc.left, m_rc.top, SRCCOPY);
}

void CControlBase::CopyCacheToDest(HDC hDC, int xCache)
{
    // Nothing is copied from a cache that is invalid, missing or empty.
    if (!m_bUpdate || m_memDC.IsNull() || m_rc.Width() <= 0 || m_rc.Height() <= 0)
        return;
    ::BitBlt(hDC, m_rc.left, m_rc.top, m_rc.Width(), m_rc.Height(), m_memDC, xCache, 0, SRCCOPY);
}

// ---- layout ---------------------------------------------------------------------------------------

HRESULT CControlBase::ApplyPos(const CString& strPos, BOOL bLoading)
{
    // An empty position is refused, and any earlier m_strPos is kept.
    if (strPos.IsEmpty())
        return E_FAIL;
    m_strPos = strPos;
    PosList list;
    ParsePosList(m_strPos, list);
    // Positions are relative to the parent's rectangle, or to an empty one at the origin when
    // there is no parent. The rectangle changes only when ApplyPosList succeeds, yet the result
    // code still reports success.
    CRect rcRef = m_pParent ? m_pParent->GetRect() : CRect(0, 0, 0, 0);
    CRect rc = m_rc;
    if (ApplyPosList(list, rcRef, m_nWidth, m_nHeight, rc))
        SetRect(rc);
    return LoadingResult(bLoading);
}

BOOL CControlBase::ApplyPosInRect(const CRect& rcRef)
{
    // The same as ApplyPos, but against a rectangle the caller gives, and it reports whether the
    // rectangle changed.
    if (m_strPos.IsEmpty())
        return FALSE;
    PosList list;
    ParsePosList(m_strPos, list);
    CRect rc = m_rc;
    if (!ApplyPosList(list, rcRef, m_nWidth, m_nHeight, rc))
        return FALSE;
    SetRect(rc);
    return TRUE;
}

HRESULT CControlBase::SetMenuPosition(const CString& strMenuPos, BOOL bLoading)
{
    if (strMenuPos.IsEmpty())
        return E_FAIL;
    // Only the parsed list is kept; the menu position string itself is not stored.
    ParsePosList(strMenuPos, m_menuPos);
    return LoadingResult(bLoading);
}

// ---- attributes -----------------------------------------------------------------------------------

HRESULT CControlBase::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CDuiObject::SetAttribute(strName, strValue, bLoading);
    // Anything other than E_FAIL means the base class handled the name.
    if (hr != E_FAIL)
        return hr;

    if (strName == L"show")
    {
        // Sets the field directly, without the repaint SetVisible asks for.
        m_bIsVisible = ParseBoolValue(strValue);
        return 0;
    }
    if (strName == L"sub-show")
    {
        m_bSubShow = ParseBoolValue(strValue);
        return 0;
    }
    if (strName == L"disable")
    {
        if (strValue.IsEmpty())
            return E_FAIL;
        // Integer only: "true" does not disable.
        DoSetDisable(ParseDecimalInt(strValue) > 0);
        return LoadingResult(bLoading);
    }
    if (strName == L"response")
    {
        m_bRresponse = ParseBoolValue(strValue);
        return 0;
    }
    if (strName == L"tabstop")
    {
        m_bTabStop = ParseBoolValue(strValue);
        return 0;
    }
    if (strName == L"pos")
        return ApplyPos(strValue, bLoading);
    if (strName == L"width" || strName == L"height")
    {
        if (strValue.IsEmpty())
            return E_FAIL;
        // Example: a left of 10 with width "50" gives a right of 60. m_nWidth and m_nHeight are
        // later passed to ApplyPosList.
        int nValue = ParseDecimalInt(strValue);
        CRect rc = m_rc;
        if (strName == L"width")
        {
            m_nWidth = nValue;
            rc.right = AddClamped(rc.left, nValue);
        }
        else
        {
            m_nHeight = nValue;
            rc.bottom = AddClamped(rc.top, nValue);
        }
        SetRect(rc);
        return LoadingResult(bLoading);
    }
    if (strName == L"menupos")
        return SetMenuPosition(strValue, bLoading);
    if (strName == L"action")
    {
        m_strAction = strValue;
        ExpandStringRefs(m_strAction);
        return 1;
    }
    if (strName == L"taskmsg")
    {
        m_nTaskMsg = ParseDecimalInt(strValue);
        return 0;
    }
    if (strName == L"img-ecm")
    {
        m_nImageUseECM = ParseDecimalInt(strValue);
        return 0;
    }
    if (strName == L"tip")
    {
        m_strTooltip = strValue;
        ExpandStringRefs(m_strTooltip);
        return 1;
    }
    if (strName == L"tip-width")
    {
        m_nTipWidth = ParseDecimalInt(strValue);
        return 0;
    }
    if (strName == L"process-msg")
    {
        m_nProcessMsg = ParseDecimalInt(strValue);
        return 1;
    }
    if (strName == L"shortcut")
    {
        if (strValue.IsEmpty())
            return E_FAIL;
        ParseHotKey(strValue, m_nShortcutKey, m_nShortcutFlag);
        return LoadingResult(bLoading);
    }
    if (strName == L"cursor")
    {
        if (strValue.IsEmpty())
            return E_FAIL;
        // An unknown name leaves m_hCursor as it was and still returns the success code.
        for (const CursorName& cursor : kCursors)
        {
            if (strValue == cursor.pszName)
            {
                m_hCursor = ::LoadCursorW(nullptr, cursor.idc);
                break;
            }
        }
        return LoadingResult(bLoading);
    }
    if (strName == L"duimsg")
    {
        if (strValue.IsEmpty())
            return E_FAIL;
        // Pieces are taken as written between the bars; one with blanks around it enables nothing.
        int nStart = 0;
        for (;;)
        {
            // Example: "mousemove|keydown" (17 characters) finds the bar at 9, takes Mid(0,9) =
            // "mousemove", then from 10 takes the remaining 7 = "keydown". An empty piece, as in
            // "a||b", enables nothing.
            int nBar = strValue.Find(L'|', nStart);
            EnableDuiMsg(strValue.Mid(nStart, (nBar < 0 ? strValue.GetLength() : nBar) - nStart));
            if (nBar < 0)
                break;
            nStart = nBar + 1;
        }
        return LoadingResult(bLoading);
    }
    return E_FAIL;
}

BOOL CControlBase::EnableDuiMsg(const CString& strDuiMsg)
{
    struct Flag
    {
        const wchar_t* pszName;
        BOOL CControlBase::*pFlag;
    };
    // Pointer-to-member table: a matching name sets that flag. Flags are only ever set here, never
    // cleared, and an unknown name returns FALSE.
    static const Flag kFlags[] = {
        {L"mousemove", &CControlBase::m_bDuiMsgMouseMove},
        {L"mouseldown", &CControlBase::m_bDuiMsgMouseLDown},
        {L"mouselup", &CControlBase::m_bDuiMsgMouseLUp},
        {L"mouseldblclk", &CControlBase::m_bDuiMsgMouseLDblClk},
        {L"mouserdown", &CControlBase::m_bDuiMsgMouseRDown},
        {L"mouserup", &CControlBase::m_bDuiMsgMouseRUp},
        {L"mouserdblclk", &CControlBase::m_bDuiMsgMouseRDblClk},
        {L"keydown", &CControlBase::m_bDuiMsgKeyDown},
    };
    for (const Flag& flag : kFlags)
    {
        if (strDuiMsg == flag.pszName)
        {
            this->*flag.pFlag = TRUE;
            return TRUE;
        }
    }
    return FALSE;
}
