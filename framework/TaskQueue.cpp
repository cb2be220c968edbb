/*
 * Keeps a priority-ordered list of reference-counted tasks in a Shared block that the queue and
 * its worker thread both hold through shared_ptr, guarded by its critical section and woken by an
 * auto-reset event. QueueTask (or AddTask under GetLock) takes a reference and numbers each task;
 * the thread from StartTaskThread pops them one at a time, runs each or sends it to the published
 * window, and releases it. StopTaskThread sets the quit flag, waits while taking sent messages,
 * cancels what is left, then reuses the block or, when the thread has not ended, replaces it.
 */
#include "framework/TaskQueue.h"

#include <algorithm>

using ZerIvurid::IBaseTask;

CTaskQueue::CTaskQueue() : m_shared(NewShared(nullptr)) {}

CTaskQueue::~CTaskQueue()
{
    StopTaskThread(kStopWaitMs);
    ClearTasks();
}

std::shared_ptr<CTaskQueue::Shared> CTaskQueue::NewShared(HWND hWndTarget)
{
    auto shared = std::make_shared<Shared>();
    // Auto-reset: one wake-up drains the whole list.
    shared->event.Reset(::CreateEventW(nullptr, FALSE, FALSE, nullptr));
    shared->hWndTarget.store(hWndTarget);
    return shared;
}

// The lock belongs to the current shared block; a stop that times out replaces the block, so a
// reference taken before StopTaskThread no longer guards the queue.
CriticalSection& CTaskQueue::GetLock()
{
    return m_shared->lock;
}

void CTaskQueue::InsertTaskByPriority(IBaseTask* pTask)
{
    auto& tasks = m_shared->tasks;
    // After every task whose value is not larger: equal priorities keep their order.
    auto it = std::find_if(tasks.begin(), tasks.end(),
                           [pTask](const IBaseTask* p) { return p->GetPriority() > pTask->GetPriority(); });
    // With priorities 1, 1, 3 queued, a new 1 goes before the 3 and after both earlier 1s.
    tasks.insert(it, pTask);
    ++m_shared->nCount;
}

int CTaskQueue::AddTask(IBaseTask* pTask)
{
    if (!pTask)
        return 0;
    // This reference is the queue's; RunLoop or CancelTaskList drops it. Numbers start at 1, which
    // leaves 0 to mean a null task.
    pTask->AddRef();
    pTask->SetNumber(m_shared->nNextNumber++);
    InsertTaskByPriority(pTask);
    return pTask->GetNumber();
}

int CTaskQueue::AddTaskLocked(IBaseTask* pTask)
{
    CriticalSectionLock lock(m_shared->lock);
    return AddTask(pTask);
}

int CTaskQueue::QueueTask(IBaseTask* pTask)
{
    int nNumber = AddTaskLocked(pTask);
    // Without a thread the task only waits in the list; StartTaskThread signals the event for it.
    if (nNumber != 0 && m_thread.IsValid())
        ::SetEvent(m_shared->event.Get());
    return nNumber;
}

int CTaskQueue::GetTaskCount()
{
    CriticalSectionLock lock(m_shared->lock);
    return m_shared->nCount;
}

IBaseTask* CTaskQueue::PopTask()
{
    CriticalSectionLock lock(m_shared->lock);
    if (m_shared->tasks.empty())
        return nullptr;
    IBaseTask* pTask = m_shared->tasks.front();
    m_shared->tasks.pop_front();
    --m_shared->nCount;
    return pTask;
}

void CTaskQueue::CancelTaskList(CTaskQueue* pQueue, std::list<IBaseTask*>& tasks)
{
    for (IBaseTask* pTask : tasks)
    {
        pTask->OnFinished(pQueue, IBaseTask::kCancelled);
        pTask->Release();
    }
    tasks.clear();
}

void CTaskQueue::ClearTasks()
{
    std::list<IBaseTask*> tasks;
    {
        CriticalSectionLock lock(m_shared->lock);
        // Swapping under the lock lets the cancel callbacks run after the lock is released.
        tasks.swap(m_shared->tasks);
        m_shared->nCount = 0;
    }
    CancelTaskList(this, tasks);
}

void CTaskQueue::RemoveTasksOfKindUnlocked(int nKind)
{
    std::list<IBaseTask*> removed;
    auto& tasks = m_shared->tasks;
    for (auto it = tasks.begin(); it != tasks.end();)
    {
        if ((*it)->GetKind() == nKind)
        {
            removed.push_back(*it);
            it = tasks.erase(it);
            --m_shared->nCount;
        }
        else
        {
            ++it;
        }
    }
    // Here the cancel callbacks run while the caller still holds the lock, unlike in
    // RemoveTasksOfKind.
    CancelTaskList(this, removed);
}

void CTaskQueue::RemoveTasksOfKind(int nKind)
{
    std::list<IBaseTask*> removed;
    {
        CriticalSectionLock lock(m_shared->lock);
        auto& tasks = m_shared->tasks;
        for (auto it = tasks.begin(); it != tasks.end();)
        {
            if ((*it)->GetKind() == nKind)
            {
                removed.push_back(*it);
                it = tasks.erase(it);
                --m_shared->nCount;
            }
            else
            {
                ++it;
            }
        }
    }
    CancelTaskList(this, removed);
}

void CTaskQueue::SetWindowTarget(HWND hWnd)
{
    m_shared->hWndTarget.store(hWnd);
}

HWND CTaskQueue::GetWindowTarget() const
{
    return m_shared->hWndTarget.load();
}

LRESULT CTaskQueue::HandOver(Shared& shared, CTaskQueue* pQueue, IBaseTask* pTask)
{
    HWND hWnd = shared.hWndTarget.load();
    if (!hWnd)
        return 0;
    return ::SendMessageW(hWnd, WM_DUI_RUN_TASK, reinterpret_cast<WPARAM>(pTask), reinterpret_cast<LPARAM>(pQueue));
}

LRESULT CTaskQueue::RunTaskOnUiThread(IBaseTask* pTask)
{
    return HandOver(*m_shared, this, pTask);
}

BOOL CTaskQueue::StartTaskThread(int nPriority)
{
    if (m_thread.IsValid())
        return FALSE;
    // The thread owns this block from its start; it is deleted here only when no thread was
    // created.
    auto* pStart = new ThreadStart{m_shared, this};
    // Created suspended so the priority is set and the handle stored before any task can run.
    HANDLE hThread = ::CreateThread(nullptr, 0, &CTaskQueue::ThreadProc, pStart, CREATE_SUSPENDED, nullptr);
    if (!hThread)
    {
        delete pStart;
        return FALSE;
    }
    ::SetThreadPriority(hThread, nPriority);
    m_thread.Reset(hThread);
    ::ResumeThread(hThread);
    // Tasks queued while no thread ran are picked up now.
    if (GetTaskCount() > 0)
        ::SetEvent(m_shared->event.Get());
    return TRUE;
}

BOOL CTaskQueue::StopTaskThread(DWORD dwMilliseconds)
{
    if (!m_thread.IsValid())
        return FALSE;
    ::InterlockedExchange(&m_shared->bQuit, 1);
    ::SetEvent(m_shared->event.Get());

    // The thread may be inside a send to this very thread: keep taking sent messages meanwhile.
    HANDLE hThread = m_thread.Get();
    DWORD dwStart = ::GetTickCount();
    bool bEnded = false;
    for (;;)
    {
        DWORD dwWait = INFINITE;
        if (dwMilliseconds != INFINITE)
        {
            // Unsigned subtraction keeps the elapsed time right across a tick-count wrap; with a
            // 30000 ms limit and 12000 ms spent, the next wait is 18000 ms.
            DWORD dwElapsed = ::GetTickCount() - dwStart;
            if (dwElapsed >= dwMilliseconds)
                break;
            dwWait = dwMilliseconds - dwElapsed;
        }
        DWORD dwResult = ::MsgWaitForMultipleObjects(1, &hThread, FALSE, dwWait, QS_SENDMESSAGE);
        if (dwResult == WAIT_OBJECT_0)
        {
            bEnded = true;
            break;
        }
        if (dwResult == WAIT_OBJECT_0 + 1)
        {
            MSG msg;
            ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            continue;
        }
        if (dwResult == WAIT_FAILED)
            break;
    }
    m_thread.Close();
    // Runs on the block the thread was given, before any replacement, so tasks left in it are
    // cancelled either way.
    ClearTasks();
    if (bEnded)
    {
        ::InterlockedExchange(&m_shared->bQuit, 0);
        CriticalSectionLock lock(m_shared->lock);
        m_shared->nNextNumber = 1;
    }
    else
    {
        // The thread keeps the old state until it notices the quit flag; the queue starts afresh.
        m_shared = NewShared(m_shared->hWndTarget.load());
    }
    return TRUE;
}

DWORD WINAPI CTaskQueue::ThreadProc(LPVOID pParam)
{
    std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(pParam));
    RunLoop(start->shared, start->pQueue);
    return 0;
}

void CTaskQueue::RunLoop(const std::shared_ptr<Shared>& shared, CTaskQueue* pQueue)
{
    // One signal of the auto-reset event drains the list; a task queued during the drain signals
    // it again, so the next wait returns at once.
    for (;;)
    {
        ::WaitForSingleObject(shared->event.Get(), INFINITE);
        if (shared->bQuit)
            return;
        for (;;)
        {
            IBaseTask* pTask = nullptr;
            {
                CriticalSectionLock lock(shared->lock);
                if (shared->tasks.empty())
                    break;
                pTask = shared->tasks.front();
                shared->tasks.pop_front();
                --shared->nCount;
            }
            // Checked before every hand-over: once a stop is asked for, nothing more reaches a
            // window that may be on its way out.
            if (shared->bQuit)
            {
                pTask->OnFinished(pQueue, IBaseTask::kCancelled);
                pTask->Release();
                return;
            }
            // A window-thread task is run and completed by the window during the send, so only the
            // queue's reference is released below.
            if (pTask->RunsOnWindowThread())
            {
                HandOver(*shared, pQueue, pTask);
            }
            else
            {
                BOOL bOk = pTask->Run(pQueue);
                pTask->OnFinished(pQueue, bOk ? IBaseTask::kFinishedOk : IBaseTask::kFinishedFailed);
            }
            pTask->Release();
        }
    }
}
