#pragma once
// Hide button ("hidebtn"): a lead text ("text") that always shows and, 10 pixels to its right, the
// title, which shows only while the mouse is over the control and acts as a button there (message 1
// on a press in the title, 2 on the release after it). A disabled one shows its title in "crdisable"
// and ignores the mouse.
#include <windows.h>
#include <gdiplus.h>

#include "framework/controls/TextStateButton.h"

class CHideButton : public CTextStateButton
{
public:
    static constexpr const wchar_t* kClassTag = L"hidebtn";

    CHideButton(HWND hWnd, CDuiObject* pParent);
    CHideButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strText, CString strTitle,
                Gdiplus::Color clrTip, Gdiplus::Color clrTextNormal, Gdiplus::Color clrTextHover,
                Gdiplus::Color clrTextDown, Gdiplus::Color clrTextDisable, BOOL bIsVisible = TRUE,
                BOOL bIsDisable = FALSE);
    ~CHideButton() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;

    BOOL IsMouseInside() const { return m_bMouseInside; }
    CRect GetTitleBox() const { return m_rcText; }
    CString GetLeadText() const { return m_strText; }
    // Frame of the cached strip the next paint copies out: 0 lead text only, 1..3 with the title in
    // its normal, hover and pressed colour, 4 disabled.
    int GetShownFrame() const;

private:
    void RenderStrip(HDC hDC, int nWidth, int nHeight);

    Gdiplus::ARGB m_clrTip = 0xFF383838;
    CRect m_rcText;  // title box in window coordinates, set while drawing
    CString m_strText;
    BOOL m_bMouseInside = FALSE;
};
