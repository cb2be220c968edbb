// Home page refresh on the real "dlg_main", hidden. Two kinds of visit are timed side by side in
// alternating blocks of 50 calls:
//   (a) the result store unchanged: its stamp is compared, the age sentence worked out again, and
//       only changed controls touched (what every visit of the page costs now);
//   (b) the cache bypassed: both parses of "Config.xml", the picture loaded again and every text
//       set (what a visit cost when each visit made a new home handler).
// Prints the median time per call of each and the ratio b / a (target: at least 5).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "PagesFixture.h"
#include "face/source/DuiHandlerShouye.h"
#include "face/source/LocalClock.h"
#include "bench/BenchResult.h"
#include "bench/TempSweep.h"

using namespace mt_pages;

namespace {

const int kBlocks = 20;
const int kCallsPerBlock = 50;

double Median(std::vector<double> samples)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    size_t mid = samples.size() / 2;
    return samples.size() % 2 ? samples[mid] : (samples[mid - 1] + samples[mid]) / 2;
}

void TimeBlock(CDuiHandlerShouye* pHome, bool bEverything, double tickUs, std::vector<double>& samples)
{
    for (int i = 0; i < kCallsPerBlock; ++i)
    {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        pHome->Refresh(bEverything);
        QueryPerformanceCounter(&end);
        samples.push_back(static_cast<double>(end.QuadPart - start.QuadPart) * tickUs);
    }
}

}  // namespace

int wmain()
{
    if (!bench::InSweptChild())
        return bench::RunChildAndSweepTemp();
    ProgramFolder folder;
    ConfigFixture result;
    folder.WriteConfig(ConfigXml(result, CLocalClock::Now(), 7200));
    MainWindow main(false);
    CDuiHandlerShouye* pHome = main.Home();
    if (!pHome)
    {
        std::printf("bench_pages: the home page did not load\n");
        return 1;
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const double tickUs = 1e6 / static_cast<double>(frequency.QuadPart);

    std::vector<double> warm;
    TimeBlock(pHome, false, tickUs, warm);
    TimeBlock(pHome, true, tickUs, warm);

    std::vector<double> cached, uncached;
    int readsBefore = pHome->GetStoreReads();
    for (int block = 0; block < kBlocks; ++block)
    {
        TimeBlock(pHome, false, tickUs, cached);
        TimeBlock(pHome, true, tickUs, uncached);
    }
    int uncachedReads = pHome->GetStoreReads() - readsBefore;

    double a = Median(cached);
    double b = Median(uncached);
    std::printf("home refresh, %d alternating blocks of %d calls each side\n", kBlocks, kCallsPerBlock);
    std::printf("  (a) store unchanged, cached:        median %9.1f us per call\n", a);
    std::printf("  (b) cache bypassed, per-visit work: median %9.1f us per call (%d store reads)\n", b,
                uncachedReads);
    std::printf("  ratio b / a: %.1f (target >= 5)\n", a > 0 ? b / a : 0.0);
    bench::ResultAtLeast("bench_pages", "(b) home refresh without cache / (a) cached", a > 0 ? b / a : 0.0, 5);
    return 0;
}
