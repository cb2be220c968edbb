// argvlog: a stand-in for a started program. Appends one record with its command line and its
// arguments (as CommandLineToArgvW splits them) to the file named by MT_ARGVLOG, after waiting
// MT_ARGVLOG_DELAY milliseconds when that is set. Record: "BEGIN", "CMD <line>", "ARG <arg>"..., "END".
#include <windows.h>
#include <shellapi.h>

#include <cstdlib>
#include <string>

namespace {

std::wstring Env(const wchar_t* name)
{
    wchar_t buf[4096];
    DWORD n = GetEnvironmentVariableW(name, buf, 4096);
    return (n > 0 && n < 4096) ? std::wstring(buf, n) : std::wstring();
}

std::string Utf8(const std::wstring& w)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &s[0], n, nullptr, nullptr);
    return s;
}

}  // namespace

int wmain()
{
    std::wstring delay = Env(L"MT_ARGVLOG_DELAY");
    if (!delay.empty()) Sleep(static_cast<DWORD>(_wtoi(delay.c_str())));
    std::wstring path = Env(L"MT_ARGVLOG");
    if (path.empty()) return 2;

    std::wstring record = L"BEGIN\nCMD ";
    record += GetCommandLineW();
    record += L"\n";
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    for (int i = 0; argv && i < argc; ++i)
    {
        record += L"ARG ";
        record += argv[i];
        record += L"\n";
    }
    if (argv) LocalFree(argv);
    record += L"END\n";

    std::string bytes = Utf8(record);
    HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 3;
    DWORD written = 0;
    BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    return ok ? 0 : 4;
}
