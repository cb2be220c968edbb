/*
 * Builds the four optimiser clients over one shared loader whose run and system entry points
 * create local engines. Each engine is named from a shared counter in the order the clients
 * request them. Every engine reports its Stop, StopAll and Free as strings to the sink passed to
 * InstallFakeOptimiserClients. A run engine's GetCount also reports its start and end, and can
 * block on a release event set through HoldFakeRunCounts. FreeRun compares the engine with
 * g_pEngineInCall so that a free landing while GetCount is still inside that engine shows up as
 * its own event.
 */
#include "FakeOptimiser.h"

#include "shell/ShellGlobals.h"
#include "youhuajiashu/ZazovavaRun.h"
#include "youhuajiashu/Zazovavaopt.h"

namespace {

// Null until installed; Report drops every event while it is null.
EngineEventSink g_sink = nullptr;
int g_nextEngine = 0;
HANDLE g_hCountRelease = nullptr;
// The engine whose GetCount runs (the tests make one such call at a time).
const void* volatile g_pEngineInCall = nullptr;

void Report(const std::string& event)
{
    if (g_sink)
        g_sink(event);
}

class FakeRunEngine final : public IRunOptEng
{
public:
    // The initialiser runs at construction and shares the counter with system engines, so a GetRun
    // followed by a GetSys yields R1 then S2.
    std::string name = "R" + std::to_string(++g_nextEngine);
    int Enum(int, IEnumRunCallBack*) override { return 1; }
    int SetRunState(int, RunItemRecord*) override { return 0; }
    int Reserved2() override { return 0; }
    int Delete(RunItemRecord*) override { return 0; }
    int GetCount(int) override
    {
        // Nothing of this object is read after the wait: a faulty exit may have freed it meanwhile.
        const std::string me = name;
        g_pEngineInCall = this;
        Report(me + ".Count");
        // Read once into a local, so the handle waited on cannot change under the wait; the wait
        // is capped at 60 seconds.
        if (HANDLE hRelease = g_hCountRelease)
            WaitForSingleObject(hRelease, 60000);
        Report(me + ".Count.end");
        g_pEngineInCall = nullptr;
        return 0;
    }
    int Reserved5() override { return 0; }
    void Stop() override { Report(name + ".Stop"); }
    void StopAll() override { Report(name + ".StopAll"); }
};

class FakeSysEngine final : public ISysOptEng
{
public:
    std::string name = "S" + std::to_string(++g_nextEngine);
    int Scan(ISysOptimizeCallBack*) override { return 1; }
    int ScanCategory(int, ISysOptimizeCallBack*) override { return 1; }
    int Reserved2(int, ISysOptimizeCallBack*) override { return 0; }
    int Optimise(int) override { return 0; }
    int Reserved4(const WCHAR*) override { return 0; }
    void Stop() override { Report(name + ".Stop"); }
};

IRunOptEng* __cdecl GetRun(int) { return new FakeRunEngine; }
void __cdecl FreeRun(IRunOptEng* e)
{
    // Checked and reported before the delete, while the engine's name can still be read.
    if (g_pEngineInCall == e)
        Report(static_cast<FakeRunEngine*>(e)->name + ".FreedInCall");
    Report(static_cast<FakeRunEngine*>(e)->name + ".Free");
    delete static_cast<FakeRunEngine*>(e);
}
ISysOptEng* __cdecl GetSys(int) { return new FakeSysEngine; }
void __cdecl FreeSys(ISysOptEng* e)
{
    Report(static_cast<FakeSysEngine*>(e)->name + ".Free");
    delete static_cast<FakeSysEngine*>(e);
}

}  // namespace

void InstallFakeOptimiserClients(EngineEventSink sink)
{
    static CRunOptLoader loader(L"Z:\\no such folder");
    loader.DllGetRunOptEng = &GetRun;
    loader.DllFreeRunOptEng = &FreeRun;
    loader.DllGetSysOptEng = &GetSys;
    loader.DllFreeSysOptEng = &FreeSys;
    g_sink = sink;
    // Resetting the counter restarts naming at R1 on every install; the release handle is cleared
    // so counts answer at once.
    g_nextEngine = 0;
    g_hCountRelease = nullptr;
    g_pOptimiseRunopt = new CZazovavaopt(&loader);
    g_pCheckupRunopt = new CZazovavaopt(&loader);
    g_pBootRun = new CZazovavaRun(&loader);
    g_pCheckupRun = new CZazovavaRun(&loader);
}

void HoldFakeRunCounts(HANDLE hRelease) { g_hCountRelease = hRelease; }
