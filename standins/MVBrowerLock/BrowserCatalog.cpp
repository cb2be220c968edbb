/*
 * Builds a list of installed browsers from the registry and finds the one that opens http links.
 * Load gathers the Start Menu clients of the current user, then those of the machine, then the
 * http handler's program, then the Internet Explorer path. Add keeps only the first entry of a
 * name, compared without case, so earlier sources win. Each entry keeps its launch command and the
 * program parsed from it, and Current matches that program against the http handler's.
 */
#include "standins/MVBrowerLock/BrowserCatalog.h"

#include <windows.h>

#include "interfaces/BrowserLock.h"
#include "standins/MVBrowerLock/RegKey.h"

namespace {

const wchar_t kClients[] = L"Software\\Clients\\StartMenuInternet";
const wchar_t kHttpCommand[] = L"Software\\Classes\\http\\shell\\open\\command";
const wchar_t kIePath[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\iexplore.exe";
// Commands are read up to four times kBrowserTextChars characters.
const size_t kCommandChars = 4 * kBrowserTextChars;

bool SameText(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && _wcsicmp(a.c_str(), b.c_str()) == 0;
}

std::wstring FileNameOf(const std::wstring& path)
{
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring ReadDefault(HKEY root, const std::wstring& path)
{
    RegKey key;
    std::wstring text;
    if (key.Open(root, path, KEY_QUERY_VALUE) != ERROR_SUCCESS || key.ReadString(nullptr, kCommandChars, &text))
        return std::wstring();
    return text;
}

}  // namespace

std::wstring BrowserCatalog::ProgramOf(const std::wstring& command)
{
    size_t start = command.find_first_not_of(L" \t");
    if (start == std::wstring::npos) return std::wstring();
    std::wstring program;
    if (command[start] == L'"')
    {
        size_t close = command.find(L'"', start + 1);
        // Example: a command "C:\Apps\b.exe" --url %1 gives C:\Apps\b.exe. Without a closing
        // quote, the rest of the command is taken.
        program = command.substr(start + 1, close == std::wstring::npos ? std::wstring::npos : close - start - 1);
    }
    else
    {
        std::wstring lower = command.substr(start);
        for (wchar_t& c : lower) c = wchar_t(towlower(c));
        size_t exe = lower.find(L".exe");
        // Unquoted paths may hold spaces, so the cut is made just after the first .exe, found
        // without case; only when there is no .exe does the first blank end the program. Example:
        // C:\Program Files\b.exe %1 gives C:\Program Files\b.exe.
        size_t end = exe != std::wstring::npos ? exe + 4 : lower.find_first_of(L" \t");
        program = command.substr(start, end == std::wstring::npos ? std::wstring::npos : end);
    }
    wchar_t expanded[MAX_PATH * 2];
    DWORD n = ExpandEnvironmentStringsW(program.c_str(), expanded, ARRAYSIZE(expanded));
    // Environment variables in the program are expanded. When expansion fails or would not fit the
    // buffer, the unexpanded program is kept.
    return (n > 0 && n <= ARRAYSIZE(expanded)) ? std::wstring(expanded) : program;
}

void BrowserCatalog::Add(const std::wstring& name, const std::wstring& command)
{
    // Names that are empty, too long for kBrowserTextChars or already listed are dropped.
    if (name.empty() || name.size() >= kBrowserTextChars || Find(name)) return;
    m_browsers.push_back({name, command, ProgramOf(command)});
}

void BrowserCatalog::AddStartMenuClients(HKEY root)
{
    RegKey clients;
    if (clients.Open(root, kClients, KEY_ENUMERATE_SUB_KEYS) != ERROR_SUCCESS) return;
    for (DWORD index = 0;; ++index)
    {
        wchar_t name[256];
        DWORD chars = ARRAYSIZE(name);
        LONG rc = RegEnumKeyExW(clients.Get(), index, name, &chars, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS) break;
        // A sub-key that cannot be read, such as a name longer than the buffer, is skipped without
        // ending the enumeration.
        if (rc != ERROR_SUCCESS) continue;
        std::wstring browser(name, chars);
        Add(browser, ReadDefault(root, std::wstring(kClients) + L"\\" + browser + L"\\shell\\open\\command"));
    }
}

void BrowserCatalog::Load()
{
    m_browsers.clear();
    AddStartMenuClients(HKEY_CURRENT_USER);
    AddStartMenuClients(HKEY_LOCAL_MACHINE);
    std::wstring http = ReadDefault(HKEY_CURRENT_USER, kHttpCommand);
    if (http.empty()) http = ReadDefault(HKEY_LOCAL_MACHINE, kHttpCommand);
    m_httpProgram = ProgramOf(http);
    // The http handler is listed under its file name unless a Start Menu client already has that
    // name.
    if (!m_httpProgram.empty()) Add(FileNameOf(m_httpProgram), http);
    RegKey ie;
    if (ie.Open(HKEY_LOCAL_MACHINE, kIePath, KEY_QUERY_VALUE) == ERROR_SUCCESS)
    {
        std::wstring path;
        ie.ReadString(nullptr, kCommandChars, &path);
        // The App Paths value is quoted so that ProgramOf keeps a path with spaces whole.
        Add(L"IEXPLORE.EXE", path.empty() ? std::wstring() : L"\"" + path + L"\"");
    }
}

std::vector<std::wstring> BrowserCatalog::Names() const
{
    std::vector<std::wstring> names;
    for (const Browser& b : m_browsers) names.push_back(b.name);
    return names;
}

const BrowserCatalog::Browser* BrowserCatalog::Find(const std::wstring& name) const
{
    for (const Browser& b : m_browsers)
        if (SameText(b.name, name)) return &b;
    return nullptr;
}

const BrowserCatalog::Browser* BrowserCatalog::Current() const
{
    if (m_httpProgram.empty()) return nullptr;
    for (const Browser& b : m_browsers)
        if (SameText(b.program, m_httpProgram)) return &b;
    return nullptr;
}
