/*
 * Reads the running system's version from ntdll's RtlGetVersion, found by name at run time, and
 * the processor architecture from GetNativeSystemInfo, which reports the machine's own
 * architecture even to a 32-bit process under WOW64.
 */
#include "standins/REVizi/OsIdentity.h"

#include <windows.h>

namespace {

typedef LONG(WINAPI* RtlGetVersionFn)(OSVERSIONINFOW*);

}  // namespace

OsIdentity OsIdentity::Current()
{
    OsIdentity id;
    OSVERSIONINFOW info = {};
    info.dwOSVersionInfoSize = sizeof info;
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    RtlGetVersionFn get =
        ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
              : nullptr;
    // RtlGetVersion returns an NTSTATUS, and 0 is success; on any failure, or when the export is
    // missing, the version keeps its default and only the architecture is filled.
    if (get && get(&info) == 0)
    {
        id.version.part[0] = info.dwMajorVersion;
        id.version.part[1] = info.dwMinorVersion;
        id.version.part[2] = info.dwBuildNumber;
        id.version.count = 3;
    }
    SYSTEM_INFO sys = {};
    GetNativeSystemInfo(&sys);
    switch (sys.wProcessorArchitecture)
    {
    case PROCESSOR_ARCHITECTURE_AMD64: id.arch = L"x64"; break;
    case PROCESSOR_ARCHITECTURE_INTEL: id.arch = L"x86"; break;
    case PROCESSOR_ARCHITECTURE_IA64: id.arch = L"ia64"; break;
    case 12: id.arch = L"arm64"; break;  // PROCESSOR_ARCHITECTURE_ARM64
    default: id.arch = L"unknown"; break;
    }
    return id;
}
