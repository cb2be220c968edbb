// Unix links the host makes in the test prefix (Wine 8 cannot make links itself). Wine lists a link
// to a file as a plain file with its target's size, and one to a folder as a reparse folder.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "HostPath.h"
#include "Waits.h"

namespace mt_test {

// The host path of a Windows path; empty when not under Wine.
inline std::string UnixPath(const std::wstring& path)
{
    using ToUnixFn = char*(CDECL*)(LPCWSTR);
    auto toUnix = reinterpret_cast<ToUnixFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* converted = toUnix ? toUnix(path.c_str()) : nullptr;
    std::string out = converted ? converted : "";
    if (converted)
        ::HeapFree(::GetProcessHeap(), 0, converted);
    return out;
}

inline std::wstring WideFromUtf8(const std::string& utf8)
{
    int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), int(utf8.size()), &out[0], n);
    return out;
}

// Runs a host command (Wine starts it without a process handle) and waits until `done` holds.
inline bool RunHost(const std::wstring& command, const std::function<bool()>& done)
{
    std::wstring line = command;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    if (pi.hThread)
        ::CloseHandle(pi.hThread);
    if (pi.hProcess)
        ::CloseHandle(pi.hProcess);
    return WaitUntil(done);
}

// A Unix link the host makes at `link` to `target`, removed by the host when the object goes (a
// Windows delete of it would reach its target). Both are seen only while the link leads somewhere.
class HostLink
{
public:
    HostLink(const std::wstring& target, const std::wstring& link) : m_link(link)
    {
        m_made = RunHost(HostPath("/bin/ln") + L" -s \"" + WideFromUtf8(UnixPath(target)) + L"\" \"" +
                             WideFromUtf8(UnixPath(link)) + L"\"",
                         [&] { return Exists(m_link); });
    }
    ~HostLink()
    {
        if (m_made)
            RunHost(HostPath("/bin/rm") + L" -f \"" + WideFromUtf8(UnixPath(m_link)) + L"\"",
                    [&] { return !Exists(m_link); });
    }
    HostLink(const HostLink&) = delete;
    HostLink& operator=(const HostLink&) = delete;
    bool Made() const { return m_made; }

private:
    static bool Exists(const std::wstring& path)
    {
        const std::wstring prefixed = path.compare(0, 4, L"\\\\?\\") == 0 ? path : L"\\\\?\\" + path;
        return ::GetFileAttributesW(prefixed.c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    std::wstring m_link;
    bool m_made = false;
};

}  // namespace mt_test
