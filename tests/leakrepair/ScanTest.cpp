// Scan: which patches a list offers on this machine and what each rule reads as.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "LeakFixture.h"
#include "Waits.h"

using namespace leaktest;

namespace {

// Attributes every entry needs: severity 3, size 1000, a 64-character sha256 made of 'a', and a
// source. The scan test checks that severity and size come back in each item.
const std::wstring kDummy =
    L"severity=\"3\" size=\"1000\" sha256=\"" + std::wstring(64, L'a') + L"\" source=\"x.exe\"";

// Optional registry setup, a rule built from the test key and the list's folder, extra arch or os
// attributes, whether the entry should be offered at all, and its expected missing flag.
struct ScanCase
{
    const char* name;
    std::function<void(const TestKey&)> setup;
    std::function<std::wstring(const TestKey&, const std::wstring& folder)> rule;
    std::wstring extra;  // arch / os attributes
    bool listed;
    int missing;
};

// Passes extra attributes such as data and type through to ValueRule.
std::wstring Value(const TestKey& k, const wchar_t* name, const wchar_t* extra)
{
    return ValueRule(k, name, extra);
}

// A rule that holds when an HKCU key under the test key exists. For example, sub K8 gives
// key="<test key path>\K8".
std::wstring KeyRule(const TestKey& k, const wchar_t* sub)
{
    return L"<rule scheme=\"regkey\" root=\"HKCU\" key=\"" + k.Path() + L"\\" + sub + L"\"/>";
}

// A rule comparing the version of the file at path with min.
std::wstring FileRule(const std::wstring& path, const wchar_t* min)
{
    return L"<rule scheme=\"filever\" path=\"" + path + L"\" min=\"" + min + L"\"/>";
}

// Built once, as a function-local static, in list order. Each case uses its own value or key name,
// so one case's setup cannot satisfy another's rule.
const std::vector<ScanCase>& Cases()
{
    static const std::vector<ScanCase> cases = {
        {"dword present", [](const TestKey& k) { k.SetDword(L"", L"V1", 1); },
         [](const TestKey& k, const std::wstring&) { return Value(k, L"V1", L"data=\"1\""); }, L"", true, 0},
        {"dword absent", nullptr, [](const TestKey& k, const std::wstring&) { return Value(k, L"V2", L"data=\"1\""); },
         L"", true, 1},
        {"dword wrong value", [](const TestKey& k) { k.SetDword(L"", L"V3", 2); },
         [](const TestKey& k, const std::wstring&) { return Value(k, L"V3", L"data=\"1\""); }, L"", true, 1},
        {"dword stored as text", [](const TestKey& k) { k.SetRawString(L"", L"V4", L"1", true); },
         [](const TestKey& k, const std::wstring&) { return Value(k, L"V4", L"data=\"1\""); }, L"", true, 1},
        {"text present", [](const TestKey& k) { k.SetRawString(L"", L"V5", L"yes", true); },
         [](const TestKey& k, const std::wstring&) { return Value(k, L"V5", L"type=\"sz\" data=\"yes\""); }, L"", true,
         0},
        {"text without NUL", [](const TestKey& k) { k.SetRawString(L"", L"V6", L"yes", false); },
         [](const TestKey& k, const std::wstring&) { return Value(k, L"V6", L"type=\"sz\" data=\"yes\""); }, L"", true,
         1},
        {"text longer than expected", [](const TestKey& k) { k.SetRawString(L"", L"V7", L"yes!", true); },
         [](const TestKey& k, const std::wstring&) { return Value(k, L"V7", L"type=\"sz\" data=\"yes\""); }, L"", true,
         1},
        {"key present", [](const TestKey& k) { k.CreateSub(L"K8"); },
         [](const TestKey& k, const std::wstring&) { return KeyRule(k, L"K8"); }, L"", true, 0},
        {"key absent", nullptr, [](const TestKey& k, const std::wstring&) { return KeyRule(k, L"K9"); }, L"", true, 1},
        {"os above the range", nullptr, [](const TestKey& k, const std::wstring&) { return KeyRule(k, L"K10"); },
         L"os-min=\"99.0\"", false, 0},
        {"os below the range", nullptr, [](const TestKey& k, const std::wstring&) { return KeyRule(k, L"K11"); },
         L"os-max=\"5.0\"", false, 0},
        {"os inside the range", nullptr, [](const TestKey& k, const std::wstring&) { return KeyRule(k, L"K12"); },
         L"os-min=\"5.1\" os-max=\"99\"", true, 1},
        {"other architecture", nullptr, [](const TestKey& k, const std::wstring&) { return KeyRule(k, L"K13"); },
         L"arch=\"x86\"", false, 0},
        {"this architecture", nullptr, [](const TestKey& k, const std::wstring&) { return KeyRule(k, L"K14"); },
         L"arch=\"x64\"", true, 1},
        {"file version equal", nullptr,
         [](const TestKey&, const std::wstring&) { return FileRule(ProgramFolder() + L"patchstub.exe", L"1.2.3.4"); },
         L"", true, 0},
        {"file version below", nullptr,
         [](const TestKey&, const std::wstring&) { return FileRule(ProgramFolder() + L"patchstub.exe", L"1.2.3.5"); },
         L"", true, 1},
        {"file without version", nullptr,
         [](const TestKey&, const std::wstring& folder) { return FileRule(folder + L"list.xml", L"0.0.0.1"); }, L"",
         true, 1},
        {"file missing", nullptr,
         [](const TestKey&, const std::wstring& folder) { return FileRule(folder + L"none.dll", L"1.0"); }, L"", true,
         1},
    };
    return cases;
}

}  // namespace

// Puts every case into one list with ids from 101 upward. Expects a kLeakScanTotal note carrying
// the offered count, then one kLeakScanItem per offered entry in list order with its fields, then
// kLeakScanDone.
TEST(LeakScan, RulesAndApplicabilityGiveCountFlagsAndOrder)
{
    mt_test::TempDir dir;
    TestKey key;
    std::vector<ListEntry> entries;
    std::vector<const ScanCase*> listed;
    INT32 id = 100;
    for (const ScanCase& c : Cases())
    {
        if (c.setup) c.setup(key);
        ListEntry e;
        // Titles and summaries use non-ASCII text, so the item strings show whether wide text
        // arrives intact.
        e.id = ++id;
        e.attrs = L"id=\"" + std::to_wstring(id) + L"\" kb=\"KB" + std::to_wstring(id) + L"\" title=\"标题" +
                  std::to_wstring(id) + L"\" summary=\"简述\" " + kDummy + L" " + c.extra;
        // The rule is built after setup has run, with the temp dir's path for the file rules.
        e.rule = c.rule(key, dir.Path());
        entries.push_back(e);
        if (c.listed) listed.push_back(&c);
    }
    WriteList(dir.File(L"list.xml"), entries);

    RecordingCallback callback;
    RecordingLog log;
    Task task;
    ASSERT_EQ(1, task.Init(dir.File(L"list.xml"), dir.File(L"temp\\"), &callback, &log));
    ASSERT_EQ(1, task->Scan(-1));
    ASSERT_TRUE(callback.WaitForType(kLeakScanDone, 1, mt_test::kHangMs));
    std::vector<Note> notes = callback.Notes();

    // Two notes besides the items: the total first and the done note last.
    ASSERT_EQ(listed.size() + 2, notes.size());
    EXPECT_EQ(kLeakScanTotal, notes.front().type);
    // The total's first four bytes, read by Id(), hold the offered count.
    EXPECT_EQ(INT32(listed.size()), notes.front().Id());
    EXPECT_EQ(kLeakScanDone, notes.back().type);
    static const BYTE zeros[kLeakRepairPayloadSize] = {};
    EXPECT_EQ(0, std::memcmp(notes.back().data, zeros, sizeof zeros)) << "type 2 carries a zeroed buffer";
    // The rest of the total's payload must be zero.
    EXPECT_EQ(0, std::memcmp(notes.front().data + 4, zeros, sizeof zeros - 4));

    INT32 previous = 0;
    for (size_t i = 0; i < listed.size(); ++i)
    {
        const Note& note = notes[i + 1];
        ASSERT_EQ(kLeakScanItem, note.type);
        const LeakRepairItem& item = note.Item();
        // Strictly rising ids confirm list order and that no entry repeats.
        EXPECT_GT(item.patchId, previous) << "list order";
        previous = item.patchId;
        // listed[i] lines up with the i-th item only because excluded entries send no item.
        EXPECT_EQ(listed[i]->missing, item.missing) << listed[i]->name;
        EXPECT_EQ(std::wstring(L"KB") + std::to_wstring(item.patchId), item.kb);
        EXPECT_EQ(std::wstring(L"标题") + std::to_wstring(item.patchId), item.title);
        EXPECT_STREQ(L"简述", item.summary);
        EXPECT_EQ(3, item.severity);
        EXPECT_EQ(1000, item.downloadSize);
        EXPECT_EQ(0, item.reserved0);
        EXPECT_EQ(0, item.reserved1);
    }
    EXPECT_FALSE(log.AnyFormatWithWideS());
}

// Scan(0) and Scan(1) are refused. After StopJob, Scan(-1) is refused until ResetJob.
TEST(LeakScan, OnlyMinusOneStartsAScanAndOneAtATime)
{
    mt_test::TempDir dir;
    TestKey key;
    WriteList(dir.File(L"list.xml"), {{1, L"id=\"1\" " + kDummy, L"<rule scheme=\"regkey\" root=\"HKCU\" key=\"" + key.Path() + L"\"/>"}});
    RecordingCallback callback;
    RecordingLog log;
    Task task;
    ASSERT_EQ(1, task.Init(dir.File(L"list.xml"), dir.File(L"temp\\"), &callback, &log));
    EXPECT_EQ(0, task->Scan(0));
    EXPECT_EQ(0, task->Scan(1));
    ASSERT_EQ(1, task->Scan(-1));
    ASSERT_TRUE(callback.WaitForType(kLeakScanDone, 1, mt_test::kHangMs));
    // A stopped task takes no job until it is re-armed; the pair is what the pages call.
    task->StopJob();
    EXPECT_EQ(0, task->Scan(-1));
    task->ResetJob();
    ASSERT_EQ(1, task->Scan(-1));
    ASSERT_TRUE(callback.WaitForType(kLeakScanDone, 2, mt_test::kHangMs));
    // Six notes: each of the two scans sends a total, one item and a done.
    EXPECT_EQ(6u, callback.Count());
}

TEST(LeakScan, RescansReportOnTheTasksOneThreadUntilUninit)
{
    mt_test::TempDir dir;
    TestKey key;
    WriteList(dir.File(L"list.xml"), {{1, L"id=\"1\" " + kDummy, L"<rule scheme=\"regkey\" root=\"HKCU\" key=\"" + key.Path() + L"\"/>"}});
    RecordingCallback callback;
    Task task;
    // A null log is accepted by Init.
    ASSERT_EQ(1, task.Init(dir.File(L"list.xml"), dir.File(L"temp\\"), &callback, nullptr));
    ASSERT_EQ(1, task->Scan(-1));
    ASSERT_TRUE(callback.WaitForType(kLeakScanDone, 1, mt_test::kHangMs));
    // What the pages call before a rescan: a stop that finds the job ended keeps its thread.
    task->StopJob();
    task->ResetJob();
    ASSERT_EQ(1, task->Scan(-1));
    ASSERT_TRUE(callback.WaitForType(kLeakScanDone, 2, mt_test::kHangMs));
    EXPECT_EQ(1u, callback.CallerCount()) << "the rescan ran on the thread of the first scan";
    EXPECT_FALSE(callback.CallersEnded()) << "the thread waits for the task's next job";
    task.Free();
    EXPECT_TRUE(callback.CallersEnded()) << "Uninit ends it";
}
