/*
 * A tab control under its own tag that logs each SelectTab request before the base class handles
 * it. It offers the base's file-image insertion with an extra show-icon-num argument, and answers
 * KeepsShowIconNum with TRUE.
 */
#include "pagecontrols/DuiTabCtrlMorvel.h"

#include <cwchar>

#include "framework/DuiSystem.h"

CDuiTabCtrlMorvel::CDuiTabCtrlMorvel(HWND hWnd, CDuiObject* pParent) : CDuiTabCtrlBase(hWnd, pParent) {}

CDuiTabCtrlMorvel::~CDuiTabCtrlMorvel() = default;

BOOL CDuiTabCtrlMorvel::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

int CDuiTabCtrlMorvel::SelectTab(int nItem)
{
    // The log line is written before the call is delegated, so the index is recorded even when the
    // base class then rejects it.
    DuiSystem::WriteLog(DUILOG_INFO, L"Tab Number:%d", nItem);
    return CDuiTabCtrlBase::SelectTab(nItem);
}

int CDuiTabCtrlMorvel::InsertTabWithImageFile(int nItem, int nItemID, const CString& strName,
                                              const CString& strText, const CString& strAction,
                                              const CString& strImage, CDuiPanel* pPage, int nImageCount,
                                              BOOL bOutLink, int nItemWidth, int nShowIconNum)
{
    return InsertTabFromFile(nItem, nItemID, strName, strText, strAction, strImage, pPage, nImageCount, bOutLink,
                             nItemWidth, nShowIconNum);
}
