#pragma once
// The framework's own text log: one line per call, the file opened, appended and closed each time
// so that it can be read while the program runs, rotated to ".bak" beyond 1 MiB.
#include <windows.h>

#include <atomic>
#include <cstdarg>
#include <memory>

#include "platform/CriticalSection.h"
#include "platform/String.h"

// Severity levels of the framework log.
enum DuiLogLevel {
    DUILOG_DEBUG = 1,
    DUILOG_INFO = 2,
    DUILOG_ERROR = 4,
    DUILOG_CRITICAL = 8,
};

class FrameworkLog {
public:
    static constexpr LONGLONG kRotateSize = 1048576;
    static constexpr int kMessageChars = 519;

    FrameworkLog() = default;
    ~FrameworkLog() { Close(); }
    FrameworkLog(const FrameworkLog&) = delete;
    FrameworkLog& operator=(const FrameworkLog&) = delete;

    // Switches logging on for the file at path (any existing content is kept) with the threshold.
    void Open(const CString& path, int threshold);
    // Switches logging off; the on flag is cleared before the lock goes away, so a late writer on
    // another thread sees "off" instead of a deleted lock.
    void Close();

    void Write(int level, const wchar_t* format, ...);
    void WriteV(int level, const wchar_t* format, va_list args);

    BOOL IsOn() const { return m_on.load() ? TRUE : FALSE; }
    int GetThreshold() const { return m_threshold; }
    CString GetPath() const { return m_path; }
    CriticalSection* GetLock() { return m_lock.get(); }

    // The level word written for a level; any level that is not one of the four reads "DEBUG".
    static const wchar_t* LevelWord(int level);
    // Formats the message part of a line: at most kMessageChars characters, "%s" taking a wide string.
    static CString FormatLogMessage(const wchar_t* format, va_list args);

private:
    void WriteLine(int level, const CString& message, bool formatHasNewline);

    CString m_path;
    int m_threshold = 0;
    std::atomic<int> m_on{0};
    std::unique_ptr<CriticalSection> m_lock;
};
