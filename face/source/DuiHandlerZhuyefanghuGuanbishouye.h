#pragma once
// The popup "dlg_shouyefanghuguanbishouye", asked before unlocking the home page.
#include "face/source/ConfirmPopupHandler.h"

class CDuiHandlerZhuyefanghuGuanbishouye : public CConfirmPopupHandler
{
public:
    static constexpr const wchar_t* kDialogName = L"dlg_shouyefanghuguanbishouye";

    CDuiHandlerZhuyefanghuGuanbishouye();
    ~CDuiHandlerZhuyefanghuGuanbishouye() override;
};
