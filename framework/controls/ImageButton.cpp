/*
 * Constructs the image button with the fade on, frame index zero and ten steps, and answers class
 * queries for its own tag and the push button's.
 */
#include "framework/controls/ImageButton.h"

#include <cwchar>

CImageButton::CImageButton(HWND hWnd, CDuiObject* pParent) : CDuiButton(hWnd, pParent)
{
    m_enButtonState = enBSNormal;
    m_nIndex = 0;
    m_bAnimate = 1;
    m_nMaxIndex = 10;
}

CImageButton::CImageButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bAnimate,
                           CString strTitle, BOOL bIsVisible, BOOL bIsDisable)
    : CDuiButton(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable)
{
    m_enButtonState = enBSNormal;
    m_nIndex = 0;
    // Any non-zero bAnimate is stored as 1.
    m_bAnimate = bAnimate ? 1 : 0;
    m_nMaxIndex = 10;
}

BOOL CImageButton::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && (wcscmp(lpszName, kClassTag) == 0 || wcscmp(lpszName, CDuiButton::kClassTag) == 0))
               ? TRUE
               : FALSE;
}
