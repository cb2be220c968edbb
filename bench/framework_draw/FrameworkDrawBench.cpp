// Times DrawNineGridImage of a 64 x 64 skin image into 800 x 600 against one GDI+ DrawImage of the
// same size, side by side in one run (warm, median of 20 rounds); StretchBlt, AlphaBlend and the
// row-by-row AlphaBlendGradient are printed beside them.
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "framework/DrawingRoutines.h"
#include "platform/Bitmap.h"
#include "platform/MemoryDC.h"
#include "bench/BenchResult.h"

namespace {

const int kSrc = 64, kW = 800, kH = 600, kRounds = 20, kPerRound = 10;

class GdiplusSession
{
public:
    GdiplusSession()
    {
        Gdiplus::GdiplusStartupInput input;
        ok = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
    }
    ~GdiplusSession()
    {
        if (ok)
            Gdiplus::GdiplusShutdown(token);
    }
    ULONG_PTR token = 0;
    bool ok = false;
};

// A DIB section of w x h selected into its own memory DC.
struct DibSurface
{
    DibSurface(int w, int h)
    {
        void* pv = nullptr;
        bitmap.CreateDIBSection32(w, h, &pv);
        bits = static_cast<DWORD*>(pv);
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(bitmap);
    }
    CBitmap bitmap;
    CMemoryDC dc;
    DWORD* bits = nullptr;
};

double NowMs()
{
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) * 1000.0 / double(freq.QuadPart);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

}  // namespace

int wmain()
{
    GdiplusSession gdiplus;
    if (!gdiplus.ok)
    {
        fprintf(stderr, "GDI+ did not start\n");
        return 1;
    }

    // A 64 x 64 skin-like image: a frame with a gradient face, partly translucent.
    Gdiplus::Bitmap image(kSrc, kSrc, PixelFormat32bppARGB);
    for (int y = 0; y < kSrc; ++y)
        for (int x = 0; x < kSrc; ++x)
        {
            bool edge = x < 8 || y < 8 || x >= kSrc - 8 || y >= kSrc - 8;
            image.SetPixel(x, y, edge ? Gdiplus::Color(255, 40, 90, 160) : Gdiplus::Color(230, BYTE(x * 4), BYTE(y * 4), 200));
        }
    DibSurface source(kSrc, kSrc);
    DibSurface wide(kW, kH);
    DibSurface target(kW, kH);
    {
        Gdiplus::Graphics g(source.dc);
        g.DrawImage(&image, 0, 0, kSrc, kSrc);
    }
    Gdiplus::Graphics graphics(target.dc);
    const RECT rcDest = {0, 0, kW, kH};

    struct Row
    {
        const char* name;
        std::function<void()> draw;
        std::vector<double> ms;
    };
    std::vector<Row> rows = {
        {"DrawNineGridImage (border 8)",
         [&] { DrawNineGridImage(&graphics, &image, rcDest, 0, 0, kSrc, kSrc, 8); },
         {}},
        {"GDI+ DrawImage (one stretch)",
         [&] { graphics.DrawImage(&image, Gdiplus::Rect(0, 0, kW, kH), 0, 0, kSrc, kSrc, Gdiplus::UnitPixel); },
         {}},
        {"StretchBlt", [&] { StretchBlt(target.dc, 0, 0, kW, kH, source.dc, 0, 0, kSrc, kSrc, SRCCOPY); }, {}},
        {"AlphaBlend (constant 200)",
         [&] {
             BLENDFUNCTION bf = {AC_SRC_OVER, 0, 200, 0};
             AlphaBlend(target.dc, 0, 0, kW, kH, source.dc, 0, 0, kSrc, kSrc, bf);
         },
         {}},
        {"AlphaBlendGradient (600 rows)",
         [&] { AlphaBlendGradient(target.dc, wide.dc, rcDest, POINT{0, 0}, 0, 100); },
         {}},
    };

    auto runOnce = [&](Row& row) {
        double t0 = NowMs();
        for (int i = 0; i < kPerRound; ++i)
            row.draw();
        graphics.Flush(Gdiplus::FlushIntentionSync);
        GdiFlush();
        return (NowMs() - t0) / kPerRound;
    };
    for (Row& row : rows)  // warm caches and code paths
        runOnce(row);
    for (int round = 0; round < kRounds; ++round)
        for (Row& row : rows)
            row.ms.push_back(runOnce(row));

    printf("Drawing a %d x %d image into %d x %d, median of %d rounds of %d draws:\n", kSrc, kSrc, kW, kH, kRounds,
           kPerRound);
    for (Row& row : rows)
        printf("  %-32s %9.3f ms\n", row.name, Median(row.ms));
    double nine = Median(rows[0].ms), one = Median(rows[1].ms);
    double ratio = nine / one;
    printf("nine-grid / DrawImage ratio: %.2f (target <= 1.50) %s\n", ratio, ratio <= 1.5 ? "OK" : "OVER");
    bench::ResultAtMost("bench_framework_draw", "nine-grid / one DrawImage", ratio, 1.5);
    return 0;
}
