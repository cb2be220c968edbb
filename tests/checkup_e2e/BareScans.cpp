/*
 * Runs the check-up's six engine scans one after another and tallies what each reports, so a test
 * can set the counts beside what the program shows. Each scan loads its engine, hands it a counter
 * whose callbacks count items and signal an end event, waits up to a fixed bound for that signal,
 * then stops and releases the engine before copying the counts into the result. RunBareScans
 * resets the result, shares one optimiser library between the run-item and optimiser scans, times
 * each scan apart and stops at the first failure, leaving its reason in failure.
 */
#include "BareScans.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "LeakFixture.h"
#include "interfaces/BrowserLock.h"
#include "interfaces/MVOptimize.h"
#include "interfaces/TrashClean.h"
#include "sysrepair/ComInit.h"
#include "sysrepair/SysRepair.h"

namespace checkup_e2e {

namespace {

// Bound on every wait for an engine's end signal, two minutes; a scan still running then counts as
// failed.
const DWORD kScanBoundMs = 120000;

using Clock = std::chrono::steady_clock;
double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// An engine library loaded by name from the program folder of this process, freed with the object.
class Library
{
public:
    // A failed load leaves a null module, and Entry then gives null for every name, so callers
    // need only check the entry points.
    explicit Library(const wchar_t* name) : m_module(LoadLibraryW(name)) {}
    ~Library()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    template <typename T>
    T Entry(const char* name) const
    {
        // The cast goes through void* to turn the FARPROC into the wanted function-pointer type.
        return m_module ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(m_module, name))) : nullptr;
    }

private:
    HMODULE m_module;
};

// An auto-reset event owned by a callback that the engine signals once with its end.
class EndEvent
{
public:
    // Auto-reset and first unsignalled: a Set that comes before the Wait is kept until the Wait
    // takes it.
    EndEvent() : m_event(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~EndEvent() { CloseHandle(m_event); }
    EndEvent(const EndEvent&) = delete;
    EndEvent& operator=(const EndEvent&) = delete;
    void Set() { SetEvent(m_event); }
    bool Wait(DWORD ms) { return WaitForSingleObject(m_event, ms) == WAIT_OBJECT_0; }

private:
    HANDLE m_event;
};

class TrashCounter : public ITrashCleanCallback
{
public:
    int OnMessage(int type, void* data) override
    {
        if (type == kTrashItemScanned && data)
        {
            const auto* event = static_cast<const TrashCleanEventData*>(data);
            ++reported;
            // An item counts as non-empty when it holds any bytes or any file.
            if (event->sizeBytes != 0 || event->fileCount != 0)
                ++nonEmpty;
        }
        else if (type == kTrashScanFinished)
            end.Set();
        return 1;
    }
    std::atomic<int> reported{0}, nonEmpty{0};
    EndEvent end;
};

class RunCounter : public IEnumRunCallBack
{
public:
    int OnRunItem(const RunItemRecord* item) override
    {
        // Items with the skip flag set are not counted at all; a nonzero state also counts one as
        // a problem.
        if (item && !item->n[RunItemRecord::kSkip])
        {
            ++items;
            if (item->n[RunItemRecord::kState])
                ++problems;
        }
        return 1;
    }
    void OnEnumStart(int) override {}
    void OnScanEnd() override { end.Set(); }
    void OnRestoreEnd() override {}
    void OnEnumProgress(int, int, int) override {}
    std::atomic<int> items{0}, problems{0};
    EndEvent end;
};

class OptimiseCounter : public ISysOptimizeCallBack
{
public:
    int OnSysOptItem(const OptimiseItemRecord* item) override
    {
        // Only items of level 3 that are also flagged optimisable count.
        if (item && item->n[OptimiseItemRecord::kLevel] == 3 && item->n[OptimiseItemRecord::kOptimisable])
            ++optimisable;
        return 1;
    }
    void OnScanStart() override {}
    void OnScanEnd() override { end.Set(); }
    std::atomic<int> optimisable{0};
    EndEvent end;
};

bool ScanTrash(const std::wstring& folder, BareScanResult& result, std::wstring& failure)
{
    Library library(L"ZIRoravUdere.dll");
    auto get = library.Entry<PFN_GetTrashCleanTask>("GetTrashCleanTask");
    auto release = library.Entry<PFN_FreeTrashCleanTask>("FreeTrashCleanTask");
    // Both entry points must exist before a task is taken, so release is there for any task that
    // is got.
    ITrashCleanTask* task = get && release ? get() : nullptr;
    if (!task)
        return failure = L"trash-clean engine", false;
    TrashCounter counter;
    leaktest::RecordingLog log;
    std::vector<INT32> ids;
    std::wstring rules = folder + L"mvclean.xml";
    // When Init fails or GetItems gives no items, ids stays empty, the scan never starts and the
    // result is a "trash scan" failure.
    if (task->Init(rules.c_str(), &log, &counter))
    {
        int count = 0;
        if (TrashCleanItem* items = task->GetItems(&count))
        {
            for (int i = 0; i < count; ++i)
                ids.push_back(items[i].itemId);
            task->FreeArray(items);
        }
    }
    // Short-circuit: the wait only happens once the scan has started, and it gives false after
    // kScanBoundMs.
    bool ended = !ids.empty() && task->StartScan(static_cast<int>(ids.size()), ids.data()) &&
                 counter.end.Wait(kScanBoundMs);
    // Stop and release run whether or not the scan ended, and the counts gathered so far are still
    // copied.
    task->StopScan();
    release(task);
    result.junkItems = counter.reported;
    result.junkNonEmpty = counter.nonEmpty;
    if (!ended)
        failure = L"trash scan";
    return ended;
}

bool ScanBoot(const Library& optimiser, BareScanResult& result, std::wstring& failure)
{
    auto get = optimiser.Entry<PFN_DllGetRunOptEng>("DllGetRunOptEng");
    auto release = optimiser.Entry<PFN_DllFreeRunOptEng>("DllFreeRunOptEng");
    IRunOptEng* engine = get && release ? get(6) : nullptr;
    if (!engine)
        return failure = L"run-item engine", false;
    RunCounter counter;
    bool ended = engine->Enum(0, &counter) && counter.end.Wait(kScanBoundMs);
    engine->Stop();
    release(engine);
    result.bootItems = counter.items;
    result.bootProblems = counter.problems;
    if (!ended)
        failure = L"run-item enumeration";
    return ended;
}

bool ScanPatches(const std::wstring& folder, BareScanResult& result, std::wstring& failure)
{
    leaktest::Task task;
    leaktest::RecordingCallback callback;
    leaktest::RecordingLog log;
    if (!task.Raw() || !task.Init(folder + L"REVizi_X64.xml", folder + L"temp\\", &callback, &log))
        return failure = L"leak-repair engine", false;
    bool ended = task->Scan(-1) && callback.WaitForType(kLeakScanDone, 1, kScanBoundMs);
    task->StopJob();
    task->ResetJob();
    task->Uninit();
    // Item notes are counted even after a timed-out scan; each is a patch, and those whose item is
    // missing also count as missing.
    for (const leaktest::Note& note : callback.Notes())
    {
        if (note.type != kLeakScanItem)
            continue;
        ++result.patches;
        result.patchesMissing += note.Item().missing ? 1 : 0;
    }
    if (!ended)
        failure = L"leak scan";
    return ended;
}

void ScanSystem(BareScanResult& result)
{
    // COM stays initialised for the whole loop over the categories.
    ComInit com;
    SysRepairItemList items;
    // All five categories add to one list; items with advice outside 1 to 4 are not anomalies.
    for (int category = 0; category <= 4; ++category)
        ScanSysItems(items, category);
    result.anomalies = static_cast<int>(std::count_if(items.begin(), items.end(), [](const SysRepairItem& item) {
        return item.advice >= 1 && item.advice <= 4;
    }));
}

bool QueryLock(BareScanResult& result, std::wstring& failure)
{
    Library library(L"MVBrowerLock.dll");
    auto init = library.Entry<PFN_InitialzeBrFunLib>("InitialzeBrFunLib");
    auto query = library.Entry<PFN_GetUserConfIsLockMainPage>("GetUserConfIsLockMainPage");
    auto clear = library.Entry<PFN_BrLibClear>("BrLibClear");
    if (!init || !query || !clear)
        return failure = L"browser-lock library", false;
    // Each buffer holds 1024 wide characters, which is the 2048 bytes passed below.
    std::vector<wchar_t> info(1024, L'\0'), page(1024, L'\0');
    init(1);
    // Any nonzero answer reads as locked; once the entry points are found this step cannot fail.
    result.homePageLocked = query(info.data(), 2048, page.data(), 2048) != 0;
    clear();
    return true;
}

bool ScanOptimiser(const Library& optimiser, BareScanResult& result, std::wstring& failure)
{
    auto get = optimiser.Entry<PFN_DllGetSysOptEng>("DllGetSysOptEng");
    auto release = optimiser.Entry<PFN_DllFreeSysOptEng>("DllFreeSysOptEng");
    ISysOptEng* engine = get && release ? get(6) : nullptr;
    if (!engine)
        return failure = L"system-optimisation engine", false;
    OptimiseCounter counter;
    bool ended = engine->Scan(&counter) && counter.end.Wait(kScanBoundMs);
    engine->Stop();
    release(engine);
    result.optimisable = counter.optimisable;
    if (!ended)
        failure = L"optimiser scan";
    return ended;
}

}  // namespace

int BareScanResult::Score() const
{
    // Integer division drops remainders: with 3 non-empty junk items, 25 run items, 9 missing
    // patches, 2 anomalies, an unlocked page and 1 optimisable item, 100 - 3 - 2 - 0 - 4 - 2 - 2
    // gives 87.
    int score = 100 - junkNonEmpty - bootItems / 10 - patchesMissing / 10 - 2 * anomalies - (homePageLocked ? 0 : 2) -
                2 * optimisable;
    return score < 0 ? 0 : score;
}

int BareScanResult::Found() const
{
    // Unlike Score, this counts run-item problems rather than all run items, and every missing
    // patch; an unlocked page adds one.
    return junkNonEmpty + bootProblems + patchesMissing + anomalies + (homePageLocked ? 0 : 1) + optimisable;
}

bool RunBareScans(const std::wstring& programFolder, BareScanResult& result, std::wstring& failure)
{
    // Starting from a fresh result, fields of scans after a failing one stay zero.
    result = BareScanResult();
    // Loaded once and kept for both the run-item and optimiser scans; if the load fails, ScanBoot
    // reports the run-item engine.
    Library optimiser(L"MVOptimize.dll");
    Clock::time_point start = Clock::now();
    if (!ScanTrash(programFolder, result, failure))
        return false;
    // Each time is written only when its scan succeeded.
    result.msTrash = MsSince(start);
    start = Clock::now();
    if (!ScanBoot(optimiser, result, failure))
        return false;
    result.msBoot = MsSince(start);
    start = Clock::now();
    if (!ScanPatches(programFolder, result, failure))
        return false;
    result.msLeak = MsSince(start);
    start = Clock::now();
    // The system scan has no failure path, so nothing is checked here.
    ScanSystem(result);
    result.msSystem = MsSince(start);
    start = Clock::now();
    if (!QueryLock(result, failure))
        return false;
    result.msLock = MsSince(start);
    start = Clock::now();
    if (!ScanOptimiser(optimiser, result, failure))
        return false;
    result.msOptimise = MsSince(start);
    return true;
}

}  // namespace checkup_e2e
