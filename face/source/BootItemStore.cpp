/*
 * Keeps items in a vector whose positions match their numbers. Add writes the 1-based number into
 * the copy's row slot, Find subtracts 1 to index, and ShownOfKind returns the numbers read from
 * that slot.
 */
#include "face/source/BootItemStore.h"

int CBootItemStore::Add(const RunItemRecord& item)
{
    m_items.push_back(item);
    int nNumber = static_cast<int>(m_items.size());
    // The third item added gets 3 and sits at index 2.
    m_items.back().n[RunItemRecord::kRow] = nNumber;
    return nNumber;
}

RunItemRecord* CBootItemStore::Find(int nNumber)
{
    // Zero, negatives and numbers past the count give null.
    if (nNumber < 1 || static_cast<size_t>(nNumber) > m_items.size())
        return nullptr;
    return &m_items[static_cast<size_t>(nNumber) - 1];
}

const RunItemRecord* CBootItemStore::Find(int nNumber) const
{
    return const_cast<CBootItemStore*>(this)->Find(nNumber);
}

bool CBootItemStore::IsListedKind(int nKind)
{
    return nKind == kRunKindStartup || nKind == kRunKindTask || nKind == kRunKindService;
}

bool CBootItemStore::IsShown(const RunItemRecord& item, bool bOnlyEnabled)
{
    if (item.n[RunItemRecord::kDeleted] != 0)
        return false;
    return !bOnlyEnabled || item.n[RunItemRecord::kState] == 1;
}

std::vector<int> CBootItemStore::ShownOfKind(int nKind, bool bOnlyEnabled) const
{
    std::vector<int> numbers;
    for (const RunItemRecord& item : m_items)
    {
        if (item.n[RunItemRecord::kKind] == nKind && IsShown(item, bOnlyEnabled))
            numbers.push_back(item.n[RunItemRecord::kRow]);
    }
    return numbers;
}
