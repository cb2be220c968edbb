#include "BleachBitRun.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/HandleOwners.h"

namespace {

typedef char*(CDECL* ToUnixFn)(LPCWSTR);
typedef WCHAR*(CDECL* ToDosFn)(LPCSTR);

const char kUnixProgram[] = "/usr/bin/bleachbit";
const wchar_t kCleanerId[] = L"mtbench";


std::string Utf8(const std::wstring& text)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::string XmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

bool WriteText(const std::wstring& path, const std::string& text)
{
    CKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file.IsValid() && WriteFile(file.Get(), text.data(), DWORD(text.size()), &written, nullptr) &&
           written == text.size();
}

std::string ReadText(const std::wstring& path)
{
    CKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    std::string text;
    char buffer[65536];
    DWORD n = 0;
    while (file.IsValid() && ReadFile(file.Get(), buffer, sizeof buffer, &n, nullptr) && n) text.append(buffer, n);
    return text;
}

// The count after the last "Files deleted:" or "Files to be deleted:" line; -1 when there is none.
long long ReportedFiles(const std::string& output)
{
    for (const char* label : {"Files deleted:", "Files to be deleted:"})
    {
        size_t at = output.rfind(label);
        if (at != std::string::npos) return std::atoll(output.c_str() + at + std::strlen(label));
    }
    return -1;
}

std::wstring Wide(const std::string& utf8)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), int(utf8.size()), nullptr, 0);
    std::wstring out(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), int(utf8.size()), &out[0], n);
    return out;
}

// Wine hands back its converted paths on the process heap.
std::wstring DosPath(ToDosFn toDos, const char* unixPath)
{
    WCHAR* converted = toDos(unixPath);
    std::wstring path = converted ? converted : L"";
    if (converted) HeapFree(GetProcessHeap(), 0, converted);
    return path;
}

}  // namespace

BleachBitRun::BleachBitRun(const std::wstring& scratch)
{
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    ToDosFn toDos = reinterpret_cast<ToDosFn>(GetProcAddress(kernel, "wine_get_dos_file_name"));
    if (!toDos || !GetProcAddress(kernel, "wine_get_unix_file_name"))
    {
        m_why = "not running under Wine";
        return;
    }
    std::wstring program = DosPath(toDos, kUnixProgram), shell = DosPath(toDos, "/bin/sh");
    if (program.empty() || GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES)
    {
        m_why = "BleachBit is not installed (Debian package bleachbit)";
        return;
    }
    if (shell.empty())
    {
        m_why = "no /bin/sh reachable from Wine";
        return;
    }
    m_shell = L"\"" + shell + L"\"";
    m_options = scratch + L"\\bleachbit-options";
    CreateDirectoryW(m_options.c_str(), nullptr);
    CreateDirectoryW((m_options + L"\\cleaners").c_str(), nullptr);
    m_output = scratch + L"\\bleachbit-output.txt";
    m_program = program;
}

std::string BleachBitRun::UnixPath(const std::wstring& windowsPath) const
{
    ToUnixFn toUnix = reinterpret_cast<ToUnixFn>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name"));
    char* converted = toUnix ? toUnix(windowsPath.c_str()) : nullptr;
    std::string path = converted ? converted : "";
    if (converted) HeapFree(GetProcessHeap(), 0, converted);
    return path;
}

bool BleachBitRun::WriteCleaner(const std::vector<std::wstring>& roots)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<cleaner id=\"" + Utf8(kCleanerId) +
                      "\">\n  <label>benchmark</label>\n";
    for (size_t i = 0; i < roots.size(); ++i)
    {
        std::string unix = UnixPath(roots[i]);
        if (unix.empty()) return false;
        std::string id = "c" + std::to_string(i);
        xml += "  <option id=\"" + id + "\">\n    <label>" + id + "</label>\n    <description>" + id +
               "</description>\n    <action command=\"delete\" search=\"walk.files\" path=\"" + XmlEscaped(unix) +
               "\" regex=\"\\.tmp$\"/>\n  </option>\n";
    }
    xml += "</cleaner>\n";
    return WriteText(m_options + L"\\cleaners\\" + kCleanerId + L".xml", xml);
}

double BleachBitRun::Run(bool clean, const std::vector<std::wstring>& roots, long long& files)
{
    files = -1;
    if (!Available() || !WriteCleaner(roots)) return -1;
    // Wine starts a Unix program without a process handle to wait on: a shell script of ours runs
    // it, times it natively and leaves its times in a file that appears whole when it is done.
    const std::wstring script = m_options + L"\\run.sh", done = m_options + L"\\done.txt";
    std::string args;
    for (size_t i = 0; i < roots.size(); ++i) args += " " + Utf8(kCleanerId) + ".c" + std::to_string(i);
    std::string text = "#!/bin/sh\nstart=$(date +%s.%N)\nLC_ALL=C.UTF-8 BLEACHBIT_TEST_OPTIONS_DIR='" + UnixPath(m_options) + "' " +
                       kUnixProgram + (clean ? " --clean" : " --preview") + args + " >'" + UnixPath(m_output) +
                       "' 2>&1\nrc=$?\nend=$(date +%s.%N)\necho \"$start $end $rc\" >'" + UnixPath(done) +
                       ".part' && mv '" + UnixPath(done) + ".part' '" + UnixPath(done) + "'\n";
    DeleteFileW(done.c_str());
    if (!WriteText(script, text)) return -1;
    std::wstring command = m_shell + L" " + Wide(UnixPath(script));
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
    CKernelHandle process(pi.hProcess), thread(pi.hThread);
    // Bounded far beyond any run over the benchmark's trees.
    for (DWORD waited = 0; GetFileAttributesW(done.c_str()) == INVALID_FILE_ATTRIBUTES; waited += 20)
    {
        if (waited > 15 * 60 * 1000) return -1;
        Sleep(20);
    }
    double start = 0, end = 0;
    int code = 1;
    if (std::sscanf(ReadText(done).c_str(), "%lf %lf %d", &start, &end, &code) != 3 || code != 0) return -1;
    files = ReportedFiles(ReadText(m_output));
    return end - start;
}
