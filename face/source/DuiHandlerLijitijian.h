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
// The page keeps the routes, the state changes and the glue: the run's stages and records are
// CCheckupRun's, the engines and threads CCheckupEngines', the repairs CCheckupRepairs', the score's
// drawing CCheckupScoreView's, a stage's rows CCheckupResultRows', and the result tree is filled and
// read through CCheckupResultTree.
#include <windows.h>

#include <optional>

#include "face/source/CheckupEngines.h"
#include "face/source/CheckupRepairs.h"
#include "face/source/CheckupResultRows.h"
#include "face/source/CheckupResultTree.h"
#include "face/source/CheckupRun.h"
#include "face/source/CheckupScoreView.h"
#include "face/source/CheckupTexts.h"
#include "face/source/DuiPageHandler.h"

class CDuiTreeCtrlMorvel;

class CDuiHandlerLijitijian : public CDuiPageHandler, private CCheckupRun::View, private CCheckupRepairs::View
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
        kStageNone = CCheckupRun::kStageNone,
        kStageJunk = CCheckupRun::kStageJunk,
        kStageBoot = CCheckupRun::kStageBoot,
        kStageLeak = CCheckupRun::kStageLeak,
        kStageSystem = CCheckupRun::kStageSystem,
        kStageHomePage = CCheckupRun::kStageHomePage,
        kStageOptimise = CCheckupRun::kStageOptimise,
    };

    // Longest wait of the window thread for one of the page's threads.
    static constexpr DWORD kJoinBoundMs = CCheckupEngines::kJoinBoundMs;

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
    LRESULT OnRowActionClick(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // ---- for the tests -------------------------------------------------------------------------------
    int GetState() const { return m_nState; }
    int GetStage() const { return m_run.Stage(); }
    UINT GetRun() const { return m_run.Number(); }
    const CCheckupScore& Score() const { return m_run.Score(); }
    int Examined() const { return m_run.Findings().Examined(); }
    int ScanSerial() const { return m_run.ScanSerial(); }
    int CleanSerial() const { return m_repairs.CleanSerial(); }
    bool IsOneClick() const { return m_repairs.IsOneClick(); }
    bool HasLeakTask() const { return m_engines.HasLeakTask(); }
    ILeakRepairTask* LeakTask() const { return m_engines.LeakTask(); }
    // The page's threads and relays that have not ended.
    int RunningThreads() const { return m_engines.RunningThreads(); }
    LONG RecordsTaken() const { return m_engines.RecordsTaken(); }
    bool IsLeakFencePending() const { return m_engines.IsLeakFencePending(); }
    int MessageBoxesShown() const { return m_scoreView.MessageBoxesShown(); }

protected:
    const RouteTable& Routes() const override;
    // The close stops and frees every engine of the page, serving its relays while it waits.
    void StopForClose() override;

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

    // ---- state changes -------------------------------------------------------------------------------
    void StartRun();
    // Junk scan, system scan and both optimiser clients stop (the leak scan too while checking); no
    // stage follows.
    void StopScans();

    // ---- what the run shows (CCheckupRun::View) ----------------------------------------------------
    void ShowStage(int nStage) override;
    void AddStageRows(int nStage) override;
    // Marks the figures and draws them with the next frame.
    void ShowFigures(unsigned nChanged) override;
    void OnRunEnded() override;

    // ---- what the repairs show (CCheckupRepairs::View) ---------------------------------------------
    std::optional<CCheckupResultTree> ResultTree() const override;
    void ShowRepairStatus() override { ShowFigures(CCheckupRun::kChangedTexts); }
    void ShowRepairFigures() override { ShowFigures(CCheckupRun::kChangedScore | CCheckupRun::kChangedRing); }
    void ShowRowsChanged() override { ShowFigures(CCheckupRun::kChangedRows); }
    void ShowRowDone(int nNodeId) override;
    void OnOneClickEnded() override;

    // ---- tree ------------------------------------------------------------------------------------
    CDuiTreeCtrlMorvel* FindTree() const;
    void ShowStageAnimation(bool bAnimate);
    // Places a floating control at the hover row (keeping its left, right and height) and shows it
    // while that row lies wholly in the list.
    void PlaceAtHoverRow(const wchar_t* pszControl, const wchar_t* pszTitle);

    // ---- frames ----------------------------------------------------------------------------------
    // A run's records and a repair's rows come one sent request each, hundreds of them: what they
    // change is drawn once per frame, on a one-shot timer of the dialog window, not once per record.
    static constexpr UINT kFrameMs = 30;
    void ScheduleFrame();
    void CancelFrame();
    void DrawPendingFigures();
    static void CALLBACK OnFrameTimer(HWND hWnd, UINT uMsg, UINT_PTR idEvent, DWORD dwTime);

    // ---- display ---------------------------------------------------------------------------------
    void DrawScore();
    void AnimateProgressRing();
    void UpdateButtons();
    void ColourResultShapes();
    void UpdateCheckTexts();
    void ShowControl(const wchar_t* pszName, bool bShow) const;
    void SetControlText(const wchar_t* pszName, const CString& strText) const;

    // ---- state -----------------------------------------------------------------------------------
    int m_nState = kChecked;
    // How far the last check got, in percent (100 once it ran to its end): the result line shows it.
    int m_nCheckReached = 100;
    CCheckupEngines m_engines;
    CCheckupRun m_run;
    CCheckupRepairs m_repairs;
    CCheckupScoreView m_scoreView;
    CCheckupResultRows m_resultRows;
    int m_nPlacedNode = 0;  // the row the floating controls were placed for
    unsigned m_nPendingFigures = CCheckupRun::kChangedNothing;
    HWND m_hFrameWnd = nullptr;  // the window the frame timer runs on; null: none
};
