// Host (Unix) paths as programs under Wine name them.
#pragma once

#include <windows.h>

#include <string>

namespace mt_test {

// The Windows name of a host path: under drive z: when it lies in the build folder (the only host
// folder the test prefix maps), else Wine's \\?\unix\ form, which reaches a host program or file
// without a drive. Empty when not under Wine.
inline std::wstring HostPath(const std::string& unixPath)
{
    using ToDosFn = WCHAR*(CDECL*)(LPCSTR);
    auto toDos = reinterpret_cast<ToDosFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    WCHAR* converted = toDos ? toDos(unixPath.c_str()) : nullptr;
    std::wstring path = converted ? converted : L"";
    // Wine hands its converted paths back on the process heap.
    if (converted)
        ::HeapFree(::GetProcessHeap(), 0, converted);
    return path;
}

// The host path of a Windows path (UTF-8); empty when not under Wine.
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

}  // namespace mt_test
