#pragma once
// Frame ("frame"): an outline drawn with a pen of a given colour, width and dash style.
#include <windows.h>
#include <gdiplus.h>

#include "framework/ControlBase.h"

class CDuiFrame : public CControlBase
{
public:
    static constexpr const wchar_t* kClassTag = L"frame";

    CDuiFrame(HWND hWnd, CDuiObject* pParent);
    ~CDuiFrame() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;

    int GetDashStyle() const { return m_nDashStyle; }
    int GetFrameWidth() const { return m_nFrameWidth; }
    Gdiplus::ARGB GetFrameColor() const { return m_clrFrame; }

protected:
    int m_nFrameWidth = 1;
    int m_nDashStyle = 0;          // GDI+ dash-style number: solid, dash, dot, dash-dot, dash-dot-dot, custom
    Gdiplus::ARGB m_clrFrame = 0;  // alpha 0: nothing visible until "crframe" is given
    // Kept from the skin but not drawn.
    Gdiplus::ARGB m_clr = 0xFFFFFF;
    int m_nBeginTransparent = 50;
    int m_nEndTransparent = 50;
};
