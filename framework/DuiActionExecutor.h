#pragma once
// The dialog side of the action values: what a control's action hook asks of dialogs, handlers,
// tasks and menus (IDuiActionServices), the "run:" command grammar and the program launcher.
// DuiSystem registers one executor at start-up. Window thread only.
#include <windows.h>
#include <shellapi.h>

#include "framework/DuiActionServices.h"
#include "platform/String.h"

class CDuiActionExecutor : public IDuiActionServices
{
public:
    LRESULT DeliverToHandler(CDuiHandler* pHandler, UINT uID, const CString& strName, UINT uMsg, WPARAM wParam,
                             LPARAM lParam) override;
    LRESULT CallAllHandlers(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void QueueActionTask(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam, const CString& strControlName,
                         const CString& strAction, CDuiObject* pSender) override;
    void ShowDialogFromXml(const CString& strDialog, CDuiObject* pParent) override;
    void OpenActionMenu(CControlBase* pOwner, const CString& strMenu, CDuiDialogHost* pParentDialog, CPoint ptScreen,
                        BOOL bShiftLeft, BOOL bShiftUp) override;
    void RunCommand(const CString& strCommand) override;
    HWND FindDialogWindow(const CString& strDialog) override;
};

// What a "run:" command resolves to.
struct RunCommandSpec
{
    CString strPath;
    CString strParams;
    BOOL bElevate = FALSE;
    BOOL bWait = FALSE;
};

// The "run:" grammar: lower-cased; "admin@" elevates; a final "&" (the first one only) waits; a text
// without ".exe" is a string name; "{platpath}" is the program folder; "|" separates the parameters;
// the path is canonicalised. FALSE when the command is empty.
BOOL ParseRunCommand(const CString& strCommand, RunCommandSpec& spec);
// ParseRunCommand, then LaunchProgram.
BOOL RunCommandAction(const CString& strCommand);

// Starts a program: elevated through the shell's "runas" verb, otherwise directly with the path as the
// application name and the writable command line "\"path\" params", so the program finds its own
// name in argv[0] and the parameters after it. With bWait the caller waits until the program ends
// (sent messages are still serviced meanwhile). TRUE when the program started.
BOOL LaunchProgram(const CString& strPath, const CString& strParams, BOOL bElevate, BOOL bWait);
// PathCanonicalizeW into 260 characters; FALSE and unchanged when that fails.
BOOL CanonicalizePath(CString& strPath);

// The elevated start goes through this function (ShellExecuteExW by default), so that a test can
// record what would be started elevated. Null restores the default.
using ShellExecuteExFn = BOOL(WINAPI*)(SHELLEXECUTEINFOW*);
void SetElevatedLauncher(ShellExecuteExFn pfn);
