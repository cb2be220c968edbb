/*
 * Horizontal scroll bar on top of CDuiScroll. Each constructor clears the vertical flag, creates
 * the arrows and computes the first thumb. The drawing, pointer and thumb overrides each pass
 * straight to the base's axis-generic routine, which now measures along x. An attribute name goes
 * to the base first, and only a name the base rejects with E_FAIL is tried as an arrow image.
 */
#include "framework/controls/DuiScrollHorizontal.h"

#include <cwchar>

#include "framework/controls/ImageButton.h"

CDuiScrollHorizontal::CDuiScrollHorizontal(HWND hWnd, CDuiObject* pParent) : CDuiScroll(hWnd, pParent)
{
    // The flag has to be cleared before UpdateThumb runs, because the base's axis helpers read it
    // to choose x over y.
    m_bVertical = false;
    CreateArrows(3, 4);
    m_nDownTop = -1;
    // Computes the page range, the thumb and the scrollable state from the default range values,
    // so the bar is consistent before any attribute is set.
    UpdateThumb();
}

CDuiScrollHorizontal::CDuiScrollHorizontal(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc,
                                           BOOL bIsVisible)
    : CDuiScroll(hWnd, pParent, uControlID, rc, bIsVisible)
{
    m_bVertical = false;
    CreateArrows(3, 4);
    m_nDownTop = -1;
    UpdateThumb();
}

BOOL CDuiScrollHorizontal::IsClass(LPCWSTR lpszName) const
{
    // Accepts both "scrollh" and the base "scroll" tag, so a lookup by the generic name also finds
    // this bar.
    return (lpszName && (wcscmp(lpszName, kClassTag) == 0 || wcscmp(lpszName, CDuiScroll::kClassTag) == 0))
               ? TRUE
               : FALSE;
}

HRESULT CDuiScrollHorizontal::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CDuiScroll::SetAttribute(strName, strValue, bLoading);
    // Only E_FAIL means the base did not know the name; any other result, including 0, is passed
    // back unchanged.
    if (hr != E_FAIL)
        return hr;
    if (strName == L"leftimg")
        return SetArrowImage(m_pControlUpImage, strValue, bLoading);
    if (strName == L"rightimg")
        return SetArrowImage(m_pControlDownImage, strValue, bLoading);
    return E_FAIL;
}

void CDuiScrollHorizontal::DrawControl(HDC hDC, const CRect&)
{
    DrawOnAxis(hDC);
}

BOOL CDuiScrollHorizontal::OnMouseMove(UINT, CPoint point)
{
    return MouseMoveOnAxis(point);
}

BOOL CDuiScrollHorizontal::OnLButtonDown(UINT, CPoint point)
{
    return LButtonDownOnAxis(point);
}

BOOL CDuiScrollHorizontal::OnLButtonUp(UINT, CPoint point)
{
    return LButtonUpOnAxis(point);
}

int CDuiScrollHorizontal::MoveThumb(int nPixels)
{
    return MoveThumbOnAxis(nPixels);
}

int CDuiScrollHorizontal::UpdateThumb()
{
    return UpdateThumbOnAxis();
}
