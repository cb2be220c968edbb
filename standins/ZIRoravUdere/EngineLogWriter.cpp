/*
 * Formats each engine line here and hands it to the attached log as a single "%s" argument. Trace,
 * Warn and Error differ only in the level they pass to Write, and with no log attached nothing is
 * formatted at all.
 */
#include "standins/ZIRoravUdere/EngineLogWriter.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "standins/ZIRoravUdere/LongPath.h"

std::string CEngineLogWriter::Ansi(const std::wstring& text)
{
    const wchar_t* shown = longpath::StripPtr(text.c_str());
    int n = WideCharToMultiByte(CP_ACP, 0, shown, -1, nullptr, 0, nullptr, nullptr);
    // n counts the terminator, so 1 means an empty text and 0 a failed conversion; both give an
    // empty string.
    if (n <= 1) return std::string();
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, shown, -1, &out[0], n, nullptr, nullptr);
    out.resize(size_t(n - 1));
    return out;
}

void CEngineLogWriter::Write(int level, const char* format, va_list args)
{
    if (!m_log) return;
    char small[512];
    va_list copy;
    va_copy(copy, args);
    // A copy is formatted first because vsnprintf consumes a va_list, which leaves the original
    // usable for a second pass when n, the length without terminator, reaches 512 or more.
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return;
    if (size_t(n) < sizeof small)
    {
        m_log->Log(level, "%s", small);
        return;
    }
    std::vector<char> big(size_t(n) + 1);
    std::vsnprintf(big.data(), big.size(), format, args);
    m_log->Log(level, "%s", big.data());
}

void CEngineLogWriter::Trace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Write(kEngineLogTrace, format, args);
    va_end(args);
}

void CEngineLogWriter::Warn(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Write(kEngineLogWarning, format, args);
    va_end(args);
}

void CEngineLogWriter::Error(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Write(kEngineLogError, format, args);
    va_end(args);
}
