// A check-up run without a window: its stages in order with stand-in engines that start or not, each
// stage end counted once and only in its own stage of an open run, and the points each stage's
// findings cost, both of them where a finding costs two.
#include <gtest/gtest.h>

#include <vector>

#include "face/source/CheckupRun.h"
#include "face/source/CheckupWorker.h"

namespace {

using Run = CCheckupRun;

class FakeEngines : public CCheckupRun::Engines
{
public:
    bool bStarts = true;
    bool bHomePageLocked = true;
    int nJunkItems = 2;
    int nSystemScans = 0;

    int StartJunkScan(CCheckupFindings& findings) override
    {
        std::vector<TrashCleanItem> items;
        for (int i = 1; i <= nJunkItems; ++i)
        {
            TrashCleanItem item = {};
            item.itemId = i;
            items.push_back(item);
        }
        findings.AskJunkScan(items);
        return bStarts ? kSerial : 0;
    }
    bool StartBootScan(int& nTotal) override
    {
        nTotal = 10;
        return bStarts;
    }
    bool StartLeakScan() override { return bStarts; }
    bool StartSystemScan(UINT) override
    {
        ++nSystemScans;
        return bStarts;
    }
    bool IsHomePageLocked() override { return bHomePageLocked; }
    bool StartOptimiseScan() override { return bStarts; }

    static constexpr int kSerial = 7;
};

class RecordingView : public CCheckupRun::View
{
public:
    std::vector<int> vecShown;  // stages shown, in order
    std::vector<int> vecRows;   // stages whose rows were added, in order
    int nEnded = 0;

    void ShowStage(int nStage) override { vecShown.push_back(nStage); }
    void AddStageRows(int nStage) override { vecRows.push_back(nStage); }
    void ShowFigures(unsigned) override {}
    void OnRunEnded() override { ++nEnded; }
};

struct RunFixture
{
    FakeEngines engines;
    RecordingView view;
    CCheckupRun run{engines, view};
};

TrashCleanEventData JunkReport(int nSerial, INT32 nId, INT64 nBytes)
{
    TrashCleanEventData data = {};
    data.runSerial = nSerial;
    data.itemId = nId;
    data.sizeBytes = nBytes;
    data.fileCount = nBytes > 0 ? 1 : 0;
    return data;
}

OptimiseItemRecord Optimisable(int nId)
{
    OptimiseItemRecord item;
    item.n[OptimiseItemRecord::kLevel] = 3;
    item.n[OptimiseItemRecord::kOptimisable] = 1;
    item.n[OptimiseItemRecord::kId] = nId;
    item.name = L"item";
    return item;
}

// Stages that cannot start end themselves, one after another, and the run ends once.
TEST(CheckupRun, StagesThatCannotStartEndThemselvesInOrder)
{
    struct Case
    {
        const char* pszWhat;
        bool bLocked;
        std::vector<int> vecRows;
        int nScore;
        int nFound;
    };
    const Case kCases[] = {
        {"locked home page", true, {1, 2, 3, 4, 6}, 100, 0},
        {"unlocked home page: one row, two points", false, {1, 2, 3, 4, 5, 6}, 98, 1},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        RunFixture f;
        f.engines.bStarts = false;
        f.engines.bHomePageLocked = c.bLocked;
        f.run.Begin();
        f.run.Start();
        EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}), f.view.vecShown);
        EXPECT_EQ(c.vecRows, f.view.vecRows);
        EXPECT_EQ(1, f.view.nEnded);
        EXPECT_FALSE(f.run.IsOpen());
        EXPECT_EQ(c.nScore, f.run.Score().Score());
        EXPECT_EQ(c.nFound, f.run.Score().Found());
        EXPECT_EQ(c.bLocked ? 0 : 2, f.run.Score().Lost(CheckupGroup::kAdvice));
    }
}

// Each end counts once, only in its own stage, and only while the run is open.
TEST(CheckupRun, AStageEndCountsOnceAndOnlyInItsOwnStage)
{
    RunFixture f;
    f.run.Begin();
    f.run.Start();
    ASSERT_EQ(Run::kStageJunk, f.run.Stage());
    struct Step
    {
        const char* pszWhat;
        int nEnd;
        int nStageAfter;
    };
    const Step kSteps[] = {
        {"a later stage's end", Run::kStageLeak, Run::kStageJunk},
        {"the junk end", Run::kStageJunk, Run::kStageBoot},
        {"the junk end again", Run::kStageJunk, Run::kStageBoot},
        {"the boot end", Run::kStageBoot, Run::kStageLeak},
        {"the leak end", Run::kStageLeak, Run::kStageSystem},
        {"the optimisation end before the system scan's", Run::kStageOptimise, Run::kStageSystem},
    };
    for (const Step& step : kSteps)
    {
        f.run.EndStage(step.nEnd);
        EXPECT_EQ(step.nStageAfter, f.run.Stage()) << step.pszWhat;
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3}), f.view.vecRows);

    // A closed run takes neither records nor ends; its stage stays.
    f.run.Close();
    f.run.OnSystemStep(f.run.Number(), nullptr, true);
    EXPECT_EQ(Run::kStageSystem, f.run.Stage());
    EXPECT_EQ(0, f.view.nEnded);
    EXPECT_EQ(1, f.engines.nSystemScans);
}

// The system scan's steps belong to their run; its final step builds the rows and runs the home-page
// check and the optimisation stage; every anomaly and every optimisation item costs two points.
TEST(CheckupRun, SystemAndOptimisationFindingsCostTwoPointsEach)
{
    RunFixture f;
    f.run.Begin();
    f.run.Start();
    f.run.EndStage(Run::kStageJunk);
    f.run.EndStage(Run::kStageBoot);
    f.run.EndStage(Run::kStageLeak);
    ASSERT_EQ(Run::kStageSystem, f.run.Stage());

    SysRepairItemList anomalies(3);
    CheckupScanStep step;
    step.pAnomalies = &anomalies;
    f.run.OnSystemStep(f.run.Number() + 1, &step, true);  // another run's
    EXPECT_EQ(Run::kStageSystem, f.run.Stage());
    EXPECT_EQ(0, f.run.Score().Found());
    f.run.OnSystemStep(f.run.Number(), &step, false);
    f.run.OnSystemStep(f.run.Number(), nullptr, true);
    ASSERT_EQ(Run::kStageOptimise, f.run.Stage());
    EXPECT_EQ(6, f.run.Score().Lost(CheckupGroup::kSystem));

    f.run.OnOptimiseItem(Optimisable(11));
    f.run.OnOptimiseItem(Optimisable(11));  // the same item again
    f.run.OnOptimiseItem(Optimisable(12));
    f.run.EndStage(Run::kStageOptimise);
    EXPECT_EQ(1, f.view.nEnded);
    EXPECT_EQ(4, f.run.Score().Lost(CheckupGroup::kAdvice));
    EXPECT_EQ(5, f.run.Score().Found());
    EXPECT_EQ(100 - 6 - 4, f.run.Score().Score());
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 6}), f.view.vecRows);
}

// Only the run's own junk scan counts, each asked item once; the last item ends the stage.
TEST(CheckupRun, JunkRecordsOfTheOwnScanEndTheStageWithTheLastItem)
{
    RunFixture f;
    f.run.Begin();
    f.run.Start();
    const int nSerial = FakeEngines::kSerial;
    struct Step
    {
        const char* pszWhat;
        TrashCleanEventData data;
        int nFound;
        int nStage;
    };
    const Step kSteps[] = {
        {"another scan's item", JunkReport(nSerial + 1, 1, 4096), 0, Run::kStageJunk},
        {"an item never asked for", JunkReport(nSerial, 9, 4096), 0, Run::kStageJunk},
        {"an item with bytes", JunkReport(nSerial, 1, 4096), 1, Run::kStageJunk},
        {"the same item again", JunkReport(nSerial, 1, 4096), 1, Run::kStageJunk},
        {"the last item, empty", JunkReport(nSerial, 2, 0), 1, Run::kStageBoot},
    };
    for (const Step& step : kSteps)
    {
        f.run.OnJunkItem(step.data);
        EXPECT_EQ(step.nFound, f.run.Score().Found()) << step.pszWhat;
        EXPECT_EQ(step.nStage, f.run.Stage()) << step.pszWhat;
    }
    // A scan stopped by its page counts no more, also when its end comes late.
    f.run.ForgetScan();
    EXPECT_FALSE(f.run.IsOwnScan(JunkReport(nSerial, 2, 0)));
}

}  // namespace
