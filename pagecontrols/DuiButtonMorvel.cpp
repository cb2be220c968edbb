/*
 * Product button that accepts two extra fade attributes, clears the fade state when disabled, and
 * reports pointer moves to its parent before the base button handles them.
 */
#include "pagecontrols/DuiButtonMorvel.h"

#include <cwchar>

#include "framework/ValueGrammar.h"

CDuiButtonMorvel::CDuiButtonMorvel(HWND hWnd, CDuiObject* pParent) : CDuiButton(hWnd, pParent) {}

CDuiButtonMorvel::CDuiButtonMorvel(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle,
                                   BOOL bIsVisible, BOOL bIsDisable)
    : CDuiButton(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable)
{
}

CDuiButtonMorvel::~CDuiButtonMorvel() = default;

BOOL CDuiButtonMorvel::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

HRESULT CDuiButtonMorvel::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The product button answers 0 for its two fade settings; no base class knows these names.
    if (strName == L"animate")
    {
        m_bAnimate = ParseDecimalInt(strValue);
        // Returning 0 marks the name as handled, so the base class never sees it.
        return 0;
    }
    if (strName == L"maxindex")
    {
        m_nMaxIndex = ParseDecimalInt(strValue);
        return 0;
    }
    return CDuiButton::SetAttribute(strName, strValue, bLoading);
}

void CDuiButtonMorvel::DoSetDisable(BOOL bIsDisable)
{
    CDuiButton::DoSetDisable(bIsDisable);
    if (bIsDisable)
    {
        // The base applies the disabled state first; then the fade's run flag and index go back to
        // 0.
        m_bRunTime = FALSE;
        m_nIndex = 0;
    }
}

BOOL CDuiButtonMorvel::OnMouseMove(UINT nFlags, CPoint point)
{
    // A disabled or pressed button sends nothing and also skips the base handling.
    if (m_bIsDisable || m_enButtonState == enBSDown)
        return FALSE;
    if (m_rc.PtInRect(point))
    {
        SendToParent(MSG_MOUSE_MOVE, 0, 0);
        m_bHoverNotified = TRUE;
    }
    else if (m_bHoverNotified)
    {
        // Sent once: the flag is set on each move inside and cleared here, so further moves
        // outside send nothing.
        SendToParent(MSG_MOUSE_LEAVE, 0, 0);
        m_bHoverNotified = FALSE;
    }
    return CDuiButton::OnMouseMove(nFlags, point);
}
