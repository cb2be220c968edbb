/*
 * Disables WOW64 file-system redirection for the object's life through kernel32 entry points
 * looked up at run time, keeping the old value to restore it.
 */
#include "sysrepair/FsRedirectionOff.h"

namespace {

using DisableFn = BOOL(WINAPI*)(PVOID*);
using RevertFn = BOOL(WINAPI*)(PVOID);

FARPROC Kernel32Proc(const char* name)
{
    HMODULE kernel = GetModuleHandleW(L"kernel32");
    return kernel ? GetProcAddress(kernel, name) : nullptr;
}

}  // namespace

FsRedirectionOff::FsRedirectionOff(bool active)
{
    if (!active)
        return;
    auto disable = reinterpret_cast<DisableFn>(reinterpret_cast<void*>(Kernel32Proc("Wow64DisableWow64FsRedirection")));
    // Only a successful disable is reverted in the destructor.
    m_disabled = disable && disable(&m_oldValue);
}

FsRedirectionOff::~FsRedirectionOff()
{
    if (!m_disabled)
        return;
    auto revert = reinterpret_cast<RevertFn>(reinterpret_cast<void*>(Kernel32Proc("Wow64RevertWow64FsRedirection")));
    if (revert)
        revert(m_oldValue);
}
