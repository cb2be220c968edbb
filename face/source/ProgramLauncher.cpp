#include "face/source/ProgramLauncher.h"

#include <shellapi.h>

#include "framework/DuiSystem.h"

CString CProgramLauncher::ProgramPath(const CString& strRelative) { return DuiSystem::GetExePath() + strRelative; }

BOOL CProgramLauncher::Launch(const CString& strRelative, const CString& strParameters)
{
    CString strPath = ProgramPath(strRelative);
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof(info);
    // No error box: a missing program is logged by the caller, the user sees nothing.
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = strPath.GetString();
    info.lpParameters = strParameters.IsEmpty() ? nullptr : strParameters.GetString();
    info.nShow = SW_SHOW;
    ::ShellExecuteExW(&info);
    return reinterpret_cast<INT_PTR>(info.hInstApp) > 32;
}
