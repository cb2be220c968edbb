#pragma once
// Periodic timers on the multimedia timer service for any number of owners. Reports arrive on the
// service's own thread: owners must not touch windows or controls there. Windows hand the report to
// their own thread with HandOffReport (posted, never sent) and take it back with TakeHandedOffReport.
#include <windows.h>
#include <vector>
#include "platform/HandleOwners.h"
#include "platform/String.h"

// Message posted by HandOffReport: wParam = timer id, lParam = 0.
const UINT WM_DUI_TIMER_REPORT = WM_APP + 0x128;

// One running timer of an owner.
struct TimerItem
{
    UINT uTimerID = 0;      // id from timeSetEvent; 0 when the service refused the timer
    CString strTimerName;   // may be empty
    int nNotifyByName = 0;  // non-zero: each expiry is also reported with the name
};

class CTimer
{
public:
    CTimer();
    // Stops every timer (waiting for a running report) and gives the raised resolution back when
    // the last owner goes. Derived owners must call KillAllTimers in their own destructor, since a
    // report that runs while they are being destroyed would call into a half-destroyed object.
    virtual ~CTimer();

    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    // Called after the unnamed report for timers started with the notify-by-name flag.
    virtual void OnTimer(UINT uTimerID, const CString& strTimerName);
    // Called at every expiry, on the timer service's thread.
    virtual void OnTimer(UINT uTimerID) = 0;

    // Starts a periodic timer; returns its id (0 when refused; recorded anyway, never reports).
    UINT SetTimer(UINT uPeriodMs, const CString& strTimerName = CString(), int nNotifyByName = 0);
    // Stop and remove the first timer with that id / name; return the count left. Both return only
    // after a running report of this owner has ended, unless called from inside that report.
    int KillTimer(UINT uTimerID);
    int KillTimerByName(const CString& strTimerName);
    // Stops every timer of this owner; same waiting rule. No report starts afterwards.
    void KillAllTimers();

    CString GetTimerName(UINT uTimerID) const;
    BOOL HasTimer(UINT uTimerID) const;
    BOOL HasTimerName(const CString& strTimerName) const;
    int GetTimerValue(UINT uTimerID) const;
    int GetTimerCount() const;
    static CTimer* FindTimerOwner(UINT uTimerID);

    // Hand-off to the window thread, called from OnTimer: posts uMsg (wParam = timer id) to hWnd unless
    // a hand-off of this timer is still pending. Each timer has its own: a slow timer's report that
    // waits for the window thread never holds back another timer's ticks. TRUE when a message was
    // posted.
    BOOL HandOffReport(HWND hWnd, UINT uTimerID, UINT uMsg = WM_DUI_TIMER_REPORT);
    // On the window thread, when that message arrives: clears that timer's pending mark; TRUE when
    // the timer still runs (a report for a timer killed meanwhile is to be ignored).
    BOOL TakeHandedOffReport(UINT uTimerID);

    // Window timer (::SetTimer on the owner's window) that ends a hold of the hand-offs.
    static constexpr UINT_PTR kHandOffTurnTimerId = 0x4D55;
    // A posted report outranks paint and input in the window thread's queue: a window whose every
    // turn takes longer than a tick (a busy machine) would find the next report waiting each time
    // and never paint or take input. So while bQueueWaits (a paint or input may wait behind the
    // report), no report of this owner is handed off until hWnd's window timer kHandOffTurnTimerId
    // comes, which the system delivers only when no posted message, input or paint waits; the ticks
    // meanwhile are skipped. Without a wait, or when the window timer cannot be set, nothing is held.
    // A window holds before it takes a report (the next tick may come while the report's work runs,
    // and would be posted ahead of what that work leaves to paint) and resumes after the work when
    // nothing waits.
    void HoldHandOffs(HWND hWnd, BOOL bQueueWaits);
    // On the window thread, when that window timer comes, or when nothing waits after a report's
    // work: hand-offs go again.
    void ResumeHandOffs(HWND hWnd);
    BOOL AreHandOffsHeld() const;

    // Process-wide resolution state (the timeBeginPeriod / timeEndPeriod pair).
    static BOOL IsResolutionRaised();
    static UINT GetResolution();

private:
    static void CALLBACK TimerProc(UINT uTimerID, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1, DWORD_PTR dw2);
    void Report(UINT uTimerID);
    void WaitForRunningReport();
    // Under the timer layer's lock: the timer has no hand-off pending any more.
    void ForgetHandOff(UINT uTimerID);

    // All guarded by the timer layer's lock.
    std::vector<TimerItem> m_vecTimers;
    int m_nRunningReports = 0;  // reports of this owner in progress
    unsigned long long m_nEndedReports = 0;
    DWORD m_dwReportThread = 0;  // thread running them
    // Set while no report of this owner runs (manual reset).
    CKernelHandle m_idle{::CreateEventW(nullptr, TRUE, TRUE, nullptr)};
    std::vector<UINT> m_vecHandOffPending;  // timers whose hand-off is posted and not yet taken
    BOOL m_bHandOffsHeld = FALSE;           // see HoldHandOffs
};
