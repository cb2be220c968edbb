/*
 * Owns the leak-repair queue, the running flag and the relay thread's arguments, so their
 * addresses stay valid for the relay; Start fills the arguments and starts the thread, Push and
 * Stop act on the queue, and Stop only signals.
 */
#include "face/source/LeakRelayLink.h"

#include "loudongxiufu/MVCLeakRepairCallback.h"

CLeakRelayLink::CLeakRelayLink() : m_pQueue(new MVCLeakRepairCallback()) {}

CLeakRelayLink::~CLeakRelayLink() = default;

BOOL CLeakRelayLink::CreateQueueEvent()
{
    return m_pQueue->CreateQueueEvent() ? TRUE : FALSE;
}

ILeakRepairCallback* CLeakRelayLink::Callback()
{
    return m_pQueue.get();
}

void CLeakRelayLink::SetRunning(bool bRunning)
{
    ::InterlockedExchange(&m_nRunning, bRunning ? 1 : 0);
}

BOOL CLeakRelayLink::Start(HWND hMainWnd, void* pTarget, HANDLE hStopEvent)
{
    // A held thread handle refuses a second start even after the relay has ended, until
    // CloseThread lets it go.
    if (!hMainWnd || !pTarget || m_thread.IsValid())
        return FALSE;
    m_args.pQueue = m_pQueue.get();
    m_args.pRunning = &m_nRunning;
    m_args.hMainWnd = hMainWnd;
    m_args.pTarget = pTarget;
    m_args.hStopEvent = hStopEvent;
    m_args.dwWaitMs = INFINITE;
    m_thread.Reset(StartRelayThread(&LeakRelayThread, &m_args));
    return m_thread.IsValid() ? TRUE : FALSE;
}

bool CLeakRelayLink::IsRelayRunning() const
{
    return m_thread.IsValid() && ::WaitForSingleObject(m_thread.Get(), 0) == WAIT_TIMEOUT;
}

void CLeakRelayLink::Push(const LeakRepairMessage& message)
{
    m_pQueue->PushMessage(&message);
}

void CLeakRelayLink::Stop()
{
    SetRunning(false);
    m_pQueue->SignalEvent();
}
