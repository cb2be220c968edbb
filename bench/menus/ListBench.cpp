// What a drop-down list of 10,000 rows costs, side by side in one run, the way the combo box opens
// it ("height" 300: create, open, add the rows one by one, select one, show, first paint), then 50
// hover repaints (the mouse moving from row to row, each move repainting the list):
//  (A) a list that draws every row on each repaint (a loop kept only here),
//  (B) the shipped list, which draws the rows in view only (the same pixels),
//  (C) B with 20 rows.
// Medians of 7 runs. B per repaint should be within twice C; A / B shows what drawing only the
// rows in view saves. Then (D), B's list with 100,000 rows, opened (median of 3): its open should
// take at most 15 times B's.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "framework/DuiSystem.h"
#include "framework/PopupList.h"
#include "bench/BenchResult.h"

namespace {

constexpr int kRuns = 7;
constexpr int kHovers = 50;
constexpr int kRunsD = 3;
// Drawing every row takes seconds per repaint: A's figure per repaint comes from fewer of them.
constexpr int kHoversA = 3;
constexpr int kWidth = 191;
constexpr int kHeight = 300;
constexpr UINT kMessage = WM_APP + 40;

// Draws every row, in view or not.
class AllRowsList : public CPopupList
{
public:
    void DrawContent(HDC hDC, const CRect& rcClient) override
    {
        if (GetItemCount() > 0)
            DrawRows(hDC, rcClient, 0, GetItemCount() - 1);
    }
};

struct Timing
{
    double openMs = 0;
    double repaintMs = 0;  // per hover repaint
    int drawnRows = 0;
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void PumpPending()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

template <class List>
Timing RunOnce(int rows, int hovers)
{
    Timing timing;
    auto start = std::chrono::steady_clock::now();
    auto* list = new List;
    list->SetListSize(kWidth, kHeight);
    if (!list->Create(nullptr, CRect(100, 100, 100 + kWidth, 100 + kHeight), kMessage))
    {
        std::printf("no window: run this under a display (Xvfb)\n");
        std::exit(2);
    }
    for (int i = 0; i < rows; ++i)
    {
        std::wstring name = L"第" + std::to_wstring(i) + L"项";
        list->AddItem(name.c_str(), L"", std::to_wstring(i).c_str(), 0, L"", 0xFF001423, 0xFFFFFFFF);
    }
    list->SelectItemByValue(std::to_wstring(rows / 2).c_str());
    list->ShowWindow(SW_SHOWNOACTIVATE);
    UpdateWindow(list->GetSafeHwnd());
    timing.openMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    HWND hWnd = list->GetSafeHwnd();
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < hovers; ++i)
    {
        int y = 2 + 24 * (i % 10) + 12;
        SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(60, y));
        UpdateWindow(hWnd);
    }
    timing.repaintMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / hovers;
    timing.drawnRows = list->GetLastDrawnRowCount();
    SendMessageW(hWnd, WM_CLOSE, 0, 0);
    PumpPending();
    return timing;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // "quick": one run of B and C only, to look at the figures while working on the list.
    bool quick = argc > 1 && std::wstring(argv[1]) == L"quick";
    new DuiSystem(GetModuleHandleW(nullptr), 0, CString(), 0, 0, CString());
    // Fonts and GDI+ warm up once, outside every measurement.
    RunOnce<CPopupList>(20, 2);

    // Side by side: each run of A is followed by one of B and one of C.
    std::vector<double> aOpen, aPaint, bOpen, bPaint, cOpen, cPaint;
    Timing a;
    Timing b;
    Timing c;
    for (int run = 0; run < (quick ? 1 : kRuns); ++run)
    {
        Timing ta = quick ? Timing{} : RunOnce<AllRowsList>(10000, kHoversA);
        Timing tb = RunOnce<CPopupList>(10000, kHovers);
        Timing tc = RunOnce<CPopupList>(20, kHovers);
        aOpen.push_back(ta.openMs), aPaint.push_back(ta.repaintMs), a.drawnRows = ta.drawnRows;
        bOpen.push_back(tb.openMs), bPaint.push_back(tb.repaintMs), b.drawnRows = tb.drawnRows;
        cOpen.push_back(tc.openMs), cPaint.push_back(tc.repaintMs), c.drawnRows = tc.drawnRows;
    }
    a.openMs = Median(aOpen), a.repaintMs = Median(aPaint);
    b.openMs = Median(bOpen), b.repaintMs = Median(bPaint);
    c.openMs = Median(cOpen), c.repaintMs = Median(cPaint);

    std::printf("drop-down list, height %d, %d hover repaints (A: %d), median of %d runs\n", kHeight, kHovers,
                kHoversA, quick ? 1 : kRuns);
    std::printf("  (A) every row drawn, 10000 rows: open %8.2f ms, repaint %9.3f ms, rows drawn %d\n", a.openMs,
                a.repaintMs, a.drawnRows);
    std::printf("  (B) rows in view,    10000 rows: open %8.2f ms, repaint %9.3f ms, rows drawn %d\n", b.openMs,
                b.repaintMs, b.drawnRows);
    std::printf("  (C) rows in view,       20 rows: open %8.2f ms, repaint %9.3f ms, rows drawn %d\n", c.openMs,
                c.repaintMs, c.drawnRows);
    double ratioBC = b.repaintMs / c.repaintMs;
    std::printf("  B / C per repaint: %.2f (target <= 2): %s\n", ratioBC, ratioBC <= 2.0 ? "met" : "NOT met");
    bench::ResultAtMost("menus_list_bench", "(B) 10,000-row list / (C) 20-row list, per repaint", ratioBC, 2);
    if (!quick)
        std::printf("  A / B per repaint: %.1f\n", a.repaintMs / b.repaintMs);
    // Filling grows with the rows only: a list of 100,000 rows opens in about ten times B's time.
    std::vector<double> dOpen;
    for (int run = 0; run < (quick ? 1 : kRunsD); ++run)
        dOpen.push_back(RunOnce<CPopupList>(100000, 1).openMs);
    double openD = Median(dOpen);
    std::printf("  (D) rows in view,   100000 rows: open %8.2f ms\n", openD);
    bench::ResultAtMost("menus_list_bench", "(D) 100,000-row list / (B) 10,000-row list, to open", openD / b.openMs,
                        15);
    std::fflush(stdout);
    DuiSystem::ReleaseInstance();
    return 0;
}
