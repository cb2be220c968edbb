/*
 * Runs each piece of work on its own thread, which owns a heap copy of the work and frees it on
 * return; a join waits with a bound, then drops the handle either way.
 */
#include "platform/WorkerThread.h"

#include <memory>
#include <utility>

CWorkerThread::~CWorkerThread() { Join(kJoinBoundMs); }

bool CWorkerThread::Start(std::function<void()> work, SIZE_T nStackBytes)
{
    Join(kJoinBoundMs);
    auto pWork = std::make_unique<std::function<void()>>(std::move(work));
    m_thread.Reset(::CreateThread(nullptr, nStackBytes, &CWorkerThread::Run, pWork.get(), 0, nullptr));
    if (!m_thread.IsValid())
        return false;
    // From here Run owns and deletes the copy; when CreateThread fails, pWork frees it instead.
    pWork.release();
    return true;
}

bool CWorkerThread::Wait(DWORD dwMs) const
{
    return !m_thread.IsValid() || ::WaitForSingleObject(m_thread.Get(), dwMs) == WAIT_OBJECT_0;
}

bool CWorkerThread::Join(DWORD dwMs)
{
    const bool bEnded = Wait(dwMs);
    m_thread.Reset();
    return bEnded;
}

DWORD WINAPI CWorkerThread::Run(LPVOID pWork)
{
    std::unique_ptr<std::function<void()>> pOwned(static_cast<std::function<void()>*>(pWork));
    (*pOwned)();
    return 0;
}
