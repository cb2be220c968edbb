#pragma once
// Handler of the feedback dialog "dlg_fankui" while it runs (see CPopupDialogRunner): it takes part
// in the hand-over and the skin background only; the dialog's content is its file's. The dialog
// closes through its base "button.close".
#include "face/source/DuiPageHandler.h"

class CDuiHandlerFankui : public CDuiPageHandler
{
public:
    CDuiHandlerFankui();
    explicit CDuiHandlerFankui(CDlgBase* pDlg);
    ~CDuiHandlerFankui() override;

    // "tijiao": nothing is sent anywhere; the message is reported as not handled.
    LRESULT OnSubmit(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

protected:
    const RouteTable& Routes() const override;
};
