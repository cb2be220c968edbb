// Click to painted and close to gone, for each dialog of the program that a click on its main
// window opens, against a bare dialog of the same size (bare_dialog.exe), taken in turns in one run.
// The program ("MorvelTavrin.exe showui" from a copy of the program folder) runs as a user runs
// it; both close their dialogs with a hide and a destruction. Clicks are posted to the window under
// them (move, press, release).
// A third side, shown for reference: the same bare dialog made the way the framework makes its
// windows ("bare_dialog.exe --framed"): what the window set-up alone costs under Wine.
// Painted: the dialog's window is visible, its update region is empty, and it answers a sent WM_NULL
// (its thread has returned from the paint). Gone: its window no longer exists.
// Aim per dialog and way: at most twice the bare dialog's median, and at most 0.5 s.
// The other dialogs the program ships open from no click here: the two unlock confirmations need the
// home-page protection driver (its switches stay disabled without it), the scan's cancel prompt a
// vulnerability scan still running (the demo scan ends within a second).
//   bench_dialogs [rounds]      (default 10, after one warm-up round)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "TempDir.h"
#include "bench/BenchTiming.h"
#include "bench/BenchResult.h"
#include "tests/app/ProgramCopy.h"

namespace {

const DWORD kBoundMs = 30000;

using bench::MedianOfTaken;
using bench::NowMs;

// Polls until the condition holds; false after the bound.
bool PollUntil(const std::function<bool()>& condition)
{
    for (double start = NowMs(); !condition(); Sleep(1))
        if (NowMs() - start > kBoundMs)
            return false;
    return true;
}

// A visible top-level window of the process that passes the test, or null.
HWND WindowOf(DWORD pid, const std::function<bool(HWND)>& test)
{
    struct Search
    {
        DWORD pid;
        const std::function<bool(HWND)>* test;
        HWND found;
    } search{pid, &test, nullptr};
    EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            DWORD owner = 0;
            GetWindowThreadProcessId(hWnd, &owner);
            if (owner == s->pid && IsWindowVisible(hWnd) && (*s->test)(hWnd))
            {
                s->found = hWnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

SIZE SizeOf(HWND hWnd)
{
    RECT rc = {};
    GetWindowRect(hWnd, &rc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

bool HasClass(HWND hWnd, const wchar_t* name)
{
    wchar_t cls[64] = {};
    GetClassNameW(hWnd, cls, 64);
    return wcscmp(cls, name) == 0;
}

bool Painted(HWND hWnd)
{
    if (!IsWindowVisible(hWnd) || GetUpdateRect(hWnd, nullptr, FALSE))
        return false;
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(hWnd, WM_NULL, 0, 0, SMTO_NORMAL, kBoundMs, &answer) != 0;
}

void PostClick(HWND hWnd, POINT pt)
{
    LPARAM at = MAKELPARAM(pt.x, pt.y);
    PostMessageW(hWnd, WM_MOUSEMOVE, 0, at);
    PostMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(hWnd, WM_LBUTTONUP, 0, at);
}

struct Timing
{
    double openMs = -1;   // click to painted
    double closeMs = -1;  // close click to gone
};

// Opens the dialog (`open` posts what opens it and returns when the click that does is about to be
// posted, or false), waits for it painted, closes it by its close button and waits for it gone.
Timing Measure(DWORD pid, SIZE size, const std::function<bool(double&)>& open)
{
    Timing t;
    double start = 0;
    if (!open(start))
        return t;
    HWND hDlg = nullptr;
    auto isDialog = [&](HWND hWnd) {
        SIZE s = SizeOf(hWnd);
        return s.cx == size.cx && s.cy == size.cy;
    };
    if (!PollUntil([&] { return (hDlg = WindowOf(pid, isDialog)) != nullptr && Painted(hDlg); }))
        return t;
    t.openMs = NowMs() - start;
    start = NowMs();
    PostClick(hDlg, POINT{size.cx - 32, 20});
    if (PollUntil([&] { return !IsWindow(hDlg); }))
        t.closeMs = NowMs() - start;
    return t;
}

// How a dialog is opened in the program: a click on the main window's client point, or, with a menu
// item set, a click on that point to open the menu and then on the item (0-based row of the menu's
// rows) once the menu has painted; the time runs from the click that opens the dialog.
struct DialogCase
{
    const char* name;
    SIZE size;
    POINT click;
    int menuRow;  // -1: no menu
};

// The home page's links "意见反馈" and "主页防护" at the foot of the page (the page starts at 160, 40),
// and the menu button with its item "关于".
const DialogCase kDialogs[] = {
    {"feedback dlg_fankui (home page link)", {420, 300}, {160 + 570, 40 + 560 - 31}, -1},
    {"home-page protection dlg_zhuyefanghu (home page link)", {520, 340}, {160 + 390, 40 + 560 - 31}, -1},
    {"about dlg_guanyu (menu item)", {360, 220}, {900 - 62, 20}, 3},
};
constexpr int kMenuRowHeight = 30;

bool OpenInProgram(DWORD pid, HWND hMain, const DialogCase& c, double& start)
{
    if (c.menuRow < 0)
    {
        start = NowMs();
        PostClick(hMain, c.click);
        return true;
    }
    PostClick(hMain, c.click);
    HWND hMenu = nullptr;
    if (!PollUntil([&] {
            return (hMenu = WindowOf(pid, [](HWND h) { return HasClass(h, L"DuiPopupWnd"); })) != nullptr &&
                   Painted(hMenu);
        }))
        return false;
    start = NowMs();
    PostClick(hMenu, POINT{SizeOf(hMenu).cx / 2, c.menuRow * kMenuRowHeight + kMenuRowHeight / 2});
    return true;
}

bool OpenInBare(HWND hOwner, int slot, double& start)
{
    start = NowMs();
    PostClick(hOwner, POINT{20 + 40 * slot, 50});
    return true;
}

// The main window has painted everything the last dialog uncovered.
bool Settled(HWND hMain)
{
    return PollUntil([&] { return Painted(hMain); });
}

struct Row
{
    std::vector<double> programOpen, programClose, bareOpen, bareClose, framedOpen, framedClose;
};

void Report(const DialogCase& c, const Row& row)
{
    struct Way
    {
        const char* what;
        const std::vector<double>* program;
        const std::vector<double>* bare;
    } ways[] = {{"click to painted", &row.programOpen, &row.bareOpen},
                {"close to gone", &row.programClose, &row.bareClose}};
    for (const Way& way : ways)
    {
        double program = MedianOfTaken(*way.program), bare = MedianOfTaken(*way.bare);
        double ratio = program >= 0 && bare > 0 ? program / bare : -1;
        char compares[256];
        std::snprintf(compares, sizeof compares, "%s: %s %.1f ms against a bare dialog %.1f ms", c.name, way.what,
                      program, bare);
        bench::Result("bench_dialogs", compares, ratio, "<= 2, <= 500 ms",
                      ratio >= 0 && ratio <= 2 && program <= 500);
    }
    double framed = MedianOfTaken(row.framedOpen), bare = MedianOfTaken(row.bareOpen);
    char compares[256];
    std::snprintf(compares, sizeof compares,
                  "%s: the same size made as the framework makes its windows, click to painted %.1f ms against a "
                  "bare dialog %.1f ms",
                  c.name, framed, bare);
    bench::ResultInfo("bench_dialogs", compares, framed >= 0 && bare > 0 ? framed / bare : -1);
}

std::wstring SizesArgument()
{
    std::wstring out;
    for (const DialogCase& c : kDialogs)
        out += (out.empty() ? L"" : L" ") + std::to_wstring(c.size.cx) + L"x" + std::to_wstring(c.size.cy);
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    int rounds = argc > 1 ? _wtoi(argv[1]) : 10;
    if (rounds < 1)
        rounds = 10;
    mt_test::TempDir dir;
    if (!mt_app::CopyProgram(dir.Path()))
    {
        std::printf("cannot copy the program folder\n");
        return 1;
    }
    const std::wstring exe = dir.Path() + L"MorvelTavrin.exe";
    const std::wstring bareExe = mt_app::ModuleFolder() + L"bare_dialog.exe";
    mt_app::ProcessesEndedOnExit programEnds(exe);
    // The bare and the framed side both.
    mt_app::ProcessesEndedOnExit bareEnds(bareExe);

    DWORD pid = 0, barePid = 0, framedPid = 0;
    HANDLE hProgram = mt_app::StartProgram(exe, L"showui", &pid);
    HANDLE hBare = mt_app::StartProgram(bareExe, SizesArgument(), &barePid);
    HANDLE hFramed = mt_app::StartProgram(bareExe, L"--framed " + SizesArgument(), &framedPid);
    if (!hProgram || !hBare || !hFramed)
    {
        std::printf("cannot start the program or the bare dialogs\n");
        return 1;
    }
    CloseHandle(hProgram);
    CloseHandle(hBare);
    CloseHandle(hFramed);
    HWND hMain = nullptr, hBareOwner = nullptr, hFramedOwner = nullptr;
    bool up = PollUntil([&] {
        hMain = WindowOf(pid, [](HWND h) { return SizeOf(h).cx == 900 && SizeOf(h).cy == 600; });
        hBareOwner = WindowOf(barePid, [](HWND h) { return HasClass(h, L"BareDialogOwner"); });
        hFramedOwner = WindowOf(framedPid, [](HWND h) { return HasClass(h, L"FramedDialogOwner"); });
        return hMain && hBareOwner && hFramedOwner && Painted(hMain) && Painted(hBareOwner) && Painted(hFramedOwner);
    });
    if (!up)
    {
        std::printf("the program's main window or the bare dialog's owner did not show\n");
        return 1;
    }

    constexpr int kCases = sizeof(kDialogs) / sizeof(kDialogs[0]);
    std::vector<Row> rows(kCases);
    for (int round = 0; round <= rounds; ++round)
    {
        for (int i = 0; i < kCases; ++i)
        {
            const DialogCase& c = kDialogs[i];
            Timing program, bare, framed;
            // The sides take turns at going first.
            for (int turn = 0; turn < 3; ++turn)
            {
                switch ((turn + round) % 3)
                {
                case 0:
                    program = Measure(pid, c.size, [&](double& start) { return OpenInProgram(pid, hMain, c, start); });
                    Settled(hMain);
                    break;
                case 1:
                    bare = Measure(barePid, c.size, [&](double& start) { return OpenInBare(hBareOwner, i, start); });
                    Settled(hBareOwner);
                    break;
                default:
                    framed =
                        Measure(framedPid, c.size, [&](double& start) { return OpenInBare(hFramedOwner, i, start); });
                    Settled(hFramedOwner);
                    break;
                }
            }
            std::printf("round %d %-50s program %8.1f / %8.1f ms   bare %8.1f / %8.1f ms   framed %8.1f / %8.1f ms\n",
                        round, c.name, program.openMs, program.closeMs, bare.openMs, bare.closeMs, framed.openMs,
                        framed.closeMs);
            if (round == 0)
                continue;  // warm-up
            rows[i].programOpen.push_back(program.openMs);
            rows[i].programClose.push_back(program.closeMs);
            rows[i].bareOpen.push_back(bare.openMs);
            rows[i].bareClose.push_back(bare.closeMs);
            rows[i].framedOpen.push_back(framed.openMs);
            rows[i].framedClose.push_back(framed.closeMs);
        }
    }
    std::printf("\nmedians over %d rounds (open / close):\n", rounds);
    for (int i = 0; i < kCases; ++i)
        std::printf("  %-50s program %8.1f / %8.1f ms   bare %8.1f / %8.1f ms   framed %8.1f / %8.1f ms\n",
                    kDialogs[i].name, MedianOfTaken(rows[i].programOpen), MedianOfTaken(rows[i].programClose),
                    MedianOfTaken(rows[i].bareOpen), MedianOfTaken(rows[i].bareClose), MedianOfTaken(rows[i].framedOpen),
                    MedianOfTaken(rows[i].framedClose));
    std::fflush(stdout);
    for (int i = 0; i < kCases; ++i)
        Report(kDialogs[i], rows[i]);
    return 0;
}
