// What the one-click clean page decides from the engine's notifications and the user's choices:
// scan progress and rows, selection figures, the end of a clean, and runs that were stopped.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "face/source/CleanSession.h"

namespace {

constexpr INT64 kMb = 1048576;

TrashCleanType Type(int nId, const wchar_t* pszTitle)
{
    TrashCleanType t = {};
    t.categoryId = nId;
    wcsncpy(t.title, pszTitle, kTrashTitleChars - 1);
    return t;
}

TrashCleanItem Item(int nCategory, int nId, const wchar_t* pszName)
{
    TrashCleanItem i = {};
    i.categoryId = nCategory;
    i.itemId = nId;
    wcsncpy(i.name, pszName, kTrashNameChars - 1);
    return i;
}

TrashCleanEventData Scanned(int nSerial, int nCategory, int nItem, INT64 nBytes, INT64 nFiles)
{
    TrashCleanEventData d = {};
    d.runSerial = nSerial;
    d.categoryId = nCategory;
    d.itemId = nItem;
    d.sizeBytes = nBytes;
    d.fileCount = nFiles;
    return d;
}

TrashCleanEventData FileGone(int nSerial, const wchar_t* pszPath)
{
    TrashCleanEventData d = {};
    d.runSerial = nSerial;
    wcsncpy(d.path, pszPath, kTrashPathChars - 1);
    return d;
}

TrashCleanEventData Finished(int nSerial, INT64 nBytes = 0, INT64 nFiles = 0, int nSkipped = 0)
{
    TrashCleanEventData d = {};
    d.runSerial = nSerial;
    d.sizeBytes = nBytes;
    d.fileCount = nFiles;
    d.skippedCount = nSkipped;
    return d;
}

class CleanSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_session.SetCatalogue({Type(1, L"系统垃圾"), Type(2, L"上网垃圾"), Type(5, L"其他可清理文件")},
                               {Item(1, 101, L"用户临时文件"), Item(1, 102, L"系统日志文件"),
                                Item(2, 201, L"浏览器缓存"), Item(5, 501, L"缩略图缓存")});
    }
    // A scan of every item as serial nSerial, with the given results in item order.
    void Scan(int nSerial, const std::vector<TrashCleanEventData>& vecResults)
    {
        m_session.BeginScan(static_cast<int>(m_session.ScanIds().size()));
        m_session.SetScanSerial(nSerial);
        for (const TrashCleanEventData& d : vecResults)
            m_session.OnItemScanned(d);
    }
    void ScanFourItems(int nSerial = 1)
    {
        Scan(nSerial, {Scanned(nSerial, 1, 101, 3 * kMb, 3), Scanned(nSerial, 1, 102, 512, 1),
                       Scanned(nSerial, 2, 201, 2 * kMb, 4), Scanned(nSerial, 5, 501, kMb, 2)});
    }

    CCleanSession m_session;
};

TEST_F(CleanSessionTest, ScanCountsEveryItemAndEndsAtTheLast)
{
    m_session.BeginScan(4);
    m_session.SetScanSerial(1);
    struct Step
    {
        TrashCleanEventData data;
        int nPercent;
        bool bEnded;
        bool bRow;
    };
    const Step steps[] = {
        {Scanned(1, 1, 101, 3 * kMb, 3), 25, false, true},
        {Scanned(1, 1, 102, 0, 0), 50, false, false},    // nothing found: counted, no row
        {Scanned(1, 9, 201, kMb, 1), 75, false, false},  // a category the tree lacks
        {Scanned(1, 5, 501, kMb, 2), 0, true, true},     // the last: state 1, percentage back to 0
    };
    for (const Step& s : steps)
    {
        CCleanSession::ScanStep step = m_session.OnItemScanned(s.data);
        EXPECT_TRUE(step.bTaken);
        EXPECT_EQ(m_session.ScanPercent(), s.nPercent);
        EXPECT_EQ(step.bScanEnded, s.bEnded);
        EXPECT_EQ(step.nResult >= 0, s.bRow);
    }
    EXPECT_EQ(m_session.GetState(), CCleanSession::kScanned);
    EXPECT_EQ(m_session.ScannedCount(), 4);
}

TEST_F(CleanSessionTest, KnownCategoriesStartSelectedAndOthersNot)
{
    ScanFourItems();
    const CategoryStats* pSystem = m_session.FindStats(1);
    const CategoryStats* pOther = m_session.FindStats(5);
    ASSERT_TRUE(pSystem && pOther);
    EXPECT_EQ(pSystem->nFiles, 4);
    EXPECT_DOUBLE_EQ(pSystem->dSizeKb, 3072.5);
    EXPECT_DOUBLE_EQ(pSystem->dSelectedKb, 3072.5);
    EXPECT_EQ(pOther->nFiles, 2);
    EXPECT_DOUBLE_EQ(pOther->dSelectedKb, 0);
    EXPECT_EQ(pOther->nSelectedFiles, 0);
    EXPECT_EQ(m_session.SelectedFileTotal(), 8);
}

// Adding a truncated KB figure to the selection when a row is listed and an untruncated one
// when it is clicked, in a float: unticking and ticking again drifts, and the selection may exceed
// the total. One double figure per item, summed afresh, keeps both exact.
TEST_F(CleanSessionTest, SelectionFiguresStayExactAtTwentyGigabytes)
{
    std::vector<TrashCleanEventData> results;
    const INT64 kOdd = 7 * 1024 * kMb + 1023;  // 7 GB and 1,023 bytes: not a whole KB
    results.push_back(Scanned(1, 1, 101, kOdd, 1000));
    results.push_back(Scanned(1, 1, 102, kOdd, 1000));
    results.push_back(Scanned(1, 2, 201, 6 * 1024 * kMb + 511, 7));
    Scan(1, results);
    const CategoryStats* pSystem = m_session.FindStats(1);
    ASSERT_TRUE(pSystem);
    for (int round = 0; round < 50; ++round)
    {
        m_session.SetItemSelected(101, false);
        m_session.SetItemSelected(101, true);
    }
    EXPECT_EQ(pSystem->dSelectedKb, pSystem->dSizeKb);
    EXPECT_EQ(CCleanTexts::CategorySummary(pSystem->nFiles, pSystem->dSizeKb, pSystem->dSelectedKb).strMark,
              CString(L"14.00GB "));

    m_session.SetItemSelected(101, false);
    m_session.SetItemSelected(102, false);
    EXPECT_EQ(pSystem->dSelectedKb, 0.0);
    EXPECT_EQ(pSystem->nSelectedFiles, 0);
    EXPECT_EQ(CCleanTexts::CategorySummary(pSystem->nFiles, pSystem->dSizeKb, pSystem->dSelectedKb).strMark,
              CString(L"0.00MB "));

    m_session.SetCategorySelected(1, true);
    EXPECT_EQ(pSystem->dSelectedKb, pSystem->dSizeKb);
    m_session.SetCategorySelected(2, false);
    CleanStatusFigures figures = m_session.StatusFigures();
    EXPECT_LE(figures.dSelectedKb, figures.dTotalKb);
    EXPECT_EQ(figures.nSelectedFiles, 2000);
}

// A clean refused whenever the selection's truncated KB sum is 0 could never clean three ticked items
// of a few hundred bytes each: only the ids decide.
TEST_F(CleanSessionTest, TickedItemsBelowOneKilobyteCanBeCleaned)
{
    Scan(1, {Scanned(1, 1, 101, 300, 1), Scanned(1, 1, 102, 700, 2), Scanned(1, 2, 201, 1000, 1),
             Scanned(1, 5, 501, 0, 0)});
    EXPECT_TRUE(m_session.BeginClean({101, 102, 201}));
    EXPECT_EQ(m_session.GetState(), CCleanSession::kCleaning);
    EXPECT_FALSE(m_session.BeginClean({}));
    EXPECT_EQ(m_session.GetState(), CCleanSession::kCleaning);  // the page stays on, clean-now still shown
}

struct EndCase
{
    const char* pszName;
    int nFilesGone;            // type 9s of the clean
    bool bReport;              // the clean's type 6 arrives
    INT64 nRowCleanedEarlier;  // type 9s of an earlier row clean since the scan
    CCleanSession::State expected;
    int nPercent;  // clean percentage at the end
};

class CleanEndTest : public CleanSessionTest, public ::testing::WithParamInterface<EndCase>
{
};

// A clean that ended only when the type-9 count equals the selected file total would stay cleaning,
// with no button, for good after a skipped file, one gone before its turn or an earlier row clean.
TEST_P(CleanEndTest, TheCleanEndsAtTheSelectionOrAtItsOwnReport)
{
    const EndCase& c = GetParam();
    ScanFourItems();  // selected: 101 (3 files) + 102 (1) + 201 (4) = 8 files
    for (INT64 i = 0; i < c.nRowCleanedEarlier; ++i)
        m_session.OnFileCleaned(FileGone(7, L"C:\\row"));
    ASSERT_TRUE(m_session.BeginClean({101, 102, 201}));
    m_session.SetCleanSerial(9);
    int nEnds = 0;
    for (int i = 0; i < c.nFilesGone; ++i)
        nEnds += m_session.OnFileCleaned(FileGone(9, L"C:\\Temp\\f.tmp")) ? 1 : 0;
    bool bEnded = false;
    if (c.bReport)
    {
        EXPECT_TRUE(m_session.OnCleanFinished(Finished(9, 3 * kMb, c.nFilesGone), bEnded));
        nEnds += bEnded ? 1 : 0;
    }
    EXPECT_EQ(m_session.GetState(), c.expected);
    EXPECT_EQ(m_session.CleanPercent(), c.nPercent);
    EXPECT_LE(nEnds, 1);  // the engine's clean is stopped once
}

INSTANTIATE_TEST_SUITE_P(
    Ends, CleanEndTest,
    ::testing::Values(EndCase{"EveryFile", 8, false, 0, CCleanSession::kCleaned, 100},
                      EndCase{"EveryFileThenReport", 8, true, 0, CCleanSession::kCleaned, 100},
                      EndCase{"OneInUseThenReport", 7, true, 0, CCleanSession::kCleaned, 87},
                      EndCase{"OneInUseNoReportYet", 7, false, 0, CCleanSession::kCleaning, 87},
                      EndCase{"RowCleanedEarlier", 8, true, 3, CCleanSession::kCleaned, 100},
                      EndCase{"RowCleanedEarlierNoReport", 6, false, 3, CCleanSession::kCleaned, 100}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.pszName); });

TEST_F(CleanSessionTest, ReportBelowTheSelectionShowsWhatLeftTheDisk)
{
    ScanFourItems();
    ASSERT_TRUE(m_session.BeginClean({101, 102, 201}));
    m_session.SetCleanSerial(4);
    for (int i = 0; i < 6; ++i)
        m_session.OnFileCleaned(FileGone(4, L"C:\\Temp\\f.tmp"));
    bool bEnded = false;
    ASSERT_TRUE(m_session.OnCleanFinished(Finished(4, 2 * kMb + 512, 6), bEnded));
    ASSERT_TRUE(bEnded);
    CleanStatusFigures figures = m_session.StatusFigures();
    EXPECT_EQ(CCleanTexts::StatusTip(figures), CString(L"清理完成，共节省2.00MB空间"));
    EXPECT_EQ(CCleanTexts::StatusResult(figures), CString(L"本次清理掉6个文件，请保持清理习惯哦"));
}

TEST_F(CleanSessionTest, FilesInUseAreNamedInTheFinalTexts)
{
    ScanFourItems();
    ASSERT_TRUE(m_session.BeginClean({101, 102, 201}));
    m_session.SetCleanSerial(4);
    bool bEnded = false;
    ASSERT_TRUE(m_session.OnCleanFinished(Finished(4, 0, 0, 8), bEnded));
    CleanStatusFigures figures = m_session.StatusFigures();
    EXPECT_EQ(CCleanTexts::StatusTip(figures), CString(L"清理结束，共节省0.00MB空间"));
    EXPECT_EQ(CCleanTexts::StatusResult(figures), CString(L"本次清理掉0个文件，8个文件被占用，无法删除"));
    // The next clean starts without the last one's count.
    ASSERT_TRUE(m_session.BeginClean({101}));
    EXPECT_EQ(m_session.StatusFigures().nSkippedFiles, 0);
}

// A row's own clean that leaves files in use says so on its row until the item is cleaned or the
// rows are scanned again; the end of any other clean says nothing about a row.
TEST_F(CleanSessionTest, RowCleanThatLeftFilesInUseNamesThemOnItsRow)
{
    ScanFourItems();
    m_session.BeginRowClean(5, 501);
    m_session.BeginRowClean(0, 101);  // nothing queued: no end will come
    EXPECT_EQ(m_session.OnRowCleanFinished(Finished(4, 0, 0, 3)), 0);
    EXPECT_EQ(m_session.OnRowCleanFinished(Finished(5, 0, 0, 2)), 501);
    EXPECT_EQ(m_session.FilesInUse(501), 2);
    EXPECT_EQ(m_session.OnRowCleanFinished(Finished(5, 0, 0, 2)), 0);  // one end per clean
    EXPECT_EQ(m_session.FilesInUse(101), 0);

    // A row clean that removed every file it found: nothing in use, and the earlier note goes.
    m_session.BeginRowClean(6, 501);
    m_session.OnItemCleaned(501);
    EXPECT_EQ(m_session.FilesInUse(501), 0);
    EXPECT_EQ(m_session.OnRowCleanFinished(Finished(6, 0, 0, 1)), 0);

    m_session.BeginRowClean(7, 102);
    EXPECT_EQ(m_session.OnRowCleanFinished(Finished(7, 0, 0, 1)), 102);
    ScanFourItems(2);
    EXPECT_EQ(m_session.FilesInUse(102), 0);
}

TEST_F(CleanSessionTest, FilesCleanedWithNothingSelectedLeaveTheStateAndPercentage)
{
    Scan(1, {Scanned(1, 5, 501, kMb, 2)});  // only an unticked category has results
    m_session.OnFileCleaned(FileGone(3, L"C:\\x"));
    m_session.OnFileCleaned(FileGone(3, L"C:\\y"));
    EXPECT_EQ(m_session.GetState(), CCleanSession::kScanning);
    EXPECT_EQ(m_session.CleanPercent(), 0);
    EXPECT_EQ(m_session.CurrentPath(), CString(L"C:\\y"));
}

// A rescan after a cancel that counted the stopped scan's results still queued or in the pump's batch
// would list rows twice and reach 100 % early. Results, ends of scans and ends of cleans of runs the
// page no longer waits for are dropped.
TEST_F(CleanSessionTest, NotificationsOfStoppedRunsAreDropped)
{
    m_session.BeginScan(4);
    m_session.SetScanSerial(1);
    m_session.OnItemScanned(Scanned(1, 1, 101, 3 * kMb, 3));
    m_session.CancelScan();
    // Rescan: serial 2; the first scan's second result arrives late, then the new results.
    m_session.BeginScan(4);
    m_session.SetScanSerial(2);
    EXPECT_FALSE(m_session.OnItemScanned(Scanned(1, 1, 102, 512, 1)).bTaken);
    EXPECT_FALSE(m_session.OnScanFinished(Finished(1)));
    m_session.OnItemScanned(Scanned(2, 1, 101, 3 * kMb, 3));
    m_session.OnItemScanned(Scanned(2, 1, 102, 512, 1));
    EXPECT_EQ(m_session.ScannedCount(), 2);
    EXPECT_EQ(m_session.ScanPercent(), 50);
    EXPECT_EQ(m_session.GetState(), CCleanSession::kScanning);
    EXPECT_EQ(m_session.Results().size(), 2u);
    m_session.OnItemScanned(Scanned(2, 2, 201, kMb, 1));
    m_session.OnItemScanned(Scanned(2, 5, 501, kMb, 1));
    EXPECT_TRUE(m_session.OnScanFinished(Finished(2)));
    EXPECT_EQ(m_session.GetState(), CCleanSession::kScanned);

    // A row clean (serial 5) is replaced by the clean-now (serial 6): the row clean's end is not it.
    ASSERT_TRUE(m_session.BeginClean({101, 102, 201}));
    m_session.SetCleanSerial(6);
    bool bEnded = true;
    EXPECT_FALSE(m_session.OnCleanFinished(Finished(5, kMb, 1), bEnded));
    EXPECT_FALSE(bEnded);
    EXPECT_EQ(m_session.GetState(), CCleanSession::kCleaning);
}

// A row cleaned during a scan's life is not listed again by that scan; a later scan lists whatever
// junk the item has gathered since.
TEST_F(CleanSessionTest, AnItemCleanedEarlierIsListedAgainByARescan)
{
    m_session.BeginScan(4);
    m_session.SetScanSerial(1);
    m_session.OnItemScanned(Scanned(1, 1, 101, 3 * kMb, 3));
    m_session.OnItemCleaned(201);
    EXPECT_EQ(m_session.OnItemScanned(Scanned(1, 2, 201, 2 * kMb, 4)).nResult, -1);
    ScanFourItems(2);
    EXPECT_EQ(m_session.ScannedCount(), 4);
    EXPECT_EQ(m_session.Results().size(), 4u);
    EXPECT_EQ(m_session.FindStats(2)->nFiles, 4);
}

TEST_F(CleanSessionTest, LateResultsOfTheSameScanDoNotMoveAPageThatWentOn)
{
    m_session.BeginScan(2);
    m_session.SetScanSerial(1);
    m_session.OnItemScanned(Scanned(1, 1, 101, kMb, 1));
    m_session.CancelScan();
    ASSERT_TRUE(m_session.BeginClean({101}));
    CCleanSession::ScanStep step = m_session.OnItemScanned(Scanned(1, 1, 102, kMb, 1));
    EXPECT_TRUE(step.bTaken);
    EXPECT_GE(step.nResult, 0);  // still listed
    EXPECT_FALSE(step.bScanEnded);
    EXPECT_EQ(m_session.GetState(), CCleanSession::kCleaning);
}

}  // namespace
