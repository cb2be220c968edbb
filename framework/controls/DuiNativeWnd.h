#pragma once
// Native window host ("nativewnd"): an ordinary window handed over with Attach (or a window object
// with AttachWindowObject) becomes a child of the host window and stays on the control's place:
// moved with its rectangle and with the scrolling of the enclosing panels, cut to what they show,
// shown and hidden with the control and its panel, sent Enter and Escape, destroyed with the
// control. The control draws nothing itself.
//
// The attached window is marked with a window property naming this control. A window that someone
// else destroyed loses the mark with it, so a handle the system later gives to another window is
// never moved, shown, sent to or destroyed by the control.
#include <windows.h>

#include <memory>

#include "framework/ControlBase.h"
#include "framework/controls/ChildWindowPlacer.h"

class CWnd;

class CDuiNativeWnd : public CControlBase
{
public:
    static constexpr const wchar_t* kClassTag = L"nativewnd";
    // The property that marks an attached window; its value is the control.
    static constexpr const wchar_t* kHostProperty = L"DuiNativeWndHost";

    CDuiNativeWnd(HWND hWnd, CDuiObject* pParent);
    ~CDuiNativeWnd() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    void SetRectOnly(const CRect& rc) override;
    void SetWindowVisible(BOOL bIsVisible) override;
    // Hiding the control itself hides its window too.
    void DoSetVisible(BOOL bIsVisible) override;
    BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    // Follows the scrolling of the enclosing panels.
    BOOL OnTimerTick() override;

    // FALSE for null (nothing changes). Otherwise the window attached so far is destroyed and its
    // object deleted; FALSE when the handle names no window; else the window is made a child of the
    // host window, marked, hidden and placed on the control's rectangle, and the result is TRUE.
    BOOL Attach(HWND hWnd);
    // The object's window through Attach; on success the control owns the object.
    BOOL AttachWindowObject(CWnd* pWndObject);
    void DetachWindow();
    CWnd* GetWindowObject() const { return m_pWndObject.get(); }
    // The attached window while it still carries this control's mark, else null.
    HWND GetAttachedWindow() const;

    // The control's message filter declines every message: the attached window gets what the
    // message loop hands it, and Enter and Escape through OnKeyDown.
    BOOL PreTranslateMessage(MSG* pMsg);

    BOOL IsDelayCreate() const { return m_bDelayCreate; }
    void SetDelayCreate(BOOL bDelayCreate);

private:
    HWND HostWindow() const;
    void Place();

    std::unique_ptr<CWnd> m_pWndObject;
    BYTE m_bCreated = 0;
    BYTE m_bDelayCreate = 0;
    BOOL m_bWindowShown = FALSE;  // shown by the panel (SetWindowVisible)
    CChildWindowPlacer m_placer;
};
