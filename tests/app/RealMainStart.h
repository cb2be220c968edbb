// The program's start-up as the tests that close the real main window run it in a process of their
// own: the framework over a program folder holding the shipped skin, the page controls, and
// "dlg_main" made with its main handler for "showui" (its window not yet created).
#pragma once

#include <string>

#include "ProgramCopy.h"
#include "app/DuiHandlerMain.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "pagecontrols/PageControlFactories.h"
#include "shell/OptimiserClients.h"
#include "shell/ShellGlobals.h"

namespace mt_app {

// The framework over `folder` (a backslash at its end), with the shipped skin copied into it.
inline DuiSystem* StartFrameworkIn(const std::wstring& folder)
{
    if (!CopyTree(ModuleFolder() + L"DARuvuRA", folder))
        return nullptr;
    DuiSystem::SetExePath(CString(folder.c_str()));
    ClearStartupFlags();
    CreateOptimiserClients();
    new DuiSystem(GetModuleHandleW(nullptr), 0, L"res:138", 11160, 102, L"");
    DuiSystem* pSystem = DuiSystem::Instance();
    RegisterPageControlFactories(*pSystem);
    return pSystem;
}

// "dlg_main" with its main handler registered; null when the dialog cannot be made.
inline CDlgBase* MakeMainDialog(DuiSystem& system)
{
    CDlgBase* pMainDlg = system.CreateDialogFromXml(L"dlg_main", nullptr, CString(), TRUE, 0, TRUE);
    if (!pMainDlg)
        return nullptr;
    auto* pMain = new CDuiHandlerMain();
    pMain->SetDialog(pMainDlg);
    pMain->SetStartCommand(L"showui");
    system.RegisterHandler(pMainDlg, pMain, CString(), FALSE);
    return pMainDlg;
}

}  // namespace mt_app
