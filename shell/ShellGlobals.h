#pragma once
// The process-wide values shared by the shell and the pages. Each is declared here once and is
// zero or null until its owner sets it:
//  - the four optimiser clients: created by the start-up, stopped and freed by the exit routine;
//  - the main handler's page flags: cleared by the start-up, set on first visits and by the pages;
//  - the pages' running flags, trash-clean tasks and worker thread handles: set by the pages that
//    start the work, read, cleared and joined by the exit routine.
// Flags are 32-bit and volatile: relay threads read them while the window thread or the exit
// thread changes them.
#include <windows.h>

class CZazovavaopt;
class CZazovavaRun;
class ITrashCleanTask;

// Optimiser clients.
extern CZazovavaopt* volatile g_pOptimiseRunopt;  // optimisation pages
extern CZazovavaopt* volatile g_pCheckupRunopt;   // check-up
extern CZazovavaRun* volatile g_pBootRun;         // boot speed-up page
extern CZazovavaRun* volatile g_pCheckupRun;      // check-up

// Page flags of the main window handler.
extern volatile LONG g_bCheckupRequested;         // a check-up was asked for (index 0 may show)
extern volatile LONG g_bLeakPageStarted;          // first visit of index 1 done
extern volatile LONG g_bSysRepairPageStarted;     // first visit of index 2 done
extern volatile LONG g_bBootListLoaded;           // first visit of index 6 done
extern volatile LONG g_bOneClickCleanStarted;     // index 4 goes on to 8
extern volatile LONG g_bOneClickOptimiseStarted;  // index 3 goes on to 7

// One-click clean-up page.
extern volatile LONG g_bCleanRunning;  // its clean pump runs while set
extern HANDLE volatile g_hCleanPumpThread;
extern ITrashCleanTask* volatile g_pCleanTask;

// Check-up page.
extern volatile LONG g_bCheckupRunning;                  // its trash relays run while set
extern HANDLE volatile g_hCheckupTrashRelayThread;       // relay of the scan
extern HANDLE volatile g_hCheckupRowCleanRelayThread;    // relay of a single-row clean
extern HANDLE volatile g_hCheckupGroupCleanRelayThread;  // relay of a group clean
extern ITrashCleanTask* volatile g_pCheckupTrashTask;
extern HANDLE volatile g_hCheckupSystemScanThread;
extern HANDLE volatile g_hCheckupRepairThread;
extern HANDLE volatile g_hCheckupLeakRelayThread;

// Vulnerability page.
extern HANDLE volatile g_hLeakRelayThread;

// The start-up's reset: the six page flags and the four start-up thread handles cleared.
void ClearStartupFlags();
