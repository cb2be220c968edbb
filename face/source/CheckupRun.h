#pragma once
// One check-up run: its six stages in order, each started by the end of the one before, and what
// each engine record does to the findings and the score. Rules without a window: the engines are
// asked through CCheckupRun::Engines and whatever is to be shown goes to CCheckupRun::View, so a
// whole run can be driven with stand-ins for both.
//
// Every stage end counts once and only in its own stage of an open run: a stage that cannot start,
// or whose engine finds nothing, ends itself, and the late or repeated end of a stage already left
// is dropped. Once the program is exiting no stage starts: the run closes where it stands.
//
// Records only change figures; the view is told which ones changed and may show them at once or
// with the next frame (a run brings hundreds of records, one sent request each).
#include <windows.h>

#include "face/source/CheckupFindings.h"
#include "face/source/CheckupScore.h"
#include "interfaces/LeakRepair.h"
#include "interfaces/MVOptimize.h"
#include "interfaces/TrashClean.h"

struct CheckupScanStep;

class CCheckupRun
{
public:
    enum Stage
    {
        kStageNone = 0,
        kStageJunk = 1,
        kStageBoot = 2,
        kStageLeak = 3,
        kStageSystem = 4,
        kStageHomePage = 5,
        kStageOptimise = 6,
    };

    // What a record or a step changed, as a mask.
    enum Change : unsigned
    {
        kChangedNothing = 0,
        kChangedScore = 1,  // the score and what follows it (found, the colours)
        kChangedRing = 2,   // the progress
        kChangedTexts = 4,  // the found count in the stage's result line (or the repair line)
        kChangedRows = 8,   // rows of the result tree were marked
    };

    // What a run asks of the engines. Each start says whether anything was started: false means no
    // record and no end will come for that stage.
    class Engines
    {
    public:
        virtual ~Engines() = default;
        // The junk scan over the items the findings are asked for; its serial, 0 when not started.
        virtual int StartJunkScan(CCheckupFindings& findings) = 0;
        // The boot items' count of all items goes to nTotal (also when items come before it returns).
        virtual bool StartBootScan(int& nTotal) = 0;
        virtual bool StartLeakScan() = 0;
        virtual bool StartSystemScan(UINT nRun) = 0;
        virtual bool IsHomePageLocked() = 0;
        virtual bool StartOptimiseScan() = 0;
        // The program is on its way out: nothing may start any more.
        virtual bool IsExiting() = 0;
    };

    // What a run shows.
    class View
    {
    public:
        virtual ~View() = default;
        // A stage has begun (its tip and its group's animation).
        virtual void ShowStage(int nStage) = 0;
        // The rows of a stage that has ended; kStageHomePage: the home page is not locked.
        virtual void AddStageRows(int nStage) = 0;
        // Figures changed (a Change mask).
        virtual void ShowFigures(unsigned nChanged) = 0;
        // The last stage has ended.
        virtual void OnRunEnded() = 0;
    };

    CCheckupRun(Engines& engines, View& view) : m_engines(engines),
                                                m_view(view)
    {
    }

    // A new run, numbered after the last: score 100, nothing found, no stage yet. Open until its
    // last stage ends or it is closed.
    void Begin();
    // The first stage starts.
    void Start() { StartStage(kStageJunk); }
    // Cancelled or left: no stage follows; the stage stays as it was.
    void Close() { m_bOpen = false; }
    // The junk scan was stopped: none of its records count any more.
    void ForgetScan() { m_nScanSerial = 0; }

    bool IsOpen() const { return m_bOpen; }
    bool IsStage(int nStage) const { return m_bOpen && m_nStage == nStage; }
    int Stage() const { return m_nStage; }
    // The stage ran to its end in this run (a cancelled or left run keeps what it had ended).
    bool HasEnded(int nStage) const { return nStage > kStageNone && nStage <= m_nLastEnded; }
    UINT Number() const { return m_nRun; }
    int ScanSerial() const { return m_nScanSerial; }
    // A record of the junk scan this run started.
    bool IsOwnScan(const TrashCleanEventData& data) const
    {
        return m_nScanSerial != 0 && data.runSerial == m_nScanSerial;
    }

    CCheckupScore& Score() { return m_score; }
    const CCheckupScore& Score() const { return m_score; }
    CCheckupFindings& Findings() { return m_findings; }
    const CCheckupFindings& Findings() const { return m_findings; }

    // ---- engine records ------------------------------------------------------------------------------
    void OnJunkItem(const TrashCleanEventData& data);
    void OnBootItem(const RunItemRecord& item);
    void OnPatchTotal(INT32 nTotal);
    void OnPatch(const LeakRepairItem& item);
    // A step of the system scan of run nRun; bFinal ends its stage.
    void OnSystemStep(UINT nRun, const CheckupScanStep* pStep, bool bFinal);
    void OnOptimiseItem(const OptimiseItemRecord& item);
    // The end of a stage's records (junk, boot, leak, optimisation; the system scan ends with its
    // final step): the rows are added and the next stage starts.
    void EndStage(int nStage);

private:
    void StartStage(int nStage);
    bool StartEngine(int nStage);
    void CheckHomePage();

    Engines& m_engines;
    View& m_view;
    CCheckupScore m_score;
    CCheckupFindings m_findings;
    UINT m_nRun = 0;
    int m_nStage = kStageNone;
    int m_nLastEnded = kStageNone;  // stages end in order: every one up to it has ended
    bool m_bOpen = false;
    int m_nScanSerial = 0;
};
