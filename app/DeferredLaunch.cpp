#include "app/DeferredLaunch.h"

#include <objbase.h>

#include <utility>

CDeferredLaunch* CDeferredLaunch::s_pArmed = nullptr;

CDeferredLaunch::CDeferredLaunch(std::function<void()> work) : m_work(std::move(work)) {}

CDeferredLaunch::~CDeferredLaunch() { Finish(); }

void CDeferredLaunch::Arm()
{
    if (m_bArmed)
        return;
    m_bArmed = true;
    if (!s_pArmed)
        m_uTimerID = ::SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &CDeferredLaunch::OnTimer);
    if (!m_uTimerID)
    {
        Start();
        return;
    }
    s_pArmed = this;
}

void CDeferredLaunch::Finish()
{
    if (m_bArmed && !m_bStarted)
    {
        Disarm();
        m_bStarted = true;
        m_work();
    }
    m_thread.Join(kFinishWaitMs);
}

void CALLBACK CDeferredLaunch::OnTimer(HWND, UINT, UINT_PTR uTimerID, DWORD)
{
    CDeferredLaunch* pLaunch = s_pArmed;
    if (!pLaunch || pLaunch->m_uTimerID != uTimerID)
    {
        ::KillTimer(nullptr, uTimerID);
        return;
    }
    pLaunch->Disarm();
    pLaunch->Start();
}

void CDeferredLaunch::Disarm()
{
    if (!m_uTimerID)
        return;
    ::KillTimer(nullptr, m_uTimerID);
    m_uTimerID = 0;
    if (s_pArmed == this)
        s_pArmed = nullptr;
}

void CDeferredLaunch::Start()
{
    m_bStarted = true;
    // The thread has its own copy of the work: it may outlive the bounded wait, and this object.
    auto onItsThread = [work = m_work] {
        // The shell's execute may hand the work to shell extensions, which want COM on their thread.
        HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        work();
        if (SUCCEEDED(hr))
            ::CoUninitialize();
    };
    if (!m_thread.Start(onItsThread, 64 * 1024))
        m_work();
}
