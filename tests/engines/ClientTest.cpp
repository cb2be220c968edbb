// The optimiser clients against scripted fixture libraries: which worker requests go out, in which
// order, how often, and that every engine taken is freed once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "RequestCapture.h"
#include "TempDir.h"
#include "interfaces/WorkerMessage.h"
#include "platform/HandleOwners.h"
#include "platform/ProgramFolder.h"
#include "tests/engines/FixtureOptimiser.h"
#include "youhuajiashu/RunItemIcon.h"
#include "youhuajiashu/RunOptLoader.h"
#include "youhuajiashu/ZazovavaRun.h"
#include "youhuajiashu/Zazovavaopt.h"
#include "Waits.h"

// Blocks allocated with new and not deleted yet, counted on one watched thread only: a record copy
// that nobody frees stays counted.
namespace {
std::atomic<DWORD> g_watchedThread{0};
long g_liveBlocks = 0;  // touched by the watched thread only
// Read on every new and delete from any thread, hence atomic; a test sets it to its own thread id
// just around the call it measures and back to 0 afterwards, so allocations made by pump or engine
// threads never count.
bool Watched() { return g_watchedThread.load() == GetCurrentThreadId(); }
}  // namespace

// Replaces the global allocation function for the whole test program; a zero-byte request asks
// malloc for one byte so a successful new never returns null and the null check means only
// exhaustion.
void* operator new(std::size_t n)
{
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    if (Watched()) ++g_liveBlocks;
    return p;
}
// Each watched delete of a non-null pointer offsets one watched new, so a balanced call leaves
// g_liveBlocks at 0.
void operator delete(void* p) noexcept
{
    if (p && Watched()) --g_liveBlocks;
    std::free(p);
}
// The sized form forwards to the unsized one so both delete paths count alike.
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

// Each fixture kind ("scripted", "nofree", "absent") is its own folder under engines_fixtures in
// the program folder, given to CRunOptLoader as the place to load from.
CString FixtureFolder(const wchar_t* kind) { return ProgramFolder() + L"engines_fixtures\\" + kind; }

// kRow is set to 99 so tests can see the clients send row 0 instead; a nonzero skip marks an item
// the clients must not send (see the skipped-items test).
RunItemRecord RunItem(int id, int kind, int skip = 0, const wchar_t* program = L"C:\\none\\x.exe")
{
    RunItemRecord r;
    r.n[RunItemRecord::kId] = id;
    r.n[RunItemRecord::kKind] = kind;
    r.n[RunItemRecord::kSkip] = skip;
    r.n[RunItemRecord::kRow] = 99;  // the clients deliver row 0
    r.s[RunItemRecord::kProgram] = program;
    r.s[RunItemRecord::kName] = L"项目";
    return r;
}

// The fixed values in n[0], n[1], n[2] and n[7] let the no-flags test check that the header item
// the client inserts carries n[0] == 5 and n[7] == 8 as well.
OptimiseItemRecord SysItem(int id, int parent, int level, int gain)
{
    OptimiseItemRecord r;
    r.n[0] = 5;
    r.n[1] = 1;
    r.n[2] = 6;
    r.n[OptimiseItemRecord::kId] = id;
    r.n[OptimiseItemRecord::kParent] = parent;
    r.n[OptimiseItemRecord::kLevel] = level;
    r.n[OptimiseItemRecord::kGain] = gain;
    r.n[7] = 8;
    r.name = L"名称";
    r.description = L"说明";
    return r;
}

// Loads one fixture library and resolves its test-only exports; configure and read stay null if an
// export is missing, which FixtureLibrariesLoad checks before other tests call them.
class Fixture
{
public:
    explicit Fixture(const wchar_t* kind) : loader(FixtureFolder(kind))
    {
        configure = reinterpret_cast<PFN_FixtureConfigure>(
            reinterpret_cast<void*>(GetProcAddress(loader.m_module.Get(), "FixtureConfigure")));
        read = reinterpret_cast<PFN_FixtureReadCounters>(
            reinterpret_cast<void*>(GetProcAddress(loader.m_module.Get(), "FixtureReadCounters")));
    }
    void Configure(std::vector<RunItemRecord> run, int runCount, std::vector<OptimiseItemRecord> sys, int delay = 0,
                   unsigned seed = 1)
    {
        m_run = std::move(run);
        m_sys = std::move(sys);
        // The script holds raw pointers into m_run and m_sys; FixtureConfigure copies them under
        // its lock, and keeping the vectors as members keeps the pointers valid.
        FixtureScript s = {(int)m_run.size(), m_run.data(), runCount, (int)m_sys.size(), m_sys.data(), delay, seed};
        // FixtureConfigure also zeroes all counters and clears the gates, so SetGates must be
        // called after Configure, never before.
        configure(&s);
    }
    // The handles stay owned by the caller and must stay open while any pass can still wait on or
    // signal them.
    void SetGates(HANDLE countEntered, HANDLE countRelease, HANDLE sysFreeEntered)
    {
        auto set = reinterpret_cast<PFN_FixtureSetGates>(
            reinterpret_cast<void*>(GetProcAddress(loader.m_module.Get(), "FixtureSetGates")));
        FixtureGates gates = {countEntered, countRelease, sysFreeEntered};
        set(&gates);
    }
    FixtureCounters Counters()
    {
        // FixtureReadCounters copies the counters without a lock, so this is a snapshot that
        // running passes may change right after.
        FixtureCounters c = {};
        read(&c);
        return c;
    }
    // Every pass that has begun has returned (a pass counts as begun once its body runs).
    bool PassesFinished()
    {
        FixtureCounters c = Counters();
        // Both counts are 0 before any pass begins, so this is also true then; callers first wait
        // for something that proves a pass began, such as an end request.
        return c.passesFinished == c.passesStarted;
    }
    CRunOptLoader loader;
    PFN_FixtureConfigure configure = nullptr;
    PFN_FixtureReadCounters read = nullptr;

private:
    std::vector<RunItemRecord> m_run;
    std::vector<OptimiseItemRecord> m_sys;
};

// Points the client at the capture's window and target; flags fill m_nFlags from index 0 in order,
// so a list must not be longer than that array.
void Aim(CZazovavaopt& client, RequestCapture& cap, int mode, std::initializer_list<int> flags)
{
    client.m_hWnd = cap.Window();
    client.m_pTarget = cap.Target();
    client.m_nMode = mode;
    int i = 0;
    for (int f : flags) client.m_nFlags[i++] = f;
}

TEST(OptimiserClient, FixtureLibrariesLoad)
{
    Fixture scripted(L"scripted");
    ASSERT_TRUE(scripted.loader.IsLoaded());
    ASSERT_TRUE(scripted.configure && scripted.read);
    // The "nofree" build lacks both free exports; the scripted one must have both for the release
    // tests below.
    EXPECT_TRUE(scripted.loader.DllFreeRunOptEng && scripted.loader.DllFreeSysOptEng);
}

// With mode 1 and all four flags 0, no enumeration and no category scan may start, and exactly one
// start and one end request are sent.
TEST(OptimiserClient, NoFlagsRunsTheWholeScanOnlyAndEndsOnce)
{
    Fixture fx(L"scripted");
    fx.Configure({}, 0, {SysItem(1, 0, 1, 0), SysItem(101, 1, 3, 4)});
    RequestCapture cap;
    {
        CZazovavaopt client(&fx.loader);
        Aim(client, cap, 1, {0, 0, 0, 0});
        client.StartScan();
        // The end request arrives before the passes have all returned; waiting for PassesFinished
        // as well means no late request can still come after the counts are taken.
        ASSERT_TRUE(cap.PumpUntil([&] { return cap.Count(kRequestOptimiseEnd) > 0; }, mt_test::kHangMs));
        ASSERT_TRUE(cap.PumpUntil([&] { return fx.PassesFinished(); }, mt_test::kHangMs));
        EXPECT_EQ(client.Pending(), 0);
        EXPECT_EQ(client.Stage(), 4);
    }
    // Read after the client's destructor ran at the closing brace, so anything sent during
    // destruction is counted too.
    FixtureCounters c = fx.Counters();
    EXPECT_EQ(c.enumStarts, 0);
    EXPECT_EQ(c.categoryScans, 0);
    EXPECT_EQ(cap.Count(kRequestOptimiseEnd), 1);
    EXPECT_EQ(cap.Count(kRequestOptimiseStart), 1);
    // The header the client inserts comes before the engine's item of id 1.
    std::vector<int> ids;
    for (auto& r : cap.requests)
        if (r.code == kRequestOptimiseItem) ids.push_back(r.item.n[OptimiseItemRecord::kId]);
    EXPECT_EQ(ids, (std::vector<int>{kBootHeaderId, 1, 101}));
    const CapturedRequest* header = nullptr;
    // The first optimise-item request is taken as the header the client inserted ahead of the
    // engine's items.
    for (auto& r : cap.requests)
        if (r.code == kRequestOptimiseItem && !header) header = &r;
    ASSERT_TRUE(header);
    EXPECT_EQ(header->item.name, CString(L"开机加速"));
    EXPECT_EQ(header->item.n[OptimiseItemRecord::kLevel], 1);
    EXPECT_EQ(header->item.n[OptimiseItemRecord::kParent], 0);
    EXPECT_EQ(header->item.n[0], 5);
    EXPECT_EQ(header->item.n[7], 8);
    for (auto& r : cap.requests)
    {
        EXPECT_TRUE(r.blockClean) << r.code;
        EXPECT_TRUE(r.targetOk) << r.code;
    }
}

// Two hundred rounds with seeds 1 to 200 and end delays of 0 to 3 ms vary the order in which the
// three passes end; the same client is reused each round.
TEST(OptimiserClient, BootAndDiskEndInAnyOrderWithOneEndRequestAfterBoth)
{
    Fixture fx(L"scripted");
    RequestCapture cap;
    CZazovavaopt client(&fx.loader);
    Aim(client, cap, 0, {1, 0, 0, 1});
    for (unsigned round = 0; round < 200; ++round)
    {
        // Configure zeroes the counters, so each round's counts start from 0.
        fx.Configure({}, 0, {}, 3, round + 1);
        cap.requests.clear();
        LONG endsAtRequest = -1;
        cap.onRequest = [&](const CapturedRequest& r) {
            // Records how many ends the engines had reported when the single end request came in;
            // 3 proves the client waited for every pass, not the first or second.
            if (r.code == kRequestOptimiseEnd) endsAtRequest = fx.Counters().endsReported;
        };
        client.StartScan();
        ASSERT_TRUE(cap.PumpUntil([&] { return cap.Count(kRequestOptimiseEnd) > 0; }, mt_test::kHangMs)) << round;
        // Once every pass has returned, a late duplicate would have been sent.
        ASSERT_TRUE(cap.PumpUntil([&] { return fx.Counters().endsReported == 3 && fx.PassesFinished(); },
                                  mt_test::kHangMs))
            << round;
        FixtureCounters c = fx.Counters();
        ASSERT_EQ(c.enumStarts, 1) << round;
        ASSERT_EQ(c.categoryScans, 1) << round;
        ASSERT_EQ(cap.Count(kRequestOptimiseEnd), 1) << round;
        ASSERT_EQ(endsAtRequest, 3) << round;  // the whole scan, the enumeration and the disk scan
    }
}

// Mode 0 sends run-item requests for every unskipped item; mode 1 sends optimise-run-item requests
// only for kind 1. Trace: mode 0 drops 70001 (skip 1) and keeps 70002; mode 1 drops 70003 (kind 2)
// and 70005 (skip 1), keeping 70004.
TEST(OptimiserClient, SkippedItemsAndNonStartupItemsInOptimiseModeSendNothing)
{
    struct Case
    {
        int mode;
        std::vector<RunItemRecord> items;
        int expectedCode;
        std::vector<int> expectedIds;
    };
    const std::vector<Case> cases = {
        {0, {RunItem(70001, 1, 1), RunItem(70002, 1)}, kRequestRunItem, {70002}},
        {1, {RunItem(70003, 2), RunItem(70004, 1), RunItem(70005, 1, 1)}, kRequestOptimiseRunItem, {70004}},
    };
    for (const Case& c : cases)
    {
        // Each case builds its own fixture, capture and client, and Configure resets the script
        // and counters, so no request or count carries over between cases.
        Fixture fx(L"scripted");
        fx.Configure(c.items, (int)c.items.size(), {});
        RequestCapture cap;
        CZazovavaopt client(&fx.loader);
        Aim(client, cap, c.mode, {1, 0, 0, 0});
        client.StartScan();
        ASSERT_TRUE(cap.PumpUntil([&] { return cap.Count(kRequestOptimiseEnd) > 0; }, mt_test::kHangMs));
        std::vector<int> ids;
        for (auto& r : cap.requests)
        {
            if (r.code == kRequestRunItem || r.code == kRequestOptimiseRunItem)
            {
                EXPECT_EQ(r.code, c.expectedCode);
                EXPECT_TRUE(r.blockClean);
                EXPECT_TRUE(r.targetOk);
                // RunItem set the row to 99; the client must send 0.
                EXPECT_EQ(r.run.n[RunItemRecord::kRow], 0);
                EXPECT_EQ(r.run.s[RunItemRecord::kName], CString(L"项目"));
                ids.push_back(r.run.n[RunItemRecord::kId]);
            }
        }
        EXPECT_EQ(ids, c.expectedIds) << "mode " << c.mode;
    }
}

// A loader whose folder has no library: each call that would reach an engine returns 0 and no
// request is sent.
TEST(OptimiserClient, WithoutLibraryNothingIsSent)
{
    CRunOptLoader none(ProgramFolder() + L"engines_fixtures\\absent");
    ASSERT_FALSE(none.IsLoaded());
    RequestCapture cap;
    {
        CZazovavaopt opt(&none);
        Aim(opt, cap, 1, {1, 1, 1, 1});
        opt.StartScan();
        EXPECT_EQ(opt.SetRunItemState(0, nullptr), 0);
        EXPECT_EQ(opt.OptimiseItem(101), 0);
        CZazovavaRun run(&none);
        run.m_hWnd = cap.Window();
        run.m_pTarget = cap.Target();
        run.StartScan();
        EXPECT_EQ(run.GetCount(-1), 0);
    }
    // Requests are sends: with no engine no thread could still be sending one; what was posted is
    // handled too.
    ASSERT_TRUE(cap.PumpPosted());
    EXPECT_TRUE(cap.requests.empty());
}

// A library without free exports must not have its engines taken at all: no get is even called.
TEST(OptimiserClient, EnginesAreTakenOnlyWithTheirFreeAndFreedOnce)
{
    {
        Fixture fx(L"nofree");
        ASSERT_TRUE(fx.loader.IsLoaded());
        fx.Configure({}, 0, {});
        CZazovavaopt opt(&fx.loader);
        CZazovavaRun run(&fx.loader);
        EXPECT_EQ(opt.m_pRunEng, nullptr);
        EXPECT_EQ(opt.m_pSysEng, nullptr);
        EXPECT_EQ(run.m_pRunEng, nullptr);
        EXPECT_EQ(fx.Counters().runGets, 0);
        EXPECT_EQ(fx.Counters().sysGets, 0);
    }
    Fixture fx(L"scripted");
    fx.Configure({}, 0, {});
    {
        // The optimiser client takes one run and one system engine and the run client one run
        // engine, giving runGets 2 and sysGets 1 below.
        CZazovavaopt opt(&fx.loader);
        CZazovavaRun run(&fx.loader);
        opt.ReleaseEngines();  // the forwarder, then the destructor: one free each
        run.ReleaseEngine();
        // A second release after the first must free nothing more; the destructors at the closing
        // brace must not either, so each engine is freed exactly once.
        opt.ReleaseEngines();
    }
    FixtureCounters c = fx.Counters();
    EXPECT_EQ(c.runGets, 2);
    EXPECT_EQ(c.runFrees, 2);
    EXPECT_EQ(c.sysGets, 1);
    EXPECT_EQ(c.sysFrees, 1);
}

TEST(OptimiserClient, StoppedPassesSendNoEnd)
{
    Fixture fx(L"scripted");
    // The 300 ms end delay leaves time to stop the passes before any of them reaches its end.
    fx.Configure({}, 0, {SysItem(101, 1, 3, 1)}, 300);
    RequestCapture cap;
    CZazovavaopt client(&fx.loader);
    Aim(client, cap, 1, {1, 1, 1, 1});
    client.StartScan();
    ASSERT_TRUE(cap.PumpUntil([&] { return cap.Count(kRequestOptimiseStart) > 0; }, mt_test::kHangMs));
    client.StopEngines();
    // Freeing the engines joins the stopped passes (serving what they send meanwhile): after it,
    // whatever they were going to send has arrived.
    client.ReleaseEngines();
    EXPECT_EQ(cap.Count(kRequestOptimiseEnd), 0);
    EXPECT_EQ(fx.Counters().enumStarts, 0);
}

// Gate order: countEntered is set once a pass is inside the run engine's GetCount, which then
// blocks on countRelease; DllFreeSysOptEng sets sysFreeEntered. runFreedInCall 0 shows the run
// engine was not freed while that call was still running.
TEST(OptimiserClient, ReleasingTheEnginesLetsASystemPassFinishItsRunEngineCallFirst)
{
    // A system pass is held inside the run engine's count for the boot header while the client
    // releases its engines (as at exit), until the system engine is being freed.
    Fixture fx(L"scripted");
    fx.Configure({}, 0, {SysItem(1, 0, 1, 0)});
    // Manual-reset events starting unset: once signalled they stay set, so polling with a zero
    // wait cannot miss them.
    CKernelHandle countEntered(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    CKernelHandle countRelease(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    CKernelHandle sysFreeEntered(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    fx.SetGates(countEntered.Get(), countRelease.Get(), sysFreeEntered.Get());
    RequestCapture cap;
    CZazovavaopt client(&fx.loader);
    Aim(client, cap, 1, {0, 0, 0, 0});
    ASSERT_EQ(client.StartScan(), 1);
    auto isSet = [](const CKernelHandle& h) {
        return WaitForSingleObject(h.Get(), 0) == WAIT_OBJECT_0;
    };
    ASSERT_TRUE(cap.PumpUntil([&] { return isSet(countEntered); }, mt_test::kHangMs));

    std::atomic<bool> released{false};
    std::thread releaser([&] {
        client.ReleaseEngines();
        released = true;
    });
    // Kept instead of asserted at once, so the gate is opened and the releaser joined even on
    // failure; returning with a joinable std::thread would end the process through std::terminate.
    const bool sysFreeReached = cap.PumpUntil([&] { return isSet(sysFreeEntered); }, mt_test::kHangMs);
    // Opened unconditionally so the blocked GetCount returns and the releaser can finish.
    SetEvent(countRelease.Get());
    const bool ended = cap.PumpUntil([&] { return released.load(); }, mt_test::kHangMs);
    releaser.join();
    ASSERT_TRUE(sysFreeReached);
    ASSERT_TRUE(ended);
    FixtureCounters c = fx.Counters();
    EXPECT_EQ(c.runFreedInCall, 0) << "the run engine was freed under a system pass's call";
    EXPECT_EQ(c.runFrees, 1);
    EXPECT_EQ(c.sysFrees, 1);
    EXPECT_EQ(client.m_pRunEng, nullptr);
    EXPECT_EQ(client.m_pSysEng, nullptr);
}

// A window that answers 0 to every worker request, as the main window does with a block that names
// no page.
class DroppingWindow
{
public:
    // A STATIC window with HWND_MESSAGE as parent is message-only and never shown.
    DroppingWindow() : hwnd(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {}
    ~DroppingWindow() { DestroyWindow(hwnd); }
    HWND hwnd;
};

// For each destination and each client, allocations on this thread during OnRunItem must balance,
// so a record copy no page took is freed by the sender.
TEST(RunItemRecords, ACopyThatNoPageTookIsFreedByItsSender)
{
    CRunOptLoader none(ProgramFolder() + L"engines_fixtures\\absent");
    RequestCapture taker;  // answers 1 and frees the record, as a page does
    // Reserved so recording the one request sent while watching does not grow the vector and count
    // its storage as a live block.
    taker.requests.reserve(16);
    DroppingWindow dropper;
    // Created and destroyed at once, leaving a handle that names no window for the "window gone"
    // case.
    HWND gone = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    int page = 0;
    struct Case
    {
        const char* what;
        HWND hwnd;
        void* target;
    };
    const Case cases[] = {
        {"taken by the page", taker.Window(), taker.Target()},
        {"no target", taker.Window(), nullptr},
        {"window gone", gone, &page},
        {"dropped by the window", dropper.hwnd, &page},
    };
    RunItemRecord item = RunItem(70030, kRunKindTask);
    CZazovavaRun run(&none);
    CZazovavaopt opt(&none);
    for (const Case& c : cases)
    {
        run.m_hWnd = opt.m_hWnd = c.hwnd;
        run.m_pTarget = opt.m_pTarget = c.target;
        for (IEnumRunCallBack* client : {static_cast<IEnumRunCallBack*>(&run), static_cast<IEnumRunCallBack*>(&opt)})
        {
            // Reset and watch just around the call, so only what OnRunItem and its synchronous
            // send allocate is counted.
            g_liveBlocks = 0;
            g_watchedThread = GetCurrentThreadId();
            client->OnRunItem(&item);
            // Watching stops before the EXPECT, whose message building may allocate.
            g_watchedThread = 0;
            EXPECT_EQ(g_liveBlocks, 0) << c.what << (client == &run ? ", run-item client" : ", optimiser client");
        }
    }
    // Only the "taken by the page" case delivers a request, once for each of the two clients.
    EXPECT_EQ(taker.Count(kRequestRunItem), 2);
}

TEST(RunOptLoader, TheProcessLoaderKeepsItsLibraryUntilTheProcessHasEnded)
{
    // The probe ends while one of its threads is inside the library; its last static destructor
    // looks whether the library is still there.
    mt_test::TempDir dir;
    const std::wstring result = dir.File(L"loader.txt");
    // The probe gets the fixture folder and the result file as its two quoted arguments.
    std::wstring command = L"\"" + std::wstring(ProgramFolder().GetString()) + L"engines_loader_probe.exe\" \"" +
                           FixtureFolder(L"scripted").GetString() + L"\" \"" + result + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    CKernelHandle process(pi.hProcess);
    CKernelHandle thread(pi.hThread);
    ASSERT_EQ(WaitForSingleObject(process.Get(), mt_test::kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 1;
    GetExitCodeProcess(process.Get(), &code);
    EXPECT_EQ(code, 0u);
    // Sixteen zeroed bytes with at most 15 read keep the text null-terminated for EXPECT_STREQ.
    char text[16] = {};
    HANDLE file = CreateFileW(result.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD read = 0;
    ReadFile(file, text, sizeof(text) - 1, &read, nullptr);
    CloseHandle(file);
    EXPECT_STREQ(text, "loaded");
}

// Three items with a run count of 0; the wait needs one reported end and at least five requests
// before the pass is joined.
TEST(RunClient, ZeroCountSendsAnEndRequestAfterEachItem)
{
    Fixture fx(L"scripted");
    fx.Configure({RunItem(70010, 3), RunItem(70011, 2), RunItem(70012, 3, 1)}, 0, {});
    RequestCapture cap;
    CZazovavaRun run(&fx.loader);
    run.m_hWnd = cap.Window();
    run.m_pTarget = cap.Target();
    run.StartScan();
    ASSERT_TRUE(cap.PumpUntil([&] { return fx.Counters().endsReported == 1 && cap.requests.size() >= 5; }, mt_test::kHangMs));
    run.ReleaseEngine();  // joins the pass, serving its sends: whatever it sends has arrived
    std::vector<int> codes;
    for (auto& r : cap.requests) codes.push_back(r.code);
    EXPECT_EQ(codes, (std::vector<int>{21, 22, 21, 22, 22}));
}

// Copies of a program of the Windows folder, whose icons the client writes into the skin folder.
class ProgramCopies
{
public:
    // Each name becomes a copy of notepad.exe in engines_icon_programs, overwriting a copy left by
    // an earlier run, and its icon path is recorded from RunItemIconFile.
    explicit ProgramCopies(std::initializer_list<const wchar_t*> names)
    {
        wchar_t windows[MAX_PATH];
        GetWindowsDirectoryW(windows, MAX_PATH);
        m_dir = ProgramFolder() + L"engines_icon_programs";
        CreateDirectoryW(m_dir, nullptr);
        for (const wchar_t* n : names)
        {
            CString path = m_dir + L"\\" + n;
            CopyFileW(CString(windows) + L"\\notepad.exe", path, FALSE);
            paths.push_back(path);
            icons.push_back(RunItemIconFile(path, ProgramFolder()));
        }
    }
    // Copies and icons are deleted first, since RemoveDirectoryW only removes an empty folder.
    ~ProgramCopies()
    {
        for (auto& p : paths) DeleteFileW(p);
        for (auto& i : icons) DeleteFileW(i);
        RemoveDirectoryW(m_dir);
    }
    std::vector<CString> paths, icons;

private:
    CString m_dir;
};

TEST(RunClient, WritesAnIconForEachStartupItemAndEndsOnce)
{
    ProgramCopies programs({L"engines_a.exe", L"engines_b.exe", L"engines_task.exe"});
    Fixture fx(L"scripted");
    // Two startup items (kind 1) and one task (kind 2) with a run count of 3.
    fx.Configure({RunItem(70020, 1, 0, programs.paths[0]), RunItem(70021, 1, 0, programs.paths[1]),
                  RunItem(70022, 2, 0, programs.paths[2])},
                 3, {});
    RequestCapture cap;
    CZazovavaRun run(&fx.loader);
    run.m_hWnd = cap.Window();
    run.m_pTarget = cap.Target();
    run.StartScan();
    ASSERT_TRUE(cap.PumpUntil([&] { return cap.Count(kRequestRunEnd) > 0; }, mt_test::kHangMs));
    run.ReleaseEngine();  // joins the pass, serving its sends: whatever it sends has arrived
    EXPECT_EQ(cap.Count(kRequestRunItem), 3);
    EXPECT_EQ(cap.Count(kRequestRunEnd), 1);
    EXPECT_EQ(run.ExpectedCount(), 9 - 1);  // three categories of 3, less the one end
    for (int i = 0; i < 2; ++i)
    {
        // Loading the written file as an icon shows it is a real icon file, not just that a file
        // exists.
        HANDLE icon = LoadImageW(nullptr, programs.icons[i], IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE);
        EXPECT_TRUE(icon != nullptr) << i;
        if (icon) DestroyIcon((HICON)icon);
    }
    EXPECT_EQ(GetFileAttributesW(programs.icons[2]), INVALID_FILE_ATTRIBUTES);  // tasks get none
}

// A scan maps the icon library once: it stays loaded from the first icon to the scan's end, and
// nothing of it is left loaded afterwards.
TEST(RunClient, OneScanHoldsTheIconLibraryUntilItsEnd)
{
    ProgramCopies programs({L"engines_c.exe", L"engines_d.exe"});
    Fixture fx(L"scripted");
    fx.Configure({RunItem(70030, 1, 0, programs.paths[0]), RunItem(70031, 1, 0, programs.paths[1])}, 2, {});
    // The icon library must not be loaded before the scan, or the checks that it is loaded during
    // and gone after would prove nothing.
    ASSERT_EQ(GetModuleHandleW(L"icePubDll.dll"), nullptr);
    RequestCapture cap;
    std::vector<bool> loadedAtItems;
    cap.onRequest = [&](const CapturedRequest& r) {
        // Checked while each run-item request is being handled, which is during the scan.
        if (r.code == kRequestRunItem) loadedAtItems.push_back(GetModuleHandleW(L"icePubDll.dll") != nullptr);
    };
    CZazovavaRun run(&fx.loader);
    run.m_hWnd = cap.Window();
    run.m_pTarget = cap.Target();
    run.StartScan();
    ASSERT_TRUE(cap.PumpUntil([&] { return cap.Count(kRequestRunEnd) > 0; }, mt_test::kHangMs));
    run.ReleaseEngine();
    EXPECT_EQ(loadedAtItems, (std::vector<bool>{true, true}));
    EXPECT_EQ(GetModuleHandleW(L"icePubDll.dll"), nullptr);
    for (const CString& icon : programs.icons)
        EXPECT_NE(GetFileAttributesW(icon), INVALID_FILE_ATTRIBUTES) << CStringA(icon).GetString();
}

}  // namespace
