// What the X server makes of a top-level window of this prefix, read from outside the way a window
// manager sees it: mapped and viewable, unmapped, or no X window at all. Under Wine every shown
// top-level window has an X window of its own, which the window's property
// "__wine_x11_whole_window" names; the host's xwininfo reports its map state. Wine starts a host
// program without a handle to wait on and without the standard handles it was given, so the shell
// that runs xwininfo leaves its report in a file that appears whole once xwininfo has ended.
#pragma once

#include <windows.h>

#include <string>

#include "HostPath.h"
#include "TempDir.h"
#include "Waits.h"
#include "platform/HandleOwners.h"

namespace mt_test {

enum class XMapState
{
    kViewable,    // mapped, and shown unless something covers it
    kUnmapped,    // hidden: nothing of it is on the display
    kUnviewable,  // mapped under an unmapped parent
    kNoWindow,    // destroyed, or never made
    kUnknown,     // xwininfo could not be run or said nothing readable
};

inline const char* XMapStateName(XMapState state)
{
    switch (state)
    {
    case XMapState::kViewable:
        return "viewable";
    case XMapState::kUnmapped:
        return "unmapped";
    case XMapState::kUnviewable:
        return "unviewable";
    case XMapState::kNoWindow:
        return "no X window";
    default:
        return "unknown";
    }
}

class XWindowState
{
public:
    // Takes the X window of hWnd now, while hWnd exists (any process's window).
    explicit XWindowState(HWND hWnd)
        : m_id(reinterpret_cast<ULONG_PTR>(::GetPropW(hWnd, L"__wine_x11_whole_window"))),
          m_shell(HostPath("/bin/sh"))
    {
        m_script = UnixPath(m_dir.File(L"xmap.sh"));
        const std::string text =
            "#!/bin/sh\n/usr/bin/xwininfo -id \"$1\" >\"$2.part\" 2>&1\nmv \"$2.part\" \"$2\"\n";
        CKernelHandle file(::CreateFileW(m_dir.File(L"xmap.sh").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         0, nullptr));
        DWORD written = 0;
        m_bReady = m_id != 0 && !m_shell.empty() && !m_script.empty() && file.IsValid() &&
                   ::WriteFile(file.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                   written == text.size();
    }
    XWindowState(const XWindowState&) = delete;
    XWindowState& operator=(const XWindowState&) = delete;

    // The window had an X window and xwininfo can be run.
    bool Known() const { return m_bReady; }

    // Asks the X server once; kUnknown when the answer did not come within the hang bound.
    XMapState State() const
    {
        if (!m_bReady)
            return XMapState::kUnknown;
        const std::wstring report = m_dir.File((L"xmap-" + std::to_wstring(++m_nAsked) + L".txt").c_str());
        const std::string unixReport = UnixPath(report);
        wchar_t id[32];
        ::wsprintfW(id, L"0x%lx", static_cast<unsigned long>(m_id));
        std::wstring command = L"\"" + m_shell + L"\" \"" + Wide(m_script) + L"\" " + id + L" \"" +
                               Wide(unixReport) + L"\"";
        STARTUPINFOW si = {sizeof(si)};
        PROCESS_INFORMATION pi = {};
        if (unixReport.empty() ||
            !::CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return XMapState::kUnknown;
        CKernelHandle process(pi.hProcess), thread(pi.hThread);
        if (!WaitUntil([&] { return ::GetFileAttributesW(report.c_str()) != INVALID_FILE_ATTRIBUTES; }))
            return XMapState::kUnknown;
        const std::string text = ReadFileBytes(report);
        ::DeleteFileW(report.c_str());
        if (text.find("Map State: IsViewable") != std::string::npos)
            return XMapState::kViewable;
        if (text.find("Map State: IsUnMapped") != std::string::npos)
            return XMapState::kUnmapped;
        if (text.find("Map State: IsUnviewable") != std::string::npos)
            return XMapState::kUnviewable;
        if (text.find("No such window") != std::string::npos || text.find("BadWindow") != std::string::npos)
            return XMapState::kNoWindow;
        return XMapState::kUnknown;
    }

private:
    static std::string UnixPath(const std::wstring& windowsPath)
    {
        using ToUnixFn = char*(CDECL*)(LPCWSTR);
        auto toUnix = reinterpret_cast<ToUnixFn>(reinterpret_cast<void*>(
            ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
        char* converted = toUnix ? toUnix(windowsPath.c_str()) : nullptr;
        std::string path = converted ? converted : "";
        // Wine hands its converted paths back on the process heap.
        if (converted)
            ::HeapFree(::GetProcessHeap(), 0, converted);
        return path;
    }
    static std::wstring Wide(const std::string& text)
    {
        const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
        std::wstring out(static_cast<size_t>(n), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n);
        return out;
    }

    TempDir m_dir;
    ULONG_PTR m_id = 0;
    std::wstring m_shell;
    std::string m_script;
    bool m_bReady = false;
    mutable int m_nAsked = 0;
};

}  // namespace mt_test
