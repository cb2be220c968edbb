#pragma once
// Handler of "tab.Home", a control of the main dialog without children: it answers nothing. It only
// writes the trace line of every message that reaches it.
#include "framework/DuiHandler.h"

class CDuiHandlerHome : public CDuiHandler
{
public:
    CDuiHandlerHome();
    ~CDuiHandlerHome() override;

    void OnInit() override;
    LRESULT OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
};
