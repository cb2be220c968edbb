#pragma once
// The window side that controls live in, as far as controls need it: the top-level window
// (CDlgBase, class "dlg") and the popup base (CDlgPopup, class "popup") both derive from this class
// instead of deriving from CDuiObject directly. A control finds it by walking its parent chain and
// reaches through it the focus and hover controls, the tool tip and its owner, the window handle,
// the thread check and the object that opened the window. Nothing here draws or dispatches input;
// that stays with the window classes.
//
// What a deriving window must do:
//  - answer IsClass("dlg") (top-level window) or IsClass("popup") (popup, a menu also "menu");
//  - return its window handle from GetDialogHwnd (null while no window exists);
//  - return the control that opened it from GetOwnerObject (a dialog's parent control, a popup's
//    owner control), so that handler routing and the walks "through popups" can go on there;
//  - implement ShowTooltip / ClearTooltip with its tool-tip control (the owner id is kept here);
//  - keep its hover control in m_pHoverControl and its focus control in m_pFocusControl (or
//    override the accessors), and call ForgetControl's base when it overrides it;
//  - a popup implements CreatePopupWindow, which CControlBase::OpenPopup calls.
//
// Pointer dispatch (DuiDialogHostInput.cpp): the left button and mouse-move handling both windows
// share. The window's message handlers call these steps in order and keep for themselves only what
// differs (a dialog's drag strip, caption drag and auto-close delay; a popup's hooks and repaint).
// The steps keep the pointer state below and the hover and focus controls; the control lists are
// passed in drawing order, and where lists compete the first list with a hit wins, within a list
// the last control that contains the point. bMustRespond: the hover control is pressed, released
// or double-clicked only while it answers GetResponse (the dialog asks that; a popup's release
// does not).
#include <windows.h>

#include <initializer_list>
#include <vector>

#include "framework/DuiObject.h"
#include "platform/Geometry.h"
#include "platform/String.h"

class CControlBase;

class CDuiDialogHost : public CDuiObject
{
public:
    // Records the creating thread: the window and its controls belong to it.
    CDuiDialogHost();
    ~CDuiDialogHost() override;

    // Window whose client area shows the controls; null before it is created.
    virtual HWND GetDialogHwnd() const = 0;

    // The object an upward walk continues at when it leaves this window: for a dialog the control
    // that opened it, for a popup its owner control; null when there is none.
    virtual CDuiObject* GetOwnerObject() const { return nullptr; }

    // Focus control. SetFocusControl does nothing when the control is already the focus control;
    // otherwise the old one gets ChangeFocus(FALSE), the new one ChangeFocus(TRUE) (null allowed).
    CControlBase* GetFocusControl() const { return m_pFocusControl; }
    virtual void SetFocusControl(CControlBase* pControl);
    // Hover control: the top-level control under the mouse, kept by the window's input dispatch.
    CControlBase* GetHoverControl() const { return m_pHoverControl; }

    // A control's area has to be drawn again (pRect in client coordinates, null for all of it). The
    // default invalidates the window; a window that keeps its composed picture between paints also
    // learns here which part of that picture no longer holds.
    virtual void InvalidateArea(const RECT* pRect, BOOL bErase);

    // A container is about to delete pControl (and, through separate calls, each control below it):
    // every pointer the window keeps to it is dropped without calling into the control.
    virtual void ForgetControl(CControlBase* pControl);

    // Tool tip: ShowTooltip replaces the window's single tool by one with the text over rc (host
    // window coordinates) and records pControl's id as the owner; with bWidthFromRect the maximum
    // tip width is the rectangle's width, else nTipWidth when it is above 0. ClearTooltip removes
    // the tool.
    virtual void ShowTooltip(CControlBase* pControl, const CString& strTip, const CRect& rc,
                             BOOL bWidthFromRect, int nTipWidth) = 0;
    virtual void ClearTooltip() = 0;
    UINT GetTooltipOwner() const { return m_uTooltipOwner; }
    void SetTooltipOwner(UINT uID) { m_uTooltipOwner = uID; }

    // Writes "TestMainThread failed" at level 4 to the framework log when called on a thread other
    // than the one that created this object.
    void TestMainThread() const;
    DWORD GetWindowThreadId() const { return m_dwThreadId; }

    // Popups only: create the popup window owned by hParent at rcScreen; uMessage is sent to the
    // parent when the popup closes. The window is not shown. FALSE when nothing was created (the
    // default, for windows that are not popups).
    virtual BOOL CreatePopupWindow(HWND hParent, const CRect& rcScreen, UINT uMessage);

    // The window's own control with that id (null in the base, which keeps no list).
    virtual CControlBase* FindControlById(UINT uID) const;
    // Moves, shows or hides, disables or enables a control of this window; the hover control is
    // found again afterwards, since the control under the mouse may have changed. Null pControl or
    // an unknown id: nothing, null returned.
    CControlBase* MoveControl(CControlBase* pControl, const CRect& rc);
    CControlBase* MoveControl(UINT uControlID, const CRect& rc);
    CControlBase* ShowControl(CControlBase* pControl, BOOL bVisible);
    CControlBase* ShowControl(UINT uControlID, BOOL bVisible);
    CControlBase* DisableControl(CControlBase* pControl, BOOL bDisable);
    CControlBase* DisableControl(UINT uControlID, BOOL bDisable);

protected:
    // Runs the window's mouse-move dispatch at the cursor's current position; nothing in the base.
    virtual void RefreshHover() {}

    // ---- pointer dispatch ---------------------------------------------------------------------------
    using ControlLists = std::initializer_list<const std::vector<CControlBase*>*>;
    // Asks for WM_MOUSELEAVE and WM_MOUSEHOVER unless that is already asked. TRUE when tracking
    // starts with this call.
    BOOL BeginMouseTracking();
    // The first step of a mouse move: while the hover control still contains the point and can
    // respond, or while the button is down, the move is the hover control's alone.
    enum class HoverMove
    {
        Dispatched,  // the hover control got the move
        Held,        // the button is down and the move goes nowhere (no hover control or no tracking)
        Free,        // the hover control is to be found again
    };
    HoverMove MoveOverHover(UINT nFlags, CPoint point);
    // While tracking, every control of the lists gets the move and the control found at the point
    // becomes the hover control; without tracking, or with none found, there is no hover control.
    // Returns the new hover control.
    CControlBase* MoveOverLists(ControlLists lists, UINT nFlags, CPoint point);
    // The control a move at point would find, without dispatching anything.
    static CControlBase* ControlAtIn(ControlLists lists, CPoint point);
    // The mouse left the window: tracking ends; unless the button is down the hover control gets a
    // move to (-1, -1) and is dropped. FALSE (hover kept) while the button is down.
    BOOL LeaveHover();
    // The start of every press: a pointer that came into the window straight onto a control, with
    // no move over it first, presses the control a move would have found; a focus control other
    // than the hover control loses the focus.
    void BeginPress(ControlLists lists, CPoint point);
    // Presses the hover control when it is visible, contains the point and can respond: it becomes
    // the focus control and the button counts as down. NotPressed when there was nothing to press.
    enum class Press
    {
        NotPressed,
        Pressed,  // the control did not take the press
        Taken,    // the control's DispatchLButtonDown returned TRUE
    };
    Press PressHover(UINT nFlags, CPoint point, bool bMustRespond);
    // Captures the mouse after a press unless it is captured already, when the hover control can
    // respond at point or, with bWithoutHover, when there is no hover control. TRUE when captured.
    BOOL CaptureAfterPress(UINT nFlags, CPoint point, bool bWithoutHover);
    // The button went up: the capture taken for a press is released and the button counts as up.
    void EndPress();
    // Gives a release or double-click to the hover control; a hover control that is hidden (or,
    // with bMustRespond, does not respond) or that the point has left afterwards is dropped.
    void PassToHover(BOOL (CControlBase::*pfnDispatch)(UINT, CPoint), UINT nFlags, CPoint point,
                     bool bMustRespond);
    // The window lost activation: the pointer state is cleared, a pressed hover control gets its
    // release at (-1, -1), any other hover control a move there, and the hover control is dropped.
    void DropPointer();

    // ---- over the windows' control lists ----------------------------------------------------------
    // The first control of vec with that id or name; with bDeep, a match inside a control counts in
    // the control's place.
    static CControlBase* FindByIdIn(const std::vector<CControlBase*>& vec, UINT uID, bool bDeep);
    static CControlBase* FindByNameIn(const std::vector<CControlBase*>& vec, const CString& strName, bool bDeep);
    // Entries drawn after pControl (lists in drawing order) that are visible and overlap rcUpdate
    // have cached the old pixels under them: their caches go stale and their rectangles join rcAll.
    static void StaleLaterOverlaps(std::initializer_list<const std::vector<CControlBase*>*> lists,
                                   const CControlBase* pControl, const CRect& rcUpdate, COLORREF clr,
                                   CRect& rcAll);
    // One wheel turn at ptScreen (zDelta in notches of 120): for each notch, the hover control first;
    // if it does not scroll, the first control of each list that does. TRUE when any control did.
    BOOL DispatchWheel(std::initializer_list<const std::vector<CControlBase*>*> lists, HWND hWnd, short zDelta,
                       CPoint ptScreen);
    // A window attribute held as a plain decimal number.
    struct IntAttribute
    {
        const wchar_t* pszName;
        int* pValue;
    };
    // Sets the entry of the table that strName names; FALSE when it names none.
    static BOOL SetIntAttribute(std::initializer_list<IntAttribute> table, const CString& strName,
                                const CString& strValue);
    // Tab order over vec, forward or backward: the next stop after the focus control; else the first
    // stop (when there is no focus control or it was passed) or the hover control's own next stop.
    // bAdoptHover: with no hover control, the first control becomes it.
    CControlBase* FindTabStop(const std::vector<CControlBase*>& vec, bool bForward, bool bAdoptHover);

    CControlBase* m_pFocusControl = nullptr;  // not owned
    CControlBase* m_pHoverControl = nullptr;  // not owned
    UINT m_uTooltipOwner = 0;
    BOOL m_bTracking = FALSE;         // WM_MOUSELEAVE is asked for
    BOOL m_bIsLButtonDown = FALSE;    // a press went to a control (or a drag runs) and is not released
    BOOL m_bIsSetCapture = FALSE;     // the mouse was captured for that press
    BOOL m_bIsLButtonDblClk = FALSE;  // the last button message was a double-click
    DWORD m_dwThreadId;
};
