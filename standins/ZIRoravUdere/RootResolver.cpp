/*
 * Turns the path text of a folder rule into a root a clean may walk, or refuses it with a reason.
 * The constructor collects the protected folders, each in its long literal form and as the file
 * system resolves it. Resolve expands %NAME% variables and checks that the text is a plain local
 * path. It then requires an existing directory that is no link and is reached through none.
 * Finally it refuses the root when a protected folder lies at or below it. A folder that does not
 * exist gives kMissing rather than kRefused.
 */
#include "standins/ZIRoravUdere/RootResolver.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cwctype>
#include <memory>

#include "platform/HandleOwners.h"
#include "standins/ZIRoravUdere/EngineLogWriter.h"
#include "standins/ZIRoravUdere/LongPath.h"

namespace {

struct KnownVariable
{
    const wchar_t* name;
    const KNOWNFOLDERID* id;
};

// These names are looked up, case-insensitively, only when the environment gives no value.
const KnownVariable kKnownVariables[] = {
    {L"INTERNETCACHE", &FOLDERID_InternetCache},
    {L"HISTORY", &FOLDERID_History},
    {L"COOKIES", &FOLDERID_Cookies},
    {L"RECENT", &FOLDERID_Recent},
    {L"LOCALAPPDATALOW", &FOLDERID_LocalAppDataLow},
};

// Folders a clean must never take as its root, nor anything above them.
const KNOWNFOLDERID* const kProtectedKnown[] = {
    &FOLDERID_Windows,
    &FOLDERID_System,
    &FOLDERID_SystemX86,
    &FOLDERID_Profile,
    &FOLDERID_UserProfiles,
    &FOLDERID_Public,
    &FOLDERID_ProgramFiles,
    &FOLDERID_ProgramFilesX86,
    &FOLDERID_ProgramFilesCommon,
    &FOLDERID_ProgramFilesCommonX86,
    &FOLDERID_ProgramData,
    &FOLDERID_RoamingAppData,
    &FOLDERID_LocalAppData,
    &FOLDERID_LocalAppDataLow,
    &FOLDERID_Desktop,
    &FOLDERID_Documents,
    &FOLDERID_Downloads,
    &FOLDERID_StartMenu,
    &FOLDERID_CommonStartMenu,
    &FOLDERID_Fonts,
};

std::wstring KnownFolder(const KNOWNFOLDERID& id)
{
    PWSTR path = nullptr;
    HRESULT hr = SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
    std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owned(path, &CoTaskMemFree);
    return SUCCEEDED(hr) && path ? std::wstring(path) : std::wstring();
}

std::wstring Upper(std::wstring s)
{
    for (wchar_t& c : s) c = wchar_t(std::towupper(c));
    return s;
}

std::wstring WithoutTrailingSlash(std::wstring path)
{
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

std::wstring FolderOfModule(HMODULE module)
{
    std::wstring path(MAX_PATH, L'\0');
    while (true)
    {
        // A result equal to the buffer size means truncation, so the buffer doubles and the call
        // repeats.
        DWORD n = GetModuleFileNameW(module, &path[0], DWORD(path.size()));
        if (n == 0) return std::wstring();
        if (n < path.size())
        {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2);
    }
    size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool IsReservedDeviceName(const std::wstring& component)
{
    // Only the part before the first dot counts, so "nul.txt" is as reserved as "NUL". COM and LPT
    // need exactly one digit after them.
    std::wstring base = Upper(component.substr(0, component.find(L'.')));
    static const wchar_t* const kNames[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* name : kNames)
        if (base == name) return true;
    return base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0) &&
           base[3] >= L'0' && base[3] <= L'9';
}

// The long form of an existing path ("\\?\" in, "\\?\" out); the input when it cannot be had.
std::wstring LongForm(const std::wstring& prefixed)
{
    DWORD n = GetLongPathNameW(prefixed.c_str(), nullptr, 0);
    // The first call reports the size with terminator and the second the length without. A zero,
    // or a second result not below n, keeps the input.
    if (n == 0) return prefixed;
    std::wstring out(n, L'\0');
    DWORD m = GetLongPathNameW(prefixed.c_str(), &out[0], n);
    if (m == 0 || m >= n) return prefixed;
    out.resize(m);
    return out;
}

// The folder as the file system resolves it, links followed; empty when it cannot be opened.
std::wstring ResolvedFolder(const std::wstring& prefixed)
{
    // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a directory, and read-attributes access
    // with full sharing is refused by no other opener.
    CKernelHandle folder(CreateFileW(prefixed.c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder.IsValid()) return std::wstring();
    return WithoutTrailingSlash(longpath::FinalPathOf(folder.Get(), prefixed));
}

}  // namespace

CRootResolver::CRootResolver()
{
    for (const KNOWNFOLDERID* id : kProtectedKnown) AddProtected(KnownFolder(*id));
    wchar_t buffer[MAX_PATH + 1];
    // A result above MAX_PATH is the size needed rather than a written path, so it is skipped
    // along with a failure.
    if (UINT n = GetWindowsDirectoryW(buffer, MAX_PATH + 1); n && n <= MAX_PATH) AddProtected(buffer);
    if (UINT n = GetSystemDirectoryW(buffer, MAX_PATH + 1); n && n <= MAX_PATH) AddProtected(buffer);
    if (UINT n = GetSystemWow64DirectoryW(buffer, MAX_PATH + 1); n && n <= MAX_PATH) AddProtected(buffer);
    // The program's own folder and this library's: the program keeps its settings and logs there.
    AddProtected(FolderOfModule(nullptr));
    HMODULE self = nullptr;
    // The address of a function in this module finds the module's handle without adding a
    // reference.
    if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCWSTR>(&KnownFolder), &self))
        AddProtected(FolderOfModule(self));
}

void CRootResolver::AddProtected(const std::wstring& path)
{
    if (path.empty()) return;
    std::wstring literal = WithoutTrailingSlash(longpath::Add(path));
    // Both the literal and the resolved form are kept, so a protected folder is recognised by its
    // written path and by its target when it is reached through a link.
    m_protected.push_back(LongForm(literal));
    std::wstring resolved = ResolvedFolder(literal);
    if (!resolved.empty()) m_protected.push_back(resolved);
}

bool CRootResolver::ExpandVariables(const std::wstring& text, std::wstring& out, std::wstring& undefinedName)
{
    out.clear();
    size_t pos = 0;
    while (pos < text.size())
    {
        // Scanning goes from one '%' to the next: "%TEMP%\x" looks up TEMP and appends "\x" after
        // its value.
        size_t open = text.find(L'%', pos);
        if (open == std::wstring::npos)
        {
            out.append(text, pos, std::wstring::npos);
            break;
        }
        size_t close = text.find(L'%', open + 1);
        if (close == std::wstring::npos || close == open + 1)
        {
            // A lone or doubled '%' is no variable; such a root is refused as undefined.
            undefinedName = text.substr(open);
            return false;
        }
        out.append(text, pos, open - pos);
        std::wstring name = text.substr(open + 1, close - open - 1);
        std::wstring value;
        DWORD n = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
        if (n > 0)
        {
            value.resize(n);
            DWORD m = GetEnvironmentVariableW(name.c_str(), &value[0], n);
            // A second result not below n means the value no longer fit, and it is then treated as
            // empty.
            value.resize(m < n ? m : 0);
        }
        if (value.empty())
        {
            std::wstring upper = Upper(name);
            for (const KnownVariable& known : kKnownVariables)
                if (upper == known.name) value = KnownFolder(*known.id);
        }
        // A variable that stays empty after the known-folder table refuses the whole root and
        // names the variable.
        if (value.empty())
        {
            undefinedName = name;
            return false;
        }
        out += value;
        pos = close + 1;
    }
    return true;
}

bool CRootResolver::IsPlainAbsolute(const std::wstring& path, std::string& reason)
{
    // Any path starting with two backslashes, including the UNC, "\\?\" and "\\.\" forms, is
    // refused before the components are checked.
    if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\')
    {
        reason = "网络或设备路径";
        return false;
    }
    if (path.size() < 3 || !std::iswalpha(path[0]) || path[1] != L':' || path[2] != L'\\')
    {
        reason = "不是完整的本地路径";
        return false;
    }
    size_t start = 3;
    // start <= size lets the loop see the empty component after "C:\", which alone ends it. An
    // empty component anywhere else, as in "C:\a\\b", is refused.
    while (start <= path.size())
    {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos) end = path.size();
        std::wstring component = path.substr(start, end - start);
        if (component.empty())
        {
            if (end == path.size() && start == path.size()) break;  // "C:\" itself
            reason = "路径含空的目录名";
            return false;
        }
        if (component == L"." || component == L"..")
        {
            reason = "路径含 . 或 ..";
            return false;
        }
        if (component.find_first_of(L":*?\"<>|") != std::wstring::npos)
        {
            reason = "路径含流名或通配符";
            return false;
        }
        if (component.back() == L'.' || component.back() == L' ')
        {
            reason = "目录名以点或空格结尾";
            return false;
        }
        if (IsReservedDeviceName(component))
        {
            reason = "路径含设备名";
            return false;
        }
        start = end + 1;
    }
    return true;
}

CRootResolver::Outcome CRootResolver::Resolve(const std::wstring& pathText, std::wstring& resolved,
                                              std::string& reason) const
{
    resolved.clear();
    std::wstring expanded, undefinedName;
    if (!ExpandVariables(pathText, expanded, undefinedName))
    {
        reason = "未定义的变量 " + CEngineLogWriter::Ansi(undefinedName);
        return kRefused;
    }
    // Forward slashes become backslashes before trailing separators are dropped, so "C:/x/" ends
    // as "C:\x".
    for (wchar_t& c : expanded)
        if (c == L'/') c = L'\\';
    std::wstring path = WithoutTrailingSlash(expanded);
    if (!IsPlainAbsolute(path, reason)) return kRefused;
    // After trimming, three characters or fewer is a drive root such as "C:\".
    if (path.size() <= 3)
    {
        reason = "驱动器根目录";
        return kRefused;
    }
    std::wstring prefixed = longpath::Add(path);
    DWORD attributes = GetFileAttributesW(prefixed.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
    {
        DWORD error = GetLastError();
        // Only a missing file or path counts as kMissing; any other failure, such as denied
        // access, refuses the root with the error number.
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        {
            reason = "目录不存在";
            return kMissing;
        }
        reason = "无法访问（错误 " + std::to_string(error) + "）";
        return kRefused;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
    {
        reason = "不是目录";
        return kRefused;
    }
    // A root that is itself a reparse point is refused before its target is looked at.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
    {
        reason = "目录本身是链接";
        return kRefused;
    }
    std::wstring literal = LongForm(prefixed);
    std::wstring actual = ResolvedFolder(literal);
    if (actual.empty())
    {
        reason = "无法打开目录（错误 " + std::to_string(GetLastError()) + "）";
        return kRefused;
    }
    // The resolved path must equal the long literal form. A difference means a link on the way, as
    // when "C:\link\x" resolves to "D:\y".
    if (!longpath::Equal(actual, literal))
    {
        reason = "经由链接到达（实际为 " + CEngineLogWriter::Ansi(actual) + "）";
        return kRefused;
    }
    // "\\?\C:\" and a UNC target are not folders a clean may own.
    if (actual.size() <= 7 || actual.compare(0, 8, L"\\\\?\\UNC\\") == 0)
    {
        reason = "驱动器根目录或网络路径";
        return kRefused;
    }
    for (const std::wstring& folder : m_protected)
    {
        // The protected folder is the first argument, so the root is refused when a protected
        // folder equals it or lies below it. A root inside a protected folder, such as a cache
        // below the local application data folder, still passes.
        if (longpath::IsAtOrBelow(folder, actual))
        {
            reason = "系统、用户或程序目录（" + CEngineLogWriter::Ansi(folder) + "）";
            return kRefused;
        }
    }
    resolved = actual;
    return kResolved;
}
