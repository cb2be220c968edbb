// A copy of the program folder (the program, its libraries, the companion stand-ins, the skin and
// "Config.xml") in a fresh folder, and what a user would see of the copy's processes: their
// windows, and their end. Shared by the end-to-end tests and the start-up benchmark.
#pragma once

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace mt_app {

inline std::wstring ModuleFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring s(path);
    return s.substr(0, s.find_last_of(L'\\') + 1);
}

// The folder's name through no drive, as Wine names a host folder: \\?\unix\ and its host path.
inline std::wstring NameWithoutDrive(const std::wstring& folder)
{
    using ToUnixFn = char*(CDECL*)(LPCWSTR);
    auto toUnix = reinterpret_cast<ToUnixFn>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* converted = toUnix ? toUnix(folder.c_str()) : nullptr;
    if (!converted)
        return std::wstring();
    const std::string unixPath = converted;
    ::HeapFree(::GetProcessHeap(), 0, converted);
    std::wstring name(L"\\\\?\\unix");
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, unixPath.c_str(), static_cast<int>(unixPath.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, unixPath.c_str(), static_cast<int>(unixPath.size()), &wide[0], n);
    for (wchar_t c : wide)
        name.push_back(c == L'/' ? L'\\' : c);
    if (name.back() != L'\\')
        name.push_back(L'\\');
    return name;
}

inline bool CopyTree(const std::wstring& from, const std::wstring& toFolder)
{
    std::wstring src = from + L'\0';
    std::wstring dst = toFolder + L'\0';
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_COPY;
    op.pFrom = src.c_str();
    op.pTo = dst.c_str();
    op.fFlags = FOF_NO_UI;
    return SHFileOperationW(&op) == 0;
}

// Copies what the program needs from the folder of the running executable into `folder` (ending
// in a backslash). False when a piece is missing.
inline bool CopyProgram(const std::wstring& folder)
{
    const std::wstring bin = ModuleFolder();
    bool ok = true;
    for (const wchar_t* name : {L"MorvelTavrin.exe", L"DIVode.exe", L"DIRidorer.exe", L"Config.xml"})
        ok = CopyFileW((bin + name).c_str(), (folder + name).c_str(), FALSE) && ok;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((bin + L"*.dll").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE)
    {
        do
            ok = CopyFileW((bin + fd.cFileName).c_str(), (folder + fd.cFileName).c_str(), FALSE) && ok;
        while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    return CopyTree(bin + L"DARuvuRA", folder) && ok;
}

inline std::wstring ImagePath(DWORD pid)
{
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (!h)
        return std::wstring();
    wchar_t path[MAX_PATH] = {};
    DWORD n = MAX_PATH;
    std::wstring out = QueryFullProcessImageNameW(h, 0, path, &n) ? std::wstring(path, n) : std::wstring();
    CloseHandle(h);
    return out;
}

// Processes whose image is the given file.
inline std::vector<DWORD> ProcessesOf(const std::wstring& exePath)
{
    std::vector<DWORD> pids;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE)
        return pids;
    PROCESSENTRY32W pe = {sizeof(pe)};
    for (BOOL more = Process32FirstW(snap, &pe); more; more = Process32NextW(snap, &pe))
    {
        if (pe.th32ProcessID != GetCurrentProcessId() && lstrcmpiW(ImagePath(pe.th32ProcessID).c_str(), exePath.c_str()) == 0)
            pids.push_back(pe.th32ProcessID);
    }
    CloseHandle(snap);
    return pids;
}

// The visible top-level windows of processes whose image is the given file.
inline std::vector<HWND> VisibleWindowsOf(const std::wstring& exePath)
{
    struct Search
    {
        std::vector<DWORD> pids;
        std::vector<HWND> found;
    } search{ProcessesOf(exePath), {}};
    EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            DWORD pid = 0;
            GetWindowThreadProcessId(hWnd, &pid);
            for (DWORD p : s->pids)
                if (p == pid && IsWindowVisible(hWnd))
                    s->found.push_back(hWnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Ends every process of the given image and waits for each: the clean-up after a test that failed
// before it ended the program. A test ends the program as a user does (a page's exit) and waits for
// the process, so that a program that does not exit fails it instead of being ended here.
inline void EndProcessesOf(const std::wstring& exePath)
{
    for (DWORD pid : ProcessesOf(exePath))
    {
        HANDLE h = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
        if (!h)
            continue;
        TerminateProcess(h, 1);
        WaitForSingleObject(h, 10000);
        CloseHandle(h);
    }
}

// Ends the program's processes when the test leaves its scope, a failed assertion included, so a
// failing test never leaves a running copy for ctest to wait on.
class ProcessesEndedOnExit
{
public:
    explicit ProcessesEndedOnExit(std::wstring exePath) : m_exePath(std::move(exePath)) {}
    ~ProcessesEndedOnExit() { EndProcessesOf(m_exePath); }
    ProcessesEndedOnExit(const ProcessesEndedOnExit&) = delete;
    ProcessesEndedOnExit& operator=(const ProcessesEndedOnExit&) = delete;

private:
    std::wstring m_exePath;
};

// Starts the program with the arguments; the process handle, or null. The process id and the id of
// its first thread (its window thread) go where asked.
inline HANDLE StartProgram(const std::wstring& exePath, const std::wstring& arguments, DWORD* pPid = nullptr,
                           DWORD* pMainThreadId = nullptr)
{
    std::wstring cmd = L"\"" + exePath + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    std::wstring folder = exePath.substr(0, exePath.find_last_of(L'\\'));
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(exePath.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi))
    {
        // Said here, for every caller: the assertion on the null handle cannot tell why.
        const DWORD dwError = GetLastError();
        fprintf(stderr, "CreateProcessW %ls failed with %lu\n", cmd.c_str(), dwError);
        SetLastError(dwError);
        return nullptr;
    }
    CloseHandle(pi.hThread);
    if (pPid)
        *pPid = pi.dwProcessId;
    if (pMainThreadId)
        *pMainThreadId = pi.dwThreadId;
    return pi.hProcess;
}

}  // namespace mt_app
