#pragma once
// The check-up's own page threads: the system scan over the five repair categories and the repair
// run over optimisation, boot and system rows. A thread gets all it needs when it starts (its page
// control and window, the run number, its own copies of the rows it repairs, a stop event and the
// program's exit event), touches no control and no page field, and hands every step to the window
// thread as a synchronous worker request whose word 0 carries the run number.
//
// Stopping: the stop and exit events are looked at before every engine call and every request, and
// the pauses wait on them. The window thread waits for the thread with a bound while it serves the
// requests sent to it (the page drops them: the run is no longer current), so neither waits for the
// other. A thread that outlives the bound is never killed; its worker is then left to the process.
#include <windows.h>

#include <vector>

#include "interfaces/MVOptimize.h"
#include "interfaces/WorkerMessage.h"
#include "platform/HandleOwners.h"
#include "platform/String.h"
#include "sysrepair/SysRepairItem.h"
#include "sysrepair/SysRepairSettings.h"

// Payload of kRequestCheckupScanStep from the system scan: the anomalies (advice 1 to 4) found since the last
// request, null when none. Word 3 of the block is 1 on the final request.
struct CheckupScanStep
{
    const SysRepairItemList* pAnomalies = nullptr;
};

// One row of a repair run, copied from the page on the window thread.
struct CheckupRepairRow
{
    enum class Kind
    {
        kOptimise,
        kBoot,
        kSystem,
    };
    Kind kind = Kind::kOptimise;
    int nNodeId = 0;
    CString strName;
    int nItemId = 0;       // optimisation item id
    RunItemRecord boot;    // the stored boot problem
    SysRepairItem system;  // the stored anomaly
};

// The engine calls a repair run makes; tests put their own in.
struct CheckupRepairBackend
{
    int (*pfnOptimise)(int nItemId);
    int (*pfnDisableBoot)(RunItemRecord* pItem);
    BOOL(*pfnRepairSystem)
    (const SysRepairItem& item);
    void (*pfnScan)(SysRepairItemList& items, int nCategory, const SysRepairSettings& settings);

    static CheckupRepairBackend Real();
};

class CCheckupWorker
{
public:
    static constexpr int kScanCategories = 5;
    static constexpr int kScanStepsPerCategory = 4;

    struct Setup
    {
        WorkerRequestTarget target = {nullptr, nullptr};
        UINT nRun = 0;
        HANDLE hExitEvent = nullptr;  // the program's exit ends the thread as well
        CheckupRepairBackend backend = CheckupRepairBackend::Real();
        DWORD dwPauseMs = 100;       // scan: after each progress request; repair: 200
        SysRepairSettings settings;  // scan: the rule database the home-page check reads
    };

    CCheckupWorker() = default;
    // Stops the thread with the bound below.
    ~CCheckupWorker();
    CCheckupWorker(const CCheckupWorker&) = delete;
    CCheckupWorker& operator=(const CCheckupWorker&) = delete;

    // FALSE (nothing started) when this worker already ran a thread or none can be created.
    BOOL StartSystemScan(const Setup& setup);
    // The rows in order, each reported repaired or failed; a run that ends the one-click repair
    // sends kRequestCheckupFinished last.
    BOOL StartRepair(const Setup& setup, std::vector<CheckupRepairRow> rows, bool bSendFinished);
    // Sets the stop event and waits up to the bound, serving sent messages; TRUE when it has ended.
    BOOL Stop(DWORD dwBoundMs);
    BOOL HasEnded() const;
    HANDLE Thread() const { return m_thread.Get(); }
    UINT Run() const { return m_setup.nRun; }

    static constexpr DWORD kStopBoundMs = 1000;

private:
    enum class Kind
    {
        kScan,
        kRepair,
    };

    BOOL StartThread(Kind kind);
    static DWORD WINAPI ThreadMain(LPVOID pSelf);
    void RunScan();
    void ScanCategory(SysRepairItemList& items, int nCategory) const;
    // The pause after a category's last request, with the next category's scan inside it; TRUE
    // when the thread is to go on.
    bool PauseScanning(SysRepairItemList& items, int nCategory) const;
    void RunRepair();
    // TRUE while neither the stop nor the exit event is set.
    bool GoOn() const;
    // Waits dwMs on the stop and exit events; TRUE when the thread is to go on.
    bool Pause(DWORD dwMs) const;
    LRESULT Send(int nCode, void* pPayload, INT32 nWord3 = 0) const;

    Setup m_setup;
    Kind m_kind = Kind::kScan;
    std::vector<CheckupRepairRow> m_rows;
    bool m_bSendFinished = false;
    CKernelHandle m_stopEvent;
    CKernelHandle m_thread;
};
