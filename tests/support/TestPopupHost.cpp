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

}  // namespace mt_test
