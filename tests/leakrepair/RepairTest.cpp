// Repair: packages copied from local sources into "temp\", verified, run; failures by stage.
#include <gtest/gtest.h>

#include <map>

#include "LeakFixture.h"
#include "Waits.h"

using namespace leaktest;

namespace {

// Builds the trailer a test package carries: the key, a value named "KB<id>" with data "1", the
// installer's exit code and its delay. Installed() later reads that same value back. For example,
// id 11 gives the value "KB11".
PatchTrailer Marks(const TestKey& key, INT32 id, int exitCode = 0, DWORD delay = 0)
{
    PatchTrailer t;
    t.key = key.Full();
    t.value = L"KB" + std::to_wstring(id);
    t.data = L"1";
    t.exitCode = exitCode;
    t.delayMs = delay;
    return t;
}

// Collects, in arrival order, the types of this patch's notes whose type is at least
// kLeakDownloadStart, so lower-numbered types are left out. LeakInstall then trims the result down
// to its tail.
std::vector<int> TypesOf(const std::vector<Note>& notes, INT32 id)
{
    std::vector<int> out;
    for (const Note& n : notes)
        if (n.type >= kLeakDownloadStart && n.Id() == id) out.push_back(n.type);
    return out;
}

// Counts the notes of one type across all patches.
size_t CountType(const std::vector<Note>& notes, int type)
{
    size_t n = 0;
    for (const Note& note : notes) n += note.type == type ? 1 : 0;
    return n;
}

// True only when the DWORD value "KB<id>" at the root of the key reads back as 1, the mark that
// Marks() asks a package to write. An absent value, a failed read or any other data counts as not
// installed.
bool Installed(const TestKey& key, INT32 id)
{
    DWORD v = 0;
    return key.ReadDword(L"", L"KB" + std::to_wstring(id), &v) && v == 1;
}

// Downloads of one patch: 3, then 4s with growing byte counts ending at the total, then 5.
void ExpectDownloadSequence(const std::vector<Note>& notes, INT32 id, UINT32 size)
{
    // Keeps pointers to this patch's start, progress and done notes in order. They point into
    // notes, which must outlive the vector.
    std::vector<const Note*> mine;
    for (const Note& n : notes)
        if (n.type >= kLeakDownloadStart && n.type <= kLeakDownloaded && n.Id() == id) mine.push_back(&n);
    // A start, at least one progress note and a done note make the minimum of three.
    ASSERT_GE(mine.size(), 3u) << id;
    EXPECT_EQ(kLeakDownloadStart, mine.front()->type);
    EXPECT_EQ(kLeakDownloaded, mine.back()->type);
    UINT32 lastPercent = 0, lastDone = 0;
    // Visits only the entries between the first and the last, which must all be progress notes.
    for (size_t i = 1; i + 1 < mine.size(); ++i)
    {
        ASSERT_EQ(kLeakDownloadProgress, mine[i]->type);
        const LeakProgressData& p = mine[i]->Progress();
        EXPECT_EQ(size, p.total);
        EXPECT_GT(p.done, lastDone);
        // The product is taken in 64 bits so that done*100 cannot overflow for large totals. For
        // example, 1572864 of 3145728 bytes gives 50.
        UINT32 percent = UINT32(ULONGLONG(p.done) * 100 / p.total);
        // The first progress note has nothing before it, so strict growth of the whole percent is
        // checked from the second note on.
        if (i > 1)
        {
            EXPECT_GT(percent, lastPercent) << "at most one per whole percent";
        }
        lastPercent = percent;
        lastDone = p.done;
    }
    // After the loop, lastDone holds the byte count of the final progress note, which must equal
    // the package size.
    EXPECT_EQ(size, lastDone) << "the last progress is always sent";
}

}  // namespace

// Three patches are reached three ways: a file URL, the bare name b.exe next to the list's base
// "..\\pkgs\\", and an absolute path in another folder. Every download must end before the first
// install. Each package must write its mark, temp must empty, and a rescan must then find nothing
// missing.
TEST(LeakRepair, ThreeSourcesDownloadThenInstall)
{
    mt_test::TempDir dir;
    TestKey key;
    RunCountGuard runs;
    CreateDirectoryW(dir.File(L"list").c_str(), nullptr);
    CreateDirectoryW(dir.File(L"pkgs").c_str(), nullptr);
    CreateDirectoryW(dir.File(L"other").c_str(), nullptr);
    std::string a = WritePackage(dir.File(L"pkgs\\a.exe"), Marks(key, 11));
    // The third argument makes b 3 MiB, so its copy produces many progress notes to check.
    std::string b = WritePackage(dir.File(L"pkgs\\b.exe"), Marks(key, 12), 3 * 1024 * 1024);
    std::string c = WritePackage(dir.File(L"other\\c.exe"), Marks(key, 13));
    ASSERT_FALSE(a.empty());
    WriteList(dir.File(L"list\\list.xml"),
              {{11, PatchAttrs(11, a, FileUrl(dir.File(L"pkgs\\a.exe"))), ValueRule(key, L"KB11")},
               {12, PatchAttrs(12, b, L"b.exe"), ValueRule(key, L"KB12")},
               {13, PatchAttrs(13, c, dir.File(L"other\\c.exe")), ValueRule(key, L"KB13")}},
              L"..\\pkgs\\");
    std::wstring temp = dir.File(L"temp\\");
    RecordingCallback callback;
    RecordingLog log;
    Task task;
    ASSERT_EQ(1, task.Init(dir.File(L"list\\list.xml"), temp, &callback, &log));
    const INT32 ids[] = {11, 12, 13};
    ASSERT_EQ(1, task->Repair(3, ids));
    // Waits for three kLeakInstalled notes. On a timeout, the engine's log is printed to show
    // where it stopped.
    ASSERT_TRUE(callback.WaitForType(kLeakInstalled, 3, mt_test::kHangMs)) << "the engine's log:" << log.Text();
    std::vector<Note> notes = callback.Notes();

    EXPECT_EQ(0u, CountType(notes, kLeakFailed));
    EXPECT_EQ(0u, CountType(notes, kLeakRebootNeeded));
    ExpectDownloadSequence(notes, 11, UINT32(a.size()));
    ExpectDownloadSequence(notes, 12, UINT32(b.size()));
    ExpectDownloadSequence(notes, 13, UINT32(c.size()));
    // firstInstall starts past the end, so the ordering check stays defined even when no install
    // note is present.
    size_t firstInstall = notes.size(), lastDownload = 0;
    for (size_t i = 0; i < notes.size(); ++i)
    {
        if (notes[i].type == kLeakInstalled && i < firstInstall) firstInstall = i;
        // Any type up to kLeakDownloaded counts as a download note, so lastDownload ends as the
        // index of the latest one.
        if (notes[i].type <= kLeakDownloaded) lastDownload = i;
    }
    EXPECT_LT(lastDownload, firstInstall) << "every download before the first install";
    for (INT32 id : ids)
    {
        EXPECT_TRUE(Installed(key, id)) << id;
    }
    // Exactly three installer runs, so no package ran twice.
    EXPECT_EQ(3u, runs.Added());
    // The temporary folder is polled rather than checked once, because emptying it is not required
    // to have finished when the third install note arrives.
    EXPECT_TRUE(WaitUntil([&] { return FilesIn(temp).empty(); }, mt_test::kHangMs));

    // StopJob followed by ResetJob re-arms the task. Without ResetJob, the Scan below would be
    // refused, as LeakScan.OnlyMinusOneStartsAScanAndOneAtATime shows.
    task->StopJob();
    task->ResetJob();
    // -1 is the only argument that starts a scan.
    ASSERT_EQ(1, task->Scan(-1));
    ASSERT_TRUE(callback.WaitForType(kLeakScanDone, 1, mt_test::kHangMs));
    for (const Note& n : callback.Notes())
    {
        if (n.type == kLeakScanItem)
        {
            // Each rule reads the KB value an installer wrote, so after the repair every item must
            // have missing equal to 0.
            EXPECT_EQ(0, n.Item().missing) << n.Item().patchId;
        }
    }
    EXPECT_FALSE(log.AnyFormatWithWideS());
}

// A named way the single source goes wrong, with the stage and Win32 error that its kLeakFailed
// note must carry.
struct FailureCase
{
    const char* name;
    int stage;
    DWORD error;
};

class LeakRepairFailure : public ::testing::TestWithParam<FailureCase>
{};

// One patch is listed with the hash and size of good.exe, but its source is altered, absent, a
// directory, locked, or a non-local URL. The failure must be reported at the expected stage, with
// no installer run, no mark written, temp swept and a log line about the failure.
TEST_P(LeakRepairFailure, NothingRunsAndNothingIsLeft)
{
    const FailureCase& fc = GetParam();
    mt_test::TempDir dir;
    TestKey key;
    RunCountGuard runs;
    // The list is built from listed, so every change made to bytes below makes the copy differ
    // from what the list promises.
    std::string listed = WritePackage(dir.File(L"good.exe"), Marks(key, 7));
    ASSERT_FALSE(listed.empty());
    std::string name = fc.name;
    std::wstring source = L"src.exe";
    std::string bytes = listed;
    CKernelHandle lock;
    // Flipping one bit 20 bytes from the end keeps the length, so only the content comparison can
    // notice it.
    if (name == "hash") bytes[bytes.size() - 20] ^= 0x01;  // a trailer byte: same size, other content
    // "long" gains one byte and "short" loses one, so each differs from the listed size by exactly
    // one.
    if (name == "long") bytes += "x";
    if (name == "short") bytes.pop_back();
    // The URL cases still write a good src.exe, so their failure can come only from the source the
    // list names.
    if (name == "http") source = L"http://127.0.0.1/src.exe";
    if (name == "https") source = L"https://127.0.0.1/src.exe";
    if (name == "unc") source = L"file://server/share/src.exe";
    // "missing" leaves nothing at src.exe, and "directory" puts a folder there instead of a file.
    if (name != "missing" && name != "directory")
    {
        CKernelHandle file(CreateFileW(dir.File(L"src.exe").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        WriteFile(file.Get(), bytes.data(), DWORD(bytes.size()), &written, nullptr);
    }
    if (name == "directory") CreateDirectoryW(dir.File(L"src.exe").c_str(), nullptr);
    // The handle opened with no sharing stays open in lock until the test ends, so the engine's
    // open of src.exe meets ERROR_SHARING_VIOLATION.
    if (name == "locked")
        lock.Reset(CreateFileW(dir.File(L"src.exe").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    WriteList(dir.File(L"list.xml"), {{7, PatchAttrs(7, listed, source), ValueRule(key, L"KB7")}});

    std::wstring temp = dir.File(L"temp\\");
    RecordingCallback callback;
    RecordingLog log;
    Task task;
    ASSERT_EQ(1, task.Init(dir.File(L"list.xml"), temp, &callback, &log));
    const INT32 id = 7;
    ASSERT_EQ(1, task->Repair(1, &id));
    ASSERT_TRUE(callback.WaitForType(kLeakFailed, 1, mt_test::kHangMs));
    std::vector<Note> notes;
    // Collecting only after the job has ended means the counts below see every note the job sends.
    ASSERT_TRUE(WaitForJobEnd(task, callback, &notes));  // nothing of the job can follow
    const Note* failure = nullptr;
    // If several kLeakFailed notes came, the last one would be checked.
    for (const Note& n : notes)
        if (n.type == kLeakFailed) failure = &n;
    ASSERT_NE(nullptr, failure);
    EXPECT_EQ(7, failure->Failure().patchId);
    EXPECT_EQ(fc.stage, failure->Failure().stage);
    EXPECT_EQ(fc.error, failure->Failure().error);
    EXPECT_EQ(0u, CountType(notes, kLeakInstalled));
    EXPECT_EQ(0u, CountType(notes, kLeakDownloaded));
    EXPECT_EQ(0u, runs.Added());
    EXPECT_FALSE(Installed(key, 7));
    EXPECT_TRUE(WaitUntil([&] { return FilesIn(temp).empty(); }, mt_test::kHangMs));
    EXPECT_TRUE(log.Contains("patch 7 failed at"));
    // Only the http and https cases must log the source as not readable offline. The wide URL is
    // narrowed character by character, which keeps ASCII text intact.
    if (name == "http" || name == "https")
    {
        EXPECT_TRUE(log.Contains("source not readable offline: " + std::string(source.begin(), source.end())));
    }
}

// "hash", "long" and "short" must fail at verify, after a full copy. The other six fail at
// download. The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Sources, LeakRepairFailure,
    ::testing::Values(FailureCase{"hash", kLeakStageVerify, ERROR_CRC},
                      FailureCase{"long", kLeakStageVerify, ERROR_FILE_TOO_LARGE},
                      FailureCase{"short", kLeakStageVerify, ERROR_HANDLE_EOF},
                      FailureCase{"missing", kLeakStageDownload, ERROR_FILE_NOT_FOUND},
                      FailureCase{"directory", kLeakStageDownload, ERROR_ACCESS_DENIED},
                      FailureCase{"locked", kLeakStageDownload, ERROR_SHARING_VIOLATION},
                      FailureCase{"http", kLeakStageDownload, ERROR_NOT_SUPPORTED},
                      FailureCase{"https", kLeakStageDownload, ERROR_NOT_SUPPORTED},
                      FailureCase{"unc", kLeakStageDownload, ERROR_NOT_SUPPORTED}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A first repair reveals the serial in the download names. Files carrying the next four names for
// patch 22 are then planted, holding b's correct bytes. The engine must fail the download with
// ERROR_FILE_EXISTS rather than use such a file, run nothing, and remove the planted files after
// the job.
TEST(LeakRepair, PlantedTargetIsNeverUsed)
{
    mt_test::TempDir dir;
    TestKey key;
    RunCountGuard runs;
    std::string a = WritePackage(dir.File(L"a.exe"), Marks(key, 21));
    std::string b = WritePackage(dir.File(L"b.exe"), Marks(key, 22));
    WriteList(dir.File(L"list.xml"), {{21, PatchAttrs(21, a, L"a.exe"), ValueRule(key, L"KB21")},
                                      {22, PatchAttrs(22, b, L"b.exe"), ValueRule(key, L"KB22")}});
    std::wstring temp = dir.File(L"temp\\");
    RecordingCallback callback;
    RecordingLog log;
    Task task;
    ASSERT_EQ(1, task.Init(dir.File(L"list.xml"), temp, &callback, &log));
    const INT32 first = 21;
    ASSERT_EQ(1, task->Repair(1, &first));
    ASSERT_TRUE(callback.WaitForType(kLeakInstalled, 1, mt_test::kHangMs));
    task->StopJob();  // joins the finished job, so nothing sweeps while we plant
    task->ResetJob();
    // The download names are "<id>.<serial>.part"; the log tells the serial in use.
    unsigned serial = 0;
    // The last log line containing both "downloading to" and "21." sets serial from the digits
    // after "21.". For example, "...21.5.part" gives 5.
    for (const std::string& line : log.Lines())
    {
        size_t at = line.find("21.");
        if (line.find("downloading to") != std::string::npos && at != std::string::npos)
            serial = unsigned(strtoul(line.c_str() + at + 3, nullptr, 10));
    }
    // A serial of 0 means no such line was found.
    ASSERT_GT(serial, 0u);
    // Plants files for serials serial+1 through serial+4. A serial of 5 gives 22.6.part through
    // 22.9.part.
    for (unsigned s = serial + 1; s <= serial + 4; ++s)
    {
        // The content is exactly b, so only the file already existing can make the download fail.
        CKernelHandle planted(CreateFileW((temp + L"22." + std::to_wstring(s) + L".part").c_str(), GENERIC_WRITE, 0,
                                          nullptr, CREATE_NEW, 0, nullptr));
        DWORD written = 0;
        WriteFile(planted.Get(), b.data(), DWORD(b.size()), &written, nullptr);
    }
    // The run count is read before the second repair, so only runs caused by this job are
    // compared.
    DWORD before = runs.Read();
    const INT32 second = 22;
    ASSERT_EQ(1, task->Repair(1, &second));
    ASSERT_TRUE(callback.WaitForType(kLeakFailed, 1, mt_test::kHangMs));
    // Takes the last note received as the failure.
    const Note& failure = callback.Notes().back();
    EXPECT_EQ(kLeakStageDownload, failure.Failure().stage);
    EXPECT_EQ(DWORD(ERROR_FILE_EXISTS), failure.Failure().error);
    EXPECT_EQ(before, runs.Read());
    EXPECT_FALSE(Installed(key, 22));
    EXPECT_TRUE(WaitUntil([&] { return FilesIn(temp).empty(); }, mt_test::kHangMs)) << "our leftovers are swept after the job";
}

// A stop that answers a repair's last note returns with the job's sweep done: nothing of the job
// deletes a file in the temporary folder after the stop.
TEST(LeakRepair, AStopAfterTheLastNoteFindsTheLeftoversSwept)
{
    mt_test::TempDir dir;
    TestKey key;
    std::string a = WritePackage(dir.File(L"a.exe"), Marks(key, 21));
    WriteList(dir.File(L"list.xml"), {{21, PatchAttrs(21, a, L"a.exe"), ValueRule(key, L"KB21")}});
    std::wstring temp = dir.File(L"temp\\");
    const std::wstring leftover = temp + L"99.1.part";  // a download of no task of this process
    RecordingCallback callback;
    // Runs before the kLeakInstalled note is recorded, while the job is still live, and creates a
    // stray .part file in temp. StopJob must not return before the job's sweep has deleted it.
    callback.beforeNote = [&](int type) {
        if (type != kLeakInstalled) return;
        CKernelHandle file(CreateFileW(leftover.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        // CREATE_NEW fails if the file already exists, so success also shows the name was free.
        EXPECT_TRUE(file.IsValid()) << "error " << GetLastError();
    };
    RecordingLog log;
    Task task;
    ASSERT_EQ(1, task.Init(dir.File(L"list.xml"), temp, &callback, &log));
    const INT32 id = 21;
    ASSERT_EQ(1, task->Repair(1, &id));
    ASSERT_TRUE(callback.WaitForType(kLeakInstalled, 1, mt_test::kHangMs));
    task->StopJob();
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(leftover.c_str())) << "the sweep came after the stop";
}

// The installer's exit code, whether the package writes its mark, and whether the list entry has
// reboot="1", plus the expected outcome: installed, a restart note, or the error of a failure.
struct InstallCase
{
    const char* name;
    int exitCode;
    bool writes;
    bool rebootAttr;
    bool installed;
    bool reboot;
    DWORD error;
};

class LeakInstall : public ::testing::TestWithParam<InstallCase>
{};

// One patch whose installer exits with ic.exitCode. The tail of its notes must be kLeakInstalled,
// optionally followed by kLeakRebootNeeded, or else a single kLeakFailed at the install stage
// carrying ic.error.
TEST_P(LeakInstall, ExitCodeAndRuleDecide)
{
    const InstallCase& ic = GetParam();
    mt_test::TempDir dir;
    TestKey key;
    RunCountGuard runs;
    PatchTrailer t = Marks(key, 31, ic.exitCode);
    // An empty key is how the cases where ic.writes is false are built.
    if (!ic.writes) t.key.clear();
    std::string p = WritePackage(dir.File(L"p.exe"), t);
    WriteList(dir.File(L"list.xml"),
              {{31, PatchAttrs(31, p, L"p.exe", ic.rebootAttr ? L"reboot=\"1\"" : L""), ValueRule(key, L"KB31")}});
    RecordingCallback callback;
    RecordingLog log;
    Task task;
    ASSERT_EQ(1, task.Init(dir.File(L"list.xml"), dir.File(L"temp\\"), &callback, &log));
    const INT32 id = 31;
    ASSERT_EQ(1, task->Repair(1, &id));
    // Waits for whichever outcome arrives first, installed or failed.
    ASSERT_TRUE(callback.WaitFor(
        [](const std::vector<Note>& n) {
            return CountType(n, kLeakInstalled) + CountType(n, kLeakFailed) > 0;
        },
        mt_test::kHangMs));
    std::vector<Note> notes;
    ASSERT_TRUE(WaitForJobEnd(task, callback, &notes));  // a 7 would follow its 8 before the job ends
    SCOPED_TRACE("the engine's log:" + log.Text());
    // The installer runs exactly once in every case, including those that fail.
    EXPECT_EQ(1u, runs.Added());
    std::vector<int> tail = TypesOf(notes, 31);
    // Keeps only the last type, or the last two when both an install and a restart are expected,
    // dropping the download notes before them. For reboot_attr this leaves {kLeakInstalled,
    // kLeakRebootNeeded}.
    tail.erase(tail.begin(), tail.end() - (ic.installed && ic.reboot ? 2 : 1));
    if (ic.installed)
    {
        std::vector<int> expected = {kLeakInstalled};
        if (ic.reboot) expected.push_back(kLeakRebootNeeded);
        EXPECT_EQ(expected, tail);
    }
    else
    {
        EXPECT_EQ(std::vector<int>{kLeakFailed}, tail);
        // On failure, the job's last note must be the install-stage failure.
        EXPECT_EQ(kLeakStageInstall, notes.back().Failure().stage);
        EXPECT_EQ(ic.error, notes.back().Failure().error);
    }
    if (ic.reboot)
    {
        EXPECT_TRUE(log.Contains("a restart completes it"));
    }
}

// Exit 1 fails with error 1 even though the mark is written. Exit 0 or 3010 without the mark fails
// with ERROR_INSTALL_FAILURE, even with reboot="1". With the mark, exit 0 installs, and either
// reboot="1" or exit 3010 adds a restart note.
INSTANTIATE_TEST_SUITE_P(Codes, LeakInstall,
                         ::testing::Values(InstallCase{"exit1", 1, true, false, false, false, 1},
                                           InstallCase{"exit0_nothing_written", 0, false, false, false, false,
                                                       ERROR_INSTALL_FAILURE},
                                           InstallCase{"exit3010_nothing_written", 3010, false, true, false, false,
                                                       ERROR_INSTALL_FAILURE},
                                           InstallCase{"exit0", 0, true, false, true, false, 0},
                                           InstallCase{"reboot_attr", 0, true, true, true, true, 0},
                                           InstallCase{"exit3010", 3010, true, false, true, true, 0}),
                         [](const ::testing::TestParamInfo<InstallCase>& info) { return std::string(info.param.name); });

// A second Repair while 41 is still running is accepted and appended to the job. Patch 42
// installs, 41 is fetched only once, and 43 (x86 only) and the unlisted 999 each fail with
// ERROR_NOT_FOUND. A Scan during the job is refused.
TEST(LeakRepair, RepairDuringRepairAppendsAndUnknownIdsFail)
{
    mt_test::TempDir dir;
    TestKey key;
    RunCountGuard runs;
    // The 1500 ms installer delay keeps the first job busy while the Scan and the second Repair
    // below are made.
    std::string a = WritePackage(dir.File(L"a.exe"), Marks(key, 41, 0, 1500));
    std::string b = WritePackage(dir.File(L"b.exe"), Marks(key, 42));
    WriteList(dir.File(L"list.xml"),
              {{41, PatchAttrs(41, a, L"a.exe"), ValueRule(key, L"KB41")},
               {42, PatchAttrs(42, b, L"b.exe"), ValueRule(key, L"KB42")},
               {43, PatchAttrs(43, b, L"b.exe", L"arch=\"x86\""), ValueRule(key, L"KB43")}});
    RecordingCallback callback;
    RecordingLog log;
    Task task;
    ASSERT_EQ(1, task.Init(dir.File(L"list.xml"), dir.File(L"temp\\"), &callback, &log));
    const INT32 first = 41;
    ASSERT_EQ(1, task->Repair(1, &first));
    EXPECT_EQ(0, task->Scan(-1)) << "busy";
    const INT32 more[] = {42, 41, 43, 999};  // 41 is already queued; 43 is for another architecture
    ASSERT_EQ(1, task->Repair(4, more));
    ASSERT_TRUE(callback.WaitForType(kLeakInstalled, 2, mt_test::kHangMs)) << Describe(callback.Notes(), log.Lines());
    std::vector<Note> notes;
    ASSERT_TRUE(WaitForJobEnd(task, callback, &notes));  // nothing of the job can follow
    EXPECT_EQ(2u, CountType(notes, kLeakInstalled));
    EXPECT_EQ(2u, runs.Added());
    std::map<INT32, DWORD> failures;
    // The map is keyed by patch id, so a second failure for the same id would replace the first.
    for (const Note& n : notes)
        if (n.type == kLeakFailed) failures[n.Failure().patchId] = n.Failure().error;
    EXPECT_EQ((std::map<INT32, DWORD>{{43, ERROR_NOT_FOUND}, {999, ERROR_NOT_FOUND}}), failures);
    size_t starts41 = 0;
    for (const Note& n : notes) starts41 += (n.type == kLeakDownloadStart && n.Id() == 41) ? 1 : 0;
    EXPECT_EQ(1u, starts41) << "a repeated id is fetched once";
}
