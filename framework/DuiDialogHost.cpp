/*
 * Holds the focus, hover and tool-tip owner state that dialogs and popups share, and the helpers
 * both use over their control lists: searches by id or name, marking later overlapping controls
 * stale, tab-stop search, wheel dispatch and a table of integer attributes. The move, show and
 * disable wrappers change a control and then call RefreshHover, so the hover control follows the
 * new layout. Their id overloads rely on a deriving window's FindControlById, since the base finds
 * nothing.
 */
#include "framework/DuiDialogHost.h"

#include "framework/ControlBase.h"
#include "framework/DlgPopup.h"
#include "framework/DuiSystem.h"
#include "framework/ValueGrammar.h"

CDuiDialogHost::CDuiDialogHost() : m_dwThreadId(::GetCurrentThreadId()) {}

CDuiDialogHost::~CDuiDialogHost()
{
    // A popup this window opened (a tray menu, a sub-popup) may outlive it for a moment.
    CDlgPopup::DetachOwner(this);
}

void CDuiDialogHost::SetFocusControl(CControlBase* pControl)
{
    // Without this check a repeated call would give the same control ChangeFocus(FALSE) and then
    // ChangeFocus(TRUE).
    if (pControl == m_pFocusControl)
        return;
    CControlBase* pOld = m_pFocusControl;
    // The member changes before either callback runs, so a control that asks the window for its
    // focus control during ChangeFocus already sees the new one.
    m_pFocusControl = pControl;
    if (pOld)
        pOld->ChangeFocus(FALSE);
    if (pControl)
        pControl->ChangeFocus(TRUE);
}

void CDuiDialogHost::InvalidateArea(const RECT* pRect, BOOL bErase)
{
    // A null window handle would repaint every window of the desktop.
    if (HWND hWnd = GetDialogHwnd())
        ::InvalidateRect(hWnd, pRect, bErase);
}

void CDuiDialogHost::ForgetControl(CControlBase* pControl)
{
    if (!pControl)
        return;
    // Only these two pointers refer to controls; the tool-tip owner is kept as an id and stays.
    if (m_pFocusControl == pControl)
        m_pFocusControl = nullptr;
    if (m_pHoverControl == pControl)
        m_pHoverControl = nullptr;
}

void CDuiDialogHost::TestMainThread() const
{
    // Only logs; the call that follows still runs on the wrong thread.
    if (::GetCurrentThreadId() != m_dwThreadId)
        DuiSystem::WriteLog(DUILOG_ERROR, L"TestMainThread failed");
}

BOOL CDuiDialogHost::CreatePopupWindow(HWND, const CRect&, UINT)
{
    return FALSE;
}

CControlBase* CDuiDialogHost::FindControlById(UINT) const
{
    return nullptr;
}

CControlBase* CDuiDialogHost::MoveControl(CControlBase* pControl, const CRect& rc)
{
    if (!pControl)
        return nullptr;
    pControl->SetRect(rc);
    RefreshHover();
    return pControl;
}

CControlBase* CDuiDialogHost::MoveControl(UINT uControlID, const CRect& rc)
{
    return MoveControl(FindControlById(uControlID), rc);
}

CControlBase* CDuiDialogHost::ShowControl(CControlBase* pControl, BOOL bVisible)
{
    if (!pControl)
        return nullptr;
    pControl->SetVisible(bVisible);
    RefreshHover();
    return pControl;
}

CControlBase* CDuiDialogHost::ShowControl(UINT uControlID, BOOL bVisible)
{
    return ShowControl(FindControlById(uControlID), bVisible);
}

CControlBase* CDuiDialogHost::DisableControl(CControlBase* pControl, BOOL bDisable)
{
    if (!pControl)
        return nullptr;
    pControl->SetDisable(bDisable);
    RefreshHover();
    return pControl;
}

CControlBase* CDuiDialogHost::DisableControl(UINT uControlID, BOOL bDisable)
{
    return DisableControl(FindControlById(uControlID), bDisable);
}

CControlBase* CDuiDialogHost::FindByIdIn(const std::vector<CControlBase*>& vec, UINT uID, bool bDeep)
{
    for (CControlBase* pControl : vec)
    {
        // Each control is checked, then its subtree, before the next control, so a match inside an
        // earlier control wins over a later top-level one.
        if (pControl->GetID() == uID)
            return pControl;
        if (bDeep)
        {
            if (CControlBase* pFound = pControl->FindControlById(uID))
                return pFound;
        }
    }
    return nullptr;
}

CControlBase* CDuiDialogHost::FindByNameIn(const std::vector<CControlBase*>& vec, const CString& strName, bool bDeep)
{
    for (CControlBase* pControl : vec)
    {
        if (pControl->GetName() == strName)
            return pControl;
        if (bDeep)
        {
            if (CControlBase* pFound = pControl->FindControl(strName))
                return pFound;
        }
    }
    return nullptr;
}

void CDuiDialogHost::StaleLaterOverlaps(std::initializer_list<const std::vector<CControlBase*>*> lists,
                                        const CControlBase* pControl, const CRect& rcUpdate, COLORREF clr,
                                        CRect& rcAll)
{
    // Entries up to and including pControl are skipped, and the flag carries across lists, so a
    // control of the first list also stales overlapping entries of later lists; when pControl is
    // in no list, nothing changes. rcAll grows by each whole entry rectangle, not by the overlap.
    bool bFound = false;
    for (const std::vector<CControlBase*>* pList : lists)
    {
        for (CControlBase* pEntry : *pList)
        {
            if (!bFound)
            {
                bFound = pEntry == pControl;
                continue;
            }
            CRect rcEntry = pEntry->GetRect();
            CRect rcMeet;
            if (pEntry->GetVisible() && rcMeet.IntersectRect(rcEntry, rcUpdate))
            {
                pEntry->SetUpdate(FALSE, clr);
                rcAll.UnionRect(rcAll, rcEntry);
            }
        }
    }
}

CControlBase* CDuiDialogHost::FindTabStop(const std::vector<CControlBase*>& vec, bool bForward, bool bAdoptHover)
{
    const size_t n = vec.size();
    // Backward walks reverse the index: with n = 3, k = 0 reads vec[2].
    auto at = [&vec, n, bForward](size_t k) {
        return vec[bForward ? k : n - 1 - k];
    };
    auto qualifies = [](const CControlBase* pControl) {
        return pControl->GetVisible() && !pControl->GetDisable() && pControl->IsTabStop();
    };
    CControlBase* pFocus = m_pFocusControl;
    bool bFoundFocus = false;
    // First pass: the first qualifying control after the focus control in walk order. The focus
    // control itself is never returned here.
    for (size_t k = 0; k < n; ++k)
    {
        CControlBase* pControl = at(k);
        if (bFoundFocus && qualifies(pControl))
            return pControl;
        if (pControl == pFocus)
            bFoundFocus = true;
    }
    // Second pass, wrapping round. When the focus control sits inside a control rather than in
    // vec, bFoundFocus stays false, so only the hover control's own FindNextTabStop or
    // FindPrevTabStop can answer. An empty vec gives null.
    for (size_t k = 0; k < n; ++k)
    {
        CControlBase* pControl = at(k);
        if (bAdoptHover && !m_pHoverControl)
            m_pHoverControl = pControl;
        if (qualifies(pControl) && (!pFocus || bFoundFocus))
            return pControl;
        if (pControl == m_pHoverControl)
        {
            CControlBase* pInner = bForward ? pControl->FindNextTabStop(pFocus) : pControl->FindPrevTabStop(pFocus);
            if (pInner)
                return pInner;
        }
    }
    return nullptr;
}

BOOL CDuiDialogHost::DispatchWheel(std::initializer_list<const std::vector<CControlBase*>*> lists, HWND hWnd,
                                   short zDelta, CPoint ptScreen)
{
    POINT pt = ptScreen;
    ::ScreenToClient(hWnd, &pt);
    const CPoint point(pt);
    // Division truncates: 240 gives two notches up (bDown FALSE), -120 one notch down, and 60
    // gives no notch at all, so nothing scrolls and FALSE is returned.
    const int n = zDelta / 120;
    const BOOL bDown = n <= 0;
    const int nNotches = n < 0 ? -n : n;
    BOOL bTaken = FALSE;
    for (int i = 0; i < nNotches; ++i)
    {
        // A notch the hover control takes is not offered to the lists.
        if (m_pHoverControl && m_pHoverControl->DispatchScroll(TRUE, bDown, point))
        {
            bTaken = TRUE;
            continue;
        }
        for (const std::vector<CControlBase*>* pList : lists)
        {
            for (CControlBase* pControl : *pList)
            {
                if (pControl->DispatchScroll(TRUE, bDown, point))
                {
                    bTaken = TRUE;
                    // The break leaves only the current list; the next list is still tried for the
                    // same notch.
                    break;
                }
            }
        }
    }
    return bTaken;
}

BOOL CDuiDialogHost::SetIntAttribute(std::initializer_list<IntAttribute> table, const CString& strName,
                                     const CString& strValue)
{
    for (const IntAttribute& entry : table)
    {
        // Names compare case-sensitively and the first matching entry is set.
        if (strName == entry.pszName)
        {
            *entry.pValue = ParseDecimalInt(strValue);
            return TRUE;
        }
    }
    return FALSE;
}
