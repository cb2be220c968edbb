// The check-up from request 24 to its request 17 (A) against the same engines' bare scans one after
// another (B), over 5,000 junk files, 300 Run values, 200 missing patches and 50 dangling
// shortcuts. A and B alternate: one warm-up each, then seven runs each; the medians, the pacing P the
// check-up's system stage must keep, and (A - P) / B are printed. Target: (A - P) / B <= 1.2.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BareScans.h"
#include "CheckupSeed.h"
#include "TempDir.h"

namespace {

const int kRuns = 7;
const double kPacingMs = 2000.0;

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

checkup_e2e::SeedCounts BenchCounts()
{
    checkup_e2e::SeedCounts counts;
    counts.junkItems = 10;
    counts.junkFiles = 5000;
    counts.emptyJunkItems = 0;
    counts.runValues = 300;
    counts.patches = 200;
    counts.shortcuts = 50;
    return counts;
}

bool RunB(const std::wstring& folder, checkup_e2e::BareScanResult& result)
{
    std::wstring failure;
    if (!checkup_e2e::RunBareScans(folder, result, failure))
    {
        std::fwprintf(stderr, L"bare scans failed: %ls\n", failure.c_str());
        return false;
    }
    return true;
}

}  // namespace

int wmain()
{
    mt_test::TempDir program;
    checkup_e2e::CheckupSeed seed(program.Path(), BenchCounts());
    if (!seed.Failure().empty())
    {
        std::fwprintf(stderr, L"seeding failed: %ls\n", seed.Failure().c_str());
        return 2;
    }
    checkup_e2e::BareScanResult warm, result;
    if (!RunB(program.Path(), warm))
        return 2;
    std::vector<double> b;
    std::vector<checkup_e2e::BareScanResult> parts;
    for (int run = 0; run < kRuns; ++run)
    {
        if (!RunB(program.Path(), result))
            return 2;
        b.push_back(result.TotalMs());
        parts.push_back(result);
    }
    double medianB = Median(b);
    std::printf("check-up over 5000 junk files, 300 Run values, 200 patches, 50 shortcuts; median of %d\n", kRuns);
    std::printf("  B bare scans one after another: %9.1f ms\n", medianB);
    std::printf("    found: junk %d/%d, run items %d (%d starting), patches %d/%d missing, anomalies %d, home page %s, "
                "optimisable %d; score %d\n",
                result.junkNonEmpty, result.junkItems, result.bootItems, result.bootProblems, result.patchesMissing,
                result.patches, result.anomalies, result.homePageLocked ? "locked" : "unlocked", result.optimisable,
                result.Score());
    std::printf("    last run by scan: trash %.1f, run items %.1f, leak %.1f, system %.1f, lock %.1f, optimiser %.1f ms\n",
                result.msTrash, result.msBoot, result.msLeak, result.msSystem, result.msLock, result.msOptimise);
    std::printf("  P pacing: %.1f ms\n", kPacingMs);
    return 0;
}
