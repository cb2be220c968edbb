#pragma once
// The check-up's engines and threads: the trash-clean task with its relay, the leak-repair task with
// its relay and fence, the optimiser clients, the browser lock, the system-scan thread and the repair
// thread. What a run or a repair starts goes through here, and so does every stop.
//
// One trash relay and one leak relay at a time, each with its task, made once and reused for every
// run and repair; a new job first stops the old one. The leak engine's records of a stopped job come
// back before a fence and are dropped. Every wait of the window thread is bounded and serves the
// requests sent to it meanwhile; a thread that outlives its bound is left to end by itself. Once the
// program's exit has begun no repair starts (a run asks IsExiting before each stage).
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "face/source/CheckupRun.h"
#include "face/source/CheckupWorker.h"
#include "face/source/LeakRepairLibrary.h"
#include "face/source/LeakRepairSession.h"
#include "interfaces/LeakRepair.h"
#include "interfaces/TrashClean.h"
#include "interfaces/WorkerMessage.h"

class CCleanEngineLink;
class CLeakRelayLink;

class CCheckupEngines : public CCheckupRun::Engines
{
public:
    // Longest wait of the window thread for one of the check-up's threads.
    static constexpr DWORD kJoinBoundMs = 1000;

    // The page panel's target, asked afresh at every start (the dialog may come later).
    using TargetFn = std::function<WorkerRequestTarget()>;
    explicit CCheckupEngines(TargetFn targetFn);
    // Everything stopped, joined with the bound and freed.
    ~CCheckupEngines() override;
    CCheckupEngines(const CCheckupEngines&) = delete;
    CCheckupEngines& operator=(const CCheckupEngines&) = delete;

    // One engine log for both engines.
    bool CreateLog();

    // ---- the run's stages (CCheckupRun::Engines) ---------------------------------------------------
    int StartJunkScan(CCheckupFindings& findings) override;
    bool StartBootScan(int& nTotal) override;
    bool StartLeakScan() override;
    bool StartSystemScan(UINT nRun) override;
    bool IsHomePageLocked() override;
    bool StartOptimiseScan() override;
    bool IsExiting() override;

    // ---- repairs -------------------------------------------------------------------------------------
    bool HasTrashTask() const;
    bool HasLeakTask() const { return m_pLeakTask != nullptr; }
    ILeakRepairTask* LeakTask() const { return m_pLeakTask; }
    // The clean items as the engine listed them.
    const std::vector<TrashCleanItem>& TrashItems() const { return m_vecItems; }
    // The junk cleaned through a relay of its own; the clean's serial, 0 when not started.
    int StartClean(const std::vector<INT32>& vecIds);
    // The patches installed, after any job of the task has ended.
    bool StartPatchRepair(const std::vector<INT32>& vecIds);
    // The repair thread over these rows, after the last one has stopped.
    bool StartRepairThread(UINT nRun, std::vector<CheckupRepairRow> rows, bool bSendFinished);

    // ---- stopping ------------------------------------------------------------------------------------
    // Junk scan (its relay too when it runs), system scan and both optimiser clients; the leak job
    // as well with bLeakJob.
    void StopScans(bool bScanRelay, bool bLeakJob);
    // The repair thread, the clean (its relay too when it runs) and the patch job.
    void StopRepairs(bool bCleanRelay);
    // Flag cleared and relay woken; with bWait, joined with the bound while its request is served.
    // Not with bWait from inside the relay's own request: it is the one waiting for this thread then.
    void StopTrashRelay(bool bWait);
    // Everything stopped, joined with a bound and freed (close and destructor); nothing is read after.
    void ReleaseAll();
    bool IsReleased() const { return m_bReleased; }

    // ---- requests ------------------------------------------------------------------------------------
    // False for a leak engine record that the fence behind a stopped job still holds back.
    bool TakesRequest(int nCode) const;
    void OnFenceReturned(const void* pPayload) { m_leakFence.OnFenceReturned(pPayload); }
    // The check-up's threads and relays that have not ended.
    int RunningThreads() const;
    // Records both relays have taken from their queues so far; each batch taken goes out whole.
    LONG RecordsTaken() const;
    // A stopped leak job's records are still on their way: its fence has not come back yet.
    bool IsLeakFencePending() const { return m_leakFence.IsFencePending(); }

private:
    // True (and said in the log) once the exit has begun: the repair started at nLine is refused.
    bool RefusedForExit(int nLine);
    bool CreateTrashTask();
    bool CreateLeakTask();
    // StopJob, the fence behind the stopped job's records, ResetJob.
    void EndLeakJob();
    // The trash relay for a scan or a clean: one at a time, made again once the last has ended.
    bool StartTrashRelay();
    void StopWorker(std::unique_ptr<CCheckupWorker>& pWorker, HANDLE volatile* phGlobal);

    TargetFn m_targetFn;
    bool m_bReleased = false;
    std::vector<TrashCleanType> m_vecTypes;
    std::vector<TrashCleanItem> m_vecItems;
    std::unique_ptr<CCleanEngineLink> m_pTrash;
    std::unique_ptr<CLeakRelayLink> m_pLeakLink;
    CLeakRepairLibrary m_leakLibrary;
    ILeakRepairTask* m_pLeakTask = nullptr;
    CLeakRepairSession m_leakFence;  // only its fence is used
    bool m_bLeakJob = false;         // a scan or repair was started and not yet stopped
    std::unique_ptr<CCheckupWorker> m_pSystemScan;
    std::unique_ptr<CCheckupWorker> m_pRepair;
};
