// Start to first paint: the program started as its visible instance ("MorvelTavrin.exe showui", from
// a copy of the program folder) against a minimal Win32 program with one window of the main window's
// size, alternated in one run under one wineserver, each ended before the next starts. First paint:
// the child's window is visible, its update region is empty (GetUpdateRect on the child's window
// from this process; it empties when the paint begins) and the window then answers a sent WM_NULL,
// which its thread takes only once the paint handler has returned: what a user waits for is the
// painted window, not the start of its paint.
// Prints both medians and their ratio, and where the program's start goes: the program stamps each
// stage of its start into a section shared with this benchmark (interfaces/StartTrace.h), and a
// bare program that only stamps its entry gives the floor of any process start.
//   bench_app_start [runs]      (default 10, after one warm-up run of each)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "TempDir.h"
#include "bench/BenchTiming.h"
#include "bench/BenchResult.h"
#include "interfaces/StartTrace.h"
#include "tests/app/ProgramCopy.h"

namespace {

using bench::MedianOfTaken;
using bench::NowMs;
using bench::StampMs;

struct FirstPaint
{
    double ms = -1;                   // start to first paint done; negative when it never came
    double beginMs = -1;              // start to the update region emptying (the paint begun)
    bool sawPending = false;          // the update region was seen non-empty before it emptied
    double stages[kStartStageCount];  // start to each stamped stage; negative when not stamped

    FirstPaint() { std::fill(std::begin(stages), std::end(stages), -1.0); }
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
                out.beginMs = NowMs() - start;
                DWORD_PTR answer = 0;
                if (SendMessageTimeoutW(hWnd, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &answer))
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

// One program's runs: start to first paint, and each span of its start (a run that lacks either
// end of a span leaves it out of that span's median).
struct ProgramRuns
{
    std::wstring exe;
    std::vector<double> paintMs;
    std::vector<std::vector<double>> spanMs;
};

const char* const kSpans[] = {
    "process start to entry, bare program (system DLLs only)",
    "load-time imports and static construction",
    "framework: GDI+, resource index, skin tables, log",
    "tray start armed (it runs after the first paint)",
    "engine clients created",
    "main dialog object",
    "notification dialog",
    "main window: dialog file, controls, shown",
    "page handlers created and initialised",
    "start command",
    "window shown, first paint begun",
    "first paint drawn (until the window answers)",
};
constexpr int kSpanCount = sizeof(kSpans) / sizeof(kSpans[0]);
static_assert(kSpanCount == kStartStageCount + 3, "a span before each stage, the floor and the paint's two");

double Span(double from, double to) { return from >= 0 && to >= 0 ? to - from : -1; }

void AddRun(ProgramRuns& runs, const FirstPaint& a, double bareEntry)
{
    runs.spanMs.resize(kSpanCount);
    runs.spanMs[0].push_back(bareEntry);
    runs.spanMs[1].push_back(Span(bareEntry, a.stages[kStartEntry]));
    for (int stage = kStartEntry; stage + 1 < kStartStageCount; ++stage)
        runs.spanMs[2 + stage].push_back(Span(a.stages[stage], a.stages[stage + 1]));
    runs.spanMs[2 + kStartCommandRun].push_back(Span(a.stages[kStartCommandRun], a.beginMs));
    runs.spanMs[3 + kStartCommandRun].push_back(Span(a.beginMs, a.ms));
    runs.paintMs.push_back(a.ms);
}

void PrintMs(double ms)
{
    if (ms < 0)
        std::printf("       -   ");
    else
        std::printf(" %8.1f ms", ms);
}

void PrintSplit(const std::vector<const ProgramRuns*>& sides)
{
    for (int i = 0; i < kSpanCount; ++i)
    {
        std::printf("  %-58s", kSpans[i]);
        for (const ProgramRuns* side : sides)
            PrintMs(side->spanMs.empty() ? -1 : MedianOfTaken(side->spanMs[i]));
        std::printf("\n");
    }
}

}  // namespace

// A second program folder, when given, is run in the same way right after this build's program,
// so two builds compare side by side in one run.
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
    ProgramRuns program{dir.Path() + L"MorvelTavrin.exe", {}, {}};
    ProgramRuns other;
    if (argc > 2)
    {
        other.exe = argv[2];
        if (!other.exe.empty() && other.exe.back() != L'\\')
            other.exe += L'\\';
        other.exe += L"MorvelTavrin.exe";
    }
    const std::wstring minimal = mt_app::ModuleFolder() + L"bench_minimal_window.exe";
    const std::wstring bare = mt_app::ModuleFolder() + L"bench_bare_entry.exe";
    TraceSection trace;

    std::vector<double> minimalMs, minimalBeginMs, programBeginMs;
    int pendingSeen = 0, measured = 0;
    for (int i = 0; i <= runs; ++i)
    {
        // The two builds take turns at going first, so neither gains from its place in the run.
        FirstPaint a, o;
        for (int turn = 0; turn < 2; ++turn)
        {
            bool bOther = (turn == 1) != (i % 2 == 1);
            if (bOther && other.exe.empty())
                continue;
            const std::wstring& exe = bOther ? other.exe : program.exe;
            (bOther ? o : a) = Measure(trace, exe, L"showui");
            mt_app::EndProcessesOf(exe);
        }
        FirstPaint b = Measure(trace, minimal, L"");
        double bareEntry = MeasureEntry(trace, bare);
        if (i == 0)
            continue;  // warm-up
        AddRun(program, a, bareEntry);
        if (!other.exe.empty())
            AddRun(other, o, bareEntry);
        minimalMs.push_back(b.ms);
        minimalBeginMs.push_back(b.beginMs);
        programBeginMs.push_back(a.beginMs);
        pendingSeen += a.sawPending + b.sawPending;
        measured += 2;
        std::printf("run %2d: MorvelTavrin showui %8.1f ms   minimal window %8.1f ms", i, a.ms, b.ms);
        if (!other.exe.empty())
            std::printf("   other build %8.1f ms", o.ms);
        std::printf("\n");
    }
    double p = MedianOfTaken(program.paintMs), m = MedianOfTaken(minimalMs);
    std::printf("\nstart to first paint, median of %d runs each (after one warm-up):\n", runs);
    std::printf("  MorvelTavrin.exe showui : %8.1f ms\n", p);
    std::printf("  minimal Win32 window    : %8.1f ms\n", m);
    std::printf("  ratio                   : %8.2f (target <= 2.00)\n", m > 0 ? p / m : -1.0);
    double pb = MedianOfTaken(programBeginMs), mb = MedianOfTaken(minimalBeginMs);
    std::printf("  to the paint begun only  : %8.1f ms against %.1f ms, ratio %.2f (for reference)\n", pb, mb,
                mb > 0 ? pb / mb : -1.0);
    if (!other.exe.empty())
    {
        double q = MedianOfTaken(other.paintMs);
        std::printf("  other build %ls: %8.1f ms, ratio %.2f\n", other.exe.c_str(), q, m > 0 ? q / m : -1.0);
    }
    bench::ResultAtMost("bench_app_start", "start to first paint / minimal window", m > 0 ? p / m : -1.0, 2.0);
    std::printf("\nwhere the program's start goes, median of each span over the runs%s:\n",
                other.exe.empty() ? "" : " (this build, other build)");
    std::vector<const ProgramRuns*> sides = {&program};
    if (!other.exe.empty())
        sides.push_back(&other);
    PrintSplit(sides);
    std::printf("  update region seen pending before it emptied in %d of %d runs (GetUpdateRect across processes)\n",
                pendingSeen, measured);
    return 0;
}
