/*
 * Installs a boot-page client (CZazovavaRun) in g_pBootRun over a loader whose run-engine entry
 * points are replaced by local functions, so each Enum call on an engine it obtains adds one to a
 * shared counter. InstallFakeBootRun first deletes any earlier client and zeroes the count. The
 * query functions read the count, and the client's window and target, or return null when no
 * client is installed.
 */
#include "FakeBootRun.h"

#include "shell/ShellGlobals.h"
#include "youhuajiashu/ZazovavaRun.h"

namespace {

volatile LONG g_nScans = 0;

class CountingRunEngine final : public IRunOptEng
{
public:
    // The comma expression counts the scan atomically and then answers 1.
    int Enum(int, IEnumRunCallBack*) override { return ::InterlockedIncrement(&g_nScans), 1; }
    int SetRunState(int, RunItemRecord*) override { return 0; }
    int Reserved2() override { return 0; }
    int Delete(RunItemRecord*) override { return 0; }
    int GetCount(int) override { return 0; }
    int Reserved5() override { return 0; }
    void Stop() override {}
    void StopAll() override {}
};

IRunOptEng* __cdecl GetRun(int) { return new CountingRunEngine; }
void __cdecl FreeRun(IRunOptEng* e) { delete static_cast<CountingRunEngine*>(e); }

}  // namespace

void InstallFakeBootRun()
{
    // Static, so the loader outlives every client created over it; its entry points are
    // overwritten by hand right after construction.
    static CRunOptLoader loader(L"Z:\\no such folder");
    loader.DllGetRunOptEng = &GetRun;
    loader.DllFreeRunOptEng = &FreeRun;
    RemoveFakeBootRun();
    g_nScans = 0;
    g_pBootRun = new CZazovavaRun(&loader);
}

void RemoveFakeBootRun()
{
    delete g_pBootRun;
    g_pBootRun = nullptr;
}

int FakeBootScanCount() { return g_nScans; }
HWND FakeBootWindow() { return g_pBootRun ? g_pBootRun->m_hWnd : nullptr; }
void* FakeBootTarget() { return g_pBootRun ? g_pBootRun->m_pTarget : nullptr; }
