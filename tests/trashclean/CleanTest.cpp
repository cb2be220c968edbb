// Cleans: exactly the scanned files go, each reported once with its size; files in use stay and are
// reported as skipped; read-only and long-path files go; vanished files and unscanned items.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "EngineHarness.h"
#include "Waits.h"
#include "platform/HandleOwners.h"

using namespace trashtest;

namespace {

struct Planted
{
    std::wstring path;
    INT64 size;
    DWORD attributes;
    bool junk;  // matches its item's rule
};

}  // namespace

TEST(TrashClean, DeletesWhatTheScanFoundAndReportsHonestly)
{
    FixtureDir dir;
    std::wstring a = dir / L"a", b = dir / L"b";
    std::wstring longDir = a;
    while (longDir.size() < 290) longDir += L"\\" + std::wstring(40, L'l');
    const Planted planted[] = {
        {a + L"\\one.tmp", 100, 0, true},
        {a + L"\\readonly.tmp", 200, FILE_ATTRIBUTE_READONLY, true},
        {a + L"\\sub\\two.tmp", 300, FILE_ATTRIBUTE_HIDDEN, true},
        {longDir + L"\\long.tmp", 50, 0, true},
        {a + L"\\keep.txt", 40, 0, false},
        {b + L"\\held.tmp", 70, 0, true},
        {b + L"\\other.tmp", 60, 0, true},
    };
    for (const Planted& p : planted) ASSERT_TRUE(MakeFile(p.path, p.size, 0, p.attributes));
    ASSERT_GT((longDir + L"\\long.tmp").size(), 300u);

    Task t;
    ASSERT_TRUE(t.Init(WriteRules(dir, {{L"30", L"1", L"甲", {{a, L"*.tmp"}}, {}}, {L"31", L"2", L"乙", {{b}}, {}}})));
    ASSERT_NE(t.ScanAndWait({30, 31}), 0);

    CKernelHandle held(CreateFileW(Long(b + L"\\held.tmp").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.IsValid());
    int serial = t.CleanAndWait({30, 31});
    ASSERT_NE(serial, 0);

    INT64 goneBytes = 0, goneFiles = 0;
    std::set<std::wstring> gone;
    for (const Planted& p : planted)
    {
        bool exists = Exists(p.path);
        bool shouldGo = p.junk && p.path != b + L"\\held.tmp";
        EXPECT_EQ(exists, !shouldGo) << "left on disk?";
        if (!exists)
        {
            goneBytes += p.size;
            ++goneFiles;
            gone.insert(p.path);
        }
    }
    std::vector<std::wstring> reported = CleanedPaths(t.callback.Events());
    EXPECT_EQ(std::set<std::wstring>(reported.begin(), reported.end()), gone);
    EXPECT_EQ(INT64(reported.size()), goneFiles);
    INT64 reportedBytes = 0;
    for (const Event& e : t.callback.OfType(kTrashFileCleaned, serial)) reportedBytes += e.data.sizeBytes;
    EXPECT_EQ(reportedBytes, goneBytes);

    std::vector<Event> finished = t.callback.OfType(kTrashCleanFinished, serial);
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].data.sizeBytes, goneBytes);
    EXPECT_EQ(finished[0].data.fileCount, goneFiles);
    EXPECT_EQ(finished[0].data.skippedCount, 1);

    // Item 30 lost every file it had; item 31 still holds the file in use.
    std::vector<Event> items = t.callback.OfType(kTrashItemCleaned, serial);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].data.itemId, 30);
    EXPECT_EQ(items[0].data.fileCount, 4);
    EXPECT_EQ(items[0].data.sizeBytes, 650);
    EXPECT_EQ(t.log.CountLines(kEngineLogWarning, {"held.tmp", "正被占用"}), 1);
    // The closing line is written after the closing record.
    EXPECT_TRUE(mt_test::WaitUntil([&] { return t.log.CountLines(kEngineLogTrace, {"清理 #1 完成", "跳过 1 个"}) == 1; }));
    EXPECT_EQ(t.callback.DirtyRecords(), 0);

    // Once the file is free, cleaning the item again takes what its scan left.
    held.Close();
    int again = t.CleanAndWait({31});
    ASSERT_NE(again, 0);
    EXPECT_FALSE(Exists(b + L"\\held.tmp"));
    EXPECT_EQ(CleanedPaths(t.callback.OfType(kTrashFileCleaned, again)), std::vector<std::wstring>{b + L"\\held.tmp"});
    ASSERT_EQ(t.callback.OfType(kTrashItemCleaned, again).size(), 1u);
    EXPECT_EQ(t.callback.OfType(kTrashCleanFinished, again)[0].data.skippedCount, 0);
}

TEST(TrashClean, VanishedFileIsSkippedAndTheItemStillCleaned)
{
    FixtureDir dir;
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(MakeFile(dir / (L"v\\f" + std::to_wstring(i) + L".tmp"), 10 + i));
    Task t;
    ASSERT_TRUE(t.Init(WriteRules(dir, {{L"30", L"1", L"甲", {{dir / L"v"}}, {}}})));
    ASSERT_NE(t.ScanAndWait({30}), 0);
    ASSERT_TRUE(DeleteFileW(Long(dir / L"v\\f2.tmp").c_str()));
    int serial = t.CleanAndWait({30});
    ASSERT_NE(serial, 0);
    EXPECT_EQ(t.callback.OfType(kTrashFileCleaned, serial).size(), 3u);
    std::vector<Event> finished = t.callback.OfType(kTrashCleanFinished, serial);
    EXPECT_EQ(finished[0].data.fileCount, 3);
    EXPECT_EQ(finished[0].data.sizeBytes, 10 + 11 + 13);
    EXPECT_EQ(finished[0].data.skippedCount, 1);
    EXPECT_EQ(t.callback.OfType(kTrashItemCleaned, serial).size(), 1u);
    EXPECT_EQ(t.log.CountLines(kEngineLogWarning, {"f2.tmp", "已不存在"}), 1);
}

TEST(TrashClean, UnscannedItemIsWalkedFirst)
{
    FixtureDir dir;
    ASSERT_TRUE(MakeFile(dir / L"u\\x.tmp", 5));
    ASSERT_TRUE(MakeFile(dir / L"u\\y.log", 6));
    Task t;
    ASSERT_TRUE(t.Init(WriteRules(dir, {{L"30", L"1", L"甲", {{dir / L"u", L"*.tmp"}}, {}}})));
    int serial = t.CleanAndWait({30, 30, 404});
    ASSERT_NE(serial, 0);
    EXPECT_FALSE(Exists(dir / L"u\\x.tmp"));
    EXPECT_TRUE(Exists(dir / L"u\\y.log"));
    EXPECT_EQ(t.callback.OfType(kTrashFileCleaned, serial).size(), 1u);
    EXPECT_EQ(t.callback.OfType(kTrashItemCleaned, serial).size(), 1u) << "a repeated id cleans once";
    EXPECT_TRUE(t.callback.OfType(kTrashItemScanned).empty()) << "a clean reports no scan";
    EXPECT_EQ(t.log.CountLines(kEngineLogWarning, {"未知项目 404"}), 1);
}

namespace {

// A folder's file names in the order a listing gives them, which is the order a scan lists them in.
std::vector<std::wstring> ListedNames(const std::wstring& folder)
{
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW d;
    HANDLE find = FindFirstFileW(Long(folder + L"\\*").c_str(), &d);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(d.cFileName);
    } while (FindNextFileW(find, &d));
    FindClose(find);
    return names;
}

}  // namespace

// Many folders, several of them larger than one thread's share, go on several threads; what is
// reported still comes from the task's one thread, in list order: every file of the first item in
// folder and listing order, that item's close, then the second item, then the clean's close.
TEST(TrashClean, ManyFoldersReportFromTheTaskThreadInListOrder)
{
    FixtureDir dir;
    const int itemsCount = 2, foldersPerItem = 5;
    std::vector<ItemSpec> items;
    std::vector<std::vector<std::wstring>> folders(itemsCount);
    for (int i = 0; i < itemsCount; ++i)
    {
        ItemSpec item{std::to_wstring(60 + i), L"1", L"项" + std::to_wstring(i), {}, {}};
        for (int f = 0; f < foldersPerItem; ++f)
        {
            std::wstring folder = dir / (L"i" + std::to_wstring(i) + L"f" + std::to_wstring(f));
            // Sizes that are not one slice's multiple, some folders larger than one.
            const int files = 3 + 17 * ((i * foldersPerItem + f) % 4);
            for (int n = 0; n < files; ++n) ASSERT_TRUE(MakeFile(folder + L"\\x" + std::to_wstring(n) + L".tmp", 1 + n));
            item.folders.push_back({folder});
            folders[i].push_back(folder);
        }
        items.push_back(item);
    }
    const std::wstring held = folders[1][2] + L"\\x1.tmp";

    Task t;
    ASSERT_TRUE(t.Init(WriteRules(dir, items)));
    int scan = t.ScanAndWait({60, 61});
    ASSERT_NE(scan, 0);
    std::vector<std::wstring> expected;
    for (const std::vector<std::wstring>& itemFolders : folders)
        for (const std::wstring& folder : itemFolders)
            for (const std::wstring& name : ListedNames(folder))
                if (folder + L"\\" + name != held) expected.push_back(folder + L"\\" + name);
    ASSERT_GT(expected.size(), 200u);

    CKernelHandle holder(CreateFileW(Long(held).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(holder.IsValid());
    int clean = t.CleanAndWait({60, 61});
    ASSERT_NE(clean, 0);

    const DWORD taskThread = t.callback.OfType(kTrashScanFinished, scan)[0].thread;
    std::vector<Event> records;
    for (const Event& e : t.callback.Events())
        if (e.data.runSerial == clean && e.type != kTrashItemScanned && e.type != kTrashScanFinished)
        {
            records.push_back(e);
            EXPECT_EQ(e.thread, taskThread) << "type " << e.type << " came from another thread";
        }
    EXPECT_EQ(CleanedPaths(records), expected);
    // The first item lost all its files and closes before the second item's first file; the
    // second keeps the file in use and sends no close of its own.
    size_t firstOfSecond = 0;
    while (firstOfSecond < records.size() && records[firstOfSecond].data.itemId != 61) ++firstOfSecond;
    ASSERT_LT(firstOfSecond, records.size());
    ASSERT_GT(firstOfSecond, 0u);
    EXPECT_EQ(records[firstOfSecond - 1].type, kTrashItemCleaned);
    EXPECT_EQ(records[firstOfSecond - 1].data.itemId, 60);
    EXPECT_EQ(t.callback.OfType(kTrashItemCleaned, clean).size(), 1u);
    ASSERT_EQ(records.back().type, kTrashCleanFinished);
    EXPECT_EQ(records.back().data.fileCount, INT64(expected.size()));
    EXPECT_EQ(records.back().data.skippedCount, 1);
    for (const std::wstring& path : expected) EXPECT_FALSE(Exists(path));
    EXPECT_TRUE(Exists(held));
}
