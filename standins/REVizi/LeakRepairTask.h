// Our leak-repair engine: one task per caller. A task runs its jobs one after another on an engine
// thread of its own, which its first job starts and which waits between jobs until Uninit: a new
// thread can cost more than a whole scan's registry reads (under Wine it first clears almost a
// megabyte of fresh stack, a page fault per page, and a virtual machine may make page faults dear).
// A stop that catches a job running lets that thread end with the job, and the next job starts a
// new one rather than wait behind it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "interfaces/LeakRepair.h"
#include "platform/CriticalSection.h"
#include "platform/HandleOwners.h"
#include "standins/REVizi/LeakJob.h"
#include "standins/REVizi/LeakLog.h"
#include "standins/REVizi/OsIdentity.h"
#include "standins/REVizi/PatchList.h"

// Deleted through its own type by FreeLeakRepairTask: the interface has no virtual destructor.
class LeakRepairTask final : public ILeakRepairTask
{
public:
    LeakRepairTask() = default;
    ~LeakRepairTask() { Uninit(); }
    LeakRepairTask(const LeakRepairTask&) = delete;
    LeakRepairTask& operator=(const LeakRepairTask&) = delete;

    int Init(LeakRepairInitBlock* block) override;
    int Scan(int kind) override;
    void StopJob() override;
    int Repair(int count, const INT32* patchIds) override;
    void ResetJob() override;
    void Uninit() override;

private:
    struct Worker;
    struct WorkerStart;
    static unsigned __stdcall WorkerMain(void* start);
    void WorkerLoop(Worker& worker);
    void RunJob(LeakJob& job);

    // Under m_stateLock: a task that is initialised, armed and not closing.
    bool AcceptsJobsLocked() const;
    // Hands the job to the task's thread, started first when there is none.
    bool StartJobLocked(const std::shared_ptr<LeakJob>& job);
    // Cancels what the task's thread has in hand and lets it end after that.
    void ReleaseWorkerLocked();
    // Forgets the let-go threads that have ended.
    void ReapEnded();
    // Hands the next repair ids to the thread; false when there are none.
    bool TakePending(LeakJob& job, std::vector<INT32>* ids);
    void Release(LeakJob& job, INT32 id);

    void RunScan(LeakJob& job);
    // True when it ran out of ids; false when a stop or a stale note ended it early.
    bool RunRepair(LeakJob& job);
    // True when the caller got it; false once the job is stale (stopped), which ends the job.
    bool Emit(const LeakJob& job, int type, const void* data, size_t bytes);
    bool EmitId(const LeakJob& job, int type, INT32 id);
    bool EmitFailure(const LeakJob& job, INT32 id, int stage, DWORD error);

    CriticalSection m_stateLock;  // the job list and the flags below
    bool m_initialised = false;
    bool m_armed = true;  // cleared by StopJob, set again by ResetJob
    bool m_closing = false;
    std::shared_ptr<LeakJob> m_current;
    std::shared_ptr<Worker> m_worker;                 // the thread that takes the next job
    std::vector<std::shared_ptr<Worker>> m_released;  // let go, end after their job; not yet joined

    // Held around each OnMessage, so StopJob and Uninit wait for a callback in flight and none of
    // an older generation follows them.
    CriticalSection m_gateLock;
    volatile LONG m_generation = 0;
    ILeakRepairCallback* m_callback = nullptr;

    // Set by Init before any thread starts, cleared by Uninit after every thread is joined.
    LeakLog m_log;
    PatchList m_list;
    OsIdentity m_os;
    std::wstring m_tempFolder;
};
