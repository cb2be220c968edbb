/*
 * Places a shell link on the all-users desktop pointing at a target given as missing, optionally
 * read-only, and deletes it on destruction; ok reports whether creation succeeded.
 */
#include "DanglingShortcut.h"

#include <windows.h>
#include <shlobj.h>

#include "RepairTestSupport.h"

namespace checkup_e2e {

namespace {

std::wstring CommonDesktop()
{
    wchar_t path[MAX_PATH] = {};
    SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_DESKTOPDIRECTORY, TRUE);
    return path;
}

}  // namespace

DanglingShortcut::DanglingShortcut(const std::wstring& name, const std::wstring& missingTarget, bool bReadOnly)
    : m_path(CommonDesktop() + L"\\" + name)
{
    ok = MakeLink(m_path, missingTarget);
    if (ok && bReadOnly)
        ok = SetFileAttributesW(m_path.c_str(), FILE_ATTRIBUTE_READONLY) != FALSE;
}

DanglingShortcut::~DanglingShortcut()
{
    // Read-only is cleared first because DeleteFileW refuses a read-only file.
    SetFileAttributesW(m_path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(m_path.c_str());
}

bool DanglingShortcut::Exists() const { return GetFileAttributesW(m_path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace checkup_e2e
