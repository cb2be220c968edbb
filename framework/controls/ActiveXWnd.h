#pragma once
// The child window ("ActiveXWnd") of one ActiveX site: a windowed control lives in it, a windowless
// one still gets it for its focus. It activates the control on a click and UI-activates it on focus;
// the control paints itself. Created, destroyed and deleted by its site (CActiveXCtrl).
#include <windows.h>

#include "framework/WindowWnd.h"

class CActiveXCtrl;

class CActiveXWnd : public CWindowWnd
{
public:
    static constexpr const wchar_t* kWindowClass = L"ActiveXWnd";

    explicit CActiveXWnd(CActiveXCtrl* pSite);
    ~CActiveXWnd() override;

    // Creates the window as a hidden-sized child of the host window; null when that fails.
    HWND Init(HWND hWndParent);
    // IOleObject::DoVerb of the owner's control with the site as client site, this window and the
    // owner's rectangle.
    void DoVerb(LONG iVerb);

protected:
    LPCWSTR GetWindowClassName() const override { return kWindowClass; }
    void OnFinalMessage(HWND hWnd) override;
    LRESULT OnMouseActivate(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnSetFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnKillFocus(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnEraseBkgnd(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
    LRESULT OnPaint(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

private:
    CActiveXCtrl* m_pSite;  // not owned: the site owns this window
};
