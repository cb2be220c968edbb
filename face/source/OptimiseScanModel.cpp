/*
 * Keeps the optimise page's scan data in plain containers: optimiser and boot items go into one
 * list that drives the counts and texts, and the run items are kept aside for lookup by id.
 * RegisterParent walks an id-to-parent map to find each item's top, AddHeader records header rows
 * whose index picks a category slot, and the text functions read the state fields the page sets.
 * BeginScan must run before a scan's items arrive.
 */
#include "face/source/OptimiseScanModel.h"

#include <cstdlib>
#include <ctime>
#include <unordered_set>

void COptimiseScanModel::BeginScan()
{
    // m_selected is not cleared either, so the chosen categories carry over into the next scan.
    ++m_nGeneration;
    m_items.clear();
    m_bootItems.clear();
    m_parents.clear();
    m_headers.clear();
    m_nState = kScanning;
    m_nScanProgress = 0;
    m_nAccelerateProgress = 0;
    m_nAcceleratedCount = 0;
    m_nOptimisableCount = 0;
    m_strCurrentName.Empty();
}

const OptimiseItemRecord& COptimiseScanModel::AddItem(const OptimiseItemRecord& item)
{
    // The returned reference points into m_items and stays valid only until the next push_back,
    // which may reallocate.
    m_items.push_back(item);
    m_strCurrentName = item.name;
    return m_items.back();
}

OptimiseItemRecord COptimiseScanModel::BuildBootItem(const RunItemRecord& runItem)
{
    OptimiseItemRecord item;
    item.n[0] = 1;
    item.n[OptimiseItemRecord::kOptimisable] = runItem.n[RunItemRecord::kState];
    item.n[2] = 0;
    item.n[OptimiseItemRecord::kId] = runItem.n[RunItemRecord::kId];
    item.n[OptimiseItemRecord::kParent] = kBootHeaderId;
    item.n[OptimiseItemRecord::kLevel] = 3;
    item.n[OptimiseItemRecord::kGain] = 0;
    item.n[7] = 0;
    CopyRecordText(item.name, runItem.s[RunItemRecord::kName]);
    return item;
}

const OptimiseItemRecord& COptimiseScanModel::AddBootItem(const RunItemRecord& runItem)
{
    m_bootItems.push_back(runItem);
    // A boot row leaves the current name as the last optimiser item set it.
    m_items.push_back(BuildBootItem(runItem));
    return m_items.back();
}

const RunItemRecord* COptimiseScanModel::FindBootItem(int nItemId) const
{
    for (const RunItemRecord& item : m_bootItems)
    {
        if (item.n[RunItemRecord::kId] == nItemId)
            return &item;
    }
    return nullptr;
}

int COptimiseScanModel::CountOptimisable() const
{
    int nCount = 0;
    for (const OptimiseItemRecord& item : m_items)
    {
        // Boot rows count too: they are level 3 with their start state as the optimisable flag.
        if (item.n[OptimiseItemRecord::kLevel] == 3 && item.n[OptimiseItemRecord::kOptimisable] != 0)
            ++nCount;
    }
    return nCount;
}

int COptimiseScanModel::ScanProgressFor(size_t nItems)
{
    // 67 × 1.5 = 100.5, so from 67 on the answer is 99; returning early also keeps a huge count
    // out of the int cast. Example: 10 items give 15 and 66 give 99.
    if (nItems >= 67)
        return 99;
    int nProgress = static_cast<int>(static_cast<double>(nItems) * 1.5);
    return nProgress >= 100 ? 99 : nProgress;
}

int COptimiseScanModel::RegisterParent(int nId, int nParentId)
{
    m_parents[nId] = nParentId;
    if (nParentId == 0)
        return nId;
    // The walk remembers every id it passes: links that come back to one of them have no top.
    std::unordered_set<int> passed{nId};
    int nTop = nId;
    // Example: with 3→1 and 1→0 already known, RegisterParent(5, 3) walks 3 and then 1 and returns
    // 1. With 3 unknown it records 3→0 and returns 3, and RegisterParent(2, 2) returns kNoTop at
    // once.
    for (int nCurrent = nParentId; nCurrent != 0;)
    {
        if (!passed.insert(nCurrent).second)
            return kNoTop;
        nTop = nCurrent;
        auto it = m_parents.find(nCurrent);
        if (it == m_parents.end())
        {
            m_parents.emplace(nCurrent, 0);
            break;
        }
        nCurrent = it->second;
    }
    return nTop;
}

int COptimiseScanModel::AddHeader(int nId)
{
    // Duplicates are allowed; HeaderIndex then finds the first one.
    m_headers.push_back(nId);
    return static_cast<int>(m_headers.size()) - 1;
}

int COptimiseScanModel::HeaderIndex(int nId) const
{
    for (size_t i = 0; i < m_headers.size(); ++i)
    {
        if (m_headers[i] == nId)
            return static_cast<int>(i);
    }
    return -1;
}

void COptimiseScanModel::SetSelected(const INT32* pFlags)
{
    for (int i = 0; i < kCategoryCount; ++i)
        m_selected[i] = pFlags[i];
}

float COptimiseScanModel::GainFor(int r)
{
    return static_cast<float>(r) / 20.0f + 0.1f;
}

int COptimiseScanModel::DrawGainStep()
{
    time_t now = time(nullptr);
    // A negative time counts as 0; rand() is never negative, so the result lies in 0 to 19, the
    // input range of GainFor.
    if (now < 0)
        now = 0;
    srand(static_cast<unsigned>(rand()) + static_cast<unsigned>(static_cast<unsigned long long>(now) & 0xFFFFFFFFu));
    return rand() % 20;
}

CString COptimiseScanModel::GainText(const CString& strHeaderName, const INT32* pSelected, float fGain)
{
    CString strText;
    // Names must match exactly; slot 0 goes with the seconds form and slots 1 to 3 with the
    // percent form.
    if ((strHeaderName == L"系统加速" && pSelected[1]) || (strHeaderName == L"网络加速" && pSelected[2]) ||
        (strHeaderName == L"硬盘加速" && pSelected[3]))
        strText.Format(L"可提速%.2f %%", static_cast<double>(fGain));
    else if (strHeaderName == L"开机加速" && pSelected[0])
        strText.Format(L"可提速%.2f 秒", static_cast<double>(fGain));
    return strText;
}

CString COptimiseScanModel::TipText() const
{
    CString strText;
    switch (m_nState)
    {
    // While scanning, the count is recomputed from the items; after that the stored
    // m_nOptimisableCount is shown, and kAccelerated or any other value takes the default.
    case kScanning:
        strText.Format(L"扫描中，发现%d个优化项", CountOptimisable());
        break;
    case kScanned:
        strText.Format(L"扫描完成，共发现%d个可加速项", m_nOptimisableCount);
        break;
    case kAccelerating:
        strText = L"正在一键加速中...";
        break;
    default:
        strText.Format(L"优化完成，已加速%d项", m_nAcceleratedCount);
        break;
    }
    return strText;
}

CString COptimiseScanModel::ResultText(int nSelectedRows) const
{
    CString strText;
    switch (m_nState)
    {
    // nSelectedRows is read only in the scanned state; the scanning and accelerating lines show
    // m_strCurrentName, which AddItem sets and AddBootItem leaves unchanged.
    case kScanning:
        strText = L"正在扫描：" + m_strCurrentName;
        break;
    case kScanned:
        strText.Format(L"已选%d项进行加速", nSelectedRows);
        break;
    case kAccelerating:
        strText = L"正在加速：" + m_strCurrentName;
        break;
    default:
        strText = L"已优化项目可以在优化历史中恢复，建议您定期进行优化加速";
        break;
    }
    return strText;
}
