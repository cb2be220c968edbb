// Mouse and keyboard input of the dialog: the dialog's own drag strip and caption drag around the
// pointer dispatch it shares with popups.
#include "framework/DlgBase.h"

#include "framework/ControlBase.h"

namespace {

// The caption is looked up by this id only when no base control is named "win.caption".
const UINT kCaptionId = 906;
// The strip is in client coordinates. PtInRect includes the left and top edges and excludes the
// right and bottom ones, so x runs from 120 to 879 and y from 0 to 119.
const RECT kDragStrip = {120, 0, 880, 120};

}  // namespace

// Alt and Shift exclude each other, and Alt wins when both are held. Ctrl is added to either:
// Alt+Shift+Ctrl gives DUI_MOD_ALT | DUI_MOD_CTRL, so Ctrl+Shift+Tab is not treated as tab
// navigation.
UINT CDlgBase::KeyModifier()
{
    UINT nModifier = 0;
    if (::GetKeyState(VK_MENU) & 0x8000)
        nModifier = DUI_MOD_ALT;
    else if (::GetKeyState(VK_SHIFT) & 0x8000)
        nModifier = DUI_MOD_SHIFT;
    if (::GetKeyState(VK_CONTROL) & 0x8000)
        nModifier |= DUI_MOD_CTRL;
    return nModifier;
}

BOOL CDlgBase::InDragStrip(CPoint point) const
{
    return ::PtInRect(&kDragStrip, point);
}

void CDlgBase::OnMouseMove(UINT nFlags, CPoint point)
{
    // The new position is the start rectangle plus the cursor's travel. For example, start left
    // 100, press at screen x 500, cursor now at 530 gives left 130. The drag stops once the
    // pointer leaves the strip.
    if (m_nDragFlag && m_bIsLButtonDown && !m_bDragEnded && InDragStrip(point))
    {
        POINT ptCursor;
        ::GetCursorPos(&ptCursor);
        ::SetWindowPos(m_hWnd, nullptr, m_rcDragStart.left + ptCursor.x - m_ptDragStart.x,
                       m_rcDragStart.top + ptCursor.y - m_ptDragStart.y, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // When tracking begins again the pointer is back in the window, so a running auto-close delay
    // is stopped.
    if (BeginMouseTracking() && m_uTimerAutoClose)
        StopAutoCloseDelay();
    if (MoveOverHover(nFlags, point) != HoverMove::Free)
        return;
    MoveOverLists({&m_vecBaseControl, &m_vecControl}, nFlags, point);
}

void CDlgBase::OnMouseLeave()
{
    LeaveHover();
    // The delay starts only when closing or hiding is enabled, the delay is non-zero and no delay
    // timer is already running.
    if ((m_bAutoClose || m_bAutoHide) && m_uAutoCloseDelayTime != 0 && m_uTimerAutoClose == 0)
        StartAutoCloseDelay();
}

void CDlgBase::OnLButtonDown(UINT nFlags, CPoint point)
{
    // The press records the screen cursor and the window rectangle that OnMouseMove measures from,
    // and captures the mouse so moves outside the window still arrive.
    if (m_nDragFlag && InDragStrip(point))
    {
        ::SetCapture(m_hWnd);
        POINT ptCursor;
        ::GetCursorPos(&ptCursor);
        m_ptDragStart = CPoint(ptCursor);
        GetWindowRect(&m_rcDragStart);
        m_bIsLButtonDown = TRUE;
        m_bDragEnded = FALSE;
    }
    // The pointer can come back into the window straight onto a control, with no move over it
    // first: the press takes the control a move would have found, so that control gets the release
    // and no caption drag (which would swallow the release) starts under it.
    BeginPress({&m_vecBaseControl, &m_vecControl}, point);
    if (!m_pHoverControl)
    {
        // The lists are copied because a control's handler may change them while they are being
        // dispatched. Every base control gets the press, and the last responsive one containing
        // the point becomes the hover.
        std::vector<CControlBase*> vecBase = m_vecBaseControl;
        for (CControlBase* pControl : vecBase)
        {
            pControl->DispatchLButtonDown(nFlags, point);
            if (pControl->GetResponse() && pControl->PtInControl(point))
                m_pHoverControl = pControl;
        }
        std::vector<CControlBase*> vecBody = m_vecControl;
        for (CControlBase* pControl : vecBody)
            pControl->DispatchLButtonDown(nFlags, point);
    }
    else if (Press press = PressHover(nFlags, point, true); press != Press::NotPressed)
    {
        // A control's handler may have destroyed the window, so the handle is checked before
        // anything else uses it.
        if (!m_hWnd)
            return;
        if (CaptureAfterPress(nFlags, point, true))
            return;
        if (press == Press::Taken)
        {
            DefWindowProc(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
            return;
        }
    }
    if (!m_hWnd)
        return;
    // A press on empty space moves the window with the system's caption drag.
    POINT ptScreen = point;
    ::ClientToScreen(m_hWnd, &ptScreen);
    // The posted caption press starts the system's window move after this message returns.
    PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(ptScreen.x, ptScreen.y));
    DefWindowProc(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
}

void CDlgBase::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_nDragFlag && InDragStrip(point))
    {
        ::ReleaseCapture();
        // m_bDragEnded stops OnMouseMove from moving the window again until the next press in the
        // strip.
        m_bIsLButtonDown = FALSE;
        m_bDragEnded = TRUE;
    }
    EndPress();
    PassToHover(&CControlBase::DispatchLButtonUp, nFlags, point, true);
    m_bIsLButtonDblClk = FALSE;
    if (m_hWnd)
        DefWindowProc(WM_LBUTTONUP, nFlags, MAKELPARAM(point.x, point.y));
}

CControlBase* CDlgBase::FindCaption() const
{
    if (CControlBase* pCaption = FindByNameIn(m_vecBaseControl, L"win.caption", false))
        return pCaption;
    return FindBaseControlById(kCaptionId);
}

void CDlgBase::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    m_bIsLButtonDblClk = TRUE;
    PassToHover(&CControlBase::DispatchLButtonDblClk, nFlags, point, true);
    if (!m_hWnd)
        return;
    // A double-click on the caption is handed to the system as a double-click on a non-client
    // caption.
    if (CControlBase* pCaption = FindCaption())
    {
        if (pCaption->GetRect().PtInRect(point))
        {
            POINT ptScreen = point;
            ::ClientToScreen(m_hWnd, &ptScreen);
            PostMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(ptScreen.x, ptScreen.y));
        }
    }
    DefWindowProc(WM_LBUTTONDBLCLK, nFlags, MAKELPARAM(point.x, point.y));
}

BOOL CDlgBase::OnMouseWheel(UINT, short zDelta, CPoint pt)
{
    return DispatchWheel({&m_vecBaseControl, &m_vecControl}, m_hWnd, zDelta, pt);
}

BOOL CDlgBase::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN)
    {
        UINT nKey = static_cast<UINT>(pMsg->wParam);
        UINT nModifier = KeyModifier();
        if (nKey == VK_TAB && (nModifier == 0 || nModifier == DUI_MOD_SHIFT))
        {
            // When the next tab stop is the control that already has focus, the key goes on to the
            // controls below.
            CControlBase* pNext = nModifier == 0 ? FindNextTabStop() : FindPrevTabStop();
            if (pNext != m_pFocusControl)
            {
                SetFocusControl(pNext);
                return TRUE;
            }
        }
        UINT nRepeat = LOWORD(pMsg->lParam);
        // The hover control asks first, then the base controls, then the body controls, and the
        // first that takes the key ends the dispatch.
        if (m_pHoverControl && m_pHoverControl->DispatchKeyDown(nKey, nRepeat, nModifier))
            return TRUE;
        std::vector<CControlBase*> vecBase = m_vecBaseControl;
        for (CControlBase* pControl : vecBase)
        {
            if (pControl->DispatchKeyDown(nKey, nRepeat, nModifier))
                return TRUE;
        }
        std::vector<CControlBase*> vecBody = m_vecControl;
        for (CControlBase* pControl : vecBody)
        {
            if (pControl->DispatchKeyDown(nKey, nRepeat, nModifier))
                return TRUE;
        }
        // Never the platform's default buttons.
        if (nKey == VK_ESCAPE || nKey == VK_RETURN)
            return TRUE;
    }
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_LBUTTONUP)
        m_wndToolTip.RelayEvent(pMsg);
    return CDialog::PreTranslateMessage(pMsg);
}
