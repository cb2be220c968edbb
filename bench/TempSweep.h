// For a benchmark whose program folder lives in the temp folder while a library keeps a file in it
// open to the end of the process (the operation log): the benchmark runs as a child of itself, and
// the parent, once the child has ended and every handle is closed, removes what the child left in
// the temp folder. The benchmark then leaves the prefix as it found it.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <set>
#include <string>

namespace bench {

namespace detail {

inline std::wstring TempFolder()
{
    wchar_t szTemp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, szTemp);
    return szTemp;
}

inline std::set<std::wstring> TempEntries()
{
    std::set<std::wstring> names;
    WIN32_FIND_DATAW fd;
    HANDLE hFind = ::FindFirstFileW((TempFolder() + L"*").c_str(), &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return names;
    do
        names.insert(fd.cFileName);
    while (::FindNextFileW(hFind, &fd));
    ::FindClose(hFind);
    return names;
}

inline void RemoveTree(const std::wstring& path)
{
    std::wstring from = path;
    from.push_back(L'\0');
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI | FOF_NOCONFIRMATION;
    ::SHFileOperationW(&op);
}

constexpr wchar_t kChildMark[] = L"MT_BENCH_SWEPT_CHILD";

}  // namespace detail

// True in the child, which runs the benchmark.
inline bool InSweptChild() { return ::GetEnvironmentVariableW(detail::kChildMark, nullptr, 0) != 0; }

// Runs this program again with the same command line and standard handles, waits for it, removes
// the temp entries that appeared meanwhile and returns the child's exit code.
inline int RunChildAndSweepTemp()
{
    const std::set<std::wstring> before = detail::TempEntries();
    ::SetEnvironmentVariableW(detail::kChildMark, L"1");
    std::wstring commandLine = ::GetCommandLineW();
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi = {};
    DWORD dwExit = 1;
    if (::CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
    {
        ::WaitForSingleObject(pi.hProcess, INFINITE);
        ::GetExitCodeProcess(pi.hProcess, &dwExit);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
    for (const std::wstring& name : detail::TempEntries())
    {
        if (name != L"." && name != L".." && !before.count(name))
            detail::RemoveTree(detail::TempFolder() + name);
    }
    return static_cast<int>(dwExit);
}

}  // namespace bench
