#include "pagecontrols/RectangleMorvel.h"

#include <cwchar>

CRectangleMorvel::CRectangleMorvel(HWND hWnd, CDuiObject* pParent) : CRectangle(hWnd, pParent) {}

CRectangleMorvel::~CRectangleMorvel() = default;

BOOL CRectangleMorvel::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

void CRectangleMorvel::SetColor(Gdiplus::ARGB clr)
{
    m_clr = clr;
    // Marked here as well: a hidden control asks nobody, and its next paint must not reuse the old fill.
    m_bUpdate = FALSE;
    RepaintViaParent(TRUE);
}
