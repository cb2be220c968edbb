// The engine's lines, written through the ILog its caller handed to Init (none: nothing written).
// Lines are formatted here, so a '%' inside a path never reaches the caller's formatter; wide texts
// go to the ANSI code page with WideCharToMultiByte.
#pragma once

#include <string>

#include "interfaces/EngineLog.h"

class CEngineLogWriter
{
public:
    void Attach(ILog* log) { m_log = log; }

    void Trace(const char* format, ...);
    void Warn(const char* format, ...);
    void Error(const char* format, ...);

    // A wide text (a "\\?\" prefix dropped) in the ANSI code page, for "%s".
    static std::string Ansi(const std::wstring& text);

private:
    void Write(int level, const char* format, va_list args);

    ILog* m_log = nullptr;
};
