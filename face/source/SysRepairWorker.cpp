/*
 * Runs one background thread per job for the system repair page. Start moves the job into
 * heap-held thread arguments that share the worker's manual-reset stop event, and ThreadMain hands
 * the job to the scan loop or the repair loop. Each loop checks the event before its back-end
 * calls and requests, sends every step synchronously to the window thread, and waits on the event
 * between steps. Stop sets the event and waits with a bound while servicing sent messages. The
 * destructor frees the arguments only once the thread is known to have ended, and otherwise
 * detaches the thread and event handles.
 */
#include "face/source/SysRepairWorker.h"

#include <process.h>

#include <cstring>

#include "interfaces/OxLog.h"
#include "sysrepair/SysRepair.h"

namespace {

// Forwards to ScanSysItems, giving the back-end table a function of exactly pfnScan's type.
void RealScan(SysRepairItemList& items, int nCategory, const SysRepairSettings& settings)
{
    ScanSysItems(items, nCategory, settings);
}

}  // namespace

SysRepairBackend SysRepairBackend::Real()
{
    // Aggregate initialisation follows the field order in SysRepairBackend: scan, repair, trust,
    // untrust.
    return SysRepairBackend{&RealScan, &RepairSysItem, &TrustSysItem, &UntrustSysItem};
}

struct CSysRepairWorker::ThreadArgs
{
    std::unique_ptr<Job> pJob;
    HANDLE hStop = nullptr;  // owned by the worker, which outlives the thread or is never freed
};

CSysRepairWorker::~CSysRepairWorker()
{
    // Start was never called or failed, so no thread reads m_pArgs, which is null or ours to free.
    if (!m_thread.IsValid())
    {
        delete m_pArgs;
        return;
    }
    // The thread has ended within kStopBoundMs, so nothing reads the job any more.
    if (Stop(kStopBoundMs))
    {
        delete m_pArgs;
        return;
    }
    // The thread is inside a back-end call: it keeps its job and its stop event; both are let go
    // of here without being freed or closed under it.
    m_thread.Detach();
    m_stop.Detach();
    m_pArgs = nullptr;
}

BOOL CSysRepairWorker::Start(std::unique_ptr<Job> pJob)
{
    // m_thread stays valid after its thread ends, so a worker starts at most one thread in its
    // life. A null job is refused before anything is created.
    if (m_thread.IsValid() || !pJob)
        return FALSE;
    // Manual reset: once Stop sets the event, it stays signalled, so every later StopSet and Pause
    // in the thread sees it.
    m_stop.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!m_stop.IsValid())
        return FALSE;
    // Kind and run number are copied before the job is moved away, so the window thread can query
    // them without touching what the thread reads.
    m_kind = pJob->kind;
    m_nRunNumber = pJob->nRunNumber;
    auto* pArgs = new ThreadArgs;
    pArgs->pJob = std::move(pJob);
    pArgs->hStop = m_stop.Get();
    unsigned nThreadId = 0;
    HANDLE hThread = reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, &ThreadMain, pArgs, 0, &nThreadId));
    if (!hThread)
    {
        // No thread runs, so the arguments are still ours. The stop event stays open in m_stop
        // until it is replaced or the worker goes.
        delete pArgs;
        return FALSE;
    }
    m_thread.Reset(hThread);
    m_pArgs = pArgs;
    return TRUE;
}

BOOL CSysRepairWorker::Stop(DWORD dwBoundMs)
{
    // Recorded even when no thread exists, so IsStopRequested reports the request either way.
    m_bStopRequested = TRUE;
    if (!m_thread.IsValid())
        return TRUE;
    ::SetEvent(m_stop.Get());
    return WaitServicingSentMessages(m_thread.Get(), dwBoundMs);
}

BOOL CSysRepairWorker::HasEnded() const
{
    // A zero timeout only polls the thread handle, so this never blocks.
    return !m_thread.IsValid() || ::WaitForSingleObject(m_thread.Get(), 0) == WAIT_OBJECT_0;
}

BOOL CSysRepairWorker::WaitServicingSentMessages(HANDLE hObject, DWORD dwBoundMs)
{
    const DWORD dwStart = ::GetTickCount();
    for (;;)
    {
        // Unsigned subtraction stays correct when the tick count wraps. Example: with a bound of
        // 1000 and 400 ms already spent, the next wait is 600 ms.
        DWORD dwElapsed = ::GetTickCount() - dwStart;
        DWORD dwWait = dwElapsed >= dwBoundMs ? 0 : dwBoundMs - dwElapsed;
        // Wakes either on the handle or on a message sent to this thread, which is how the
        // worker's synchronous requests arrive while the window thread waits here.
        DWORD dwResult = ::MsgWaitForMultipleObjects(1, &hObject, FALSE, dwWait, QS_SENDMESSAGE);
        if (dwResult == WAIT_OBJECT_0)
            return TRUE;
        if (dwResult == WAIT_OBJECT_0 + 1)
        {
            // A thread blocked in its request gets its answer and can see the stop.
            MSG msg;
            ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            // When the bound was already used up as this wait began, one last poll of the handle
            // decides the result instead of looping.
            if (dwWait == 0)
                return ::WaitForSingleObject(hObject, 0) == WAIT_OBJECT_0;
            continue;
        }
        // A timeout or a failed wait both mean the thread has not been seen to end.
        return FALSE;
    }
}

unsigned __stdcall CSysRepairWorker::ThreadMain(void* pParam)
{
    auto* pArgs = static_cast<ThreadArgs*>(pParam);
    // The reference stays valid for the whole run: the arguments are freed only after the thread
    // has ended, or never.
    const Job& job = *pArgs->pJob;
    if (job.kind == Kind::Scan)
        RunScan(job, pArgs->hStop);
    else
        RunFix(job, pArgs->hStop);
    return 0;
}

// Any result other than a timeout counts as stop, so a failed wait also ends the loop.
BOOL CSysRepairWorker::StopSet(HANDLE hStop) { return ::WaitForSingleObject(hStop, 0) != WAIT_TIMEOUT; }

BOOL CSysRepairWorker::Pause(HANDLE hStop, DWORD dwMs)
{
    // TRUE only when the full pause passed without the event. A dwMs of 0 just polls.
    return ::WaitForSingleObject(hStop, dwMs) == WAIT_TIMEOUT;
}

void CSysRepairWorker::RunScan(const Job& job, HANDLE hStop)
{
    // found is handed to each category's scan without being cleared in between.
    SysRepairItemList found;
    SysRepairItemSnapshot items;
    int nProgress = 0;
    // The scan reports a fixed number of steps per category. For example, with 5 categories and 20
    // steps each, nTotal is 100.
    const int nTotal = CSysRepairRowModel::kCategoryCount * kScanStepsPerCategory;
    for (int nCategory = 0; nCategory < CSysRepairRowModel::kCategoryCount; ++nCategory)
    {
        if (StopSet(hStop))
            return;
        job.backend.pfnScan(found, nCategory, job.settings);
        // A category that changes nothing shown hands over the list already shown, so the page
        // keeps its rows (records are compared whole: they start zeroed, padding included).
        SysRepairItemList display = CSysRepairRowModel::BuildDisplayList(found, nCategory);
        // A new shared snapshot is made only when the size or bytes differ. Otherwise every later
        // step keeps pointing at the same list object.
        if (!items || items->size() != display.size() ||
            (!display.empty() && std::memcmp(items->data(), display.data(), display.size() * sizeof(SysRepairItem)) != 0))
            items = std::make_shared<const SysRepairItemList>(std::move(display));
        // Steps of a category ask for a rebuild only once some item has been found.
        const BOOL bRebuild = found.empty() ? FALSE : TRUE;
        for (int nStep = 0; nStep < kScanStepsPerCategory; ++nStep)
        {
            ++nProgress;
            SysRepairScanStep step;
            step.nRunNumber = job.nRunNumber;
            step.nCategory = nCategory;
            // On the final step (the 100th in the example), progress is reported as 0 and a
            // rebuild is forced whatever was found.
            step.bLast = nProgress >= nTotal ? TRUE : FALSE;
            step.nProgress = step.bLast ? 0 : nProgress;
            step.bRebuild = step.bLast ? TRUE : bRebuild;
            step.items = items;
            if (StopSet(hStop))
                return;
            WorkerRequestWords words = {step.bLast, step.nProgress, step.bRebuild, step.bLast, 0};
            job.target.Send(kRequestSysRepairScanStep, &step, words);
            // The last step returns without pausing. A pause cut short by the stop event ends the
            // run.
            if (step.bLast || !Pause(hStop, job.dwPauseMs))
                return;
        }
    }
}

void CSysRepairWorker::RunFix(const Job& job, HANDLE hStop)
{
    const SysRepairItemList empty;
    // Without a snapshot, the run sees an empty list, so no row finds an item to repair.
    const SysRepairItemList& items = job.items ? *job.items : empty;
    int nMarked = 0;
    // Only marks equal to 1 count. This total is the denominator of the progress figure.
    for (int nMark : job.marks)
        nMarked += nMark == 1 ? 1 : 0;
    const int nRows = static_cast<int>(job.marks.size());
    SysRepairFixStep step;
    step.nRunNumber = job.nRunNumber;
    // With no rows at all, the loop runs once with nRow -1, so the page still gets a finished step
    // (progress 100).
    for (int nRow = 0; nRow < nRows || (nRows == 0 && nRow == 0); ++nRow)
    {
        step.nRow = nRows == 0 ? -1 : nRow;
        step.nResult = SysRepairFixStep::kNotMarked;
        // A row is repaired only when it is marked and has an item at the same index. Every other
        // row is reported as kNotMarked.
        if (nRows > 0 && job.marks[nRow] == 1 && nRow < static_cast<int>(items.size()))
        {
            if (StopSet(hStop))
                return;
            // nProcessed and nSucceeded accumulate across rows because the same step object is
            // reused and sent each time.
            ++step.nProcessed;
            const SysRepairItem& item = items[nRow];
            step.nResult = job.backend.pfnRepair(item) ? 1 : 0;
            if (step.nResult)
            {
                ++step.nSucceeded;
            }
            else
            {
                CString strName = CSysRepairRowModel::DisplayName(item);
                // Logs the failed item's display name. %S takes the wide string into the narrow
                // format.
                Info(job.pszLogModule, "[%s(%d)] 系统修复出错,%S", job.pszLogSource, __LINE__, strName.GetString());
            }
        }
        // Example: with 4 marked rows, the third processed gives 3*100/4 = 75. With no marked
        // rows, progress is 100 at once.
        step.nProgress = nMarked == 0 ? 100 : step.nProcessed * 100 / nMarked;
        // bFinished is never cleared afterwards, so every later step also carries it.
        if (step.nProgress == 100)
            step.bFinished = TRUE;
        if (StopSet(hStop))
            return;
        // Word 0 is 4 on a finished step and 3 otherwise, followed by progress, 1 and the finished
        // flag.
        WorkerRequestWords words = {step.bFinished ? 4 : 3, step.nProgress, 1, step.bFinished ? 1 : 0, 0};
        job.target.Send(kRequestSysRepairFixStep, &step, words);
        // The last row returns without pausing. With no rows, 0+1 >= 0 ends after the single step.
        if (nRow + 1 >= nRows)
            return;
        if (!Pause(hStop, job.dwPauseMs))
            return;
    }
}
