#pragma once
// The check-up's repairs after a run: a row's own repair from its action button, a group's, and the
// one-click repair that chains the junk clean, the patch group and the repair thread; their outcomes
// on the rows (handled once, a point back for the rows of a group repair, a failure said in the
// row's own text) and the counts they keep.
//
// The engines report back as worker requests; the page hands each one here. What is shown goes
// through CCheckupRepairs::View; the rows are read and marked through the result tree the view
// gives for the message being handled.
#include <windows.h>

#include <map>
#include <optional>
#include <vector>

#include "face/source/CheckupResultTree.h"
#include "face/source/CheckupTexts.h"
#include "face/source/CheckupWorker.h"
#include "interfaces/TrashClean.h"
#include "platform/String.h"

class CCheckupEngines;
class CCheckupRun;

class CCheckupRepairs
{
public:
    class View
    {
    public:
        virtual ~View() = default;
        // The tree for the message being handled, when the dialog has it.
        virtual std::optional<CCheckupResultTree> ResultTree() const = 0;
        // The repair line changed.
        virtual void ShowRepairStatus() = 0;
        // Score and repair percent changed.
        virtual void ShowRepairFigures() = 0;
        // Rows were marked (handled, failed): the tree is to be drawn again.
        virtual void ShowRowsChanged() = 0;
        // A row's repair is done: its done label.
        virtual void ShowRowDone(int nNodeId) = 0;
        // The one-click repair has ended (the record is written already).
        virtual void OnOneClickEnded() = 0;
    };

    CCheckupRepairs(CCheckupEngines& engines, CCheckupRun& run, View& view) : m_engines(engines),
                                                                              m_run(run),
                                                                              m_view(view)
    {
    }

    // A new run: no repair, nothing failed.
    void Reset();
    // Everything stops (the page's cancel, a new run, the close).
    void Stop();

    // ---- starting ------------------------------------------------------------------------------------
    // The junk group first, then the patch group, then the repair thread, which ends the chain.
    void StartOneClick();
    // The row's action button: the row (bGroup: its repairable rows) of its kind.
    void RepairRow(int nNodeId, bool bGroup, CCheckupTexts::RowKind kind);

    // ---- outcomes, from the worker requests ---------------------------------------------------------
    void OnItemCleaned(const TrashCleanEventData& data);
    void OnCleanFinished(const TrashCleanEventData& data);
    // A patch installed or failed; only the repair's own patches count towards its end.
    void OnPatchDone(INT32 nPatchId, bool bInstalled);
    // The repair thread's rows come from group repairs: each gives its point back.
    void OnThreadRowRepaired(int nNodeId) { MarkRowRepaired(nNodeId, true); }
    void OnThreadRowFailed(int nNodeId) { MarkRowFailed(nNodeId); }
    void OnThreadStatus(const wchar_t* pszStatus);
    // The repair thread's last request; ends a one-click repair.
    void OnThreadFinished();

    bool IsOneClick() const { return m_bOneClick; }
    int CleanSerial() const { return m_nCleanSerial; }
    const CString& Status() const { return m_strStatus; }
    int FailedRows() const { return static_cast<int>(m_mapFailedRows.size()); }

private:
    void CleanJunkRows(int nNodeId, bool bGroup);
    // Patches of the rows asked for repair; the count of ids sent.
    int RepairLeakRows(int nNodeId, bool bGroup);
    void RepairSingleRow(int nNodeId, CCheckupTexts::RowKind kind);
    int RepairSingleFinding(CCheckupTexts::RowKind kind, int nNumber);
    void LockHomePageRow(int nNodeId);
    // The children of these sub-groups as the repair thread's rows (group rows first).
    std::vector<CheckupRepairRow> RepairRowsOf(const CCheckupResultTree& tree, const std::vector<int>& vecGroups) const;
    bool StartRepairThread(const std::vector<int>& vecGroups, bool bSendFinished);
    // The sub-groups the one-click repair hands to the repair thread, in its order.
    std::vector<int> RepairThreadGroups() const;
    // The one-click chain after the junk: patches, then the repair thread.
    void ContinueOneClickAfterClean();
    // The program is exiting: the one-click chain goes no further (and writes no result).
    bool StopsForExit() const;
    void FinishOneClick();
    void SetStatus(const CString& strStatus);
    // A finding row whose repair succeeded: handled, counted as fixed once (with a point back for
    // the rows of a group repair), its failure mark gone, its sub-group handled once every row of
    // it is; the done label follows.
    void MarkRowRepaired(int nNodeId, bool bPointBack);
    // A finding row whose repair failed stays unhandled and says so in its own text.
    void MarkRowFailed(int nNodeId);
    void ClearRowFailure(CCheckupResultTree& tree, int nNodeId);

    CCheckupEngines& m_engines;
    CCheckupRun& m_run;
    View& m_view;
    bool m_bOneClick = false;
    CString m_strStatus;
    int m_nCleanSerial = 0;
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
};
