// The engine's side of the caller's ILog: wide texts go out as one narrow line in the ANSI code page,
// always through "%s", so no text from a list or a path is ever read as a format.
#pragma once

#include <string>

#include "interfaces/EngineLog.h"

class LeakLog
{
public:
    explicit LeakLog(ILog* log = nullptr) : m_log(log) {}
    void Trace(const std::wstring& text) const { Write(kEngineLogTrace, text); }
    void Warn(const std::wstring& text) const { Write(kEngineLogWarning, text); }
    void Error(const std::wstring& text) const { Write(kEngineLogError, text); }

private:
    void Write(int level, const std::wstring& text) const;

    ILog* m_log;
};
