#include "framework/controls/ShellOpen.h"

#include <shellapi.h>

namespace {

HINSTANCE OpenWithShell(const CString& strTarget)
{
    return ::ShellExecuteW(nullptr, L"open", strTarget, nullptr, nullptr, SW_SHOWNORMAL);
}

// Set before any window exists and changed only by tests on the window thread.
DuiShellOpenRoutine g_pfnShellOpen = &OpenWithShell;

}  // namespace

HINSTANCE DuiShellOpen(const CString& strTarget)
{
    if (strTarget.IsEmpty())
        return nullptr;
    return g_pfnShellOpen(strTarget);
}

DuiShellOpenRoutine SetDuiShellOpenRoutine(DuiShellOpenRoutine pfnRoutine)
{
    DuiShellOpenRoutine pfnOld = g_pfnShellOpen;
    g_pfnShellOpen = pfnRoutine ? pfnRoutine : &OpenWithShell;
    return pfnOld;
}
