#pragma once
// What the vulnerability repair page knows between two messages, without any control: its state,
// the patches the scan reported, the group and selection figures, the running repair with its
// counts, and the fence that separates a stopped engine job from the next one. The page feeds it
// the engine's records and the user's choices and draws what it answers (CLeakRepairTexts).
//
// The fence: a stopped job may still have records in the page's queue or in the relay's batch. Each
// time the page stops the engine it pushes a fence record (code 0, our tag and a new serial) into
// its own queue; the relay hands it back as request 0 after everything the stopped job queued, and
// until the latest fence is back the page takes no engine record (codes 28 to 36).
#include <windows.h>

#include <vector>

#include "face/source/LeakRepairTexts.h"
#include "interfaces/LeakRepair.h"

// The payload of a fence record. A request 0 without this tag (an engine type above 8) is no fence.
struct LeakFenceRecord
{
    BYTE tag[16];
    INT32 nSerial;
};

class CLeakRepairSession
{
public:
    enum State
    {
        kScanning = 0,
        kScanned = 1,
        kRepairing = 2,
        kRepaired = 3,
    };

    // What a patch's end, installed or failed, did to the repair.
    enum class InstallStep
    {
        kIgnored,    // not a patch of the current repair, already ended, or no repair running
        kCounted,    // one more installed or failed
        kCompleted,  // the last one: state 3, the engine's job is to be ended
    };

    State GetState() const { return m_state; }
    void SetState(State state) { m_state = state; }

    // ---- scan -----------------------------------------------------------------------------------
    // Both percentages, every count and size, the scan total and the repair figures to 0; the
    // patch list and the repair list emptied. The state and the fence stay.
    void ResetCounters();
    void SetScanTotal(INT32 nTotal) { m_nScanTotal = nTotal; }
    // Stores a copy of the patch and makes it the current name. True when it gets a row (it is
    // missing): a high-risk patch (severity 3 or more) counts as high risk and selected, any other
    // as optional.
    bool AddPatch(const LeakRepairItem& item);
    // The scan ended: state 1, scan percentage 0.
    void FinishScan();
    const std::vector<LeakRepairItem>& Patches() const { return m_vecPatches; }
    // The first stored patch with that id, null when none.
    const LeakRepairItem* FindPatch(INT32 nId) const;
    static bool IsHighRisk(const LeakRepairItem& item) { return item.severity >= 3; }

    // ---- selection ------------------------------------------------------------------------------
    // Selected count and size from the ids of the ticked patch rows (each the first patch with the
    // id); ids no patch has are skipped.
    void Reselect(const std::vector<INT32>& vecCheckedIds);

    // ---- cancel ---------------------------------------------------------------------------------
    // The scan-cancel prompt answered: 1 stops the scan (percentages 0, state 1); 0 and no answer
    // keep the state, which a scan end served during the prompt may already have moved on.
    void OnCancelScanAnswer(int nAnswer);
    // A running repair cancelled: percentages 0, state 1.
    void CancelRepair();

    // ---- repair ---------------------------------------------------------------------------------
    // A repair of these ids (in row order): percentages 0, state 2, the repair total, downloaded
    // and installed counts and the all-downloaded flag start afresh. False when there is no id.
    bool BeginRepair(const std::vector<INT32>& vecIds);
    const std::vector<INT32>& RepairList() const { return m_vecRepairIds; }
    bool IsInRepair(INT32 nId) const;
    // A patch downloaded; counted (true) only in state 2, for an id of the current repair, once.
    // The count reaching the repair total sets the all-downloaded flag. The repair percentage
    // follows the downloads and installs, each half of a patch's share.
    bool OnDownloaded(INT32 nId);
    // A patch installed; counted under the same rule. A patch ends once, installed or failed, and
    // the repair ends (state 3) when installed plus failed reaches the repair total: a patch that
    // failed is never installed, and counting installs alone would leave the repair running for ever.
    InstallStep OnInstalled(INT32 nId);
    // A patch the engine reported failed, under the same rule.
    InstallStep OnFailed(INT32 nId);

    // ---- fence ----------------------------------------------------------------------------------
    // A new fence: the record to push into the page's queue. Engine records are refused from now
    // until this fence (not an earlier one) comes back.
    LeakRepairMessage BeginFence();
    bool IsFencePending() const { return m_bFencePending; }
    // A request 0 came back with this payload: true when it is the latest fence (engine records are
    // taken again); an earlier fence or a foreign record changes nothing.
    bool OnFenceReturned(const void* pPayload);
    // Whether a request of this code is to be handled now.
    bool TakesRequest(int nCode) const;
    static bool IsFence(const void* pPayload);

    // ---- figures --------------------------------------------------------------------------------
    int ScanPercent() const { return m_nScanPercent; }
    int RepairPercent() const { return m_nRepairPercent; }
    // The progress bar: the scan percentage while scanning, the repair percentage while repairing,
    // else 0.
    int ProgressValue() const;
    int HighRiskCount() const { return m_nHighRiskCount; }
    int OptionalCount() const { return m_nOptionalCount; }
    int SelectedCount() const { return m_nSelectedCount; }
    INT64 SelectedSize() const { return m_nSelectedSize; }
    INT64 HighRiskSize() const { return m_nHighRiskSize; }
    INT32 ScanTotal() const { return m_nScanTotal; }
    int RepairTotal() const { return static_cast<int>(m_vecRepairIds.size()); }
    int DownloadedCount() const { return m_nDownloadedCount; }
    int InstalledCount() const { return m_nInstalledCount; }
    int FailedCount() const { return static_cast<int>(m_vecFailedIds.size()); }
    bool AllDownloaded() const { return m_bAllDownloaded; }
    LeakStatusFigures StatusFigures() const;

private:
    static bool CountOnce(std::vector<INT32>& vecCounted, INT32 nId);
    // The patch's end goes into vecEnded, when it is one of the running repair not yet ended.
    InstallStep EndPatch(std::vector<INT32>& vecEnded, INT32 nId);
    void UpdateRepairPercent();

    State m_state = kScanning;
    bool m_bAllDownloaded = false;
    int m_nScanPercent = 0;
    int m_nRepairPercent = 0;
    std::vector<LeakRepairItem> m_vecPatches;
    int m_nHighRiskCount = 0;
    int m_nOptionalCount = 0;
    int m_nSelectedCount = 0;
    INT64 m_nSelectedSize = 0;
    INT64 m_nHighRiskSize = 0;
    INT32 m_nScanTotal = 0;
    CString m_strCurrentName;
    std::vector<INT32> m_vecRepairIds;
    std::vector<INT32> m_vecDownloadedIds;
    std::vector<INT32> m_vecInstalledIds;
    std::vector<INT32> m_vecFailedIds;
    int m_nDownloadedCount = 0;
    int m_nInstalledCount = 0;
    INT32 m_nFenceSerial = 0;
    bool m_bFencePending = false;
};
