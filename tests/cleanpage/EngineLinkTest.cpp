// The one-click clean page's engine link with the program's exit routine: the pump ends by its flag
// and the exit event (never killed) while the real engine is cleaning, the task is freed exactly once
// whoever comes first, and a pump that cannot end keeps the queue it reads alive.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "shell/ExitRoutine.h"
#include "shell/ShellGlobals.h"
#include "face/source/CleanEngineLink.h"
#include "interfaces/TrashClean.h"
#include "platform/HandleOwners.h"
#include "RequestWindow.h"
#include "TempDir.h"

namespace {

// ---- a stand-in task, freed through this program's own export -----------------------------------------

std::vector<std::string> g_calls;

class FakeTask final : public ITrashCleanTask
{
public:
    int Init(const WCHAR*, ILog*, ITrashCleanCallback*) override { return 1; }
    TrashCleanItem* GetItems(int* count) override { return *count = 0, nullptr; }
    TrashCleanType* GetTypes(int* count) override { return *count = 0, nullptr; }
    void FreeArray(void*) override {}
    int StartScan(int, const INT32*) override { return 1; }
    void StopScan() override { g_calls.push_back("StopScan"); }
    int StartClean(int, const INT32*) override { return 1; }
    void StopClean() override { g_calls.push_back("StopClean"); }
};

int CountOf(const char* call)
{
    int n = 0;
    for (const std::string& c : g_calls)
        n += c == call ? 1 : 0;
    return n;
}

}  // namespace

// The exit routine looks the free routine up in the image that made the task: this program.
extern "C" __declspec(dllexport) void __cdecl FreeTrashCleanTask(ITrashCleanTask* task)
{
    g_calls.push_back("Free");
    delete static_cast<FakeTask*>(task);
}

namespace {

using cleanpage_test::RequestWindow;

int g_target;

// Only a hang takes this long, even with every core busy.
constexpr DWORD kHangMs = 90000;

DWORD WINAPI RunExit(LPVOID p)
{
    static_cast<CExitRoutine*>(p)->ExitApplication(nullptr);
    return 0;
}

class EngineLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_calls.clear();
        g_pCleanTask = nullptr;
        g_hCleanPumpThread = nullptr;
        g_bCleanRunning = 1;
    }
    void TearDown() override
    {
        g_pCleanTask = nullptr;
        g_bCleanRunning = 0;
    }
    // Runs an exit on its own thread, as the close button does, while this thread serves the pump.
    void ExitWhileServing(CExitRoutine& routine)
    {
        CKernelHandle hExit(::CreateThread(nullptr, 0, &RunExit, &routine, 0, nullptr));
        EXPECT_TRUE(RequestWindow::ServeUntil(hExit.Get(), kHangMs));
    }

    RequestWindow m_window;
};

// An exit that ended the pump by force (exit code 0) could do so inside its queue's lock, and the
// engine stops that follow would hang on that lock. Here the pump returns by itself (exit code 1) while
// the real engine is deleting files and reporting each one.
TEST_F(EngineLinkTest, AnExitDuringARealCleanEndsThePumpByItselfAndFreesTheTaskOnce)
{
    mt_test::TempDir dir;
    const std::wstring root = dir.Path() + L"junk";
    ASSERT_TRUE(::CreateDirectoryW(root.c_str(), nullptr));
    for (int i = 0; i < 3000; ++i)
    {
        std::wstring file = root + L"\\f" + std::to_wstring(i) + L".tmp";
        CKernelHandle h(::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
        DWORD written = 0;
        ::WriteFile(h.Get(), "junk", 4, &written, nullptr);
    }
    const std::wstring rules = dir.Path() + L"mvclean.xml";
    {
        std::wstring xml = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mvclean>\n"
                           L"<category id=\"1\" title=\"系统垃圾\"/>\n<item id=\"11\" category=\"1\" name=\"临时文件\">"
                           L"<folder path=\"" +
                           root + L"\"/></item>\n</mvclean>\n";
        int n = ::WideCharToMultiByte(CP_UTF8, 0, xml.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string utf8(static_cast<size_t>(n - 1), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, xml.c_str(), -1, &utf8[0], n, nullptr, nullptr);
        CKernelHandle h(::CreateFileW(rules.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        ::WriteFile(h.Get(), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    }

    CExitRoutine routine;
    CCleanEngineLink link;
    ASSERT_TRUE(link.CreateLog(L"电脑清理", L"MVClean.log"));
    ASSERT_TRUE(link.StartPump(WorkerRequestTarget{m_window.Hwnd(), &g_target}, routine.ExitEvent()));
    HANDLE hPump = g_hCleanPumpThread;
    ASSERT_NE(hPump, nullptr);
    std::vector<TrashCleanType> types;
    std::vector<TrashCleanItem> items;
    ASSERT_EQ(link.SetupTask(rules.c_str(), types, items), CCleanEngineLink::kReady);
    ASSERT_EQ(items.size(), 1u);
    ITrashCleanTask* pTask = link.Task();
    INT32 id = 11;
    int nScan = pTask->StartScan(1, &id);
    ASSERT_NE(nScan, 0);
    // The page is slow with every request, so the queue stays full while the engine deletes.
    m_window.onRequest = [](const cleanpage_test::Delivery&) {
        ::Sleep(1);
    };
    DWORD dwEnd = ::GetTickCount() + kHangMs;
    auto seen = [&](int code) {
        for (const cleanpage_test::Delivery& d : m_window.deliveries)
            if (d.nCode == code)
                return true;
        return false;
    };
    while (!seen(kTrashScanFinished) && static_cast<LONG>(dwEnd - ::GetTickCount()) > 0)
        RequestWindow::ServeUntil(nullptr, 20);
    ASSERT_TRUE(seen(kTrashScanFinished));
    ASSERT_NE(pTask->StartClean(1, &id), 0);
    while (!seen(kTrashFileCleaned) && static_cast<LONG>(dwEnd - ::GetTickCount()) > 0)
        RequestWindow::ServeUntil(nullptr, 5);
    ASSERT_TRUE(seen(kTrashFileCleaned));

    ExitWhileServing(routine);
    // On a busy machine the pump may still be finishing its send when the exit's own bound runs out.
    DWORD dwPumpCode = 0;
    ASSERT_TRUE(RequestWindow::ServeUntil(hPump, kHangMs));
    ::GetExitCodeThread(hPump, &dwPumpCode);
    EXPECT_EQ(dwPumpCode, 1u);         // returned by itself, not ended by force
    EXPECT_EQ(g_pCleanTask, nullptr);  // the exit took the task
    EXPECT_EQ(g_bCleanRunning, 0);
    // Pump and engine are known to have ended: the queue and the log go with the link.
    EXPECT_TRUE(link.Release(CCleanEngineLink::kReleaseBoundMs));
    EXPECT_EQ(g_hCleanPumpThread, nullptr);
}

// An exit that left the freed task in the process-wide value would let a second exit, or the page's
// own clean-up, free it again.
TEST_F(EngineLinkTest, TheTaskIsFreedOnceByTheExitThenNeverAgain)
{
    g_pCleanTask = new FakeTask;
    CExitRoutine first;
    first.ExitApplication(nullptr);
    CExitRoutine second;  // a second close brought back by a hand-over
    second.ExitApplication(nullptr);
    {
        CCleanEngineLink link;  // the page going with the framework
    }
    EXPECT_EQ(CountOf("Free"), 1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"StopScan", "StopClean", "Free"}));
}

TEST_F(EngineLinkTest, WithoutAnExitThePageStopsAndFreesItsTaskBeforeItsQueueGoes)
{
    g_pCleanTask = new FakeTask;
    {
        CCleanEngineLink link;
        EXPECT_TRUE(link.Release(CCleanEngineLink::kReleaseBoundMs));
        EXPECT_TRUE(link.Release(CCleanEngineLink::kReleaseBoundMs));
    }
    EXPECT_EQ(g_pCleanTask, nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"StopScan", "StopClean", "Free"}));
}

// A window whose thread does not serve its messages: a pump sending to it cannot return.
class StuckWindowThread
{
public:
    StuckWindowThread()
        : m_ready(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_go(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        m_thread.Reset(::CreateThread(nullptr, 0, &StuckWindowThread::Run, this, 0, nullptr));
        ::WaitForSingleObject(m_ready.Get(), kHangMs);
    }
    ~StuckWindowThread()
    {
        Serve();
        ::WaitForSingleObject(m_thread.Get(), 10000);
    }
    HWND Hwnd() const { return m_hWnd; }
    // Set once a message sent to the window waits, unserved, in its thread's queue.
    HANDLE SendWaiting() const { return m_sendWaiting.Get(); }
    // Lets the thread serve messages (and then end once its window has nothing left).
    void Serve() { ::SetEvent(m_go.Get()); }

private:
    static DWORD WINAPI Run(LPVOID p)
    {
        auto* self = static_cast<StuckWindowThread*>(p);
        self->m_hWnd = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        ::SetEvent(self->m_ready.Get());
        // Waiting for input neither serves it nor takes it from the queue.
        HANDLE hGo = self->m_go.Get();
        if (::MsgWaitForMultipleObjectsEx(1, &hGo, INFINITE, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0 + 1)
            ::SetEvent(self->m_sendWaiting.Get());
        ::WaitForSingleObject(hGo, INFINITE);  // not serving anything
        RequestWindow::ServeUntil(nullptr, 2000);
        ::DestroyWindow(self->m_hWnd);
        return 0;
    }

    CKernelHandle m_ready;
    CKernelHandle m_go;
    CKernelHandle m_sendWaiting{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    CKernelHandle m_thread;
    HWND m_hWnd = nullptr;
};

TEST_F(EngineLinkTest, APumpThatCannotEndKeepsItsQueueAlive)
{
    StuckWindowThread window;
    CCleanEngineLink* pLink = new CCleanEngineLink;
    ASSERT_TRUE(pLink->StartPump(WorkerRequestTarget{window.Hwnd(), &g_target}, nullptr));
    HANDLE hDup = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), g_hCleanPumpThread, ::GetCurrentProcess(), &hDup, 0, FALSE,
                      DUPLICATE_SAME_ACCESS);
    CKernelHandle pump(hDup);
    TrashCleanEventData data = {};
    pLink->Callback()->OnMessage(kTrashItemScanned, &data);
    pLink->Callback()->OnMessage(kTrashItemScanned, &data);
    ASSERT_EQ(::WaitForSingleObject(window.SendWaiting(), kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    ASSERT_EQ(::WaitForSingleObject(pump.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

    EXPECT_FALSE(pLink->Release(200));
    delete pLink;  // the queue stays: the pump still reads it
    // Once its send returns the pump sees its cleared flag and ends by itself, touching only what
    // was kept.
    window.Serve();
    ASSERT_EQ(::WaitForSingleObject(pump.Get(), kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD dwCode = 0;
    ::GetExitCodeThread(pump.Get(), &dwCode);
    EXPECT_EQ(dwCode, 1u);
}

}  // namespace
