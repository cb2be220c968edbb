#pragma once
// What the boot and optimisation pages ask of the process-wide optimiser clients (g_pBootRun and
// g_pOptimiseRunopt). In a translation unit of its own: the clients' headers and the framework's
// cannot meet. Every call reads the client pointer afresh and counts a missing client or engine as
// a failed call (0).
#include <windows.h>

#include "interfaces/MVOptimize.h"

class COptimiserCalls
{
public:
    // ---- boot page: the run engine of g_pBootRun ---------------------------------------------------
    static int BootSetRunState(int nEnable, RunItemRecord* pItem);
    static int BootDelete(RunItemRecord* pItem);

    // ---- optimisation pages: g_pOptimiseRunopt --------------------------------------------------------
    struct ScanSetup
    {
        HWND hWnd;       // the main window, receiver of requests 14 to 17
        void* pTarget;   // the scan page's panel
        INT32 flags[4];  // boot, system, network, disk
    };
    enum class StartResult
    {
        kStarted,
        kBusy,      // passes of an earlier scan are still out
        kNoEngine,  // no client or no system engine: nothing will be reported
    };
    // Sets the client up in optimise mode and starts its scan; the client's fields are left alone
    // when it is busy.
    static StartResult StartOptimiseScan(const ScanSetup& setup);
    static bool IsOptimiseScanPending();
    // The boot page's run engine stops (slot 6), then the optimisation client's engines with the
    // client's stop mark: nothing more of the scan is reported, its ends only come back.
    static void CancelOptimiseScan();
    // Accelerate thread: the run engine's SetRunState(0, item) and the system engine's Optimise.
    static int DisableBootItem(RunItemRecord* pItem);
    static int OptimiseItem(int nItemId);
};
