#pragma once
// Circle ("circle"): an anti-aliased ellipse of one colour filling the control's rectangle. Its
// picture covers the right and bottom edges as well: the cache is one pixel wider and taller.
#include <windows.h>
#include <gdiplus.h>

#include "framework/ControlBase.h"

class CCircle : public CControlBase
{
public:
    static constexpr const wchar_t* kClassTag = L"circle";

    CCircle(HWND hWnd, CDuiObject* pParent);
    CCircle(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, Gdiplus::ARGB clr,
            BOOL bIsVisible = TRUE);
    ~CCircle() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    // Hidden or shown, the circle's whole picture is drawn again: a repaint of the rectangle alone
    // would leave the pixels past its right and bottom edges as they were.
    void DoSetVisible(BOOL bIsVisible) override;

    // Stores the colour and repaints with the update flag.
    void SetColor(Gdiplus::ARGB clr);
    Gdiplus::ARGB GetColor() const { return m_clr; }
    CSize GetCacheSize() const { return m_sizeDC; }

protected:
    // The rectangle and the row and column the picture covers past it.
    CRect PictureRect() const { return CRect(m_rc.left, m_rc.top, m_rc.right + 1, m_rc.bottom + 1); }
    // Blends the smoothed ellipse over the background already in the w x h cache.
    void RenderEllipse(int w, int h);

    Gdiplus::ARGB m_clr = 0xFEFFFFFF;
};
