// What the control model costs against plain GDI, measured side by side in one run:
//  (a) GDI FillRect of 1,000 rectangles of 40 x 25 into a DIB memory DC;
//  (b) a "div" of the same 1,000 "rect" controls, fitting the panel, drawn into a DIB of the same
//      size: layout (the panel and every child placed again from "pos"), cold paint (first paint,
//      every cache made and rendered) and warm paint (every control copies its cache);
//  (c) 1,000 rows of 24 px in a 600 px panel: warm paint and one wheel step (scroll and repaint).
// Medians of 50 runs, with the ratio to (a). A warm paint of (b) within twice (a) means an
// unchanged control costs about one bitmap copy.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestDialogHost.h"
#include "framework/controls/DuiPanel.h"
#include "platform/Bitmap.h"
#include "platform/MemoryDC.h"
#include "bench/BenchResult.h"

namespace {

constexpr int kRuns = 50;
constexpr int kColumns = 25;
constexpr int kRows = 40;
constexpr int kCellWidth = 40;
constexpr int kCellHeight = 25;
constexpr int kListRows = 1000;
constexpr int kListRowHeight = 24;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs prepare (untimed), then body (timed), kRuns times; the median in milliseconds.
double MedianMs(const std::function<void()>& prepare, const std::function<void()>& body)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i)
    {
        prepare();
        auto start = std::chrono::steady_clock::now();
        body();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return Median(times);
}

std::wstring GridXml()
{
    std::wstring xml = L"<div pos=\"0,0,1000,1000\">";
    for (int row = 0; row < kRows; ++row)
        for (int column = 0; column < kColumns; ++column)
            xml += L"<rect pos=\"" + std::to_wstring(column * kCellWidth) + L"," + std::to_wstring(row * kCellHeight) +
                   L"," + std::to_wstring((column + 1) * kCellWidth) + L"," + std::to_wstring((row + 1) * kCellHeight) +
                   L"\" color=\"" + (((row + column) % 2) ? L"3366CC" : L"CC6633") + L"\"/>";
    return xml + L"</div>";
}

std::wstring ListXml()
{
    std::wstring xml = L"<div pos=\"0,0,300,600\">";
    for (int row = 0; row < kListRows; ++row)
        xml += L"<rect pos=\"0," + std::to_wstring(row * kListRowHeight) + L",-0," +
               std::to_wstring((row + 1) * kListRowHeight) + L"\" color=\"" + (row % 2 ? L"EEEEEE" : L"DDDDDD") + L"\"/>";
    return xml + L"</div>";
}

struct Row
{
    const char* pszName;
    double dMs;
};

}  // namespace

int wmain()
{
    mt_test::TestDialogHost::EnsureFramework();

    // (a) plain GDI into a DIB memory DC of the same size as the panel.
    CBitmap dib;
    dib.CreateDIBSection32(1000, 1000);
    CMemoryDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(dib);
    HBRUSH hBrush = static_cast<HBRUSH>(::GetStockObject(DC_BRUSH));
    double dGdi = MedianMs([] {}, [&] {
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column)
            {
                RECT rc = {column * kCellWidth, row * kCellHeight, (column + 1) * kCellWidth, (row + 1) * kCellHeight};
                ::SetDCBrushColor(dc, ((row + column) % 2) ? RGB(0x33, 0x66, 0xCC) : RGB(0xCC, 0x66, 0x33));
                ::FillRect(dc, &rc, hBrush);
            }
        ::GdiFlush(); });

    // (b) the same rectangles as controls of one panel.
    std::wstring gridXml = GridXml();
    mt_test::TestDialogHost gridHost(false, CRect(0, 0, 1000, 1000));
    CControlBase* pGrid = gridHost.AddFromXml(gridXml.c_str());
    double dLayout = MedianMs([] {}, [&] {
        pGrid->SetRect(CRect(0, 0, 1000, 1000));
        pGrid->ReapplyPos(); });
    // The panel draws into the host's DIB; the window's own background fill is not timed.
    const CRect rcAll(0, 0, 1000, 1000);
    std::unique_ptr<mt_test::TestDialogHost> coldHost;
    CControlBase* pColdGrid = nullptr;
    double dCold = MedianMs(
        [&] {
            coldHost.reset();
            coldHost.reset(new mt_test::TestDialogHost(false, rcAll));
            pColdGrid = coldHost->AddFromXml(gridXml.c_str());
        },
        [&] {
            pColdGrid->Draw(coldHost->CanvasDC(), rcAll);
            ::GdiFlush();
        });
    coldHost.reset();
    gridHost.Paint();
    double dWarm = MedianMs([] {}, [&] {
        pGrid->Draw(gridHost.CanvasDC(), rcAll);
        ::GdiFlush(); });

    // (c) a long list in a scrolled panel.
    std::wstring listXml = ListXml();
    mt_test::TestDialogHost listHost(false, CRect(0, 0, 300, 600));
    auto* pList = static_cast<CDuiPanel*>(listHost.AddFromXml(listXml.c_str()));
    listHost.Paint();
    double dListWarm = MedianMs([] {}, [&] { listHost.Paint(); });
    bool bDown = true;
    double dWheel = MedianMs(
        [&] {
            // Turn back at the ends so that every step really moves.
            int nPos = pList->GetVScrollPos();
            if (nPos >= pList->GetVirtualHeight())
                bDown = false;
            else if (nPos <= 0)
                bDown = true;
        },
        [&] {
            listHost.Wheel(150, 300, bDown);
            listHost.Paint();
        });

    const Row rows[] = {
        {"(a) GDI FillRect, 1,000 rectangles", dGdi},
        {"(b) div of 1,000 rects: layout", dLayout},
        {"(b) div of 1,000 rects: cold paint", dCold},
        {"(b) div of 1,000 rects: warm paint", dWarm},
        {"(c) 1,000 rows in 600 px: warm paint", dListWarm},
        {"(c) 1,000 rows in 600 px: one wheel step", dWheel},
    };
    std::printf("%-44s %12s %12s\n", "case (median of 50 runs)", "ms", "ratio to (a)");
    for (const Row& row : rows)
        std::printf("%-44s %12.3f %12.2f\n", row.pszName, row.dMs, dGdi > 0 ? row.dMs / dGdi : 0.0);
    bool bMet = dWarm <= 2 * dGdi;
    std::printf("aim: (b) warm paint <= 2 x (a): %s\n", bMet ? "met" : "NOT met");
    bench::ResultAtMost("controls_model_bench", "(b) warm paint of 1,000 rects / (a) GDI FillRect", dGdi > 0 ? dWarm / dGdi : -1, 2);
    return 0;
}
