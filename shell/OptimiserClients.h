#pragma once
// The four optimiser clients of the process (g_pOptimiseRunopt, g_pCheckupRunopt, g_pBootRun,
// g_pCheckupRun): created by the start-up, stopped and freed by the exit routine. Kept apart from
// the window code: the clients' headers and the framework's cannot share a translation unit.
#include <windows.h>

// Creates the two optimiser wrappers, then the two run-item enumerators.
void CreateOptimiserClients();
// For each client that exists: its pointer taken (nulled), its engines' stop, then the object freed
// once the uses that began before (COptimiserClientUse) have ended; a client still in use after
// kOptimiserClientUseBoundMs stays, stopped, for the rest of the process.
// bFreeOptimiseClient FALSE (a page thread may still be inside it): g_pOptimiseRunopt is only
// stopped and stays for the rest of the process.
void StopAndFreeOptimiserClients(BOOL bFreeOptimiseClient = TRUE);
// Points the boot page's enumerator at the window and page control that get its items and starts
// its scan; FALSE when the client is gone (the exit has freed it).
BOOL StartBootListScan(HWND hWnd, void* pTarget);
