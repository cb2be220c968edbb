#pragma once
// The system repair page "tab.xitongxiufu": scans five categories of system settings through the
// system-repair back-end on its own thread, lists the findings in the result grid
// "gridctrl_xitongxiufu" with an advice and buttons per row, and fixes, trusts or untrusts single
// items from their row, or repairs every item the user keeps ticked in a cancellable run.
//
// Page states: 0 scanning, 1 scan finished, 2 scan stopped, 3 repairing, 4 repair finished; each
// shows one command button. A command acts only in its own state, and anything that starts a thread
// first stops the other one; a stopped thread's requests are recognised by their run number and
// dropped. Row buttons act on the row that holds the clicked control, never on the grid's hover row.
//
// The grid is rebuilt from the item list only when the list itself changed: the many steps of one
// category hand over the same shared list, and their rebuild only puts the rows back into their
// freshly built look.
#include <functional>
#include <memory>
#include <vector>

#include "face/source/DuiPageHandler.h"
#include "face/source/SysRepairStatusText.h"
#include "face/source/SysRepairWorker.h"

class CDuiGridCtrlMorvel;
class CControlBase;

class CDuiHandlerXitongxiufu : public CDuiPageHandler
{
public:
    static constexpr const wchar_t* kPagePanel = L"tab.xitongxiufu";
    static constexpr const wchar_t* kGridName = L"gridctrl_xitongxiufu";

    CDuiHandlerXitongxiufu();
    explicit CDuiHandlerXitongxiufu(CDlgBase* pDlg);
    // Stops both threads (each with a bound) before anything they were given goes.
    ~CDuiHandlerXitongxiufu() override;

    void OnInit() override;

    // ---- worker requests ---------------------------------------------------------------------------
    LRESULT OnStartScan(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnScanStep(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnRepairStep(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // ---- page buttons ------------------------------------------------------------------------------
    LRESULT OnStop(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnPostpone(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT StartRepair(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnRescan(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnCancelRepair(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnContinue(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnGridClick(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // ---- row buttons (the row is the one whose column-3 controls hold the sender uID) -------------
    LRESULT OnDeleteDirectly(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnTrust(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnUntrust(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnHomePageProtect(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // Takes a list over and shows it, as a scan step with a new list does (rows built anew).
    void ShowItems(SysRepairItemSnapshot items);

    // ---- shared routines ---------------------------------------------------------------------------
    // Rebuilds every row from the item list (nothing without the grid).
    void AddRepairRow();
    void ShowRowControls(int nRow, BOOL bShown);
    void ShowRowControls(CDuiGridCtrlMorvel* pGrid, int nRow, BOOL bShown);
    void ResetRowChecks();
    void UpdateStatusTexts();
    void UpdateButtons();
    void UpdateProgressBar();
    // The row whose column-3 controls include the control with that id; -1 for none.
    int FindRowOfControl(UINT uID) const;

    // ---- state, for the tests ----------------------------------------------------------------------
    int GetPageState() const { return m_nPageState; }
    int GetScanProgress() const { return m_nScanProgress; }
    int GetRepairProgress() const { return m_nRepairProgress; }
    int GetProcessed() const { return m_nProcessed; }
    int GetSucceeded() const { return m_nSucceeded; }
    int GetCategory() const { return m_nCategory; }
    const SysRepairItemList& GetItems() const;
    BOOL IsScanRunning() const;
    BOOL IsRepairRunning() const;
    // The page's threads that have not ended, a stopped one kept past its bound included: once none
    // runs, every request they sent has been answered.
    int RunningThreads() const;
    // How often the rows were built anew from a changed list.
    int GetRebuildCount() const { return m_nRebuilds; }
    // Requests 12 and 13 dropped: stale run number, no payload or no thread of theirs.
    int GetDroppedRequests() const { return m_nDropped; }
    // Called on the window thread after each request 12 or 13 the page applied (with its code).
    void SetStepObserver(std::function<void(int nCode)> fnObserver) { m_fnStepObserver = std::move(fnObserver); }
    // Back-end, pauses and settings: tests use their own.
    void SetBackend(const SysRepairBackend& backend) { m_backend = backend; }
    void SetPauses(DWORD dwScanMs, DWORD dwFixMs);
    void SetSettings(const SysRepairSettings& settings)
    {
        m_settings = settings;
        m_bSettingsSet = TRUE;
    }

    static constexpr const char* kModule = "系统修复";
    static constexpr const char* kSource = "face\\source\\DuiHandlerXitongxiufu";

protected:
    const RouteTable& Routes() const override;

private:
    CDuiGridCtrlMorvel* Grid() const;
    const SysRepairItem* ItemAt(int nRow) const;
    int ItemCount() const;
    // Every column-3 control of the row (empty for a bad row or a row with fewer than four cells).
    static std::vector<CControlBase*> RowControls(CDuiGridCtrlMorvel* pGrid, int nRow);
    // The rows put back into their freshly built look without making anything anew.
    void ResetRowsAsRebuilt();
    // Rebuilds when the list is not the one the rows were built from, else resets them.
    void RebuildRows();
    void RepaintGrid() const;
    // TRUE when something changed.
    BOOL SetControlShown(CControlBase* pControl, BOOL bShown) const;

    // Threads. StopThreads stops both; a thread that outlives its bound is kept until it ends.
    BOOL StartScanThread();
    BOOL StartFixThread(std::vector<int> marks);
    void StopThreads();
    void StopWorker(std::unique_ptr<CSysRepairWorker>& pWorker);
    void ReapRetired();
    // The worker whose request this is, when it is current; null for a stale or ownerless request.
    CSysRepairWorker* CurrentWorker(const std::unique_ptr<CSysRepairWorker>& pWorker, UINT nRunNumber) const;
    void LogRowFailure(const char* pszWhat, const SysRepairItem& item) const;
    LRESULT ApplyRowAction(UINT uID, BOOL (*pfnAction)(const SysRepairItem&), const char* pszFailure,
                           const wchar_t* pszNote, int nNewState, int nCheck);
    // The row's note ("修复失败", ...): empty when the row has none or no note control.
    static CString RowNote(CDuiGridCtrlMorvel* pGrid, int nRow);
    void SetRowNote(CDuiGridCtrlMorvel* pGrid, int nRow, const CString& strNote) const;
    // After a run ends (bFinished) or is cancelled: each row shows what the run did to it.
    void ShowRunOutcome(BOOL bFinished);

    int m_nPageState = kPageScanning;
    int m_nScanProgress = 0;
    int m_nRepairProgress = 0;
    int m_nCategory = 0;
    int m_nProcessed = 0;
    int m_nSucceeded = 0;
    SysRepairItemSnapshot m_items;
    const SysRepairItemList* m_pBuiltFrom = nullptr;  // the list the rows were built from
    std::vector<int> m_vecRunResults;                 // per row of the current run: 1, 0 or -1
    std::vector<int> m_vecPreRunStates;               // per row: its user state when the run started
    int m_nRebuilds = 0;
    int m_nDropped = 0;
    std::function<void(int)> m_fnStepObserver;

    std::unique_ptr<CSysRepairWorker> m_pScan;
    std::unique_ptr<CSysRepairWorker> m_pFix;
    std::vector<std::unique_ptr<CSysRepairWorker>> m_vecRetired;
    UINT m_nNextRunNumber = 1;

    SysRepairBackend m_backend = SysRepairBackend::Real();
    SysRepairSettings m_settings;
    BOOL m_bSettingsSet = FALSE;
    DWORD m_dwScanPauseMs = 100;
    DWORD m_dwFixPauseMs = 300;
};
