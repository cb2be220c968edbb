// The log object handed to the trash-clean and leak-repair engines as their ILog: their lines go
// through the operation-log library into a file of the program folder.
#pragma once

#include "interfaces/EngineLog.h"
#include "platform/String.h"

class MVGUICLog : public ILog
{
public:
    enum
    {
        kLineBytes = 10240
    };

    // module: wide, converted to the ANSI code page; fileName: a file of the program folder.
    MVGUICLog(const wchar_t* module, const wchar_t* fileName);
    // module already in the ANSI code page.
    MVGUICLog(const char* module, const wchar_t* fileName);
    // The same with an explicit folder (ending in a backslash).
    MVGUICLog(const wchar_t* module, const wchar_t* fileName, const wchar_t* folder);
    virtual void Log(int level, const char* format, ...) override;
    ~MVGUICLog() = default;

    // Module key under which this object's file is announced and its lines written.
    const CStringA& LogModule() const { return m_logModule; }
    // Formats into `buf` of kLineBytes; a longer line is cut on a whole character and terminated.
    static void FormatLine(char* buf, const char* format, va_list args);

private:
    void Init(const wchar_t* module, const wchar_t* fileName, const CString& folder);

    // Each call formats into its own buffer, so two engines logging through two objects at once
    // never share one; the library writes each line whole.
    CStringA m_logModule;
};
