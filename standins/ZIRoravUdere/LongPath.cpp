/*
 * Implements the longpath helpers: prefix handling on plain text, ordinal case-insensitive
 * comparison through CompareStringOrdinal, and FinalPathOf. FinalPathOf asks
 * GetFinalPathNameByHandleW for a DOS path and, when that fails, turns the handle's NT object name
 * into a drive path.
 */
#include "standins/ZIRoravUdere/LongPath.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace longpath {

const wchar_t kPrefix[] = L"\\\\?\\";
static const size_t kPrefixLength = 4;

std::wstring Add(const std::wstring& path)
{
    // The prefix is matched case-sensitively, and a path shorter than four characters does not
    // match.
    if (path.compare(0, kPrefixLength, kPrefix) == 0) return path;
    return kPrefix + path;
}

const wchar_t* StripPtr(const wchar_t* path)
{
    if (path && wcsncmp(path, kPrefix, kPrefixLength) == 0) return path + kPrefixLength;
    return path;
}

std::wstring Strip(const std::wstring& path) { return StripPtr(path.c_str()); }

static bool EqualSpan(const wchar_t* a, const wchar_t* b, size_t n)
{
    // CompareStringOrdinal is not called for zero length, so two empty paths compare equal.
    if (n == 0) return true;
    return CompareStringOrdinal(a, int(n), b, int(n), TRUE) == CSTR_EQUAL;
}

bool Equal(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && EqualSpan(a.data(), b.data(), a.size());
}

bool IsBelow(const std::wstring& path, const std::wstring& folder)
{
    // At least one character must follow the separator: folder "C:\a" matches path "C:\a\b", but
    // neither "C:\ab" nor "C:\a\" matches.
    return path.size() > folder.size() + 1 && path[folder.size()] == L'\\' &&
           EqualSpan(path.data(), folder.data(), folder.size());
}

bool IsAtOrBelow(const std::wstring& path, const std::wstring& folder)
{
    return Equal(path, folder) || IsBelow(path, folder);
}

std::wstring FoldCase(const std::wstring& path)
{
    std::wstring out(path);
    if (!out.empty()) CharLowerBuffW(&out[0], DWORD(out.size()));
    return out;
}

namespace {

struct NameInformation
{
    USHORT length;
    USHORT maximumLength;
    PWSTR buffer;
};
typedef LONG(NTAPI* QueryObjectFn)(HANDLE, int, PVOID, ULONG, PULONG);
const int kObjectNameInformation = 1;

// The object name of a file handle, for paths the DOS-name query will not give: some platforms
// answer it only for names shorter than MAX_PATH. The name is "\??\C:\..." or "\Device\...\...".
std::wstring ObjectName(HANDLE handle)
{
    QueryObjectFn query =
        reinterpret_cast<QueryObjectFn>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject"));
    if (!query) return std::wstring();
    std::vector<BYTE> buffer(4096);
    // There are up to four calls. After each failure the buffer grows to the reported size plus
    // one wide character, or to four times its size, whichever is larger.
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        ULONG needed = 0;
        LONG status = query(handle, kObjectNameInformation, buffer.data(), ULONG(buffer.size()), &needed);
        if (status >= 0)
        {
            const NameInformation* name = reinterpret_cast<const NameInformation*>(buffer.data());
            // length counts bytes, so it is halved to get characters.
            return std::wstring(name->buffer, name->length / sizeof(wchar_t));
        }
        buffer.resize(std::max<size_t>(needed + sizeof(wchar_t), buffer.size() * 4));
    }
    return std::wstring();
}

std::wstring DosFromObjectName(const std::wstring& name, const std::wstring& sameDrive)
{
    if (name.compare(0, 4, L"\\??\\") == 0) return kPrefix + name.substr(4);
    std::wstring drivePath = Strip(sameDrive);
    if (drivePath.size() < 2 || drivePath[1] != L':') return std::wstring();
    wchar_t device[MAX_PATH];
    std::wstring drive = drivePath.substr(0, 2);
    if (!QueryDosDeviceW(drive.c_str(), device, MAX_PATH)) return std::wstring();
    std::wstring prefix = device;
    // The drive's device name must match case-insensitively and be followed by a backslash. For
    // example, with C: mapped to "\Device\HarddiskVolume3", the name "\Device\HarddiskVolume3\x"
    // becomes "\\?\C:\x".
    if (name.size() > prefix.size() && name[prefix.size()] == L'\\' &&
        CompareStringOrdinal(name.data(), int(prefix.size()), prefix.data(), int(prefix.size()), TRUE) == CSTR_EQUAL)
        return kPrefix + drive + name.substr(prefix.size());
    return std::wstring();
}

}  // namespace

std::wstring FinalPathOf(void* handle, const std::wstring& sameDrive)
{
    wchar_t stackBuffer[512];
    const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    DWORD n = GetFinalPathNameByHandleW(handle, stackBuffer, DWORD(_countof(stackBuffer)), flags);
    // A result below the buffer size is the length written, without terminator.
    if (n > 0 && n < _countof(stackBuffer)) return std::wstring(stackBuffer, n);
    if (n >= _countof(stackBuffer))
    {
        // n is the size needed, terminator included.
        std::wstring big(n, L'\0');
        DWORD m = GetFinalPathNameByHandleW(handle, &big[0], n, flags);
        // Success returns the length without terminator, so m must be below n; any other result
        // falls back to the object name.
        if (m > 0 && m < n)
        {
            big.resize(m);
            return big;
        }
    }
    return DosFromObjectName(ObjectName(handle), sameDrive);
}

}  // namespace longpath
