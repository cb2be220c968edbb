/*
 * Runs the accelerate thread's lifecycle. Start builds a shared Context holding the stop event and
 * the setup, and gives the thread its own heap shared_ptr to it, so the context lives until both
 * the worker and the thread drop it. ThreadProc walks the items and reports each one to the page.
 * Stop sets the event under m_lock, then joins outside the lock. m_nStopping marks a stop and is
 * cleared by the next successful Start.
 */
#include "face/source/AccelerateWorker.h"

#include "interfaces/OxLog.h"

struct CAccelerateWorker::Context
{
    CKernelHandle stopEvent;
    Setup setup;

    // A zero timeout only polls. The event is manual-reset, so once set it stays set for every
    // later check.
    bool StopAsked() const { return ::WaitForSingleObject(stopEvent.Get(), 0) == WAIT_OBJECT_0; }
};

namespace {

// Waits for the handle up to the bound, dispatching the messages other threads send to this one.
BOOL WaitHandlingSentMessages(HANDLE hThread, DWORD dwBoundMs)
{
    const DWORD dwStart = ::GetTickCount();
    for (;;)
    {
        DWORD dwElapsed = ::GetTickCount() - dwStart;
        // Unsigned subtraction survives a GetTickCount wrap. The remaining time shrinks each pass:
        // a bound of 1000 with 300 elapsed leaves 700.
        DWORD dwLeft = dwElapsed >= dwBoundMs ? 0 : dwBoundMs - dwElapsed;
        DWORD r = ::MsgWaitForMultipleObjects(1, &hThread, FALSE, dwLeft, QS_SENDMESSAGE);
        if (r == WAIT_OBJECT_0)
            return TRUE;
        // WAIT_OBJECT_0 + 1 means a sent message is queued. A timeout or failure returns FALSE.
        if (r != WAIT_OBJECT_0 + 1)
            return FALSE;
        // Peeking dispatches the pending sent messages, which unblocks a thread stuck sending to
        // this one.
        MSG msg;
        ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

}  // namespace

// An owner that already stopped the thread has waited its bound: no second wait.
CAccelerateWorker::~CAccelerateWorker() { Stop(m_nStopping ? 0 : kJoinBoundMs); }

DWORD CAccelerateWorker::RowProgress(int nDone, int nTotal)
{
    if (nTotal <= 0)
        return 0;
    // The 64-bit product cannot overflow. For example, 3 of 4 gives 75, and 4 of 4 gives 100,
    // which maps to 0.
    long long nPercent = static_cast<long long>(nDone) * 100 / nTotal;
    return nPercent >= 100 ? 0 : static_cast<DWORD>(nPercent);
}

BOOL CAccelerateWorker::ThreadEnded(HANDLE hThread)
{
    // A null handle counts as ended, so a never-started worker reads as stopped.
    return !hThread || ::WaitForSingleObject(hThread, 0) == WAIT_OBJECT_0;
}

BOOL CAccelerateWorker::IsRunning()
{
    CriticalSectionLock hold(m_lock);
    return m_thread.IsValid() && !ThreadEnded(m_thread.Get());
}

BOOL CAccelerateWorker::IsStopping()
{
    // The flag stays 1 after the thread ends, until the next Start; the IsRunning check keeps it
    // from reporting a finished thread.
    return m_nStopping != 0 && IsRunning();
}

HANDLE CAccelerateWorker::ThreadHandle()
{
    CriticalSectionLock hold(m_lock);
    return m_thread.Get();
}

BOOL CAccelerateWorker::Start(Setup setup)
{
    CriticalSectionLock hold(m_lock);
    // A thread left running past an earlier Stop's bound also blocks a new start.
    if (m_thread.IsValid() && !ThreadEnded(m_thread.Get()))
        return FALSE;
    auto context = std::make_shared<Context>();
    context->stopEvent.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!context->stopEvent.IsValid())
        return FALSE;
    context->setup = std::move(setup);
    // The thread holds the context by itself: it outlives the page when a stop runs past its bound.
    auto* pParam = new std::shared_ptr<Context>(context);
    // If creation fails, m_thread and m_context keep the previous thread's values.
    HANDLE hThread = ::CreateThread(nullptr, 0, &CAccelerateWorker::ThreadProc, pParam, 0, nullptr);
    if (!hThread)
    {
        delete pParam;
        return FALSE;
    }
    m_thread.Reset(hThread);
    m_context = std::move(context);
    ::InterlockedExchange(&m_nStopping, 0);
    return TRUE;
}

BOOL CAccelerateWorker::Stop(DWORD dwBoundMs)
{
    HANDLE hThread = nullptr;
    const char* pszModule = "";
    const char* pszSource = "";
    {
        CriticalSectionLock hold(m_lock);
        // With nothing running, this returns TRUE without setting m_nStopping.
        if (!m_thread.IsValid() || ThreadEnded(m_thread.Get()))
            return TRUE;
        // The log names are read inside the lock because a later Start may replace m_context
        // during the join.
        pszModule = m_context->setup.pszModule;
        pszSource = m_context->setup.pszSource;
        ::InterlockedExchange(&m_nStopping, 1);
        ::SetEvent(m_context->stopEvent.Get());
        // A copy of the handle: the join runs outside the lock and may outlast a later Start.
        if (!::DuplicateHandle(::GetCurrentProcess(), m_thread.Get(), ::GetCurrentProcess(), &hThread, SYNCHRONIZE,
                               FALSE, 0))
            return FALSE;
    }
    CKernelHandle thread(hThread);
    if (WaitHandlingSentMessages(thread.Get(), dwBoundMs))
        return TRUE;
    Info(pszModule, "[%s(%d)] 加速线程在%u毫秒内未结束，留待其自行退出", pszSource, __LINE__,
         static_cast<unsigned>(dwBoundMs));
    return FALSE;
}

DWORD WINAPI CAccelerateWorker::ThreadProc(LPVOID pParam)
{
    // The holder takes the reference Start allocated and drops it on every return.
    std::unique_ptr<std::shared_ptr<Context>> holder(static_cast<std::shared_ptr<Context>*>(pParam));
    Context& context = **holder;
    const Setup& setup = context.setup;
    const int nTotal = static_cast<int>(setup.work.size());
    int nDone = 0;
    for (const AccelerateWorkItem& item : setup.work)
    {
        if (context.StopAsked())
            return 1;
        int nResult = 0;
        // Without an engine, or for a boot row with no received record, the row counts as failed
        // but is still reported.
        if (!setup.engine)
            nResult = 0;
        else if (!item.bBoot)
            nResult = setup.engine->OptimiseItem(item.nItemId);
        else if (item.bHasBootItem)
        {
            // The engine takes a non-const pointer while the setup is const, so it gets a copy.
            RunItemRecord copy(item.bootItem);
            nResult = setup.engine->DisableBootItem(&copy);
        }
        if (!nResult)
            Info(setup.pszModule, "[%s(%d)] 修复失败,名称为：%S", setup.pszSource, __LINE__, item.strName.GetString());
        ++nDone;
        // A stop that came during the engine call: nothing more reaches the page.
        if (context.StopAsked())
            return 1;
        auto report = std::make_unique<AccelerateReport>();
        report->nGeneration = setup.nGeneration;
        report->nNodeId = item.nNodeId;
        report->nResult = nResult;
        report->nDone = nDone;
        report->nTotal = nTotal;
        // For example, 2 of 5 gives 40 with bLast false, and 5 of 5 gives 0 with bLast true.
        report->nProgress = static_cast<int>(RowProgress(nDone, nTotal));
        report->nCategory = item.nCategory;
        report->nCategoryState = 2;
        report->bLast = nDone == nTotal;
        report->strName = item.strName;
        // A missing or destroyed window ends the run, and the unique_ptr frees the unsent report.
        if (!setup.target.hwnd || !setup.target.target || !::IsWindow(setup.target.hwnd))
            return 1;
        // The page frees the report once it has it.
        setup.target.Send(kRequestAccelerated, report.release());
        // There is no pause after the last row, and waiting on the event lets Stop cut the pause
        // short.
        if (nDone < nTotal && ::WaitForSingleObject(context.stopEvent.Get(), setup.dwPauseMs) == WAIT_OBJECT_0)
            return 1;
    }
    // Every path returns 1, so the exit code does not tell a stop from a finished run.
    return 1;
}
