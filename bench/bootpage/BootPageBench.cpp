// Boot page listing cost against the bare listing of our optimiser library, over one fixture seeded
// in the prefix (300 Run values over 30 program copies, 30 scheduled tasks, 30 services), taken in
// turns, five rounds each:
//   (a) the run engine's Enum with a counting callback, to its end;
//   (b) the main window's first visit of the boot page (g_pBootRun's scan) until request 22 has been
//       handled, the three grids show their rows with icons and no repaint is pending, on a fresh
//       page (cold picture cache); the window thread's paints (count, time), its time taking
//       messages (the engine's requests are handled in there) and waiting are printed beside it;
//   (c) two refills by the enabled-items filter on that page, with the pictures decoded meanwhile.
// Prints both sides, the medians, the ratio b / a (aim: at most 3.0) and the decodes of c (aim: 0),
// and for b the window thread's time inside the first visit's call and inside each request code.
// Everything seeded is removed again. Run under Wine with a display:
//   WINEPREFIX=... DISPLAY=... wine64 bench_bootpage.exe
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "PrefixFixtures.h"
#include "app/DuiHandlerMain.h"
#include "shell/OptimiserClients.h"
#include "shell/ShellGlobals.h"
#include "face/source/DuiHandlerKaijijiashu.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "interfaces/WorkerMessage.h"
#include "pagecontrols/DuiGridCtrlMorvel.h"
#include "pagecontrols/DuiTabCtrlMorvel.h"
#include "pagecontrols/PageControlFactories.h"
#include "platform/HandleOwners.h"
#include "youhuajiashu/ComScope.h"
#include "youhuajiashu/RunOptLoader.h"
#include "youhuajiashu/RunItemIcon.h"
#include "bench/BenchTiming.h"
#include "bench/BenchResult.h"

namespace {

const int kRounds = 5;
const int kPrograms = 30;
const int kRunValues = 300;
const int kTasks = 30;
const int kServices = 30;

using bench::NowMs;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void PumpFor(DWORD ms)
{
    for (DWORD start = GetTickCount(); GetTickCount() - start < ms;)
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// Where the window thread's time goes while b lists: paints, the other posted messages, taking
// messages (the engine's requests are sent messages, handled inside PeekMessage) and waiting.
struct PumpTimes
{
    int paints = 0;
    double paintMs = 0;
    double peekMs = 0;
    double waitMs = 0;
};
PumpTimes g_pump;

// The worker requests the main window handled while b listed, by code: timed where the window takes
// them, by wrapping its procedure. Message hooks would see the same, but under Wine every hooked
// message goes through the server on top of its own round trip, a cost the program never pays.
struct RequestTimes
{
    static const int kCodes = 64;
    int count[kCodes] = {};
    double ms[kCodes] = {};
};
RequestTimes g_requests;
WNDPROC g_pfnMainProc = nullptr;
int g_nDepth = 0;
int g_nCode = 0;
double g_requestStart = 0;

LRESULT CALLBACK TimedMainProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg != WM_WORKER_REQUEST)
        return CallWindowProcW(g_pfnMainProc, hWnd, uMsg, wParam, lParam);
    if (g_nDepth++ == 0)
    {
        g_nCode = static_cast<int>(wParam) & (RequestTimes::kCodes - 1);
        ++g_requests.count[g_nCode];
        g_requestStart = NowMs();
    }
    LRESULT result = CallWindowProcW(g_pfnMainProc, hWnd, uMsg, wParam, lParam);
    if (--g_nDepth == 0)
        g_requests.ms[g_nCode] += NowMs() - g_requestStart;
    return result;
}

// The wrapper of one listing, taken off again when it ends while it is still the outermost procedure.
class RequestTimer
{
public:
    explicit RequestTimer(HWND hMain) : m_hWnd(hMain)
    {
        g_requests = RequestTimes();
        g_nDepth = 0;
        g_pfnMainProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(hMain, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TimedMainProc)));
    }
    ~RequestTimer()
    {
        if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) == &TimedMainProc)
            SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_pfnMainProc));
    }
    RequestTimer(const RequestTimer&) = delete;
    RequestTimer& operator=(const RequestTimer&) = delete;

private:
    HWND m_hWnd;
};

bool PumpUntil(bool (*done)(void*), void* context, DWORD timeoutMs)
{
    for (DWORD start = GetTickCount(); !done(context);)
    {
        if (GetTickCount() - start > timeoutMs)
            return false;
        MSG msg;
        for (;;)
        {
            double t0 = NowMs();
            BOOL bGot = PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
            g_pump.peekMs += NowMs() - t0;
            if (!bGot)
                break;
            t0 = NowMs();
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            if (msg.message == WM_PAINT)
            {
                ++g_pump.paints;
                g_pump.paintMs += NowMs() - t0;
            }
        }
        double t0 = NowMs();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        g_pump.waitMs += NowMs() - t0;
    }
    return true;
}

class Counter : public IEnumRunCallBack
{
public:
    Counter() : ended(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Counter() { CloseHandle(ended); }
    int OnRunItem(const RunItemRecord* item) override
    {
        // The page lists startup items, tasks and services that are not skipped.
        const int kind = item->n[RunItemRecord::kKind];
        if (!item->n[RunItemRecord::kSkip] && kind >= kRunKindStartup && kind <= kRunKindService)
            InterlockedIncrement(&listed);
        return InterlockedIncrement(&items), 1;
    }
    void OnEnumStart(int) override {}
    void OnScanEnd() override { SetEvent(ended); }
    void OnRestoreEnd() override {}
    void OnEnumProgress(int, int, int) override {}
    LONG items = 0;
    LONG listed = 0;
    HANDLE ended;
};

struct Fixture
{
    std::vector<std::unique_ptr<ProgramFileSeed>> programs;
    std::vector<std::unique_ptr<RunValueSeed>> runs;
    std::vector<std::unique_ptr<TaskSeed>> tasks;
    std::vector<std::unique_ptr<ServiceSeed>> services;
    std::vector<CString> icons;

    explicit Fixture(const CString& bin)
    {
        for (int i = 0; i < kPrograms; ++i)
        {
            CString path;
            path.Format(L"%sbootpage bench\\prog%02d.exe", bin.GetString(), i);
            programs.emplace_back(new ProgramFileSeed(path));
            CString icon;
            icon.Format(L"%sDARuvuRA\\skins\\ExeIcon\\prog%02d.ico", bin.GetString(), i);
            icons.push_back(icon);
        }
        for (int i = 0; i < kRunValues; ++i)
        {
            CString name;
            name.Format(L"BpBench%03d", i);
            runs.emplace_back(new RunValueSeed(HKEY_CURRENT_USER, 0, name, L"\"" + programs[i % kPrograms]->path + L"\" /b"));
        }
        for (int i = 0; i < kTasks; ++i)
        {
            CString name;
            name.Format(L"BpBenchTask%02d", i);
            tasks.emplace_back(new TaskSeed(name, ExecTaskXml(programs[i]->path, L"/t")));
        }
        for (int i = 0; i < kServices; ++i)
        {
            CString name, display;
            name.Format(L"BpBenchSvc%02d", i);
            display.Format(L"BpBench Service %02d", i);
            services.emplace_back(
                new ServiceSeed(name, display, L"\"" + programs[i]->path + L"\" -s", SERVICE_AUTO_START));
        }
    }
    ~Fixture()
    {
        services.clear();
        tasks.clear();
        runs.clear();
        programs.clear();
        for (const CString& icon : icons)
            DeleteFileW(icon);
    }
};

// (a)
double BareEnum(IRunOptEng* engine, LONG& items, LONG& listed)
{
    Counter counter;
    double t0 = NowMs();
    engine->Enum(0, &counter);
    WaitForSingleObject(counter.ended, INFINITE);
    double t = NowMs() - t0;
    items = counter.items;
    listed = counter.listed;
    return t;
}

struct PageRound
{
    double listMs = 0;
    double firstMs = 0;  // until the first row
    double visitMs = 0;  // inside the first visit's own call (the scan's start)
    PumpTimes pump;      // of the window thread while it listed
    RequestTimes requests;
    double refillMs = 0;
    int refillDecodes = -1;
    int rows = 0;
    bool complete = false;
    int gridRenders = 0;     // whole renders of the three grids' caches while b listed
    int gridRowRenders = 0;  // paints that drew only changed rows into the kept caches
};

struct ListWatch
{
    CDuiHandlerKaijijiashu* page;
    CDuiGridCtrlMorvel* grids[3];
    int expected;
};

int RowsWithIcons(const ListWatch& w)
{
    int n = 0;
    for (CDuiGridCtrlMorvel* g : w.grids)
        for (int i = 0; g && i < g->GetRowCount(); ++i)
            n += g->GetRow(i)->image ? 1 : 0;
    return n;
}

bool ListShown(void* p)
{
    auto* w = static_cast<ListWatch*>(p);
    return w->page->IsListComplete() && RowsWithIcons(*w) >= w->expected;
}

// (b) and (c), on a fresh main window, pages and boot client.
PageRound PageListing(int expected)
{
    PageRound round;
    StopAndFreeOptimiserClients();
    ClearStartupFlags();
    CreateOptimiserClients();
    new DuiSystem(GetModuleHandleW(nullptr), 0, L"res:138", 11160, 102, L"");
    DuiSystem* pSystem = DuiSystem::Instance();
    RegisterPageControlFactories(*pSystem);
    CDlgBase* pDlg = pSystem->CreateDialogFromXml(L"dlg_main", nullptr, CString(), TRUE, 0, TRUE);
    auto* pMain = new CDuiHandlerMain();
    pMain->SetDialog(pDlg);
    pMain->SetStartCommand(L"showui");
    pSystem->RegisterHandler(pDlg, pMain, CString(), FALSE);
    pDlg->Create();
    ShowWindow(pDlg->GetSafeHwnd(), SW_SHOW);
    PumpFor(300);

    ListWatch watch;
    watch.page = dynamic_cast<CDuiHandlerKaijijiashu*>(pDlg->FindControl(L"tab.kaijijiashu")->GetDuiHandler());
    for (int i = 0; i < 3; ++i)
        watch.grids[i] =
            dynamic_cast<CDuiGridCtrlMorvel*>(pDlg->FindControl(CDuiHandlerKaijijiashu::kKindGrids[i].pszGrid));
    watch.expected = expected;
    auto* pBar = dynamic_cast<CDuiTabCtrlMorvel*>(pDlg->FindControl(L"tabctrl.vertical"));

    g_pump = PumpTimes();
    std::unique_ptr<RequestTimer> timer(new RequestTimer(pDlg->GetSafeHwnd()));
    double t0 = NowMs();
    // The first visit starts g_pBootRun's scan.
    pBar->SelectTab(6);
    round.visitMs = NowMs() - t0;
    PumpUntil([](void* p) -> bool { return static_cast<ListWatch*>(p)->page->Store().Count() > 0; }, &watch, 120000);
    round.firstMs = NowMs() - t0;
    round.complete = PumpUntil(&ListShown, &watch, 120000);
    // Shown means painted too: repaints the window still holds back for their frame count in b.
    PumpUntil([](void* p) -> bool { return !static_cast<CDlgBase*>(p)->IsPaintPending(); }, pDlg, 5000);
    round.listMs = NowMs() - t0;
    timer.reset();
    round.rows = RowsWithIcons(watch);
    round.pump = g_pump;
    round.requests = g_requests;
    for (CDuiGridCtrlMorvel* g : watch.grids)
    {
        round.gridRenders += g ? g->GetRenderCount() : 0;
        round.gridRowRenders += g ? g->GetRowRenderCount() : 0;
    }

    int decodes = watch.page->Pictures().GetDecodeCount();
    t0 = NowMs();
    for (BOOL bOnlyEnabled : {TRUE, FALSE})
    {
        watch.page->ApplyEnabledFilter(bOnlyEnabled);
        UpdateWindow(pDlg->GetSafeHwnd());
    }
    round.refillMs = NowMs() - t0;
    round.refillDecodes = watch.page->Pictures().GetDecodeCount() - decodes;

    DuiSystem::ReleaseInstance();
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
    {
    }
    return round;
}

// The floor of b set by the design: every item is one request sent from the engine's thread to the
// window thread and waited for. n requests to a window that does nothing with them.
double RequestRoundTrips(int n)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"bench_bootpage_sink";
    RegisterClassW(&wc);
    HWND hWnd = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    struct Args
    {
        HWND hWnd;
        int n;
        volatile LONG done;
    } args = {hWnd, n, 0};
    double t0 = NowMs();
    HANDLE hThread = CreateThread(
        nullptr, 0, [](LPVOID p) -> DWORD {
            auto* a = static_cast<Args*>(p);
            for (int i = 0; i < a->n; ++i)
                SendMessageW(a->hWnd, WM_WORKER_REQUEST, 0, 0);
            InterlockedExchange(&a->done, 1);
            return 0;
        },
        &args, 0, nullptr);
    PumpUntil([](void* p) -> bool { return static_cast<Args*>(p)->done != 0; }, &args, 60000);
    double t = NowMs() - t0;
    WaitForSingleObject(hThread, INFINITE);
    CloseHandle(hThread);
    DestroyWindow(hWnd);
    return t;
}

}  // namespace

int wmain()
{
    ComScope com;
    const CString bin = DuiSystem::GetModuleFolder(nullptr);
    std::printf("seeding %d Run values over %d programs, %d tasks, %d services...\n", kRunValues, kPrograms, kTasks,
                kServices);
    Fixture fixture(bin);
    CRunOptLoader* loader = GetRunOptLoader(CString());
    IRunOptEng* engine = loader->GetRunEngine();
    if (!engine)
    {
        std::printf("no run engine (MVOptimize.dll missing)\n");
        return 1;
    }
    LONG items = 0, listed = 0;
    BareEnum(engine, items, listed);  // warm the file cache of both sides alike
    {
        // What b does besides the listing: the client's three counts before it, one icon per program
        // (with the icon library held, as the client holds it through a scan).
        // Each count on an engine of its own: a count is kept until what it counted may have changed.
        double kindMs[3] = {};
        for (int kind = kRunKindStartup; kind <= kRunKindService; ++kind)
        {
            IRunOptEng* fresh = loader->GetRunEngine();
            double t = NowMs();
            fresh->GetCount(kind);
            kindMs[kind - kRunKindStartup] = NowMs() - t;
            loader->FreeRunEngine(fresh);
        }
        double t0 = NowMs();
        for (int kind = kRunKindStartup; kind <= kRunKindService; ++kind)
            engine->GetCount(kind);
        double counts = NowMs() - t0;
        std::printf("counts on fresh engines: startup %.1f ms, tasks %.1f ms, services %.1f ms\n", kindMs[0], kindMs[1],
                    kindMs[2]);
        t0 = NowMs();
        {
            CLibraryHandle iconLibrary(LoadIconLibrary());
            for (int i = 0; i < kPrograms; ++i)
                ExtractRunItemIcon(fixture.programs[i]->path);
        }
        double icons = NowMs() - t0;
        std::printf("parts of b: GetCount x3 %.1f ms, %d icons written %.1f ms, %ld requests sent and handled %.1f ms\n",
                    counts, kPrograms, icons, items, RequestRoundTrips(static_cast<int>(items)));
    }
    std::vector<double> a, b, c;
    int maxDecodes = 0;
    bool allShown = true;
    std::printf("%-6s %10s %10s %10s %8s %10s %10s %10s %10s %12s %8s\n", "round", "a enum ms", "b page ms",
                "b 1st row", "b paints", "paint ms", "take ms", "wait ms", "rows", "grid all/row", "c ms");
    for (int round = 0; round < kRounds; ++round)
    {
        double ta = BareEnum(engine, items, listed);
        PageRound pr = PageListing(static_cast<int>(listed));
        a.push_back(ta);
        b.push_back(pr.listMs);
        c.push_back(pr.refillMs);
        maxDecodes = std::max(maxDecodes, pr.refillDecodes);
        allShown = allShown && pr.complete && pr.rows == listed;
        std::printf("%-6d %10.1f %10.1f %10.1f %8d %10.1f %10.1f %10.1f %5d/%-4ld %6d/%-5d %8.1f (%d decodes)\n",
                    round + 1, ta, pr.listMs, pr.firstMs, pr.pump.paints, pr.pump.paintMs, pr.pump.peekMs,
                    pr.pump.waitMs, pr.rows, listed, pr.gridRenders, pr.gridRowRenders, pr.refillMs, pr.refillDecodes);
        std::printf("       b first visit's call %.1f ms; requests by code (count, ms):", pr.visitMs);
        for (int code = 0; code < RequestTimes::kCodes; ++code)
            if (pr.requests.count[code])
                std::printf(" %d: %d, %.1f;", code, pr.requests.count[code], pr.requests.ms[code]);
        std::printf("\n");
    }
    loader->FreeRunEngine(engine);
    StopAndFreeOptimiserClients();
    const double ma = Median(a), mb = Median(b);
    std::printf("\nitems: %ld delivered (a), %ld of them listed by the page\n", items, listed);
    std::printf("median a (bare Enum):               %8.1f ms\n", ma);
    std::printf("median b (boot page, cold cache):   %8.1f ms\n", mb);
    std::printf("ratio b / a:                        %8.2f   (aim <= 3.00) %s\n", mb / ma, mb <= 3.0 * ma ? "met" : "NOT MET");
    std::printf("median c (two filter refills):      %8.1f ms, decodes %d (aim 0) %s\n", Median(c), maxDecodes,
                maxDecodes == 0 ? "met" : "NOT MET");
    std::printf("every row shown with its icon:      %s\n", allShown ? "yes" : "NO");
    bench::ResultAtMost("bench_bootpage", "b first visit / a bare enumeration", mb / ma, 3.0);
    bench::ResultAtMost("bench_bootpage", "c decodes in two filter refills", maxDecodes, 0);
    return 0;
}
