/*
 * Converts the wide text to the ANSI code page, sizing first and then filling, and passes it to
 * the caller's log as one "%s" argument; without a log nothing happens.
 */
#include "standins/REVizi/LeakLog.h"

#include <windows.h>

void LeakLog::Write(int level, const std::wstring& text) const
{
    if (!m_log) return;
    std::string narrow;
    int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (n > 0)
    {
        narrow.resize(size_t(n));
        WideCharToMultiByte(CP_ACP, 0, text.c_str(), int(text.size()), &narrow[0], n, nullptr, nullptr);
    }
    m_log->Log(level, "%s", narrow.c_str());
}
