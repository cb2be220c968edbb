// The start-up work held back until the first frame (the tray program's start), and the crypto
// provider loaded beside the framework's start.
#include <gtest/gtest.h>

#include <atomic>

#include "app/DeferredLaunch.h"
#include "app/LibraryPreload.h"
#include "TempDir.h"
#include "platform/HandleOwners.h"
#include "platform/ProgramFolder.h"

namespace {

constexpr DWORD kHangMs = 10000;

// A shown window that counts the paints it has drawn.
class PaintCountingWindow
{
public:
    PaintCountingWindow()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &PaintCountingWindow::Proc;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.lpszClassName = L"DeferredStartTestWindow";
        ::RegisterClassW(&wc);
        m_hWnd = ::CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 200, 120, nullptr, nullptr,
                                   wc.hInstance, nullptr);
        s_paints = 0;
    }
    ~PaintCountingWindow() { ::DestroyWindow(m_hWnd); }
    HWND Get() const { return m_hWnd; }

    static std::atomic<int> s_paints;

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        if (uMsg != WM_PAINT)
            return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
        PAINTSTRUCT ps;
        ::BeginPaint(hWnd, &ps);
        // A frame that takes a while: the work must not start during it.
        ::Sleep(50);
        ::EndPaint(hWnd, &ps);
        ++s_paints;
        return 0;
    }

    HWND m_hWnd = nullptr;
};

std::atomic<int> PaintCountingWindow::s_paints{0};

// What a run of the work saw.
struct WorkRun
{
    std::atomic<int> runs{0};
    std::atomic<int> paintsBefore{-1};
    std::atomic<DWORD> threadId{0};
    CKernelHandle done{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};

    std::function<void()> Work()
    {
        return [this] {
            paintsBefore = PaintCountingWindow::s_paints.load();
            threadId = ::GetCurrentThreadId();
            ++runs;
            ::SetEvent(done.Get());
        };
    }
};

// Pumps this thread's messages until the event is set; false when that takes too long.
bool PumpUntil(HANDLE hEvent)
{
    DWORD dwStart = ::GetTickCount();
    while (::GetTickCount() - dwStart < kHangMs)
    {
        DWORD dwWait = ::MsgWaitForMultipleObjects(1, &hEvent, FALSE, 100, QS_ALLINPUT);
        if (dwWait == WAIT_OBJECT_0)
            return true;
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }
    return false;
}

TEST(DeferredLaunch, RunsAfterTheFirstFrameOnAThreadOfItsOwn)
{
    PaintCountingWindow window;
    ::ShowWindow(window.Get(), SW_SHOWNORMAL);
    WorkRun run;
    CDeferredLaunch launch(run.Work());
    launch.Arm();
    // Posted messages come before a paint; the work must wait behind the frame anyway.
    ::PostMessageW(window.Get(), WM_NULL, 0, 0);
    ASSERT_TRUE(PumpUntil(run.done.Get()));
    launch.Finish();
    EXPECT_GE(run.paintsBefore.load(), 1);
    EXPECT_NE(run.threadId.load(), ::GetCurrentThreadId());
    EXPECT_EQ(run.runs.load(), 1);
}

TEST(DeferredLaunch, FinishBeforeTheLoopRunsTheWorkOnceAndAtOnce)
{
    WorkRun run;
    CDeferredLaunch launch(run.Work());
    launch.Arm();
    launch.Finish();
    EXPECT_EQ(run.runs.load(), 1);
    EXPECT_EQ(run.threadId.load(), ::GetCurrentThreadId());
    // The timer went with it: a later loop starts nothing more.
    ::Sleep(3 * USER_TIMER_MINIMUM);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&msg);
    launch.Finish();
    EXPECT_EQ(run.runs.load(), 1);
}

TEST(DeferredLaunch, WorkNeverArmedNeverRuns)
{
    WorkRun run;
    {
        CDeferredLaunch launch(run.Work());
        launch.Finish();
    }
    EXPECT_EQ(run.runs.load(), 0);
}

TEST(DeferredLaunch, AnotherLaunchArmedMeanwhileRunsAtOnce)
{
    WorkRun first, second;
    CDeferredLaunch armed(first.Work());
    armed.Arm();
    CDeferredLaunch other(second.Work());
    other.Arm();
    EXPECT_TRUE(other.HasStarted());
    EXPECT_EQ(::WaitForSingleObject(second.done.Get(), kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_FALSE(armed.HasStarted());
    armed.Finish();
    EXPECT_EQ(first.runs.load(), 1);
    EXPECT_EQ(second.runs.load(), 1);
}

// The test program itself never loads the provider, so its presence shows whose load holds it.
TEST(LibraryPreload, TakeHandsTheLoadedLibraryOverAndDroppingFreesIt)
{
    ASSERT_EQ(::GetModuleHandleW(L"rsaenh.dll"), nullptr);
    {
        CLibraryPreload preload(L"rsaenh.dll");
        CLibraryHandle provider(preload.Take());
        ASSERT_TRUE(provider.IsLoaded());
        EXPECT_EQ(::GetModuleHandleW(L"rsaenh.dll"), provider.Get());
        EXPECT_EQ(preload.Take(), nullptr);
    }
    EXPECT_EQ(::GetModuleHandleW(L"rsaenh.dll"), nullptr);
    {
        CLibraryPreload untaken(L"rsaenh.dll");
    }
    EXPECT_EQ(::GetModuleHandleW(L"rsaenh.dll"), nullptr);
    CLibraryPreload missing(L"no-such-library-here.dll");
    EXPECT_EQ(missing.Take(), nullptr);
}

// A library of a system library's name ahead of the system folder on the search path (here in the
// search path's DLL folder; for the program, its own folder) is never the one loaded. The library
// is one this test program loads nowhere else.
TEST(LibraryPreload, LoadsTheLibraryFromTheSystemFolderOnly)
{
    const wchar_t* const pszName = L"dssenh.dll";
    ASSERT_EQ(::GetModuleHandleW(pszName), nullptr);
    mt_test::TempDir planted;
    ASSERT_TRUE(::CopyFileW((ProgramFolder() + L"SQLiteDB.dll").GetString(), planted.File(pszName).c_str(), FALSE));
    ASSERT_TRUE(::SetDllDirectoryW(planted.Path().c_str()));
    CLibraryPreload preload(pszName);
    CLibraryHandle provider(preload.Take());
    ::SetDllDirectoryW(nullptr);
    ASSERT_TRUE(provider.IsLoaded());
    wchar_t szSystem[MAX_PATH] = {};
    ASSERT_GT(::GetSystemDirectoryW(szSystem, MAX_PATH), 0u);
    EXPECT_EQ(0, ::lstrcmpiW(ModuleFileName(provider.Get()).GetString(), (std::wstring(szSystem) + L"\\" + pszName).c_str()))
        << mt_test::Narrow(ModuleFileName(provider.Get()).GetString());
}

}  // namespace
