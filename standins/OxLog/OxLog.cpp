// The operation-log library: one line per call, whole even when many threads write at once.
#include "interfaces/OxLog.h"

#include <windows.h>

#include <cstdarg>
#include <string>

#include "standins/OxLog/LogFormat.h"
#include "standins/OxLog/LogRegistry.h"

namespace {

// "2026-12-12 19:30:01.123 [1234] INFO 主界面: text\r\n". Built before any lock is taken.
std::string BuildLine(const char* level, const char* module, const char* format, va_list args)
{
    std::string text = oxlog::FormatMessageText(format, args);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    SYSTEMTIME t;
    GetLocalTime(&t);
    char head[96];
    wsprintfA(head, "%04u-%02u-%02u %02u:%02u:%02u.%03u [%lu] %s ", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
              t.wSecond, t.wMilliseconds, GetCurrentThreadId(), level);
    std::string line;
    line.reserve(text.size() + 128);
    line += head;
    line += module ? module : "";
    line += ": ";
    line += text;
    line += "\r\n";
    return line;
}

void WriteLine(const char* level, const char* module, const char* format, va_list args)
{
    std::string line = BuildLine(level, module, format, args);
    if (oxlog::LogFile* file = oxlog::LogRegistry::Instance().FileFor(module)) file->Write(line);
}

}  // namespace

extern "C" {

void __cdecl InitLog(const char* path, const char* module, int)
{
    oxlog::LogRegistry::Instance().Announce(path, module);
}

void __cdecl Trace(const char* module, const char* format, ...)
{
    va_list a;
    va_start(a, format);
    WriteLine("TRACE", module, format, a);
    va_end(a);
}

void __cdecl Warn(const char* module, const char* format, ...)
{
    va_list a;
    va_start(a, format);
    WriteLine("WARN", module, format, a);
    va_end(a);
}

void __cdecl Info(const char* module, const char* format, ...)
{
    va_list a;
    va_start(a, format);
    WriteLine("INFO", module, format, a);
    va_end(a);
}

void __cdecl Error(const char* module, const char* format, ...)
{
    va_list a;
    va_start(a, format);
    WriteLine("ERROR", module, format, a);
    va_end(a);
}

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    // At process exit other threads may have died holding a lock: take none, let the system close
    // the files. On FreeLibrary no other thread can be inside the library any more.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) oxlog::LogRegistry::Instance().CloseAll();
    return TRUE;
}

}  // extern "C"
