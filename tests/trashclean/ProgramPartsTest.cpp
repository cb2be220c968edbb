// The engine with the program's own parts: the callback queue the clean pump drains and the log
// object that writes "MVClean.log" through the operation-log library.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineHarness.h"
#include "loudongxiufu/MVGUICLog.h"
#include "loudongxiufu/TaskCleanCallback.h"
#include "platform/HandleOwners.h"
#include "platform/ProgramFolder.h"

using namespace trashtest;

namespace {

// Drains the queue the way the pump does until a record of `type` arrives (bounded).
std::vector<TrashCleanMessage> DrainUntil(CTaskCleanCallback& queue, int type)
{
    // Gives up after 60 wakes of up to 1000 ms each and returns whatever it has collected, so a
    // missing closing record shows up as a failed size assertion rather than a hang.
    std::vector<TrashCleanMessage> all;
    for (int wakes = 0; wakes < 60; ++wakes)
    {
        queue.WaitForMessage(1000);
        std::vector<TrashCleanMessage> batch;
        // Only the last record collected so far is compared with `type`, so a matching record
        // earlier in a batch does not end the loop.
        if (!queue.TakeAll(batch)) continue;
        all.insert(all.end(), batch.begin(), batch.end());
        if (all.back().type == type) break;
    }
    return all;
}

std::string ReadAll(const std::wstring& path)
{
    std::string text;
    CKernelHandle f(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr));
    char buf[65536];
    DWORD got = 0;
    while (f.IsValid() && ReadFile(f.Get(), buf, sizeof buf, &got, nullptr) && got) text.append(buf, got);
    return text;
}

std::string Ansi(const std::wstring& text)
{
    // With length -1 the count includes the terminating null, which the resize drops, e.g. "ab"
    // gives n = 3 and a 2-byte string.
    int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
    out.resize(size_t(n - 1));
    return out;
}

struct OwnedTask
{
    // Takes a task from the engine and hands it back through free on scope exit, so an ASSERT that
    // returns early still releases it.
    ITrashCleanTask* task = Engine::Get().get();
    ~OwnedTask()
    {
        if (task) Engine::Get().free(task);
    }
};

}  // namespace

TEST(TrashWithProgramParts, QueueRecordsAndLogFile)
{
    FixtureDir dir;
    ASSERT_TRUE(MakeFile(dir / L"p\\one.tmp", 10));
    ASSERT_TRUE(MakeFile(dir / L"p\\held.tmp", 5));
    std::wstring rules = WriteRules(dir, {{L"10", L"1", L"项", {{dir / L"p"}}, {}}});
    const wchar_t logName[] = L"trashclean_MVClean.log";
    // Removes any log left by an earlier run so the searches below match only this run's lines.
    DeleteFileW(::ProgramFolder() + logName);

    MVGUICLog log(L"电脑清理", logName);
    CTaskCleanCallback queue;
    ASSERT_EQ(queue.CreateEvent(), 1);
    // The log is searched as narrow bytes, so the held file's path is converted to the ANSI code
    // page for comparison.
    std::string heldPath = Ansi(dir / L"p\\held.tmp");
    {
        OwnedTask owned;
        ASSERT_NE(owned.task, nullptr);
        ASSERT_NE(owned.task->Init(rules.c_str(), &log, &queue), 0);
        INT32 id = 10;
        owned.task->StopScan();
        ASSERT_NE(owned.task->StartScan(1, &id), 0);
        std::vector<TrashCleanMessage> scan = DrainUntil(queue, kTrashScanFinished);
        // One record for item 10 and the closing record.
        ASSERT_EQ(scan.size(), 2u);
        EXPECT_EQ(scan[0].type, kTrashItemScanned);
        EXPECT_EQ(scan[0].reserved, 0);
        const TrashCleanEventData* item = reinterpret_cast<const TrashCleanEventData*>(scan[0].payload);
        EXPECT_EQ(item->itemId, 10);
        EXPECT_EQ(item->fileCount, 2);
        // Two files of 10 and 5 bytes give 15.
        EXPECT_EQ(item->sizeBytes, 15);

        // Share mode 0 keeps held.tmp locked, so the clean removes only one.tmp and reports one
        // skip in the closing record.
        CKernelHandle held(CreateFileW(Long(dir / L"p\\held.tmp").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                       nullptr));
        ASSERT_TRUE(held.IsValid());
        owned.task->StopClean();
        ASSERT_NE(owned.task->StartClean(1, &id), 0);
        std::vector<TrashCleanMessage> clean = DrainUntil(queue, kTrashCleanFinished);
        ASSERT_EQ(clean.size(), 2u);
        EXPECT_EQ(clean[0].type, kTrashFileCleaned);
        EXPECT_EQ(std::wstring(reinterpret_cast<const TrashCleanEventData*>(clean[0].payload)->path),
                  dir / L"p\\one.tmp");
        EXPECT_EQ(reinterpret_cast<const TrashCleanEventData*>(clean[1].payload)->skippedCount, 1);
    }
    // The block above has ended, so the task was freed before the log file is read.
    std::string text = ReadAll(std::wstring(::ProgramFolder() + logName));
    EXPECT_NE(text.find("清理 #1 完成"), std::string::npos) << text;
    EXPECT_NE(text.find(heldPath), std::string::npos) << "the skipped path, in the ANSI code page";
    EXPECT_NE(text.find("正被占用"), std::string::npos);
}
