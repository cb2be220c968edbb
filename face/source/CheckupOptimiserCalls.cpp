/*
 * Thin wrappers over the two optimiser clients, each reached through a COptimiserClientUse bound
 * to its global pointer. Each start checks the client, its engine, the window and the target, then
 * fills in window and target before starting.
 */
#include "face/source/CheckupOptimiserCalls.h"

#include "shell/OptimiserClientUse.h"
#include "shell/ShellGlobals.h"
#include "youhuajiashu/ZazovavaRun.h"
#include "youhuajiashu/Zazovavaopt.h"

bool CCheckupOptimiserCalls::StartBootScan(HWND hWnd, void* pTarget, int& nTotal)
{
    // Zeroed first, so any false return leaves a total of 0.
    nTotal = 0;
    COptimiserClientUse<CZazovavaRun> pClient(&g_pCheckupRun);
    if (!pClient || !pClient->m_pRunEng || !hWnd || !pTarget)
        return false;
    pClient->m_hWnd = hWnd;
    pClient->m_pTarget = pTarget;
    // Counted first: an engine may report its items before StartScan returns.
    nTotal = pClient->GetCount(kCategoryAll);
    pClient->StartScan();
    return true;
}

bool CCheckupOptimiserCalls::StartOptimiseScan(HWND hWnd, void* pTarget)
{
    COptimiserClientUse<CZazovavaopt> pClient(&g_pCheckupRunopt);
    if (!pClient || !pClient->m_pSysEng || !hWnd || !pTarget || pClient->IsScanPending())
        return false;
    pClient->m_hWnd = hWnd;
    // Mode 1 with every category flag cleared, so that only the optimisation items are scanned.
    pClient->m_nMode = 1;
    pClient->m_pTarget = pTarget;
    for (INT32& nFlag : pClient->m_nFlags)
        nFlag = 0;
    return pClient->StartScan() != 0;
}

void CCheckupOptimiserCalls::StopScans()
{
    // Each client is stopped on its own, so a missing client does not keep the other from
    // stopping.
    if (COptimiserClientUse<CZazovavaRun> pRun{&g_pCheckupRun})
    {
        if (pRun->m_pRunEng)
            pRun->m_pRunEng->Stop();
    }
    if (COptimiserClientUse<CZazovavaopt> pClient{&g_pCheckupRunopt})
        pClient->StopEngines();
}

int CCheckupOptimiserCalls::DisableBootItem(RunItemRecord* pItem)
{
    COptimiserClientUse<CZazovavaRun> pClient(&g_pCheckupRun);
    // 0 when there is no client or no item, the same as a failed call.
    return pClient && pItem ? pClient->SetRunState(0, pItem) : 0;
}

int CCheckupOptimiserCalls::OptimiseItem(int nItemId)
{
    COptimiserClientUse<CZazovavaopt> pClient(&g_pCheckupRunopt);
    return pClient ? pClient->OptimiseItem(nItemId) : 0;
}
