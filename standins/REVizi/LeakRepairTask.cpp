#include "standins/REVizi/LeakRepairTask.h"

#include <process.h>

#include <cstring>
#include <utility>

#include "standins/REVizi/PartFile.h"
#include "standins/REVizi/PatchDownloader.h"
#include "standins/REVizi/PatchInstaller.h"

namespace {

// Copies at most `chars` characters of `text` and always terminates.
void CopyText(WCHAR* target, size_t capacity, const std::wstring& text)
{
    size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
    std::memcpy(target, text.data(), n * sizeof(WCHAR));
    target[n] = L'\0';
}

// The text of a fixed field, or false when it is not terminated inside the field.
bool FieldText(const WCHAR* field, size_t capacity, std::wstring* out)
{
    size_t n = 0;
    while (n < capacity && field[n]) ++n;
    if (n == 0 || n == capacity) return false;
    out->assign(field, n);
    return true;
}

const wchar_t* StageName(int stage)
{
    switch (stage)
    {
    case kLeakStageDownload: return L"download";
    case kLeakStageVerify: return L"verify";
    default: return L"install";
    }
}

}  // namespace

// An engine thread of the task; its fields but the handles are guarded by the task's state lock.
struct LeakRepairTask::Worker
{
    CKernelHandle wake;  // auto reset: a job was handed over, or the thread was let go
    CKernelHandle thread;
    DWORD threadId = 0;
    std::shared_ptr<LeakJob> next;     // handed over, not yet taken
    std::shared_ptr<LeakJob> running;  // taken; kept until the next one is taken
    bool released = false;             // takes nothing after `next`, and ends

    bool Idle() const { return !released && !next && (!running || running->finished); }
    bool HasUnfinished() const { return (next && !next->finished) || (running && !running->finished); }
};

struct LeakRepairTask::WorkerStart
{
    LeakRepairTask* task;
    std::shared_ptr<Worker> worker;
};

int LeakRepairTask::Init(LeakRepairInitBlock* block)
{
    if (!block) return 0;
    CriticalSectionLock hold(m_stateLock);
    LeakLog log(block->log);
    if (m_initialised || m_closing)
    {
        log.Error(L"leak-repair task initialised twice");
        return 0;
    }
    std::wstring rulePath, tempFolder;
    if (!FieldText(block->rulePath, ARRAYSIZE(block->rulePath), &rulePath) ||
        !FieldText(block->tempFolder, ARRAYSIZE(block->tempFolder), &tempFolder) || !block->callback)
    {
        log.Error(L"leak-repair task: init block lacks the list path, the temporary folder or the callback");
        return 0;
    }
    OsIdentity os = OsIdentity::Current();
    PatchList list;
    if (!list.Load(rulePath, os, log)) return 0;
    if (tempFolder.back() != L'\\' && tempFolder.back() != L'/') tempFolder.push_back(L'\\');

    PartFile::Sweep(tempFolder);  // what an earlier run left behind
    m_os = os;
    m_list = std::move(list);
    m_tempFolder = tempFolder;
    m_log = log;
    {
        CriticalSectionLock gate(m_gateLock);
        m_callback = block->callback;
    }
    m_armed = true;
    m_initialised = true;
    return 1;
}

bool LeakRepairTask::AcceptsJobsLocked() const { return m_initialised && m_armed && !m_closing; }

int LeakRepairTask::Scan(int kind)
{
    if (kind != -1) return 0;
    ReapEnded();
    CriticalSectionLock hold(m_stateLock);
    if (!AcceptsJobsLocked() || (m_current && !m_current->finished)) return 0;
    return StartJobLocked(std::make_shared<LeakJob>(LeakJob::kScan, m_generation)) ? 1 : 0;
}

int LeakRepairTask::Repair(int count, const INT32* patchIds)
{
    if (count <= 0 || !patchIds) return 0;
    std::vector<INT32> ids(patchIds, patchIds + count);  // the caller frees its array on return
    ReapEnded();
    CriticalSectionLock hold(m_stateLock);
    if (!AcceptsJobsLocked()) return 0;
    if (m_current && !m_current->finished)
    {
        if (m_current->kind != LeakJob::kRepair) return 0;
        for (INT32 id : ids)
            if (m_current->queued.insert(id).second) m_current->pending.push_back(id);
        return 1;
    }
    auto job = std::make_shared<LeakJob>(LeakJob::kRepair, m_generation);
    for (INT32 id : ids)
        if (job->queued.insert(id).second) job->pending.push_back(id);
    return StartJobLocked(job) ? 1 : 0;
}

void LeakRepairTask::StopJob()
{
    // Disarm first, then move the generation on: a job started before this point is cancelled and
    // falls silent with the new generation; none can start after it until ResetJob. A thread whose
    // job has ended stays for the next one.
    std::vector<HANDLE> threads;
    {
        CriticalSectionLock hold(m_stateLock);
        m_armed = false;
        m_current.reset();
        if (m_worker && m_worker->HasUnfinished()) ReleaseWorkerLocked();
        for (const auto& worker : m_released)
            if (worker->threadId != GetCurrentThreadId()) threads.push_back(worker->thread.Get());
    }
    {
        CriticalSectionLock gate(m_gateLock);
        InterlockedIncrement(&m_generation);
    }
    // Every wait of a job also waits on its cancel event, so its thread ends promptly; still the
    // caller (the window thread) is held for a bounded time only.
    if (!threads.empty() && threads.size() <= MAXIMUM_WAIT_OBJECTS)
        WaitForMultipleObjects(DWORD(threads.size()), threads.data(), TRUE, 1000);
    ReapEnded();
}

void LeakRepairTask::ResetJob()
{
    {
        CriticalSectionLock hold(m_stateLock);
        m_armed = true;
    }
    ReapEnded();
}

void LeakRepairTask::Uninit()
{
    std::vector<std::shared_ptr<Worker>> workers;
    {
        CriticalSectionLock hold(m_stateLock);
        if (m_closing) return;
        m_closing = true;
        m_current.reset();
        ReleaseWorkerLocked();
        workers = m_released;
    }
    {
        CriticalSectionLock gate(m_gateLock);
        InterlockedIncrement(&m_generation);
    }
    for (const auto& worker : workers)
        if (worker->threadId != GetCurrentThreadId()) WaitForSingleObject(worker->thread.Get(), INFINITE);
    {
        CriticalSectionLock gate(m_gateLock);
        m_callback = nullptr;
    }
    CriticalSectionLock hold(m_stateLock);
    m_released.clear();
    if (m_initialised) PartFile::Sweep(m_tempFolder);
    m_log = LeakLog();
    m_list = PatchList();
    m_tempFolder.clear();
    m_initialised = false;
    m_armed = true;
    m_closing = false;
}

bool LeakRepairTask::StartJobLocked(const std::shared_ptr<LeakJob>& job)
{
    if (!job->cancel.IsValid()) return false;
    // The task runs one job at a time, so its thread is idle here; a thread still busy is let go.
    if (m_worker && !m_worker->Idle()) ReleaseWorkerLocked();
    if (m_worker)
    {
        m_worker->next = job;
        SetEvent(m_worker->wake.Get());
        m_current = job;
        return true;
    }
    auto worker = std::make_shared<Worker>();
    worker->wake.Reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!worker->wake.IsValid())
    {
        m_log.Error(L"cannot start the engine thread");
        return false;
    }
    worker->next = job;
    // The thread takes its first job under the state lock, which this caller holds until the
    // worker is complete.
    WorkerStart* start = new WorkerStart{this, worker};
    unsigned id = 0;
    uintptr_t thread = _beginthreadex(nullptr, 0, &LeakRepairTask::WorkerMain, start, 0, &id);
    if (!thread)
    {
        delete start;
        m_log.Error(L"cannot start the engine thread");
        return false;
    }
    worker->thread.Reset(reinterpret_cast<HANDLE>(thread));
    worker->threadId = id;
    m_worker = worker;
    m_current = job;
    return true;
}

void LeakRepairTask::ReleaseWorkerLocked()
{
    if (!m_worker) return;
    m_worker->released = true;
    for (LeakJob* job : {m_worker->next.get(), m_worker->running.get()})
        if (job && !job->finished) job->Cancel();
    SetEvent(m_worker->wake.Get());
    m_released.push_back(std::move(m_worker));
}

void LeakRepairTask::ReapEnded()
{
    CriticalSectionLock hold(m_stateLock);
    for (size_t i = 0; i < m_released.size();)
    {
        if (WaitForSingleObject(m_released[i]->thread.Get(), 0) == WAIT_OBJECT_0)
            m_released.erase(m_released.begin() + i);
        else
            ++i;
    }
}

unsigned __stdcall LeakRepairTask::WorkerMain(void* param)
{
    WorkerStart* start = static_cast<WorkerStart*>(param);
    LeakRepairTask* task = start->task;
    std::shared_ptr<Worker> worker = std::move(start->worker);
    delete start;
    task->WorkerLoop(*worker);
    return 0;
}

void LeakRepairTask::WorkerLoop(Worker& worker)
{
    for (;;)
    {
        std::shared_ptr<LeakJob> job;
        {
            CriticalSectionLock hold(m_stateLock);
            if (worker.next)
            {
                worker.running = std::move(worker.next);
                job = worker.running;
            }
            else if (worker.released)
            {
                return;
            }
        }
        if (job) RunJob(*job);
        else WaitForSingleObject(worker.wake.Get(), INFINITE);
    }
}

void LeakRepairTask::RunJob(LeakJob& job)
{
    for (;;)
    {
        bool ended = true;
        try
        {
            if (job.kind == LeakJob::kScan) RunScan(job);
            else ended = !RunRepair(job);
        }
        catch (...)
        {
            m_log.Error(L"engine job ended by an exception");
        }
        // A repair's leftovers (a package whose installer still runs) are swept before the job
        // counts as finished: a stop that answers its last note then waits for the sweep as well,
        // and nothing of this job deletes a file after the stop has returned.
        PartFile::Sweep(m_tempFolder);
        CriticalSectionLock hold(m_stateLock);
        // Ids added while the last round installed or swept make one more round.
        if (ended || job.Cancelled() || job.pending.empty())
        {
            job.finished = true;
            return;
        }
    }
}

bool LeakRepairTask::Emit(const LeakJob& job, int type, const void* data, size_t bytes)
{
    BYTE payload[kLeakRepairPayloadSize];
    std::memset(payload, 0, sizeof payload);
    if (data) std::memcpy(payload, data, bytes < sizeof payload ? bytes : sizeof payload);
    CriticalSectionLock gate(m_gateLock);
    if (job.generation != m_generation || !m_callback) return false;
    m_callback->OnMessage(type, payload);
    return true;
}

bool LeakRepairTask::EmitId(const LeakJob& job, int type, INT32 id)
{
    LeakProgressData data = {id, 0, 0};
    return Emit(job, type, &data, sizeof data);
}

bool LeakRepairTask::EmitFailure(const LeakJob& job, INT32 id, int stage, DWORD error)
{
    if (job.generation != m_generation) return false;
    m_log.Error(L"patch " + std::to_wstring(id) + L" failed at " + StageName(stage) + L": error " +
                std::to_wstring(error));
    LeakFailureData data = {id, stage, error};
    return Emit(job, kLeakFailed, &data, sizeof data);
}

void LeakRepairTask::RunScan(LeakJob& job)
{
    INT32 total = INT32(m_list.ApplicableCount());
    if (!Emit(job, kLeakScanTotal, &total, sizeof total)) return;
    int missing = 0;
    for (const PatchEntry& entry : m_list.Entries())
    {
        if (!entry.applies) continue;
        if (job.Cancelled()) return;
        LeakRepairItem item;
        std::memset(&item, 0, sizeof item);
        item.missing = entry.rule.IsSatisfied() ? 0 : 1;
        item.patchId = entry.id;
        CopyText(item.kb, ARRAYSIZE(item.kb), entry.kb);
        CopyText(item.title, ARRAYSIZE(item.title), entry.title);
        CopyText(item.summary, ARRAYSIZE(item.summary), entry.summary);
        item.severity = entry.severity;
        item.downloadSize = INT32(entry.size);
        missing += item.missing;
        if (!Emit(job, kLeakScanItem, &item, sizeof item)) return;
    }
    m_log.Trace(L"scan: " + std::to_wstring(total) + L" patches checked, " + std::to_wstring(missing) + L" missing");
    // Nothing follows the end, so the job counts as finished as it reports it: a stop or a new job
    // that answers the end finds the thread free, where it would otherwise let it go.
    {
        CriticalSectionLock hold(m_stateLock);
        job.finished = true;
    }
    Emit(job, kLeakScanDone, nullptr, 0);
}

bool LeakRepairTask::TakePending(LeakJob& job, std::vector<INT32>* ids)
{
    CriticalSectionLock hold(m_stateLock);
    ids->swap(job.pending);
    job.pending.clear();
    return !ids->empty();
}

void LeakRepairTask::Release(LeakJob& job, INT32 id)
{
    CriticalSectionLock hold(m_stateLock);
    job.queued.erase(id);
}

bool LeakRepairTask::RunRepair(LeakJob& job)
{
    PatchDownloader downloader(m_list.BaseFolder(), m_tempFolder, job.cancel.Get(), m_log);
    PatchInstaller installer(m_tempFolder, job.cancel.Get(), m_log);
    std::vector<INT32> ids;
    // Ids appended while this job downloads join its downloads; those appended while it installs
    // make a further round.
    while (TakePending(job, &ids))
    {
        std::vector<std::pair<const PatchEntry*, PartFile>> fetched;
        do {
            for (INT32 id : ids)
            {
                if (job.Cancelled()) return false;
                const PatchEntry* entry = m_list.Find(id);
                if (!entry || !entry->applies)
                {
                    Release(job, id);
                    if (!EmitFailure(job, id, kLeakStageDownload, ERROR_NOT_FOUND)) return false;
                    continue;
                }
                if (!EmitId(job, kLeakDownloadStart, id)) return false;
                int lastPercent = -1;
                auto progress = [&](UINT32 done) {
                    int percent = int(ULONGLONG(done) * 100 / entry->size);
                    if (percent <= lastPercent) return !job.Cancelled();
                    lastPercent = percent;
                    LeakProgressData data = {id, entry->size, done};
                    return Emit(job, kLeakDownloadProgress, &data, sizeof data) && !job.Cancelled();
                };
                PartFile package;
                PatchDownloader::Outcome got = downloader.Fetch(*entry, progress, &package);
                if (got.cancelled) return false;
                if (got.stage)
                {
                    Release(job, id);
                    if (!EmitFailure(job, id, got.stage, got.error)) return false;
                    continue;
                }
                if (!EmitId(job, kLeakDownloaded, id)) return false;
                fetched.emplace_back(entry, std::move(package));
            }
        } while (TakePending(job, &ids));

        for (auto& item : fetched)
        {
            const PatchEntry& entry = *item.first;
            PatchInstaller::Outcome outcome = installer.Install(entry, item.second.Path());
            if (outcome.result == PatchInstaller::kCancelled) return false;
            item.second.Discard();  // run or refused, the package has served
            Release(job, entry.id);
            if (outcome.result == PatchInstaller::kFailed)
            {
                if (!EmitFailure(job, entry.id, outcome.stage, outcome.error)) return false;
                continue;
            }
            if (!EmitId(job, kLeakInstalled, entry.id)) return false;
            if (outcome.needsReboot)
            {
                m_log.Trace(L"patch " + std::to_wstring(entry.id) + L" installed; a restart completes it");
                if (!EmitId(job, kLeakRebootNeeded, entry.id)) return false;
            }
        }
    }
    return true;
}
