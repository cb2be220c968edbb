// The check-up from request 24 to its request 17 (A) against the same engines' bare scans one after
// another (B), over 5,000 junk files, 300 Run values, 200 missing patches and 50 dangling
// shortcuts. A and B alternate: one warm-up each, then seven runs each; the medians, the pacing P the
// check-up's system stage must keep (twenty 100 ms pauses) and (A - P) / B are printed, with what A
// spent its time on. Target: (A - P) / B <= 2.0.
//
// The page finds its rule file, patch list and engines in the program's own folder, so the bench
// first copies the program folder with itself into a fresh folder and runs there; the seeds never
// touch the shared build folder.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BareScans.h"
#include "CheckupPageRun.h"
#include "CheckupSeed.h"
#include "ProgramCopy.h"
#include "TempDir.h"
#include "bench/BenchResult.h"
#include "platform/HandleOwners.h"

namespace {

const int kRuns = 7;
const double kPacingMs = 2000.0;
const double kTarget = 2.0;
const DWORD kCopyBoundMs = 1800000;
const wchar_t kInCopy[] = L"--in-copy";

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

// The engine libraries held for the bench's life.
class LoadedEngines
{
public:
    LoadedEngines()
    {
        const wchar_t* const kNames[kEngines] = {L"ZIRoravUdere.dll", L"REVizi.dll", L"MVOptimize.dll",
                                                 L"MVBrowerLock.dll"};
        for (size_t i = 0; i < kEngines; ++i)
            m_modules[i].Reset(LoadLibraryW(kNames[i]));
    }
    LoadedEngines(const LoadedEngines&) = delete;
    LoadedEngines& operator=(const LoadedEngines&) = delete;

private:
    static constexpr size_t kEngines = 4;
    CLibraryHandle m_modules[kEngines];
};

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

int Bench()
{
    const std::wstring folder = mt_app::ModuleFolder();
    checkup_e2e::CheckupSeed seed(folder, BenchCounts());
    if (!seed.Failure().empty())
    {
        std::fwprintf(stderr, L"seeding failed: %ls\n", seed.Failure().c_str());
        return 2;
    }
    // The page loads its engines once; so do the bare scans, so that neither side times a load.
    LoadedEngines engines;
    CheckupPageRun window;
    if (!window.Ok())
    {
        std::fprintf(stderr, "the check-up page is not there\n");
        return 2;
    }
    std::vector<double> a, b;
    checkup_e2e::BareScanResult bare;
    int score = 0, found = 0;
    std::vector<CheckupRunProfile> profiles;
    for (int run = 0; run <= kRuns; ++run)
    {
        CheckupRunProfile profile;
        double ms = window.RunCheckup(score, found, profile);
        if (ms < 0)
        {
            std::fprintf(stderr, "the check-up did not end within %lu ms\n", CheckupPageRun::kRunBoundMs);
            return 2;
        }
        if (!RunB(folder, bare))
            return 2;
        // The first of each is the warm-up.
        if (run > 0)
        {
            a.push_back(ms);
            profiles.push_back(profile);
            b.push_back(bare.TotalMs());
        }
    }
    double medianA = Median(a), medianB = Median(b);
    double ratio = (medianA - kPacingMs) / medianB;
    std::printf("check-up over 5000 junk files, 300 Run values, 200 patches, 50 shortcuts; median of %d\n", kRuns);
    std::printf("  A check-up, request 24 to request 17 handled: %9.1f ms (score %d, %d found)\n", medianA, score,
                found);
    // The run whose time is the median, stage by stage.
    const CheckupRunProfile* pMedian = &profiles.front();
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] == medianA)
            pMedian = &profiles[i];
    std::printf("    stage ends at: junk %.1f, boot %.1f, patches %.1f, system %.1f, optimisation %.1f ms; %d requests "
                "(%d run items) handled in %.1f ms, %d repaints in %.1f ms\n",
                pMedian->junkEndMs, pMedian->bootEndMs, pMedian->leakEndMs, pMedian->systemEndMs,
                pMedian->optimiseEndMs, pMedian->requests, pMedian->runItems, pMedian->requestMs, pMedian->paints,
                pMedian->paintMs);
    std::printf("    requests by code (count, ms (first-last arrival)):");
    for (int code = 0; code < 64; ++code)
        if (pMedian->codeCount[code])
            std::printf(" %d: %d, %.1f (%.0f-%.0f);", code, pMedian->codeCount[code], pMedian->codeMs[code],
                        pMedian->codeFirstMs[code], pMedian->codeLastMs[code]);
    std::printf("\n");
    std::printf("    one score drawing with nothing changed: %.2f ms; %d requests that do nothing, sent from a thread: "
                "%.1f ms\n",
                window.ScoreDrawMs(), pMedian->requests, window.SendFloorMs(pMedian->requests));
    std::printf("  B bare scans one after another:              %9.1f ms (score %d, %d found)\n", medianB,
                bare.Score(), bare.Found());
    std::printf("    by scan (last run): trash %.1f, run items %.1f, leak %.1f, system %.1f, lock %.1f, optimiser %.1f ms\n",
                bare.msTrash, bare.msBoot, bare.msLeak, bare.msSystem, bare.msLock, bare.msOptimise);
    std::printf("    found: junk %d/%d, run items %d (%d starting), patches %d/%d missing, anomalies %d, home page "
                "%s, optimisable %d\n",
                bare.junkNonEmpty, bare.junkItems, bare.bootItems, bare.bootProblems, bare.patchesMissing,
                bare.patches, bare.anomalies, bare.homePageLocked ? "locked" : "unlocked", bare.optimisable);
    std::printf("  P pacing of the system stage:                %9.1f ms\n", kPacingMs);
    std::printf("  (A - P) / B = %.2f (target <= %.1f)\n", ratio, kTarget);
    bench::ResultAtMost("bench_checkup", "(A check-up - P pacing) / B bare scans", ratio, kTarget);
    return 0;
}

// Copies the program folder with this bench into a fresh folder, runs the copy there and hands its
// exit code back.
int RunInCopy()
{
    mt_test::TempDir dir;
    const std::wstring bin = mt_app::ModuleFolder();
    if (!mt_app::CopyProgram(dir.Path()))
        return 2;
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring copy = dir.Path() + L"bench_checkup.exe";
    bool ok = CopyFileW(self, copy.c_str(), FALSE) != 0;
    for (const wchar_t* name : {L"patchstub.exe", L"rpr.bin", L"Zhuye.xml"})
        ok = CopyFileW((bin + name).c_str(), (dir.Path() + name).c_str(), FALSE) && ok;
    if (!ok)
        return 2;
    // The copy writes to this bench's own output.
    std::wstring command = L"\"" + copy + L"\" " + kInCopy;
    STARTUPINFOW si = {sizeof(si)};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(copy.c_str(), &command[0], nullptr, nullptr, TRUE, 0, nullptr, dir.Path().c_str(), &si, &pi))
        return 2;
    CloseHandle(pi.hThread);
    DWORD code = 2;
    if (WaitForSingleObject(pi.hProcess, kCopyBoundMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    else
        std::fprintf(stderr, "the bench did not end within %lu ms\n", kCopyBoundMs);
    CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc > 1 && std::wstring(argv[1]) == kInCopy)
        return Bench();
    return RunInCopy();
}
