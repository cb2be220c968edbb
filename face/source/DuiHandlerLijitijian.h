#pragma once
// The check-up page "tab.lijitijian" (index 0 of "tabctrl.vertical"). Request 24 starts a run of six
// stages, each started by the event that ends the one before: junk (trash-clean engine, 3 per item
// and 1), boot items (g_pCheckupRun, 21 and 22), high-risk patches (leak-repair engine, 28 to 30),
// system anomalies (the page's scan thread, 12), the home-page lock (asked at once) and optimisation
// items (g_pCheckupRunopt, 15 and 17). The findings fill "treectrl_morveltavrin" and cost points;
// repairs give them back, and a one-click repair that runs to its end writes "Config.xml".
//
// Runs are numbered. A stage that cannot start, or whose engine finds nothing, ends itself; every
// stage end counts once and only in its own stage of the current run. The engines' records carry
// their job's serial (junk) or come after a fence (patches); the page's threads carry the run
// number; whatever belongs to an older run or a stopped job is dropped.
//
// One trash relay and one leak relay at a time, each with its task, made once and reused for every
// run and repair; a new job first stops the old one. Cancel, back and close stop every scan; every
// wait of the window thread is bounded and serves the requests sent to it meanwhile.
//
// The page keeps the routes and the state changes; what the stages found lives in CCheckupFindings,
// the score in CCheckupScore, and the result tree is filled and read through CCheckupResultTree.
#include <windows.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "face/source/CheckupFindings.h"
#include "face/source/CheckupResultTree.h"
#include "face/source/CheckupScore.h"
#include "face/source/CheckupTexts.h"
#include "face/source/CheckupWorker.h"
#include "face/source/DuiPageHandler.h"
#include "face/source/LeakRepairLibrary.h"
#include "face/source/LeakRepairSession.h"
#include "interfaces/LeakRepair.h"
#include "interfaces/MVOptimize.h"
#include "interfaces/TrashClean.h"
#include "sysrepair/SysRepairItem.h"

class CCleanEngineLink;
class CLeakRelayLink;
class CControlBase;
class CDuiText;
class CDuiTreeCtrlMorvel;

class CDuiHandlerLijitijian : public CDuiPageHandler
{
public:
    enum PageState
    {
        kChecking = 0,
        kChecked = 1,
        kRepairing = 2,
        kRepaired = 4,
    };
    enum CheckupStage
    {
        kStageNone = 0,
        kStageJunk = 1,
        kStageBoot = 2,
        kStageLeak = 3,
        kStageSystem = 4,
        kStageHomePage = 5,
        kStageOptimise = 6,
    };

    // Longest wait of the window thread for one of the page's threads.
    static constexpr DWORD kJoinBoundMs = 1000;

    CDuiHandlerLijitijian();
    explicit CDuiHandlerLijitijian(CDlgBase* pDlg);
    ~CDuiHandlerLijitijian() override;

    void OnInit() override;

    // ---- routes ------------------------------------------------------------------------------------
    LRESULT OnDuiMsgMouseLButtonUpFanhui(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnResultGrid(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnTreeRowPressed(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnOneClickRepair(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnIgnoreRow(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT PlaceRowControls(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnRepairButtonHover(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnCancelRepair(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnCancelCheckup(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnClose(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnRowActionClick(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // ---- for the tests -------------------------------------------------------------------------------
    int GetState() const { return m_nState; }
    int GetStage() const { return m_nStage; }
    UINT GetRun() const { return m_nRun; }
    const CCheckupScore& Score() const { return m_score; }
    int Examined() const { return m_findings.Examined(); }
    int ScanSerial() const { return m_nScanSerial; }
    int CleanSerial() const { return m_nCleanSerial; }
    bool IsOneClick() const { return m_bOneClick; }
    bool HasLeakTask() const { return m_pLeakTask != nullptr; }
    ILeakRepairTask* LeakTask() const { return m_pLeakTask; }
    // The page's threads and relays that have not ended.
    int RunningThreads() const;
    int MessageBoxesShown() const { return m_nScoreBoxes; }

protected:
    const RouteTable& Routes() const override;

private:
    // ---- worker requests: one member per code ------------------------------------------------------
    // The block of a request the page reads now, or null: nothing is read once the page closes, and
    // the leak engine's records wait until the fence behind a stopped job has come back.
    const WorkerMessageBlock* TakeRequest(WPARAM wParam, LPARAM lParam) const;
    // The check-up's own threads say in word 0 which run they belong to.
    bool IsOfCurrentRun(const WorkerMessageBlock& block) const;
    LRESULT OnLeakQueued(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnStartRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnJunkScanned(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnJunkScanFinished(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnRunItem(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnRunEnd(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnPatchTotalRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnPatchFound(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnPatchScanDone(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnSystemScanStep(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnOptimiseItemFound(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnOptimiseScanEnd(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnJunkCleaned(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnJunkCleanFinished(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnPatchFailed(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnPatchInstalled(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnRowDoneRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnRepairStatus(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnRepairRowFailed(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnRepairRowHandled(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnRepairRunFinished(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // ---- the run ---------------------------------------------------------------------------------
    void ResetCheckup();
    void StartRun();
    void StartJunkStage();
    void EndJunkStage();
    void StartBootStage();
    void EndBootStage();
    void StartLeakStage();
    void EndLeakStage();
    void StartSystemStage();
    void EndSystemStage();
    void CheckHomePageLock();
    void StartOptimiseStage();
    void EndOptimiseStage();
    // Each stage's end counts once, only in its own stage of a run that is still checking.
    bool IsCurrentStage(int nStage) const { return m_nState == kChecking && m_nStage == nStage; }

    void OnJunkItem(const TrashCleanEventData& data);
    void OnBootItem(RunItemRecord* pRecord);
    void OnPatchTotal(const void* pPayload);
    void OnPatch(const LeakRepairItem& item);
    void OnSystemStep(const WorkerMessageBlock& block);
    void OnOptimiseItem(const OptimiseItemRecord& item);
    void OnItemCleaned(const TrashCleanEventData& data);
    void OnCleanFinished(const TrashCleanEventData& data);
    void OnPatchDone(INT32 nPatchId, bool bInstalled);
    void OnRepairFinished();
    void OnRowDone(int nNodeId);

    // ---- engines ---------------------------------------------------------------------------------
    bool CreateTrashTask();
    bool CreateLeakTask();
    // StopJob, the fence behind the stopped job's records, ResetJob.
    void EndLeakJob();
    // Junk scan, system scan and both optimiser clients stop; no stage follows.
    void StopScans();
    void StopRepairs();
    void StopWorker(std::unique_ptr<CCheckupWorker>& pWorker, HANDLE volatile* phGlobal);
    // The trash relay for a scan or a clean: one at a time, made again once the last has ended.
    bool StartTrashRelay();
    // Flag cleared and relay woken; with bWait, joined with the bound while its request is served.
    void StopTrashRelay(bool bWait);
    // Everything stopped, joined with a bound and freed (close and destructor).
    void ReleaseEngines();

    // ---- repairs ---------------------------------------------------------------------------------
    void CleanJunkRows(int nNodeId, bool bGroup);
    // Patches of the rows asked for repair; the count of ids sent.
    int RepairLeakRows(int nNodeId, bool bGroup);
    void RepairSingleRow(int nNodeId, CCheckupTexts::RowKind kind);
    void LockHomePageRow(int nNodeId);
    // The children of these sub-groups as the repair thread's rows (group rows first).
    std::vector<CheckupRepairRow> RepairRowsOf(const std::vector<int>& vecGroups) const;
    bool StartRepairThread(const std::vector<int>& vecGroups, bool bSendFinished);
    // The sub-groups the one-click repair hands to the repair thread, in its order.
    std::vector<int> RepairThreadGroups() const;
    // The one-click chain after the junk: patches, then the repair thread.
    void ContinueOneClickAfterClean();
    // A finding row whose repair succeeded: handled, counted as fixed once (with a point back for
    // the rows of a group repair), its failure mark gone, its sub-group handled once every row of
    // it is; the done label follows.
    void MarkRowRepaired(int nNodeId, bool bPointBack);
    // A finding row whose repair failed stays unhandled and says so in its own text.
    void MarkRowFailed(int nNodeId);
    void ClearRowFailure(int nNodeId);

    // ---- tree ------------------------------------------------------------------------------------
    CDuiTreeCtrlMorvel* FindTree() const;
    // The result tree for the message being handled, when the dialog has it.
    std::optional<CCheckupResultTree> ResultTree() const;
    void AddTrashResults();
    void AddBootItemResults();
    void AddLeakResults();
    void AddSystemAnomalyResults();
    void AddOptimiseResults();
    void AddHomePageLockResult();
    void ShowStageAnimation(bool bAnimate);
    void SetGroupSummary(const wchar_t* pszGroup, const CString& strText, const CString& strMark);
    // Places a floating control at the hover row (keeping its left, right and height) and shows it.
    void PlaceAtHoverRow(const wchar_t* pszControl, const wchar_t* pszTitle);

    // ---- display ---------------------------------------------------------------------------------
    void DrawScore();
    void AnimateProgressRing();
    void UpdateButtons();
    void ColourResultShapes();
    void UpdateCheckTexts();
    void ShowControl(const wchar_t* pszName, bool bShow) const;
    void SetControlText(const wchar_t* pszName, const CString& strText) const;

    void Construct();

    // ---- state -----------------------------------------------------------------------------------
    int m_nState = kChecked;
    int m_nStage = kStageNone;
    UINT m_nRun = 0;
    CCheckupScore m_score;
    CCheckupFindings m_findings;
    int m_nRowsCounter = 0;
    bool m_bOneClick = false;
    CString m_strStatus;
    std::vector<INT32> m_vecCleanRequest;  // the ids the running clean was asked for
    // Rows whose last repair failed, with the text each showed before.
    struct RowTextState
    {
        CString strTitle;
        CString strMark;
        UINT32 clrMark = 0;
        int nStart = 0;
    };
    std::map<int, RowTextState> m_mapFailedRows;
    std::vector<INT32> m_vecRepairPatches;  // the patches sent for repair ("expected")
    std::vector<INT32> m_vecPatchesDone;    // installed or failed among them
    int m_nScanSerial = 0;
    int m_nCleanSerial = 0;
    int m_nPlacedNode = 0;  // the row the floating controls were placed for
    int m_nScoreBoxes = 0;
    // The score the digits show now (-1: none yet); redrawing the same score would load three
    // pictures for nothing, and most findings change nothing shown.
    int m_nDrawnScore = -1;
    // The digit picture each score place was last given (-1: none from this page), and the id of
    // the control it went to: a control made anew (another skin) shows its own picture.
    int m_nDigitImage[3] = {-1, -1, -1};
    UINT m_nDigitControlId[3] = {0, 0, 0};
    bool m_bClosing = false;

    std::vector<TrashCleanType> m_vecTypes;
    std::vector<TrashCleanItem> m_vecItems;
    std::unique_ptr<CCleanEngineLink> m_pTrash;
    std::unique_ptr<CLeakRelayLink> m_pLeakLink;
    CLeakRepairLibrary m_leakLibrary;
    ILeakRepairTask* m_pLeakTask = nullptr;
    CLeakRepairSession m_leakFence;  // only its fence is used
    bool m_bLeakJob = false;         // a scan or repair was started and not yet stopped
    std::unique_ptr<CCheckupWorker> m_pSystemScan;
    std::unique_ptr<CCheckupWorker> m_pRepair;
};
