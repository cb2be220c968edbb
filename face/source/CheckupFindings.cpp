/*
 * Keeps one check-up run's findings and decides, record by record, whether each is taken. Ids that
 * must be unique (junk asked for, junk reported, cleaned items, patches) are kept in sorted
 * vectors searched with ContainsSorted and InsertSorted. m_nExamined is shared: AskJunkScan sets
 * it to the count of distinct junk ids asked for, and each newly reported patch adds one. Boot
 * items and anomalies are numbered from 1, and FillRepairRow uses those numbers, and optimisation
 * ids, to copy a finding for the repair thread.
 */
#include "face/source/CheckupFindings.h"

#include <algorithm>

#include "face/source/CheckupTexts.h"
#include "face/source/SortedIds.h"

// Assigning a fresh object also empties the cleaned-id list, so an item cleaned before can be
// found and counted again.
void CCheckupFindings::Reset()
{
    *this = CCheckupFindings();
}

// Ids are merged into one sorted, duplicate-free set. Example: items with ids 5, 3, 5 return {5,
// 3, 5}, leave the set at {3, 5} and set m_nExamined to 2.
std::vector<INT32> CCheckupFindings::AskJunkScan(const std::vector<TrashCleanItem>& items)
{
    std::vector<INT32> vecIds;
    for (const TrashCleanItem& item : items)
        vecIds.push_back(item.itemId);
    m_vecScanIds.insert(m_vecScanIds.end(), vecIds.begin(), vecIds.end());
    std::sort(m_vecScanIds.begin(), m_vecScanIds.end());
    m_vecScanIds.erase(std::unique(m_vecScanIds.begin(), m_vecScanIds.end()), m_vecScanIds.end());
    m_nExamined = static_cast<int>(m_vecScanIds.size());
    return vecIds;
}

bool CCheckupFindings::TakeJunkReport(INT32 nItemId)
{
    // The first test drops ids nobody asked for. The second drops a report already taken, so
    // m_nReported counts each id once.
    if (!ContainsSorted(m_vecScanIds, nItemId) || !InsertSorted(m_vecReportedIds, nItemId))
        return false;
    ++m_nReported;
    return true;
}

bool CCheckupFindings::StoreJunk(const TrashCleanEventData& data)
{
    if (IsCleaned(data.itemId))
        return false;
    TrashCleanEventData copy = data;
    // The path is cut at its field's last character, so a path that fills the field still ends
    // inside it.
    copy.path[kTrashPathChars - 1] = 0;
    m_vecJunk.push_back(copy);
    return true;
}

bool CCheckupFindings::MarkCleaned(INT32 nItemId) { return InsertSorted(m_vecCleanedIds, nItemId); }

bool CCheckupFindings::IsCleaned(INT32 nItemId) const { return ContainsSorted(m_vecCleanedIds, nItemId); }

bool CCheckupFindings::AddBootItem(const RunItemRecord& item)
{
    // Every item counts toward BootReceived, including the state-0 items that are not stored.
    ++m_nBootReceived;
    if (item.n[RunItemRecord::kState] == 0)
        return false;
    RunItemRecord copy(item);
    // Row numbers follow the stored items only: the third item stored gets row 3, however many
    // state-0 items came between.
    copy.n[RunItemRecord::kRow] = static_cast<INT32>(m_vecBoot.size() + 1);
    m_vecBoot.push_back(copy);
    return true;
}

RunItemRecord* CCheckupFindings::BootItem(int nRow)
{
    for (RunItemRecord& item : m_vecBoot)
    {
        if (item.n[RunItemRecord::kRow] == nRow)
            return &item;
    }
    return nullptr;
}

CCheckupFindings::PatchReport CCheckupFindings::AddPatch(const LeakRepairItem& item)
{
    // A patch with no positive id, or with an id already reported in any state, neither counts nor
    // is stored.
    if (item.patchId <= 0 || !InsertSorted(m_vecPatchIds, item.patchId))
        return PatchReport::kDropped;
    ++m_nExamined;
    if (!item.missing)
        return PatchReport::kPresent;
    LeakRepairItem copy = item;
    // The engine's texts may fill their fields: each is cut to end inside its own.
    copy.kb[ARRAYSIZE(copy.kb) - 1] = 0;
    copy.title[ARRAYSIZE(copy.title) - 1] = 0;
    copy.summary[ARRAYSIZE(copy.summary) - 1] = 0;
    m_vecPatches.push_back(copy);
    return PatchReport::kMissing;
}

int CCheckupFindings::AddAnomalies(const SysRepairItemList& items)
{
    // Appended without checking for duplicates; the count returned is this batch's, not the total.
    m_vecAnomalies.insert(m_vecAnomalies.end(), items.begin(), items.end());
    return static_cast<int>(items.size());
}

const SysRepairItem* CCheckupFindings::Anomaly(int nNumber) const
{
    if (nNumber < 1 || nNumber > static_cast<int>(m_vecAnomalies.size()))
        return nullptr;
    // Number 1 is the first anomaly, at index 0.
    return &m_vecAnomalies[nNumber - 1];
}

bool CCheckupFindings::AddOptimiseItem(const OptimiseItemRecord& item)
{
    const INT32 nId = item.n[OptimiseItemRecord::kId];
    // OptimiseItem(nId) finds an earlier item with the same id, so each id is stored at most once.
    if (item.n[OptimiseItemRecord::kLevel] != 3 || !item.n[OptimiseItemRecord::kOptimisable] || nId == kBootHeaderId ||
        item.name.IsEmpty() || OptimiseItem(nId))
        return false;
    m_vecOptimise.push_back(item);
    return true;
}

const OptimiseItemRecord* CCheckupFindings::OptimiseItem(int nId) const
{
    for (const OptimiseItemRecord& item : m_vecOptimise)
    {
        if (item.n[OptimiseItemRecord::kId] == nId)
            return &item;
    }
    return nullptr;
}

bool CCheckupFindings::FillRepairRow(CheckupRepairRow::Kind kind, int nNumber, CheckupRepairRow& row) const
{
    if (nNumber <= 0)
        return false;
    // The kind is written before the lookup, so it is set even when false is returned.
    row.kind = kind;
    switch (kind)
    {
    // An optimisation row's number is the item's own id; a boot row's is its stored row number; a
    // system row's is the anomaly's number from 1.
    case CheckupRepairRow::Kind::kOptimise:
        if (const OptimiseItemRecord* pItem = OptimiseItem(nNumber))
        {
            row.nItemId = nNumber;
            row.strName = pItem->name;
            return true;
        }
        return false;
    case CheckupRepairRow::Kind::kBoot:
        for (const RunItemRecord& item : m_vecBoot)
        {
            if (item.n[RunItemRecord::kRow] == nNumber)
            {
                row.boot = item;
                row.strName = item.s[RunItemRecord::kName];
                return true;
            }
        }
        return false;
    case CheckupRepairRow::Kind::kSystem:
        if (const SysRepairItem* pItem = Anomaly(nNumber))
        {
            row.system = *pItem;
            row.strName = CCheckupTexts::FieldText(row.system.name, ARRAYSIZE(row.system.name));
            return true;
        }
        return false;
    }
    return false;
}
