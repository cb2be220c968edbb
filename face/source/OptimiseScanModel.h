#pragma once
// What the optimise scan page knows apart from its controls: the items of the current scan, the
// parent links that put every item under its top ancestor's header, the boot items, the selected
// categories, the page state with its counts, progress and texts. Every scan start (the landing
// page's one-click scan and the page's own rescan alike) begins a new generation with everything of
// the earlier scan gone, so counts and totals never mix two scans.
#include <windows.h>

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "interfaces/MVOptimize.h"
#include "platform/String.h"

class COptimiseScanModel
{
public:
    enum State
    {
        kScanning = 0,
        kScanned = 1,
        kAccelerating = 2,
        kAccelerated = 3,
    };
    static constexpr int kCategoryCount = 4;  // boot, system, network, disk
    static constexpr int kNoTop = -1;         // RegisterParent: the links loop
    static constexpr int kBootHeaderParent = kBootHeaderId;

    // A new scan: items, boot items, parent links, headers, counts and progress go, the generation
    // moves on and the state is scanning. The categories' accelerate states stay.
    void BeginScan();
    int Generation() const { return m_nGeneration; }

    // ---- items ------------------------------------------------------------------------------------
    // Stores a copy; the current item name becomes its name. Returns the stored copy.
    const OptimiseItemRecord& AddItem(const OptimiseItemRecord& item);
    // Keeps the run item and stores the item built from it; the current item name stays.
    const OptimiseItemRecord& AddBootItem(const RunItemRecord& runItem);
    // The boot row's item: integer 0 = 1, optimisable = the start state, id = the run item's id,
    // parent = the boot header, level 3, the display name.
    static OptimiseItemRecord BuildBootItem(const RunItemRecord& runItem);
    // The first boot item of this scan whose id is nItemId, or null.
    const RunItemRecord* FindBootItem(int nItemId) const;
    size_t ItemCount() const { return m_items.size(); }
    // The item received last, or null.
    const OptimiseItemRecord* LastItem() const { return m_items.empty() ? nullptr : &m_items.back(); }
    // Level-3 items that can be optimised.
    int CountOptimisable() const;
    // floor(n x 1.5), 99 from 100 on.
    static int ScanProgressFor(size_t nItems);

    // ---- parents and headers -----------------------------------------------------------------------
    // Records id -> parent and returns the topmost ancestor (id itself for a top-level item);
    // kNoTop when the links come back to an id already passed (a cycle or a self-parent).
    int RegisterParent(int nId, int nParentId);
    // A header row of the tree, in row order; returns its index.
    int AddHeader(int nId);
    // Index of the header among the tree's headers, -1 for none.
    int HeaderIndex(int nId) const;
    // The header's category state slot, or -1 past the four the page keeps.
    static int CategorySlot(int nHeaderIndex) { return nHeaderIndex >= 0 && nHeaderIndex < kCategoryCount ? nHeaderIndex : -1; }

    // ---- categories and gains ----------------------------------------------------------------------
    void SetSelected(const INT32* pFlags);
    const INT32* Selected() const { return m_selected; }
    // r / 20.0 + 0.1 in single precision: 0.10 to 1.05.
    static float GainFor(int r);
    // "可提速%.2f %%" for a selected system, network or disk header, "可提速%.2f 秒" for a selected
    // boot header, else empty.
    static CString GainText(const CString& strHeaderName, const INT32* pSelected, float fGain);
    // The C library's draw of the original: the generator seeded with its next value plus the low
    // 32 bits of the time, then its next value modulo 20.
    static int DrawGainStep();

    // ---- texts -------------------------------------------------------------------------------------
    CString TipText() const;
    CString ResultText(int nSelectedRows) const;

    // ---- the page's state, changed on the window thread only ---------------------------------------
    int m_nState = kScanning;
    int m_nScanProgress = 0;
    int m_nAccelerateProgress = 0;
    int m_nAcceleratedCount = 0;  // rows accelerated with success since the scan started
    int m_nOptimisableCount = 0;  // at the last scan end or cancel
    CString m_strCurrentName;
    int m_categoryStates[kCategoryCount] = {0, 0, 0, 0};

private:
    int m_nGeneration = 0;
    std::vector<OptimiseItemRecord> m_items;
    std::vector<RunItemRecord> m_bootItems;
    std::unordered_map<int, int> m_parents;
    std::vector<int> m_headers;
    INT32 m_selected[kCategoryCount] = {0, 0, 0, 0};
};
