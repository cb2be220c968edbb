/*
 * Lets CDuiHandler answer each message first and returns its result when nonzero. Otherwise the
 * message is traced under this class's name and 0 is returned.
 */
#include "face/source/DuiHandlerHome.h"

#include "shell/SharedHandlerRoutines.h"

CDuiHandlerHome::CDuiHandlerHome() = default;

CDuiHandlerHome::~CDuiHandlerHome() = default;

void CDuiHandlerHome::OnInit() {}

LRESULT CDuiHandlerHome::OnDuiMessage(UINT uID, CString strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (LRESULT lResult = CDuiHandler::OnDuiMessage(uID, strName, uMsg, wParam, lParam))
        return lResult;
    TraceDuiMessage(L"CDuiHandlerHome", uID, strName, uMsg, wParam, lParam);
    return 0;
}
