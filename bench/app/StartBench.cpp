// Start to first paint: the program started as its visible instance ("MorvelTavrin.exe showui", from
// a copy of the program folder) against a minimal Win32 program with one window of the main window's
// size, alternated in one run under one wineserver, each ended before the next starts. First paint:
// the child's window is visible and its update region is empty (GetUpdateRect on the child's window
// from this process). Both run with unmanaged windows (no window manager on the test display).
// Prints both medians and their ratio.
//   bench_app_start [runs]      (default 10, after one warm-up run of each)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "TempDir.h"
#include "tests/app/ProgramCopy.h"
#include "bench/BenchResult.h"

namespace {

double NowMs()
{
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart * 1000.0 / freq.QuadPart;
}

struct FirstPaint
{
    double ms = -1;           // start to first paint; negative when it never came
    bool sawPending = false;  // the update region was seen non-empty before it emptied
};

HWND ShownWindowOf(DWORD pid)
{
    struct Search
    {
        DWORD pid;
        HWND found;
    } search{pid, nullptr};
    EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            DWORD owner = 0;
            GetWindowThreadProcessId(hWnd, &owner);
            RECT rc;
            if (owner == s->pid && IsWindowVisible(hWnd) && GetWindowRect(hWnd, &rc) && rc.right - rc.left >= 600 &&
                rc.bottom - rc.top >= 400)
            {
                s->found = hWnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

FirstPaint Measure(const std::wstring& exe, const std::wstring& arguments)
{
    FirstPaint out;
    DWORD pid = 0;
    double start = NowMs();
    HANDLE hProcess = mt_app::StartProgram(exe, arguments, &pid);
    if (!hProcess)
        return out;
    while (NowMs() - start < 30000)
    {
        HWND hWnd = ShownWindowOf(pid);
        if (hWnd)
        {
            if (!GetUpdateRect(hWnd, nullptr, FALSE))
            {
                out.ms = NowMs() - start;
                break;
            }
            out.sawPending = true;
        }
        Sleep(1);
    }
    TerminateProcess(hProcess, 0);
    WaitForSingleObject(hProcess, 10000);
    CloseHandle(hProcess);
    return out;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    int runs = argc > 1 ? _wtoi(argv[1]) : 10;
    if (runs < 1)
        runs = 10;
    mt_test::TempDir dir;
    if (!mt_app::CopyProgram(dir.Path()))
    {
        std::printf("cannot copy the program folder\n");
        return 1;
    }
    const std::wstring program = dir.Path() + L"MorvelTavrin.exe";
    const std::wstring minimal = mt_app::ModuleFolder() + L"bench_minimal_window.exe";

    // Both sides run with unmanaged windows: without a window manager, hiding a window that was shown
    // waits two seconds for one (see UnmanagedWindows), which no desktop pays.
    mt_app::UnmanagedWindows unmanaged({L"MorvelTavrin.exe", L"bench_minimal_window.exe"});
    std::vector<double> programMs, minimalMs;
    int pendingSeen = 0, measured = 0;
    for (int i = 0; i <= runs; ++i)
    {
        FirstPaint a = Measure(program, L"showui");
        mt_app::EndProcessesOf(program);
        FirstPaint b = Measure(minimal, L"");
        if (i == 0)
            continue;  // warm-up
        if (a.ms >= 0)
            programMs.push_back(a.ms);
        if (b.ms >= 0)
            minimalMs.push_back(b.ms);
        pendingSeen += a.sawPending + b.sawPending;
        measured += 2;
        std::printf("run %2d: MorvelTavrin showui %8.1f ms   minimal window %8.1f ms\n", i, a.ms, b.ms);
    }
    double p = Median(programMs), m = Median(minimalMs);
    std::printf("\nstart to first paint, median of %d runs each (after one warm-up):\n", runs);
    std::printf("  MorvelTavrin.exe showui : %8.1f ms (%zu runs painted)\n", p, programMs.size());
    std::printf("  minimal Win32 window    : %8.1f ms (%zu runs painted)\n", m, minimalMs.size());
    std::printf("  ratio                   : %8.2f (target <= 2.00)\n", m > 0 ? p / m : -1.0);
    bench::ResultAtMost("bench_app_start", "start to first paint / minimal window", m > 0 ? p / m : -1.0, 2.0);
    std::printf("  update region seen pending before it emptied in %d of %d runs (GetUpdateRect across processes)\n",
                pendingSeen, measured);
    return 0;
}
