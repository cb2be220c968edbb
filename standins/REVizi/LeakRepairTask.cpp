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

struct LeakRepairTask::ThreadStart
{
    LeakRepairTask* task;
    std::shared_ptr<LeakJob> job;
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
    ReapExited();
    CriticalSectionLock hold(m_stateLock);
    if (!AcceptsJobsLocked() || (m_current && !m_current->finished)) return 0;
    RetireCurrentLocked();
    return StartJobLocked(std::make_shared<LeakJob>(LeakJob::kScan, m_generation)) ? 1 : 0;
}

int LeakRepairTask::Repair(int count, const INT32* patchIds)
{
    if (count <= 0 || !patchIds) return 0;
    std::vector<INT32> ids(patchIds, patchIds + count);  // the caller frees its array on return
    ReapExited();
    CriticalSectionLock hold(m_stateLock);
    if (!AcceptsJobsLocked()) return 0;
    if (m_current && !m_current->finished)
    {
        if (m_current->kind != LeakJob::kRepair) return 0;
        for (INT32 id : ids)
            if (m_current->queued.insert(id).second) m_current->pending.push_back(id);
        return 1;
    }
    RetireCurrentLocked();
    auto job = std::make_shared<LeakJob>(LeakJob::kRepair, m_generation);
    for (INT32 id : ids)
        if (job->queued.insert(id).second) job->pending.push_back(id);
    return StartJobLocked(job) ? 1 : 0;
}

void LeakRepairTask::StopJob()
{
    // Disarm first, then move the generation on: a job started before this point is cancelled and
    // falls silent with the new generation; none can start after it until ResetJob.
    std::vector<std::shared_ptr<LeakJob>> running;
    {
        CriticalSectionLock hold(m_stateLock);
        m_armed = false;
        RetireCurrentLocked();
        for (const auto& job : m_retired)
        {
            SetEvent(job->cancel.Get());
            if (job->threadId != GetCurrentThreadId()) running.push_back(job);
        }
    }
    {
        CriticalSectionLock gate(m_gateLock);
        InterlockedIncrement(&m_generation);
    }
    // Every wait of a job also waits on its cancel event, so its thread ends promptly; still the
    // caller (the window thread) is held for a bounded time only.
    std::vector<HANDLE> threads;
    for (const auto& job : running)
        if (job->thread.IsValid()) threads.push_back(job->thread.Get());
    if (!threads.empty() && threads.size() <= MAXIMUM_WAIT_OBJECTS)
        WaitForMultipleObjects(DWORD(threads.size()), threads.data(), TRUE, 1000);
    ReapExited();
}

void LeakRepairTask::ResetJob()
{
    {
        CriticalSectionLock hold(m_stateLock);
        m_armed = true;
    }
    ReapExited();
}

void LeakRepairTask::Uninit()
{
    std::vector<std::shared_ptr<LeakJob>> jobs;
    {
        CriticalSectionLock hold(m_stateLock);
        if (m_closing) return;
        m_closing = true;
        RetireCurrentLocked();
        jobs = m_retired;
    }
    {
        CriticalSectionLock gate(m_gateLock);
        InterlockedIncrement(&m_generation);
    }
    for (const auto& job : jobs) SetEvent(job->cancel.Get());
    for (const auto& job : jobs)
        if (job->thread.IsValid() && job->threadId != GetCurrentThreadId())
            WaitForSingleObject(job->thread.Get(), INFINITE);
    {
        CriticalSectionLock gate(m_gateLock);
        m_callback = nullptr;
    }
    CriticalSectionLock hold(m_stateLock);
    m_retired.clear();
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
    ThreadStart* start = new ThreadStart{this, job};
    unsigned id = 0;
    uintptr_t thread = _beginthreadex(nullptr, 0, &LeakRepairTask::ThreadMain, start, CREATE_SUSPENDED, &id);
    if (!thread)
    {
        delete start;
        m_log.Error(L"cannot start the engine thread");
        return false;
    }
    job->thread.Reset(reinterpret_cast<HANDLE>(thread));
    job->threadId = id;
    m_current = job;
    ResumeThread(job->thread.Get());
    return true;
}

void LeakRepairTask::RetireCurrentLocked()
{
    if (!m_current) return;
    m_retired.push_back(m_current);
    m_current.reset();
}

void LeakRepairTask::ReapExited()
{
    CriticalSectionLock hold(m_stateLock);
    for (size_t i = 0; i < m_retired.size();)
    {
        const auto& job = m_retired[i];
        if (!job->thread.IsValid() || WaitForSingleObject(job->thread.Get(), 0) == WAIT_OBJECT_0)
            m_retired.erase(m_retired.begin() + i);
        else
            ++i;
    }
}

unsigned __stdcall LeakRepairTask::ThreadMain(void* param)
{
    ThreadStart* start = static_cast<ThreadStart*>(param);
    LeakRepairTask* task = start->task;
    std::shared_ptr<LeakJob> job = std::move(start->job);
    delete start;
    try
    {
        if (job->kind == LeakJob::kScan) task->RunScan(*job);
        else task->RunRepair(*job);
    }
    catch (...)
    {
        task->m_log.Error(L"engine job ended by an exception");
    }
    {
        CriticalSectionLock hold(task->m_stateLock);
        job->finished = true;
    }
    PartFile::Sweep(task->m_tempFolder);
    return 0;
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
    Emit(job, kLeakScanDone, nullptr, 0);
}

bool LeakRepairTask::TakePending(LeakJob& job, bool finish, std::vector<INT32>* ids)
{
    CriticalSectionLock hold(m_stateLock);
    ids->swap(job.pending);
    job.pending.clear();
    if (ids->empty() && finish) job.finished = true;
    return !ids->empty();
}

void LeakRepairTask::Release(LeakJob& job, INT32 id)
{
    CriticalSectionLock hold(m_stateLock);
    job.queued.erase(id);
}

void LeakRepairTask::RunRepair(LeakJob& job)
{
    PatchDownloader downloader(m_list.BaseFolder(), m_tempFolder, job.cancel.Get(), m_log);
    PatchInstaller installer(m_tempFolder, job.cancel.Get(), m_log);
    std::vector<INT32> ids;
    // Ids appended while this job downloads join its downloads; those appended while it installs
    // make a further round.
    while (TakePending(job, true, &ids))
    {
        std::vector<std::pair<const PatchEntry*, PartFile>> fetched;
        do {
            for (INT32 id : ids)
            {
                if (job.Cancelled()) return;
                const PatchEntry* entry = m_list.Find(id);
                if (!entry || !entry->applies)
                {
                    Release(job, id);
                    if (!EmitFailure(job, id, kLeakStageDownload, ERROR_NOT_FOUND)) return;
                    continue;
                }
                if (!EmitId(job, kLeakDownloadStart, id)) return;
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
                if (got.cancelled) return;
                if (got.stage)
                {
                    Release(job, id);
                    if (!EmitFailure(job, id, got.stage, got.error)) return;
                    continue;
                }
                if (!EmitId(job, kLeakDownloaded, id)) return;
                fetched.emplace_back(entry, std::move(package));
            }
        } while (TakePending(job, false, &ids));

        for (auto& item : fetched)
        {
            const PatchEntry& entry = *item.first;
            PatchInstaller::Outcome outcome = installer.Install(entry, item.second.Path());
            if (outcome.result == PatchInstaller::kCancelled) return;
            item.second.Discard();  // run or refused, the package has served
            Release(job, entry.id);
            if (outcome.result == PatchInstaller::kFailed)
            {
                if (!EmitFailure(job, entry.id, outcome.stage, outcome.error)) return;
                continue;
            }
            if (!EmitId(job, kLeakInstalled, entry.id)) return;
            if (outcome.needsReboot)
            {
                m_log.Trace(L"patch " + std::to_wstring(entry.id) + L" installed; a restart completes it");
                if (!EmitId(job, kLeakRebootNeeded, entry.id)) return;
            }
        }
    }
}
