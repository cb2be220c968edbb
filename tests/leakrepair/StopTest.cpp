// Stopping and freeing: bounded, silent afterwards, nothing left, installers never killed.
#include <gtest/gtest.h>

#include <memory>

#include "LeakFixture.h"
#include "Waits.h"

using namespace leaktest;

namespace {

const size_t kLarge = 50u * 1024 * 1024;

PatchTrailer Marks(const TestKey& key, INT32 id, DWORD delay)
{
    PatchTrailer t;
    t.key = key.Full();
    t.value = L"KB" + std::to_wstring(id);
    t.data = L"1";
    t.delayMs = delay;
    return t;
}

bool HasPart(const std::wstring& folder)
{
    for (const std::wstring& name : FilesIn(folder))
        if (name.size() > 5 && name.compare(name.size() - 5, 5, L".part") == 0) return true;
    return false;
}

// One list with a large slow patch (51) and a small one (52), both installers waiting 5 s.
struct StopScene
{
    mt_test::TempDir dir;
    TestKey key;
    RunCountGuard runs;
    std::wstring temp = dir.File(L"temp\\");

    StopScene()
    {
        std::string big = WritePackage(dir.File(L"big.exe"), Marks(key, 51, 5000), kLarge);
        std::string small = WritePackage(dir.File(L"small.exe"), Marks(key, 52, 5000));
        WriteList(dir.File(L"list.xml"), {{51, PatchAttrs(51, big, L"big.exe"), ValueRule(key, L"KB51")},
                                          {52, PatchAttrs(52, small, L"small.exe"), ValueRule(key, L"KB52")}});
    }
    std::wstring List() { return dir.File(L"list.xml"); }
};

size_t CountOf(const std::vector<Note>& notes, int type)
{
    size_t n = 0;
    for (const Note& note : notes) n += note.type == type ? 1 : 0;
    return n;
}

}  // namespace

TEST(LeakStop, DuringDownloadIsBoundedSilentAndClean)
{
    StopScene scene;
    RecordingCallback callback;
    callback.progressPauseMs = 15;  // about 1.5 s for the 50 MB copy
    Task task;
    ASSERT_EQ(1, task.Init(scene.List(), scene.temp, &callback, nullptr));
    const INT32 id = 51;
    ASSERT_EQ(1, task->Repair(1, &id));
    ASSERT_TRUE(callback.WaitForType(kLeakDownloadProgress, 3, mt_test::kHangMs));
    task->StopJob();
    size_t seen = callback.Count();
    // Once the job's thread has ended, nothing of the stopped job can still arrive.
    ASSERT_TRUE(callback.WaitForCallersToEnd());
    EXPECT_EQ(seen, callback.Count()) << "no callback of a stopped job";
    EXPECT_EQ(0u, CountOf(callback.Notes(), kLeakDownloaded)) << "the stop cut the copy short";
    EXPECT_FALSE(HasPart(scene.temp));
    EXPECT_EQ(0u, scene.runs.Added());

    task->ResetJob();
    ASSERT_EQ(1, task->Scan(-1));
    ASSERT_TRUE(callback.WaitForType(kLeakScanDone, 1, mt_test::kHangMs));
}

TEST(LeakStop, DuringInstallReturnsAtOnceAndLeavesTheInstallerRunning)
{
    StopScene scene;
    RecordingCallback callback;
    RecordingLog log;
    Task task;
    ASSERT_EQ(1, task.Init(scene.List(), scene.temp, &callback, &log));
    const INT32 id = 52;
    ASSERT_EQ(1, task->Repair(1, &id));
    ASSERT_TRUE(WaitUntil([&] { return log.Contains("installer started"); }, mt_test::kHangMs));
    task->StopJob();
    size_t seen = callback.Count();
    // The job's thread ends on the stop, without waiting for the installer.
    EXPECT_TRUE(callback.WaitForCallersToEnd());
    // Not killed: it finishes its work after we stopped waiting, and the stopped job, which would
    // have reported it by now, stays silent.
    EXPECT_TRUE(WaitUntil([&] { return scene.runs.Added() == 1; }, mt_test::kHangMs));
    EXPECT_EQ(seen, callback.Count());
    task->ResetJob();
    ASSERT_EQ(1, task->Scan(-1));
    ASSERT_TRUE(callback.WaitForType(kLeakScanDone, 1, mt_test::kHangMs));
    EXPECT_EQ(kLeakScanDone, callback.Notes().back().type);
    EXPECT_TRUE(WaitUntil([&] { return !HasPart(scene.temp); }, mt_test::kHangMs)) << "swept after the next job";
}

TEST(LeakStop, FreeMidRepairLeavesNoLateCall)
{
    StopScene scene;
    auto callback = std::make_unique<RecordingCallback>();
    auto log = std::make_unique<RecordingLog>();
    callback->progressPauseMs = 15;
    Task task;
    ASSERT_EQ(1, task.Init(scene.List(), scene.temp, callback.get(), log.get()));
    const INT32 ids[] = {51, 52};
    ASSERT_EQ(1, task->Repair(2, ids));
    ASSERT_TRUE(callback->WaitForType(kLeakDownloadProgress, 2, mt_test::kHangMs));
    task.Free();  // uninitialises the running task first, then deletes it
    callback->Close();
    log->Close();
    // Free has joined the job's thread: no call can come after it.
    EXPECT_TRUE(callback->CallersEnded());
    EXPECT_EQ(0, callback->LateCalls());
    EXPECT_EQ(0, log->LateCalls());
    EXPECT_FALSE(HasPart(scene.temp));
    callback.reset();  // the page deletes its queue once Free returned
    log.reset();
}

TEST(LeakStop, IdsAreCopiedBeforeRepairReturns)
{
    StopScene scene;
    RecordingCallback callback;
    Task task;
    ASSERT_EQ(1, task.Init(scene.List(), scene.temp, &callback, nullptr));
    std::unique_ptr<INT32[]> ids(new INT32[1]{52});
    ASSERT_EQ(1, task->Repair(1, ids.get()));
    ids[0] = 51;  // the caller reuses its buffer at once
    ids.reset();
    ASSERT_TRUE(callback.WaitForType(kLeakInstalled, 1, mt_test::kHangMs));
    for (const Note& n : callback.Notes()) EXPECT_EQ(52, n.Id());
}

TEST(LeakStop, TwoTasksOnePatchRunItOnce)
{
    StopScene scene;
    RecordingCallback first, second;
    Task a, b;
    ASSERT_EQ(1, a.Init(scene.List(), scene.temp, &first, nullptr));
    ASSERT_EQ(1, b.Init(scene.List(), scene.temp, &second, nullptr));
    const INT32 id = 52;
    ASSERT_EQ(1, a->Repair(1, &id));
    ASSERT_EQ(1, b->Repair(1, &id));
    ASSERT_TRUE(first.WaitForType(kLeakInstalled, 1, mt_test::kHangMs));
    ASSERT_TRUE(second.WaitForType(kLeakInstalled, 1, mt_test::kHangMs));
    EXPECT_EQ(1u, scene.runs.Added());
    for (RecordingCallback* cb : {&first, &second})
        for (const Note& n : cb->Notes()) EXPECT_NE(kLeakFailed, n.type);
}
