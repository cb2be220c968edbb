// A recording fake of the optimiser library behind the program's real clients: every SetRunState,
// Delete and Optimise call is recorded with its item and answered from the script; scans deliver
// their scripted items (synchronously on the calling thread, or on a thread of their own whose end
// can be held back past a stop).
#pragma once

#include <windows.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "interfaces/MVOptimize.h"

class FakeOptimiser
{
public:
    struct RunCall
    {
        int slot;      // 1 SetRunState, 3 Delete
        int enable;    // SetRunState's flag, -1 for Delete
        int itemId;    // integer 1 of the record passed
        CString name;  // string 6
    };

    FakeOptimiser();
    ~FakeOptimiser();
    FakeOptimiser(const FakeOptimiser&) = delete;
    FakeOptimiser& operator=(const FakeOptimiser&) = delete;

    // ---- script ------------------------------------------------------------------------------------
    std::vector<RunItemRecord> runItems;       // delivered by Enum
    std::vector<OptimiseItemRecord> sysItems;  // delivered by Scan
    int setStateResult = 1;
    int deleteResult = 1;
    int optimiseResult = 1;
    std::map<int, int> optimiseResults;  // by item id, over optimiseResult
    DWORD optimiseBlockMs = 0;           // each Optimise sleeps this long first
    // Optimise calls wait (up to a hang's bound) until ReleaseOptimise once HoldOptimise was called.
    void HoldOptimise() { ::ResetEvent(m_optimiseGate); }
    void ReleaseOptimise() { ::SetEvent(m_optimiseGate); }
    // Scan runs on a thread of its own, reports its start and items and then waits for a stop; its
    // end comes endDelayAfterStopMs after the stop.
    bool asyncScan = false;
    DWORD endDelayAfterStopMs = 0;

    // ---- record -------------------------------------------------------------------------------------
    std::vector<RunCall> RunCalls();
    std::vector<int> OptimiseCalls();
    int Scans() const { return m_scans; }
    int CategoryScans() const { return m_categoryScans; }
    int Enums() const { return m_enums; }
    int Stops() const { return m_stops; }
    int Frees() const { return m_frees; }
    // Ends of threaded scans the client has been told of (its OnScanEnd returned).
    int ScanEnds() const { return m_scanEnds; }
    // For each Optimise call that returned, in order: whether its engine was still alive then (the
    // client frees its engines when it goes).
    std::vector<bool> OptimiseReturnsWithEngineAlive();

    // ---- the library's entry points ---------------------------------------------------------------------
    IRunOptEng* NewRunEngine();
    ISysOptEng* NewSysEngine();
    void FreeRunEngine(IRunOptEng* pEngine);
    void FreeSysEngine(ISysOptEng* pEngine);

    // The fake the process-wide entry points hand out engines of.
    static FakeOptimiser*& Current();

    class RunEngine;
    class SysEngine;

private:
    friend class RunEngine;
    friend class SysEngine;
    int RecordRun(int slot, int enable, const RunItemRecord* pItem, int result);
    int RecordOptimise(int nId, const SysEngine* pEngine);
    void JoinPasses();

    std::mutex m_lock;
    std::vector<RunCall> m_runCalls;
    std::vector<int> m_optimiseCalls;
    std::vector<bool> m_optimiseReturnsAlive;
    std::set<const SysEngine*> m_liveSysEngines;
    struct Pass
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Pass> m_passes;
    std::atomic<int> m_scans{0}, m_categoryScans{0}, m_enums{0}, m_stops{0}, m_frees{0}, m_scanEnds{0};
    HANDLE m_stopEvent = nullptr;
    HANDLE m_optimiseGate = nullptr;  // manual reset, set unless held
};

// The program's four optimiser clients, built over the fake (g_pOptimiseRunopt, g_pCheckupRunopt,
// g_pBootRun, g_pCheckupRun); RemoveFakeClients stops and frees them as the exit does. Without a
// fake (null) the clients hold no engines.
void InstallFakeClients(FakeOptimiser* pFake);
void RemoveFakeClients();
