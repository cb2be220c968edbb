#pragma once
// The optimise scan page's accelerate thread. The page takes the work on the window thread (one
// item per checked row, with everything the engine call needs), and the thread calls the engine for
// each item in turn, pausing between rows, and hands each result to the page as worker request 19
// with a heap AccelerateReport that the page applies and frees. The thread writes no page field and
// touches no control.
//
// Stopping: a manual-reset stop event, looked at before every engine call and every request and
// waited on during the pause; Stop sets it and joins with a bound, handling the messages sent to
// the joining thread meanwhile (the thread may be blocked in its request to the window thread).
// The thread is never terminated: past the bound it is left to end by itself, on a context of its
// own that does not die with the page, and it sends nothing once it sees the event.
#include <windows.h>

#include <memory>
#include <vector>

#include "interfaces/MVOptimize.h"
#include "interfaces/WorkerMessage.h"
#include "platform/CriticalSection.h"
#include "platform/HandleOwners.h"
#include "platform/String.h"

// One checked row, taken on the window thread.
struct AccelerateWorkItem
{
    int nNodeId = 0;            // the row's node in the result tree
    int nCategory = -1;         // index of its header among the tree's headers (0 the first); -1 none
    int nItemId = 0;            // the row's item id (its node name)
    bool bBoot = false;         // a row under the boot header: its start is disabled
    bool bHasBootItem = false;  // the boot item of that id was received in this scan
    RunItemRecord bootItem;
    CString strName;  // shown as "正在加速：" + name and in the failure line
};

// Payload of request 19: heap, freed by the page.
struct AccelerateReport
{
    int nGeneration = 0;  // the scan the work was taken from
    int nNodeId = 0;
    int nResult = 0;    // the engine's result, 0 failed
    int nDone = 0;      // rows handled in this run, this one included
    int nTotal = 0;     // rows of this run
    int nProgress = 0;  // nDone * 100 / nTotal, 0 once that reaches 100
    int nCategory = -1;
    int nCategoryState = 0;  // 2: the category's row is done
    bool bLast = false;      // the run's last row
    CString strName;
};

// The engine calls the thread makes; the program's goes to g_pOptimiseRunopt.
class IAccelerateEngine
{
public:
    virtual ~IAccelerateEngine() = default;
    virtual int DisableBootItem(RunItemRecord* pItem) = 0;
    virtual int OptimiseItem(int nItemId) = 0;
};

class CAccelerateWorker
{
public:
    static constexpr DWORD kRowPauseMs = 500;
    static constexpr DWORD kJoinBoundMs = 1000;

    struct Setup
    {
        std::vector<AccelerateWorkItem> work;
        int nGeneration = 0;
        WorkerRequestTarget target{nullptr, nullptr};
        std::shared_ptr<IAccelerateEngine> engine;
        DWORD dwPauseMs = kRowPauseMs;
        const char* pszModule = "";  // operation-log module and source of the failure lines
        const char* pszSource = "";
    };

    CAccelerateWorker() = default;
    // Stops a running thread (bounded).
    ~CAccelerateWorker();
    CAccelerateWorker(const CAccelerateWorker&) = delete;
    CAccelerateWorker& operator=(const CAccelerateWorker&) = delete;

    // Starts the thread; FALSE when one still runs, while stopping, or when it cannot start.
    BOOL Start(Setup setup);
    // A thread was started and has not ended.
    BOOL IsRunning();
    // Stop has been asked and the thread had not ended then (request 19 is ignored meanwhile).
    BOOL IsStopping();
    // Sets the stop event and waits up to dwBoundMs for the thread, handling sent messages; TRUE
    // when no thread runs any more. Any thread may call it.
    BOOL Stop(DWORD dwBoundMs);
    // The running (or last) thread's handle, owned by the worker; null before the first start.
    HANDLE ThreadHandle();

    static DWORD RowProgress(int nDone, int nTotal);

private:
    struct Context;
    static DWORD WINAPI ThreadProc(LPVOID pParam);
    static BOOL ThreadEnded(HANDLE hThread);

    CriticalSection m_lock;
    std::shared_ptr<Context> m_context;
    CKernelHandle m_thread;
    volatile LONG m_nStopping = 0;
};
