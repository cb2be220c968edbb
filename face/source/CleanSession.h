#pragma once
// What the one-click clean page knows between two messages, without any control: the engine's
// categories and items, the state of the page, the scan and clean progress, the scanned results with
// their selection, the per-category figures and the items cleaned so far. The page feeds it the
// engine's notifications and the user's choices and draws what it answers.
//
// Runs: every StartScan and StartClean of the engine returns the run's serial, and every scan or
// clean notification carries it. A scan or clean that was stopped may still have notifications in
// the queue or in the pump's batch; the session takes scan results only of its latest scan and the
// end of a clean only of its latest clean, so a rescan after a cancel never lists a row twice.
#include <windows.h>

#include <map>
#include <utility>
#include <vector>

#include "face/source/CleanTexts.h"
#include "interfaces/TrashClean.h"
#include "platform/String.h"

// Figures of one category of the result tree.
struct CategoryStats
{
    int nCategoryId = 0;
    INT64 nFiles = 0;
    double dSizeKb = 0;
    INT64 nSelectedFiles = 0;
    double dSelectedKb = 0;
};

// One scanned item taken into the results.
struct CleanScanResult
{
    int nCategoryId = 0;
    int nItemId = 0;
    INT64 nBytes = 0;
    INT64 nFiles = 0;
    bool bShown = false;     // it has a row: files and bytes, in a category of the tree
    bool bSelected = false;  // its size counts in its category's selection
};

class CCleanSession
{
public:
    enum State
    {
        kScanning = 0,
        kScanned = 1,
        kCleaning = 2,
        kCleaned = 3,
    };

    // What one scanned item changed.
    struct ScanStep
    {
        bool bTaken = false;      // of the latest scan: counted
        bool bScanEnded = false;  // the last item arrived: state 1, the engine's scan is to be stopped
        int nResult = -1;         // index of the new result with a row, else -1
    };

    // ---- catalogue --------------------------------------------------------------------------------
    void SetCatalogue(const std::vector<TrashCleanType>& vecTypes, const std::vector<TrashCleanItem>& vecItems);
    const std::vector<TrashCleanType>& Categories() const { return m_vecTypes; }
    const std::vector<TrashCleanItem>& Items() const { return m_vecItems; }
    // Name of the first item with that id; empty when none.
    CString ItemName(int nItemId) const;
    // Title of the first category with that id; empty when none.
    CString CategoryTitle(int nCategoryId) const;
    // Every item id, in list order: what a scan covers.
    std::vector<INT32> ScanIds() const;

    // ---- scan -------------------------------------------------------------------------------------
    // A new scan of nCount items: state 0, counts 0, results and figures emptied (one empty record
    // per category), the items cleaned so far forgotten.
    void BeginScan(int nCount);
    // The serial the engine gave the scan (0: none started, nothing will be taken).
    void SetScanSerial(int nSerial) { m_nScanSerial = nSerial; }
    ScanStep OnItemScanned(const TrashCleanEventData& data);
    // True when it ends the latest scan.
    bool OnScanFinished(const TrashCleanEventData& data) const;
    // Cancel: both percentages 0, state 1.
    void CancelScan();

    // ---- clean ------------------------------------------------------------------------------------
    // Clean now with the ids of the ticked rows: state 2, the latest clean's report forgotten. False
    // when there is nothing to clean (no id): the page says so and starts nothing.
    bool BeginClean(const std::vector<INT32>& vecIds);
    void SetCleanSerial(int nSerial) { m_nCleanSerial = nSerial; }
    // A start that queued nothing: back to the scanned state.
    void CleanNotStarted();
    // Sum of the selected file counts of every category.
    INT64 SelectedFileTotal() const;
    // One file gone. True when it ends the page's clean (state 3): the count reached the selection.
    bool OnFileCleaned(const TrashCleanEventData& data);
    // The end of a clean; true when it is the latest clean's (its totals are kept). nEnded: it ended
    // the page's clean now (state 2 to 3).
    bool OnCleanFinished(const TrashCleanEventData& data, bool& bEnded);
    // An item cleaned since the latest scan began: its results of that scan are not listed, and its
    // row no longer has files in use.
    void OnItemCleaned(int nItemId);
    bool IsItemCleaned(int nItemId) const;

    // ---- a row's own clean --------------------------------------------------------------------------
    // A row's "清理" started a clean of its item with that serial (0: nothing was queued).
    void BeginRowClean(int nSerial, int nItemId);
    // The end of a clean: when it ends a row's own clean that left files of its item in use, that
    // item's id (its row says so from now on), else 0.
    int OnRowCleanFinished(const TrashCleanEventData& data);
    // Files of the item that its row's latest clean could not remove; 0 once the item is cleaned or
    // scanned again.
    int FilesInUse(int nItemId) const;

    // ---- selection --------------------------------------------------------------------------------
    // The result of that item (un)selected; its category's figures follow. Returns its category id
    // (0 when no shown result has that item).
    int SetItemSelected(int nItemId, bool bSelected);
    // Every result of the category (un)selected.
    void SetCategorySelected(int nCategoryId, bool bSelected);

    // ---- figures ----------------------------------------------------------------------------------
    const std::vector<CleanScanResult>& Results() const { return m_vecResults; }
    const std::vector<CategoryStats>& Stats() const { return m_vecStats; }
    // The last record with that id, null when none.
    const CategoryStats* FindStats(int nCategoryId) const;
    // The shown result of that item, null when it has no row.
    const CleanScanResult* FindShownResult(int nItemId) const;
    CleanStatusFigures StatusFigures() const;
    // The progress bar: the scan percentage while scanning, the clean percentage while cleaning,
    // else 0.
    int ProgressValue() const;

    State GetState() const { return m_state; }
    int ScanPercent() const { return m_nScanPercent; }
    int CleanPercent() const { return m_nCleanPercent; }
    void SetCleanPercent(int nPercent) { m_nCleanPercent = nPercent; }
    int ScanCount() const { return m_nScanCount; }
    int ScannedCount() const { return m_nScannedCount; }
    INT64 CleanedCount() const { return m_nCleanedCount; }
    const CString& CurrentPath() const { return m_strCurrentPath; }

private:
    CategoryStats* FindStatsMutable(int nCategoryId);
    void RecomputeCategory(int nCategoryId);

    std::vector<TrashCleanType> m_vecTypes;
    std::vector<TrashCleanItem> m_vecItems;
    State m_state = kScanning;
    int m_nScanPercent = 0;
    int m_nCleanPercent = 0;
    int m_nScanCount = 0;
    int m_nScannedCount = 0;
    int m_nScanSerial = 0;
    int m_nCleanSerial = 0;
    std::vector<CleanScanResult> m_vecResults;
    std::vector<CategoryStats> m_vecStats;
    INT64 m_nCleanedCount = 0;
    CString m_strCurrentPath;
    std::vector<int> m_vecCleanedIds;
    bool m_bCleanReported = false;
    INT64 m_nFreedBytes = 0;
    INT64 m_nDeletedFiles = 0;
    int m_nSkippedFiles = 0;
    // Row cleans whose end has not come yet: (serial, item id).
    std::vector<std::pair<int, int>> m_vecRowCleans;
    // Item id -> files in use after its row's latest clean.
    std::map<int, int> m_mapFilesInUse;
};
