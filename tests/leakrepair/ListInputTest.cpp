// Bad lists and bad entries: Init refuses a list it cannot use; a bad entry is skipped with a warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "LeakFixture.h"
#include "Waits.h"

using namespace leaktest;

namespace {

// Valid hash format: 64 hex digits.
const std::wstring kHash(64, L'b');
// A regkey rule under the test parent key; nothing creates it here.
const std::wstring kRule = L"<rule scheme=\"regkey\" root=\"HKCU\" key=\"Software\\MVSoft\\REViziTest\\none\"/>";

// A size of "-" leaves the size attribute out, to test a missing size.
std::wstring Attrs(const std::wstring& id, const std::wstring& severity = L"2", const std::wstring& size = L"10",
                   const std::wstring& hash = kHash, const std::wstring& more = L"source=\"a.exe\"")
{
    std::wstring out = L"id=\"" + id + L"\" severity=\"" + severity + L"\" sha256=\"" + hash + L"\" " + more;
    if (size != L"-") out += L" size=\"" + size + L"\"";
    return out;
}

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    CKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    // With empty bytes, the file is still created with zero length, which the "empty" case relies
    // on.
    if (!bytes.empty()) WriteFile(file.Get(), bytes.data(), DWORD(bytes.size()), &written, nullptr);
}

}  // namespace

struct InitCase
{
    const char* name;
    // A null content also keeps Init from finding any file, which is the "missing" case.
    const char* content;  // null: no file
    const char* logged;
};

class LeakListInit : public ::testing::TestWithParam<InitCase>
{};

TEST_P(LeakListInit, RefusesTheListAndSaysWhy)
{
    mt_test::TempDir dir;
    if (GetParam().content) WriteBytes(dir.File(L"list.xml"), GetParam().content);
    RecordingCallback callback;
    RecordingLog log;
    Task task;
    EXPECT_EQ(0, task.Init(dir.File(L"list.xml"), dir.File(L"temp\\"), &callback, &log));
    EXPECT_TRUE(log.Contains(GetParam().logged)) << GetParam().name;
    // After a refused Init, Scan is refused too, and no note is ever sent.
    EXPECT_EQ(0, task->Scan(-1));
    EXPECT_EQ(0u, callback.Count());
}

INSTANTIATE_TEST_SUITE_P(Lists, LeakListInit,
                         ::testing::Values(InitCase{"missing", nullptr, "patch list not found"},
                                           InitCase{"empty", "", "patch list is empty"},
                                           InitCase{"not xml", "<patchlist><patch id=\"1\">", "patch list is not XML"},
                                           InitCase{"binary", "\x01\x02\x03garbage", "patch list is not XML"},
                                           InitCase{"wrong root", "<patches/>", "not <patchlist>"}),
                         [](const ::testing::TestParamInfo<InitCase>& info) {
                             std::string n = info.param.name;
                             // Case names are cut down to letters, digits and '_', so "not xml"
                             // becomes "not_xml".
                             for (char& c : n) c = isalnum((unsigned char)c) ? c : '_';
                             return n;
                         });

TEST(LeakListInit, RefusesAnIncompleteBlock)
{
    mt_test::TempDir dir;
    WriteBytes(dir.File(L"list.xml"), "<patchlist/>");
    RecordingCallback callback;
    Task task;
    // Each incomplete block is refused in turn: a null block, no callback, an empty temp folder,
    // and paths filled with 'x' so they have no terminator.
    EXPECT_EQ(0, task->Init(nullptr));
    EXPECT_EQ(0, task.Init(dir.File(L"list.xml"), dir.File(L"temp\\"), nullptr, nullptr));
    EXPECT_EQ(0, task.Init(dir.File(L"list.xml"), L"", &callback, nullptr));
    LeakRepairInitBlock unterminated;
    std::memset(&unterminated, 'x', sizeof unterminated);
    unterminated.callback = &callback;
    unterminated.log = nullptr;
    EXPECT_EQ(0, task->Init(&unterminated));
    // An empty list is a usable list: N = 0.
    ASSERT_EQ(1, task.Init(dir.File(L"list.xml"), dir.File(L"temp\\"), &callback, nullptr));
    ASSERT_EQ(1, task->Scan(-1));
    ASSERT_TRUE(callback.WaitForType(kLeakScanDone, 1, mt_test::kHangMs));
    // The two notes are the scan total, whose id of 0 carries the entry count, and the done note.
    EXPECT_EQ(2u, callback.Count());
    EXPECT_EQ(0, callback.Notes()[0].Id());
}

TEST(LeakListInit, UninitIsSafeInAnyState)
{
    RecordingCallback callback;
    {
        Task task;
        task->Uninit();  // never initialised
        task->Uninit();
    }
    mt_test::TempDir dir;
    Task task;
    EXPECT_EQ(0, task.Init(dir.File(L"missing.xml"), dir.File(L"temp\\"), &callback, nullptr));
    task->Uninit();  // after a failed Init
    task->Uninit();
    task->StopJob();
    task->ResetJob();
    EXPECT_EQ(0, task->Scan(-1));
    const INT32 id = 1;
    EXPECT_EQ(0, task->Repair(1, &id));
    // And usable again after all that.
    WriteBytes(dir.File(L"list.xml"), "<patchlist/>");
    EXPECT_EQ(1, task.Init(dir.File(L"list.xml"), dir.File(L"temp\\"), &callback, nullptr));
    // A second Init without an Uninit in between is refused.
    EXPECT_EQ(0, task.Init(dir.File(L"list.xml"), dir.File(L"temp\\"), &callback, nullptr)) << "twice";
    task->Uninit();
    task->Uninit();
}

TEST(LeakListEntries, BadEntriesAreSkippedWithAWarning)
{
    struct Bad
    {
        std::wstring attrs;
        std::wstring rule;
        const char* reason;
    };
    const std::vector<Bad> bad = {
        {Attrs(L"0"), kRule, "id is not a number above 0"},
        {Attrs(L"-5"), kRule, "id is not a number above 0"},
        {Attrs(L"12a"), kRule, "id is not a number above 0"},
        {Attrs(L"99999999999"), kRule, "id is not a number above 0"},
        {Attrs(L"1"), kRule, "duplicate id"},  // id 1 is the first good entry
        {Attrs(L"20", L"9"), kRule, "severity is not 1 to 4"},
        {Attrs(L"21", L"high"), kRule, "severity is not 1 to 4"},
        {Attrs(L"22", L"2", L"-"), kRule, "size missing"},
        {Attrs(L"23", L"2", L"2147483648"), kRule, "size missing"},
        {Attrs(L"24", L"2", L"0"), kRule, "size missing"},
        {Attrs(L"25", L"2", L"10", std::wstring(63, L'c')), kRule, "sha256 is not 64 hex digits"},
        {Attrs(L"26", L"2", L"10", std::wstring(63, L'c') + L"g"), kRule, "sha256 is not 64 hex digits"},
        {Attrs(L"27"), L"", "no rule"},
        {Attrs(L"28"), L"<rule scheme=\"wmi\" query=\"x\"/>", "unknown rule scheme"},
        {Attrs(L"29"), L"<rule scheme=\"regkey\" root=\"HKCR\" key=\"x\"/>", "rule needs root HKLM or HKCU"},
        {Attrs(L"30"), L"<rule scheme=\"filever\" path=\"a.dll\" min=\"1.x\"/>", "rule needs a path and a version"},
        {Attrs(L"31", L"2", L"10", kHash, L"source=\"\""), kRule, "no source"},
        {Attrs(L"32", L"2", L"10", kHash, L"source=\"a.exe\" os-min=\"six\""), kRule, "os-min or os-max"},
    };
    std::vector<ListEntry> entries = {{1, Attrs(L"1"), kRule}};
    // Bad entry i sits at position i+2 in the list, after the good entry 1, which is why the
    // expected log line uses i + 2.
    for (const Bad& b : bad) entries.push_back({0, b.attrs, b.rule});
    // 2147483647 is the largest accepted size; the 2147483648 above is rejected.
    entries.push_back({2, Attrs(L"2", L"4", L"2147483647"), kRule});

    mt_test::TempDir dir;
    WriteList(dir.File(L"list.xml"), entries);
    RecordingCallback callback;
    RecordingLog log;
    Task task;
    ASSERT_EQ(1, task.Init(dir.File(L"list.xml"), dir.File(L"temp\\"), &callback, &log));
    for (size_t i = 0; i < bad.size(); ++i)
    {
        std::string line = "2 patch entry " + std::to_string(i + 2) + " skipped: " + bad[i].reason;
        EXPECT_TRUE(log.Contains(line)) << line;
    }
    ASSERT_EQ(1, task->Scan(-1));
    ASSERT_TRUE(callback.WaitForType(kLeakScanDone, 1, mt_test::kHangMs));
    std::vector<Note> notes = callback.Notes();
    // The total, items 1 and 2, and done: every bad entry was dropped.
    ASSERT_EQ(4u, notes.size());
    EXPECT_EQ(2, notes[0].Id());
    EXPECT_EQ(1, notes[1].Item().patchId);
    EXPECT_EQ(2, notes[2].Item().patchId);
    EXPECT_EQ(2147483647, notes[2].Item().downloadSize);
}

TEST(LeakListEntries, TextsAreCutOnCharacterBoundaries)
{
    const std::wstring smile = L"\xD83D\xDE00";  // one character, two UTF-16 units
    struct Cut
    {
        const wchar_t* attr;
        std::wstring text;
        std::wstring expected;
        size_t fieldChars;
    };
    const std::vector<Cut> cuts = {
        {L"kb", std::wstring(200, L'k'), std::wstring(127, L'k'), 128},
        {L"title", std::wstring(300, L'标'), std::wstring(255, L'标'), 256},
        {L"summary", std::wstring(62, L's') + smile, std::wstring(62, L's'), 64},  // the pair would straddle 63
        {L"summary", std::wstring(61, L's') + smile + L"t", std::wstring(61, L's') + smile, 64},
    };
    mt_test::TempDir dir;
    std::vector<ListEntry> entries;
    for (size_t i = 0; i < cuts.size(); ++i)
        entries.push_back({INT32(i + 1),
                           Attrs(std::to_wstring(i + 1)) + L" " + cuts[i].attr + L"=\"" + cuts[i].text + L"\"", kRule});
    WriteList(dir.File(L"list.xml"), entries);
    RecordingCallback callback;
    Task task;
    ASSERT_EQ(1, task.Init(dir.File(L"list.xml"), dir.File(L"temp\\"), &callback, nullptr));
    ASSERT_EQ(1, task->Scan(-1));
    ASSERT_TRUE(callback.WaitForType(kLeakScanDone, 1, mt_test::kHangMs));
    std::vector<Note> notes = callback.Notes();
    // notes[0] is the total, so item i is at notes[i + 1], and the last note is done.
    ASSERT_EQ(cuts.size() + 2, notes.size());
    for (size_t i = 0; i < cuts.size(); ++i)
    {
        const LeakRepairItem& item = notes[i + 1].Item();
        const WCHAR* field = !wcscmp(cuts[i].attr, L"kb") ? item.kb : !wcscmp(cuts[i].attr, L"title") ? item.title
                                                                                                      : item.summary;
        EXPECT_EQ(cuts[i].expected, std::wstring(field)) << i;
        EXPECT_LT(wcslen(field), cuts[i].fieldChars);
    }
}

TEST(LeakListInit, InitSweepsOnlyOurLeftovers)
{
    mt_test::TempDir dir;
    WriteBytes(dir.File(L"list.xml"), "<patchlist/>");
    std::wstring temp = dir.File(L"temp\\");
    CreateDirectoryW(temp.c_str(), nullptr);
    // Only names of the form number.number.part are removed, whatever their case; "12.part",
    // "a.3.part", "keep.part" and "notes.txt" must survive.
    for (const wchar_t* name : {L"12.3.part", L"7.99.PART", L"keep.part", L"12.part", L"a.3.part", L"notes.txt"})
        WriteBytes(temp + name, "x");
    RecordingCallback callback;
    Task task;
    ASSERT_EQ(1, task.Init(dir.File(L"list.xml"), temp, &callback, nullptr));
    std::vector<std::wstring> left = FilesIn(temp);
    // FilesIn returns names in whatever order the search finds them, so both sides are sorted
    // before the compare.
    std::sort(left.begin(), left.end());
    EXPECT_EQ((std::vector<std::wstring>{L"12.part", L"a.3.part", L"keep.part", L"notes.txt"}), left);
}
