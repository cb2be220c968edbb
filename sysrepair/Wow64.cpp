/*
 * Resolves two system functions by name at run time: IsWow64Process from kernel32 and NtQueryKey
 * from ntdll. LookUp only finds modules that are already loaded, through GetModuleHandleW, and
 * never loads them itself. IsWow64 answers FALSE when the function is absent or fails.
 * GetRegistryKeyName asks NtQueryKey for a key's full name and grows its buffer a few times when
 * the answer does not fit.
 */
#include "sysrepair/Wow64.h"

#include <vector>

namespace {

// NtQueryKey's KeyNameInformation: a byte length, then the name without a terminator.
constexpr int kKeyNameInformation = 3;
using NtQueryKeyFn = LONG(NTAPI*)(HANDLE key, int infoClass, void* info, ULONG length, ULONG* resultLength);

// Gives null when the module is not loaded or does not export the name. The address is cast
// through void* to reach the function type.
template <typename Fn>
Fn LookUp(const wchar_t* module, const char* name)
{
    HMODULE handle = GetModuleHandleW(module);
    return handle ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(handle, name))) : nullptr;
}

}  // namespace

BOOL IsWow64()
{
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    auto isWow64Process = LookUp<IsWow64ProcessFn>(L"kernel32", "IsWow64Process");
    BOOL wow64 = FALSE;
    if (!isWow64Process || !isWow64Process(GetCurrentProcess(), &wow64))
        return FALSE;
    return wow64;
}

std::wstring GetRegistryKeyName(HKEY key)
{
    auto ntQueryKey = LookUp<NtQueryKeyFn>(L"ntdll", "NtQueryKey");
    if (!ntQueryKey || !key)
        return {};
    // Starts with 512 bytes. It tries at most four times, resizing to the size the kernel reports.
    std::vector<BYTE> info(512);
    for (int round = 0; round < 4; ++round)
    {
        ULONG needed = 0;
        LONG status = ntQueryKey(key, kKeyNameInformation, info.data(), static_cast<ULONG>(info.size()), &needed);
        if (status >= 0)
        {
            ULONG bytes = *reinterpret_cast<const ULONG*>(info.data());
            // The stated length must fit in the bytes after the length field, or the name is
            // refused.
            if (bytes > info.size() - sizeof(ULONG))
                return {};
            // The byte count is halved into characters, so an odd final byte is dropped.
            return std::wstring(reinterpret_cast<const wchar_t*>(info.data() + sizeof(ULONG)), bytes / sizeof(wchar_t));
        }
        // A failure that is not a too-small buffer ends the attempt with an empty name.
        if (needed <= info.size())
            return {};
        info.resize(needed);
    }
    return {};
}
