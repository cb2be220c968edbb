// Input dispatch, control messages, tool tips, popups, Tab-stop search and the action hook of the
// control base.
#include <windows.h>
#include <shellapi.h>

#include "framework/ControlBase.h"
#include "framework/DuiActionServices.h"
#include "framework/DuiDialogHost.h"
#include "framework/PluginPanelBase.h"
#include "framework/controls/ShellOpen.h"

namespace {

// The container's own scroll bars take the point as the window gave it, not the content point.
bool IsOwnScrollBar(const CControlBase* pControl)
{
    // IDs 1 and 2 are the only test, so any child given one of these IDs is treated as the
    // container's own scroll bar.
    return pControl->GetID() == 1 || pControl->GetID() == 2;
}

// Chooses the point a child gets: the scroll bars get the point as the window gave it, and every
// other child gets the point shifted by this control's scroll offset.
CPoint PointFor(const CControlBase* pChild, const CPoint& ptReceived, const CPoint& ptContent)
{
    return IsOwnScrollBar(pChild) ? ptReceived : ptContent;
}

bool BeginsWith(const CString& strText, const wchar_t* pszPrefix, CString& strRest)
{
    // The prefix test is case-sensitive, and strRest is written only on a match, so after a false
    // return it keeps its earlier value.
    int n = lstrlenW(pszPrefix);
    if (strText.GetLength() < n || wcsncmp(strText.GetString(), pszPrefix, n) != 0)
        return false;
    strRest = strText.Mid(n);
    return true;
}

// Caps the handler walk in RouteToHandler, so a chain of parents and owners that leads back on
// itself still ends.
const int kMaxWalk = 4096;

}  // namespace

LRESULT CControlBase::SendToParent(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // A control not placed in a tree yet has nobody to tell.
    return m_pParent ? m_pParent->OnMessage(GetID(), uMsg, wParam, lParam) : 0;
}

// ---- left button ------------------------------------------------------------------------------------

BOOL CControlBase::DispatchLButtonDown(UINT nFlags, CPoint point)
{
    // A hidden or non-responding control takes no part, and neither do its children, since the
    // press reaches them only through it.
    if (!m_bIsVisible || !m_bRresponse)
        return FALSE;
    CPoint ptContent = point;
    AdjustPointByScroll(ptContent);
    // The own rectangle is in window coordinates: test it with the point as received, so a press
    // on a scrolled panel still lands on the panel and its bars.
    m_bMouseDown = m_rc.PtInRect(point);

    // Children are tested from last to first, so where children overlap, the one latest in
    // m_vecControl takes the press.
    for (size_t i = m_vecControl.size(); i-- > 0;)
    {
        CControlBase* pChild = m_vecControl[i];
        if (pChild->PtInControl(PointFor(pChild, point, ptContent)) && pChild->GetVisible() &&
            !pChild->GetDisable() && pChild->GetResponse())
        {
            m_pControl = pChild;
            break;
        }
    }
    // Once a child takes the press, focus and MSG_MOUSE_LDOWN are left to the deepest control that
    // no child of its own claims.
    if (m_pControl)
        return m_pControl->DispatchLButtonDown(nFlags, PointFor(m_pControl, point, ptContent));

    if (CDuiDialogHost* pHost = FindHostDialog(FALSE))
        pHost->SetFocusControl(this);
    // The parent is told only when the press lies inside this control's own rectangle, tested with
    // the point as received.
    if (m_bDuiMsgMouseLDown && m_rc.PtInRect(point))
        SendToParent(MSG_MOUSE_LDOWN, nFlags, reinterpret_cast<LPARAM>(&ptContent));
    return OnLButtonDown(nFlags, ptContent);
}

BOOL CControlBase::DispatchLButtonUp(UINT nFlags, CPoint point)
{
    if (!m_bIsVisible || !m_bRresponse)
        return FALSE;
    CPoint ptContent = point;
    AdjustPointByScroll(ptContent);
    // Cleared before forwarding, so the next mouse move no longer holds m_pControl as the captured
    // child.
    m_bMouseDown = FALSE;
    // The release goes to the child recorded in m_pControl wherever the pointer now is, since the
    // point is not tested against that child again.
    if (m_pControl)
        return m_pControl->DispatchLButtonUp(nFlags, PointFor(m_pControl, point, ptContent));
    if (m_bDuiMsgMouseLUp)
        SendToParent(MSG_MOUSE_LUP, nFlags, reinterpret_cast<LPARAM>(&ptContent));
    return OnLButtonUp(nFlags, ptContent);
}

BOOL CControlBase::DispatchLButtonDblClk(UINT nFlags, CPoint point)
{
    if (!m_bIsVisible || !m_bRresponse)
        return FALSE;
    CPoint ptContent = point;
    AdjustPointByScroll(ptContent);
    m_bMouseDown = FALSE;
    // With no child to forward to, a control without the double-click flag treats the second click
    // of a pair as a fresh OnLButtonDown.
    if (!m_pControl)
    {
        // Without the double-click flag the second click of a double click is a second press.
        if (!m_bDblClk)
            return OnLButtonDown(nFlags, ptContent);
        if (m_bDuiMsgMouseLDblClk && m_rc.PtInRect(point))
            SendToParent(MSG_BUTTON_DBLCLK, nFlags, reinterpret_cast<LPARAM>(&ptContent));
        return OnLButtonDblClk(nFlags, ptContent);
    }
    CControlBase* pChild = m_pControl;
    CPoint ptChild = PointFor(pChild, point, ptContent);
    if (pChild->DispatchLButtonDblClk(nFlags, ptChild))
        return TRUE;
    // When the child declines the double click and has no double-click flag of its own, its second
    // click is replayed as a press, so two quick clicks still give it two presses.
    if (!pChild->HasDblClk())
        return pChild->DispatchLButtonDown(nFlags, ptChild);
    // A child that has the flag but declined the double click gets nothing more, and FALSE goes
    // up.
    return FALSE;
}

// ---- right button -------------------------------------------------------------------------------------

BOOL CControlBase::DispatchRButtonDown(UINT nFlags, CPoint point)
{
    if (!m_bIsVisible || !m_bRresponse)
        return FALSE;
    CPoint ptContent = point;
    AdjustPointByScroll(ptContent);
    // This is the same search as in DispatchLButtonDown, but a right press neither sets
    // m_bMouseDown nor moves focus.
    for (size_t i = m_vecControl.size(); i-- > 0;)
    {
        CControlBase* pChild = m_vecControl[i];
        if (pChild->PtInControl(PointFor(pChild, point, ptContent)) && pChild->GetVisible() &&
            !pChild->GetDisable() && pChild->GetResponse())
        {
            m_pControl = pChild;
            break;
        }
    }
    if (m_pControl)
        return m_pControl->DispatchRButtonDown(nFlags, PointFor(m_pControl, point, ptContent));
    if (m_bDuiMsgMouseRDown && m_rc.PtInRect(point))
        SendToParent(MSG_MOUSE_RDOWN, nFlags, reinterpret_cast<LPARAM>(&ptContent));
    return OnRButtonDown(nFlags, ptContent);
}

BOOL CControlBase::DispatchRButtonUp(UINT nFlags, CPoint point)
{
    if (!m_bIsVisible || !m_bRresponse)
        return FALSE;
    CPoint ptContent = point;
    AdjustPointByScroll(ptContent);
    if (m_pControl)
        return m_pControl->DispatchRButtonUp(nFlags, PointFor(m_pControl, point, ptContent));
    if (m_bDuiMsgMouseRUp)
        SendToParent(MSG_MOUSE_RUP, nFlags, reinterpret_cast<LPARAM>(&ptContent));
    return OnRButtonUp(nFlags, ptContent);
}

BOOL CControlBase::DispatchRButtonDblClk(UINT nFlags, CPoint point)
{
    if (!m_bIsVisible || !m_bRresponse)
        return FALSE;
    CPoint ptContent = point;
    AdjustPointByScroll(ptContent);
    if (!m_pControl)
    {
        if (!m_bDblClk)
            return OnRButtonDown(nFlags, ptContent);
        if (m_bDuiMsgMouseRDblClk && m_rc.PtInRect(point))
            SendToParent(MSG_MOUSE_RDBLCLK, nFlags, reinterpret_cast<LPARAM>(&ptContent));
        return OnRButtonDblClk(nFlags, ptContent);
    }
    // This mirrors the left double click: an unhandled double click on a child without the flag
    // becomes a right press.
    CControlBase* pChild = m_pControl;
    CPoint ptChild = PointFor(pChild, point, ptContent);
    if (pChild->DispatchRButtonDblClk(nFlags, ptChild))
        return TRUE;
    if (!pChild->HasDblClk())
        return pChild->DispatchRButtonDown(nFlags, ptChild);
    return FALSE;
}

// ---- mouse move, wheel, keys ------------------------------------------------------------------------

BOOL CControlBase::DispatchMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bIsVisible || !m_bRresponse)
        return FALSE;
    CPoint ptContent = point;
    AdjustPointByScroll(ptContent);

    if (m_pControl)
    {
        // While m_bMouseDown is set, the child in m_pControl gets every move even outside itself,
        // so a drag that leaves the child still reaches it.
        CPoint ptChild = PointFor(m_pControl, point, ptContent);
        // The pressed child keeps the mouse wherever it goes.
        if ((m_pControl->PtInControl(ptChild) && m_pControl->CanRespond(nFlags, ptChild)) || m_bMouseDown)
            return m_pControl->DispatchMouseMove(nFlags, ptChild);
    }
    CControlBase* pOldControl = m_pControl;
    // The hovered child is cleared here and chosen again below from the children's answers.
    m_pControl = nullptr;

    BOOL bInside = m_rc.PtInRect(point);
    // GetTooltipOwner keeps this ID until another control takes the tip, so the tip is shown once
    // on entering, not again on every move inside.
    if (!m_strTooltip.IsEmpty() && bInside && CanRespond(nFlags, ptContent) &&
        GetTooltipOwner() != GetID())
    {
        ShowTooltip(this, m_strTooltip, m_rc, FALSE, m_nTipWidth);
        SetTooltipOwner(GetID());
    }
    SetCursorAt(nFlags, point);

    BOOL bResult = OnMouseMove(nFlags, ptContent);
    // m_bMouseLeave makes MSG_MOUSE_LEAVE go out once per exit: the first move outside sends it,
    // and later moves outside send nothing until a move inside clears the flag.
    if (m_bDuiMsgMouseMove)
    {
        if (bInside)
        {
            SendToParent(MSG_MOUSE_MOVE, nFlags, reinterpret_cast<LPARAM>(&ptContent));
            m_bMouseLeave = FALSE;
        }
        else if (!m_bMouseLeave)
        {
            SendToParent(MSG_MOUSE_LEAVE, nFlags, reinterpret_cast<LPARAM>(&ptContent));
            m_bMouseLeave = TRUE;
        }
    }
    // This is reached with m_bMouseDown set only when no child holds the press; the children then
    // get no moves, and m_pControl stays null.
    if (m_bMouseDown)
        return bResult;

    // Every child gets the move, not only the one under the pointer, so a child being left also
    // sees it; the last child that handles the move and contains the point becomes m_pControl.
    for (CControlBase* pChild : m_vecControl)
    {
        CPoint ptChild = PointFor(pChild, point, ptContent);
        if (pChild->DispatchMouseMove(nFlags, ptChild))
        {
            bResult = TRUE;
            if (pChild->PtInControl(ptChild))
                m_pControl = pChild;
        }
    }
    // TRUE whenever a child was or now is hovered, including the move that leaves the last hovered
    // child.
    if (pOldControl || m_pControl)
        bResult = TRUE;
    return bResult;
}

BOOL CControlBase::DispatchScroll(BOOL bVertical, UINT nFlags, CPoint point)
{
    if (!m_bIsVisible || !m_bRresponse)
        return FALSE;
    // Unlike the button paths, the point is passed on without the scroll adjustment, and the
    // hovered child is asked first.
    if (m_pControl && m_pControl->PtInControl(point) && m_pControl->CanRespond(nFlags, point))
        return m_pControl->DispatchScroll(bVertical, nFlags, point);
    if (!m_rc.PtInRect(point))
        return FALSE;
    // This control's own OnScroll runs before its other children are asked, so a container that
    // scrolls takes the wheel even when a child lies under the pointer.
    if (OnScroll(bVertical, nFlags, point))
        return TRUE;
    for (CControlBase* pChild : m_vecControl)
    {
        if (pChild->PtInControl(point) && pChild->DispatchScroll(bVertical, nFlags, point))
            return TRUE;
    }
    return FALSE;
}

BOOL CControlBase::DispatchKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!m_bIsVisible || !m_bRresponse)
        return FALSE;
    // The child in m_pControl gets the key first; when it handles the key, this control sends no
    // MSG_KEY_DOWN.
    if (m_pControl && m_pControl->DispatchKeyDown(nChar, nRepCnt, nFlags))
        return TRUE;
    auto notify = [&] {
        if (m_bDuiMsgKeyDown)
            SendToParent(MSG_KEY_DOWN, nChar, nFlags);
    };
    if (OnKeyDown(nChar, nRepCnt, nFlags))
    {
        notify();
        return TRUE;
    }
    // Otherwise the first child in order that handles the key wins, and MSG_KEY_DOWN goes to the
    // parent on every remaining path, handled or not.
    for (CControlBase* pChild : m_vecControl)
    {
        if (pChild->DispatchKeyDown(nChar, nRepCnt, nFlags))
        {
            notify();
            return TRUE;
        }
    }
    notify();
    return FALSE;
}

BOOL CControlBase::OnKeyDown(UINT nChar, UINT, UINT nFlags)
{
    // The modifier must match exactly: the window reports CTRL+SHIFT as CTRL, CTRL+ALT as neither.
    if (m_nShortcutKey == 0 || nChar != m_nShortcutKey || nFlags != m_nShortcutFlag)
        return FALSE;
    // A matching shortcut reports a full press and release to the parent, as a click would, but
    // with no point; a shortcut key of 0 means none is set.
    SendToParent(MSG_BUTTON_DOWN, 0, 0);
    SendToParent(MSG_BUTTON_UP, 0, 0);
    return TRUE;
}

// ---- tool tips and popups -----------------------------------------------------------------------------

void CControlBase::ShowTooltip(CControlBase* pControl, const CString& strTip, const CRect& rc,
                               BOOL bWidthFromRect, int nTipWidth)
{
    // A dialog host is preferred; only without one does a plugin host window show the tip, and it
    // gets a ready-made width: the rectangle's width when bWidthFromRect is set, otherwise
    // nTipWidth.
    if (CDuiDialogHost* pHost = FindHostDialog(TRUE))
        pHost->ShowTooltip(pControl, strTip, rc, bWidthFromRect, nTipWidth);
    else if (IDuiHostWnd* pHostWnd = FindPluginHostWnd())
        pHostWnd->ShowTooltip(pControl ? pControl->GetID() : 0, strTip.GetString(), rc,
                              bWidthFromRect ? rc.Width() : nTipWidth);
}

void CControlBase::ClearTooltip()
{
    if (CDuiDialogHost* pHost = FindHostDialog(TRUE))
        pHost->ClearTooltip();
    else if (IDuiHostWnd* pHostWnd = FindPluginHostWnd())
        pHostWnd->ClearTooltip();
}

void CControlBase::SetTooltipOwner(UINT uID)
{
    if (CDuiDialogHost* pHost = FindHostDialog(TRUE))
        pHost->SetTooltipOwner(uID);
    else if (IDuiHostWnd* pHostWnd = FindPluginHostWnd())
        pHostWnd->SetTooltipOwner(uID);
}

UINT CControlBase::GetTooltipOwner() const
{
    if (CDuiDialogHost* pHost = FindHostDialog(TRUE))
        return pHost->GetTooltipOwner();
    IDuiHostWnd* pHostWnd = FindPluginHostWnd();
    // Zero when neither kind of host is found.
    return pHostWnd ? pHostWnd->GetTooltipOwner() : 0;
}

void CControlBase::OpenPopup(CDuiDialogHost* pPopup, const CRect& rcAnchor, UINT uMessage, BOOL bShow)
{
    // A popup deletes itself with its window, so only the window handle tells whether the object
    // still exists.
    if (m_hPopupWnd && ::IsWindow(m_hPopupWnd))
        ::SendMessageW(m_hPopupWnd, WM_CLOSE, 0, 0);
    // WM_CLOSE is sent, not posted, so the old popup's window has handled it before the pointers
    // are cleared and a new popup is made; a null pPopup just closes the current one.
    m_pPopup = nullptr;
    m_hPopupWnd = nullptr;
    if (!pPopup)
        return;
    CRect rc = rcAnchor;
    CPoint ptTopLeft = rc.TopLeft();
    // The anchor arrives in client coordinates; only its top-left is converted to the screen, and
    // the size is kept.
    ClientToScreenPoint(ptTopLeft);
    rc.MoveToXY(ptTopLeft.x, ptTopLeft.y);
    // On failure both pointers stay null, so ClosePopup later finds nothing to close.
    if (!pPopup->CreatePopupWindow(GetHostHwnd(), rc, uMessage))
        return;
    m_pPopup = pPopup;
    // The handle is kept beside the object, since the object may be deleted along with its window.
    m_hPopupWnd = pPopup->GetDialogHwnd();
    if (bShow && m_hPopupWnd)
        ::ShowWindow(m_hPopupWnd, SW_SHOW);
}

void CControlBase::ClosePopup()
{
    if (m_hPopupWnd && ::IsWindow(m_hPopupWnd))
        ::SendMessageW(m_hPopupWnd, WM_CLOSE, 0, 0);
    m_pPopup = nullptr;
    m_hPopupWnd = nullptr;
}

// ---- Tab-stop search ------------------------------------------------------------------------------------

namespace {

bool QualifiesAsTabStop(const CControlBase* pControl)
{
    // Only the control itself is checked, not whether its ancestors are visible or enabled.
    return pControl->GetVisible() && !pControl->GetDisable() && pControl->IsTabStop();
}

}  // namespace

CControlBase* CControlBase::FindNextTabStop(CControlBase* pFocusControl)
{
    bool bFoundFocus = false;
    // First pass: return the next qualifying sibling after the focused control among this
    // control's own children, without searching deeper.
    for (CControlBase* pChild : m_vecControl)
    {
        if (bFoundFocus && QualifiesAsTabStop(pChild))
            return pChild;
        if (pChild == pFocusControl)
            bFoundFocus = true;
    }
    // Second pass: m_pControl, if unset, becomes the first child as a side effect. With no earlier
    // current child, or with the focus among these children, the first qualifying child is
    // returned, which wraps Tab to the start. Otherwise only the child that is m_pControl is
    // searched inside. Example: for children A, B, C with focus on C and A a tab stop, the first
    // pass finds nothing after C, and this pass returns A.
    bool bHadCurrent = m_pControl != nullptr;
    for (CControlBase* pChild : m_vecControl)
    {
        if (!m_pControl)
            m_pControl = pChild;
        if (QualifiesAsTabStop(pChild) && (!bHadCurrent || bFoundFocus))
            return pChild;
        if (pChild == m_pControl)
        {
            if (CControlBase* pFound = pChild->FindNextTabStop(pFocusControl))
                return pFound;
        }
    }
    return nullptr;
}

CControlBase* CControlBase::FindPrevTabStop(CControlBase* pFocusControl)
{
    bool bFoundFocus = false;
    for (size_t i = m_vecControl.size(); i-- > 0;)
    {
        CControlBase* pChild = m_vecControl[i];
        if (bFoundFocus && QualifiesAsTabStop(pChild))
            return pChild;
        if (pChild == pFocusControl)
            bFoundFocus = true;
    }
    // This mirrors FindNextTabStop with the children walked from last to first, so a wrap lands on
    // the last qualifying child.
    bool bHadCurrent = m_pControl != nullptr;
    for (size_t i = m_vecControl.size(); i-- > 0;)
    {
        CControlBase* pChild = m_vecControl[i];
        if (!m_pControl)
            m_pControl = pChild;
        if (QualifiesAsTabStop(pChild) && (!bHadCurrent || bFoundFocus))
            return pChild;
        if (pChild == m_pControl)
        {
            if (CControlBase* pFound = pChild->FindPrevTabStop(pFocusControl))
                return pFound;
        }
    }
    return nullptr;
}

CControlBase* CControlBase::FindTabStopControl(CControlBase* pControl)
{
    // Only the direct children are searched, then the chain of current children; other branches of
    // the tree are not.
    for (size_t i = m_vecControl.size(); i-- > 0;)
    {
        if (m_vecControl[i] == pControl && QualifiesAsTabStop(pControl))
            return pControl;
    }
    return m_pControl ? m_pControl->FindTabStopControl(pControl) : nullptr;
}

// ---- the action hook ------------------------------------------------------------------------------------

LRESULT CControlBase::RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    IDuiActionServices* pServices = GetDuiActionServices();
    // With a task message set, every message, MSG_WORKER_EVENT included, is queued with the action
    // text, and none of the actions below runs here.
    if (m_nTaskMsg != 0)
    {
        // Every code goes to the task, which decides later on the window thread.
        if (pServices)
            pServices->QueueActionTask(uID, uMsg, wParam, lParam, GetName(), m_strAction,
                                       FindHostDialog(TRUE));
        return 0;
    }
    // Worker events skip the prefix actions and go straight to a handler.
    if (uMsg == MSG_WORKER_EVENT)
        return RouteToHandler(uMsg, wParam, lParam);

    CString strRest;
    // Each prefix action ends the call with 0, so a control whose action has one of these forms
    // never reaches a handler; dlg, link, run and close-window act only on MSG_BUTTON_UP and drop
    // other messages.
    if (BeginsWith(m_strAction, L"dlg:", strRest))
    {
        if (uMsg == MSG_BUTTON_UP && pServices)
            pServices->ShowDialogFromXml(strRest, FindHostDialog(TRUE));
        return 0;
    }
    if (BeginsWith(m_strAction, L"popup:", strRest))
        return 0;
    if (BeginsWith(m_strAction, L"menu:", strRest))
    {
        if (pServices)
        {
            // The anchor point comes from m_menuPos and the rectangle in client coordinates and is
            // then moved to the screen; the two shift flags are passed along unchanged.
            MenuAnchor anchor = ResolveMenuAnchor(m_menuPos, m_rc);
            CPoint pt(anchor.pt);
            ClientToScreenPoint(pt);
            pServices->OpenActionMenu(this, strRest, FindHostDialog(TRUE), pt, anchor.bShiftLeft,
                                      anchor.bShiftUp);
        }
        return 0;
    }
    if (BeginsWith(m_strAction, L"link:", strRest))
    {
        // An empty target after the prefix does nothing.
        if (uMsg == MSG_BUTTON_UP && !strRest.IsEmpty())
            DuiShellOpen(strRest);
        return 0;
    }
    if (BeginsWith(m_strAction, L"run:", strRest))
    {
        if (uMsg == MSG_BUTTON_UP && !strRest.IsEmpty() && pServices)
            pServices->RunCommand(strRest);
        return 0;
    }
    if (BeginsWith(m_strAction, L"close-window:", strRest))
    {
        if (uMsg == MSG_BUTTON_UP && !strRest.IsEmpty() && pServices)
        {
            if (HWND hDialog = pServices->FindDialogWindow(strRest))
                ::PostMessageW(hDialog, WM_QUIT, 0, 0);
        }
        return 0;
    }

    struct ResultButton
    {
        UINT uID;
        const wchar_t* pszName;
        WPARAM nResult;
    };
    // The four result buttons are known by a fixed ID or name; on release a match ends its dialog
    // with the paired result, and any other message from them is dropped.
    static const ResultButton kResultButtons[] = {
        {910, L"button.ok", IDOK},
        {911, L"button.cancel", IDCANCEL},
        {912, L"button.yes", IDYES},
        {913, L"button.no", IDNO},
    };
    for (const ResultButton& button : kResultButtons)
    {
        if (!MatchesIdOrName(button.uID, button.pszName))
            continue;
        // These buttons end their dialog and never reach a handler.
        if (uMsg == MSG_BUTTON_UP)
        {
            // The message is posted, not sent, so the dialog ends only after the current click has
            // been handled; without a host dialog window nothing happens.
            CDuiDialogHost* pHost = FindHostDialog(TRUE);
            if (HWND hDialog = pHost ? pHost->GetDialogHwnd() : nullptr)
                ::PostMessageW(hDialog, WM_DUI_END_DIALOG, button.nResult, 0);
        }
        return 0;
    }
    return RouteToHandler(uMsg, wParam, lParam);
}

LRESULT CControlBase::RouteToHandler(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    IDuiActionServices* pServices = GetDuiActionServices();
    CDuiHandler* pHandler = GetDuiHandler();
    // The walk starts with this control's own handler and goes on at its parent.
    CDuiObject* pObject = m_pParent;
    // From a popup the walk goes on at its owner control, from a dialog at the control that opened it.
    for (int i = 0; !pHandler && pObject && i < kMaxWalk; ++i)
    {
        pHandler = pObject->GetDuiHandler();
        if (pHandler)
            break;
        // Controls lead up through their parent and dialog hosts through their owner object; any
        // other object ends the walk.
        if (auto* pControl = dynamic_cast<CControlBase*>(pObject))
            pObject = pControl->GetParent();
        else if (auto* pHost = dynamic_cast<CDuiDialogHost*>(pObject))
            pObject = pHost->GetOwnerObject();
        else
            pObject = nullptr;
    }
    // Without action services nothing is delivered and 0 is returned, even when a handler was
    // found.
    if (!pServices)
        return 0;
    if (pHandler)
        return pServices->DeliverToHandler(pHandler, GetID(), GetName(), uMsg, wParam, lParam);
    // With no handler anywhere on the path, the message goes to CallAllHandlers instead.
    return pServices->CallAllHandlers(GetID(), GetName(), uMsg, wParam, lParam);
}
