// Times DrawNineGridImage of a 64 x 64 skin image into 800 x 600 against one GDI+ DrawImage of the
// same size, side by side in one run (warm, median of 20 rounds); StretchBlt, AlphaBlend and the
// row-by-row AlphaBlendGradient are printed beside them. Then a corner fade far wider than its
// rectangle against one of the rectangle's own size.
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
#include "bench/BenchTiming.h"
#include "bench/BenchResult.h"

namespace {

const int kSrc = 64, kW = 800, kH = 600, kRounds = 20, kPerRound = 10, kFadeRect = 8;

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

using bench::NowMs;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2.0;
}

// A corner fade far wider than its 8 x 8 rectangle costs what a fade of the rectangle's own size
// does: only the pixels that exist are blended (a full loop over the fade would take minutes).
int CornerFadeBoundedByItsRectangle()
{
    DibSurface white(kFadeRect, kFadeRect), dest(kFadeRect, kFadeRect);
    for (int i = 0; i < kFadeRect * kFadeRect; ++i)
        white.bits[i] = 0xFFFFFFFF;
    const RECT rc = {0, 0, kFadeRect, kFadeRect};
    auto time = [&](int nFade) {
        double t0 = NowMs();
        for (int i = 0; i < kPerRound; ++i)
            AlphaBlendCornerFade(dest.dc, white.dc, rc, nFade);
        GdiFlush();
        return (NowMs() - t0) / kPerRound;
    };
    std::vector<double> wide, own;
    time(kFadeRect);  // warm
    for (int round = 0; round < kRounds; ++round)
    {
        wide.push_back(time(100000));
        own.push_back(time(kFadeRect));
    }
    double w = Median(wide), o = Median(own);
    printf("Corner fade into %d x %d, median of %d rounds of %d:\n", kFadeRect, kFadeRect, kRounds, kPerRound);
    printf("  %-32s %9.3f ms\n", "fade 100000", w);
    printf("  %-32s %9.3f ms\n", "fade 8 (the rectangle's size)", o);
    bench::ResultAtMost("bench_framework_draw", "corner fade 100000 / fade 8 in 8 x 8", o > 0 ? w / o : -1, 2.0);
    return 0;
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
    return CornerFadeBoundedByItsRectangle();
}
