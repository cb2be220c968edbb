/*
 * Creates the four optimiser clients at start-up. At exit, it takes each client out of its slot,
 * stops its engines, and frees it only once the use counts of OptimiserClientUse show that no page
 * is inside it. Emptying the slot before the stop means no new use can begin while the engines
 * wind down. The bounded wait then decides between deleting the client and leaving the stopped
 * object alive. StartBootListScan shows the page side: a scoped use that finds the slot empty
 * gives up instead of touching the client.
 */
#include "shell/OptimiserClients.h"

#include "shell/OptimiserClientUse.h"
#include "shell/ShellGlobals.h"
#include "interfaces/OxLog.h"
#include "youhuajiashu/ZazovavaRun.h"
#include "youhuajiashu/Zazovavaopt.h"

#include <initializer_list>

namespace {

// Gives a typed global slot the untyped form the use-counting routines key their map on. Begin,
// take and wait all pass the global's own address, so they meet on one count.
template <typename T>
void* volatile* Slot(T* volatile* pp)
{
    return reinterpret_cast<void* volatile*>(pp);
}

// After its engines' stop: the client goes once no page is inside it any more. One still in use
// after the bound stays, stopped, to the end of the process.
template <typename T>
void FreeWhenUnused(T* volatile* pp, T* pClient)
{
    if (WaitForOptimiserClientUses(Slot(pp), kOptimiserClientUseBoundMs))
    {
        delete pClient;
        return;
    }
    Info("主界面", "[%s(%d)] 退出时优化引擎仍在使用，保留优化引擎", "OptimiserClients", __LINE__);
}

}  // namespace

void CreateOptimiserClients()
{
    g_pOptimiseRunopt = new CZazovavaopt();
    g_pCheckupRunopt = new CZazovavaopt();
    g_pBootRun = new CZazovavaRun();
    g_pCheckupRun = new CZazovavaRun();
}

void StopAndFreeOptimiserClients(BOOL bFreeOptimiseClient)
{
    if (!bFreeOptimiseClient)
    {
        // Without freeing, the optimise client is read straight from its slot and only stopped.
        // Its slot stays filled, so pages can still begin uses of it.
        if (CZazovavaopt* pClient = g_pOptimiseRunopt)
            pClient->StopEngines();
    }
    for (CZazovavaopt* volatile* pp : {&g_pOptimiseRunopt, &g_pCheckupRunopt})
    {
        if (!bFreeOptimiseClient && pp == &g_pOptimiseRunopt)
            continue;
        auto* pClient = static_cast<CZazovavaopt*>(TakeOptimiserClient(Slot(pp)));
        if (!pClient)
            continue;
        pClient->StopEngines();
        FreeWhenUnused(pp, pClient);
    }
    for (CZazovavaRun* volatile* pp : {&g_pBootRun, &g_pCheckupRun})
    {
        auto* pClient = static_cast<CZazovavaRun*>(TakeOptimiserClient(Slot(pp)));
        if (!pClient)
            continue;
        if (pClient->m_pRunEng)
            pClient->m_pRunEng->StopAll();
        FreeWhenUnused(pp, pClient);
    }
}

BOOL StartBootListScan(HWND hWnd, void* pTarget)
{
    // Holds one counted use until the function returns, so the exit's wait cannot delete the
    // client between the null check and StartScan.
    COptimiserClientUse<CZazovavaRun> pBootRun(&g_pBootRun);
    if (!pBootRun)
        return FALSE;
    pBootRun->m_hWnd = hWnd;
    pBootRun->m_pTarget = pTarget;
    pBootRun->StartScan();
    return TRUE;
}
