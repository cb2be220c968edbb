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
};

}  // namespace mt_test
