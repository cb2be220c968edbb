/*
 * Owns the four engine clients kept in shared globals. They are created together, and stopping
 * takes each pointer out with an atomic exchange before stopping and deleting it, so each client
 * is deleted by one caller only. Passing FALSE keeps the optimise client alive, with only its
 * engines stopped.
 */
#include "app/OptimiserClients.h"

#include "app/ShellGlobals.h"
#include "youhuajiashu/ZazovavaRun.h"
#include "youhuajiashu/Zazovavaopt.h"

#include <initializer_list>

namespace {

template <typename T>
T* TakePointer(T* volatile* pp)
{
    return static_cast<T*>(::InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(pp), nullptr));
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
        if (CZazovavaopt* pClient = g_pOptimiseRunopt)
            pClient->StopEngines();
    }
    for (CZazovavaopt* volatile* pp : {&g_pOptimiseRunopt, &g_pCheckupRunopt})
    {
        if (!bFreeOptimiseClient && pp == &g_pOptimiseRunopt)
            continue;
        CZazovavaopt* pClient = TakePointer(pp);
        if (!pClient)
            continue;
        pClient->StopEngines();
        delete pClient;
    }
    for (CZazovavaRun* volatile* pp : {&g_pBootRun, &g_pCheckupRun})
    {
        CZazovavaRun* pClient = TakePointer(pp);
        if (!pClient)
            continue;
        if (pClient->m_pRunEng)
            pClient->m_pRunEng->StopAll();
        delete pClient;
    }
}

BOOL StartBootListScan(HWND hWnd, void* pTarget)
{
    // Read once into a local; FALSE when the client was never created or has already been taken.
    CZazovavaRun* pBootRun = g_pBootRun;
    if (!pBootRun)
        return FALSE;
    pBootRun->m_hWnd = hWnd;
    pBootRun->m_pTarget = pTarget;
    pBootRun->StartScan();
    return TRUE;
}
