#pragma once
// What a check-up run has found, stage by stage, as the engines and the page's threads report it:
// the junk items the scan was asked for and those it reported, the boot items that start with the
// system, the patches (missing ones kept), the system anomalies and the optimisation items. Rules
// without a window: each call says whether a record was taken, and the page turns that into points
// and display.
//
// The engines may report an item twice or items nobody asked for: each is counted once, and only
// when it was asked for.
#include <windows.h>

#include <vector>

#include "face/source/CheckupWorker.h"
#include "interfaces/LeakRepair.h"
#include "interfaces/MVOptimize.h"
#include "interfaces/TrashClean.h"
#include "sysrepair/SysRepairItem.h"

class CCheckupFindings
{
public:
    enum class PatchReport
    {
        kDropped,  // no id, or reported before
        kPresent,
        kMissing,  // stored
    };

    // A new run: nothing found; the items cleaned by an earlier run's repairs are listed again.
    void Reset();

    // ---- junk ----------------------------------------------------------------------------------------
    // The items the scan is asked for, in the engine's order; each distinct id is one item examined.
    std::vector<INT32> AskJunkScan(const std::vector<TrashCleanItem>& items);
    // An item the scan was asked for and reports the first time; false for any other.
    bool TakeJunkReport(INT32 nItemId);
    // Stores a reported item unless this run has cleaned it already; true when stored.
    bool StoreJunk(const TrashCleanEventData& data);
    int JunkReported() const { return m_nReported; }
    bool AllJunkReported() const { return m_nReported >= m_nExamined; }
    const std::vector<TrashCleanEventData>& Junk() const { return m_vecJunk; }
    // An item of this run cleaned the first time; false when it was already.
    bool MarkCleaned(INT32 nItemId);
    bool IsCleaned(INT32 nItemId) const;

    // ---- boot items ----------------------------------------------------------------------------------
    // The engine's count of all items: the boot scan's start writes it here, and items it sends
    // before its start returns already count against it.
    int& BootTotal() { return m_nBootTotal; }
    int BootReceived() const { return m_nBootReceived; }
    // Counts the item; one that starts with the system is stored with its row number (from 1).
    // True when stored.
    bool AddBootItem(const RunItemRecord& item);
    const std::vector<RunItemRecord>& Boot() const { return m_vecBoot; }
    RunItemRecord* BootItem(int nRow);

    // ---- patches -------------------------------------------------------------------------------------
    void SetPatchTotal(INT32 nTotal) { m_nPatchTotal = nTotal > 0 ? nTotal : 0; }
    INT32 PatchTotal() const { return m_nPatchTotal; }
    // A patch examined once; a missing one is stored with its texts cut to end inside their fields.
    PatchReport AddPatch(const LeakRepairItem& item);
    // A missing patch the check-up lists and repairs, and so counts as a problem: a high-risk one.
    // The optional ones are the vulnerability page's to offer.
    static bool IsListedPatch(const LeakRepairItem& item) { return item.missing && item.severity >= 3; }
    const std::vector<LeakRepairItem>& Patches() const { return m_vecPatches; }

    // ---- system anomalies ----------------------------------------------------------------------------
    void ClearAnomalies() { m_vecAnomalies.clear(); }
    // The number of anomalies added.
    int AddAnomalies(const SysRepairItemList& items);
    const SysRepairItemList& Anomalies() const { return m_vecAnomalies; }
    // Anomaly rows are numbered from 1; null for a number out of range.
    const SysRepairItem* Anomaly(int nNumber) const;

    // ---- optimisation items --------------------------------------------------------------------------
    // A level-3 optimisable item with a name (not the boot header), stored once per id; true when
    // stored.
    bool AddOptimiseItem(const OptimiseItemRecord& item);
    const std::vector<OptimiseItemRecord>& Optimise() const { return m_vecOptimise; }
    const OptimiseItemRecord* OptimiseItem(int nId) const;

    // The repair thread's copy of the finding numbered nNumber of the row kind; false when this run
    // has no such finding.
    bool FillRepairRow(CheckupRepairRow::Kind kind, int nNumber, CheckupRepairRow& row) const;

    int Examined() const { return m_nExamined; }

private:
    int m_nExamined = 0;
    int m_nReported = 0;
    std::vector<INT32> m_vecScanIds;      // requested by the junk scan, sorted
    std::vector<INT32> m_vecReportedIds;  // reported by it, sorted
    std::vector<TrashCleanEventData> m_vecJunk;
    std::vector<INT32> m_vecCleanedIds;  // of this run, sorted
    std::vector<RunItemRecord> m_vecBoot;
    int m_nBootTotal = 0;
    int m_nBootReceived = 0;
    std::vector<LeakRepairItem> m_vecPatches;
    std::vector<INT32> m_vecPatchIds;  // reported patches, any state, sorted
    INT32 m_nPatchTotal = 0;
    SysRepairItemList m_vecAnomalies;
    std::vector<OptimiseItemRecord> m_vecOptimise;
};
