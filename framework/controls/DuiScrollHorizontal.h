/*
 * Declares the x-axis variant of CDuiScroll, whose overrides hand painting, pointer input and
 * thumb work to the base's axis-generic routines. It reports its own tag as the class name and the
 * base tag as its base class.
 */
#pragma once
// Horizontal scroll bar ("scrollh"): arrows with ids 3 (left) and 4 (right).
#include "framework/controls/DuiScroll.h"

class CDuiScrollHorizontal : public CDuiScroll
{
public:
    static constexpr const wchar_t* kClassTag = L"scrollh";

    CDuiScrollHorizontal(HWND hWnd, CDuiObject* pParent);
    CDuiScrollHorizontal(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, BOOL bIsVisible = TRUE);

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return CDuiScroll::kClassTag; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    // These are virtual in the base, so base code such as OnMessage reaches the x-axis routines
    // through them.
    int MoveThumb(int nPixels) override;
    int UpdateThumb() override;
};
