/*
 * Runs sh scripts natively from a program under Wine, and converts paths between the Windows and
 * Unix forms. UnixPath and WindowsPath look up Wine's kernel32 exports on each call and yield
 * empty strings where those exports are absent. The constructor uses that to decide whether it
 * runs under Wine. Run wraps the body in a script that records start time, end time and exit code.
 * It starts /bin/sh on the script and polls every 20 ms for the result file, then turns it into
 * seconds. WriteText and ReadText move whole files between the two sides.
 */
#include "HostShell.h"

#include <windows.h>

#include <cstdio>

#include "platform/HandleOwners.h"

namespace {

typedef char*(CDECL* ToUnixFn)(LPCWSTR);
typedef WCHAR*(CDECL* ToDosFn)(LPCSTR);

// This is the inverse of the UTF-8 conversion, used for the script path that goes into the command
// line.
std::wstring Wide(const std::string& utf8)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), int(utf8.size()), &out[0], n);
    return out;
}

}  // namespace

bool HostShell::WriteText(const std::wstring& path, const std::string& text)
{
    // CREATE_ALWAYS replaces an existing file. The result is true only when every byte was
    // written.
    CKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file.IsValid() && WriteFile(file.Get(), text.data(), DWORD(text.size()), &written, nullptr) &&
           written == text.size();
}

std::string HostShell::ReadText(const std::wstring& path)
{
    CKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    std::string text;
    char buffer[4096];
    DWORD n = 0;
    while (file.IsValid() && ReadFile(file.Get(), buffer, sizeof buffer, &n, nullptr) && n) text.append(buffer, n);
    return text;
}

std::string HostShell::UnixPath(const std::wstring& windowsPath)
{
    // Where the export is absent, as outside Wine, the result is an empty path.
    ToUnixFn toUnix =
        reinterpret_cast<ToUnixFn>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    char* converted = toUnix ? toUnix(windowsPath.c_str()) : nullptr;
    std::string path = converted ? converted : "";
    // Wine hands back its converted paths on the process heap.
    if (converted) HeapFree(GetProcessHeap(), 0, converted);
    return path;
}

std::wstring HostShell::WindowsPath(const char* unixPath)
{
    ToDosFn toDos =
        reinterpret_cast<ToDosFn>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name"));
    WCHAR* converted = toDos ? toDos(unixPath) : nullptr;
    std::wstring path = converted ? converted : L"";
    if (converted) HeapFree(GetProcessHeap(), 0, converted);
    return path;
}

HostShell::HostShell(const std::wstring& scratch)
{
    // Both /bin/sh and the scratch folder must convert. Otherwise m_shell stays empty and
    // Available() is false.
    std::wstring shell = WindowsPath("/bin/sh");
    if (shell.empty() || UnixPath(scratch).empty())
    {
        m_why = "not running under Wine";
        return;
    }
    // The shell path is quoted because it is the first token of CreateProcessW's command line and
    // may contain spaces.
    m_shell = L"\"" + shell + L"\"";
    m_script = scratch + L"\\host-run.sh";
    m_done = scratch + L"\\host-done.txt";
}

double HostShell::Run(const std::string& body)
{
    if (!Available()) return -1;
    const std::string done = UnixPath(m_done);
    // date +%s.%N gives seconds with a fraction, and rc takes the body's status before the second
    // date runs. For example, the line "100.25 102.75 0" gives 2.5 s.
    const std::string text = "#!/bin/sh\nstart=$(date +%s.%N)\n" + body + "\nrc=$?\nend=$(date +%s.%N)\necho \"$start $end $rc\" >'" +
                             done + ".part' && mv '" + done + ".part' '" + done + "'\n";
    // A result file left by an earlier run is deleted first. Otherwise the wait below would end at
    // once.
    DeleteFileW(m_done.c_str());
    if (!WriteText(m_script, text)) return -1;
    std::wstring command = m_shell + L" " + Wide(UnixPath(m_script));
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // CreateProcessW may write into its command line, so it gets the string's own buffer.
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    CKernelHandle process(pi.hProcess), thread(pi.hThread);
    // The bound is 15 x 60 x 1000 = 900000 ms. It is counted in 20 ms sleeps, not read from a
    // clock.
    for (DWORD waited = 0; GetFileAttributesW(m_done.c_str()) == INVALID_FILE_ATTRIBUTES; waited += 20)
    {
        if (waited > 15 * 60 * 1000) return -1;
        Sleep(20);
    }
    double start = 0, end = 0;
    int code = 1;
    // All three fields must parse and the exit code must be 0. Anything else returns -1.
    if (std::sscanf(ReadText(m_done).c_str(), "%lf %lf %d", &start, &end, &code) != 3 || code != 0) return -1;
    return end - start;
}
