/*
 * Defines, zero-initialised, the process-wide clients, flags, tasks and thread handles. It also
 * provides the start-up reset of the page flags and of four start-up thread handles.
 */
#include "shell/ShellGlobals.h"

CZazovavaopt* volatile g_pOptimiseRunopt = nullptr;
CZazovavaopt* volatile g_pCheckupRunopt = nullptr;
CZazovavaRun* volatile g_pBootRun = nullptr;
CZazovavaRun* volatile g_pCheckupRun = nullptr;

volatile LONG g_bCheckupRequested = 0;
volatile LONG g_bLeakPageStarted = 0;
volatile LONG g_bSysRepairPageStarted = 0;
volatile LONG g_bBootListLoaded = 0;
volatile LONG g_bOneClickCleanStarted = 0;
volatile LONG g_bOneClickOptimiseStarted = 0;

volatile LONG g_bCleanRunning = 0;
HANDLE volatile g_hCleanPumpThread = nullptr;
ITrashCleanTask* volatile g_pCleanTask = nullptr;

volatile LONG g_bCheckupRunning = 0;
HANDLE volatile g_hCheckupTrashRelayThread = nullptr;
HANDLE volatile g_hCheckupRowCleanRelayThread = nullptr;
HANDLE volatile g_hCheckupGroupCleanRelayThread = nullptr;
ITrashCleanTask* volatile g_pCheckupTrashTask = nullptr;
HANDLE volatile g_hCheckupSystemScanThread = nullptr;
HANDLE volatile g_hCheckupRepairThread = nullptr;
HANDLE volatile g_hCheckupLeakRelayThread = nullptr;

HANDLE volatile g_hLeakRelayThread = nullptr;

void ClearStartupFlags()
{
    g_bCheckupRequested = 0;
    g_bLeakPageStarted = 0;
    g_bSysRepairPageStarted = 0;
    g_bBootListLoaded = 0;
    g_bOneClickCleanStarted = 0;
    g_bOneClickOptimiseStarted = 0;
    // The handles are only nulled, not closed. The clean pump, the check-up trash and clean
    // relays, the tasks and the running flags are left as they are.
    g_hCheckupSystemScanThread = nullptr;
    g_hCheckupRepairThread = nullptr;
    g_hLeakRelayThread = nullptr;
    g_hCheckupLeakRelayThread = nullptr;
}
