#pragma once
// Link button ("linkbtn"): the title drawn as a link from the control's left edge (the vertical
// alignment applies, the horizontal one does not). A click on the drawn text opens "href" through
// the shell-open routine, then message 2 goes to the parent, whose "link:" action, when it has one,
// opens its own target in addition. A disabled link draws in "crdisable" and ignores the mouse.
#include <windows.h>
#include <gdiplus.h>

#include "framework/controls/TextStateButton.h"

class CLinkButton : public CTextStateButton
{
public:
    static constexpr const wchar_t* kClassTag = L"linkbtn";

    CLinkButton(HWND hWnd, CDuiObject* pParent);
    CLinkButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle, CString strLink,
                Gdiplus::Color clrTextNormal, Gdiplus::Color clrTextHover, Gdiplus::Color clrTextDown,
                Gdiplus::Color clrTextDisable, BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);
    ~CLinkButton() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;

    CString GetLink() const { return m_strLink; }
    CRect GetTextBox() const { return m_rcText; }
    // 0 normal, 1 hover, 2 pressed, 3 disabled.
    int GetShownFrame() const { return m_bIsDisable ? 3 : m_enButtonState; }

private:
    void RenderStrip(HDC hDC, int nWidth, int nHeight);

    CString m_strLink;
    CRect m_rcText;  // drawn text in window coordinates, set while drawing
};
