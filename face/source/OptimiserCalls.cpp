/*
 * Forwards the boot and optimisation pages' requests to the two process-wide optimiser clients,
 * each wrapped in a COptimiserClientUse guard for the length of one call. Every call tests the
 * guard before use, and most also test the item, so a missing client or item gives 0 instead of
 * reaching an engine. StartOptimiseScan checks for a system engine and for pending passes before
 * it writes the client's window, mode, target and four flags. This keeps a busy client's earlier
 * setup intact.
 */
#include "face/source/OptimiserCalls.h"

#include "shell/OptimiserClientUse.h"
#include "shell/ShellGlobals.h"
#include "youhuajiashu/ZazovavaRun.h"
#include "youhuajiashu/Zazovavaopt.h"

int COptimiserCalls::BootSetRunState(int nEnable, RunItemRecord* pItem)
{
    COptimiserClientUse<CZazovavaRun> pClient(&g_pBootRun);
    return pClient && pItem ? pClient->SetRunState(nEnable, pItem) : 0;
}

int COptimiserCalls::BootDelete(RunItemRecord* pItem)
{
    COptimiserClientUse<CZazovavaRun> pClient(&g_pBootRun);
    return pClient && pItem ? pClient->Delete(pItem) : 0;
}

COptimiserCalls::StartResult COptimiserCalls::StartOptimiseScan(const ScanSetup& setup)
{
    COptimiserClientUse<CZazovavaopt> pClient(&g_pOptimiseRunopt);
    if (!pClient || !pClient->m_pSysEng)
        return StartResult::kNoEngine;
    // Only a new scan raises the pending count, and only this thread starts one: idle now stays
    // idle until the start below.
    if (pClient->IsScanPending())
        return StartResult::kBusy;
    // These fields are written only after both checks pass, so StartScan reads the setup given
    // here.
    pClient->m_hWnd = setup.hWnd;
    pClient->m_nMode = 1;
    pClient->m_pTarget = setup.pTarget;
    for (int i = 0; i < 4; ++i)
        pClient->m_nFlags[i] = setup.flags[i];
    if (pClient->StartScan())
        return StartResult::kStarted;
    // A failed start counts as busy only if passes are still pending; otherwise it counts as no
    // engine, so the caller does not wait for reports that will not come.
    return pClient->IsScanPending() ? StartResult::kBusy : StartResult::kNoEngine;
}

bool COptimiserCalls::IsOptimiseScanPending()
{
    COptimiserClientUse<CZazovavaopt> pClient(&g_pOptimiseRunopt);
    return pClient && pClient->IsScanPending();
}

void COptimiserCalls::CancelOptimiseScan()
{
    // The boot guard lives only through this if statement, so it is released before the
    // optimisation client is taken.
    if (COptimiserClientUse<CZazovavaRun> pBoot{&g_pBootRun})
    {
        if (pBoot->m_pRunEng)
            pBoot->m_pRunEng->Stop();
    }
    if (COptimiserClientUse<CZazovavaopt> pClient{&g_pOptimiseRunopt})
        pClient->StopEngines();
}

int COptimiserCalls::DisableBootItem(RunItemRecord* pItem)
{
    COptimiserClientUse<CZazovavaopt> pClient(&g_pOptimiseRunopt);
    return pClient && pItem ? pClient->SetRunItemState(0, pItem) : 0;
}

int COptimiserCalls::OptimiseItem(int nItemId)
{
    COptimiserClientUse<CZazovavaopt> pClient(&g_pOptimiseRunopt);
    return pClient ? pClient->OptimiseItem(nItemId) : 0;
}
