#pragma once
// Handler of the about dialog "dlg_guanyu" while it runs (see CPopupDialogRunner): it takes part
// in the hand-over and the skin background only; the dialog's content is its file's. The dialog
// closes through its base "button.close".
#include "face/source/DuiPageHandler.h"

class CDuiHandlerGuanyu : public CDuiPageHandler
{
public:
    CDuiHandlerGuanyu();
    explicit CDuiHandlerGuanyu(CDlgBase* pDlg);
    ~CDuiHandlerGuanyu() override;

    // "tijiao": nothing is sent anywhere; the message is reported as not handled.
    LRESULT OnSubmit(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

protected:
    const RouteTable& Routes() const override;
};
