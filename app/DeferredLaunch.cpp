#include "app/DeferredLaunch.h"

#include <objbase.h>

#include <memory>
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
    if (m_thread.IsValid())
        ::WaitForSingleObject(m_thread.Get(), kFinishWaitMs);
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

DWORD WINAPI CDeferredLaunch::Run(void* pParam)
{
    // The thread owns its copy of the work: it may outlive the bounded wait, and this object.
    std::unique_ptr<std::function<void()>> pWork(static_cast<std::function<void()>*>(pParam));
    // The shell's execute may hand the work to shell extensions, which want COM on their thread.
    HRESULT hr = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    (*pWork)();
    if (SUCCEEDED(hr))
        ::CoUninitialize();
    return 0;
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
    auto pWork = std::make_unique<std::function<void()>>(m_work);
    m_thread.Reset(::CreateThread(nullptr, 64 * 1024, &CDeferredLaunch::Run, pWork.get(), 0, nullptr));
    if (m_thread.IsValid())
        pWork.release();
    else
        m_work();
}
