// What the vulnerability page decides from the engine's records and the user's choices: counts and
// selection, the cancel answers, the counting of a repair and the fence that keeps a stopped job's
// records out of the next one.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "face/source/LeakRepairSession.h"
#include "interfaces/WorkerMessage.h"

namespace {

constexpr INT64 kMb = 1048576;

std::wstring W(const CString& s) { return std::wstring(s.GetString(), s.GetLength()); }

LeakRepairItem Patch(INT32 nId, int nSeverity, INT32 nSize, INT32 nMissing = 1)
{
    LeakRepairItem item;
    std::memset(&item, 0, sizeof(item));
    item.patchId = nId;
    item.severity = nSeverity;
    item.downloadSize = nSize;
    item.missing = nMissing;
    swprintf(item.title, 256, L"补丁%d", nId);
    return item;
}

// A scanned session: two high-risk patches of 1 MB, one optional of 300 KB, one not missing.
CLeakRepairSession Scanned()
{
    CLeakRepairSession session;
    session.SetScanTotal(4);
    session.AddPatch(Patch(11, 4, kMb));
    session.AddPatch(Patch(12, 3, kMb));
    session.AddPatch(Patch(21, 2, 300 * 1024));
    session.AddPatch(Patch(31, 4, kMb, 0));
    session.FinishScan();
    return session;
}

TEST(LeakRepairSession, ScanCountsGroupsAndSelection)
{
    CLeakRepairSession session;
    session.SetScanTotal(4);
    EXPECT_TRUE(session.AddPatch(Patch(11, 4, kMb)));
    EXPECT_EQ(session.ScanPercent(), 25);
    EXPECT_EQ(session.ProgressValue(), 25);
    EXPECT_TRUE(session.AddPatch(Patch(12, 3, kMb)));
    EXPECT_TRUE(session.AddPatch(Patch(21, 2, 300 * 1024)));
    // Not missing: stored (the percentage counts it), no row, no count.
    EXPECT_FALSE(session.AddPatch(Patch(31, 4, kMb, 0)));
    EXPECT_EQ(session.ScanPercent(), 100);
    EXPECT_EQ(session.HighRiskCount(), 2);
    EXPECT_EQ(session.OptionalCount(), 1);
    EXPECT_EQ(session.SelectedCount(), 2);
    EXPECT_EQ(session.SelectedSize(), 2 * kMb);
    EXPECT_EQ(session.HighRiskSize(), 2 * kMb);
    EXPECT_EQ(session.Patches().size(), 4u);
    EXPECT_EQ(W(session.StatusFigures().strCurrentName), L"补丁31");

    session.FinishScan();
    EXPECT_EQ(session.GetState(), CLeakRepairSession::kScanned);
    EXPECT_EQ(session.ScanPercent(), 0);
    EXPECT_EQ(session.ProgressValue(), 0);
}

TEST(LeakRepairSession, NoScanTotalKeepsTheScanAtZero)
{
    CLeakRepairSession session;
    session.AddPatch(Patch(1, 4, 10));
    session.AddPatch(Patch(2, 4, 10));
    EXPECT_EQ(session.ScanPercent(), 0);
}

TEST(LeakRepairSession, SelectionCountsEachTickedPatchOnce)
{
    CLeakRepairSession session = Scanned();
    // A group click: every ticked row of both groups, each once, whichever group was clicked.
    session.Reselect({11, 12, 21});
    EXPECT_EQ(session.SelectedCount(), 3);
    EXPECT_EQ(session.SelectedSize(), 2 * kMb + 300 * 1024);
    // The high-risk ones unticked: 300 KB, still shown in MB since 2 MB of high risk were found.
    session.Reselect({21});
    EXPECT_EQ(W(CLeakRepairTexts::ResultText(session.StatusFigures())), L"共选择1个补丁，共需下载0.29MB");
    // An id no patch has counts nothing.
    session.Reselect({99});
    EXPECT_EQ(session.SelectedCount(), 0);
}

TEST(LeakRepairSession, CancelAnswersKeepAScanThatEndedDuringThePrompt)
{
    struct Case
    {
        const char* pszCase;
        bool bScanEndedDuringPrompt;
        int nAnswer;
        CLeakRepairSession::State stateAfter;
    };
    const Case cases[] = {
        {"confirmed", false, 1, CLeakRepairSession::kScanned},
        {"declined", false, 0, CLeakRepairSession::kScanning},
        {"closed", false, -1, CLeakRepairSession::kScanning},
        // The scan ended while the prompt was open: declining must not bring back "scanning",
        // which no engine record would ever end.
        {"declined after the end", true, 0, CLeakRepairSession::kScanned},
        {"closed after the end", true, -1, CLeakRepairSession::kScanned},
        {"confirmed after the end", true, 1, CLeakRepairSession::kScanned},
    };
    for (const Case& c : cases)
    {
        CLeakRepairSession session;
        session.SetScanTotal(2);
        session.AddPatch(Patch(1, 4, 10));
        if (c.bScanEndedDuringPrompt)
            session.FinishScan();
        session.OnCancelScanAnswer(c.nAnswer);
        EXPECT_EQ(session.GetState(), c.stateAfter) << c.pszCase;
        if (c.nAnswer == 1)
            EXPECT_EQ(session.ProgressValue(), 0) << c.pszCase;
    }
}

TEST(LeakRepairSession, RepairCountsOnlyItsOwnIdsOnce)
{
    CLeakRepairSession session = Scanned();
    ASSERT_TRUE(session.BeginRepair({11, 12}));
    EXPECT_EQ(session.GetState(), CLeakRepairSession::kRepairing);
    EXPECT_EQ(session.RepairTotal(), 2);

    // Ids of no row and repeated ids are not counted.
    EXPECT_FALSE(session.OnDownloaded(99));
    EXPECT_TRUE(session.OnDownloaded(11));
    EXPECT_FALSE(session.OnDownloaded(11));
    EXPECT_EQ(session.DownloadedCount(), 1);
    EXPECT_FALSE(session.AllDownloaded());
    EXPECT_TRUE(session.OnDownloaded(12));
    EXPECT_TRUE(session.AllDownloaded());
    EXPECT_EQ(session.ProgressValue(), 50);

    EXPECT_EQ(session.OnInstalled(99), CLeakRepairSession::InstallStep::kIgnored);
    EXPECT_EQ(session.OnInstalled(21), CLeakRepairSession::InstallStep::kIgnored);
    EXPECT_EQ(session.OnInstalled(11), CLeakRepairSession::InstallStep::kCounted);
    EXPECT_EQ(session.OnInstalled(11), CLeakRepairSession::InstallStep::kIgnored);
    EXPECT_EQ(session.InstalledCount(), 1);
    EXPECT_EQ(session.GetState(), CLeakRepairSession::kRepairing);
    EXPECT_EQ(session.OnInstalled(12), CLeakRepairSession::InstallStep::kCompleted);
    EXPECT_EQ(session.GetState(), CLeakRepairSession::kRepaired);
    EXPECT_EQ(session.InstalledCount(), 2);
}

// A failed patch is never installed: the repair ends when installed plus failed reaches its total.
TEST(LeakRepairSession, FailedPatchesEndTheRepairWithTheInstalledOnes)
{
    CLeakRepairSession session = Scanned();
    // Outside a repair a failure changes nothing.
    EXPECT_EQ(session.OnFailed(11), CLeakRepairSession::InstallStep::kIgnored);
    EXPECT_EQ(session.FailedCount(), 0);
    EXPECT_EQ(session.GetState(), CLeakRepairSession::kScanned);

    ASSERT_TRUE(session.BeginRepair({11, 12, 21}));
    EXPECT_EQ(session.OnFailed(99), CLeakRepairSession::InstallStep::kIgnored);
    EXPECT_EQ(session.OnFailed(11), CLeakRepairSession::InstallStep::kCounted);
    // A patch ends once, whichever report comes again.
    EXPECT_EQ(session.OnFailed(11), CLeakRepairSession::InstallStep::kIgnored);
    EXPECT_EQ(session.OnInstalled(11), CLeakRepairSession::InstallStep::kIgnored);
    EXPECT_EQ(session.OnInstalled(12), CLeakRepairSession::InstallStep::kCounted);
    EXPECT_EQ(session.OnFailed(12), CLeakRepairSession::InstallStep::kIgnored);
    EXPECT_EQ(session.GetState(), CLeakRepairSession::kRepairing);
    EXPECT_EQ(session.OnFailed(21), CLeakRepairSession::InstallStep::kCompleted);
    EXPECT_EQ(session.GetState(), CLeakRepairSession::kRepaired);
    EXPECT_EQ(session.InstalledCount(), 1);
    EXPECT_EQ(session.FailedCount(), 2);
    EXPECT_EQ(W(CLeakRepairTexts::ResultText(session.StatusFigures())), L"已修复1项，2项修复失败");

    // The next repair counts its own failures only.
    ASSERT_TRUE(session.BeginRepair({11}));
    EXPECT_EQ(session.FailedCount(), 0);
    EXPECT_EQ(session.OnFailed(11), CLeakRepairSession::InstallStep::kCompleted);
}

TEST(LeakRepairSession, EmptyRepairStaysRepairingWithoutEngine)
{
    CLeakRepairSession session = Scanned();
    EXPECT_FALSE(session.BeginRepair({}));
    EXPECT_EQ(session.GetState(), CLeakRepairSession::kRepairing);
    EXPECT_EQ(session.RepairTotal(), 0);
}

TEST(LeakRepairSession, CancelledRepairLeavesNoStaleCounts)
{
    CLeakRepairSession session = Scanned();
    ASSERT_TRUE(session.BeginRepair({11, 12}));
    session.OnDownloaded(11);
    session.OnDownloaded(12);
    session.OnInstalled(11);
    session.CancelRepair();
    EXPECT_EQ(session.GetState(), CLeakRepairSession::kScanned);
    // Installs reported after the cancel do not count: state 1 takes none.
    EXPECT_EQ(session.OnInstalled(12), CLeakRepairSession::InstallStep::kIgnored);
    EXPECT_EQ(session.GetState(), CLeakRepairSession::kScanned);

    // A new repair of one patch starts afresh: one late install of the old repair cannot finish it,
    // and its own install is needed.
    ASSERT_TRUE(session.BeginRepair({21}));
    EXPECT_EQ(session.InstalledCount(), 0);
    EXPECT_EQ(session.DownloadedCount(), 0);
    EXPECT_FALSE(session.AllDownloaded());
    EXPECT_EQ(session.OnInstalled(12), CLeakRepairSession::InstallStep::kIgnored);
    EXPECT_EQ(session.GetState(), CLeakRepairSession::kRepairing);
    EXPECT_EQ(W(CLeakRepairTexts::ResultText(session.StatusFigures())), L"正在下载第0个补丁（共1个）");
    EXPECT_EQ(session.OnInstalled(21), CLeakRepairSession::InstallStep::kCompleted);
}

TEST(LeakRepairSession, FenceHoldsEngineRecordsUntilTheLatestComesBack)
{
    CLeakRepairSession session;
    const int kEngineCodes[] = {kLeakRequestScanTotal, kLeakRequestScanItem, kLeakRequestScanDone,
                                kLeakRequestDownloadStart, kLeakRequestDownloadProgress, kLeakRequestDownloaded,
                                kLeakRequestFailed, kLeakRequestRebootNeeded, kLeakRequestInstalled};
    EXPECT_TRUE(session.TakesRequest(kLeakRequestQueued));
    EXPECT_TRUE(session.TakesRequest(kRequestLeakScan));
    for (int nCode : kEngineCodes)
        EXPECT_TRUE(session.TakesRequest(nCode)) << nCode;

    LeakRepairMessage first = session.BeginFence();
    LeakRepairMessage second = session.BeginFence();
    EXPECT_EQ(first.code, kLeakRequestQueued);
    EXPECT_TRUE(session.IsFencePending());
    for (int nCode : kEngineCodes)
        EXPECT_FALSE(session.TakesRequest(nCode)) << nCode;
    EXPECT_TRUE(session.TakesRequest(kRequestLeakScan));

    // An engine record of a type above 8 also arrives as code 0: without our tag it is no fence.
    BYTE foreign[kLeakRepairPayloadSize] = {};
    *reinterpret_cast<INT32*>(foreign) = 9;
    EXPECT_FALSE(session.OnFenceReturned(foreign));
    EXPECT_FALSE(session.OnFenceReturned(nullptr));
    // The earlier fence is behind the first stop only: the second stop's records may follow it.
    EXPECT_FALSE(session.OnFenceReturned(first.payload));
    EXPECT_TRUE(session.IsFencePending());
    EXPECT_TRUE(session.OnFenceReturned(second.payload));
    EXPECT_FALSE(session.IsFencePending());
    EXPECT_TRUE(session.TakesRequest(kLeakRequestScanItem));
    // A fence that comes back twice changes nothing.
    EXPECT_FALSE(session.OnFenceReturned(second.payload));
}

}  // namespace
