#include "app/SingleInstance.h"

#include <algorithm>

namespace {

// How often a start that waits for an exiting instance looks whether another start has taken over.
constexpr DWORD kLookAgainMs = 100;

}  // namespace

CSingleInstance::CSingleInstance(const CString& strName) : m_strName(strName) {}

CSingleInstance::~CSingleInstance()
{
    if (m_bOwner)
        ::ReleaseMutex(m_mutex.Get());
}

CString CSingleInstance::MutexName(const CString& strName) { return CString(L"Global\\") + strName; }

CString CSingleInstance::ExitingEventName(const CString& strName)
{
    return CString(L"Global\\") + strName + L"_Exiting";
}

CSingleInstance::Outcome CSingleInstance::Take(DWORD dwWaitBoundMs, const Steps& steps)
{
    const Outcome outcome = TakeOrWait(dwWaitBoundMs, steps);
    // The running instance's event was only looked at: it is not this process's to set.
    if (outcome != kFirst)
        m_exiting.Reset();
    return outcome;
}

CSingleInstance::Outcome CSingleInstance::TakeOrWait(DWORD dwWaitBoundMs, const Steps& steps)
{
    m_mutex.Reset(::CreateMutexW(nullptr, TRUE, MutexName(m_strName)));
    const DWORD dwError = ::GetLastError();
    if (dwError != ERROR_ALREADY_EXISTS && dwError != ERROR_ACCESS_DENIED)
    {
        m_bOwner = m_mutex.IsValid();
        return BecomeFirst();
    }
    // A mutex of another user's instance may still be waited for.
    if (!m_mutex.IsValid())
        m_mutex.Reset(::OpenMutexW(SYNCHRONIZE, FALSE, MutexName(m_strName)));
    // An instance that ended while another start kept the mutex open has left it to be taken.
    if (m_mutex.IsValid())
        Acquire(0);
    if (m_bOwner)
        return BecomeFirst();
    m_exiting.Reset(::OpenEventW(SYNCHRONIZE, FALSE, ExitingEventName(m_strName)));
    if (!IsRunningInstanceExiting() && HandOver(steps))
        return kHandedOver;
    return WaitForTheEnd(dwWaitBoundMs, steps);
}

bool CSingleInstance::IsRunningInstanceExiting() const
{
    return m_exiting.IsValid() && ::WaitForSingleObject(m_exiting.Get(), 0) == WAIT_OBJECT_0;
}

bool CSingleInstance::HandOver(const Steps& steps) const
{
    if (steps.handOver)
        steps.handOver();
    return !IsRunningInstanceExiting();
}

CSingleInstance::Outcome CSingleInstance::WaitForTheEnd(DWORD dwWaitBoundMs, const Steps& steps)
{
    if (steps.beginWait)
        steps.beginWait();
    const DWORD dwStart = ::GetTickCount();
    while (m_mutex.IsValid())
    {
        const DWORD dwElapsed = ::GetTickCount() - dwStart;
        const DWORD dwLeft = dwElapsed < dwWaitBoundMs ? dwWaitBoundMs - dwElapsed : 0;
        const DWORD dwWait = Acquire(std::min(dwLeft, kLookAgainMs));
        if (m_bOwner)
            return BecomeFirst();
        if (dwWait != WAIT_TIMEOUT)
            break;
        if (!IsRunningInstanceExiting() && HandOver(steps))
            return kHandedOver;
        if (dwLeft <= kLookAgainMs)
            break;
    }
    if (steps.reportGivenUp)
        steps.reportGivenUp();
    return kGivenUp;
}

DWORD CSingleInstance::Acquire(DWORD dwMs)
{
    const DWORD dwWait = ::WaitForSingleObject(m_mutex.Get(), dwMs);
    // Released or abandoned: either way the instance has ended and the mutex is this process's.
    if (dwWait == WAIT_OBJECT_0 || dwWait == WAIT_ABANDONED)
        m_bOwner = true;
    return dwWait;
}

CSingleInstance::Outcome CSingleInstance::BecomeFirst()
{
    // An earlier instance's event, still open in a start that waited for it, keeps what it says
    // (set after that exit) until this instance's window takes hand-overs.
    m_exiting.Reset(::CreateEventW(nullptr, TRUE, FALSE, ExitingEventName(m_strName)));
    return kFirst;
}

void CSingleInstance::TakeHandovers()
{
    if (m_exiting.IsValid())
        ::ResetEvent(m_exiting.Get());
}
