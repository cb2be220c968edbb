// Stand-in for the suite's companion programs (tray, service, guard, software manager, settings).
// It opens no window: it appends one line "<local time> <own name> <arguments>" to "<own name>.log"
// beside itself, in UTF-8 and with a single write so that concurrent starts never interleave, and
// exits with 0.
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "platform/HandleOwners.h"

namespace {

// This program's full name: its image name, the path it was started by, as the shell names the
// program's own folder; the module name serves only when the image name cannot be read (a start
// through a path without a drive gives the module a relative name).
std::wstring ProgramPath()
{
    std::vector<wchar_t> buf(MAX_PATH);
    for (;;)
    {
        DWORD n = static_cast<DWORD>(buf.size());
        if (::QueryFullProcessImageNameW(::GetCurrentProcess(), 0, buf.data(), &n))
            return std::wstring(buf.data(), n);
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || buf.size() >= 32768)
            break;
        buf.resize(buf.size() * 2);
    }
    for (;;)
    {
        DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0)
            return std::wstring();
        if (n < buf.size() - 1)
            return std::wstring(buf.data(), n);
        buf.resize(buf.size() * 2);
    }
}

// The command line after the program name and the blanks that follow it.
std::wstring Arguments()
{
    const wchar_t* p = ::GetCommandLineW();
    if (*p == L'"')
    {
        ++p;
        while (*p && *p != L'"')
            ++p;
        if (*p)
            ++p;
    }
    else
    {
        while (*p && *p != L' ' && *p != L'\t')
            ++p;
    }
    while (*p == L' ' || *p == L'\t')
        ++p;
    return p;
}

std::string Utf8(const std::wstring& text)
{
    int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    std::wstring path = ProgramPath();
    size_t slash = path.find_last_of(L'\\');
    std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos)
        name.resize(dot);

    SYSTEMTIME now;
    ::GetLocalTime(&now);
    wchar_t stamp[32];
    swprintf(stamp, 32, L"%04u-%02u-%02u %02u:%02u:%02u.%03u", now.wYear, now.wMonth, now.wDay, now.wHour,
             now.wMinute, now.wSecond, now.wMilliseconds);
    std::string line = Utf8(std::wstring(stamp) + L" " + name + L" " + Arguments() + L"\r\n");

    CKernelHandle file(::CreateFileW((folder + name + L".log").c_str(), FILE_APPEND_DATA,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                     nullptr));
    if (file.IsValid())
    {
        DWORD written = 0;
        ::WriteFile(file.Get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
    return 0;
}
