// Start to first paint: the program started as its visible instance ("MorvelTavrin.exe showui", from
// a copy of the program folder) against a minimal Win32 program with one window of the main window's
// size, alternated in one run under one wineserver, each ended before the next starts. First paint:
// the child's window is visible and its update region is empty (GetUpdateRect on the child's window
// from this process). Both run with unmanaged windows (no window manager on the test display).
// Prints both medians and their ratio, and where the program's start goes: the program stamps each
// stage of its start into a section shared with this benchmark (interfaces/StartTrace.h), and a
// bare program that only stamps its entry gives the floor of any process start.
//   bench_app_start [runs]      (default 10, after one warm-up run of each)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "TempDir.h"
#include "bench/BenchResult.h"
#include "interfaces/StartTrace.h"
#include "tests/app/ProgramCopy.h"

namespace {

double StampMs(LONGLONG stamp)
{
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    return stamp * 1000.0 / freq.QuadPart;
}

double NowMs()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return StampMs(t.QuadPart);
}

struct FirstPaint
{
    double ms = -1;                   // start to first paint; negative when it never came
    bool sawPending = false;          // the update region was seen non-empty before it emptied
    double stages[kStartStageCount];  // start to each stamped stage; negative when not stamped
};

// The section the started programs stamp into, named to them through the environment, which they
// inherit from this process.
class TraceSection
{
public:
    TraceSection()
    {
        wchar_t name[64];
        wsprintfW(name, L"MorvelTavrinStartTrace-%lu", GetCurrentProcessId());
        m_hMapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(StartTraceRecord),
                                        name);
        if (m_hMapping)
            m_pRecord = static_cast<StartTraceRecord*>(
                MapViewOfFile(m_hMapping, FILE_MAP_WRITE, 0, 0, sizeof(StartTraceRecord)));
        if (m_pRecord)
            SetEnvironmentVariableW(MT_START_TRACE_VARIABLE, name);
    }
    ~TraceSection()
    {
        SetEnvironmentVariableW(MT_START_TRACE_VARIABLE, nullptr);
        if (m_pRecord)
            UnmapViewOfFile(m_pRecord);
        if (m_hMapping)
            CloseHandle(m_hMapping);
    }
    TraceSection(const TraceSection&) = delete;
    TraceSection& operator=(const TraceSection&) = delete;

    void Clear()
    {
        if (m_pRecord)
            ZeroMemory(m_pRecord, sizeof(*m_pRecord));
    }
    LONGLONG Stamp(int stage) const { return m_pRecord ? m_pRecord->stamps[stage] : 0; }

private:
    HANDLE m_hMapping = nullptr;
    StartTraceRecord* m_pRecord = nullptr;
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

void ReadStages(const TraceSection& trace, double start, FirstPaint& out)
{
    for (int i = 0; i < kStartStageCount; ++i)
    {
        LONGLONG stamp = trace.Stamp(i);
        out.stages[i] = stamp ? StampMs(stamp) - start : -1;
    }
}

FirstPaint Measure(TraceSection& trace, const std::wstring& exe, const std::wstring& arguments)
{
    FirstPaint out;
    DWORD pid = 0;
    trace.Clear();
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
    ReadStages(trace, start, out);
    TerminateProcess(hProcess, 0);
    WaitForSingleObject(hProcess, 10000);
    CloseHandle(hProcess);
    return out;
}

// Start to the entry of a program that ends right after it.
double MeasureEntry(TraceSection& trace, const std::wstring& exe)
{
    trace.Clear();
    double start = NowMs();
    HANDLE hProcess = mt_app::StartProgram(exe, L"");
    if (!hProcess)
        return -1;
    if (WaitForSingleObject(hProcess, 30000) != WAIT_OBJECT_0)
        TerminateProcess(hProcess, 0);
    CloseHandle(hProcess);
    LONGLONG stamp = trace.Stamp(kStartEntry);
    return stamp ? StampMs(stamp) - start : -1;
}

double Median(std::vector<double> v)
{
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One row of the split: the median over the runs of the time from one point to the next, each run
// taken on its own (a run that lacks either point is left out).
struct SplitRow
{
    const char* what;
    std::vector<double> ms;
};

void AddSpan(SplitRow& row, double from, double to)
{
    row.ms.push_back(from >= 0 && to >= 0 ? to - from : -1);
}

void PrintSplit(const std::vector<SplitRow>& rows)
{
    for (const SplitRow& row : rows)
    {
        double m = Median(row.ms);
        if (m < 0)
            std::printf("  %-58s       -\n", row.what);
        else
            std::printf("  %-58s %8.1f ms\n", row.what, m);
    }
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
    const std::wstring bare = mt_app::ModuleFolder() + L"bench_bare_entry.exe";
    TraceSection trace;

    // Both sides run with unmanaged windows: without a window manager, hiding a window that was shown
    // waits two seconds for one (see UnmanagedWindows), which no desktop pays.
    mt_app::UnmanagedWindows unmanaged({L"MorvelTavrin.exe", L"bench_minimal_window.exe"});
    std::vector<double> programMs, minimalMs;
    std::vector<SplitRow> split = {
        {"process start to entry, bare program (system DLLs only)", {}},
        {"load-time imports and static construction", {}},
        {"framework: GDI+, resource index, skin tables, log", {}},
        {"tray program started, engine clients created", {}},
        {"main dialog object", {}},
        {"notification dialog", {}},
        {"main window: dialog file and controls", {}},
        {"page handlers created and initialised", {}},
        {"start command", {}},
        {"window shown and first paint", {}},
    };
    int pendingSeen = 0, measured = 0;
    for (int i = 0; i <= runs; ++i)
    {
        FirstPaint a = Measure(trace, program, L"showui");
        mt_app::EndProcessesOf(program);
        FirstPaint b = Measure(trace, minimal, L"");
        double bareEntry = MeasureEntry(trace, bare);
        if (i == 0)
            continue;  // warm-up
        split[0].ms.push_back(bareEntry);
        AddSpan(split[1], bareEntry, a.stages[kStartEntry]);
        for (int stage = kStartEntry; stage + 1 < kStartStageCount; ++stage)
            AddSpan(split[2 + stage], a.stages[stage], a.stages[stage + 1]);
        AddSpan(split[2 + kStartCommandRun], a.stages[kStartCommandRun], a.ms);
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
    std::printf("\nwhere the program's start goes, median of each span over the runs:\n");
    PrintSplit(split);
    std::printf("  update region seen pending before it emptied in %d of %d runs (GetUpdateRect across processes)\n",
                pendingSeen, measured);
    return 0;
}
