#pragma once
// Product push button ("buttonmorvel"): the framework's push button (four-state strip, icon, title,
// fade between the normal and the hover look, focus rectangle, space as a click) under its own tag,
// that also tells its page about the pointer: code 7 on every move over it and code 8 once when the
// pointer has left it.
#include "framework/controls/DuiButton.h"

class CDuiButtonMorvel : public CDuiButton
{
public:
    static constexpr const wchar_t* kClassTag = L"buttonmorvel";

    CDuiButtonMorvel(HWND hWnd, CDuiObject* pParent);
    CDuiButtonMorvel(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle = CString(),
                     BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);
    ~CDuiButtonMorvel() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // Disabling also ends a running fade, so the disabled frame shows and the tick stops.
    void DoSetDisable(BOOL bIsDisable) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;

    // Pages set it on buttons they create before the first paint: no repaint.
    void SetShowFocus(BOOL bShowFocus) { m_bShowFocus = bShowFocus; }
    BOOL IsHoverNotified() const { return m_bHoverNotified; }

protected:
    BOOL m_bHoverNotified = FALSE;  // code 7 went out and code 8 is still due
};
