#include "standins/ZIRoravUdere/LongPath.h"

#include <windows.h>

namespace longpath {

const wchar_t kPrefix[] = L"\\\\?\\";
static const size_t kPrefixLength = 4;

std::wstring Add(const std::wstring& path) {
    if (path.compare(0, kPrefixLength, kPrefix) == 0) return path;
    return kPrefix + path;
}

const wchar_t* StripPtr(const wchar_t* path) {
    if (path && wcsncmp(path, kPrefix, kPrefixLength) == 0) return path + kPrefixLength;
    return path;
}

std::wstring Strip(const std::wstring& path) { return StripPtr(path.c_str()); }

static bool EqualSpan(const wchar_t* a, const wchar_t* b, size_t n) {
    if (n == 0) return true;
    return CompareStringOrdinal(a, int(n), b, int(n), TRUE) == CSTR_EQUAL;
}

bool Equal(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && EqualSpan(a.data(), b.data(), a.size());
}

bool IsBelow(const std::wstring& path, const std::wstring& folder) {
    return path.size() > folder.size() + 1 && path[folder.size()] == L'\\' &&
           EqualSpan(path.data(), folder.data(), folder.size());
}

bool IsAtOrBelow(const std::wstring& path, const std::wstring& folder) {
    return Equal(path, folder) || IsBelow(path, folder);
}

std::wstring FoldCase(const std::wstring& path) {
    std::wstring out(path);
    if (!out.empty()) CharLowerBuffW(&out[0], DWORD(out.size()));
    return out;
}

std::wstring FinalPathOf(void* handle) {
    wchar_t stackBuffer[512];
    const DWORD flags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
    DWORD n = GetFinalPathNameByHandleW(handle, stackBuffer, DWORD(_countof(stackBuffer)), flags);
    if (n == 0) return std::wstring();
    if (n < _countof(stackBuffer)) return std::wstring(stackBuffer, n);
    // A longer path: n is the size needed, terminator included.
    std::wstring big(n, L'\0');
    DWORD m = GetFinalPathNameByHandleW(handle, &big[0], n, flags);
    if (m == 0 || m >= n) return std::wstring();
    big.resize(m);
    return big;
}

}  // namespace longpath
