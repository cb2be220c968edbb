// Scans: one record per id passed and the closing record; figures against the files the fixture
// made (masks, ages, exclusions, depth), shared and nested roots counted once, refused roots.
#include <gtest/gtest.h>

#include <map>

#include "EngineHarness.h"
#include "Waits.h"

using namespace trashtest;

namespace {

// ageDays and attributes are passed to MakeFile along with the size.
struct FixtureFile
{
    const wchar_t* relative;
    INT64 size;
    int ageDays;
    DWORD attributes;
};

// Nine files totalling 6,638 bytes; only b.log (10 days) and sub\d.tmp (20 days) are aged, and the
// read-only and hidden-system files are still counted when no filter applies.
const FixtureFile kTree[] = {
    {L"a.tmp", 100, 0, 0},
    {L"b.log", 2000, 10, 0},
    {L"c.txt", 50, 0, 0},
    {L"sub\\d.tmp", 300, 20, 0},
    {L"sub\\deep\\e.LOG", 4096, 0, 0},
    {L"keep.tmp", 10, 0, 0},
    {L"skipme\\f.tmp", 70, 0, 0},
    {L"ro.tmp", 5, 0, FILE_ATTRIBUTE_READONLY},
    {L"hidden.tmp", 7, 0, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
};

// Returns -1 for a name not in kTree, which would throw off the expected byte sum.
INT64 SizeOf(const std::wstring& relative)
{
    for (const FixtureFile& f : kTree)
        if (relative == f.relative) return f.size;
    return -1;
}

void MakeTree(const std::wstring& root)
{
    for (const FixtureFile& f : kTree) ASSERT_TRUE(MakeFile(root + L"\\" + f.relative, f.size, f.ageDays, f.attributes));
    // An empty folder adds no files to any count.
    ASSERT_TRUE(MakeDirs(root + L"\\empty"));
}

struct ScanCase
{
    const char* label;
    const wchar_t* masks;
    const wchar_t* minage;
    const wchar_t* recursive;
    std::vector<std::wstring> excludes;
    std::vector<std::wstring> expected;  // files of kTree the item counts
};

class TrashScanFigures : public ::testing::TestWithParam<ScanCase>
{};

}  // namespace

TEST_P(TrashScanFigures, CountExactlyTheQualifyingFiles)
{
    const ScanCase& c = GetParam();
    FixtureDir dir;
    std::wstring root = dir / L"tree";
    MakeTree(root);
    Task t;
    ASSERT_TRUE(t.Init(WriteRules(dir, {{L"10", L"1", L"项", {{root, c.masks, c.minage, c.recursive}}, c.excludes}})));
    int serial = t.ScanAndWait({10});
    ASSERT_NE(serial, 0);
    std::vector<Event> scanned = t.callback.OfType(kTrashItemScanned, serial);
    ASSERT_EQ(scanned.size(), 1u);
    INT64 bytes = 0;
    // The expected byte count is the sum of the listed files' sizes from kTree.
    for (const std::wstring& f : c.expected) bytes += SizeOf(f);
    EXPECT_EQ(scanned[0].data.fileCount, INT64(c.expected.size())) << c.label;
    EXPECT_EQ(scanned[0].data.sizeBytes, bytes) << c.label;
    // With every setting null and no exclusions, the figures are also checked against BareWalk's
    // separate count of the tree.
    if (!c.masks && !c.minage && !c.recursive && c.excludes.empty())
    {
        INT64 walkFiles = 0, walkBytes = 0;
        BareWalk(root, walkFiles, walkBytes);
        EXPECT_EQ(scanned[0].data.fileCount, walkFiles);
        EXPECT_EQ(scanned[0].data.sizeBytes, walkBytes);
    }
}

// For example, "?.tmp" matches only single-character names (a, d, f), "*.tmp; *.log" also matches
// e.LOG, and "15" with "*.tmp" leaves only sub\d.tmp at 20 days; "0" drops everything under sub
// and skipme, and the exclusion "SKIPME" removes the skipme folder despite the different case.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrashScanFigures,
    ::testing::Values(
        ScanCase{"everything", nullptr, nullptr, nullptr, {}, {L"a.tmp", L"b.log", L"c.txt", L"sub\\d.tmp", L"sub\\deep\\e.LOG", L"keep.tmp", L"skipme\\f.tmp", L"ro.tmp", L"hidden.tmp"}},
        ScanCase{"masks ignore case", L"*.tmp; *.log", nullptr, nullptr, {}, {L"a.tmp", L"b.log", L"sub\\d.tmp", L"sub\\deep\\e.LOG", L"keep.tmp", L"skipme\\f.tmp", L"ro.tmp", L"hidden.tmp"}},
        ScanCase{"one-character wildcard", L"?.tmp", nullptr, nullptr, {}, {L"a.tmp", L"sub\\d.tmp", L"skipme\\f.tmp"}},
        ScanCase{"older than a week", nullptr, L"7", nullptr, {}, {L"b.log", L"sub\\d.tmp"}},
        ScanCase{"older than 15 days and .tmp", L"*.tmp", L"15", nullptr, {}, {L"sub\\d.tmp"}},
        ScanCase{"top level only", nullptr, nullptr, L"0", {}, {L"a.tmp", L"b.log", L"c.txt", L"keep.tmp", L"ro.tmp", L"hidden.tmp"}},
        ScanCase{"exclusions of files and folders", nullptr, nullptr, nullptr, {L"keep*", L"SKIPME"}, {L"a.tmp", L"b.log", L"c.txt", L"sub\\d.tmp", L"sub\\deep\\e.LOG", L"ro.tmp", L"hidden.tmp"}}));

TEST(TrashScan, OneRecordPerIdInOrderThenTheClosingOne)
{
    FixtureDir dir;
    std::wstring root = dir / L"tree";
    MakeTree(root);
    ASSERT_TRUE(MakeDirs(dir / L"nothing"));
    Task t;
    ASSERT_TRUE(t.Init(WriteRules(dir, {{L"10", L"1", L"满", {{root}}, {}}, {L"11", L"2", L"空", {{dir / L"nothing"}}, {}}})));
    // 999 names no item, and the second 10 repeats one, so both still produce records.
    const std::vector<INT32> ids = {10, 999, 11, 10};
    int serial = t.ScanAndWait(ids);
    ASSERT_NE(serial, 0);
    std::vector<Event> events = t.callback.Events();
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(ScannedIds(events), ids);
    // The unknown id reports category 0, and the repeated 10 finds 0 files because the first 10
    // already counted all 9.
    const int categories[] = {1, 0, 2, 1};
    const INT64 files[] = {9, 0, 0, 0};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(events[i].type, kTrashItemScanned);
        EXPECT_EQ(events[i].data.categoryId, categories[i]) << i;
        EXPECT_EQ(events[i].data.fileCount, files[i]) << i;
        EXPECT_EQ(events[i].data.runSerial, serial);
        // Records must arrive from a thread other than the test's own.
        EXPECT_NE(events[i].thread, GetCurrentThreadId());
    }
    EXPECT_EQ(events[4].type, kTrashScanFinished);
    EXPECT_EQ(events[4].data.runSerial, serial);
    EXPECT_EQ(t.callback.DirtyRecords(), 0);
    // The unknown id is logged once as a warning.
    EXPECT_EQ(t.log.CountLines(kEngineLogWarning, {"未知项目 999"}), 1);
    // The closing line is written after the closing record.
    EXPECT_TRUE(mt_test::WaitUntil([&] { return t.log.CountLines(kEngineLogTrace, {"扫描 #1 完成"}) == 1; }));
}

// Roots that meet: the same folder named twice (once through a variable) and a folder inside
// another. Every file counts once, under the first item of the scan that reaches it.
TEST(TrashScan, SharedAndNestedRootsCountEachFileOnce)
{
    FixtureDir dir;
    std::wstring root = dir / L"tree";
    MakeTree(root);
    // Item 21 reaches the same tree through this variable.
    ASSERT_TRUE(SetEnvironmentVariableW(L"MT_TRASH_SHARED_ROOT", root.c_str()));
    Task t;
    ASSERT_TRUE(t.Init(WriteRules(dir, {{L"20", L"1", L"整棵", {{root}}, {}},
                                        {L"21", L"1", L"同一目录", {{L"%MT_TRASH_SHARED_ROOT%"}}, {}},
                                        {L"22", L"1", L"子目录", {{root + L"\\sub"}}, {}},
                                        {L"23", L"1", L"两个根", {{root + L"\\sub"}, {root + L"\\sub\\deep"}}, {}}})));
    INT64 walkFiles = 0, walkBytes = 0;
    BareWalk(root, walkFiles, walkBytes);
    struct Order
    {
        std::vector<INT32> ids;
        std::vector<INT64> files;
    };
    // In 22, 20, 21, item 22 counts sub's two files, 20 the other 7 and 21 none; in 23, 22, item
    // 23's nested roots count d.tmp and e.LOG once each, leaving 22 nothing.
    const Order orders[] = {
        {{20, 21, 22, 23}, {9, 0, 0, 0}},
        {{22, 20, 21}, {2, 7, 0}},
        {{23, 22}, {2, 0}},
    };
    for (const Order& o : orders)
    {
        // Each scan counts afresh, so the same files are counted again under the first item of
        // each new scan.
        int serial = t.ScanAndWait(o.ids);
        ASSERT_NE(serial, 0);
        std::vector<Event> scanned = t.callback.OfType(kTrashItemScanned, serial);
        ASSERT_EQ(scanned.size(), o.ids.size());
        INT64 bytes = 0;
        for (size_t i = 0; i < scanned.size(); ++i)
        {
            EXPECT_EQ(scanned[i].data.fileCount, o.files[i]) << "scan " << serial << " item " << o.ids[i];
            bytes += scanned[i].data.sizeBytes;
        }
        // Only the longer orders cover the whole tree; 23, 22 reaches only sub, so its bytes fall
        // short of walkBytes.
        if (o.ids.size() > 2)
        {
            EXPECT_EQ(bytes, walkBytes);
        }
    }
    // Clears the variable so later tests do not see it.
    SetEnvironmentVariableW(L"MT_TRASH_SHARED_ROOT", nullptr);
}

TEST(TrashScan, SparseFiveGigabytesAndDeepPaths)
{
    FixtureDir dir;
    std::wstring root = dir / L"big";
    // 5 × 1024³ bytes, above what 32 bits can hold.
    const INT64 fiveGb = 5368709120LL;
    ASSERT_TRUE(MakeFile(root + L"\\sparse.tmp", fiveGb));
    std::wstring deep = root;
    while (deep.size() < 1100) deep += L"\\" + std::wstring(120, L'd');
    ASSERT_TRUE(MakeFile(deep + L"\\deep.tmp", 33));
    Task t;
    ASSERT_TRUE(t.Init(WriteRules(dir, {{L"10", L"1", L"大文件", {{root}}, {}}})));
    int serial = t.ScanAndWait({10});
    ASSERT_NE(serial, 0);
    std::vector<Event> scanned = t.callback.OfType(kTrashItemScanned, serial);
    ASSERT_EQ(scanned.size(), 1u);
    EXPECT_EQ(scanned[0].data.fileCount, 2);
    EXPECT_EQ(scanned[0].data.sizeBytes, fiveGb + 33);

    int clean = t.CleanAndWait({10});
    ASSERT_NE(clean, 0);
    EXPECT_FALSE(Exists(root + L"\\sparse.tmp"));
    EXPECT_FALSE(Exists(deep + L"\\deep.tmp"));
    std::vector<Event> files = t.callback.OfType(kTrashFileCleaned, clean);
    ASSERT_EQ(files.size(), 2u);
    for (const Event& e : files)
    {
        std::wstring path = e.data.path;
        // The two records are told apart by size rather than by order.
        if (e.data.sizeBytes == 33)
        {
            EXPECT_EQ(path.size(), 1023u) << "cut to 1,023 characters";
            EXPECT_EQ(path, (deep + L"\\deep.tmp").substr(0, 1023));
        }
        else
        {
            EXPECT_EQ(e.data.sizeBytes, fiveGb);
            EXPECT_EQ(path, root + L"\\sparse.tmp");
        }
    }
    // The closing record carries the total of both files.
    EXPECT_EQ(t.callback.OfType(kTrashCleanFinished, clean)[0].data.sizeBytes, fiveGb + 33);
    EXPECT_EQ(t.callback.DirtyRecords(), 0);
}

namespace {

// path builds the refused root, optionally from the fixture tree.
struct RefusedRoot
{
    const char* label;
    std::wstring (*path)(const std::wstring& fixture);
};

class TrashRefusedRoots : public ::testing::TestWithParam<RefusedRoot>
{};

// Strips trailing backslashes but keeps at least three characters, so "C:\" stays whole.
std::wstring WithoutSlash(std::wstring p)
{
    while (p.size() > 3 && p.back() == L'\\') p.pop_back();
    return p;
}

}  // namespace

// Each root holds files (or is a folder above files); a refusal shows as 0 files and a warning.
TEST_P(TrashRefusedRoots, ZeroFilesAndAWarning)
{
    const RefusedRoot& c = GetParam();
    FixtureDir dir;
    std::wstring fixture = dir / L"tree";
    MakeTree(fixture);
    std::wstring root = c.path(fixture);
    Task t;
    ASSERT_TRUE(t.Init(WriteRules(dir, {{L"10", L"1", L"拒绝", {{root}}, {}}})));
    int serial = t.ScanAndWait({10});
    ASSERT_NE(serial, 0);
    std::vector<Event> scanned = t.callback.OfType(kTrashItemScanned, serial);
    ASSERT_EQ(scanned.size(), 1u);
    EXPECT_EQ(scanned[0].data.fileCount, 0) << c.label;
    EXPECT_EQ(t.log.CountLines(kEngineLogWarning, {"拒绝目录"}), 1) << c.label;
}

// Some of these resolve to real folders holding files (".." and "." end at sub), so a 0 count
// proves refusal rather than an empty folder; the rest cover relative, UNC, device and prefixed
// forms, streams, wildcards, drive and system folders, the program's own folder, undefined
// variables and a stray percent sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrashRefusedRoots,
    ::testing::Values(
        RefusedRoot{"relative", [](const std::wstring&) {
                        return std::wstring(L"Temp");
                    }},
        RefusedRoot{"drive relative", [](const std::wstring&) {
                        return std::wstring(L"C:windows\\temp");
                    }},
        RefusedRoot{"dot dot", [](const std::wstring& f) {
                        return f + L"\\sub\\..\\sub";
                    }},
        RefusedRoot{"dot", [](const std::wstring& f) {
                        return f + L"\\.\\sub";
                    }},
        RefusedRoot{"UNC", [](const std::wstring&) {
                        return std::wstring(L"\\\\localhost\\C$\\windows\\temp");
                    }},
        RefusedRoot{"device", [](const std::wstring& f) {
                        return L"\\\\.\\" + f;
                    }},
        RefusedRoot{"long prefix", [](const std::wstring& f) {
                        return L"\\\\?\\" + f;
                    }},
        RefusedRoot{"global root", [](const std::wstring&) {
                        return std::wstring(L"\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\windows\\temp");
                    }},
        RefusedRoot{"stream", [](const std::wstring& f) {
                        return f + L"\\sub:data";
                    }},
        RefusedRoot{"wildcard", [](const std::wstring& f) {
                        return f + L"\\s*";
                    }},
        RefusedRoot{"drive root", [](const std::wstring&) {
                        return std::wstring(L"C:\\");
                    }},
        RefusedRoot{"system folder", [](const std::wstring&) {
                        return std::wstring(L"%SystemRoot%");
                    }},
        RefusedRoot{"system32", [](const std::wstring&) {
                        return std::wstring(L"%SystemRoot%\\system32");
                    }},
        RefusedRoot{"profile", [](const std::wstring&) {
                        return std::wstring(L"%USERPROFILE%");
                    }},
        RefusedRoot{"above the profiles", [](const std::wstring&) {
                        return std::wstring(L"%SystemDrive%\\users");
                    }},
        RefusedRoot{"program files", [](const std::wstring&) {
                        return std::wstring(L"%ProgramFiles%");
                    }},
        RefusedRoot{"program data", [](const std::wstring&) {
                        return std::wstring(L"%ProgramData%");
                    }},
        RefusedRoot{"local app data", [](const std::wstring&) {
                        return std::wstring(L"%LOCALAPPDATA%");
                    }},
        RefusedRoot{"the program's folder", [](const std::wstring&) {
                        return WithoutSlash(ProgramFolder());
                    }},
        RefusedRoot{"undefined variable", [](const std::wstring&) {
                        return std::wstring(L"%MT_NO_SUCH_VARIABLE%\\x");
                    }},
        RefusedRoot{"lone percent", [](const std::wstring& f) {
                        return f + L"%";
                    }}));
