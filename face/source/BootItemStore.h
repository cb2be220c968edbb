#pragma once
// The boot page's run items: every record the enumeration delivered, in arrival order, numbered
// from 1 (the number of items stored before it plus 1). A grid row carries its item's number as its
// id text, and every action finds the item by that number, never by a row index: refills, filters
// and deletions renumber rows but never items. Nothing is removed while the page lives; a deleted
// start entry only carries its mark.
#include <cstddef>
#include <vector>

#include "interfaces/MVOptimize.h"

class CBootItemStore
{
public:
    // Stores a copy of the delivered record under the next number; returns that number.
    int Add(const RunItemRecord& item);
    // The item of that number, or null.
    RunItemRecord* Find(int nNumber);
    const RunItemRecord* Find(int nNumber) const;
    size_t Count() const { return m_items.size(); }
    const std::vector<RunItemRecord>& Items() const { return m_items; }

    // The kinds that have a grid: startup items, scheduled tasks and services.
    static bool IsListedKind(int nKind);
    // Whether the item has a row in its kind's grid: not deleted and, while the filter shows only
    // enabled items, with a start state of exactly 1.
    static bool IsShown(const RunItemRecord& item, bool bOnlyEnabled);
    // Numbers of the items of that kind that are shown, in arrival order.
    std::vector<int> ShownOfKind(int nKind, bool bOnlyEnabled) const;

private:
    std::vector<RunItemRecord> m_items;
};
