/*
 * A progress bar under its own tag that adds two colours and a colour-drawing mode to the base
 * class's skin attributes. SetColor can change the colours at run time. Mouse moves and
 * left-button releases are answered as handled and do nothing else.
 */
#include "pagecontrols/DuiProgressMorvel.h"

#include <cwchar>

#include "framework/ValueGrammar.h"

CDuiProgressMorvel::CDuiProgressMorvel(HWND hWnd, CDuiObject* pParent) : CDuiProgressBase(hWnd, pParent) {}

CDuiProgressMorvel::CDuiProgressMorvel(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc,
                                       int nProgress, BOOL bIsVisible, BOOL bIsDisable)
    : CDuiProgressBase(hWnd, pParent, uControlID, rc, nProgress, bIsVisible, bIsDisable)
{
}

CDuiProgressMorvel::~CDuiProgressMorvel() = default;

BOOL CDuiProgressMorvel::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

HRESULT CDuiProgressMorvel::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base class sees each attribute first; only names it refuses with E_FAIL reach the checks
    // below.
    HRESULT hr = CDuiProgressBase::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    if (strName == L"img-back-clr" || strName == L"img-fore-clr")
    {
        // A value with a comma, such as "255,0,0", goes to ParseColor; one without, such as
        // "FF0000", goes to ParseHexColor.
        Gdiplus::ARGB clr = strValue.Find(L',') >= 0 ? ParseColor(strValue, 0) : ParseHexColor(strValue);
        (strName == L"img-back-clr" ? m_clrBack : m_clrFore) = clr;
        // Both colour attributes and the mode return 1 whether the skin is loading or not, and
        // nothing is repainted here.
        return 1;
    }
    if (strName == L"draw-by-color")
    {
        m_nDrawByColor = ParseDecimalInt(strValue);
        return 1;
    }
    return E_FAIL;
}

BOOL CDuiProgressMorvel::OnMouseMove(UINT, CPoint)
{
    return TRUE;
}

BOOL CDuiProgressMorvel::OnLButtonUp(UINT, CPoint)
{
    return TRUE;
}

void CDuiProgressMorvel::SetColor(int nWhich, Gdiplus::ARGB clr)
{
    if (nWhich == 1)
        m_clrFore = clr;
    else if (nWhich == 2)
        m_clrBack = clr;
    Repaint();
}
