// What a check-up run keeps of the engines' reports: each asked-for item once, nothing unasked,
// the findings each stage stores and the repair thread's copies of them.
#include <gtest/gtest.h>

#include <cwchar>
#include <vector>

#include "face/source/CheckupFindings.h"

namespace {

// A zeroed scan request where the id is the only field these tests vary.
TrashCleanItem JunkItem(INT32 nId)
{
    TrashCleanItem item = {};
    item.itemId = nId;
    return item;
}

// A report for item nId with a non-zero size and file count.
TrashCleanEventData JunkReport(INT32 nId)
{
    TrashCleanEventData data = {};
    data.itemId = nId;
    data.sizeBytes = 4096;
    data.fileCount = 1;
    return data;
}

OptimiseItemRecord OptimiseRecord(int nLevel, int nOptimisable, int nId, const wchar_t* pszName)
{
    OptimiseItemRecord item;
    item.n[OptimiseItemRecord::kLevel] = nLevel;
    item.n[OptimiseItemRecord::kOptimisable] = nOptimisable;
    item.n[OptimiseItemRecord::kId] = nId;
    item.name = pszName;
    return item;
}

TEST(CheckupFindings, JunkCountsEachAskedItemOnce)
{
    CCheckupFindings findings;
    // The returned list echoes the request, duplicates included, while Examined counts distinct
    // ids: {5, 7, 5} gives three entries but two examined.
    const std::vector<INT32> vecAsked = findings.AskJunkScan({JunkItem(5), JunkItem(7), JunkItem(5)});
    EXPECT_EQ((std::vector<INT32>{5, 7, 5}), vecAsked);
    EXPECT_EQ(2, findings.Examined());

    struct Report
    {
        INT32 nId;
        bool bTaken;
        bool bAllReported;
    };
    // Walked in order: 9 was never asked for, so it is refused; the first 5 is taken and its
    // repeat refused; 7 is the last outstanding id, so taking it makes AllJunkReported true.
    // JunkReported ends at 2.
    const Report kReports[] = {{9, false, false}, {5, true, false}, {5, false, false}, {7, true, true}};
    for (const Report& report : kReports)
    {
        SCOPED_TRACE(report.nId);
        EXPECT_EQ(report.bTaken, findings.TakeJunkReport(report.nId));
        EXPECT_EQ(report.bAllReported, findings.AllJunkReported());
    }
    EXPECT_EQ(2, findings.JunkReported());
}

TEST(CheckupFindings, CleanedItemsAreNotListedAgainUntilTheNextRun)
{
    CCheckupFindings findings;
    // Only the first mark of an id returns true.
    EXPECT_TRUE(findings.MarkCleaned(5));
    EXPECT_FALSE(findings.MarkCleaned(5));
    // A report for an id marked cleaned is refused, so only item 7 reaches Junk().
    EXPECT_FALSE(findings.StoreJunk(JunkReport(5)));
    EXPECT_TRUE(findings.StoreJunk(JunkReport(7)));
    ASSERT_EQ(1u, findings.Junk().size());
    EXPECT_EQ(7, findings.Junk()[0].itemId);

    // Reset begins a new run: the cleaned mark on 5 is gone and its report is stored again.
    findings.Reset();
    EXPECT_FALSE(findings.IsCleaned(5));
    EXPECT_TRUE(findings.StoreJunk(JunkReport(5)));
}

TEST(CheckupFindings, BootItemsThatStartAreNumberedFromOne)
{
    CCheckupFindings findings;
    const INT32 kStates[] = {0, 1, 0, 1};
    for (INT32 nState : kStates)
    {
        RunItemRecord item;
        item.n[RunItemRecord::kState] = nState;
        // Names use the received count before each add, giving item0 to item3; the two with state
        // 1 are item1 and item3.
        item.s[RunItemRecord::kName].Format(L"item%d", findings.BootReceived());
        EXPECT_EQ(nState != 0, findings.AddBootItem(item));
    }
    EXPECT_EQ(4, findings.BootReceived());
    ASSERT_EQ(2u, findings.Boot().size());
    // Stored items are numbered from one, so number 2 is the second started item, item3, and
    // number 3 does not exist.
    ASSERT_NE(nullptr, findings.BootItem(2));
    EXPECT_EQ(CString(L"item3"), findings.BootItem(2)->s[RunItemRecord::kName]);
    EXPECT_EQ(nullptr, findings.BootItem(3));
}

TEST(CheckupFindings, PatchesAreExaminedOnceAndOnlyMissingOnesKept)
{
    using Report = CCheckupFindings::PatchReport;
    struct Case
    {
        INT32 nPatchId;
        INT32 nMissing;
        Report expected;
    };
    // Id 0 is dropped; the first 3 with missing set is kept; the repeated 3 is dropped; 4 with
    // missing 0 reports present but is not kept. Only ids 3 and 4 count as examined, hence 2.
    const Case kCases[] = {
        {0, 1, Report::kDropped}, {3, 1, Report::kMissing}, {3, 1, Report::kDropped}, {4, 0, Report::kPresent}};
    CCheckupFindings findings;
    for (const Case& c : kCases)
    {
        LeakRepairItem item = {};
        item.patchId = c.nPatchId;
        item.missing = c.nMissing;
        // Texts that fill their fields are cut to end inside them.
        std::wmemset(item.title, L'x', ARRAYSIZE(item.title));
        EXPECT_EQ(c.expected, findings.AddPatch(item)) << c.nPatchId;
    }
    EXPECT_EQ(2, findings.Examined());
    ASSERT_EQ(1u, findings.Patches().size());
    // The title was filled to capacity with no terminator, so the stored copy must be exactly one
    // character shorter.
    const size_t nTitleChars = sizeof(LeakRepairItem::title) / sizeof(LeakRepairItem::title[0]);
    EXPECT_EQ(nTitleChars - 1, std::wcslen(findings.Patches()[0].title));
}

TEST(CheckupFindings, OnlyOptimisableSettingsWithANameAreFindings)
{
    struct Case
    {
        OptimiseItemRecord item;
        bool bStored;
    };
    // Rejected in turn: level 1, not optimisable, the boot header id, an empty name, and a second
    // id 5 whatever its name; only the first id 5 is stored.
    const Case kCases[] = {
        {OptimiseRecord(1, 1, 2, L"header"), false},
        {OptimiseRecord(3, 0, 3, L"fixed"), false},
        {OptimiseRecord(3, 1, kBootHeaderId, L"boot"), false},
        {OptimiseRecord(3, 1, 4, L""), false},
        {OptimiseRecord(3, 1, 5, L"setting"), true},
        {OptimiseRecord(3, 1, 5, L"again"), false},
    };
    CCheckupFindings findings;
    for (const Case& c : kCases)
        EXPECT_EQ(c.bStored, findings.AddOptimiseItem(c.item)) << CStringA(c.item.name).GetString();
    ASSERT_EQ(1u, findings.Optimise().size());
    EXPECT_EQ(CString(L"setting"), findings.Optimise()[0].name);
}

TEST(CheckupFindings, RepairRowsCopyTheFindingOfTheirNumber)
{
    CCheckupFindings findings;
    // The optimise finding's number is its id, 8; anomalies are numbered by position from one, so
    // anomalies[1] is number 2.
    findings.AddOptimiseItem(OptimiseRecord(3, 1, 8, L"setting"));
    SysRepairItemList anomalies(2);
    std::wcscpy(anomalies[1].name, L"second");
    findings.AddAnomalies(anomalies);

    struct Case
    {
        CheckupRepairRow::Kind kind;
        int nNumber;
        const wchar_t* pszName;  // null: no such finding
    };
    // Optimise is found by id 8 but not by 9. System numbers are one-based: 2 hits "second", while
    // 3 is past the end and 0 comes before the start. No boot items were stored, so boot number 1
    // fills nothing.
    const Case kCases[] = {
        {CheckupRepairRow::Kind::kOptimise, 8, L"setting"},
        {CheckupRepairRow::Kind::kOptimise, 9, nullptr},
        {CheckupRepairRow::Kind::kSystem, 2, L"second"},
        {CheckupRepairRow::Kind::kSystem, 3, nullptr},
        {CheckupRepairRow::Kind::kSystem, 0, nullptr},
        {CheckupRepairRow::Kind::kBoot, 1, nullptr},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.nNumber);
        CheckupRepairRow row;
        // On a mismatch, ASSERT stops the test before a row that was never filled is read.
        ASSERT_EQ(c.pszName != nullptr, findings.FillRepairRow(c.kind, c.nNumber, row));
        if (c.pszName)
        {
            EXPECT_EQ(CString(c.pszName), row.strName);
        }
    }
}

}  // namespace
