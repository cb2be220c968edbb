#include "loudongxiufu/MVGUICLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "interfaces/OxLog.h"
#include "loudongxiufu/AnsiText.h"
#include "platform/ProgramFolder.h"

namespace {

const char kSource[] = "loudongxiufu\\MVCLeakRepairCallback";

CStringA Ansi(const wchar_t* text)
{
    CStringA out;
    if (!ToAnsiExact(text, out)) out = CStringA(text);  // best effort for display text
    return out;
}

// Length of the prefix of `text` (n bytes) that ends on a whole double-byte character.
size_t WholeCharacters(const char* text, size_t n)
{
    size_t i = 0;
    while (i < n)
    {
        size_t step = IsDBCSLeadByteEx(CP_ACP, (BYTE)text[i]) ? 2 : 1;
        if (i + step > n) break;
        i += step;
    }
    return i;
}

}  // namespace

MVGUICLog::MVGUICLog(const wchar_t* module, const wchar_t* fileName) { Init(module, fileName, ProgramFolder()); }

MVGUICLog::MVGUICLog(const char* module, const wchar_t* fileName)
{
    CString wide(module ? module : "");
    Init(wide, fileName, ProgramFolder());
}

MVGUICLog::MVGUICLog(const wchar_t* module, const wchar_t* fileName, const wchar_t* folder)
{
    Init(module, fileName, CString(folder));
}

void MVGUICLog::Init(const wchar_t* module, const wchar_t* fileName, const CString& folder)
{
    // The pages announce their own operation log under the same module names; a key of its own
    // keeps the engines' lines in this object's file.
    CString key;
    key.Format(L"%s(%s)", module ? module : L"", fileName ? fileName : L"");
    m_logModule = Ansi(key);

    CString path = folder + (fileName ? fileName : L"");
    CStringA narrowPath;
    bool converted = ToAnsiExact(path, narrowPath);
    InitLog(converted ? narrowPath.GetString() : nullptr, m_logModule, 0);
}

void MVGUICLog::FormatLine(char* buf, const char* format, va_list args)
{
    std::memset(buf, 0, kLineBytes);
    if (!format) return;
    // The C runtime's _vsnprintf leaves a full buffer without a terminator: keep the last byte for it.
    int n = _vsnprintf(buf, kLineBytes - 1, format, args);
    buf[kLineBytes - 1] = 0;
    if (n < 0 || n >= kLineBytes - 1)
    {
        size_t keep = WholeCharacters(buf, std::strlen(buf));
        buf[keep] = 0;
    }
}

void MVGUICLog::Log(int level, const char* format, ...)
{
    typedef void(__cdecl * WriteFn)(const char*, const char*, ...);
    WriteFn write = nullptr;
    int line = 0;
    switch (level)
    {
    case kEngineLogTrace:
        write = &Trace;
        line = 148;
        break;
    case kEngineLogWarning:
        write = &Warn;
        line = 152;
        break;
    case kEngineLogError:
        write = &Error;
        line = 156;
        break;
    default: return;
    }
    char buf[kLineBytes];
    va_list args;
    va_start(args, format);
    FormatLine(buf, format, args);
    va_end(args);
    write(m_logModule, "[%s(%d)] %s", kSource, line, buf);
}
