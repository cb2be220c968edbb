// Pointer dispatch shared by the dialog and popup windows.
#include "framework/ControlBase.h"
#include "framework/DuiDialogHost.h"

// Tracks the control under the pointer for a dialog host window and routes moves, presses and
// releases to it through the shared hover, focus, tracking, capture and button-down fields.
// MoveOverHover keeps feeding moves to the hover control while it holds the point or the left
// button is down, and answers Free when a new one is needed; MoveOverLists and ControlAtIn pick
// that control from ordered control lists. BeginPress, PressHover and CaptureAfterPress handle a
// press, and EndPress clears capture and button state. LeaveHover and DropPointer end hover by
// sending a move, or a release while pressed, at (-1, -1).
BOOL CDuiDialogHost::BeginMouseTracking()
{
    if (m_bTracking)
        return FALSE;
    TRACKMOUSEEVENT tme = {};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_LEAVE | TME_HOVER;
    tme.hwndTrack = GetDialogHwnd();
    tme.dwHoverTime = 1;
    m_bTracking = ::TrackMouseEvent(&tme);
    return m_bTracking;
}

CDuiDialogHost::HoverMove CDuiDialogHost::MoveOverHover(UINT nFlags, CPoint point)
{
    CControlBase* pHover = m_pHoverControl;
    // Still over means the stored control contains the point and accepts it there; with no hover
    // control this is false.
    const bool bStillOver = pHover && pHover->PtInControl(point) && pHover->CanRespond(nFlags, point);
    if (!bStillOver && !m_bIsLButtonDown)
        return HoverMove::Free;
    // While the button is down the hover control gets the move even after the pointer has left it,
    // so a drag keeps following the mouse; without tracking nothing is dispatched.
    if (m_bTracking && pHover)
    {
        pHover->DispatchMouseMove(nFlags, point);
        return HoverMove::Dispatched;
    }
    return m_bIsLButtonDown ? HoverMove::Held : HoverMove::Free;
}

CControlBase* CDuiDialogHost::MoveOverLists(ControlLists lists, UINT nFlags, CPoint point)
{
    CControlBase* pFound = nullptr;
    if (m_bTracking)
    {
        for (const std::vector<CControlBase*>* pList : lists)
        {
            // Once an earlier list has supplied a control, later lists still receive moves but
            // cannot replace it.
            const bool bTakenBefore = pFound != nullptr;
            // A control's move may change the list (a page shown or hidden): walk a copy.
            std::vector<CControlBase*> vec = *pList;
            for (CControlBase* pControl : vec)
            {
                pControl->DispatchMouseMove(nFlags, point);
                // Within one list the last matching control wins, so of two overlapping controls
                // the one later in the list is taken.
                if (!bTakenBefore && pControl->GetResponse() && pControl->PtInControl(point))
                    pFound = pControl;
            }
        }
    }
    // Without tracking no move is sent and the hover control is cleared.
    m_pHoverControl = pFound;
    return pFound;
}

CControlBase* CDuiDialogHost::ControlAtIn(ControlLists lists, CPoint point)
{
    for (const std::vector<CControlBase*>* pList : lists)
    {
        CControlBase* pFound = nullptr;
        for (CControlBase* pControl : *pList)
        {
            // Same choice as MoveOverLists without sending moves: the last responding control
            // under the point in the first list that has one, or null.
            if (pControl->GetResponse() && pControl->PtInControl(point))
                pFound = pControl;
        }
        if (pFound)
            return pFound;
    }
    return nullptr;
}

BOOL CDuiDialogHost::LeaveHover()
{
    m_bTracking = FALSE;
    // A held button keeps the hover control, so the release still reaches it.
    if (m_bIsLButtonDown)
        return FALSE;
    if (CControlBase* pHover = m_pHoverControl)
        pHover->DispatchMouseMove(0, CPoint(-1, -1));
    m_pHoverControl = nullptr;
    return TRUE;
}

void CDuiDialogHost::BeginPress(ControlLists lists, CPoint point)
{
    // The press takes the control a move would have found, so that control also gets the release.
    if (!m_pHoverControl)
        m_pHoverControl = ControlAtIn(lists, point);
    m_bIsLButtonDblClk = FALSE;
    if (m_pFocusControl && m_pFocusControl != m_pHoverControl)
    {
        CControlBase* pOld = m_pFocusControl;
        // Focus is cleared before ChangeFocus runs, so code it calls no longer sees the old
        // control as focused.
        m_pFocusControl = nullptr;
        pOld->ChangeFocus(FALSE);
    }
}

CDuiDialogHost::Press CDuiDialogHost::PressHover(UINT nFlags, CPoint point, bool bMustRespond)
{
    CControlBase* pHover = m_pHoverControl;
    if (!pHover || !pHover->GetVisible() || (bMustRespond && !pHover->GetResponse()) ||
        !pHover->PtInControl(point) || !pHover->CanRespond(nFlags, point))
        return Press::NotPressed;
    m_bIsLButtonDown = TRUE;
    m_pFocusControl = pHover;
    // Button state and focus are set before the control sees the press; a nonzero answer from it
    // gives Taken.
    return pHover->DispatchLButtonDown(nFlags, point) ? Press::Taken : Press::Pressed;
}

BOOL CDuiDialogHost::CaptureAfterPress(UINT nFlags, CPoint point, bool bWithoutHover)
{
    if (m_bIsSetCapture)
        return FALSE;
    CControlBase* pHover = m_pHoverControl;
    // With a hover control, capture needs it to accept the point; with none, only bWithoutHover
    // allows capture.
    if (pHover ? !pHover->CanRespond(nFlags, point) : !bWithoutHover)
        return FALSE;
    ::SetCapture(GetDialogHwnd());
    m_bIsSetCapture = TRUE;
    return TRUE;
}

void CDuiDialogHost::EndPress()
{
    if (m_bIsSetCapture)
    {
        ::ReleaseCapture();
        m_bIsSetCapture = FALSE;
    }
    m_bIsLButtonDown = FALSE;
}

void CDuiDialogHost::PassToHover(BOOL (CControlBase::*pfnDispatch)(UINT, CPoint), UINT nFlags, CPoint point,
                                 bool bMustRespond)
{
    CControlBase* pHover = m_pHoverControl;
    if (!pHover)
        return;
    if (!pHover->GetVisible() || (bMustRespond && !pHover->GetResponse()))
    {
        m_pHoverControl = nullptr;
        return;
    }
    (pHover->*pfnDispatch)(nFlags, point);
    // The dispatch may have replaced the hover control; only an unchanged one is dropped once the
    // point is outside its rectangle.
    if (m_pHoverControl == pHover && !pHover->GetRect().PtInRect(point))
        m_pHoverControl = nullptr;
}

void CDuiDialogHost::DropPointer()
{
    m_bTracking = FALSE;
    m_bIsSetCapture = FALSE;
    m_bIsLButtonDblClk = FALSE;
    CControlBase* pHover = m_pHoverControl;
    if (m_bIsLButtonDown)
    {
        m_bIsLButtonDown = FALSE;
        if (pHover)
            pHover->DispatchLButtonUp(0, CPoint(-1, -1));
    }
    else if (pHover)
    {
        pHover->DispatchMouseMove(0, CPoint(-1, -1));
    }
    m_pHoverControl = nullptr;
}
