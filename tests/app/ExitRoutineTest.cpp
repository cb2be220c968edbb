// The exit routine with stand-in engines and test threads: its order, its bounded joins, a second
// close, and the WM_QUIT that ends the window thread's loop.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "FakeOptimiser.h"
#include "Waits.h"
#include "shell/ExitRoutine.h"
#include "shell/OptimiserClients.h"
#include "shell/ShellGlobals.h"
#include "interfaces/TrashClean.h"
#include "platform/HandleOwners.h"

namespace {

// ---- what happened, in order ----------------------------------------------------------------------

std::mutex g_eventsLock;
std::vector<std::string> g_events;

void Record(const std::string& event)
{
    std::lock_guard<std::mutex> hold(g_eventsLock);
    g_events.push_back(event);
}

std::vector<std::string> Events()
{
    std::lock_guard<std::mutex> hold(g_eventsLock);
    return g_events;
}

int IndexOf(const std::vector<std::string>& events, const std::string& event)
{
    auto it = std::find(events.begin(), events.end(), event);
    return it == events.end() ? -1 : static_cast<int>(it - events.begin());
}

int CountOf(const std::vector<std::string>& events, const std::string& event)
{
    return static_cast<int>(std::count(events.begin(), events.end(), event));
}

int LastIndexOf(const std::vector<std::string>& events, const std::string& event)
{
    auto it = std::find(events.rbegin(), events.rend(), event);
    return it == events.rend() ? -1 : static_cast<int>(events.rend() - it) - 1;
}

// Waits (bounded only against a hang) until the event has happened.
bool WaitForEvent(const std::string& event)
{
    return mt_test::WaitUntil([&] { return IndexOf(Events(), event) >= 0; });
}

// ---- stand-in trash-clean task, returned through this program's own export ------------------------

class FakeTrashTask final : public ITrashCleanTask
{
public:
    explicit FakeTrashTask(const char* n) : name(n) {}
    std::string name;
    int Init(const WCHAR*, ILog*, ITrashCleanCallback*) override { return 1; }
    TrashCleanItem* GetItems(int* count) override { return *count = 0, nullptr; }
    TrashCleanType* GetTypes(int* count) override { return *count = 0, nullptr; }
    void FreeArray(void*) override {}
    int StartScan(int, const INT32*) override { return 1; }
    void StopScan() override { Record(name + ".StopScan"); }
    int StartClean(int, const INT32*) override { return 1; }
    void StopClean() override { Record(name + ".StopClean"); }
};

}  // namespace

// The exit finds the free routine in the image that made the task: this program, for these tasks.
extern "C" __declspec(dllexport) void __cdecl FreeTrashCleanTask(ITrashCleanTask* task)
{
    Record(static_cast<FakeTrashTask*>(task)->name + ".Free");
    delete static_cast<FakeTrashTask*>(task);
}

namespace {

// ---- test threads -----------------------------------------------------------------------------------

// A relay: runs while its flag is set, then takes a while to finish its last batch.
DWORD WINAPI RelayThread(LPVOID pName)
{
    const char* name = static_cast<const char*>(pName);
    while (g_bCleanRunning || g_bCheckupRunning)
        Sleep(10);
    Sleep(150);
    Record(std::string(name) + ".end");
    return 0;
}

// A worker that waits for the exit event while it holds its queue's lock.
CRITICAL_SECTION g_queueLock;

DWORD WINAPI LockHoldingThread(LPVOID pExitEvent)
{
    EnterCriticalSection(&g_queueLock);
    Record("locked");
    WaitForSingleObject(static_cast<HANDLE>(pExitEvent), INFINITE);
    Sleep(50);
    LeaveCriticalSection(&g_queueLock);
    Record("lock.end");
    return 0;
}

// A worker that ignores every request to stop until the test lets it go.
DWORD WINAPI StuckThread(LPVOID pRelease)
{
    WaitForSingleObject(static_cast<HANDLE>(pRelease), INFINITE);
    return 0;
}

// The boot page starting its list: a use of g_pBootRun that lasts while its engine counts.
int g_bootPage;

DWORD WINAPI BootListThread(LPVOID)
{
    StartBootListScan(nullptr, &g_bootPage);
    return 0;
}

HANDLE Start(LPTHREAD_START_ROUTINE fn, void* arg) { return CreateThread(nullptr, 0, fn, arg, 0, nullptr); }

// Every process-wide value the exit reads starts cleared and is cleared again after each test.
class ExitRoutine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Reset();
        InitializeCriticalSection(&g_queueLock);
        InstallFakeOptimiserClients(&Record);
    }
    void TearDown() override
    {
        StopAndFreeOptimiserClients();
        for (HANDLE h : m_threads)
        {
            WaitForSingleObject(h, mt_test::kHangMs);
            CloseHandle(h);
        }
        DeleteCriticalSection(&g_queueLock);
        Reset();
    }
    static void Reset()
    {
        g_events.clear();
        g_bCleanRunning = g_bCheckupRunning = 0;
        g_hCleanPumpThread = g_hCheckupTrashRelayThread = g_hCheckupRowCleanRelayThread = nullptr;
        g_hCheckupGroupCleanRelayThread = g_hCheckupSystemScanThread = g_hCheckupRepairThread = nullptr;
        g_hLeakRelayThread = g_hCheckupLeakRelayThread = nullptr;
        g_pCleanTask = g_pCheckupTrashTask = nullptr;
    }
    HANDLE Keep(HANDLE h)
    {
        m_threads.push_back(h);
        return h;
    }
    std::vector<HANDLE> m_threads;
};

TEST_F(ExitRoutine, StopsEverythingInOrderThenQuits)
{
    CExitRoutine routine(mt_test::kHangMs);  // every thread here ends: a join only bounds a hang
    g_bCleanRunning = 1;
    g_bCheckupRunning = 1;
    g_hCleanPumpThread = Keep(Start(RelayThread, const_cast<char*>("pump")));
    g_hCheckupTrashRelayThread = Keep(Start(RelayThread, const_cast<char*>("relay")));
    g_hCheckupSystemScanThread = Keep(Start(LockHoldingThread, routine.ExitEvent()));
    g_pCleanTask = new FakeTrashTask("clean");
    g_pCheckupTrashTask = new FakeTrashTask("checkup");
    HWND hWnd = CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_TRUE(hWnd);

    struct Args
    {
        CExitRoutine* routine;
        HWND hWnd;
    } args{&routine, hWnd};
    CKernelHandle exitThread(Start(
        [](LPVOID p) -> DWORD {
            auto* a = static_cast<Args*>(p);
            a->routine->ExitApplication(a->hWnd);
            return 1;
        },
        &args));
    // The window thread keeps pumping until the quit arrives; everything else must be done by then.
    MSG msg = {};
    DWORD start = GetTickCount();
    bool quit = false;
    std::vector<std::string> atQuit;
    while (!quit && GetTickCount() - start < mt_test::kHangMs)
    {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (msg.message == WM_QUIT)
            {
                quit = true;
                atQuit = Events();
                break;
            }
            DispatchMessageW(&msg);
        }
        if (!quit)
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
    ASSERT_TRUE(quit);
    ASSERT_EQ(WaitForSingleObject(exitThread.Get(), mt_test::kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    DestroyWindow(hWnd);

    // Optimiser wrappers (run engine slot 6, system engine slot 5), then the run enumerators (slot 7).
    EXPECT_LT(IndexOf(atQuit, "R1.Stop"), IndexOf(atQuit, "R1.Free"));
    EXPECT_LT(IndexOf(atQuit, "S2.Stop"), IndexOf(atQuit, "S2.Free"));
    EXPECT_LT(IndexOf(atQuit, "S2.Free"), IndexOf(atQuit, "R3.Stop"));
    EXPECT_LT(IndexOf(atQuit, "S4.Free"), IndexOf(atQuit, "R5.StopAll"));
    EXPECT_LT(IndexOf(atQuit, "R5.StopAll"), IndexOf(atQuit, "R5.Free"));
    EXPECT_LT(IndexOf(atQuit, "R5.Free"), IndexOf(atQuit, "R6.StopAll"));
    // The relays have ended before the tasks stop; the tasks are freed by their own library.
    EXPECT_LT(IndexOf(atQuit, "pump.end"), IndexOf(atQuit, "clean.StopScan"));
    EXPECT_LT(IndexOf(atQuit, "relay.end"), IndexOf(atQuit, "clean.StopScan"));
    EXPECT_LT(IndexOf(atQuit, "clean.StopScan"), IndexOf(atQuit, "clean.StopClean"));
    EXPECT_LT(IndexOf(atQuit, "clean.StopClean"), IndexOf(atQuit, "clean.Free"));
    EXPECT_LT(IndexOf(atQuit, "clean.Free"), IndexOf(atQuit, "checkup.StopScan"));
    EXPECT_LT(IndexOf(atQuit, "checkup.StopClean"), IndexOf(atQuit, "checkup.Free"));
    // The worker that held a lock returned by itself; the lock is free afterwards.
    EXPECT_NE(IndexOf(atQuit, "lock.end"), -1);
    EXPECT_TRUE(TryEnterCriticalSection(&g_queueLock));
    LeaveCriticalSection(&g_queueLock);

    EXPECT_EQ(g_pOptimiseRunopt, nullptr);
    EXPECT_EQ(g_pBootRun, nullptr);
    EXPECT_EQ(g_pCleanTask, nullptr);
    EXPECT_EQ(g_pCheckupTrashTask, nullptr);
    EXPECT_EQ(g_bCleanRunning, 0);
    EXPECT_EQ(g_bCheckupRunning, 0);
    EXPECT_TRUE(routine.IsExiting());
}

// A thread that never returns costs the exit one bound, and is left running rather than killed.
TEST_F(ExitRoutine, StuckThreadIsLeftAfterItsBound)
{
    constexpr DWORD kBoundMs = 200;
    CExitRoutine routine(kBoundMs);
    CKernelHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HANDLE hStuck = Keep(Start(StuckThread, release.Get()));
    g_hCheckupRepairThread = hStuck;
    g_pCheckupTrashTask = new FakeTrashTask("checkup");

    DWORD start = GetTickCount();
    routine.ExitApplication(nullptr);
    DWORD elapsed = GetTickCount() - start;
    // A lower bound only: a busy machine makes the exit slower, never faster. The tick count moves
    // in steps of up to 16 ms.
    EXPECT_GE(elapsed + 16, kBoundMs) << "the exit did not wait for the thread at all";
    // The exit went on past its bound while the thread still runs, and did not kill it: let go, the
    // thread returns by itself.
    EXPECT_EQ(WaitForSingleObject(hStuck, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(CountOf(Events(), "checkup.Free"), 1);
    SetEvent(release.Get());
    ASSERT_EQ(WaitForSingleObject(hStuck, mt_test::kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = STILL_ACTIVE;
    EXPECT_TRUE(GetExitCodeThread(hStuck, &code));
    EXPECT_EQ(code, 0u) << "the thread was ended from outside";
}

// The exit counts as begun before it stops anything: a page that asks while the optimiser work is
// still being stopped starts nothing on the clients about to go.
TEST_F(ExitRoutine, CountsAsBegunBeforeItStopsAnything)
{
    CExitRoutine routine(mt_test::kHangMs);
    struct Hold
    {
        CKernelHandle entered{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
        CKernelHandle release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    } hold;
    routine.SetOptimiseWorkStopper(
        [](void* pHold, DWORD) -> BOOL {
            auto* p = static_cast<Hold*>(pHold);
            SetEvent(p->entered.Get());
            return WaitForSingleObject(p->release.Get(), mt_test::kHangMs) == WAIT_OBJECT_0;
        },
        &hold);
    CKernelHandle exitThread(Start(
        [](LPVOID p) -> DWORD {
            static_cast<CExitRoutine*>(p)->ExitApplication(nullptr);
            return 0;
        },
        &routine));
    ASSERT_EQ(WaitForSingleObject(hold.entered.Get(), mt_test::kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    const bool bBegun = routine.IsExiting();
    const std::vector<std::string> atStop = Events();
    SetEvent(hold.release.Get());
    ASSERT_EQ(WaitForSingleObject(exitThread.Get(), mt_test::kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(bBegun);
    // Nothing had been stopped yet.
    EXPECT_EQ(IndexOf(atStop, "R1.Stop"), -1);
}

// The exit counts as begun once the close returns, before its thread has run: a second start's
// hand-over that the window thread handles next finds it begun.
TEST_F(ExitRoutine, CountsAsBegunWhenTheCloseReturns)
{
    CExitRoutine routine(mt_test::kHangMs);
    EXPECT_EQ(routine.OnClose(nullptr), 1);
    EXPECT_TRUE(routine.IsExiting());
    ASSERT_NE(routine.ExitThread(), nullptr);
    EXPECT_EQ(WaitForSingleObject(routine.ExitThread(), mt_test::kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
}

// The program's other starts see the exit begin with it: the instance event is set with the exit's
// own, by the close or by the exit alone.
TEST_F(ExitRoutine, SetsTheInstanceEventAsTheExitBegins)
{
    for (bool bClose : {true, false})
    {
        SCOPED_TRACE(bClose ? "close" : "exit");
        CKernelHandle instanceEvent(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        CExitRoutine routine(mt_test::kHangMs);
        routine.ShareExitWith(instanceEvent.Get());
        EXPECT_EQ(WaitForSingleObject(instanceEvent.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
        if (bClose)
            routine.OnClose(nullptr);
        else
            routine.ExitApplication(nullptr);
        EXPECT_EQ(WaitForSingleObject(instanceEvent.Get(), 0), static_cast<DWORD>(WAIT_OBJECT_0));
        if (routine.ExitThread())
        {
            EXPECT_EQ(WaitForSingleObject(routine.ExitThread(), mt_test::kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
        }
    }
}

// A second close while the first exit runs hides the window again and nothing more.
TEST_F(ExitRoutine, SecondCloseRunsNothingTwice)
{
    CExitRoutine routine(mt_test::kHangMs);  // the relay ends: its join only bounds a hang
    g_bCleanRunning = 1;
    g_hCleanPumpThread = Keep(Start(RelayThread, const_cast<char*>("pump")));
    g_pCleanTask = new FakeTrashTask("clean");

    EXPECT_EQ(routine.OnClose(nullptr), 1);
    HANDLE hFirst = routine.ExitThread();
    ASSERT_NE(hFirst, nullptr);
    EXPECT_EQ(routine.OnClose(nullptr), 1);
    EXPECT_EQ(routine.ExitThread(), hFirst);
    ASSERT_EQ(WaitForSingleObject(hFirst, mt_test::kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    routine.ExitApplication(nullptr);

    std::vector<std::string> events = Events();
    EXPECT_EQ(CountOf(events, "clean.StopScan"), 1);
    EXPECT_EQ(CountOf(events, "clean.Free"), 1);
    EXPECT_EQ(CountOf(events, "pump.end"), 1);
    for (const char* engine : {"R1.Free", "S2.Free", "R3.Free", "S4.Free", "R5.Free", "R6.Free"})
        EXPECT_EQ(CountOf(events, engine), 1) << engine;
}

// A page inside a client when the exit comes: the exit waits for it, then frees the client.
TEST_F(ExitRoutine, AClientIsFreedOnlyOnceThePageInsideItIsDone)
{
    CKernelHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HoldFakeRunCounts(release.Get());
    HANDLE hPage = Keep(Start(BootListThread, nullptr));
    ASSERT_TRUE(WaitForEvent("R5.Count"));
    CKernelHandle exitThread(Start(
        [](LPVOID) -> DWORD {
            StopAndFreeOptimiserClients();
            return 0;
        },
        nullptr));
    // The exit has stopped the page's engine and waits for the page to leave its client.
    const bool stopped = WaitForEvent("R5.StopAll");
    SetEvent(release.Get());
    ASSERT_TRUE(stopped);
    ASSERT_EQ(WaitForSingleObject(exitThread.Get(), mt_test::kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    ASSERT_EQ(WaitForSingleObject(hPage, mt_test::kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    HoldFakeRunCounts(nullptr);

    std::vector<std::string> events = Events();
    EXPECT_EQ(IndexOf(events, "R5.FreedInCall"), -1);
    EXPECT_LT(LastIndexOf(events, "R5.Count.end"), IndexOf(events, "R5.Free"));
    EXPECT_EQ(g_pBootRun, nullptr);
}

// A page that stays inside a client past the exit's bound: the client is left, stopped, rather
// than freed under it; the others go.
TEST_F(ExitRoutine, AClientStillInUseAfterTheBoundIsLeftAndNotFreed)
{
    CKernelHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HoldFakeRunCounts(release.Get());
    HANDLE hPage = Keep(Start(BootListThread, nullptr));
    ASSERT_TRUE(WaitForEvent("R5.Count"));
    StopAndFreeOptimiserClients();
    std::vector<std::string> atExit = Events();
    SetEvent(release.Get());
    ASSERT_EQ(WaitForSingleObject(hPage, mt_test::kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    HoldFakeRunCounts(nullptr);

    EXPECT_EQ(IndexOf(atExit, "R5.FreedInCall"), -1);
    EXPECT_EQ(IndexOf(atExit, "R5.Free"), -1);
    EXPECT_NE(IndexOf(atExit, "R5.StopAll"), -1);
    for (const char* engine : {"R1.Free", "S2.Free", "R3.Free", "S4.Free", "R6.Free"})
        EXPECT_EQ(CountOf(atExit, engine), 1) << engine;
    EXPECT_EQ(g_pBootRun, nullptr);
}

// A use left past the bound may end while the process is ending, after its static objects are
// gone: the count it ends is still there (the probe overwrites every freed block, so a count that
// was torn down crashes it).
TEST(ExitRoutineLateUse, AUseEndingAfterTheStaticsAreGoneEndsCleanly)
{
    wchar_t szPath[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    std::wstring probe(szPath);
    probe = probe.substr(0, probe.find_last_of(L'\\') + 1) + L"app_client_use_probe.exe";
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessW(probe.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    CKernelHandle process(pi.hProcess);
    CKernelHandle thread(pi.hThread);
    ASSERT_EQ(WaitForSingleObject(process.Get(), mt_test::kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD dwCode = 1;
    ASSERT_TRUE(GetExitCodeProcess(process.Get(), &dwCode));
    EXPECT_EQ(dwCode, 0u) << std::hex << dwCode;
}

// With the shipped stand-ins: the optimiser library's clients and a trash task of the trash-clean
// library, which is handed back to that library.
TEST(ExitRoutineStandIns, RealLibraries)
{
    HMODULE hTrash = LoadLibraryW(L"ZIRoravUdere.dll");
    ASSERT_NE(hTrash, nullptr);
    auto pfnGet = reinterpret_cast<PFN_GetTrashCleanTask>(GetProcAddress(hTrash, "GetTrashCleanTask"));
    ASSERT_NE(pfnGet, nullptr);
    ITrashCleanTask* pSpare = pfnGet();
    ASSERT_NE(pSpare, nullptr);
    EXPECT_TRUE(FreeTrashCleanTaskOfItsModule(pSpare));

    CreateOptimiserClients();
    ASSERT_NE(g_pOptimiseRunopt, nullptr);
    g_pCleanTask = pfnGet();
    CExitRoutine routine;
    routine.ExitApplication(nullptr);
    EXPECT_EQ(g_pOptimiseRunopt, nullptr);
    EXPECT_EQ(g_pCheckupRun, nullptr);
    EXPECT_EQ(g_pCleanTask, nullptr);
    FreeLibrary(hTrash);
}

}  // namespace
