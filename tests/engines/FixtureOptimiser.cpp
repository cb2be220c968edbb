// A scripted optimiser library for the client tests: every pass runs on its own thread, reports
// the scripted items and ends after a random delay, so ends of parallel passes arrive in any order.
#include "tests/engines/FixtureOptimiser.h"

#include <mutex>
#include <random>
#include <vector>

#include "standins/MVOptimize/PassRunner.h"

namespace {

// Serialises FixtureConfigure and FixtureSetGates with the passes' copies of the item lists and
// their draws from g_random.
std::mutex g_lock;
std::vector<RunItemRecord> g_runItems;
std::vector<OptimiseItemRecord> g_sysItems;
int g_runCount = 0;
int g_maxDelay = 0;
std::mt19937 g_random;
// Pass threads change the counters with Interlocked calls; FixtureReadCounters copies them without
// the lock.
FixtureCounters g_counters = {};
FixtureGates g_gates = {};
// GetCount calls in progress, counted around the gate wait so DllFreeRunOptEng can see a free that
// happens during one.
volatile LONG g_runCallsInFlight = 0;
// A gate the test never opens fails the test on its own bounds first.
constexpr DWORD kGateBoundMs = 60000;

// Counts a pass body as finished however it returns.
struct PassFinish
{
    // The destructor runs on every return of a pass body, the cancelled ones included, so
    // passesFinished catches up with passesStarted.
    ~PassFinish() { InterlockedIncrement(&g_counters.passesFinished); }
};

void Delay()
{
    int ms;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // Uniform over 0 to g_maxDelay inclusive: with 3, g_random() % 4 gives 0 to 3 ms; a delay
        // of 0 or less never sleeps.
        ms = g_maxDelay > 0 ? (int)(g_random() % (unsigned)(g_maxDelay + 1)) : 0;
    }
    if (ms) Sleep(ms);
}

class FixtureRunEngine final : public IRunOptEng
{
public:
    int Enum(int, IEnumRunCallBack* cb) override
    {
        InterlockedIncrement(&g_counters.enumStarts);
        // Items are copied under the lock so a Configure from the test cannot change the list
        // mid-pass; Cancelled is checked before each item and before the end, so a stopped pass
        // reports no end and endsReported counts only delivered ends.
        return m_passes.Start([cb](const mvopt::PassToken& t) {
            InterlockedIncrement(&g_counters.passesStarted);
            PassFinish finish;
            std::vector<RunItemRecord> items;
            {
                std::lock_guard<std::mutex> hold(g_lock);
                items = g_runItems;
            }
            cb->OnEnumStart(0);
            for (auto& item : items)
            {
                if (t.Cancelled()) return;
                cb->OnRunItem(&item);
            }
            Delay();
            if (t.Cancelled()) return;
            InterlockedIncrement(&g_counters.endsReported);
            cb->OnScanEnd();
        });
    }
    int SetRunState(int enable, RunItemRecord* item) override { return item && enable >= 0 ? 7 : 0; }
    int Reserved2() override { return 0; }
    int Delete(RunItemRecord* item) override { return item ? 8 : 0; }
    int GetCount(int) override
    {
        InterlockedIncrement(&g_runCallsInFlight);
        if (g_gates.countEntered) SetEvent(g_gates.countEntered);
        // The wait is bounded at 60 s, so a gate the test never opens cannot block the pass
        // forever.
        if (g_gates.countRelease) WaitForSingleObject(g_gates.countRelease, kGateBoundMs);
        // Nothing of this object is touched from here on: it may have been freed meanwhile.
        InterlockedDecrement(&g_runCallsInFlight);
        return g_runCount;
    }
    int Reserved5() override { return 0; }
    void Stop() override { m_passes.CancelAll(); }
    void StopAll() override { m_passes.CancelAll(); }
    void Close() { m_passes.Close(); }

private:
    mvopt::PassRunner m_passes;
};

class FixtureSysEngine final : public ISysOptEng
{
public:
    int Scan(ISysOptimizeCallBack* cb) override { return Pass(cb, true); }
    int ScanCategory(int, ISysOptimizeCallBack* cb) override
    {
        InterlockedIncrement(&g_counters.categoryScans);
        return Pass(cb, false);
    }
    int Reserved2(int, ISysOptimizeCallBack*) override { return 0; }
    // Only id 101 optimises successfully.
    int Optimise(int id) override { return id == 101 ? 1 : 0; }
    int Reserved4(const WCHAR*) override { return 0; }
    void Stop() override { m_passes.CancelAll(); }
    void Close() { m_passes.Close(); }

private:
    // withItems is true only for the whole scan; a category scan reports a start and an end but no
    // items.
    int Pass(ISysOptimizeCallBack* cb, bool withItems)
    {
        return m_passes.Start([cb, withItems](const mvopt::PassToken& t) {
            InterlockedIncrement(&g_counters.passesStarted);
            PassFinish finish;
            std::vector<OptimiseItemRecord> items;
            if (withItems)
            {
                std::lock_guard<std::mutex> hold(g_lock);
                items = g_sysItems;
            }
            cb->OnScanStart();
            for (auto& item : items)
            {
                if (t.Cancelled()) return;
                cb->OnSysOptItem(&item);
            }
            Delay();
            if (t.Cancelled()) return;
            InterlockedIncrement(&g_counters.endsReported);
            cb->OnScanEnd();
        });
    }
    mvopt::PassRunner m_passes;
};

}  // namespace

extern "C" {

IRunOptEng* __cdecl DllGetRunOptEng(int version)
{
    // A version mismatch returns null without counting a get.
    if (version != kOptimiserVersion) return nullptr;
    InterlockedIncrement(&g_counters.runGets);
    return new FixtureRunEngine;
}

#ifndef FIXTURE_NO_FREE
void __cdecl DllFreeRunOptEng(IRunOptEng* engine)
{
    if (!engine) return;
    InterlockedIncrement(&g_counters.runFrees);
    // Records a free that began while some GetCount was still running.
    if (g_runCallsInFlight > 0) InterlockedIncrement(&g_counters.runFreedInCall);
    auto* e = static_cast<FixtureRunEngine*>(engine);
    // The engine's passes are closed before the object is deleted.
    e->Close();
    delete e;
}

#endif

ISysOptEng* __cdecl DllGetSysOptEng(int version)
{
    if (version != kOptimiserVersion) return nullptr;
    InterlockedIncrement(&g_counters.sysGets);
    return new FixtureSysEngine;
}

#ifndef FIXTURE_NO_FREE
void __cdecl DllFreeSysOptEng(ISysOptEng* engine)
{
    if (!engine) return;
    // Signalled before counting, so the test sees the free begin while GetCount is still held at
    // its gate.
    if (g_gates.sysFreeEntered) SetEvent(g_gates.sysFreeEntered);
    InterlockedIncrement(&g_counters.sysFrees);
    auto* e = static_cast<FixtureSysEngine*>(engine);
    e->Close();
    delete e;
}

#endif

void __cdecl FixtureConfigure(const FixtureScript* s)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_runItems.assign(s->runItems, s->runItems + s->runItemCount);
    g_sysItems.assign(s->sysItems, s->sysItems + s->sysItemCount);
    g_runCount = s->runCount;
    g_maxDelay = s->maxEndDelayMs;
    // Reseeding makes one seed give the same sequence of end delays each time.
    g_random.seed(s->seed);
    g_counters = FixtureCounters{};
    // Gates are cleared with the counters; FixtureSetGates must follow each Configure.
    g_gates = FixtureGates{};
}

void __cdecl FixtureSetGates(const FixtureGates* gates)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_gates = *gates;
}

void __cdecl FixtureReadCounters(FixtureCounters* out)
{
    *out = g_counters;
}

}  // extern "C"
