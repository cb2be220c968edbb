// Jobs of a task: ids copied at the call, run serials, refused starts, stops that leave no callback
// behind, the closing scan record owed after the last item, a scan queued behind a clean, and two
// tasks cleaning one tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>

#include "EngineHarness.h"
#include "Waits.h"
#include "platform/HandleOwners.h"

using namespace trashtest;

namespace {

// `items` items, each a folder of its own with `files` small files; ids 100, 101, ...
std::vector<ItemSpec> ManyItems(const FixtureDir& dir, int items, int files)
{
    std::vector<ItemSpec> specs;
    for (int i = 0; i < items; ++i)
    {
        std::wstring folder = dir / (L"i" + std::to_wstring(i));
        for (int f = 0; f < files; ++f) MakeFile(folder + L"\\f" + std::to_wstring(f) + L".tmp", 16);
        specs.push_back({std::to_wstring(100 + i), L"1", L"项" + std::to_wstring(i), {{folder}}, {}});
    }
    return specs;
}

std::vector<INT32> Ids(int items)
{
    std::vector<INT32> ids;
    for (int i = 0; i < items; ++i) ids.push_back(100 + i);
    return ids;
}

// Holds the engine's thread in its first report of a cleaned file until the test lets it go, so
// what the test does meanwhile happens while the clean runs. Made before the task, so that it
// outlives the engine's thread.
class FirstFileHold
{
public:
    void Hook(RecordingCallback& callback)
    {
        callback.hook = [this](const Event& e) {
            if (e.type != kTrashFileCleaned || m_taken.exchange(true)) return;
            SetEvent(m_reached.Get());
            WaitForSingleObject(m_released.Get(), mt_test::kHangMs);
        };
    }
    bool Reached() { return WaitForSingleObject(m_reached.Get(), mt_test::kHangMs) == WAIT_OBJECT_0; }
    void Release() { SetEvent(m_released.Get()); }

private:
    CKernelHandle m_reached{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    CKernelHandle m_released{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<bool> m_taken{false};
};

int CountFiles(const FixtureDir& dir, int items, int files)
{
    int n = 0;
    for (int i = 0; i < items; ++i)
        for (int f = 0; f < files; ++f)
            n += Exists(dir / (L"i" + std::to_wstring(i) + L"\\f" + std::to_wstring(f) + L".tmp"));
    return n;
}

}  // namespace

TEST(TrashJobs, IdsAreCopiedBeforeTheCallReturns)
{
    FixtureDir dir;
    Task t;
    ASSERT_TRUE(t.Init(WriteRules(dir, ManyItems(dir, 2, 1))));
    std::vector<INT32> ids = {101, 100};
    int serial = t.task->StartScan(2, ids.data());
    std::fill(ids.begin(), ids.end(), 7);
    ASSERT_TRUE(t.callback.WaitForType(kTrashScanFinished, serial));
    EXPECT_EQ(ScannedIds(t.callback.Events()), (std::vector<INT32>{101, 100}));
}

TEST(TrashJobs, SerialsAndRefusedStarts)
{
    FixtureDir dir;
    Task t;
    ASSERT_TRUE(t.Init(WriteRules(dir, ManyItems(dir, 1, 1))));
    // An empty scan still closes, at once; each call to StartScan numbers a scan.
    EXPECT_EQ(t.task->StartScan(0, nullptr), 1);
    ASSERT_TRUE(t.callback.WaitForType(kTrashScanFinished, 1));
    INT32 id = 100;
    EXPECT_EQ(t.task->StartScan(-1, &id), 0);
    EXPECT_EQ(t.task->StartScan(1, nullptr), 0);
    EXPECT_EQ(t.ScanAndWait({100}), 4);
    EXPECT_EQ(t.CleanAndWait({100}), 1) << "cleans are numbered apart";
    EXPECT_EQ(t.task->StartClean(-5, &id), 0);
    EXPECT_EQ(t.CleanAndWait({}), 3);
    std::vector<Event> events = t.EventsBeforeAFence();
    ASSERT_FALSE(events.empty());
    std::vector<int> types;
    for (const Event& e : events) types.push_back(e.type);
    EXPECT_EQ(types, (std::vector<int>{1, 3, 1, 9, 8, 6, 6}));
    EXPECT_EQ(events.back().data.runSerial, 3);
    EXPECT_EQ(t.log.CountLines(kEngineLogError, {"未开始"}), 3);
    EXPECT_EQ(t.callback.DirtyRecords(), 0);
}

namespace {

enum class StopBy
{
    kStopScan,
    kFree,
    kStopFromCallback
};

struct StopCase
{
    const char* label;
    StopBy by;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.label; }

class TrashScanStops : public ::testing::TestWithParam<StopCase>
{};

// Records of one scan: its items and its close.
size_t CountOfRun(const std::vector<Event>& events, int serial)
{
    return size_t(std::count_if(events.begin(), events.end(), [&](const Event& e) {
        return (e.type == kTrashItemScanned || e.type == kTrashScanFinished) && e.data.runSerial == serial;
    }));
}

}  // namespace

TEST_P(TrashScanStops, NoCallbackAfterTheStopReturns)
{
    const StopCase& c = GetParam();
    FixtureDir dir;
    const int items = 30;
    Task t;
    ASSERT_TRUE(t.Init(WriteRules(dir, ManyItems(dir, items, 3))));
    CKernelHandle reached(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    CKernelHandle engineThread;
    std::atomic<int> inside{0};
    t.callback.hook = [&](const Event& e) {
        if (e.type != kTrashItemScanned) return;
        ++inside;
        if (e.data.itemId == 101 && c.by == StopBy::kStopFromCallback)
        {
            t.task->StopScan();  // must not wait for its own thread
            SetEvent(reached.Get());
        }
        else if (e.data.itemId == 101)
        {
            engineThread.Reset(OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId()));
            SetEvent(reached.Get());
            // Held in this callback until the stop the test makes from its own thread has been
            // raised (the engine logs it then), so it lands here, with most of the scan to come.
            const std::string asked = "扫描 #" + std::to_string(e.data.runSerial) + " 收到停止";
            mt_test::WaitUntil([&] { return t.log.CountLines(kEngineLogTrace, {asked}) == 1; });
        }
        --inside;
    };
    std::vector<INT32> ids = Ids(items);
    int serial = t.task->StartScan(items, ids.data());
    ASSERT_EQ(WaitForSingleObject(reached.Get(), mt_test::kHangMs), WAIT_OBJECT_0) << c.label;
    if (c.by == StopBy::kFree)
    {
        ASSERT_TRUE(engineThread.IsValid());
        t.Free();
        // The engine's thread has ended, so no callback of it can follow.
        EXPECT_EQ(WaitForSingleObject(engineThread.Get(), 0), WAIT_OBJECT_0) << c.label;
    }
    else
    {
        if (c.by == StopBy::kStopScan)
        {
            t.task->StopScan();
            EXPECT_EQ(inside.load(), 0) << "StopScan returned while its job was still in a callback";
        }
        const size_t atStop = CountOfRun(t.callback.Events(), serial);
        std::vector<Event> before = t.EventsBeforeAFence();
        ASSERT_FALSE(before.empty()) << c.label;
        EXPECT_EQ(CountOfRun(before, serial), atStop) << "a record of the scan came after its stop";
    }
    // Stopped in the second item's callback: two items, no close, and the stop logged once.
    EXPECT_EQ(t.callback.OfType(kTrashItemScanned, serial).size(), 2u) << c.label;
    EXPECT_TRUE(t.callback.OfType(kTrashScanFinished, serial).empty()) << c.label;
    EXPECT_EQ(t.log.CountLines(kEngineLogTrace, {"扫描 #" + std::to_string(serial) + " 收到停止"}), 1) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Cases, TrashScanStops,
                         ::testing::Values(StopCase{"StopScan", StopBy::kStopScan},
                                           StopCase{"FreeTrashCleanTask", StopBy::kFree},
                                           StopCase{"StopScan inside a callback", StopBy::kStopFromCallback}));

TEST(TrashJobs, StopAfterTheLastItemStillGetsTheClosingRecord)
{
    FixtureDir dir;
    const int items = 3;
    Task t;
    ASSERT_TRUE(t.Init(WriteRules(dir, ManyItems(dir, items, 1))));
    t.callback.hook = [&](const Event& e) {
        // The page's stop, made while the engine is still in the last item's callback: from the
        // engine's own thread it raises the stop at once.
        if (e.type == kTrashItemScanned && e.data.itemId == 100 + items - 1) t.task->StopScan();
    };
    std::vector<INT32> ids = Ids(items);
    int serial = t.task->StartScan(items, ids.data());
    ASSERT_FALSE(t.EventsBeforeAFence().empty());
    EXPECT_EQ(t.callback.OfType(kTrashItemScanned, serial).size(), size_t(items));
    EXPECT_EQ(t.callback.OfType(kTrashScanFinished, serial).size(), 1u);
}

TEST(TrashJobs, StoppedCleanSendsNoCloseAndLeavesTheRest)
{
    FixtureDir dir;
    const int items = 4, files = 40;
    Task t;
    ASSERT_TRUE(t.Init(WriteRules(dir, ManyItems(dir, items, files))));
    std::vector<INT32> ids = Ids(items);
    ASSERT_NE(t.ScanAndWait(ids), 0);
    std::atomic<bool> stopped{false};
    t.callback.hook = [&](const Event& e) {
        // The stop lands inside the clean: raised from the engine's own thread at its first file.
        if (e.type == kTrashFileCleaned && !stopped.exchange(true)) t.task->StopClean();
    };
    int serial = t.task->StartClean(items, ids.data());
    ASSERT_TRUE(t.callback.WaitForType(kTrashFileCleaned, serial));
    // From another thread the stop returns only once the clean has ended, however far it got.
    t.task->StopClean();
    size_t atStop = t.callback.Count();
    EXPECT_EQ(t.EventsBeforeAFence().size(), atStop) << "a record of the stopped clean came after the stop";
    EXPECT_TRUE(t.callback.OfType(kTrashCleanFinished, serial).empty());
    size_t first = t.callback.OfType(kTrashFileCleaned, serial).size();
    EXPECT_EQ(CountFiles(dir, items, files), items * files - int(first));
    ASSERT_GT(CountFiles(dir, items, files), 0);

    t.callback.hook = nullptr;
    int rest = t.CleanAndWait(ids);
    ASSERT_NE(rest, 0);
    EXPECT_EQ(first + t.callback.OfType(kTrashFileCleaned, rest).size(), size_t(items * files));
    EXPECT_EQ(CountFiles(dir, items, files), 0);
    EXPECT_EQ(t.callback.OfType(kTrashCleanFinished, rest)[0].data.skippedCount, 0);
}

TEST(TrashJobs, ScanStartedDuringACleanBeginsAfterItsClose)
{
    FixtureDir dir;
    const int items = 3, files = 40;
    FirstFileHold hold;
    Task t;
    ASSERT_TRUE(t.Init(WriteRules(dir, ManyItems(dir, items, files))));
    std::vector<INT32> ids = Ids(items);
    ASSERT_NE(t.ScanAndWait(ids), 0);
    hold.Hook(t.callback);
    int clean = t.task->StartClean(items, ids.data());
    ASSERT_TRUE(hold.Reached());
    int scan = t.task->StartScan(items, ids.data());
    hold.Release();
    ASSERT_TRUE(t.callback.WaitForType(kTrashScanFinished, scan));
    std::vector<Event> events = t.callback.Events();
    auto close = std::find_if(events.begin(), events.end(),
                              [&](const Event& e) { return e.type == kTrashCleanFinished && e.data.runSerial == clean; });
    auto firstScanned = std::find_if(events.begin(), events.end(), [&](const Event& e) {
        return e.type == kTrashItemScanned && e.data.runSerial == scan;
    });
    ASSERT_NE(close, events.end());
    ASSERT_NE(firstScanned, events.end());
    EXPECT_LT(close - events.begin(), firstScanned - events.begin());
    EXPECT_EQ(close->data.fileCount, items * files);
}

TEST(TrashJobs, TwoTasksOnOneTreeDeleteEachFileOnce)
{
    FixtureDir dir;
    const int items = 2, files = 150;
    std::wstring rules = WriteRules(dir, ManyItems(dir, items, files));
    Task first, second;
    ASSERT_TRUE(first.Init(rules));
    ASSERT_TRUE(second.Init(rules));
    std::vector<INT32> ids = Ids(items);
    ASSERT_NE(first.ScanAndWait(ids), 0);
    ASSERT_NE(second.ScanAndWait(ids), 0);
    int a = first.task->StartClean(items, ids.data());
    int b = second.task->StartClean(items, ids.data());
    ASSERT_TRUE(first.callback.WaitForType(kTrashCleanFinished, a));
    ASSERT_TRUE(second.callback.WaitForType(kTrashCleanFinished, b));

    std::vector<std::wstring> paths = CleanedPaths(first.callback.Events());
    std::vector<std::wstring> more = CleanedPaths(second.callback.Events());
    paths.insert(paths.end(), more.begin(), more.end());
    std::set<std::wstring> unique(paths.begin(), paths.end());
    EXPECT_EQ(paths.size(), size_t(items * files));
    EXPECT_EQ(unique.size(), paths.size()) << "a file reported by both tasks";
    EXPECT_EQ(CountFiles(dir, items, files), 0);
    const TrashCleanEventData x = first.callback.OfType(kTrashCleanFinished, a)[0].data;
    const TrashCleanEventData y = second.callback.OfType(kTrashCleanFinished, b)[0].data;
    EXPECT_EQ(x.fileCount + y.fileCount, items * files);
    EXPECT_EQ(x.skippedCount + y.skippedCount, items * files) << "each task meets every file the other took";
}

TEST(TrashJobs, StopCancelsAPendingStart)
{
    FixtureDir dir;
    const int items = 2, files = 40;
    FirstFileHold hold;
    Task t;
    ASSERT_TRUE(t.Init(WriteRules(dir, ManyItems(dir, items, files))));
    std::vector<INT32> ids = Ids(items);
    ASSERT_NE(t.ScanAndWait(ids), 0);
    hold.Hook(t.callback);
    int clean = t.task->StartClean(items, ids.data());
    ASSERT_TRUE(hold.Reached());
    int scan = t.task->StartScan(items, ids.data());
    t.task->StopScan();  // the scan waits behind the clean: it must never run
    hold.Release();
    ASSERT_NE(scan, 0);
    ASSERT_TRUE(t.callback.WaitForType(kTrashCleanFinished, clean));
    ASSERT_FALSE(t.EventsBeforeAFence().empty());
    EXPECT_TRUE(t.callback.OfType(kTrashItemScanned, scan).empty());
    EXPECT_TRUE(t.callback.OfType(kTrashScanFinished, scan).empty());
}

TEST(TrashJobs, StopAfterTheLastFileStillGetsTheItemAndCloseRecords)
{
    FixtureDir dir;
    Task t;
    ASSERT_TRUE(t.Init(WriteRules(dir, ManyItems(dir, 1, 3))));
    ASSERT_NE(t.ScanAndWait({100}), 0);
    int files = 0;
    t.callback.hook = [&](const Event& e) {
        // The page stops the clean on its last file while the engine is still in its callback.
        if (e.type == kTrashFileCleaned && ++files == 3) t.task->StopClean();
    };
    INT32 id = 100;
    int serial = t.task->StartClean(1, &id);
    ASSERT_TRUE(t.callback.WaitForType(kTrashCleanFinished, serial));
    t.task->StopClean();
    EXPECT_EQ(t.callback.OfType(kTrashItemCleaned, serial).size(), 1u);
    EXPECT_EQ(t.callback.OfType(kTrashCleanFinished, serial).size(), 1u);
}
