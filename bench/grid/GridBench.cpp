// Grid cost against its row count and against plain GDI, side by side in one run (median of 20):
//   (a) a 600 x 400 grid, 5 columns, rows and header 24 px, with 10,000 rows;
//   (b) the same grid with 20 rows;
//   (c) plain GDI of the visible rows: FillRect per row, ExtTextOutW clipped per cell, one BitBlt.
// For (a) and (b): inserting the rows (InsertRow and five SetRowItem each), the first draw, a warm
// draw (cache current) and one wheel step with its redraw. Inserts are also timed for 1,000 rows.
// Targets: (a) draw and wheel within 1.2 x (b); (a) wheel within 8 x (c); a warm draw within 2 x one
// BitBlt of the grid's size; 10,000 inserts within 12 x 1,000 inserts.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "framework/DuiDialogHost.h"
#include "framework/DuiSystem.h"
#include "framework/controls/DuiGridCtrl.h"
#include "platform/Bitmap.h"
#include "platform/HandleOwners.h"
#include "platform/MemoryDC.h"
#include "bench/BenchTiming.h"
#include "bench/BenchResult.h"

namespace {

const int kWidth = 600, kHeight = 400, kRowHeight = 24, kColumns = 5, kRounds = 20;

// The dialog side as a window has it, without a window: a repaint request marks the control stale and
// records nothing, and the grid paints into a 32-bit canvas.
class BenchHost : public CDuiDialogHost
{
public:
    BenchHost()
    {
        m_rc = CRect(0, 0, kWidth, kHeight);
        m_canvas.CreateDIBSection32(kWidth, kHeight);
        m_canvasDC.CreateCompatibleDC(nullptr);
        m_canvasDC.SelectObject(m_canvas);
        RECT rc = {0, 0, kWidth, kHeight};
        ::SetDCBrushColor(m_canvasDC, RGB(0xBA, 0xE2, 0xEF));
        ::FillRect(m_canvasDC, &rc, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
    }
    ~BenchHost() override
    {
        for (CControlBase* pControl : m_vecControls)
            delete pControl;
    }
    BOOL IsClass(LPCWSTR lpszName) const override { return lpszName && wcscmp(lpszName, L"dlg") == 0; }
    HWND GetDialogHwnd() const override { return nullptr; }
    int OnControlUpdate(CRect, BOOL bUpdate, CControlBase* pControl) override
    {
        if (bUpdate && pControl)
            pControl->SetUpdate(FALSE);
        return 0;
    }
    void ShowTooltip(CControlBase*, const CString&, const CRect&, BOOL, int) override {}
    void ClearTooltip() override {}
    template <class T>
    T* Add(T* pControl)
    {
        m_vecControls.push_back(pControl);
        return pControl;
    }
    HDC CanvasDC() const { return m_canvasDC; }

private:
    std::vector<CControlBase*> m_vecControls;
    CBitmap m_canvas;
    CMemoryDC m_canvasDC;
};

using bench::NowMs;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

double MedianOf(const std::function<void()>& setup, const std::function<void()>& timed)
{
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i)
    {
        setup();
        double t0 = NowMs();
        timed();
        times.push_back(NowMs() - t0);
    }
    return Median(times);
}

CDuiGridCtrl* MakeGrid(BenchHost& host)
{
    auto* pGrid = host.Add(new CDuiGridCtrl(nullptr, &host));
    pGrid->SetAttribute(L"row-height", L"24", TRUE);
    pGrid->SetAttribute(L"header-height", L"24", TRUE);
    pGrid->SetAttribute(L"crsep", L"220,220,220", TRUE);
    pGrid->SetRect(CRect(0, 0, kWidth, kHeight));
    for (int i = 0; i < kColumns; ++i)
        pGrid->InsertColumn(-1, L"列", 118);
    return pGrid;
}

void Fill(CDuiGridCtrl* pGrid, int nRows)
{
    CString strTitle;
    for (int r = 0; r < nRows; ++r)
    {
        int nRow = pGrid->InsertRow(-1, L"id");
        for (int c = 0; c < kColumns; ++c)
        {
            strTitle.Format(L"行 %05d 列 %d", r, c);
            pGrid->SetRowItem(nRow, c, strTitle);
        }
    }
}

double FillOnceMs(int nRows)
{
    BenchHost host;
    CDuiGridCtrl* pGrid = MakeGrid(host);
    double t0 = NowMs();
    Fill(pGrid, nRows);
    return NowMs() - t0;
}

// Both sizes in the same conditions: a warm-up fill first, then the rounds of the two sizes taken in
// turn, so that neither profits alone from a heap the other one grew.
void InsertMs(double& ms1k, double& ms10k, double& min1k, double& min10k)
{
    FillOnceMs(10000);
    std::vector<double> small, large;
    for (int i = 0; i < kRounds; ++i)
    {
        small.push_back(FillOnceMs(1000));
        large.push_back(FillOnceMs(10000));
    }
    ms1k = Median(small);
    ms10k = Median(large);
    min1k = *std::min_element(small.begin(), small.end());
    min10k = *std::min_element(large.begin(), large.end());
}

struct DrawFigures
{
    double insert = 0, first = 0, warm = 0, wheel = 0;
};

DrawFigures DrawCase(int nRows)
{
    DrawFigures figures;
    std::vector<double> inserts;
    for (int i = 0; i < kRounds; ++i)
        inserts.push_back(FillOnceMs(nRows));
    figures.insert = Median(inserts);
    BenchHost host;
    CDuiGridCtrl* pGrid = MakeGrid(host);
    Fill(pGrid, nRows);
    // Start mid-way, so that wheel steps both ways stay inside the range.
    pGrid->SetVScrollPos(pGrid->GetVScrollBar()->GetScrollMaxRange() / 2);
    HDC hDC = host.CanvasDC();
    const CRect rc(0, 0, kWidth, kHeight);
    pGrid->Draw(hDC, rc);
    figures.first = MedianOf([&] { pGrid->SetUpdate(FALSE); }, [&] { pGrid->Draw(hDC, rc); });
    figures.warm = MedianOf([] {}, [&] { pGrid->Draw(hDC, rc); });
    int nStep = 0;
    figures.wheel = MedianOf([] {},
                             [&] {
                                 pGrid->OnScroll(TRUE, (nStep++ % 2) ? 1 : 0, CPoint(10, 100));
                                 pGrid->Draw(hDC, rc);
                             });
    return figures;
}

// What the visible rows cost with plain GDI: a memory bitmap, one fill per row band, one clipped
// text output per cell, one copy to the canvas.
double PlainGdiMs()
{
    BenchHost host;
    HDC hTarget = host.CanvasDC();
    CBitmap bitmap;
    CMemoryDC memDC;
    memDC.CreateCompatibleDC(hTarget);
    bitmap.CreateCompatibleBitmap(hTarget, kWidth, kHeight);
    memDC.SelectObject(bitmap);
    HFONT hFont = ::CreateFontW(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, CLEARTYPE_QUALITY, 0,
                                L"微软雅黑");
    HGDIOBJ hOldFont = ::SelectObject(memDC, hFont);
    ::SetBkMode(memDC, TRANSPARENT);
    CBrushHandle rowBrush(::CreateSolidBrush(RGB(255, 255, 255)));
    int nVisible = (kHeight - kRowHeight) / kRowHeight + 2;
    int nFirst = 5000;
    wchar_t szText[64];
    double ms = MedianOf([] {},
                         [&] {
                             for (int k = 0; k < nVisible; ++k)
                             {
                                 int y = kRowHeight + k * kRowHeight;
                                 RECT rcRow = {0, y, kWidth, y + kRowHeight};
                                 ::FillRect(memDC, &rcRow, rowBrush);
                                 for (int c = 0; c < kColumns; ++c)
                                 {
                                     RECT rcCell = {c * 118, y, c * 118 + 118, y + kRowHeight};
                                     int n = wsprintfW(szText, L"行 %05d 列 %d", nFirst + k, c);
                                     ::ExtTextOutW(memDC, rcCell.left + 2, y + 4, ETO_CLIPPED, &rcCell, szText, n,
                                                   nullptr);
                                 }
                             }
                             ::BitBlt(hTarget, 0, 0, kWidth, kHeight, memDC, 0, 0, SRCCOPY);
                         });
    ::SelectObject(memDC, hOldFont);
    ::DeleteObject(hFont);
    return ms;
}

double BitBltMs()
{
    BenchHost host;
    HDC hTarget = host.CanvasDC();
    CBitmap bitmap;
    CMemoryDC memDC;
    memDC.CreateCompatibleDC(hTarget);
    bitmap.CreateCompatibleBitmap(hTarget, kWidth, kHeight);
    memDC.SelectObject(bitmap);
    return MedianOf([] {}, [&] { ::BitBlt(hTarget, 0, 0, kWidth - 8, kHeight, memDC, 0, 0, SRCCOPY); });
}

const char* Verdict(bool bMet)
{
    return bMet ? "met" : "MISSED";
}

}  // namespace

int wmain()
{
    DuiSystem::Instance();
    DrawFigures a = DrawCase(10000);
    DrawFigures b = DrawCase(20);
    double c = PlainGdiMs();
    double blt = BitBltMs();
    double insert1k = 0, insert10k = 0, min1k = 0, min10k = 0;
    InsertMs(insert1k, insert10k, min1k, min10k);

    printf("grid 600 x 400, 5 columns, rows and header 24 px; median of %d, milliseconds\n", kRounds);
    printf("%-30s %12s %12s\n", "", "(a) 10,000", "(b) 20");
    printf("%-30s %12.3f %12.3f\n", "insert (row + 5 cells each)", a.insert, b.insert);
    printf("%-30s %12.3f %12.3f\n", "first draw", a.first, b.first);
    printf("%-30s %12.3f %12.3f\n", "warm draw", a.warm, b.warm);
    printf("%-30s %12.3f %12.3f\n", "wheel step and redraw", a.wheel, b.wheel);
    printf("(c) plain GDI of the visible rows: %.3f\n", c);
    printf("one BitBlt of the grid's size:     %.3f\n", blt);
    printf("1,000 inserts: %.3f   10,000 inserts: %.3f (taken in turn; fastest %.3f and %.3f)\n", insert1k,
           insert10k, min1k, min10k);
    printf("\n");
    printf("(a) first draw / (b) first draw = %.2f (target <= 1.2): %s\n", a.first / b.first,
           Verdict(a.first <= 1.2 * b.first));
    printf("(a) wheel / (b) wheel           = %.2f (target <= 1.2): %s\n", a.wheel / b.wheel,
           Verdict(a.wheel <= 1.2 * b.wheel));
    printf("(a) wheel / (c) plain GDI       = %.2f (target <= 8): %s\n", a.wheel / c, Verdict(a.wheel <= 8 * c));
    printf("warm draw / one BitBlt          = %.2f (target <= 2): %s\n", a.warm / blt, Verdict(a.warm <= 2 * blt));
    printf("10,000 / 1,000 inserts          = %.2f (target <= 12): %s\n", insert10k / insert1k,
           Verdict(insert10k <= 12 * insert1k));
    bench::ResultAtMost("bench_grid", "(a) 10,000 rows / (b) 20 rows, first draw", a.first / b.first, 1.2);
    bench::ResultAtMost("bench_grid", "(a) 10,000 rows / (b) 20 rows, wheel step", a.wheel / b.wheel, 1.2);
    bench::ResultAtMost("bench_grid", "(a) wheel step / (c) plain GDI", a.wheel / c, 8);
    bench::ResultAtMost("bench_grid", "warm draw / one BitBlt", a.warm / blt, 2);
    bench::ResultAtMost("bench_grid", "10,000 / 1,000 inserts", insert10k / insert1k, 12);
    return 0;
}
