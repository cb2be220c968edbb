#pragma once
// The framework's task queue and its one worker thread. Tasks are kept in priority order (smaller
// value first, first in first out among equals). The thread takes them one by one; a task marked for
// the window thread is handed to the first dialog's window with WM_DUI_RUN_TASK, which runs it and
// completes it there while the thread waits.
//
// The thread never reads the dialog list: the window thread publishes the first dialog's window
// (SetWindowTarget), and the thread reads only that handle. StopTaskThread keeps servicing sent
// messages while it waits, so a task that the thread is handing over at that moment still runs on
// the stopping (window) thread instead of deadlocking it.
#include <windows.h>

#include <atomic>
#include <list>
#include <memory>

#include "framework/BaseTask.h"
#include "platform/CriticalSection.h"
#include "platform/HandleOwners.h"

// Sent by the task thread to the first dialog: wParam = task, lParam = queue.
const UINT WM_DUI_RUN_TASK = WM_USER + 3;

class CTaskQueue
{
public:
    CTaskQueue();
    // Stops the thread (bounded) and cancels what is still queued.
    ~CTaskQueue();
    CTaskQueue(const CTaskQueue&) = delete;
    CTaskQueue& operator=(const CTaskQueue&) = delete;

    static const DWORD kStopWaitMs = 30000;

    // Caller holds the lock. 0 for a null task; else the task's new number.
    int AddTask(ZerIvurid::IBaseTask* pTask);
    int AddTaskLocked(ZerIvurid::IBaseTask* pTask);
    // Adds under the lock and wakes the thread when one runs; the task's number (0 for null).
    int QueueTask(ZerIvurid::IBaseTask* pTask);
    // Caller holds the lock.
    void InsertTaskByPriority(ZerIvurid::IBaseTask* pTask);

    // FALSE when a thread exists already or cannot be created.
    BOOL StartTaskThread(int nPriority);
    // FALSE when no thread exists. Otherwise asks the thread to end, waits for it while servicing
    // sent messages (at most dwMilliseconds; INFINITE waits for good), cancels every queued task
    // and resets the numbering. A thread that has not ended within the limit is left to end by
    // itself with state of its own; it is never killed.
    BOOL StopTaskThread(DWORD dwMilliseconds);
    BOOL HasThread() const { return m_thread.IsValid(); }

    // Cancels every queued task (OnFinished with code 2) and releases it.
    void ClearTasks();
    void RemoveTasksOfKind(int nKind);
    // Caller holds the lock.
    void RemoveTasksOfKindUnlocked(int nKind);
    // Removes and returns the first task, or null; the caller takes over the queue's reference.
    ZerIvurid::IBaseTask* PopTask();
    int GetTaskCount();

    // Sends the task to the published window and returns the result; 0 without a window.
    LRESULT RunTaskOnUiThread(ZerIvurid::IBaseTask* pTask);
    // The window the thread hands tasks to (the first dialog's), published by the window thread.
    void SetWindowTarget(HWND hWnd);
    HWND GetWindowTarget() const;

    CriticalSection& GetLock();

private:
    // What the thread shares with the queue. It outlives the queue when a stop times out.
    struct Shared
    {
        CriticalSection lock;
        std::list<ZerIvurid::IBaseTask*> tasks;
        int nCount = 0;
        int nNextNumber = 1;
        volatile LONG bQuit = 0;
        CKernelHandle event;
        std::atomic<HWND> hWndTarget{nullptr};
    };
    struct ThreadStart
    {
        std::shared_ptr<Shared> shared;
        CTaskQueue* pQueue;
    };

    static DWORD WINAPI ThreadProc(LPVOID pParam);
    static void RunLoop(const std::shared_ptr<Shared>& shared, CTaskQueue* pQueue);
    static LRESULT HandOver(Shared& shared, CTaskQueue* pQueue, ZerIvurid::IBaseTask* pTask);
    static void CancelTaskList(CTaskQueue* pQueue, std::list<ZerIvurid::IBaseTask*>& tasks);
    std::shared_ptr<Shared> NewShared(HWND hWndTarget);

    std::shared_ptr<Shared> m_shared;
    CKernelHandle m_thread;
};
