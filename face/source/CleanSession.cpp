/*
 * Keeps the page's side of a trash clean: the engine's catalogue of categories and items, a scan's
 * results, per-category totals of what is shown and ticked, and the progress and outcome of a full
 * clean and of single-row cleans. Engine events arrive through the On methods, which ignore any
 * event whose run serial does not match the current scan, clean or row clean. BeginScan and
 * BeginClean reset their phase's figures, and m_state moves between scanning, scanned, cleaning
 * and cleaned. RecomputeCategory keeps each category's figures equal to the sums over its shown
 * results.
 */
#include "face/source/CleanSession.h"

#include <algorithm>
#include <cwchar>

namespace {

// A text field of an engine record, read within the field even when it lacks its terminator.
template <size_t N>
CString FieldText(const WCHAR (&field)[N])
{
    // wcsnlen stops at N, so a field filled to its end without a NUL still yields at most N
    // characters.
    return CString(field, static_cast<int>(wcsnlen(field, N)));
}

int Percent(INT64 nDone, INT64 nTotal)
{
    // Nothing to count against, or nothing done, gives 0. Example: 3 of 8 gives 300 / 8 = 37. More
    // done than expected is held at 100.
    if (nTotal <= 0 || nDone <= 0)
        return 0;
    INT64 nPercent = nDone * 100 / nTotal;
    return static_cast<int>(std::min<INT64>(nPercent, 100));
}

}  // namespace

void CCleanSession::SetCatalogue(const std::vector<TrashCleanType>& vecTypes,
                                 const std::vector<TrashCleanItem>& vecItems)
{
    m_vecTypes = vecTypes;
    m_vecItems = vecItems;
}

CString CCleanSession::ItemName(int nItemId) const
{
    // The first item with the id wins; an unknown id gives an empty name.
    for (const TrashCleanItem& item : m_vecItems)
    {
        if (item.itemId == nItemId)
            return FieldText(item.name);
    }
    return CString();
}

CString CCleanSession::CategoryTitle(int nCategoryId) const
{
    for (const TrashCleanType& type : m_vecTypes)
    {
        if (type.categoryId == nCategoryId)
            return FieldText(type.title);
    }
    return CString();
}

std::vector<INT32> CCleanSession::ScanIds() const
{
    std::vector<INT32> vecIds;
    vecIds.reserve(m_vecItems.size());
    for (const TrashCleanItem& item : m_vecItems)
        vecIds.push_back(item.itemId);
    return vecIds;
}

// ---- scan -----------------------------------------------------------------------------------------

void CCleanSession::BeginScan(int nCount)
{
    m_state = kScanning;
    m_nScanPercent = 0;
    m_nScanCount = std::max(nCount, 0);
    m_nScannedCount = 0;
    // While the serial stays 0, every scan event is ignored.
    m_nScanSerial = 0;
    m_nCleanedCount = 0;
    // Cleaned ids answer for the scan they were cleaned from: junk that came back since is junk again.
    m_vecCleanedIds.clear();
    // The rows are listed anew, with what is there now.
    m_mapFilesInUse.clear();
    m_vecResults.clear();
    m_vecStats.clear();
    // Each catalogue category gets one empty stats entry, in catalogue order.
    for (const TrashCleanType& type : m_vecTypes)
    {
        CategoryStats stats;
        stats.nCategoryId = type.categoryId;
        m_vecStats.push_back(stats);
    }
}

CCleanSession::ScanStep CCleanSession::OnItemScanned(const TrashCleanEventData& data)
{
    ScanStep step;
    // Events of another run, or any event while no serial is set, change nothing and come back
    // untaken.
    if (m_nScanSerial == 0 || data.runSerial != m_nScanSerial)
        return step;
    step.bTaken = true;
    ++m_nScannedCount;
    m_nScanPercent = Percent(m_nScannedCount, m_nScanCount);
    // Example: with 8 items, the eighth event gives 100. That ends the scan, and the percent goes
    // back to 0.
    if (m_nScanPercent == 100)
    {
        m_nScanPercent = 0;
        // Results still queued after a cancel count, but do not move a page that has gone on.
        if (m_state == kScanning)
        {
            m_state = kScanned;
            step.bScanEnded = true;
        }
    }
    // An item cleaned during this scan still moves the progress but gets no result.
    if (IsItemCleaned(data.itemId))
        return step;

    CleanScanResult result;
    result.nCategoryId = data.categoryId;
    result.nItemId = data.itemId;
    result.nBytes = data.sizeBytes;
    result.nFiles = data.fileCount;
    // Empty items, and items of a category with no stats entry, are still stored as results but
    // are not shown, counted or selectable.
    result.bShown = data.sizeBytes > 0 && data.fileCount > 0 && FindStats(data.categoryId) != nullptr;
    // A result starts ticked only when its category's title is one the texts know.
    result.bSelected = result.bShown && CCleanTexts::IsKnownCategory(CategoryTitle(data.categoryId));
    m_vecResults.push_back(result);
    if (!result.bShown)
        return step;
    RecomputeCategory(data.categoryId);
    // The index of the new result in m_vecResults, for the page.
    step.nResult = static_cast<int>(m_vecResults.size()) - 1;
    return step;
}

bool CCleanSession::OnScanFinished(const TrashCleanEventData& data) const
{
    return m_nScanSerial != 0 && data.runSerial == m_nScanSerial;
}

void CCleanSession::CancelScan()
{
    // The clean percent is cleared too, so ProgressValue reads 0 from here on.
    m_nScanPercent = 0;
    m_nCleanPercent = 0;
    m_state = kScanned;
}

// ---- clean ----------------------------------------------------------------------------------------

bool CCleanSession::BeginClean(const std::vector<INT32>& vecIds)
{
    // The clean serial is left as it is; OnCleanFinished compares against whatever it holds.
    m_state = kCleaning;
    m_bCleanReported = false;
    m_nFreedBytes = 0;
    m_nDeletedFiles = 0;
    m_nSkippedFiles = 0;
    // Only the ids decide: ticked items of a few hundred bytes each are worth cleaning too.
    return !vecIds.empty();
}

void CCleanSession::CleanNotStarted()
{
    m_nCleanPercent = 0;
    // The state goes back to scanned only if it is still cleaning, so a clean that has already
    // ended stays cleaned.
    if (m_state == kCleaning)
        m_state = kScanned;
}

INT64 CCleanSession::SelectedFileTotal() const
{
    INT64 nTotal = 0;
    for (const CategoryStats& stats : m_vecStats)
        nTotal += stats.nSelectedFiles;
    return nTotal;
}

bool CCleanSession::OnFileCleaned(const TrashCleanEventData& data)
{
    // The total is the current sum of ticked files, taken afresh on every event.
    INT64 nTotal = SelectedFileTotal();
    ++m_nCleanedCount;
    m_nCleanPercent = Percent(m_nCleanedCount, nTotal);
    m_strCurrentPath = FieldText(data.path);
    // At or past the selection: a file skipped, gone before its turn or cleaned earlier by its row
    // leaves the count below or above the total, never exactly on it.
    if (m_state == kCleaning && nTotal > 0 && m_nCleanedCount >= nTotal)
    {
        m_state = kCleaned;
        return true;
    }
    return false;
}

bool CCleanSession::OnCleanFinished(const TrashCleanEventData& data, bool& bEnded)
{
    bEnded = false;
    if (m_nCleanSerial == 0 || data.runSerial != m_nCleanSerial)
        return false;
    m_bCleanReported = true;
    m_nFreedBytes = data.sizeBytes;
    m_nDeletedFiles = data.fileCount;
    // A negative skipped count from the engine reads as 0.
    m_nSkippedFiles = std::max(data.skippedCount, 0);
    if (m_state == kCleaning)
    {
        m_state = kCleaned;
        bEnded = true;
    }
    return true;
}

void CCleanSession::OnItemCleaned(int nItemId)
{
    // Ids are kept without duplicates.
    if (!IsItemCleaned(nItemId))
        m_vecCleanedIds.push_back(nItemId);
    // An emptied item has no files in use left to show.
    m_mapFilesInUse.erase(nItemId);
}

bool CCleanSession::IsItemCleaned(int nItemId) const
{
    return std::find(m_vecCleanedIds.begin(), m_vecCleanedIds.end(), nItemId) != m_vecCleanedIds.end();
}

// ---- a row's own clean ----------------------------------------------------------------------------

void CCleanSession::BeginRowClean(int nSerial, int nItemId)
{
    // A serial of 0 is not recorded, so its finish event returns 0.
    if (nSerial != 0)
        m_vecRowCleans.emplace_back(nSerial, nItemId);
}

int CCleanSession::OnRowCleanFinished(const TrashCleanEventData& data)
{
    // Only the first pending row clean with that serial is taken and removed.
    auto it = std::find_if(m_vecRowCleans.begin(), m_vecRowCleans.end(),
                           [&](const std::pair<int, int>& rowClean) { return rowClean.first == data.runSerial; });
    if (it == m_vecRowCleans.end())
        return 0;
    const int nItemId = it->second;
    m_vecRowCleans.erase(it);
    // A clean of one item: what it skipped is that item's. An item it emptied was reported cleaned
    // just before its end.
    if (data.skippedCount <= 0 || IsItemCleaned(nItemId))
        return 0;
    // Returns the item whose row now shows files in use; 0 means there is nothing to show.
    m_mapFilesInUse[nItemId] = data.skippedCount;
    return nItemId;
}

int CCleanSession::FilesInUse(int nItemId) const
{
    auto it = m_mapFilesInUse.find(nItemId);
    return it != m_mapFilesInUse.end() ? it->second : 0;
}

// ---- selection ------------------------------------------------------------------------------------

int CCleanSession::SetItemSelected(int nItemId, bool bSelected)
{
    // A return of 0 means no shown result had the id, and nothing is recomputed. Every shown
    // result with the id is set.
    int nCategoryId = 0;
    for (CleanScanResult& result : m_vecResults)
    {
        if (result.bShown && result.nItemId == nItemId)
        {
            result.bSelected = bSelected;
            nCategoryId = result.nCategoryId;
        }
    }
    if (nCategoryId != 0)
        RecomputeCategory(nCategoryId);
    return nCategoryId;
}

void CCleanSession::SetCategorySelected(int nCategoryId, bool bSelected)
{
    for (CleanScanResult& result : m_vecResults)
    {
        if (result.bShown && result.nCategoryId == nCategoryId)
            result.bSelected = bSelected;
    }
    // For a category without stats, RecomputeCategory does nothing.
    RecomputeCategory(nCategoryId);
}

// ---- figures --------------------------------------------------------------------------------------

const CategoryStats* CCleanSession::FindStats(int nCategoryId) const
{
    // The search runs from the end, so when a category id is listed twice, the last entry is the
    // one found and updated.
    for (auto it = m_vecStats.rbegin(); it != m_vecStats.rend(); ++it)
    {
        if (it->nCategoryId == nCategoryId)
            return &*it;
    }
    return nullptr;
}

const CleanScanResult* CCleanSession::FindShownResult(int nItemId) const
{
    for (const CleanScanResult& result : m_vecResults)
    {
        if (result.bShown && result.nItemId == nItemId)
            return &result;
    }
    return nullptr;
}

CategoryStats* CCleanSession::FindStatsMutable(int nCategoryId)
{
    return const_cast<CategoryStats*>(FindStats(nCategoryId));
}

void CCleanSession::RecomputeCategory(int nCategoryId)
{
    CategoryStats* pStats = FindStatsMutable(nCategoryId);
    if (!pStats)
        return;
    // Summed afresh from the results each time: the same per-item figure for the total and the
    // selection, and no residue of additions and subtractions.
    CategoryStats stats;
    stats.nCategoryId = nCategoryId;
    for (const CleanScanResult& result : m_vecResults)
    {
        if (!result.bShown || result.nCategoryId != nCategoryId)
            continue;
        // Each item's size goes through ItemKb before it is summed, so the total and the selection
        // use the same per-item value.
        double dKb = CCleanTexts::ItemKb(result.nBytes);
        stats.nFiles += result.nFiles;
        stats.dSizeKb += dKb;
        if (result.bSelected)
        {
            stats.nSelectedFiles += result.nFiles;
            stats.dSelectedKb += dKb;
        }
    }
    *pStats = stats;
}

CleanStatusFigures CCleanSession::StatusFigures() const
{
    CleanStatusFigures figures;
    figures.nState = m_state;
    for (const CategoryStats& stats : m_vecStats)
    {
        figures.dTotalKb += stats.dSizeKb;
        figures.dSelectedKb += stats.dSelectedKb;
        figures.nSelectedFiles += stats.nSelectedFiles;
    }
    // The name shown is the catalogue item at the position given by the scanned count: after 3
    // events, the third item. With nothing scanned, no name is shown.
    int nPosition = m_nScannedCount - 1;
    if (nPosition >= 0 && nPosition < static_cast<int>(m_vecItems.size()))
        figures.strScanningItem = FieldText(m_vecItems[nPosition].name);
    figures.strCurrentPath = m_strCurrentPath;
    figures.bCleanReported = m_bCleanReported;
    figures.nFreedBytes = m_nFreedBytes;
    figures.nDeletedFiles = m_nDeletedFiles;
    figures.nSkippedFiles = m_nSkippedFiles;
    return figures;
}

int CCleanSession::ProgressValue() const
{
    if (m_state == kScanning)
        return m_nScanPercent;
    if (m_state == kCleaning)
        return m_nCleanPercent;
    // Outside scanning and cleaning, the progress value is 0.
    return 0;
}
