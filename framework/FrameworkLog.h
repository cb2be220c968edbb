#pragma once
// The framework's own text log: one line per call, the file opened, appended and closed each time
// so that it can be read while the program runs, rotated to ".bak" beyond 1 MiB.
#include <windows.h>

#include <atomic>
#include <cstdarg>

#include "platform/CriticalSection.h"
#include "platform/String.h"

// Severity levels of the framework log.
enum DuiLogLevel
{
    DUILOG_DEBUG = 1,
    DUILOG_INFO = 2,
    DUILOG_ERROR = 4,
    DUILOG_CRITICAL = 8,
};

class FrameworkLog
{
public:
    static constexpr LONGLONG kRotateSize = 1048576;
    static constexpr int kMessageChars = 519;

    FrameworkLog() = default;
    ~FrameworkLog() { Close(); }
    FrameworkLog(const FrameworkLog&) = delete;
    FrameworkLog& operator=(const FrameworkLog&) = delete;

    // Switches logging on for the file at path (any existing content is kept) with the threshold.
    void Open(const CString& path, int threshold);
    // Switches logging off. Writers may be on other threads: the switch is made under the lock, so
    // Close returns only after a line being written has been finished, and every later call writes
    // nothing. The lock itself lives as long as the log object.
    void Close();

    void Write(int level, const wchar_t* format, ...);
    void WriteV(int level, const wchar_t* format, va_list args);

    BOOL IsOn() const { return m_on.load() ? TRUE : FALSE; }
    int GetThreshold() const { return m_threshold; }
    CString GetPath() const { return m_path; }
    // The writers' lock while logging is on, else null.
    CriticalSection* GetLock() { return IsOn() ? &m_lock : nullptr; }

    // The level word written for a level; any level that is not one of the four reads "DEBUG".
    static const wchar_t* LevelWord(int level);
    // Formats the message part of a line: at most kMessageChars characters, "%s" taking a wide string.
    static CString FormatLogMessage(const wchar_t* format, va_list args);

private:
    void WriteLine(int level, const CString& message, bool formatHasNewline);

    CString m_path;
    int m_threshold = 0;
    std::atomic<int> m_on{0};
    CriticalSection m_lock;
};
