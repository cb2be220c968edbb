// The "popup" variant of the test host: class "popup", with the control that opened it as owner.
#pragma once

#include "TestDialogHost.h"

namespace mt_test {

class TestPopupHost : public TestDialogHost
{
public:
    explicit TestPopupHost(CDuiObject* pOwnerControl, bool bWithWindow = false,
                           const CRect& rcClient = CRect(0, 0, 200, 150));
    BOOL IsClass(LPCWSTR lpszName) const override;
    // With a window: moves it to rcScreen and records the call; without one: FALSE.
    BOOL CreatePopupWindow(HWND hParent, const CRect& rcScreen, UINT uMessage) override;

    HWND createdParent = nullptr;
    CRect createdRect;
    UINT createdMessage = 0;
    int creations = 0;
};

}  // namespace mt_test
