/*
 * Holds the vulnerability page's scan and repair figures and its fence over the relay queue.
 * During a scan AddPatch collects patches and counts the missing ones, high-risk ones preselected;
 * FinishScan, a confirmed scan cancel and CancelRepair return to kScanned. BeginRepair fixes the
 * ids to repair, and OnDownloaded, OnInstalled and OnFailed count each id once until every id has
 * installed or failed, which makes the state kRepaired. BeginFence makes a marker record queued
 * behind the engine's; while it is out, TakesRequest turns away engine codes, and only the fence
 * with the latest serial ends that.
 */
#include "face/source/LeakRepairSession.h"

#include <algorithm>
#include <cstring>

namespace {

// Sixteen bytes no engine record starts with: an id, a count or a patch record begins with small
// integers.
const BYTE kFenceTag[16] = {'M', 'V', 'L', 'e', 'a', 'k', 'P', 'a', 'g', 'e', 'F', 'e', 'n', 'c', 'e', 0xA5};

// Codes from kLeakRequestScanTotal to kLeakRequestInstalled inclusive are the ones a pending fence
// holds back.
bool IsEngineCode(int nCode) { return nCode >= kLeakRequestScanTotal && nCode <= kLeakRequestInstalled; }

bool Contains(const std::vector<INT32>& vecIds, INT32 nId)
{
    return std::find(vecIds.begin(), vecIds.end(), nId) != vecIds.end();
}

}  // namespace

// Leaves the state, the current name and the fence fields as they are.
void CLeakRepairSession::ResetCounters()
{
    m_nScanPercent = 0;
    m_nRepairPercent = 0;
    m_nHighRiskCount = 0;
    m_nOptionalCount = 0;
    m_nSelectedCount = 0;
    m_nSelectedSize = 0;
    m_nHighRiskSize = 0;
    m_nScanTotal = 0;
    m_vecRepairIds.clear();
    m_vecDownloadedIds.clear();
    m_vecInstalledIds.clear();
    m_vecFailedIds.clear();
    m_nDownloadedCount = 0;
    m_nInstalledCount = 0;
    m_bAllDownloaded = false;
    m_vecPatches.clear();
}

bool CLeakRepairSession::AddPatch(const LeakRepairItem& item)
{
    m_vecPatches.push_back(item);
    m_strCurrentName = CLeakRepairTexts::FieldText(item.title, ARRAYSIZE(item.title));
    // The engine's total is a signed word; the page divides it as an unsigned one.
    m_nScanPercent = CLeakRepairTexts::Percent(m_vecPatches.size(), static_cast<UINT32>(m_nScanTotal));
    // Only a missing patch is counted, and only then does the call return true.
    if (!item.missing)
        return false;
    // A size the engine sent as negative counts as nothing.
    INT64 nSize = item.downloadSize > 0 ? item.downloadSize : 0;
    // A high-risk patch is selected from the start, so it adds to both the high-risk and the
    // selected figures; any other only raises the optional count.
    if (IsHighRisk(item))
    {
        ++m_nHighRiskCount;
        ++m_nSelectedCount;
        m_nHighRiskSize += nSize;
        m_nSelectedSize += nSize;
    }
    else
    {
        ++m_nOptionalCount;
    }
    return true;
}

void CLeakRepairSession::FinishScan()
{
    m_state = kScanned;
    m_nScanPercent = 0;
}

const LeakRepairItem* CLeakRepairSession::FindPatch(INT32 nId) const
{
    for (const LeakRepairItem& item : m_vecPatches)
    {
        if (item.patchId == nId)
            return &item;
    }
    return nullptr;
}

void CLeakRepairSession::Reselect(const std::vector<INT32>& vecCheckedIds)
{
    m_nSelectedCount = 0;
    m_nSelectedSize = 0;
    for (INT32 nId : vecCheckedIds)
    {
        const LeakRepairItem* pItem = FindPatch(nId);
        // Ids with no scanned patch are skipped.
        if (!pItem)
            continue;
        ++m_nSelectedCount;
        m_nSelectedSize += pItem->downloadSize > 0 ? pItem->downloadSize : 0;
    }
}

void CLeakRepairSession::OnCancelScanAnswer(int nAnswer)
{
    // Only the answer 1 cancels; any other answer leaves the session as it is.
    if (nAnswer != 1)
        return;
    m_nScanPercent = 0;
    m_nRepairPercent = 0;
    m_state = kScanned;
}

void CLeakRepairSession::CancelRepair()
{
    m_nScanPercent = 0;
    m_nRepairPercent = 0;
    m_state = kScanned;
}

bool CLeakRepairSession::BeginRepair(const std::vector<INT32>& vecIds)
{
    m_nScanPercent = 0;
    m_nRepairPercent = 0;
    m_state = kRepairing;
    m_vecRepairIds = vecIds;
    m_vecDownloadedIds.clear();
    m_vecInstalledIds.clear();
    m_vecFailedIds.clear();
    m_nDownloadedCount = 0;
    m_nInstalledCount = 0;
    m_bAllDownloaded = false;
    // The download and install records start over before the list is checked, and the result tells
    // whether it holds any id.
    return !m_vecRepairIds.empty();
}

bool CLeakRepairSession::IsInRepair(INT32 nId) const
{
    return std::find(m_vecRepairIds.begin(), m_vecRepairIds.end(), nId) != m_vecRepairIds.end();
}

bool CLeakRepairSession::CountOnce(std::vector<INT32>& vecCounted, INT32 nId)
{
    if (std::find(vecCounted.begin(), vecCounted.end(), nId) != vecCounted.end())
        return false;
    vecCounted.push_back(nId);
    return true;
}

bool CLeakRepairSession::OnDownloaded(INT32 nId)
{
    // A report outside a repair, for an id not being repaired, or for an id already counted
    // changes nothing.
    if (m_state != kRepairing || !IsInRepair(nId) || !CountOnce(m_vecDownloadedIds, nId))
        return false;
    ++m_nDownloadedCount;
    if (m_nDownloadedCount == RepairTotal())
        m_bAllDownloaded = true;
    UpdateRepairPercent();
    return true;
}

CLeakRepairSession::InstallStep CLeakRepairSession::EndPatch(std::vector<INT32>& vecEnded, INT32 nId)
{
    if (m_state != kRepairing || !IsInRepair(nId))
        return InstallStep::kIgnored;
    // A patch ends once: a second report for it, as installed or as failed, is ignored.
    if (Contains(m_vecInstalledIds, nId) || Contains(m_vecFailedIds, nId))
        return InstallStep::kIgnored;
    vecEnded.push_back(nId);
    // The installed count is read back from its list, so a failure leaves it unchanged.
    m_nInstalledCount = static_cast<int>(m_vecInstalledIds.size());
    UpdateRepairPercent();
    // Three patches with two installed and one failed complete the repair.
    if (m_nInstalledCount + FailedCount() != RepairTotal())
        return InstallStep::kCounted;
    m_state = kRepaired;
    return InstallStep::kCompleted;
}

CLeakRepairSession::InstallStep CLeakRepairSession::OnInstalled(INT32 nId) { return EndPatch(m_vecInstalledIds, nId); }

CLeakRepairSession::InstallStep CLeakRepairSession::OnFailed(INT32 nId) { return EndPatch(m_vecFailedIds, nId); }

// Four patches, all downloaded and two installed, give Percent(6, 8).
void CLeakRepairSession::UpdateRepairPercent()
{
    // Each patch is downloaded, then installed: half of its share each.
    m_nRepairPercent = CLeakRepairTexts::Percent(static_cast<UINT64>(m_nDownloadedCount) + m_nInstalledCount,
                                                 2 * static_cast<UINT64>(RepairTotal()));
}

LeakRepairMessage CLeakRepairSession::BeginFence()
{
    LeakRepairMessage message;
    // Zeroing first leaves every payload byte beyond the record at zero.
    std::memset(&message, 0, sizeof(message));
    message.code = kLeakRequestQueued;
    LeakFenceRecord record;
    std::memcpy(record.tag, kFenceTag, sizeof(record.tag));
    // Each fence gets a new serial, so an earlier fence coming back does not end the latest one.
    record.nSerial = ++m_nFenceSerial;
    std::memcpy(message.payload, &record, sizeof(record));
    m_bFencePending = true;
    return message;
}

bool CLeakRepairSession::IsFence(const void* pPayload)
{
    // Only the tag is compared here; the serial is checked by OnFenceReturned.
    return pPayload && std::memcmp(static_cast<const LeakFenceRecord*>(pPayload)->tag, kFenceTag, sizeof(kFenceTag)) == 0;
}

bool CLeakRepairSession::OnFenceReturned(const void* pPayload)
{
    if (!m_bFencePending || !IsFence(pPayload))
        return false;
    LeakFenceRecord record;
    std::memcpy(&record, pPayload, sizeof(record));
    if (record.nSerial != m_nFenceSerial)
        return false;
    m_bFencePending = false;
    return true;
}

bool CLeakRepairSession::TakesRequest(int nCode) const
{
    // With no fence out every code is taken; with one out only codes outside the engine range are.
    return !(m_bFencePending && IsEngineCode(nCode));
}

int CLeakRepairSession::ProgressValue() const
{
    if (m_state == kScanning)
        return m_nScanPercent;
    if (m_state == kRepairing)
        return m_nRepairPercent;
    return 0;
}

LeakStatusFigures CLeakRepairSession::StatusFigures() const
{
    LeakStatusFigures figures;
    figures.nState = m_state;
    figures.strCurrentName = m_strCurrentName;
    figures.nHighRiskCount = m_nHighRiskCount;
    figures.nSelectedCount = m_nSelectedCount;
    figures.nSelectedSize = m_nSelectedSize;
    figures.nHighRiskSize = m_nHighRiskSize;
    figures.nRepairTotal = RepairTotal();
    figures.nDownloadedCount = m_nDownloadedCount;
    figures.nInstalledCount = m_nInstalledCount;
    figures.nFailedCount = FailedCount();
    figures.bAllDownloaded = m_bAllDownloaded;
    return figures;
}
