// The log interface handed to the trash-clean and leak-repair engines. The engines call it on their
// own threads; the owner deletes the object through its own type (no virtual destructor here).
#pragma once

class ILog
{
public:
    // level 1 trace, 2 warning, 4 error; other levels write nothing. Narrow printf-style format in
    // the ANSI code page.
    virtual void Log(int level, const char* format, ...) = 0;
};

enum EngineLogLevel
{
    kEngineLogTrace = 1,
    kEngineLogWarning = 2,
    kEngineLogError = 4
};
