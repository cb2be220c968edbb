#pragma once
// Text button ("textbtn"): the title over the whole rectangle in the control's alignments, in a
// colour that follows the mouse; message 1 on a press, 2 on the release after it. Nothing is drawn
// while the sub-show flag is clear, but the mouse still works. A disabled one draws in "crdisable".
#include <windows.h>
#include <gdiplus.h>

#include "framework/controls/MeasuredFont.h"
#include "framework/controls/TextStateButton.h"

class CTextButton : public CTextStateButton
{
public:
    static constexpr const wchar_t* kClassTag = L"textbtn";

    CTextButton(HWND hWnd, CDuiObject* pParent);
    CTextButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle,
                Gdiplus::Color clrTextNormal, Gdiplus::Color clrTextHover, Gdiplus::Color clrTextDown,
                Gdiplus::Color clrTextDisable, BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);
    ~CTextButton() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;

    // 0 normal, 1 hover, 2 pressed, 3 disabled.
    int GetShownFrame() const { return m_bIsDisable ? 3 : m_enButtonState; }

private:
    void RenderFrame(int nFrame, int nWidth, int nHeight);

    CMeasuredFont m_font;
};
