/*
 * Gives the "tabctrl" class tag to the shared tab control base and adds a shorter insert call for
 * tabs with an image file; layout, loading and selection all stay in that base.
 */
#include "framework/controls/DuiTabCtrl.h"

#include <cwchar>

CDuiTabCtrl::CDuiTabCtrl(HWND hWnd, CDuiObject* pParent) : CDuiTabCtrlBase(hWnd, pParent) {}

CDuiTabCtrl::CDuiTabCtrl(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, const CString& strTitle,
                         BOOL bIsVisible, BOOL bIsDisable, BOOL bRresponse, const CString& strFont, int nFontWidth,
                         int nFontStyle)
    : CDuiTabCtrlBase(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable, bRresponse, strFont,
                      nFontWidth, nFontStyle)
{
}

CDuiTabCtrl::~CDuiTabCtrl() = default;

BOOL CDuiTabCtrl::IsClass(LPCWSTR lpszName) const
{
    // A null name or any other tag gives FALSE, so only "tabctrl" itself matches.
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

int CDuiTabCtrl::InsertTabWithImageFile(int nItem, int nItemID, const CString& strName, const CString& strText,
                                        const CString& strAction, const CString& strImage, CDuiPanel* pPage,
                                        int nImageCount, BOOL bOutLink, int nItemWidth)
{
    // The trailing 0 turns off the icon number, and the 0 before it lets InsertTabFromFile take
    // the width from the image frame or the hover frame.
    return InsertTabFromFile(nItem, nItemID, strName, strText, strAction, strImage, pPage, nImageCount, bOutLink,
                             nItemWidth, 0);
}
