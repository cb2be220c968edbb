/*
 * Finds the running instance by walking the top-level windows: each visible window's process,
 * other than this one, is asked once for its image file name, and the first match with this
 * program's name, ignoring case, ends the walk. The hand-over then lets that process take the
 * foreground before the command goes out as the framework's interprocess message.
 */
#include "app/InstanceHandover.h"

#include <string>
#include <vector>

#include "framework/DuiSystem.h"
#include "platform/HandleOwners.h"
#include "platform/ProgramFolder.h"

namespace {

std::wstring FileNameOf(const std::wstring& path)
{
    // Either slash counts as a separator; a path with no slash is returned whole.
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The file name of a process's image; empty when the process cannot be asked.
std::wstring ImageFileName(DWORD dwProcessId)
{
    CKernelHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, dwProcessId));
    if (!process.IsValid())
        return std::wstring();
    return FileNameOf(ProcessImageName(process.Get()));
}

struct InstanceSearch
{
    std::wstring strImageName;
    DWORD dwSelf = 0;
    std::vector<DWORD> asked;  // processes whose image was looked at already
    DWORD dwFound = 0;
};

BOOL CALLBACK TestTopLevelWindow(HWND hWnd, LPARAM lParam)
{
    auto* pSearch = reinterpret_cast<InstanceSearch*>(lParam);
    DWORD dwProcessId = 0;
    if (!::IsWindowVisible(hWnd) || !::GetWindowThreadProcessId(hWnd, &dwProcessId) ||
        dwProcessId == pSearch->dwSelf)
        return TRUE;
    // A process with several windows is opened only once.
    for (DWORD dwAsked : pSearch->asked)
        if (dwAsked == dwProcessId)
            return TRUE;
    pSearch->asked.push_back(dwProcessId);
    const std::wstring strName = ImageFileName(dwProcessId);
    if (strName.empty() || ::CompareStringOrdinal(strName.c_str(), -1, pSearch->strImageName.c_str(), -1, TRUE) !=
                               CSTR_EQUAL)
        return TRUE;
    pSearch->dwFound = dwProcessId;
    // FALSE stops EnumWindows at the first match.
    return FALSE;
}

}  // namespace

DWORD CInstanceHandover::FindRunningInstance()
{
    InstanceSearch search;
    search.strImageName = FileNameOf(ProgramPath().GetString());
    search.dwSelf = ::GetCurrentProcessId();
    // Without a name nothing could match, so the walk is skipped.
    if (search.strImageName.empty())
        return 0;
    ::EnumWindows(&TestTopLevelWindow, reinterpret_cast<LPARAM>(&search));
    return search.dwFound;
}

BOOL CInstanceHandover::HandOver(UINT nAppId, const CString& strAppName, const CString& strCommand)
{
    // An id of zero (none found) skips the permission; the message is sent all the same.
    if (DWORD dwRunning = FindRunningInstance())
        ::AllowSetForegroundWindow(dwRunning);
    return DuiSystem::SendInterprocessMessage(0, nAppId, 1, strAppName, strCommand);
}
