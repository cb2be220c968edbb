#include "framework/FrameworkLog.h"

#include <cwchar>
#include <string>

#include "platform/HandleOwners.h"

namespace {

// Owns one handle of the log file for the duration of one line.
class LogFileHandle
{
public:
    LogFileHandle() = default;
    bool Open(const CString& path)
    {
        Reset();
        // Shared for delete as well, so that another instance of the program writing the same log
        // does not keep this one from rotating it.
        m_file.Reset(CreateFileW(path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
        return IsOpen();
    }

    bool IsOpen() const { return m_file.IsValid(); }
    void Reset() { m_file.Reset(); }
    bool Size(LONGLONG& size) const
    {
        LARGE_INTEGER li{};
        if (!GetFileSizeEx(m_file.Get(), &li)) return false;
        size = li.QuadPart;
        return true;
    }
    bool Write(const std::string& bytes) const
    {
        DWORD written = 0;
        return WriteFile(m_file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size();
    }

private:
    CKernelHandle m_file;
};

// The line in the ANSI code page, as a text-mode stream would write it: every line feed as CR LF.
std::string ToAnsiText(const CString& line)
{
    std::wstring crlf;
    crlf.reserve(line.GetLength() + 8);
    for (int i = 0; i < line.GetLength(); ++i)
    {
        wchar_t c = line[i];
        if (c == L'\n') crlf += L'\r';
        crlf += c;
    }
    int n = WideCharToMultiByte(CP_ACP, 0, crlf.data(), static_cast<int>(crlf.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, crlf.data(), static_cast<int>(crlf.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

void FrameworkLog::Open(const CString& path, int threshold)
{
    CriticalSectionLock hold(m_lock);
    m_path = path;
    m_threshold = threshold;
    m_on.store(1);
}

void FrameworkLog::Close()
{
    CriticalSectionLock hold(m_lock);
    m_on.store(0);
}

void FrameworkLog::Write(int level, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    WriteV(level, format, args);
    va_end(args);
}

void FrameworkLog::WriteV(int level, const wchar_t* format, va_list args)
{
    if (!m_on.load() || level < m_threshold || !format) return;
    CriticalSectionLock hold(m_lock);
    // Looked at again under the lock: a Close that came first has switched logging off.
    if (!m_on.load()) return;
    CString message = FormatLogMessage(format, args);
    WriteLine(level, message, std::wcschr(format, L'\n') != nullptr);
}

const wchar_t* FrameworkLog::LevelWord(int level)
{
    switch (level)
    {
    case DUILOG_INFO: return L"INFO";
    case DUILOG_ERROR: return L"ERROR";
    case DUILOG_CRITICAL: return L"CRITICAL";
    default: return L"DEBUG";
    }
}

CString FrameworkLog::FormatLogMessage(const wchar_t* format, va_list args)
{
    wchar_t buf[kMessageChars + 1] = {};
    va_list copy;
    va_copy(copy, args);
    // The C runtime's own formatter: "%s" in a wide format takes a wide string there.
    platform::StringTraits<wchar_t>::FormatInto(buf, kMessageChars + 1, format, copy);
    va_end(copy);
    buf[kMessageChars] = 0;
    return CString(buf);
}

void FrameworkLog::WriteLine(int level, const CString& message, bool formatHasNewline)
{
    LogFileHandle file;
    if (!file.Open(m_path)) return;
    LONGLONG size = 0;
    if (!file.Size(size)) return;
    if (size > kRotateSize)
    {
        file.Reset();
        CString bak = m_path + L".bak";
        // The older generation is replaced in the same step. When the log cannot be moved aside
        // (another program holds it without sharing delete, or the ".bak" is held), keep appending:
        // starting an empty file here would throw away everything written so far. The next line
        // tries the rotation again.
        MoveFileExW(m_path, bak, MOVEFILE_REPLACE_EXISTING);
        if (!file.Open(m_path)) return;
    }

    SYSTEMTIME t{};
    GetLocalTime(&t);
    CString line;
    line.Format(L"%s %02d-%02d-%02d %02d:%02d:%02d[%u] : %s", LevelWord(level), t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond, GetCurrentThreadId(), static_cast<const wchar_t*>(message));
    if (!formatHasNewline) line += L"\n";
    file.Write(ToAnsiText(line));
}
