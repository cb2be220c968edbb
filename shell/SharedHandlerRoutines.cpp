/*
 * Gives every page handler the same trace line and the same answer to a hand-over. The hand-over
 * record's text is read only within its fixed field. Only an empty command, outside the exit,
 * raises the main dialog, which is found by name through the framework's single instance.
 */
#include "shell/SharedHandlerRoutines.h"

#include <cwchar>

#include "shell/ExitRoutine.h"
#include "framework/ControlBase.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "interfaces/InterprocessMessage.h"

void TraceDuiMessage(const wchar_t* pszClassName, UINT uID, const CString& strName, UINT uMsg, WPARAM wParam,
                     LPARAM lParam)
{
    if (uMsg == MSG_MOUSE_MOVE)
        return;
    // Each value is cast to int to match %d, so on 64-bit builds only the low 32 bits of wParam
    // and lParam appear in the log.
    DuiSystem::WriteLog(DUILOG_DEBUG, L"%s::OnDuiMessage:uID=%d, name=%s, msg=%d, wParam=%d, lParam=%d", pszClassName,
                        static_cast<int>(uID), strName.GetString(), static_cast<int>(uMsg), static_cast<int>(wParam),
                        static_cast<int>(lParam));
}

CString HandoverCommandText(LPARAM lParamRecord)
{
    const auto* pRecord = reinterpret_cast<const InterprocessMessageRecord*>(lParamRecord);
    if (!pRecord)
        return CString();
    const size_t nField = sizeof(pRecord->szInfo) / sizeof(pRecord->szInfo[0]);
    size_t nChars = wcsnlen(pRecord->szInfo, nField);
    return CString(pRecord->szInfo, static_cast<int>(nChars));
}

HWND MainDialogWindow()
{
    if (!DuiSystem::HasInstance())
        return nullptr;
    DuiSystem* pSystem = DuiSystem::Instance();
    CDlgBase* pDlg = pSystem->FindDialog(L"dlg_main");
    // Without a dialog of that name, the first dialog the framework holds stands in.
    if (!pDlg)
        pDlg = pSystem->GetDialogAt(0);
    return pDlg ? pDlg->GetSafeHwnd() : nullptr;
}

BOOL BringMainDialogToFront()
{
    if (!DuiSystem::HasInstance())
        return FALSE;
    CDlgBase* pDlg = DuiSystem::Instance()->FindDialog(L"dlg_main");
    HWND hWnd = pDlg ? pDlg->GetSafeHwnd() : nullptr;
    // IsWindow also rejects a dialog object whose window has already been destroyed.
    if (!hWnd || !::IsWindow(hWnd))
        return FALSE;
    ::SetForegroundWindow(hWnd);
    ::ShowWindow(hWnd, SW_SHOWNORMAL);
    ::ShowWindow(hWnd, SW_SHOW);
    ::BringWindowToTop(hWnd);
    return TRUE;
}

LRESULT ShowMainDialog(UINT, const CString&, UINT, WPARAM, LPARAM lParam)
{
    // The main handler logs the hand-over it ignores during the exit.
    if (IsAppExiting())
        return 1;
    if (HandoverCommandText(lParam).IsEmpty())
        BringMainDialogToFront();
    return 1;
}
