/*
 * Runs actions for the framework. Command strings are parsed into a program path, parameters and
 * two flags, then started either elevated through ShellExecuteEx or directly through
 * CreateProcess, optionally waiting for the program to end. The CDuiActionExecutor members pass
 * handler calls, queued actions, dialogs and menus on to the DuiSystem singleton, and do nothing
 * or return 0 or null when no instance exists.
 */
#include "framework/DuiActionExecutor.h"

#include <shlwapi.h>

#include <vector>

#include "framework/DlgBase.h"
#include "framework/DuiHandler.h"
#include "framework/DuiMenu.h"
#include "framework/DuiSystem.h"
#include "platform/HandleOwners.h"

namespace {

// Null means ::ShellExecuteExW; SetElevatedLauncher(nullptr) goes back to it.
ShellExecuteExFn g_pfnElevatedLauncher = nullptr;

// Waits for a started program; messages sent to this thread meanwhile are still delivered, so a
// thread that sends to the window while it waits is not stuck with it.
void WaitForProcess(HANDLE hProcess)
{
    for (;;)
    {
        DWORD dwResult = ::MsgWaitForMultipleObjects(1, &hProcess, FALSE, INFINITE, QS_SENDMESSAGE);
        // WAIT_FAILED also ends the wait, so an invalid handle cannot spin this loop.
        if (dwResult == WAIT_OBJECT_0 || dwResult == WAIT_FAILED)
            return;
        MSG msg;
        ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

}  // namespace

void SetElevatedLauncher(ShellExecuteExFn pfn)
{
    g_pfnElevatedLauncher = pfn;
}

BOOL CanonicalizePath(CString& strPath)
{
    wchar_t szOut[MAX_PATH] = {};
    // Paths of MAX_PATH characters or more are refused because the output buffer holds MAX_PATH;
    // on failure strPath is left unchanged.
    if (strPath.GetLength() >= MAX_PATH || !::PathCanonicalizeW(szOut, strPath))
        return FALSE;
    strPath = szOut;
    return TRUE;
}

BOOL LaunchProgram(const CString& strPath, const CString& strParams, BOOL bElevate, BOOL bWait)
{
    CKernelHandle process;
    if (bElevate)
    {
        SHELLEXECUTEINFOW sei = {};
        sei.cbSize = sizeof(sei);
        sei.fMask = SEE_MASK_NOCLOSEPROCESS;
        sei.lpVerb = L"runas";
        sei.lpFile = strPath;
        sei.lpParameters = strParams;
        sei.nShow = SW_SHOWNORMAL;
        ShellExecuteExFn pfn = g_pfnElevatedLauncher ? g_pfnElevatedLauncher : &::ShellExecuteExW;
        if (!pfn(&sei))
            return FALSE;
        // hProcess may be null when the shell starts no new process; the IsValid check below then
        // skips the wait.
        process.Reset(sei.hProcess);
    }
    else
    {
        if (strPath.IsEmpty())
            return FALSE;
        // The program's own name comes first, quoted, so that its argv[0] is itself and the
        // parameters keep their places; CreateProcessW may write into the buffer.
        CString strCommandLine = L"\"" + strPath + L"\"";
        if (!strParams.IsEmpty())
            strCommandLine += L" " + strParams;
        std::vector<wchar_t> commandLine(strCommandLine.GetString(),
                                         strCommandLine.GetString() + strCommandLine.GetLength() + 1);
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        // The path is also passed as the application name, so it is not searched for on PATH.
        if (!::CreateProcessW(strPath, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return FALSE;
        CKernelHandle thread(pi.hThread);
        process.Reset(pi.hProcess);
    }
    if (bWait && process.IsValid())
        WaitForProcess(process.Get());
    return TRUE;
}

BOOL ParseRunCommand(const CString& strCommand, RunCommandSpec& spec)
{
    spec = RunCommandSpec();
    CString strCmd = strCommand;
    // The whole command is lowercased, including the parameters after the bar.
    strCmd.MakeLower();
    if (strCmd.IsEmpty())
        return FALSE;
    if (strCmd.Left(6) == L"admin@")
    {
        strCmd = strCmd.Mid(6);
        spec.bElevate = TRUE;
    }
    int nAmp = strCmd.Find(L'&');
    // Only the first '&' counts, and only at the very end: "a&" waits, "a&b&" does not.
    if (nAmp >= 0 && nAmp == strCmd.GetLength() - 1)
    {
        strCmd = strCmd.Left(nAmp);
        spec.bWait = TRUE;
    }
    if (strCmd.Find(L".exe") < 0)
        strCmd = DuiSystem::HasInstance() ? DuiSystem::Instance()->LookupString(strCmd) : CString();
    if (strCmd.Left(10) == L"{platpath}")
        strCmd = DuiSystem::GetExePath() + strCmd.Mid(10);
    // Example: "{platpath}tool.exe|-x" becomes GetExePath() followed by "tool.exe", with the
    // parameters "-x".
    int nBar = strCmd.Find(L'|');
    if (nBar >= 0)
    {
        spec.strParams = strCmd.Mid(nBar + 1);
        strCmd = strCmd.Left(nBar);
    }
    // Canonicalizing is best effort: a path it refuses is kept as it is.
    CanonicalizePath(strCmd);
    spec.strPath = strCmd;
    return TRUE;
}

BOOL RunCommandAction(const CString& strCommand)
{
    RunCommandSpec spec;
    if (!ParseRunCommand(strCommand, spec))
        return FALSE;
    return LaunchProgram(spec.strPath, spec.strParams, spec.bElevate, spec.bWait);
}

LRESULT CDuiActionExecutor::DeliverToHandler(CDuiHandler* pHandler, UINT uID, const CString& strName, UINT uMsg,
                                             WPARAM wParam, LPARAM lParam)
{
    // A null handler gives 0.
    return pHandler ? pHandler->OnDuiMessage(uID, strName, uMsg, wParam, lParam) : 0;
}

LRESULT CDuiActionExecutor::CallAllHandlers(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return DuiSystem::HasInstance() ? DuiSystem::Instance()->CallAllHandlers(uID, strName, uMsg, wParam, lParam) : 0;
}

void CDuiActionExecutor::QueueActionTask(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                         const CString& strControlName, const CString& strAction, CDuiObject* pSender)
{
    if (DuiSystem::HasInstance())
        DuiSystem::Instance()->QueueActionTask(uID, uMsg, wParam, lParam, strControlName, strAction, pSender);
}

void CDuiActionExecutor::ShowDialogFromXml(const CString& strDialog, CDuiObject* pParent)
{
    if (DuiSystem::HasInstance())
        DuiSystem::Instance()->ShowDialogFromXml(strDialog, pParent, CString(), TRUE);
}

void CDuiActionExecutor::OpenActionMenu(CControlBase* pOwner, const CString& strMenu, CDuiDialogHost* pParentDialog,
                                        CPoint ptScreen, BOOL bShiftLeft, BOOL bShiftUp)
{
    // Without a dialog the menu gets no parent window.
    CDuiMenu::OpenForControl(pOwner, strMenu, pParentDialog ? pParentDialog->GetDialogHwnd() : nullptr, ptScreen,
                             bShiftLeft, bShiftUp);
}

void CDuiActionExecutor::RunCommand(const CString& strCommand)
{
    RunCommandAction(strCommand);
}

HWND CDuiActionExecutor::FindDialogWindow(const CString& strDialog)
{
    if (!DuiSystem::HasInstance())
        return nullptr;
    CDlgBase* pDlg = DuiSystem::Instance()->FindDialog(strDialog);
    // Null when the system or the named dialog is absent.
    return pDlg ? pDlg->GetSafeHwnd() : nullptr;
}
