/*
 * Gives the check box its toggle. A click inverts the flag through StoreCheck, which neither
 * repaints nor checks disabling, while space or the shortcut go through SetCheck.
 */
#include "framework/controls/CheckButton.h"

#include <cwchar>

CCheckButton::CCheckButton(HWND hWnd, CDuiObject* pParent) : CCheckStateButton(hWnd, pParent) {}

CCheckButton::CCheckButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle,
                           BOOL bIsVisible, BOOL bIsDisable)
    : CCheckStateButton(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable)
{
}

CCheckButton::~CCheckButton() = default;

BOOL CCheckButton::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

void CCheckButton::ApplyClick()
{
    // The caller, OnLButtonUp, sets the hover state and repaints afterwards.
    StoreCheck(!m_bCheck);
}

BOOL CCheckButton::ApplyKeyToggle()
{
    // SetCheck does nothing while disabled; the key is taken all the same.
    SetCheck(!m_bCheck);
    return TRUE;
}
