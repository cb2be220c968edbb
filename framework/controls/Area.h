#pragma once
// Area ("area"): a translucent colour over whatever lies beneath it, its opacity running row by
// row from the begin to the end transparency (percent; 100 is invisible).
#include "framework/ControlBase.h"

class CArea : public CControlBase
{
public:
    static constexpr const wchar_t* kClassTag = L"area";

    CArea(HWND hWnd, CDuiObject* pParent);
    // Code-built areas take no mouse input.
    CArea(HWND hWnd, CDuiObject* pParent, UINT uControlID, int nLeft, int nTop, int nRight, int nBottom,
          int nBeginTransparent, int nEndTransparent, COLORREF clr, BOOL bIsVisible = TRUE);
    ~CArea() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;

    int GetBeginTransparent() const { return m_nBeginTransparent; }
    int GetEndTransparent() const { return m_nEndTransparent; }
    COLORREF GetColor() const { return m_clr; }

protected:
    int m_nBeginTransparent = 50;
    int m_nEndTransparent = 50;
    COLORREF m_clr = RGB(255, 255, 255);
};
