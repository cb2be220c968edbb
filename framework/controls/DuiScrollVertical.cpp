/*
 * Vertical scroll bar on top of CDuiScroll. Each constructor marks the bar vertical, creates the
 * arrows with ids 1 and 2 and computes the first thumb. Each paint, pointer and thumb override
 * hands off to the base's axis routine, which measures along y. Attribute names reach the base
 * first, and only a name it rejects is tried as upimg or downimg.
 */
#include "framework/controls/DuiScrollVertical.h"

#include <cwchar>

#include "framework/controls/ImageButton.h"

CDuiScrollVertical::CDuiScrollVertical(HWND hWnd, CDuiObject* pParent) : CDuiScroll(hWnd, pParent)
{
    // Set before UpdateThumb so the axis helpers measure along y.
    m_bVertical = true;
    CreateArrows(1, 2);
    m_nDownTop = -1;
    // Gives the thumb and scrollable state their first values from the defaults.
    UpdateThumb();
}

CDuiScrollVertical::CDuiScrollVertical(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc,
                                       BOOL bIsVisible)
    : CDuiScroll(hWnd, pParent, uControlID, rc, bIsVisible)
{
    m_bVertical = true;
    CreateArrows(1, 2);
    m_nDownTop = -1;
    UpdateThumb();
}

BOOL CDuiScrollVertical::IsClass(LPCWSTR lpszName) const
{
    // Matches both "scrollv" and the generic "scroll" tag.
    return (lpszName && (wcscmp(lpszName, kClassTag) == 0 || wcscmp(lpszName, CDuiScroll::kClassTag) == 0))
               ? TRUE
               : FALSE;
}

HRESULT CDuiScrollVertical::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CDuiScroll::SetAttribute(strName, strValue, bLoading);
    // Any result other than E_FAIL, including 0, means the base handled the name.
    if (hr != E_FAIL)
        return hr;
    if (strName == L"upimg")
        return SetArrowImage(m_pControlUpImage, strValue, bLoading);
    if (strName == L"downimg")
        return SetArrowImage(m_pControlDownImage, strValue, bLoading);
    return E_FAIL;
}

void CDuiScrollVertical::DrawControl(HDC hDC, const CRect&)
{
    DrawOnAxis(hDC);
}

BOOL CDuiScrollVertical::OnMouseMove(UINT, CPoint point)
{
    return MouseMoveOnAxis(point);
}

BOOL CDuiScrollVertical::OnLButtonDown(UINT, CPoint point)
{
    return LButtonDownOnAxis(point);
}

BOOL CDuiScrollVertical::OnLButtonUp(UINT, CPoint point)
{
    return LButtonUpOnAxis(point);
}

int CDuiScrollVertical::MoveThumb(int nPixels)
{
    return MoveThumbOnAxis(nPixels);
}

int CDuiScrollVertical::UpdateThumb()
{
    return UpdateThumbOnAxis();
}
