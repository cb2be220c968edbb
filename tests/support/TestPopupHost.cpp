/*
 * Specialises the test dialog host as a popup. It reports class "popup" and takes the opening
 * control as owner through SetOwnerObject. CreatePopupWindow becomes a recorded move of the hidden
 * window and is refused, with nothing recorded, when there is no window.
 */
#include "TestPopupHost.h"

#include <cwchar>

namespace mt_test {

TestPopupHost::TestPopupHost(CDuiObject* pOwnerControl, bool bWithWindow, const CRect& rcClient)
    : TestDialogHost(bWithWindow, rcClient)
{
    SetOwnerObject(pOwnerControl);
}

BOOL TestPopupHost::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, L"popup") == 0) ? TRUE : FALSE;
}

BOOL TestPopupHost::CreatePopupWindow(HWND hParent, const CRect& rcScreen, UINT uMessage)
{
    if (!m_hWnd)
        return FALSE;
    ++creations;
    createdParent = hParent;
    createdRect = rcScreen;
    createdMessage = uMessage;
    ::SetWindowPos(m_hWnd, nullptr, rcScreen.left, rcScreen.top, rcScreen.Width(), rcScreen.Height(),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

}  // namespace mt_test
