#include "sysrepair/RepairFiles.h"

#include <shellapi.h>
#include <shlwapi.h>

#include "sysrepair/RepairRegistry.h"
#include "sysrepair/ShortcutReader.h"

namespace {

bool HasExtension(const std::wstring& path, const wchar_t* extension)
{
    const wchar_t* found = PathFindExtensionW(path.c_str());
    return found && lstrcmpiW(found, extension) == 0;
}

}  // namespace

BOOL DeleteShortcutFile(const ShortcutRepairRecord& item)
{
    if (!item.linkPath[0])
        return FALSE;
    if (DeleteFileW(item.linkPath))
        return TRUE;
    // Another repair (the check-up's) may have deleted it since the scan: gone is what was wanted.
    return IsAbsent(GetLastError());
}

BOOL TestPath(const wchar_t* path, bool wantFolder)
{
    DWORD attributes = path ? GetFileAttributesW(path) : INVALID_FILE_ATTRIBUTES;
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return folder == wantFolder;
}

bool PathPresent(const wchar_t* path)
{
    return path && path[0] && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

bool FilePresent(const wchar_t* path)
{
    return path && path[0] && TestPath(path, false);
}

BOOL OpenItem(const wchar_t* path)
{
    if (!path || !path[0])
        return FALSE;
    std::wstring file = path;
    if (HasExtension(file, L".lnk"))
    {
        wchar_t target[MAX_PATH] = {};
        if (!GetShortcutTarget(path, target, MAX_PATH) || !HasExtension(target, L".exe"))
            return FALSE;
        file = target;
    }
    std::wstring folder = file;
    PathRemoveFileSpecW(folder.data());
    folder.resize(wcslen(folder.c_str()));
    HINSTANCE result = ShellExecuteW(nullptr, L"Open", file.c_str(), nullptr, folder.c_str(), SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

BOOL WriteStartPage(const wchar_t* url)
{
    static const wchar_t kMain[] = L"Software\\Microsoft\\Internet Explorer\\Main";
    bool startPage = WriteRegString(HKEY_CURRENT_USER, kMain, L"Start Page", url, false) == ERROR_SUCCESS;
    bool defaultPage = WriteRegString(HKEY_CURRENT_USER, kMain, L"Default_Page_URL", url, false) == ERROR_SUCCESS;
    return startPage && defaultPage;
}
