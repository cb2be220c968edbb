// The program's optimiser clients over the fake library (kept apart from the window tests' sources:
// the clients' headers and the framework's cannot meet).
#include "FakeOptimiser.h"

#include "shell/OptimiserClients.h"
#include "shell/ShellGlobals.h"
#include "youhuajiashu/ZazovavaRun.h"
#include "youhuajiashu/Zazovavaopt.h"

namespace {

// These entry points hand out and free engines of whatever fake is current; with no fake they give
// no engine and free nothing.
IRunOptEng* __cdecl GetRun(int) { return FakeOptimiser::Current() ? FakeOptimiser::Current()->NewRunEngine() : nullptr; }
void __cdecl FreeRun(IRunOptEng* p)
{
    if (FakeOptimiser::Current())
        FakeOptimiser::Current()->FreeRunEngine(p);
}
ISysOptEng* __cdecl GetSys(int) { return FakeOptimiser::Current() ? FakeOptimiser::Current()->NewSysEngine() : nullptr; }
void __cdecl FreeSys(ISysOptEng* p)
{
    if (FakeOptimiser::Current())
        FakeOptimiser::Current()->FreeSysEngine(p);
}

// All four clients share one loader whose folder does not exist. Each call sets its four entry
// points to the functions above again.
CRunOptLoader& FakeLoader()
{
    static CRunOptLoader loader(L"Z:\\no such folder");
    loader.DllGetRunOptEng = &GetRun;
    loader.DllFreeRunOptEng = &FreeRun;
    loader.DllGetSysOptEng = &GetSys;
    loader.DllFreeSysOptEng = &FreeSys;
    return loader;
}

}  // namespace

void InstallFakeClients(FakeOptimiser* pFake)
{
    // Any clients from an earlier install are stopped and freed first.
    RemoveFakeClients();
    // The current fake is set before the clients are built, so any engine they ask for comes from
    // this fake.
    FakeOptimiser::Current() = pFake;
    g_pOptimiseRunopt = new CZazovavaopt(&FakeLoader());
    g_pCheckupRunopt = new CZazovavaopt(&FakeLoader());
    g_pBootRun = new CZazovavaRun(&FakeLoader());
    g_pCheckupRun = new CZazovavaRun(&FakeLoader());
}

void RemoveFakeClients()
{
    // Removal is the program's own stop-and-free; the current fake pointer is left as it is.
    StopAndFreeOptimiserClients();
}
