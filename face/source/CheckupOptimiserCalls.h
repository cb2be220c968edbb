#pragma once
// What the check-up asks of its two optimiser clients (g_pCheckupRun for the boot items,
// g_pCheckupRunopt for the optimisation items). In a translation unit of its own: the clients'
// headers and the framework's cannot meet. Every call reads the client pointer afresh and counts a
// missing client or engine as a call that did not happen.
#include <windows.h>

#include "interfaces/MVOptimize.h"

class CCheckupOptimiserCalls
{
public:
    // The boot enumeration towards the page (requests 21 and 22). The engine's count of all items
    // goes to nTotal. False when there is no client or no run engine: no request will come.
    static bool StartBootScan(HWND hWnd, void* pTarget, int& nTotal);
    // The optimisation scan in optimise mode with every category flag 0: only requests 15 and 17
    // come (no boot recount). False when nothing was started (no engine, or an earlier scan's passes
    // are still out): no request 17 will come.
    static bool StartOptimiseScan(HWND hWnd, void* pTarget);
    // Run slot 6 of the boot client; run slot 6 and system slot 5 of the optimisation client, which
    // reports nothing more of its scan.
    static void StopScans();
    // Repairs: a boot item's start disabled (run slot 1 with 0) and an optimisation item applied.
    static int DisableBootItem(RunItemRecord* pItem);
    static int OptimiseItem(int nItemId);
};
