#pragma once
// The vulnerability repair page "tab.loudongxiufu" (index 1 of "tabctrl.vertical"). On the first
// visit of its tab (request 27) it sets up its leak-repair task, its callback queue and the leak
// relay, and scans; the engine's records come back through the relay as requests 28 to 36. Missing
// patches are listed in two groups of "treectrlLoudongxiufu" (high risk ticked, optional not); one
// click repairs the ticked ones, and the rows follow their downloads and installs. A patch the
// engine reports failed says so on its row, and the repair ends once every patch of it has been
// installed or has failed, its final texts counting both.
//
// Stopping the engine: every StopJob is followed by a fence pushed into the page's own queue (see
// CLeakRepairSession), so records of the stopped job still on their way never reach the rows or the
// counts of the next one.
//
// Teardown: the close button and the destructor (a close from another page never reaches this page)
// both stop the relay with a bound, free the task and only then let the queue and the engine log
// go. While the window thread waits for the relay it still serves the relay's request in flight
// (the page takes no request then), so neither waits for the other.
#include <windows.h>

#include <memory>
#include <vector>

#include "face/source/DuiPageHandler.h"
#include "face/source/LeakRelayLink.h"
#include "face/source/LeakRepairLibrary.h"
#include "face/source/LeakRepairSession.h"

class CDuiTreeCtrlMorvel;
class CDuiText;
class MVGUICLog;

class CDuiHandlerLoudongxiufu : public CDuiPageHandler
{
public:
    // Longest wait for the relay on the window thread.
    static constexpr DWORD kRelayJoinMs = 1000;

    CDuiHandlerLoudongxiufu();
    explicit CDuiHandlerLoudongxiufu(CDlgBase* pDlg);
    ~CDuiHandlerLoudongxiufu() override;

    void OnInit() override;

    // ---- routes ------------------------------------------------------------------------------------
    // "LoudongxiufuQuxiaoxiufu": the cancel prompt while scanning.
    LRESULT AskCancelScan(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // "LoudongxiufuYijianxiufu": repair the ticked patches.
    LRESULT StartRepair(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // "LoudongxiufuChongxinsaomiao": scan again.
    LRESULT StartScan(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // "LoudongxiufuHoutaixiufu": nothing.
    LRESULT OnBackgroundRepair(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // "LoudongxiufuQuxiao": the running repair is stopped; back to the scanned state.
    LRESULT OnCancelRepair(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // "LoudongxiufuChongqidiannao": the tree's drawing state only.
    LRESULT OnRestartButton(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // "treectrlLoudongxiufu" 2: the tree has toggled a row; the selection figures follow.
    LRESULT OnTreeClick(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // ---- steps ---------------------------------------------------------------------------------------
    // Engine log, queue event, task, Init and relay, in that order; FALSE (logged, no task) when one
    // fails.
    BOOL SetupLeakTask();
    void BuildLeakTree();
    // The row of the newest stored patch.
    void AddLeakRow();
    void UpdateGroupCounts();
    // The status control of a patch row by its handled state; nothing for a group row or an unknown id.
    void SetRowStatus(int nNodeId, BOOL bShow, int nPercent);
    void UpdateStatusTexts();
    void UpdateButtons();
    void UpdateProgressBar();

    // ---- for the tests -------------------------------------------------------------------------------
    const CLeakRepairSession& Session() const { return m_session; }
    bool HasTask() const { return m_pTask != nullptr; }
    bool IsRelayRunning() const;
    // Records the relay has taken from the engine's queue so far; each batch taken goes out whole.
    LONG RecordsTaken() const;

protected:
    const RouteTable& Routes() const override;
    // "LoudongxiufuGuanbi": engine and relay stopped (the relay waited for, bounded), then the exit.
    void StopForClose() override;

private:
    void Construct();
    // The engine's job ended (StopJob), the fence queued behind its records, the task re-armed.
    void EndEngineJob();
    // Clears the relay's flag, wakes it and waits (bounded, serving its request in flight); then
    // uninitialises and frees the task. TRUE when the relay has ended (or never ran).
    BOOL StopEngineAndRelay();
    // The task goes back to the library (Uninit first; after a failed Init too).
    void ReleaseTask();

    // ---- worker requests: one member per code, each answers 1 ----------------------------------------
    // The data of an engine record the page reads now, or null: nothing is read once the page closes,
    // a record without data is nobody's, and a stopped job's records wait until its fence is back.
    const void* TakeRecord(WPARAM wParam, LPARAM lParam) const;
    LRESULT OnFenceRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // The first visit of the tab: task, relay, tree and scan, once.
    LRESULT OnScanRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnScanTotalRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnPatchFoundRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnScanDoneRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnDownloadStartRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnDownloadProgressRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnDownloadedRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnInstalledRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnPatchFailedRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Reboot records (the engine log has them) and any code the page does not know.
    LRESULT OnIgnoredRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

    void OnScanTotal(const void* pData);
    void OnPatchFound(const void* pData);
    void OnScanFinished();
    void OnDownloadStarted(INT32 nId);
    void OnDownloadProgress(const LeakProgressData& progress);
    void OnDownloaded(INT32 nId);
    void OnInstalled(INT32 nId);
    // A patch of the running repair failed: its rows say so and it counts towards the repair's end.
    // Outside a repair nothing changes.
    void OnPatchFailed(const LeakFailureData& failure);
    // The patch's rows get that handled state and show it; nothing is counted.
    void MarkRows(INT32 nId, int nHandled);
    // What the counts answered for a patch's end: the texts follow, and the last one ends the repair.
    void OnPatchEnded(CLeakRepairSession::InstallStep step);

    CDuiTreeCtrlMorvel* FindTree() const;
    // Ids of the patch rows, the first row (the high-risk group) excluded, whose name reads as nId.
    std::vector<int> RowsOfPatch(INT32 nId) const;
    // Ids of the ticked patch rows in row order (names above 0).
    std::vector<INT32> CheckedPatchIds() const;
    CDuiText* RowStatusControl(int nNodeId) const;
    void SetTreeStatus(int nValue) const;
    void SetTitleOf(const wchar_t* pszName, const CString& strTitle) const;
    // A cell control made by tag for the tree, named, placed and titled; not responsive.
    CControlBase* NewCellControl(const wchar_t* pszTag, const CString& strName, const wchar_t* pszPos,
                                 const CString& strTitle) const;
    // The same for a "text" with its font and, when not 0, its colour.
    CControlBase* NewCellText(const CString& strName, const wchar_t* pszPos, const CString& strTitle,
                              const wchar_t* pszFont, UINT32 clrText, BOOL bSubShow) const;

    CLeakRepairSession m_session;
    std::unique_ptr<MVGUICLog> m_pEngineLog;
    // Everything the relay thread touches. Should the relay not end within its bound, this is left
    // to the process rather than freed under it.
    std::unique_ptr<CLeakRelayLink> m_pLink;
    CLeakRepairLibrary m_library;
    ILeakRepairTask* m_pTask = nullptr;
    // Set by the close and the destructor: no request is taken any more.
    bool m_bClosing = false;
};
