// Seeds the prefix with 300 Run values, 30 shortcuts, 30 tasks and 30 services, then times, side by
// side and interleaved, (a) the run engine's Enum to its end with a counting callback and (b) a bare
// listing of the same sources. Prints the medians of 15 rounds, the ratio, GetCount + Enum, and the
// cost of one program icon. Everything seeded is removed again.
#include <windows.h>
#include <shlobj.h>
#include <taskschd.h>
#include <wrl/client.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "PrefixFixtures.h"
#include "platform/ProgramFolder.h"
#include "youhuajiashu/ComScope.h"
#include "youhuajiashu/RunItemIcon.h"
#include "youhuajiashu/RunOptLoader.h"
#include "bench/BenchTiming.h"
#include "bench/BenchResult.h"

using Microsoft::WRL::ComPtr;

namespace {

using bench::NowMs;

// Takes its own copy so the caller's order is kept; with an even count, say 4 values, it returns
// index 2, the upper of the two middle values.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Counts each item the engine reports and sets a manual-reset event from OnScanEnd, so EngineEnum
// can block until the scan has ended whether Enum reports before it returns or after.
class Counter : public IEnumRunCallBack
{
public:
    // Manual reset and initially unsignalled: once OnScanEnd has set it, it stays set, so a wait
    // that starts after the scan ended returns at once.
    Counter() : ended(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Counter() { CloseHandle(ended); }
    int OnRunItem(const RunItemRecord*) override
    {
        ++items;
        return 1;
    }
    void OnEnumStart(int) override {}
    void OnScanEnd() override { SetEvent(ended); }
    void OnRestoreEnd() override {}
    void OnEnumProgress(int, int, int) override {}
    LONG items = 0;
    HANDLE ended;
};

// Runs Enum with a fresh Counter and waits without a bound for OnScanEnd, so the time taken covers
// the whole scan and the result is the number of OnRunItem calls.
int EngineEnum(IRunOptEng* engine)
{
    Counter c;
    engine->Enum(0, &c);
    WaitForSingleObject(c.ended, INFINITE);
    return c.items;
}

// A key that cannot be opened counts as 0; view is 0 for HKEY_CURRENT_USER and selects the 64-bit
// or 32-bit view under HKEY_LOCAL_MACHINE.
int CountValues(HKEY root, const wchar_t* path, REGSAM view)
{
    HKEY key;
    if (RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) return 0;
    int n = 0;
    wchar_t name[16384];
    BYTE data[8192];
    for (DWORD i = 0;; ++i)
    {
        // Both lengths are reset on each pass because RegEnumValueW overwrites them with the sizes
        // it read; the loop ends on the first index that does not return ERROR_SUCCESS.
        DWORD nameLen = 16384, dataLen = sizeof(data), type;
        if (RegEnumValueW(key, i, name, &nameLen, nullptr, &type, data, &dataLen) != ERROR_SUCCESS) break;
        ++n;
    }
    RegCloseKey(key);
    return n;
}

// Counts plain files in one folder, not its subfolders; a folder that does not exist counts as 0.
int CountFiles(const CString& folder)
{
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(folder + L"\\*", &fd);
    if (h == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do {
        // The "." and ".." entries carry the directory attribute, so they are never counted.
        n += !(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return n;
}

CString Special(int csidl)
{
    wchar_t buf[MAX_PATH] = {0};
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buf);
    return CString(buf);
}

// Adds the tasks of this folder, hidden ones included, then recurses into each subfolder, so the
// whole tree under the folder passed in is counted.
int WalkTasks(ITaskFolder* folder)
{
    int n = 0;
    ComPtr<IRegisteredTaskCollection> tasks;
    LONG count = 0;
    if (SUCCEEDED(folder->GetTasks(TASK_ENUM_HIDDEN, &tasks)) && SUCCEEDED(tasks->get_Count(&count))) n += count;
    ComPtr<ITaskFolderCollection> children;
    LONG childCount = 0;
    if (SUCCEEDED(folder->GetFolders(0, &children)) && SUCCEEDED(children->get_Count(&childCount)))
    {
        // The scheduler's collections are indexed from 1, so i runs from 1 to childCount
        // inclusive.
        for (LONG i = 1; i <= childCount; ++i)
        {
            VARIANT index;
            VariantInit(&index);
            index.vt = VT_I4;
            index.lVal = i;
            ComPtr<ITaskFolder> child;
            if (SUCCEEDED(children->get_Item(index, &child))) n += WalkTasks(child.Get());
        }
    }
    return n;
}

// Counts Run and DisabledRun values in three registry views, the files of four startup folders,
// every scheduled task from the root folder down and each Win32 service whose configuration can be
// read.
int BareListing()
{
    const wchar_t* run = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    const wchar_t* disabled = L"Software\\MVSoft\\MVOptimize\\DisabledRun";
    int n = 0;
    for (const wchar_t* path : {run, disabled})
    {
        n += CountValues(HKEY_CURRENT_USER, path, 0);
        n += CountValues(HKEY_LOCAL_MACHINE, path, KEY_WOW64_64KEY);
        n += CountValues(HKEY_LOCAL_MACHINE, path, KEY_WOW64_32KEY);
    }
    n += CountFiles(Special(CSIDL_STARTUP)) + CountFiles(Special(CSIDL_COMMON_STARTUP));
    n += CountFiles(Special(CSIDL_APPDATA) + L"\\MVSoft\\MVOptimize\\DisabledStartup");
    n += CountFiles(Special(CSIDL_COMMON_APPDATA) + L"\\MVSoft\\MVOptimize\\DisabledStartup");
    ComPtr<ITaskService> service;
    if (SUCCEEDED(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&service))))
    {
        VARIANT empty;
        VariantInit(&empty);
        ComPtr<ITaskFolder> root;
        BSTR slash = SysAllocString(L"\\");
        if (SUCCEEDED(service->Connect(empty, empty, empty, empty)) && SUCCEEDED(service->GetFolder(slash, &root)))
            n += WalkTasks(root.Get());
        SysFreeString(slash);
    }
    SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE);
    if (manager)
    {
        DWORD needed = 0, returned = 0, resume = 0;
        // This first call passes no buffer and only fills needed; the spare 1024 bytes leave room
        // if the list grows before the second call.
        EnumServicesStatusExW(manager, SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_STATE_ALL, nullptr, 0, &needed,
                              &returned, &resume, nullptr);
        std::vector<BYTE> buf(needed + 1024);
        // Reset so the second call starts again from the first service.
        resume = 0;
        if (EnumServicesStatusExW(manager, SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_STATE_ALL, buf.data(),
                                  (DWORD)buf.size(), &needed, &returned, &resume, nullptr))
        {
            auto* s = reinterpret_cast<ENUM_SERVICE_STATUS_PROCESSW*>(buf.data());
            for (DWORD i = 0; i < returned; ++i)
            {
                // A service counts only when it opens and its configuration is returned, so the
                // listing pays one open and one query per service.
                SC_HANDLE h = OpenServiceW(manager, s[i].lpServiceName, SERVICE_QUERY_CONFIG);
                if (!h) continue;
                BYTE config[8192];
                DWORD got = 0;
                if (QueryServiceConfigW(h, reinterpret_cast<QUERY_SERVICE_CONFIGW*>(config), sizeof(config), &got)) ++n;
                CloseServiceHandle(h);
            }
        }
        CloseServiceHandle(manager);
    }
    return n;
}

}  // namespace

int wmain()
{
    // The task scheduler objects used by BareListing are COM objects, so the multithreaded
    // apartment is held for the whole run.
    ComScope com(COINIT_MULTITHREADED);
    const CString program = L"C:\\engbench\\prog.exe";
    ProgramFileSeed file(program);
    std::vector<std::unique_ptr<RunValueSeed>> values;
    std::vector<std::unique_ptr<ShortcutSeed>> links;
    std::vector<std::unique_ptr<TaskSeed>> tasks;
    std::vector<std::unique_ptr<ServiceSeed>> services;
    wchar_t name[64];
    for (int i = 0; i < 300; ++i)
    {
        // %03d makes the 300 names EngBench000 to EngBench299.
        wsprintfW(name, L"EngBench%03d", i);
        // i % 3 splits the values 100 each over HKEY_CURRENT_USER, the 64-bit and the 32-bit view
        // of HKEY_LOCAL_MACHINE; for example i = 4 gives the 64-bit view.
        HKEY root = i % 3 == 0 ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        REGSAM view = i % 3 == 0 ? 0 : (i % 3 == 1 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY);
        // The data is the quoted program path, " /n" and the value's name, for example
        // "C:\engbench\prog.exe" /nEngBench004 with the path in quotes.
        values.emplace_back(new RunValueSeed(root, view, name, CString(L"\"") + program + L"\" /n" + name));
    }
    for (int i = 0; i < 30; ++i)
    {
        wsprintfW(name, L"EngBench%02d.lnk", i);
        links.emplace_back(new ShortcutSeed(name, program, L"/s"));
        wsprintfW(name, L"EngBenchTask%02d", i);
        tasks.emplace_back(new TaskSeed(name, ExecTaskXml(program, L"/t")));
        wsprintfW(name, L"EngBenchSvc%02d", i);
        services.emplace_back(new ServiceSeed(name, name, CString(L"\"") + program + L"\" -svc", SERVICE_DEMAND_START));
    }
    CRunOptLoader loader{CString()};
    IRunOptEng* engine = loader.GetRunEngine();
    if (!engine)
    {
        std::printf("MVOptimize.dll not loaded\n");
        return 1;
    }
    const int kRounds = 15;
    std::vector<double> enumMs, bareMs, countEnumMs;
    int items = 0, bare = 0, counted = 0;
    // Both results are discarded.
    EngineEnum(engine);  // warm both paths once
    BareListing();
    for (int r = 0; r < kRounds; ++r)
    {
        // Each round times three steps back to back in the same order: Enum, the bare listing,
        // then GetCount(-1) followed by a second full Enum, so the third time includes a whole
        // Enum.
        double t0 = NowMs();
        items = EngineEnum(engine);
        double t1 = NowMs();
        bare = BareListing();
        double t2 = NowMs();
        counted = engine->GetCount(-1);
        EngineEnum(engine);
        double t3 = NowMs();
        enumMs.push_back(t1 - t0);
        bareMs.push_back(t2 - t1);
        countEnumMs.push_back(t3 - t2);
    }
    double a = Median(enumMs), b = Median(bareMs);
    std::printf("(a) Enum to its end:        %8.2f ms median of %d (%d items)\n", a, kRounds, items);
    std::printf("(b) bare listing:           %8.2f ms median of %d (%d entries)\n", b, kRounds, bare);
    std::printf("    ratio (a)/(b):          %8.2f (target <= 2)\n", a / b);
    // Only the ratio of the two medians is judged; the GetCount and icon figures are printed for
    // reference.
    bench::ResultAtMost("engines_bench", "(a) optimiser Enum / (b) bare listing", a / b, 2);
    std::printf("    GetCount(-1) + Enum:    %8.2f ms median (count %d)\n", Median(countEnumMs), counted);
    CString icon = ProgramFolder() + L"engbench.ico";
    // GetIconFromFile takes narrow strings, so both paths are converted once outside the timed
    // loop.
    CStringA narrowProgram(program), narrowIcon(icon);
    std::vector<double> iconMs;
    for (int r = 0; r < kRounds; ++r)
    {
        double t0 = NowMs();
        GetIconFromFile(narrowProgram, narrowIcon);
        iconMs.push_back(NowMs() - t0);
    }
    // The icon file at this path is deleted once all rounds are done.
    DeleteFileW(icon);
    std::printf("    icon per startup item:  %8.2f ms median\n", Median(iconMs));
    // The engine is handed back to the loader that gave it, after the last use of it.
    loader.FreeRunEngine(engine);
    return 0;
}
