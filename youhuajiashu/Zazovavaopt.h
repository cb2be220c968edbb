// Optimiser client of the optimisation page and of the check-up: a whole-system scan, then, stage by
// stage, the boot enumeration and the scans of the selected categories. Reports go to the owner's
// window as worker requests 14 to 17 and 21.
#pragma once

#include <windows.h>

#include "interfaces/MVOptimize.h"
#include "platform/CriticalSection.h"
#include "platform/HandleOwners.h"
#include "youhuajiashu/ComScope.h"
#include "youhuajiashu/EnumRunCallBackNull.h"
#include "youhuajiashu/RunOptLoader.h"

class CZazovavaopt : public IEnumRunCallBackNull, public ISysOptimizeCallBackNull
{
public:
    enum Flag
    {
        kFlagBoot = 0,
        kFlagSystem = 1,
        kFlagNetwork = 2,
        kFlagDisk = 3
    };

    // loader null: the process-wide loader.
    explicit CZazovavaopt(CRunOptLoader* loader = nullptr);
    virtual ~CZazovavaopt();

    // Run-callback side.
    virtual int OnRunItem(const RunItemRecord* item) override;
    virtual void OnEnumStart(int reserved) override;
    virtual void OnScanEnd() override;  // also the system side's end
    virtual void OnRestoreEnd() override;
    // System-callback side.
    virtual int OnSysOptItem(const OptimiseItemRecord* item) override;
    virtual void OnScanStart() override;

    void AttachEngines();
    // Stops the engines held and frees them, the system engine first: freeing it joins its passes,
    // which call the run engine. The passes find no engine and the scan stopped from the start.
    void ReleaseEngines();
    // Starts the whole-system scan; 0 (nothing started, nothing changed) without a system engine or
    // while passes of an earlier scan are still out: their ends would be counted against this one.
    int StartScan();
    // Stops every pass of both engines (run slot 6, system slot 5) and marks the scan stopped: the
    // ends still to come only lower the pending count; no item, later stage or request 17 follows.
    void StopEngines();
    // Passes started and not yet ended (a stopped scan's too).
    bool IsScanPending();

    int SetRunItemState(int enable, RunItemRecord* item);
    int OptimiseItem(int itemId);
    int StartEnum();
    int DeleteRunItem(RunItemRecord* item);
    int CountRunItems(int category);
    int ScanCategory(int category);
    int SysReserved2(int category);
    int SysReserved4(const WCHAR* text);

    int Pending();
    int Stage();
    int TotalGain();

    // Set by the owner before each scan.
    HWND m_hWnd = nullptr;
    int m_nMode = 0;  // 1 optimisation page, 0 check-up
    INT32 m_nFlags[4] = {0, 0, 0, 0};
    // Engine state.
    int m_nPending = 0;
    ISysOptEng* m_pSysEng = nullptr;  // forgotten under m_lock; the passes read them there
    IRunOptEng* m_pRunEng = nullptr;
    void* m_pTarget = nullptr;  // page control named in every request
    int m_nStage = 0;
    int m_nTotalGain = 0;
    bool m_bStopped = false;  // under m_lock: the scan was stopped, report nothing more of it

private:
    // A pass whose start call failed will never end: count it as ended.
    void PassNotStarted();
    void SendEndRequest();
    bool Stopped();

    ComScope m_com;
    CRunOptLoader* m_loader;
    CriticalSection m_lock;  // pending count, stage, total gain, stop mark, the engines' release
};
