// Leak-repair engine scan against bare registry reads.
//
// A list of 500 patches, each with a registry rule on a key of its own (HKCU, the bench's key), half
// of the keys present with their value, half absent. Side (a): the engine's Scan(-1) until its scan
// end (type 2) reaches a counting callback. Side (b): RegOpenKeyExW, RegQueryValueExW and
// RegCloseKey on the same 500 keys and values. Both are taken in turns in one run, 15 rounds; the
// medians, the fastest rounds and the ratio (a) / (b) are printed (target: at most 2). The list's
// parse (Init) is timed apart, on fresh tasks.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "interfaces/LeakRepair.h"
#include "bench/BenchTiming.h"
#include "bench/BenchResult.h"

namespace {

constexpr int kEntries = 500;
constexpr int kRounds = 15;
const wchar_t kBenchKey[] = L"Software\\MVSoft\\REViziBench";

using bench::NowMs;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Fastest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

std::wstring KeyOf(int i) { return std::wstring(kBenchKey) + L"\\k" + std::to_wstring(i); }
std::wstring ValueOf(int i) { return L"KB" + std::to_wstring(100000 + i); }

// The bench's registry keys: even entries present with their value, odd ones absent. Removed again.
class BenchKeys
{
public:
    BenchKeys()
    {
        for (int i = 0; i < kEntries; i += 2)
        {
            HKEY hKey = nullptr;
            if (RegCreateKeyExW(HKEY_CURRENT_USER, KeyOf(i).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hKey,
                                nullptr) != ERROR_SUCCESS)
                continue;
            DWORD one = 1;
            RegSetValueExW(hKey, ValueOf(i).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one));
            RegCloseKey(hKey);
        }
    }
    ~BenchKeys()
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, kBenchKey);
        RegDeleteKeyW(HKEY_CURRENT_USER, kBenchKey);
        RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\MVSoft");  // only when nothing else is in it
    }
    BenchKeys(const BenchKeys&) = delete;
    BenchKeys& operator=(const BenchKeys&) = delete;
};

// Side (b): the same reads the rules need, without the engine. Returns the values found.
int BareReads()
{
    int found = 0;
    for (int i = 0; i < kEntries; ++i)
    {
        HKEY hKey = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, KeyOf(i).c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &hKey) !=
            ERROR_SUCCESS)
            continue;
        DWORD value = 0, size = sizeof(value), type = 0;
        if (RegQueryValueExW(hKey, ValueOf(i).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
                ERROR_SUCCESS &&
            type == REG_DWORD && value == 1)
            ++found;
        RegCloseKey(hKey);
    }
    return found;
}

std::string Utf8(const std::wstring& w)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    if (n)
        WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

bool WriteList(const std::wstring& path)
{
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<patchlist>\r\n";
    const std::wstring hash(64, L'0');
    for (int i = 0; i < kEntries; ++i)
    {
        xml += L"  <patch id=\"" + std::to_wstring(1000 + i) + L"\" kb=\"" + std::to_wstring(100000 + i) +
               L"\" title=\"补丁" + std::to_wstring(i) + L"\" summary=\"s\" severity=\"" + std::to_wstring(1 + i % 4) +
               L"\" size=\"1024\" sha256=\"" + hash + L"\" source=\"p" + std::to_wstring(i) +
               L".exe\"><rule scheme=\"regvalue\" root=\"HKCU\" key=\"" + KeyOf(i) + L"\" value=\"" + ValueOf(i) +
               L"\" data=\"1\"/></patch>\r\n";
    }
    xml += L"</patchlist>\r\n";
    std::string bytes = Utf8(xml);
    HANDLE hFile = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(hFile, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(hFile);
    return ok && written == bytes.size();
}

// Counts what the engine reports; the scan's end sets an event.
class CountingCallback : public ILeakRepairCallback
{
public:
    CountingCallback() : m_hDone(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    ~CountingCallback() { CloseHandle(m_hDone); }
    CountingCallback(const CountingCallback&) = delete;
    CountingCallback& operator=(const CountingCallback&) = delete;

    int OnMessage(int type, void* data) override
    {
        if (type == kLeakScanItem && data && static_cast<const LeakRepairItem*>(data)->missing)
            InterlockedIncrement(&m_missing);
        if (type == kLeakScanItem)
            InterlockedIncrement(&m_items);
        if (type == kLeakScanTotal)
            m_firstMs = NowMs();
        if (type == kLeakScanDone)
            SetEvent(m_hDone);
        return 1;
    }
    void Reset()
    {
        m_items = 0;
        m_missing = 0;
    }
    bool WaitDone(DWORD ms) { return WaitForSingleObject(m_hDone, ms) == WAIT_OBJECT_0; }
    LONG Items() const { return m_items; }
    LONG Missing() const { return m_missing; }
    double FirstMs() const { return m_firstMs; }

private:
    HANDLE m_hDone;
    volatile LONG m_items = 0;
    volatile LONG m_missing = 0;
    volatile double m_firstMs = 0;
};

class NullLog : public ILog
{
public:
    void Log(int, const char*, ...) override {}
};

struct Engine
{
    HMODULE hModule = nullptr;
    PFN_GetLeakRepairTask get = nullptr;
    PFN_FreeLeakRepairTask free = nullptr;
};

std::wstring ExeFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s(path);
    return s.substr(0, s.find_last_of(L'\\') + 1);
}

int InitTask(ILeakRepairTask* task, const std::wstring& list, const std::wstring& temp, ILeakRepairCallback* cb,
             ILog* log)
{
    LeakRepairInitBlock block;
    ZeroMemory(&block, sizeof(block));
    wcsncpy(block.rulePath, list.c_str(), ARRAYSIZE(block.rulePath) - 1);
    wcsncpy(block.tempFolder, temp.c_str(), ARRAYSIZE(block.tempFolder) - 1);
    block.callback = cb;
    block.log = log;
    return task->Init(&block);
}

}  // namespace

int wmain()
{
    // Both sides run their threads on one processor, so that neither gains from where the system
    // happens to schedule it.
    SetProcessAffinityMask(GetCurrentProcess(), 1);
    const std::wstring folder = ExeFolder();
    Engine engine;
    engine.hModule = LoadLibraryW((folder + L"REVizi.dll").c_str());
    if (engine.hModule)
    {
        engine.get = reinterpret_cast<PFN_GetLeakRepairTask>(
            reinterpret_cast<void*>(GetProcAddress(engine.hModule, "GetLeakRepairTask")));
        engine.free = reinterpret_cast<PFN_FreeLeakRepairTask>(
            reinterpret_cast<void*>(GetProcAddress(engine.hModule, "FreeLeakRepairTask")));
    }
    if (!engine.get || !engine.free)
    {
        std::printf("REVizi.dll or its exports not found\n");
        return 2;
    }
    wchar_t tempBase[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, tempBase);
    const std::wstring work = std::wstring(tempBase) + L"leakrepair_bench_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(work.c_str(), nullptr);
    const std::wstring list = work + L"REVizi_X64.xml";
    const std::wstring temp = work + L"temp\\";
    if (!WriteList(list))
    {
        std::printf("cannot write the list\n");
        return 2;
    }
    BenchKeys keys;
    CountingCallback callback;
    NullLog log;

    // The list's parse, apart: Init of fresh tasks.
    std::vector<double> inits;
    for (int round = 0; round < kRounds; ++round)
    {
        ILeakRepairTask* task = engine.get();
        double t0 = NowMs();
        int ok = InitTask(task, list, temp, &callback, &log);
        inits.push_back(NowMs() - t0);
        task->Uninit();
        engine.free(task);
        if (!ok)
        {
            std::printf("Init failed\n");
            return 2;
        }
    }

    ILeakRepairTask* task = engine.get();
    if (!InitTask(task, list, temp, &callback, &log))
    {
        std::printf("Init failed\n");
        return 2;
    }
    std::vector<double> scans, reads, starts;
    int found = 0;
    LONG items = 0, missing = 0;
    bool failed = false;
    auto scanOnce = [&] {
        callback.Reset();
        double t0 = NowMs();
        // The previous job may still be finishing after its last record: retry until the task takes it.
        while (!task->Scan(-1))
        {
            Sleep(1);
            t0 = NowMs();
        }
        if (!callback.WaitDone(30000))
            failed = true;
        double t1 = NowMs();
        scans.push_back(t1 - t0);
        starts.push_back(callback.FirstMs() - t0);
        items = callback.Items();
        missing = callback.Missing();
    };
    auto readOnce = [&] {
        double t0 = NowMs();
        found = BareReads();
        reads.push_back(NowMs() - t0);
    };
    // One warm-up of each, then the rounds, the side that goes first alternating.
    scanOnce();
    readOnce();
    scans.clear();
    reads.clear();
    for (int round = 0; round < kRounds && !failed; ++round)
    {
        if (round % 2 == 0)
        {
            scanOnce();
            readOnce();
        }
        else
        {
            readOnce();
            scanOnce();
        }
    }
    task->Uninit();
    engine.free(task);

    RemoveDirectoryW(temp.c_str());
    DeleteFileW(list.c_str());
    RemoveDirectoryW(work.c_str());
    if (failed)
    {
        std::printf("a scan did not end\n");
        return 1;
    }

    const double a = Median(scans), b = Median(reads);
    std::printf("leak-repair scan vs bare registry reads, %d entries over %d keys (%d present), %d rounds\n",
                kEntries, kEntries, kEntries / 2, kRounds);
    std::printf("  engine Init (list parse) : median %8.3f ms, fastest %8.3f ms\n", Median(inits), Fastest(inits));
    std::printf("  (a) Scan to type 2       : median %8.3f ms, fastest %8.3f ms (%ld records, %ld missing)\n", a,
                Fastest(scans), items, missing);
    std::printf("  (a) of which to type 0   : median %8.3f ms\n", Median(starts));
    std::printf("  (b) open/query/close     : median %8.3f ms, fastest %8.3f ms (%d values found)\n", b,
                Fastest(reads), found);
    std::printf("  ratio (a)/(b)            : %.2f (target <= 2.00)\n", b > 0 ? a / b : 0.0);
    bench::ResultAtMost("leakrepair_bench", "(a) leak-repair scan / (b) bare registry reads", b > 0 ? a / b : -1, 2);
    return 0;
}
