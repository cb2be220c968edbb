/*
 * Supplies the standard progress bar's constructors, which hand everything to CDuiProgressBase,
 * and its tag test: IsClass accepts exactly "progress" and answers FALSE for a null name.
 */
#include "framework/controls/DuiProgress.h"

#include <cwchar>

CDuiProgress::CDuiProgress(HWND hWnd, CDuiObject* pParent) : CDuiProgressBase(hWnd, pParent) {}

CDuiProgress::CDuiProgress(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, int nProgress,
                           BOOL bIsVisible, BOOL bIsDisable)
    : CDuiProgressBase(hWnd, pParent, uControlID, rc, nProgress, bIsVisible, bIsDisable)
{
}

CDuiProgress::~CDuiProgress() = default;

BOOL CDuiProgress::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}
