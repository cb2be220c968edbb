#pragma once
// The system repair page's two threads: the scan over the five categories (worker request 12) and
// the repair run over the marked rows (request 13). A thread gets everything it needs when it
// starts (its page control and window, its own copy of the items and marks, the back-end and a stop
// event), counts its own steps, and hands each step to the window thread as a synchronous request
// whose payload carries the step's values, the list and the run number. It never touches a control
// or a page field.
//
// Stopping: the stop event is looked at before every back-end call, every request and every pause,
// and the pauses wait on it. The window thread waits for the thread with a bound, servicing the
// requests sent to it meanwhile (the page drops them: their run number is no longer current). A
// thread that outlives the bound (inside a slow back-end call) is never killed: its worker is kept
// until the thread has ended, and only the window thread closes its handles.
#include <windows.h>

#include <memory>
#include <vector>

#include "face/source/SysRepairRowModel.h"
#include "interfaces/WorkerMessage.h"
#include "platform/HandleOwners.h"
#include "sysrepair/SysRepairSettings.h"

// The back-end entry points the page drives; tests put their own in.
struct SysRepairBackend
{
    void (*pfnScan)(SysRepairItemList& items, int nCategory, const SysRepairSettings& settings);
    BOOL(*pfnRepair)
    (const SysRepairItem& item);
    BOOL(*pfnTrust)
    (const SysRepairItem& item);
    BOOL(*pfnUntrust)
    (const SysRepairItem& item);

    static SysRepairBackend Real();
};

// Payload of request 12 (words 0 to 3 carry the same values as the block's words).
struct SysRepairScanStep
{
    UINT nRunNumber = 0;
    int nCategory = 0;
    int nProgress = 0;  // after this step; 0 on the last
    BOOL bRebuild = FALSE;
    BOOL bLast = FALSE;
    SysRepairItemSnapshot items;  // the list to show (shared, never changed)
};

// Payload of request 13.
struct SysRepairFixStep
{
    static constexpr int kNotMarked = -1;

    UINT nRunNumber = 0;
    int nRow = -1;             // row visited by this step (-1: a run over no rows)
    int nResult = kNotMarked;  // 1 repaired, 0 failed, kNotMarked
    int nProcessed = 0;        // marked rows processed so far
    int nSucceeded = 0;        // of those, repaired
    int nProgress = 0;
    BOOL bFinished = FALSE;  // from the step at which the last marked row is done
};

class CSysRepairWorker
{
public:
    enum class Kind
    {
        Scan,
        Fix,
    };

    // What one thread works on.
    struct Job
    {
        Kind kind = Kind::Scan;
        UINT nRunNumber = 0;
        WorkerRequestTarget target = {nullptr, nullptr};
        SysRepairBackend backend = SysRepairBackend::Real();
        SysRepairSettings settings;   // scan
        SysRepairItemSnapshot items;  // run: the page's list when the run started
        std::vector<int> marks;       // run: each row's repair mark, in row order
        DWORD dwPauseMs = 0;          // after each step
        const char* pszLogModule = "";
        const char* pszLogSource = "";
    };

    static constexpr int kScanStepsPerCategory = 20;

    CSysRepairWorker() = default;
    // Stops the thread with the default bound; a thread still inside the back-end after it is left
    // to end by itself with what it was given.
    ~CSysRepairWorker();
    CSysRepairWorker(const CSysRepairWorker&) = delete;
    CSysRepairWorker& operator=(const CSysRepairWorker&) = delete;

    // FALSE (nothing started) when a thread was started before or cannot be created.
    BOOL Start(std::unique_ptr<Job> pJob);
    // Sets the stop event and waits up to dwBoundMs for the thread, servicing sent messages; TRUE
    // when it has ended. Safe without a thread.
    BOOL Stop(DWORD dwBoundMs);
    BOOL HasEnded() const;
    BOOL IsStopRequested() const { return m_bStopRequested; }

    Kind GetKind() const { return m_kind; }
    UINT GetRunNumber() const { return m_nRunNumber; }
    // The page has applied the step that ends the thread's work; later requests are not expected.
    void MarkFinished() { m_bFinished = TRUE; }
    BOOL IsFinished() const { return m_bFinished; }

    // The longest the window thread waits for a thread it stops.
    static constexpr DWORD kStopBoundMs = 1000;
    // Waits for the handle, servicing messages sent to this thread meanwhile; TRUE when signalled.
    static BOOL WaitServicingSentMessages(HANDLE hObject, DWORD dwBoundMs);

private:
    struct ThreadArgs;
    static unsigned __stdcall ThreadMain(void* pArgs);
    static void RunScan(const Job& job, HANDLE hStop);
    static void RunFix(const Job& job, HANDLE hStop);
    // TRUE when the thread is to go on.
    static BOOL Pause(HANDLE hStop, DWORD dwMs);
    static BOOL StopSet(HANDLE hStop);

    CKernelHandle m_thread;
    CKernelHandle m_stop;
    ThreadArgs* m_pArgs = nullptr;  // owned; left to a thread that outlives the destructor's bound
    Kind m_kind = Kind::Scan;
    UINT m_nRunNumber = 0;
    BOOL m_bStopRequested = FALSE;
    BOOL m_bFinished = FALSE;
};
