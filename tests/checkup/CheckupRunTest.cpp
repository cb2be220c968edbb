// A check-up run without a window: its stages in order with stand-in engines that start or not, each
// stage end counted once and only in its own stage of an open run, and the points each stage's
// findings cost, both of them where a finding costs two.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Waits.h"
#include "face/source/CheckupRun.h"
#include "face/source/CheckupWorker.h"
#include "face/source/EngineRelay.h"
#include "interfaces/WorkerMessage.h"
#include "loudongxiufu/TaskCleanCallback.h"
#include "platform/HandleOwners.h"
#include "shell/ExitRoutine.h"
#include "shell/ShellGlobals.h"

namespace {

using Run = CCheckupRun;

class FakeEngines : public CCheckupRun::Engines
{
public:
    bool bStarts = true;
    bool bHomePageLocked = true;
    int nJunkItems = 2;
    int nSystemScans = 0;
    int nEngineStarts = 0;  // every stage's engine asked to start (the home-page check among them)
    bool bExiting = false;
    const CExitRoutine* pExit = nullptr;  // when set, exiting follows it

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
        ++nEngineStarts;
        return bStarts ? kSerial : 0;
    }
    bool StartBootScan(int& nTotal) override
    {
        nTotal = 10;
        return Started();
    }
    bool StartLeakScan() override { return Started(); }
    bool StartSystemScan(UINT) override
    {
        ++nSystemScans;
        return Started();
    }
    bool IsHomePageLocked() override
    {
        ++nEngineStarts;
        return bHomePageLocked;
    }
    bool StartOptimiseScan() override { return Started(); }
    bool IsExiting() override { return pExit ? pExit->IsExiting() : bExiting; }

    static constexpr int kSerial = 7;

private:
    bool Started()
    {
        ++nEngineStarts;
        return bStarts;
    }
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

// Once the program is exiting, the end of any stage closes the run where it stands: no next stage
// is shown or asked of an engine, and the run does not count as ended.
TEST(CheckupRun, AStageThatEndsDuringTheExitStartsNoOther)
{
    struct Case
    {
        const char* pszWhat;
        int nStage;
    };
    const Case kCases[] = {
        {"junk", Run::kStageJunk},
        {"boot items", Run::kStageBoot},
        {"patches", Run::kStageLeak},
        {"system scan (the home-page check follows it at once)", Run::kStageSystem},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.pszWhat);
        RunFixture f;
        f.engines.bHomePageLocked = false;
        f.run.Begin();
        f.run.Start();
        for (int nStage = Run::kStageJunk; nStage < c.nStage; ++nStage)
            f.run.EndStage(nStage);
        ASSERT_EQ(c.nStage, f.run.Stage());
        const std::vector<int> vecShown = f.view.vecShown;
        const int nStarts = f.engines.nEngineStarts;
        f.engines.bExiting = true;
        if (c.nStage == Run::kStageSystem)
            f.run.OnSystemStep(f.run.Number(), nullptr, true);
        else
            f.run.EndStage(c.nStage);
        EXPECT_EQ(vecShown, f.view.vecShown);
        EXPECT_EQ(nStarts, f.engines.nEngineStarts);
        EXPECT_FALSE(f.run.IsOpen());
        EXPECT_EQ(0, f.view.nEnded);
        EXPECT_EQ(100, f.run.Score().Score());
    }
}

// Runs on the test's thread after the page stand-in has handled a record, when set.
std::function<void()> g_afterRecord;

// A page's stand-in: a window on the test's thread that hands the trash relay's records to a run,
// as the check-up page does.
LRESULT CALLBACK RunPageProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    auto* pRun = reinterpret_cast<CCheckupRun*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
    if (uMsg != WM_WORKER_REQUEST || !pRun)
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    const auto* pData = static_cast<const TrashCleanEventData*>(reinterpret_cast<WorkerMessageBlock*>(lParam)->payload);
    if (wParam == kTrashItemScanned)
        pRun->OnJunkItem(*pData);
    else if (wParam == kTrashScanFinished && pRun->IsOwnScan(*pData))
        pRun->EndStage(Run::kStageJunk);
    if (g_afterRecord)
        g_afterRecord();
    return 1;
}

DWORD WINAPI RunExit(LPVOID pRoutine)
{
    static_cast<CExitRoutine*>(pRoutine)->ExitApplication(nullptr);
    return 0;
}

// The relay has taken the junk scan's last records, and the exit begins while the page handles the
// first of them (a close the window thread takes between two sends). The exit waits for the relay,
// which sends nothing more: the rest of the batch is dropped, the junk stage does not end, no other
// stage starts and the run ends nowhere.
TEST(CheckupRunAtExit, ABatchInFlightWhenTheExitBeginsIsCutAndNoStageFollows)
{
    CExitRoutine routine(mt_test::kHangMs);
    RunFixture f;
    f.engines.pExit = &routine;
    f.run.Begin();
    f.run.Start();
    ASSERT_EQ(Run::kStageJunk, f.run.Stage());

    WNDCLASSW wc = {};
    wc.lpfnWndProc = &RunPageProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"CheckupRunAtExitPage";
    RegisterClassW(&wc);
    HWND hWnd = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(hWnd);
    SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&f.run));

    // Both items and the scan's end wait in the queue before the relay starts: its first take holds
    // all three.
    CTaskCleanCallback queue;
    ASSERT_TRUE(queue.CreateEvent());
    TrashCleanEventData records[] = {JunkReport(FakeEngines::kSerial, 1, 4096), JunkReport(FakeEngines::kSerial, 2, 0),
                                     JunkReport(FakeEngines::kSerial, 0, 0)};
    queue.OnMessage(kTrashItemScanned, &records[0]);
    queue.OnMessage(kTrashItemScanned, &records[1]);
    queue.OnMessage(kTrashScanFinished, &records[2]);

    int target = 0;
    g_bCheckupRunning = 1;
    CleanPumpArgs args;
    args.pQueue = &queue;
    args.pRunning = &g_bCheckupRunning;
    args.hMainWnd = hWnd;
    args.pTarget = &target;
    args.hStopEvent = routine.ExitEvent();
    args.dwWaitMs = 1000;
    CKernelHandle relay(StartRelayThread(&CleanPumpThread, &args));
    ASSERT_TRUE(relay.IsValid());
    // The exit joins the relay as the program's own would.
    g_hCheckupTrashRelayThread = relay.Get();

    // The close marks the exit as begun before it starts the exit thread.
    CKernelHandle exitThread;
    g_afterRecord = [&] {
        if (exitThread.IsValid())
            return;
        routine.BeginExit();
        exitThread.Reset(CreateThread(nullptr, 0, &RunExit, &routine, 0, nullptr));
    };
    for (const DWORD dwStart = GetTickCount(); !exitThread.IsValid() && GetTickCount() - dwStart < mt_test::kHangMs;)
    {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    g_afterRecord = nullptr;
    ASSERT_TRUE(exitThread.IsValid());

    // Served here until the exit is done (it has joined the relay by then).
    mt_test::ServeUntilSignalled(exitThread.Get());
    g_hCheckupTrashRelayThread = nullptr;
    DestroyWindow(hWnd);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(relay.Get(), 0));

    // Only the first item came; the second and the scan's end were dropped.
    EXPECT_EQ(1, f.run.Findings().JunkReported());
    EXPECT_EQ(1, f.run.Score().Found());
    EXPECT_FALSE(f.run.HasEnded(Run::kStageJunk));
    EXPECT_EQ(3, args.nTaken);
    // Nothing followed it.
    EXPECT_EQ(std::vector<int>{Run::kStageJunk}, f.view.vecShown);
    EXPECT_EQ(1, f.engines.nEngineStarts);
    // Cut in its junk stage: nothing ends the run but the page's own end.
    EXPECT_TRUE(f.run.IsOpen());
    EXPECT_EQ(0, f.view.nEnded);
}

}  // namespace
