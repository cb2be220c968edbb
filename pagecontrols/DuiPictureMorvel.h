#pragma once
// Product picture ("imgmorvel"): status icons of result rows and the clickable icons of the pages.
// The framework's picture under its own tag (its show modes and attributes are that class's), that
// reports mouse moves (7), presses (1) and releases (2) with the point as wParam and lParam, and
// draws nothing at all while its "sub-show" flag is off.
#include "framework/controls/DuiPicture.h"

class CDuiPictureMorvel : public CDuiPicture
{
public:
    static constexpr const wchar_t* kClassTag = L"imgmorvel";

    CDuiPictureMorvel(HWND hWnd, CDuiObject* pParent);
    CDuiPictureMorvel(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, BOOL bIsVisible = TRUE);
    ~CDuiPictureMorvel() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
};
