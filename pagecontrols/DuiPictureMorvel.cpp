/*
 * A picture control under its own class tag that draws only while m_bSubShow is set, and hands
 * mouse moves, left presses and left releases to its parent with the point's x and y as the two
 * message values, reporting each as handled.
 */
#include "pagecontrols/DuiPictureMorvel.h"

#include <cwchar>

CDuiPictureMorvel::CDuiPictureMorvel(HWND hWnd, CDuiObject* pParent) : CDuiPicture(hWnd, pParent) {}

CDuiPictureMorvel::CDuiPictureMorvel(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc,
                                     BOOL bIsVisible)
    : CDuiPicture(hWnd, pParent, uControlID, rc, bIsVisible)
{
}

CDuiPictureMorvel::~CDuiPictureMorvel() = default;

BOOL CDuiPictureMorvel::IsClass(LPCWSTR lpszName) const
{
    // Only the exact tag matches, so a search by the base picture's name does not find this
    // control; a null name matches nothing.
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

void CDuiPictureMorvel::DrawControl(HDC hDC, const CRect& rcUpdate)
{
    // A row's icon switched off by its page leaves the row's own pixels, not even the cached image.
    if (!m_bSubShow)
        return;
    CDuiPicture::DrawControl(hDC, rcUpdate);
}

BOOL CDuiPictureMorvel::OnMouseMove(UINT, CPoint point)
{
    SendToParent(MSG_MOUSE_MOVE, point.x, point.y);
    return TRUE;
}

BOOL CDuiPictureMorvel::OnLButtonDown(UINT, CPoint point)
{
    SendToParent(MSG_BUTTON_DOWN, point.x, point.y);
    return TRUE;
}

BOOL CDuiPictureMorvel::OnLButtonUp(UINT, CPoint point)
{
    SendToParent(MSG_BUTTON_UP, point.x, point.y);
    return TRUE;
}
