#include "framework/Timer.h"

#include <algorithm>
#include <mmsystem.h>

#include "platform/CriticalSection.h"

namespace {

// Process-wide state of the timer layer: the registry of owners, the raised resolution and the one
// lock that guards them and every owner's timer list against the timer service's thread.
struct TimerLayer
{
    CriticalSection lock;
    std::vector<CTimer*> owners;
    UINT uResolution = 1;
    BOOL bRaised = FALSE;
};

TimerLayer& Layer()
{
    static TimerLayer layer;
    return layer;
}

// Set while this thread runs a timer report: waiting there for a report to end could never finish.
thread_local bool t_inReport = false;

}  // namespace

CTimer::CTimer()
{
    TimerLayer& layer = Layer();
    CriticalSectionLock lock(layer.lock);
    layer.owners.push_back(this);
}

CTimer::~CTimer()
{
    KillAllTimers();
    TimerLayer& layer = Layer();
    CriticalSectionLock lock(layer.lock);
    auto it = std::find(layer.owners.begin(), layer.owners.end(), this);
    if (it != layer.owners.end())
        layer.owners.erase(it);
    if (layer.owners.empty() && layer.bRaised)
    {
        timeEndPeriod(layer.uResolution);
        layer.bRaised = FALSE;
    }
}

void CTimer::OnTimer(UINT, const CString&) {}

UINT CTimer::SetTimer(UINT uPeriodMs, const CString& strTimerName, int nNotifyByName)
{
    TimerLayer& layer = Layer();
    UINT uResolution;
    {
        CriticalSectionLock lock(layer.lock);
        if (!layer.bRaised)
        {
            TIMECAPS tc = {};
            if (timeGetDevCaps(&tc, sizeof(tc)) == TIMERR_NOERROR)
            {
                layer.uResolution = std::min<UINT>(std::max<UINT>(tc.wPeriodMin, 1), tc.wPeriodMax);
                timeBeginPeriod(layer.uResolution);
                layer.bRaised = TRUE;
            }
        }
        uResolution = layer.uResolution;
    }
    // The timer may expire before it is listed below; that first report finds no entry and is
    // skipped. timeSetEvent is not called under the lock: the service's thread takes that lock.
    UINT uTimerID = timeSetEvent(uPeriodMs, uResolution, &CTimer::TimerProc,
                                 reinterpret_cast<DWORD_PTR>(this), TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
    TimerItem item;
    item.uTimerID = uTimerID;
    item.strTimerName = strTimerName;
    item.nNotifyByName = nNotifyByName;
    CriticalSectionLock lock(layer.lock);
    m_vecTimers.push_back(item);
    return uTimerID;
}

int CTimer::KillTimer(UINT uTimerID)
{
    TimerLayer& layer = Layer();
    bool bFound = false;
    int nLeft;
    {
        CriticalSectionLock lock(layer.lock);
        auto it = std::find_if(m_vecTimers.begin(), m_vecTimers.end(),
                               [uTimerID](const TimerItem& t) { return t.uTimerID == uTimerID; });
        if (it != m_vecTimers.end())
        {
            m_vecTimers.erase(it);
            ForgetHandOff(uTimerID);
            bFound = true;
        }
        nLeft = static_cast<int>(m_vecTimers.size());
    }
    if (bFound)
    {
        if (uTimerID != 0)
            timeKillEvent(uTimerID);
        WaitForRunningReport();
    }
    return nLeft;
}

int CTimer::KillTimerByName(const CString& strTimerName)
{
    TimerLayer& layer = Layer();
    UINT uTimerID = 0;
    bool bFound = false;
    int nLeft;
    {
        CriticalSectionLock lock(layer.lock);
        auto it = std::find_if(m_vecTimers.begin(), m_vecTimers.end(),
                               [&strTimerName](const TimerItem& t) { return t.strTimerName == strTimerName; });
        if (it != m_vecTimers.end())
        {
            uTimerID = it->uTimerID;
            m_vecTimers.erase(it);
            ForgetHandOff(uTimerID);
            bFound = true;
        }
        nLeft = static_cast<int>(m_vecTimers.size());
    }
    if (bFound)
    {
        if (uTimerID != 0)
            timeKillEvent(uTimerID);
        WaitForRunningReport();
    }
    return nLeft;
}

void CTimer::KillAllTimers()
{
    TimerLayer& layer = Layer();
    std::vector<TimerItem> vecTimers;
    {
        CriticalSectionLock lock(layer.lock);
        vecTimers.swap(m_vecTimers);
        // A hand-off posted to a window that has gone would otherwise block every later one, and so
        // would a hold whose window timer went with the window.
        m_vecHandOffPending.clear();
        m_bHandOffsHeld = FALSE;
    }
    for (const TimerItem& item : vecTimers)
    {
        if (item.uTimerID != 0)
            timeKillEvent(item.uTimerID);
    }
    WaitForRunningReport();
}

void CTimer::WaitForRunningReport()
{
    TimerLayer& layer = Layer();
    unsigned long long nTarget;
    {
        CriticalSectionLock lock(layer.lock);
        if (m_nRunningReports == 0 || t_inReport)
            return;
        nTarget = m_nEndedReports + static_cast<unsigned long long>(m_nRunningReports);
    }
    // A report that sends to this thread must not deadlock us, so sent messages are serviced while
    // waiting; the short timeout re-checks in case a new report reset the event meanwhile.
    HANDLE hIdle = m_idle.Get();
    for (;;)
    {
        {
            CriticalSectionLock lock(layer.lock);
            if (m_nEndedReports >= nTarget)
                return;
        }
        DWORD dwWait = MsgWaitForMultipleObjectsEx(1, &hIdle, 20, QS_SENDMESSAGE, 0);
        if (dwWait == WAIT_OBJECT_0 + 1)
        {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        else if (dwWait == WAIT_FAILED)
        {
            Sleep(1);
        }
    }
}

void CALLBACK CTimer::TimerProc(UINT uTimerID, UINT, DWORD_PTR dwUser, DWORD_PTR, DWORD_PTR)
{
    CTimer* pOwner = reinterpret_cast<CTimer*>(dwUser);
    if (pOwner)
        pOwner->Report(uTimerID);
}

void CTimer::Report(UINT uTimerID)
{
    TimerLayer& layer = Layer();
    CString strName;
    int nNotifyByName = 0;
    {
        CriticalSectionLock lock(layer.lock);
        // The owner may already be gone: a report that the service had picked up before the kill
        // still arrives. Only a registered owner that still lists this id is touched.
        if (std::find(layer.owners.begin(), layer.owners.end(), this) == layer.owners.end())
            return;
        auto it = std::find_if(m_vecTimers.begin(), m_vecTimers.end(),
                               [uTimerID](const TimerItem& t) { return t.uTimerID == uTimerID; });
        if (it == m_vecTimers.end())
            return;
        strName = it->strTimerName;
        nNotifyByName = it->nNotifyByName;
        if (m_nRunningReports++ == 0)
            ResetEvent(m_idle.Get());
        m_dwReportThread = GetCurrentThreadId();
    }
    t_inReport = true;
    OnTimer(uTimerID);
    if (nNotifyByName != 0)
        OnTimer(uTimerID, strName);
    t_inReport = false;

    CriticalSectionLock lock(layer.lock);
    ++m_nEndedReports;
    if (--m_nRunningReports == 0)
    {
        m_dwReportThread = 0;
        SetEvent(m_idle.Get());
    }
}

CString CTimer::GetTimerName(UINT uTimerID) const
{
    CriticalSectionLock lock(Layer().lock);
    for (const TimerItem& t : m_vecTimers)
    {
        if (t.uTimerID == uTimerID)
            return t.strTimerName;
    }
    return CString();
}

BOOL CTimer::HasTimer(UINT uTimerID) const
{
    CriticalSectionLock lock(Layer().lock);
    for (const TimerItem& t : m_vecTimers)
    {
        if (t.uTimerID == uTimerID)
            return TRUE;
    }
    return FALSE;
}

BOOL CTimer::HasTimerName(const CString& strTimerName) const
{
    CriticalSectionLock lock(Layer().lock);
    for (const TimerItem& t : m_vecTimers)
    {
        if (t.strTimerName == strTimerName)
            return TRUE;
    }
    return FALSE;
}

int CTimer::GetTimerValue(UINT uTimerID) const
{
    CriticalSectionLock lock(Layer().lock);
    for (const TimerItem& t : m_vecTimers)
    {
        if (t.uTimerID == uTimerID)
            return t.nNotifyByName;
    }
    return 0;
}

int CTimer::GetTimerCount() const
{
    CriticalSectionLock lock(Layer().lock);
    return static_cast<int>(m_vecTimers.size());
}

CTimer* CTimer::FindTimerOwner(UINT uTimerID)
{
    TimerLayer& layer = Layer();
    CriticalSectionLock lock(layer.lock);
    for (CTimer* pOwner : layer.owners)
    {
        for (const TimerItem& t : pOwner->m_vecTimers)
        {
            if (t.uTimerID == uTimerID)
                return pOwner;
        }
    }
    return nullptr;
}

BOOL CTimer::HandOffReport(HWND hWnd, UINT uTimerID, UINT uMsg)
{
    // One pending hand-off per timer: a window thread that falls behind gets one message for each of
    // its timers, not a queue full of ticks.
    {
        CriticalSectionLock lock(Layer().lock);
        if (m_bHandOffsHeld ||
            std::find(m_vecHandOffPending.begin(), m_vecHandOffPending.end(), uTimerID) != m_vecHandOffPending.end())
            return FALSE;
        // A report still running while its timer is killed hands nothing off: the kill has already
        // forgotten the timer's hand-off, and the window would only be told of a timer that is gone.
        if (std::none_of(m_vecTimers.begin(), m_vecTimers.end(),
                         [uTimerID](const TimerItem& t) { return t.uTimerID == uTimerID; }))
            return FALSE;
        m_vecHandOffPending.push_back(uTimerID);
    }
    if (!hWnd || !PostMessageW(hWnd, uMsg, static_cast<WPARAM>(uTimerID), 0))
    {
        CriticalSectionLock lock(Layer().lock);
        ForgetHandOff(uTimerID);
        return FALSE;
    }
    return TRUE;
}

BOOL CTimer::TakeHandedOffReport(UINT uTimerID)
{
    CriticalSectionLock lock(Layer().lock);
    ForgetHandOff(uTimerID);
    if (uTimerID == 0)
        return FALSE;
    return std::any_of(m_vecTimers.begin(), m_vecTimers.end(),
                       [uTimerID](const TimerItem& t) { return t.uTimerID == uTimerID; })
               ? TRUE
               : FALSE;
}

void CTimer::HoldHandOffs(HWND hWnd, BOOL bQueueWaits)
{
    if (!bQueueWaits || !hWnd || !::SetTimer(hWnd, kHandOffTurnTimerId, USER_TIMER_MINIMUM, nullptr))
        return;
    CriticalSectionLock lock(Layer().lock);
    m_bHandOffsHeld = TRUE;
}

void CTimer::ResumeHandOffs(HWND hWnd)
{
    if (hWnd)
        ::KillTimer(hWnd, kHandOffTurnTimerId);
    CriticalSectionLock lock(Layer().lock);
    m_bHandOffsHeld = FALSE;
}

BOOL CTimer::AreHandOffsHeld() const
{
    CriticalSectionLock lock(Layer().lock);
    return m_bHandOffsHeld;
}

void CTimer::ForgetHandOff(UINT uTimerID)
{
    auto it = std::find(m_vecHandOffPending.begin(), m_vecHandOffPending.end(), uTimerID);
    if (it != m_vecHandOffPending.end())
        m_vecHandOffPending.erase(it);
}

BOOL CTimer::IsResolutionRaised()
{
    CriticalSectionLock lock(Layer().lock);
    return Layer().bRaised;
}

UINT CTimer::GetResolution()
{
    CriticalSectionLock lock(Layer().lock);
    return Layer().uResolution;
}
