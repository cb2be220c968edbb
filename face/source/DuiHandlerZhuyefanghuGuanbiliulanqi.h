#pragma once
// The popup "dlg_shouyefanghuguanbiliulanqi", asked before unlocking the default browser.
#include "face/source/ConfirmPopupHandler.h"

class CDuiHandlerZhuyefanghuGuanbiliulanqi : public CConfirmPopupHandler
{
public:
    static constexpr const wchar_t* kDialogName = L"dlg_shouyefanghuguanbiliulanqi";

    CDuiHandlerZhuyefanghuGuanbiliulanqi();
    ~CDuiHandlerZhuyefanghuGuanbiliulanqi() override;
};
