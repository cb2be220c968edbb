// The operation-log library: one line per call, whole even when many threads write at once.
#include "interfaces/OxLog.h"

#include <windows.h>

#include <cstdarg>
#include <string>

#include "standins/OxLog/LogFormat.h"
#include "standins/OxLog/LogRegistry.h"

namespace {

// "2026-12-12 19:30:01.123 [1234] INFO ".
void AppendHead(std::string& out, const char* level)
{
    SYSTEMTIME t;
    GetLocalTime(&t);
    oxlog::AppendDecimal(out, t.wYear, 4);
    out += '-';
    oxlog::AppendDecimal(out, t.wMonth, 2);
    out += '-';
    oxlog::AppendDecimal(out, t.wDay, 2);
    out += ' ';
    oxlog::AppendDecimal(out, t.wHour, 2);
    out += ':';
    oxlog::AppendDecimal(out, t.wMinute, 2);
    out += ':';
    oxlog::AppendDecimal(out, t.wSecond, 2);
    out += '.';
    oxlog::AppendDecimal(out, t.wMilliseconds, 3);
    out += " [";
    oxlog::AppendDecimal(out, GetCurrentThreadId());
    out += "] ";
    out += level;
    out += ' ';
}

// "2026-12-12 19:30:01.123 [1234] INFO 主界面: text\r\n". Built before any lock is taken, in one
// buffer.
std::string BuildLine(const char* level, const char* module, const char* format, va_list args)
{
    std::string line;
    line.reserve(256);
    AppendHead(line, level);
    line += module ? module : "";
    line += ": ";
    size_t text = line.size();
    oxlog::AppendMessageText(line, format, args);
    while (line.size() > text && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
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
