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
#include <windows.h>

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

protected:
    CControlBase* m_pFocusControl = nullptr;  // not owned
    CControlBase* m_pHoverControl = nullptr;  // not owned
    UINT m_uTooltipOwner = 0;
    DWORD m_dwThreadId;
};
