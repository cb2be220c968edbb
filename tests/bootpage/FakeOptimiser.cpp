/*
 * Implements the recording fake: two engine classes forward every call to their owning
 * FakeOptimiser, which counts calls, records arguments under m_lock and answers from its script
 * fields. A threaded scan becomes a pass: a thread that reports the items, waits on the
 * manual-reset m_stopEvent, then ends after the scripted delay. Every sys engine's Stop,
 * FreeSysEngine and the destructor set that one shared event, and the last two join all passes
 * before anything is deleted. m_liveSysEngines holds the sys engines not yet freed, which lets
 * RecordOptimise note whether its engine was still alive when it returned.
 */
#include "FakeOptimiser.h"
#include "Waits.h"

class FakeOptimiser::RunEngine final : public IRunOptEng
{
public:
    explicit RunEngine(FakeOptimiser& fake) : m_fake(fake) {}
    // Counts even a call with no callback, then delivers the start, each scripted run item and the
    // end, all on the calling thread before it returns.
    int Enum(int, IEnumRunCallBack* pCallback) override
    {
        ++m_fake.m_enums;
        if (!pCallback)
            return 0;
        pCallback->OnEnumStart(0);
        for (const RunItemRecord& item : m_fake.runItems)
            pCallback->OnRunItem(&item);
        pCallback->OnScanEnd();
        return 1;
    }
    int SetRunState(int enable, RunItemRecord* pItem) override
    {
        return m_fake.RecordRun(1, enable, pItem, m_fake.setStateResult);
    }
    int Reserved2() override { return 0; }
    // Delete is recorded in slot 3 with enable -1; SetRunState is recorded in slot 1 with its
    // flag.
    int Delete(RunItemRecord* pItem) override { return m_fake.RecordRun(3, -1, pItem, m_fake.deleteResult); }
    // Category -1 counts every item, and any other value counts items of that kind: for kinds {1,
    // 2, 1}, GetCount(1) is 2 and GetCount(-1) is 3.
    int GetCount(int category) override
    {
        int n = 0;
        for (const RunItemRecord& item : m_fake.runItems)
            n += category == -1 || item.n[RunItemRecord::kKind] == category ? 1 : 0;
        return n;
    }
    int Reserved5() override { return 0; }
    // Both stops only count, since Enum has already finished by the time it returns.
    void Stop() override { ++m_fake.m_stops; }
    void StopAll() override { ++m_fake.m_stops; }

private:
    FakeOptimiser& m_fake;
};

class FakeOptimiser::SysEngine final : public ISysOptEng
{
public:
    explicit SysEngine(FakeOptimiser& fake) : m_fake(fake) {}
    int Scan(ISysOptimizeCallBack* pCallback) override
    {
        ++m_fake.m_scans;
        if (!pCallback)
            return 0;
        if (!m_fake.asyncScan)
        {
            Report(pCallback);
            pCallback->OnScanEnd();
            return 1;
        }
        ::ResetEvent(m_fake.m_stopEvent);
        // The done flag is shared by the thread and the Pass record, so JoinPasses can poll it
        // after moving the record out of m_passes.
        auto done = std::make_shared<std::atomic<bool>>(false);
        // Guards m_passes against JoinPasses swapping it out on another thread.
        std::lock_guard<std::mutex> hold(m_fake.m_lock);
        m_fake.m_passes.push_back(Pass{std::thread([this, pCallback, done] {
                                           Report(pCallback);
                                           ::WaitForSingleObject(m_fake.m_stopEvent, 30000);
                                           ::Sleep(m_fake.endDelayAfterStopMs);
                                           // OnScanEnd is called before m_scanEnds is raised, so
                                           // ScanEnds counts only ends the client has returned
                                           // from.
                                           pCallback->OnScanEnd();
                                           ++m_fake.m_scanEnds;
                                           *done = true;
                                       }),
                                       done});
        return 1;
    }
    // Delivers no items, only an end at once on the calling thread.
    int ScanCategory(int, ISysOptimizeCallBack* pCallback) override
    {
        ++m_fake.m_categoryScans;
        if (pCallback)
            pCallback->OnScanEnd();
        return pCallback ? 1 : 0;
    }
    int Reserved2(int, ISysOptimizeCallBack*) override { return 0; }
    int Optimise(int nItemId) override { return m_fake.RecordOptimise(nItemId, this); }
    int Reserved4(const WCHAR*) override { return 0; }
    // The stop event is shared, so this releases the waiting passes of every sys engine, not only
    // this one's.
    void Stop() override
    {
        ++m_fake.m_stops;
        ::SetEvent(m_fake.m_stopEvent);
    }

private:
    // Reports the start and each scripted item but no end; each caller sends the end itself.
    void Report(ISysOptimizeCallBack* pCallback)
    {
        pCallback->OnScanStart();
        for (const OptimiseItemRecord& item : m_fake.sysItems)
            pCallback->OnSysOptItem(&item);
    }
    FakeOptimiser& m_fake;
};

// The stop event starts unset; the manual-reset gate starts set, so Optimise waits only after
// HoldOptimise.
FakeOptimiser::FakeOptimiser()
    : m_stopEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      m_optimiseGate(::CreateEventW(nullptr, TRUE, TRUE, nullptr))
{
}

FakeOptimiser::~FakeOptimiser()
{
    ::SetEvent(m_stopEvent);
    // Stop and gate are both opened first, so waiting passes and held Optimise calls can finish
    // before the join below.
    ReleaseOptimise();
    JoinPasses();
    ::CloseHandle(m_stopEvent);
    ::CloseHandle(m_optimiseGate);
    if (Current() == this)
        Current() = nullptr;
}

void FakeOptimiser::JoinPasses()
{
    // Passes are moved out under the lock and joined without it, so other threads can still record
    // calls meanwhile. Passes added after the swap are not joined by this call.
    std::vector<Pass> passes;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        passes.swap(m_passes);
    }
    for (Pass& pass : passes)
    {
        // A pass may be waiting in a request to this thread.
        while (!*pass.done)
        {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
            // MsgWaitForMultipleObjects wakes this thread for sent messages (or after 20 ms), and
            // PeekMessage with PM_QS_SENDMESSAGE dispatches them, so a pass blocked sending to
            // this thread can go on to finish.
            MSG msg;
            ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        // Joined only once done is true, when the thread has nothing left but to exit.
        pass.thread.join();
    }
}

// A function-local static returned by reference, so callers can assign it. There is one current
// fake per process.
FakeOptimiser*& FakeOptimiser::Current()
{
    static FakeOptimiser* s_current = nullptr;
    return s_current;
}

int FakeOptimiser::RecordRun(int slot, int enable, const RunItemRecord* pItem, int result)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // A null item is recorded with id -1 and an empty name.
    m_runCalls.push_back(RunCall{slot, enable, pItem ? pItem->n[RunItemRecord::kId] : -1,
                                 pItem ? pItem->s[RunItemRecord::kName] : CString()});
    return result;
}

int FakeOptimiser::RecordOptimise(int nId, const SysEngine* pEngine)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The id is recorded before the sleep and the gate wait, so a test sees a held call while
        // it is still waiting.
        m_optimiseCalls.push_back(nId);
    }
    if (optimiseBlockMs)
        ::Sleep(optimiseBlockMs);
    ::WaitForSingleObject(m_optimiseGate, mt_test::kHangMs);
    std::lock_guard<std::mutex> hold(m_lock);
    // Records whether this call's engine was still in the live set when it came to return.
    m_optimiseReturnsAlive.push_back(m_liveSysEngines.count(pEngine) != 0);
    auto it = optimiseResults.find(nId);
    // A per-id result wins over the general one: with optimiseResults {7: 0} and optimiseResult 1,
    // item 7 returns 0 and item 8 returns 1.
    return it != optimiseResults.end() ? it->second : optimiseResult;
}

std::vector<FakeOptimiser::RunCall> FakeOptimiser::RunCalls()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_runCalls;
}

std::vector<int> FakeOptimiser::OptimiseCalls()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_optimiseCalls;
}

std::vector<bool> FakeOptimiser::OptimiseReturnsWithEngineAlive()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_optimiseReturnsAlive;
}

IRunOptEng* FakeOptimiser::NewRunEngine() { return new RunEngine(*this); }
ISysOptEng* FakeOptimiser::NewSysEngine()
{
    auto* pEngine = new SysEngine(*this);
    std::lock_guard<std::mutex> hold(m_lock);
    // Entered in the live set under the lock, so RecordOptimise on other threads reads it
    // consistently.
    m_liveSysEngines.insert(pEngine);
    return pEngine;
}

void FakeOptimiser::FreeRunEngine(IRunOptEng* pEngine)
{
    // m_frees counts run and sys engines together.
    ++m_frees;
    delete static_cast<RunEngine*>(pEngine);
}

void FakeOptimiser::FreeSysEngine(ISysOptEng* pEngine)
{
    ++m_frees;
    // The scan's passes call the client through this engine's callback until they end.
    ::SetEvent(m_stopEvent);
    JoinPasses();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // Erased only after the passes are joined and before delete, so an Optimise call that
        // returns after this records false.
        m_liveSysEngines.erase(static_cast<SysEngine*>(pEngine));
    }
    delete static_cast<SysEngine*>(pEngine);
}
