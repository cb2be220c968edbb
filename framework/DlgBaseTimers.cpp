// Timers of the dialog's controls and the auto-close delay.
#include "framework/DlgBase.h"

#include "framework/ControlBase.h"
#include "framework/DuiSystem.h"

void CDlgBase::OnTimer(UINT uTimerID)
{
    // On the timer service's thread: only hand the report over, never touch the window or controls,
    // and never send (an owner tearing down waits for this report to end).
    if (uTimerID != 0 && uTimerID == m_uTimerAutoClose)
    {
        if (::InterlockedCompareExchange(&m_nAutoClosePending, 1, 0) == 0)
        {
            if (!m_hWnd || !::PostMessageW(m_hWnd, WM_DUI_AUTOCLOSE, uTimerID, 0))
                ::InterlockedExchange(&m_nAutoClosePending, 0);
        }
        return;
    }
    // A hidden window animates nothing a user could see (the notification dialog is hidden until
    // its first notification): its controls are ticked again once it shows.
    if (uTimerID == m_uTimerAnimation && m_hWnd && !::IsWindowVisible(m_hWnd))
        return;
    HandOffReport(m_hWnd, uTimerID);
}

void CDlgBase::OnTimer(UINT uTimerID, const CString&)
{
    // On the timer service's thread, like the unnamed report: only the window thread runs the hook.
    // A window thread that falls behind gets a bounded number of these, not a queue full of ticks.
    if (::InterlockedIncrement(&m_nNamedTimerPending) > kMaxNamedTimerPending ||
        !m_hWnd || !::PostMessageW(m_hWnd, WM_DUI_NAMED_TIMER, uTimerID, 0))
        ::InterlockedDecrement(&m_nNamedTimerPending);
}

void CDlgBase::OnNamedTimerReport(UINT uTimerID)
{
    ::InterlockedDecrement(&m_nNamedTimerPending);
    if (uTimerID != 0 && HasTimer(uTimerID) && DuiSystem::HasInstance())
        DuiSystem::Instance()->OnTimer(uTimerID, GetTimerName(uTimerID));
}

void CDlgBase::OnTimerReport(UINT uTimerID)
{
    // What the tick (or anything before it) leaves to paint, and the user's input, come before the
    // next tick. Held before the report is taken: the next tick may come while this one's work runs,
    // and once posted it would be served before them.
    if (m_hWnd)
        HoldHandOffs(m_hWnd, TRUE);
    if (TakeHandedOffReport(uTimerID) && uTimerID == m_uTimerAnimation)
    {
        std::vector<CControlBase*> vecBase = m_vecBaseControl;
        for (CControlBase* pControl : vecBase)
            pControl->TickAll();
        std::vector<CControlBase*> vecBody = m_vecControl;
        for (CControlBase* pControl : vecBody)
            pControl->TickAll();
    }
    if (m_hWnd && !IsPaintPending() && !::GetInputState())
        ResumeHandOffs(m_hWnd);
}

void CDlgBase::OnAutoCloseReport(UINT uTimerID)
{
    ::InterlockedExchange(&m_nAutoClosePending, 0);
    if (uTimerID == 0 || uTimerID != m_uTimerAutoClose || !HasTimer(uTimerID))
        return;
    StopAutoCloseDelay();
    if (m_bAutoHide)
        ShowWindow(SW_HIDE);
    else
        PostMessage(WM_DUI_END_DIALOG, IDCANCEL, 0);
}

void CDlgBase::StartAutoCloseDelay()
{
    m_uTimerAutoClose = CTimer::SetTimer(m_uAutoCloseDelayTime);
}

void CDlgBase::StopAutoCloseDelay()
{
    UINT uTimer = m_uTimerAutoClose;
    m_uTimerAutoClose = 0;
    if (uTimer)
        KillTimer(uTimer);
}

void CDlgBase::SetAutoClose(UINT uDelayTime, BOOL bHide)
{
    StopAutoCloseDelay();
    m_uAutoCloseDelayTime = uDelayTime;
    m_bAutoClose = FALSE;
    m_bAutoHide = FALSE;
    if (uDelayTime == 0)
        return;
    if (bHide)
        m_bAutoHide = TRUE;
    else
        m_bAutoClose = TRUE;
    // With the mouse inside, the delay starts when it leaves.
    if (!m_bTracking)
        StartAutoCloseDelay();
}
