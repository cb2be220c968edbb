// Lines per second through OxLog.dll against the same lines written with buffered fwrite under one
// mutex, both measured in this run. OxLog writes each line through before its call returns: one
// WriteFile per line, or per group of lines that arrived while another thread wrote. A rate far
// below a tenth of the buffered one would mean a lock held over formatting, or a file opened per line.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchResult.h"
#include "platform/HandleOwners.h"

namespace {

using InitLogFn = void(__cdecl*)(const char*, const char*, int);
using LineFn = void(__cdecl*)(const char*, const char*, ...);

constexpr int kThreads = 4;
constexpr int kLines = 50000;

template <typename Body>
double LinesPerSecond(Body body)
{
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back(body, t);
    for (auto& th : threads) th.join();
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return kThreads * double(kLines) / secs;
}

std::string TempFile(const char* name)
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + name;
}

}  // namespace

int wmain()
{
    CLibraryHandle lib(LoadLibraryW(L"OxLog.dll"));
    if (!lib.IsLoaded())
    {
        fprintf(stderr, "OxLog.dll not found\n");
        return 1;
    }
    auto init = reinterpret_cast<InitLogFn>(reinterpret_cast<void*>(GetProcAddress(lib.Get(), "InitLog")));
    auto info = reinterpret_cast<LineFn>(reinterpret_cast<void*>(GetProcAddress(lib.Get(), "Info")));
    std::string oxPath = TempFile("oxlog_bench.log"), rawPath = TempFile("oxlog_bench_raw.log");
    DeleteFileA(oxPath.c_str());
    DeleteFileA(rawPath.c_str());

    init(oxPath.c_str(), "bench", 0);
    double ox = LinesPerSecond([&](int t) {
        for (int n = 0; n < kLines; ++n) info("bench", "[%s(%d)] n=%d %S", "OxLogBench", t, n, L"中文参数");
    });

    FILE* raw = fopen(rawPath.c_str(), "ab");
    std::mutex m;
    double buffered = LinesPerSecond([&](int t) {
        for (int n = 0; n < kLines; ++n)
        {
            char line[160];
            SYSTEMTIME st;
            GetLocalTime(&st);
            int len = snprintf(line, sizeof line, "%04u-%02u-%02u %02u:%02u:%02u.%03u [%lu] INFO bench: [%s(%d)] n=%d %s\r\n",
                               st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds,
                               GetCurrentThreadId(), "OxLogBench", t, n, "\xd6\xd0\xce\xc4\xb2\xce\xca\xfd");
            std::lock_guard<std::mutex> hold(m);
            fwrite(line, 1, size_t(len), raw);
        }
    });
    fclose(raw);
    lib.Reset();
    DeleteFileA(oxPath.c_str());
    DeleteFileA(rawPath.c_str());

    printf("%d threads x %d lines\n", kThreads, kLines);
    printf("OxLog            %12.0f lines/s\n", ox);
    printf("buffered fwrite  %12.0f lines/s\n", buffered);
    printf("ratio OxLog/buffered %.3f (target >= 0.100)\n", ox / buffered);
    bench::ResultAtLeast("oxlog_bench", "OxLog lines/s / buffered fwrite lines/s", ox / buffered, 0.1);
    return 0;
}
