/*
 * Runs a queued control action on the window thread. Run only forwards to Execute, which first
 * drops a sender dialog that is no longer listed. With no action value it routes the message to
 * the control or to every handler. With an action value it acts only on a button release and picks
 * its step by the value's prefix: a dialog, a shell link, the run-command launcher, or closing or
 * raising a named dialog.
 */
#include "framework/DuiActionTask.h"

#include <shellapi.h>

#include "framework/ControlBase.h"
#include "framework/DlgBase.h"
#include "framework/DuiActionExecutor.h"
#include "framework/DuiSystem.h"

namespace {

// The comparison is case-sensitive and covers only the leading characters; on a match strRest gets
// the remainder, which may be empty ("dlg:" gives ""), and on a mismatch strRest is left as it
// was.
BOOL TakePrefix(const CString& strAction, LPCWSTR lpszPrefix, CString& strRest)
{
    int nLength = lstrlenW(lpszPrefix);
    if (strAction.Left(nLength) != lpszPrefix)
        return FALSE;
    strRest = strAction.Mid(nLength);
    return TRUE;
}

}  // namespace

CDuiActionTask::CDuiActionTask(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam, const CString& strControlName,
                               const CString& strAction, CDuiObject* pSender)
    : IBaseTask(kActionTask),
      m_pSender(pSender),
      m_uID(uID),
      m_strControlName(strControlName),
      m_uMsg(uMsg),
      m_wParam(wParam),
      m_lParam(lParam),
      m_strAction(strAction)
{
    // Marks the task for the window thread, where Execute's dialog and control calls belong.
    m_bRunOnWindowThread = TRUE;
}

CDuiActionTask::~CDuiActionTask() = default;

BOOL CDuiActionTask::Run(CTaskQueue*)
{
    Execute();
    return TRUE;
}

void CDuiActionTask::Execute()
{
    if (!DuiSystem::HasInstance())
        return;
    DuiSystem* pSystem = DuiSystem::Instance();
    // The sender may have gone while the task waited (a dialog ended by the very click that queued
    // it): only a dialog that is still listed is used.
    CDuiObject* pSender = pSystem->IsDialogListed(m_pSender) ? m_pSender : nullptr;

    CString strRest;
    // No action value: a control with that id found under the sender (or anywhere when the sender
    // is null) routes the message itself; if none is found, every handler is offered it by id and
    // name.
    if (m_strAction.IsEmpty())
    {
        CDuiObject* pFound = pSystem->FindControlById(pSender, m_uID);
        if (auto* pControl = dynamic_cast<CControlBase*>(pFound))
            pControl->RouteToHandler(m_uMsg, m_wParam, m_lParam);
        else
            pSystem->CallAllHandlers(m_uID, m_strControlName, m_uMsg, m_wParam, m_lParam);
        return;
    }
    // Any other message queued with an action value is dropped here.
    if (m_uMsg != MSG_BUTTON_UP)
        return;
    if (TakePrefix(m_strAction, L"dlg:", strRest))
    {
        if (!strRest.IsEmpty())
            pSystem->ShowDialogFromXml(strRest, pSender, CString(), TRUE);
    }
    else if (TakePrefix(m_strAction, L"link:", strRest))
    {
        if (!strRest.IsEmpty())
            ::ShellExecuteW(nullptr, L"open", strRest, nullptr, nullptr, SW_SHOWNORMAL);
    }
    else if (TakePrefix(m_strAction, L"run:", strRest))
    {
        // An empty rest is passed on too; ParseRunCommand answers FALSE for an empty command, so
        // nothing starts.
        RunCommandAction(strRest);
    }
    else if (TakePrefix(m_strAction, L"close-window:", strRest))
    {
        if (!strRest.IsEmpty())
        {
            if (CDlgBase* pDlg = pSystem->FindDialog(strRest))
                pDlg->PostCancelMessage();
        }
    }
    else if (TakePrefix(m_strAction, L"show-window:", strRest))
    {
        CDlgBase* pDlg = strRest.IsEmpty() ? nullptr : pSystem->FindDialog(strRest);
        // A listed dialog whose window is not created yet gives a null handle and is skipped.
        if (HWND hWnd = pDlg ? pDlg->GetSafeHwnd() : nullptr)
        {
            ::SetForegroundWindow(hWnd);
            ::ShowWindow(hWnd, SW_SHOWNORMAL);
            ::ShowWindow(hWnd, SW_SHOW);
            ::UpdateWindow(hWnd);
            ::BringWindowToTop(hWnd);
        }
    }
}
