#pragma once
// Rectangle ("rect"): fills its rectangle with a 32-bit ARGB colour over the background.
#include <windows.h>
#include <gdiplus.h>

#include "framework/ControlBase.h"

class CRectangle : public CControlBase
{
public:
    static constexpr const wchar_t* kClassTag = L"rect";

    CRectangle(HWND hWnd, CDuiObject* pParent);
    // Code-built rectangles (menu separators) take no mouse input.
    CRectangle(HWND hWnd, CDuiObject* pParent, UINT uControlID, int nLeft, int nTop, int nRight, int nBottom,
               Gdiplus::ARGB clr, BOOL bIsVisible = TRUE);
    ~CRectangle() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;

    Gdiplus::ARGB GetColor() const { return m_clr; }

protected:
    Gdiplus::ARGB m_clr = 0xFEFFFFFF;
};
