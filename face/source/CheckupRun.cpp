#include "face/source/CheckupRun.h"

#include <algorithm>

#include "face/source/CheckupWorker.h"

void CCheckupRun::Begin()
{
    m_score.Reset();
    // Cleaned ids belong to the run that cleaned them: a later run lists those items again.
    m_findings.Reset();
    ++m_nRun;
    m_nStage = kStageNone;
    m_nLastEnded = kStageNone;
    m_nScanSerial = 0;
    m_bOpen = true;
}

void CCheckupRun::StartStage(int nStage)
{
    // The exit may still deliver a batch its relay had taken, and that batch may end a stage: what
    // the next stage would start now would outlive the stops the exit has already made.
    if (m_engines.IsExiting())
    {
        m_bOpen = false;
        return;
    }
    m_nStage = nStage;
    m_view.ShowStage(nStage);
    if (!StartEngine(nStage))
        EndStage(nStage);
}

bool CCheckupRun::StartEngine(int nStage)
{
    switch (nStage)
    {
    case kStageJunk:
        m_nScanSerial = m_engines.StartJunkScan(m_findings);
        return m_nScanSerial != 0;
    case kStageBoot:
        return m_engines.StartBootScan(m_findings.BootTotal());
    case kStageLeak:
        return m_engines.StartLeakScan();
    case kStageSystem:
        m_findings.ClearAnomalies();
        return m_engines.StartSystemScan(m_nRun);
    case kStageHomePage:
        // Asked at once: the stage ends as soon as it has started.
        CheckHomePage();
        return false;
    case kStageOptimise:
        return m_engines.StartOptimiseScan();
    default:
        return false;
    }
}

void CCheckupRun::EndStage(int nStage)
{
    if (!IsStage(nStage))
        return;
    m_nLastEnded = nStage;
    switch (nStage)
    {
    case kStageJunk:
        m_view.AddStageRows(kStageJunk);
        StartStage(kStageBoot);
        break;
    case kStageBoot:
        m_view.AddStageRows(kStageBoot);
        m_score.SetProgress(30);
        m_view.ShowFigures(kChangedRing);
        StartStage(kStageLeak);
        break;
    case kStageLeak:
        m_view.AddStageRows(kStageLeak);
        StartStage(kStageSystem);
        break;
    case kStageSystem:
        // Each anomaly costs a second point as its row is built.
        m_score.Deduct(CheckupGroup::kSystem, static_cast<int>(m_findings.Anomalies().size()));
        m_view.AddStageRows(kStageSystem);
        m_view.ShowFigures(kChangedScore);
        StartStage(kStageHomePage);
        break;
    case kStageHomePage:
        m_score.SetProgress(80);
        m_view.ShowFigures(kChangedRing);
        StartStage(kStageOptimise);
        break;
    case kStageOptimise:
        // Each optimisation item costs a second point as its row is built.
        m_score.Deduct(CheckupGroup::kAdvice, static_cast<int>(m_findings.Optimise().size()));
        m_view.AddStageRows(kStageOptimise);
        m_view.ShowFigures(kChangedScore);
        m_score.SetProgress(0);
        m_bOpen = false;
        m_view.OnRunEnded();
        break;
    default:
        break;
    }
}

void CCheckupRun::CheckHomePage()
{
    if (m_engines.IsHomePageLocked())
        return;
    // A point at the check and a second one for its row.
    m_score.AddFound();
    m_score.Deduct(CheckupGroup::kAdvice, 2);
    m_view.AddStageRows(kStageHomePage);
    m_view.ShowFigures(kChangedScore);
}

void CCheckupRun::OnJunkItem(const TrashCleanEventData& data)
{
    // Only the current scan's items, each requested id once.
    if (!IsStage(kStageJunk) || !IsOwnScan(data) || !m_findings.TakeJunkReport(data.itemId))
        return;
    m_score.SetProgress(CCheckupScore::JunkProgress(m_findings.JunkReported(), m_findings.Examined()));
    unsigned nChanged = kChangedRing | kChangedTexts;
    if (m_findings.StoreJunk(data) && m_score.OnJunkItem(data.sizeBytes, data.fileCount))
        nChanged |= kChangedScore;
    m_view.ShowFigures(nChanged);
    // A scan stopped after its last item may never send its end: the last item ends the stage.
    if (m_findings.AllJunkReported())
        EndStage(kStageJunk);
}

void CCheckupRun::OnBootItem(const RunItemRecord& item)
{
    if (!IsStage(kStageBoot))
        return;
    const bool bFound = m_findings.AddBootItem(item);
    m_score.SetProgress(CCheckupScore::BootProgress(m_findings.BootReceived(), m_findings.BootTotal()));
    if (bFound)
        m_score.AddFound();
    m_view.ShowFigures(kChangedRing | (m_score.OnBootItem() ? kChangedScore : kChangedNothing));
}

void CCheckupRun::OnPatchTotal(INT32 nTotal)
{
    if (IsStage(kStageLeak))
        m_findings.SetPatchTotal(nTotal);
}

void CCheckupRun::OnPatch(const LeakRepairItem& item)
{
    if (!IsStage(kStageLeak))
        return;
    const CCheckupFindings::PatchReport report = m_findings.AddPatch(item);
    if (report == CCheckupFindings::PatchReport::kDropped)
        return;
    unsigned nChanged = kChangedRing;
    if (report == CCheckupFindings::PatchReport::kMissing)
    {
        m_score.AddFound();
        m_score.OnMissingPatch();
        nChanged |= kChangedScore;
    }
    m_score.SetProgress(
        CCheckupScore::LeakProgress(static_cast<int>(m_findings.Patches().size()), m_findings.PatchTotal()));
    m_view.ShowFigures(nChanged);
}

void CCheckupRun::OnSystemStep(UINT nRun, const CheckupScanStep* pStep, bool bFinal)
{
    if (!IsStage(kStageSystem) || nRun != m_nRun)
        return;
    const int nAdded = pStep && pStep->pAnomalies ? m_findings.AddAnomalies(*pStep->pAnomalies) : 0;
    for (int i = 0; i < nAdded; ++i)
    {
        m_score.AddFound();
        m_score.Deduct(CheckupGroup::kSystem);
    }
    m_score.SetProgress(std::min(m_score.Progress() + 1, 70));
    m_view.ShowFigures(kChangedRing | kChangedScore);
    if (bFinal)
        EndStage(kStageSystem);
}

void CCheckupRun::OnOptimiseItem(const OptimiseItemRecord& item)
{
    if (!IsStage(kStageOptimise))
        return;
    unsigned nChanged = kChangedRing;
    if (m_findings.AddOptimiseItem(item))
    {
        m_score.AddFound();
        m_score.Deduct(CheckupGroup::kAdvice);
        nChanged |= kChangedScore;
    }
    m_score.SetProgress(m_score.Progress() + 1);
    m_view.ShowFigures(nChanged);
}
