// Our optimiser library's run engine against the test prefix: what it lists for seeded Run values,
// shortcuts, tasks and services, how it changes them, and how its passes start, stop and end.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PrefixFixtures.h"
#include "CallerThreads.h"
#include "RequestCapture.h"
#include "Waits.h"
#include "interfaces/WorkerMessage.h"
#include "youhuajiashu/ComScope.h"
#include "youhuajiashu/RunOptLoader.h"

namespace {

// Every seed points at this program, so items of each kind are checked against one path with a
// blank in a folder and two dots in the name.
const wchar_t kProgram[] = L"C:\\t d\\b.setup.exe";

// Gathers what one or more passes report; callbacks come from the engine's pass threads, and
// passes can run side by side on one collector.
class Collector : public IEnumRunCallBack
{
public:
    Collector() : ended(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Collector() { CloseHandle(ended); }
    // Copies each record under the lock, since passes call from their own threads.
    int OnRunItem(const RunItemRecord* item) override
    {
        callers.Note();
        std::lock_guard<std::mutex> hold(lock);
        items.push_back(*item);
        return 1;
    }
    // Counted atomically because more than one pass may start on this collector.
    void OnEnumStart(int) override
    {
        callers.Note();
        InterlockedIncrement(&starts);
    }
    // ended is manual-reset, so after the first end every later wait on it returns at once.
    void OnScanEnd() override
    {
        callers.Note();
        InterlockedIncrement(&ends);
        SetEvent(ended);
    }
    void OnRestoreEnd() override {}
    void OnEnumProgress(int, int, int) override {}

    // Reads items without the lock; the tests call it only after the pass's end has been seen.
    const RunItemRecord* Find(const CString& name)
    {
        for (auto& i : items)
            if (i.s[RunItemRecord::kName] == name) return &i;
        return nullptr;
    }

    std::mutex lock;
    std::vector<RunItemRecord> items;
    LONG starts = 0, ends = 0;
    HANDLE ended;
    // Once the passes that called have ended, no start, item or end of theirs can follow.
    mt_test::CallerThreads callers;
};

class RunEngine : public ::testing::Test
{
protected:
    // A failed ASSERT here skips the test body, so the body can use engine as set.
    void SetUp() override
    {
        ASSERT_TRUE(loader.IsLoaded());
        engine = loader.GetRunEngine();
        ASSERT_TRUE(engine);
    }
    // Frees the engine SetUp took; engines a test takes itself are freed by that test.
    void TearDown() override { loader.FreeRunEngine(engine); }

    // Lists everything and waits for the end.
    std::unique_ptr<Collector> List()
    {
        auto c = std::make_unique<Collector>();
        // 1 means a pass was started; the items and the end arrive later on the pass's thread, and
        // ended is awaited for them.
        EXPECT_EQ(engine->Enum(0, c.get()), 1);
        EXPECT_EQ(WaitForSingleObject(c->ended, mt_test::kHangMs), WAIT_OBJECT_0);
        return c;
    }

    // Declared before loader, so COM is initialised before the loader is built and uninitialised
    // only after it is destroyed.
    ComScope com{COINIT_MULTITHREADED};
    CRunOptLoader loader{CString()};
    IRunOptEng* engine = nullptr;
};

struct Seeds
{
    ProgramFileSeed program{kProgram};
    RunValueSeed run{HKEY_CURRENT_USER, 0, L"EngTestRun", L"\"C:\\t d\\b.setup.exe\" /min"};
    // KEY_WOW64_32KEY puts this value in the machine's 32-bit view of the Run key.
    RunValueSeed machineRun{HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, L"EngTestRun32", L"C:\\t d\\b.setup.exe -b"};
    ShortcutSeed link{L"EngTestLink.lnk", kProgram, L"/s"};
    TaskSeed task{L"EngTestTask", ExecTaskXml(kProgram, L"/task")};
    ServiceSeed service{L"EngTestSvc", L"EngTest Service", L"\"C:\\t d\\b.setup.exe\" -svc", SERVICE_AUTO_START};
};

TEST_F(RunEngine, ListsSeededItemsOfEveryKindWithTheirFields)
{
    Seeds seeds;
    ASSERT_TRUE(seeds.task.ok);
    ASSERT_TRUE(seeds.service.ok);
    // Bad input beside them: none of it may break the listing.
    std::vector<BYTE> unterminated;
    // "notepad" as UTF-16LE bytes with no terminating null; the listing must still name the
    // program notepad resolves to.
    for (char ch : std::string("notepad")) unterminated.insert(unterminated.end(), {(BYTE)ch, 0});
    std::vector<BYTE> number = {1, 0, 0, 0};
    CString longCommand = CString(L"\"C:\\") + CString(L'x', 300) + L"\\far.exe\" --flag";
    // An expandable value: the program is expected expanded to the Windows notepad while the
    // description keeps the text unexpanded.
    RunValueSeed expand(HKEY_CURRENT_USER, 0, L"EngTestExpand", L"%SystemRoot%\\notepad.exe", REG_EXPAND_SZ);
    RunValueSeed unterm(HKEY_CURRENT_USER, 0, L"EngTestUnterminated", REG_SZ, unterminated);
    RunValueSeed dword(HKEY_CURRENT_USER, 0, L"EngTestNumber", REG_DWORD, number);
    RunValueSeed longer(HKEY_CURRENT_USER, 0, L"EngTestLong", longCommand);
    RunValueSeed chinese(HKEY_CURRENT_USER, 0, L"中文启动项", L"notepad");
    RunValueSeed defaultValue(HKEY_CURRENT_USER, 0, L"", L"C:\\t d\\b.setup.exe /default");
    // Gone, unquoted, with blanks in its folders: named whole, not cut at the first blank.
    RunValueSeed goneUnquoted(HKEY_CURRENT_USER, 0, L"EngTestGoneUnquoted", L"C:\\t d\\gone dir\\gone.exe /min");
    ShortcutSeed dangling(L"EngTestDangling.lnk", L"C:\\t d\\gone.exe", L"");
    TaskSeed noExec(L"EngTestNoExec",
                    L"<?xml version=\"1.0\" encoding=\"UTF-16\"?><Task version=\"1.2\" "
                    L"xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\"><Actions><ComHandler>"
                    L"<ClassId>{00000000-0000-0000-0000-000000000001}</ClassId></ComHandler></Actions></Task>");
    ServiceSeed unquoted(L"EngTestSvc2", L"EngTest Unquoted", L"C:\\t d\\b.setup.exe -x", SERVICE_DEMAND_START);

    auto c = List();
    // Waits out every thread that called back, so no late start, item or end can change the counts
    // read below.
    ASSERT_TRUE(c->callers.WaitAllEnded());
    EXPECT_EQ(c->starts, 1);
    EXPECT_EQ(c->ends, 1);

    struct Expect
    {
        const wchar_t* name;
        int kind;
        const wchar_t* program;
        const wchar_t* command;  // string 1 or null when it is a description
        int state, present;
    };
    CString notepad = WindowsPath(L"notepad.exe");
    wchar_t found[MAX_PATH] = {0};
    // A bare "notepad" command is expected to name the file SearchPathW finds for it with the .exe
    // extension.
    SearchPathW(nullptr, L"notepad", L".exe", MAX_PATH, found, nullptr);
    CString searched(found);
    // State 1 for each item but the demand-start service, which lists as 0; present is 0 where the
    // program file does not exist.
    const Expect expects[] = {
        {L"EngTestRun", kRunKindStartup, kProgram, L"\"C:\\t d\\b.setup.exe\" /min", 1, 1},
        {L"EngTestRun32", kRunKindStartup, kProgram, L"C:\\t d\\b.setup.exe -b", 1, 1},
        {L"EngTestLink", kRunKindStartup, kProgram, L"C:\\t d\\b.setup.exe /s", 1, 1},
        {L"EngTestTask", kRunKindTask, kProgram, nullptr, 1, 1},
        {L"EngTest Service", kRunKindService, kProgram, nullptr, 1, 1},
        {L"EngTestExpand", kRunKindStartup, notepad, L"%SystemRoot%\\notepad.exe", 1, 1},
        {L"EngTestUnterminated", kRunKindStartup, searched, L"notepad", 1, 1},
        {L"中文启动项", kRunKindStartup, searched, L"notepad", 1, 1},
        {L"EngTestDangling", kRunKindStartup, L"C:\\t d\\gone.exe", nullptr, 1, 0},
        {L"EngTestGoneUnquoted", kRunKindStartup, L"C:\\t d\\gone dir\\gone.exe", L"C:\\t d\\gone dir\\gone.exe /min", 1, 0},
        {L"EngTest Unquoted", kRunKindService, kProgram, nullptr, 0, 1},
    };
    for (const Expect& e : expects)
    {
        const RunItemRecord* r = c->Find(e.name);
        ASSERT_TRUE(r) << CStringA(e.name).GetString();
        EXPECT_EQ(r->n[RunItemRecord::kKind], e.kind) << CStringA(e.name).GetString();
        EXPECT_EQ(r->s[RunItemRecord::kProgram].CompareNoCase(e.program), 0)
            << CStringA(r->s[RunItemRecord::kProgram]).GetString();
        // For every item the folder path holds the same text as the program.
        EXPECT_EQ(r->s[RunItemRecord::kFolderPath], r->s[RunItemRecord::kProgram]);
        if (e.command) EXPECT_EQ(r->s[RunItemRecord::kDescription], CString(e.command)) << CStringA(e.name).GetString();
        EXPECT_EQ(r->n[RunItemRecord::kState], e.state) << CStringA(e.name).GetString();
        EXPECT_EQ(r->n[RunItemRecord::kPresent], e.present) << CStringA(e.name).GetString();
        EXPECT_EQ(r->n[RunItemRecord::kSkip], 0);
        EXPECT_EQ(r->n[RunItemRecord::kRow], 0);
        EXPECT_EQ(r->n[RunItemRecord::kDeleted], 0);
    }
    // A task's description comes from the task itself, not from its command line.
    EXPECT_EQ(c->Find(L"EngTestTask")->s[RunItemRecord::kDescription], CString(L"EngTest task"));
    // A REG_DWORD value under Run is not listed.
    EXPECT_FALSE(c->Find(L"EngTestNumber"));
    for (auto& r : c->items)
        EXPECT_FALSE(r.n[RunItemRecord::kKind] == kRunKindStartup && r.s[RunItemRecord::kName].IsEmpty())
            << "the default value starts nothing";
    const RunItemRecord* lng = c->Find(L"EngTestLong");
    ASSERT_TRUE(lng);
    // 3 for "C:\", 300 x's and 8 for "\far.exe" make 311; the program is kept whole however long,
    // and as no such file exists it is not present.
    EXPECT_EQ(lng->s[RunItemRecord::kProgram].GetLength(), 3 + 300 + 8);  // never cut
    EXPECT_EQ(lng->n[RunItemRecord::kPresent], 0);
    // Checked only when the scheduler took the task; an action that is just a COM handler gives no
    // program.
    if (noExec.ok)
    {
        const RunItemRecord* t = c->Find(L"EngTestNoExec");
        ASSERT_TRUE(t);
        EXPECT_TRUE(t->s[RunItemRecord::kProgram].IsEmpty());
        EXPECT_EQ(t->n[RunItemRecord::kPresent], 0);
    }

    // Ids: unique, above the system engine's and never the boot header's.
    std::set<int> ids;
    std::map<int, int> perKind;
    int skipped = 0;
    CString windows = WindowsPath(L"");
    for (auto& r : c->items)
    {
        int id = r.n[RunItemRecord::kId];
        EXPECT_TRUE(ids.insert(id).second) << id;
        EXPECT_GT(id, kBootHeaderId);
        // A skipped item must be a service whose program lies under the Windows folder; unskipped
        // services must not lie there.
        if (r.n[RunItemRecord::kSkip])
        {
            ++skipped;
            EXPECT_EQ(r.n[RunItemRecord::kKind], kRunKindService);
            EXPECT_EQ(r.s[RunItemRecord::kProgram].Left(windows.GetLength()).CompareNoCase(windows), 0)
                << CStringA(r.s[RunItemRecord::kProgram]).GetString() << " / " << CStringA(r.s[RunItemRecord::kName]).GetString();
        }
        else
        {
            ++perKind[r.n[RunItemRecord::kKind]];
            if (r.n[RunItemRecord::kKind] == kRunKindService)
                EXPECT_NE(r.s[RunItemRecord::kProgram].Left(windows.GetLength()).CompareNoCase(windows), 0);
        }
    }
    EXPECT_GT(skipped, 0) << "the prefix's own services are skipped";
    // The total counts every listed item that is not skipped, e.g. 40 listed with 25 skipped gives
    // 15.
    EXPECT_EQ(engine->GetCount(-1), (int)c->items.size() - skipped);
    // Each kind's count must equal the unskipped items listed of that kind.
    for (int kind : {1, 2, 3}) EXPECT_EQ(engine->GetCount(kind), perKind[kind]) << kind;
}

// One way to tell, outside the engine, whether a seeded item still starts.
struct Probe
{
    const wchar_t* name;
    std::function<bool()> starts;
    std::function<bool()> stored;  // what a restore must bring back unchanged
};

TEST_F(RunEngine, DisableRestoreAndDeleteByRecordWithReadBack)
{
    Seeds seeds;
    ASSERT_TRUE(seeds.task.ok && seeds.service.ok);
    // The Run value's type and bytes are read before any change, so the restore can be compared
    // with them byte for byte.
    DWORD runType;
    std::vector<BYTE> runData, linkBytes;
    ASSERT_TRUE(seeds.run.ReadRun(runType, runData));
    auto fileBytes = [](const CString& path) {
        std::vector<BYTE> data;
        HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (f == INVALID_HANDLE_VALUE) return data;
        data.resize(GetFileSize(f, nullptr));
        DWORD got;
        ReadFile(f, data.data(), (DWORD)data.size(), &got, nullptr);
        CloseHandle(f);
        return data;
    };
    // The shortcut's bytes are kept for the same comparison after its restore.
    linkBytes = fileBytes(seeds.link.path);
    ASSERT_FALSE(linkBytes.empty());
    const Probe probes[] = {
        {L"EngTestRun", [&] { return seeds.run.InRunKey(); },
         [&] {
             DWORD t;
             std::vector<BYTE> d;
             return seeds.run.ReadRun(t, d) && t == runType && d == runData;
         }},
        {L"EngTestLink", [&] { return GetFileAttributesW(seeds.link.path) != INVALID_FILE_ATTRIBUTES; },
         [&] {
             return fileBytes(seeds.link.path) == linkBytes;
         }},
        {L"EngTestTask", [&] { return seeds.task.Enabled() == 1; }, [&] {
             return seeds.task.Enabled() == 1;
         }},
        {L"EngTest Service", [&] { return seeds.service.StartType() == SERVICE_AUTO_START; }, [&] {
             return seeds.service.StartType() == SERVICE_AUTO_START;
         }},
    };
    auto first = List();
    for (const Probe& p : probes)
    {
        SCOPED_TRACE(CStringA(p.name).GetString());
        const RunItemRecord* found = first->Find(p.name);
        ASSERT_TRUE(found);
        RunItemRecord item = *found;
        ASSERT_TRUE(p.starts());
        // Per item: restore while enabled gives 0, disable gives 1 and stops it starting, a second
        // disable gives 0; the record from the first listing stays valid for the calls after
        // these.
        EXPECT_EQ(engine->SetRunState(1, &item), 0) << "restoring an enabled item is stale";
        EXPECT_EQ(engine->SetRunState(0, &item), 1);
        EXPECT_FALSE(p.starts());
        EXPECT_EQ(engine->SetRunState(0, &item), 0) << "a second disable is stale";
        // A new engine, and a new listing, see it disabled under the same id.
        IRunOptEng* other = loader.GetRunEngine();
        auto again = std::make_unique<Collector>();
        ASSERT_EQ(other->Enum(0, again.get()), 1);
        ASSERT_EQ(WaitForSingleObject(again->ended, mt_test::kHangMs), WAIT_OBJECT_0);
        const RunItemRecord* listed = again->Find(p.name);
        ASSERT_TRUE(listed);
        EXPECT_EQ(listed->n[RunItemRecord::kState], 0);
        EXPECT_EQ(listed->n[RunItemRecord::kId], item.n[RunItemRecord::kId]);
        // A scheduler that re-serialises a re-registered task may drop its action; the rest keep it.
        if (item.n[RunItemRecord::kKind] != kRunKindTask)
        {
            EXPECT_EQ(listed->s[RunItemRecord::kProgram], item.s[RunItemRecord::kProgram]);
        }
        RunItemRecord disabled = *listed;
        // The restore uses the record the second engine listed, and must bring back the exact
        // stored form.
        EXPECT_EQ(other->SetRunState(1, &disabled), 1);
        loader.FreeRunEngine(other);
        EXPECT_TRUE(p.starts());
        EXPECT_TRUE(p.stored());
        // Delete takes the entry, never the program.
        EXPECT_EQ(engine->Delete(&item), 1);
        EXPECT_FALSE(p.starts());
        EXPECT_NE(GetFileAttributesW(kProgram), INVALID_FILE_ATTRIBUTES);
        // The entry is gone, so a second delete changes nothing and gives 0.
        EXPECT_EQ(engine->Delete(&item), 0);
    }
    // A fresh listing must hold none of the four deleted entries.
    auto last = List();
    for (const Probe& p : probes) EXPECT_FALSE(last->Find(p.name)) << CStringA(p.name).GetString();
}

TEST_F(RunEngine, EmptyOrForeignRecordsChangeNothing)
{
    Seeds seeds;
    auto c = List();
    const RunItemRecord* real = c->Find(L"EngTestRun");
    ASSERT_TRUE(real);
    // Copies of a real record, each with one field changed so it no longer matches the entry it
    // came from.
    RunItemRecord unmarked = *real, renamed = *real, otherKind = *real, otherSource = *real;
    unmarked.s[7].Empty();
    renamed.s[4] = L"EngTestOther";
    otherKind.n[RunItemRecord::kKind] = kRunKindTask;
    otherSource.n[5] = 4;
    // Holds a null record too, which must also give 0 from both calls.
    const RunItemRecord* records[] = {nullptr, &unmarked, &renamed, &otherKind, &otherSource};
    RunItemRecord empty;
    EXPECT_EQ(engine->SetRunState(0, &empty), 0);
    EXPECT_EQ(engine->Delete(&empty), 0);
    for (const RunItemRecord* r : records)
    {
        RunItemRecord copy = r ? *r : RunItemRecord();
        EXPECT_EQ(engine->SetRunState(0, r ? &copy : nullptr), 0);
        EXPECT_EQ(engine->Delete(r ? &copy : nullptr), 0);
    }
    // A state of 2 is neither disable nor restore: it gives 0 and the Run value stays.
    EXPECT_EQ(engine->SetRunState(2, const_cast<RunItemRecord*>(real)), 0);
    EXPECT_TRUE(seeds.run.InRunKey());
    EXPECT_EQ(engine->Reserved2(), 0);
    EXPECT_EQ(engine->Reserved5(), 0);
}

// A page asks for several counts in one go; whatever the engine keeps between them, a count taken
// after the engine's own change, or after someone else's change to a place it reads, is right.
TEST_F(RunEngine, CountFollowsTheEnginesOwnChanges)
{
    Seeds seeds;
    ASSERT_TRUE(seeds.task.ok && seeds.service.ok);
    auto c = List();
    for (const wchar_t* name : {L"EngTestRun", L"EngTestLink", L"EngTestTask", L"EngTest Service"})
    {
        SCOPED_TRACE(CStringA(name).GetString());
        const RunItemRecord* found = c->Find(name);
        ASSERT_TRUE(found);
        RunItemRecord item = *found;
        const int kind = item.n[RunItemRecord::kKind];
        // Counts are taken just before each delete; e.g. a kind at 5 and a total of 9 must read 4
        // and 8 after it.
        const int before = engine->GetCount(kind), all = engine->GetCount(-1);
        ASSERT_EQ(engine->Delete(&item), 1);
        EXPECT_EQ(engine->GetCount(kind), before - 1);
        EXPECT_EQ(engine->GetCount(-1), all - 1);
    }
}

// A value under this key counts as one more startup item in the step table below.
const wchar_t kUserDisabledRun[] = L"Software\\MVSoft\\MVOptimize\\DisabledRun";

// A registry key made by the test from its first missing part down, removed from there again.
class MadeKey
{
public:
    // Walks up from path while each key is missing, so m_first ends at the topmost part the test
    // creates; e.g. when "Software\MVSoft" exists, m_first is "Software\MVSoft\MVOptimize".
    // Left(max(0, -1)) is empty and ends the walk at a name with no backslash. When path itself
    // exists, m_first stays path, so the test clears it first.
    MadeKey(HKEY root, const CString& path) : m_root(root)
    {
        m_first = path;
        for (CString above = path; !above.IsEmpty(); above = above.Left(std::max(0, above.ReverseFind(L'\\'))))
        {
            HKEY key = nullptr;
            if (RegOpenKeyExW(root, above, 0, KEY_READ, &key) == ERROR_SUCCESS)
            {
                RegCloseKey(key);
                break;
            }
            m_first = above;
        }
        // KEY_SET_VALUE is all Set needs; if the create fails m_key stays null and Set returns
        // false.
        RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &m_key, nullptr);
    }
    ~MadeKey() { Remove(); }
    bool Set(const wchar_t* name, const wchar_t* text) const
    {
        return m_key && RegSetValueExW(m_key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                       (DWORD)((wcslen(text) + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    }
    // Runs once: m_key is cleared, so the destructor's later call does nothing.
    void Remove()
    {
        if (!m_key) return;
        RegCloseKey(m_key);
        m_key = nullptr;
        RegDeleteTreeW(m_root, m_first);
        RegDeleteKeyW(m_root, m_first);
    }

private:
    HKEY m_root;
    HKEY m_key = nullptr;
    CString m_first;
};

bool KeyExists(HKEY root, const wchar_t* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Removes a key that holds neither values nor subkeys; one that holds anything stays.
void RemoveEmptyKey(HKEY root, const wchar_t* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    // Preset to 1 so a failed query leaves the key in place.
    DWORD subkeys = 1, values = 1;
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                     nullptr);
    RegCloseKey(key);
    if (subkeys == 0 && values == 0) RegDeleteKeyW(root, path);
}

TEST_F(RunEngine, CountFollowsOutsideChangesToRunKeysAndStartupFolders)
{
    ProgramFileSeed program{kProgram};
    // Earlier disables leave the user's disabled key behind, empty: the count must also see it made.
    RemoveEmptyKey(HKEY_CURRENT_USER, kUserDisabledRun);
    ASSERT_FALSE(KeyExists(HKEY_CURRENT_USER, kUserDisabledRun));
    // Counts below are relative to this, so startup items already on the machine do not matter.
    const int base = engine->GetCount(kRunKindStartup);
    const CString command = L"\"C:\\t d\\b.setup.exe\" /outside";
    std::unique_ptr<RunValueSeed> user, machine;
    std::unique_ptr<MadeKey> disabled;
    std::unique_ptr<ShortcutSeed> link;
    struct Step
    {
        const char* change;
        std::function<void()> make;
        int count;   // startup items beyond those at the start
        bool later;  // the platform may tell of the change after the call that made it returns
    };
    // Expected counts over base: user value 1, machine value 2, user removed 1, disabled value 2,
    // key removed 1, shortcut 2, shortcut removed 1, machine removed 0.
    const Step steps[] = {
        {"value added to the user's Run key",
         [&] { user.reset(new RunValueSeed(HKEY_CURRENT_USER, 0, L"EngTestOutside", command)); }, 1, false},
        {"value added to the machine's 32-bit Run key",
         [&] { machine.reset(new RunValueSeed(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, L"EngTestOutside32", command)); }, 2,
         false},
        {"user's value removed", [&] { user.reset(); }, 1, false},
        {"disabled key made with a value",
         [&] {
             disabled.reset(new MadeKey(HKEY_CURRENT_USER, kUserDisabledRun));
             EXPECT_TRUE(disabled->Set(L"EngTestOutsideOff", command));
         },
         2, false},
        {"disabled key removed", [&] { disabled.reset(); }, 1, false},
        {"shortcut put in the user's Startup folder",
         [&] { link.reset(new ShortcutSeed(L"EngTestOutside.lnk", kProgram, L"")); }, 2, true},
        {"shortcut removed", [&] { link.reset(); }, 1, true},
        {"machine's value removed", [&] { machine.reset(); }, 0, false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.change);
        step.make();
        if (step.later)
            EXPECT_TRUE(mt_test::WaitUntil([&] { return engine->GetCount(kRunKindStartup) == base + step.count; }));
        EXPECT_EQ(engine->GetCount(kRunKindStartup), base + step.count);
    }
}

TEST_F(RunEngine, CountFollowsServicesMadeAndRemovedOutside)
{
    // Asked again at once after each change: a count kept past a change would be stale.
    ProgramFileSeed program{kProgram};
    const int base = engine->GetCount(kRunKindService);
    std::unique_ptr<ServiceSeed> service(
        new ServiceSeed(L"EngTestSvcCount", L"EngTest Count", L"\"C:\\t d\\b.setup.exe\" -count", SERVICE_DEMAND_START));
    ASSERT_TRUE(service->ok);
    EXPECT_EQ(engine->GetCount(kRunKindService), base + 1);
    // The total must equal the sum of the three kinds' counts, the new service included.
    EXPECT_EQ(engine->GetCount(-1), engine->GetCount(kRunKindStartup) + engine->GetCount(kRunKindTask) + base + 1);
    service.reset();
    EXPECT_EQ(engine->GetCount(kRunKindService), base);
}

TEST_F(RunEngine, CountFollowsTasksMadeAndRemovedOutside)
{
    const int base = engine->GetCount(kRunKindTask);
    std::unique_ptr<TaskSeed> task(new TaskSeed(L"EngTestTaskCount", ExecTaskXml(kProgram, L"/count")));
    ASSERT_TRUE(task->ok);
    // The scheduler's service writes its store; the platform may tell of it a little later.
    EXPECT_TRUE(mt_test::WaitUntil([&] { return engine->GetCount(kRunKindTask) == base + 1; }));
    task.reset();
    EXPECT_TRUE(mt_test::WaitUntil([&] { return engine->GetCount(kRunKindTask) == base; }));
}

TEST(RunEngineExports, OnlyVersionSixGetsAnEngine)
{
    CRunOptLoader loader{CString()};
    ASSERT_TRUE(loader.DllGetRunOptEng && loader.DllGetSysOptEng);
    // Every version but 6 must give null from both exports; freeing null must return without harm
    // to the test.
    for (int version : {0, 5, 7, -1})
    {
        EXPECT_EQ(loader.DllGetRunOptEng(version), nullptr) << version;
        EXPECT_EQ(loader.DllGetSysOptEng(version), nullptr) << version;
    }
    loader.DllFreeRunOptEng(nullptr);
    loader.DllFreeSysOptEng(nullptr);
}

// A callback that starts the next pass from inside the end of the previous one.
class Chain : public Collector
{
public:
    // remaining is the number of extra passes: with 2, the first and second ends each start one
    // more, and the third end starts none, so three passes run.
    Chain(IRunOptEng* e, int more) : engine(e),
                                     remaining(more) {}
    void OnScanEnd() override
    {
        // The next pass is started before this end is counted, so the end event is set at the
        // first end; the test waits on the counts instead.
        if (InterlockedDecrement(&remaining) >= 0) engine->Enum(0, this);
        Collector::OnScanEnd();
    }
    IRunOptEng* engine;
    LONG remaining;
};

TEST_F(RunEngine, PassesStartInsideAnEndAndRunSideBySide)
{
    Chain chain(engine, 2);
    Collector a, b;
    ASSERT_EQ(engine->Enum(0, &chain), 1);
    ASSERT_EQ(engine->Enum(0, &a), 1);
    ASSERT_EQ(engine->Enum(0, &b), 1);
    // Waits on counts, not on ended, since the chain's event is set at its first end.
    ASSERT_TRUE(mt_test::WaitUntil([&] { return chain.ends >= 3 && a.ends >= 1 && b.ends >= 1; }));
    for (Collector* c : {static_cast<Collector*>(&chain), &a, &b})
        ASSERT_TRUE(c->callers.WaitAllEnded());
    EXPECT_EQ(chain.starts, 3);
    EXPECT_EQ(chain.ends, 3);
    EXPECT_EQ(a.ends, 1);
    EXPECT_EQ(b.ends, 1);
    // Two passes over the same machine running side by side report the same number of items.
    EXPECT_EQ(a.items.size(), b.items.size());
}

// Holds the pass in its start report until released.
class Gate : public Collector
{
public:
    // Both events are manual-reset, so a late wait still sees them set.
    Gate() : release(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
             entered(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Gate()
    {
        CloseHandle(release);
        CloseHandle(entered);
    }
    // Does not call Collector::OnEnumStart, so starts stays 0; the wait is bounded by kHangMs in
    // case the release never comes.
    void OnEnumStart(int) override
    {
        SetEvent(entered);
        WaitForSingleObject(release, mt_test::kHangMs);
    }
    HANDLE release, entered;
};

TEST_F(RunEngine, StoppedPassReportsOnlyItsEnd)
{
    // One round stops the pass with Stop, the other with StopAll; the number only labels the round
    // in failures.
    for (int slot : {6, 7})
    {
        Gate gate;
        ASSERT_EQ(engine->Enum(0, &gate), 1);
        ASSERT_EQ(WaitForSingleObject(gate.entered, mt_test::kHangMs), WAIT_OBJECT_0);
        // The stop comes while the pass is held in its start report, before any item.
        if (slot == 6) engine->Stop();
        else engine->StopAll();
        SetEvent(gate.release);
        ASSERT_EQ(WaitForSingleObject(gate.ended, mt_test::kHangMs), WAIT_OBJECT_0) << slot;
        // A stopped pass reports no item and exactly one end.
        EXPECT_TRUE(gate.items.empty()) << slot;
        EXPECT_EQ(gate.ends, 1) << slot;
    }
}

// A pass blocked in SendMessage to the thread that frees the engine: the free handles the sent
// messages while it joins.
class Sender : public Collector
{
public:
    Sender(HWND w, void* t) : hwnd(w),
                              target(t) {}
    int OnRunItem(const RunItemRecord* item) override
    {
        // The request carries a pointer to this copy, which stays valid because the call returns
        // only once the request is handled.
        RunItemRecord copy(*item);
        SendWorkerRequest(hwnd, kRequestOptimiseRunItem, &copy, target);
        return 1;
    }
    HWND hwnd;
    void* target;
};

TEST(RunEngineFree, JoinsThreadsWhileTheyWaitOnTheFreeingThread)
{
    ComScope com;
    ProgramFileSeed program{kProgram};
    RunValueSeed run{HKEY_CURRENT_USER, 0, L"EngTestRun", L"\"C:\\t d\\b.setup.exe\" /min"};
    CRunOptLoader loader{CString()};
    IRunOptEng* engine = loader.GetRunEngine();
    ASSERT_TRUE(engine);
    RequestCapture cap;
    Sender sender(cap.Window(), cap.Target());
    ASSERT_EQ(engine->Enum(0, &sender), 1);
    // The first request arrives while the main thread pumps; the next one blocks in SendMessage.
    ASSERT_TRUE(cap.PumpUntil([&] { return !cap.requests.empty(); }, mt_test::kHangMs));
    // The pass is stuck sending to this thread, so the free must handle those sent messages while
    // it joins the pass, or neither could go on.
    loader.FreeRunEngine(engine);
    // The free has joined the pass: nothing of it can arrive after.
    EXPECT_TRUE(sender.callers.AllEnded());
    EXPECT_EQ(sender.ends, 1) << "the stopped pass still ends, during the free";
}

}  // namespace
