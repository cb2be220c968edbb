// Path text helpers of the engine. Every path the engine hands to a file call is in the "\\?\"
// form, so no length limit applies; comparisons ignore case the way the file system does.
#pragma once

#include <string>

namespace longpath {

extern const wchar_t kPrefix[];  // "\\?\"

// "\\?\C:\x" for "C:\x"; a path already in that form is returned as it is.
std::wstring Add(const std::wstring& path);
// "C:\x" for "\\?\C:\x" (for logs and notifications).
std::wstring Strip(const std::wstring& path);
const wchar_t* StripPtr(const wchar_t* path);

// Case-insensitive equality of two whole paths.
bool Equal(const std::wstring& a, const std::wstring& b);
// True when `path` lies strictly below `folder` (a folder path without a trailing backslash).
bool IsBelow(const std::wstring& path, const std::wstring& folder);
// `path` equals `folder` or lies below it.
bool IsAtOrBelow(const std::wstring& path, const std::wstring& folder);
// A lower-case copy, the key under which the engine remembers a path.
std::wstring FoldCase(const std::wstring& path);

// The path of an open handle as the file system resolves it ("\\?\C:\..."), empty on failure.
// `sameDrive` is a path on the drive the handle is expected on: where the resolved name comes back
// in the device form, that drive's device name turns it into a drive path.
std::wstring FinalPathOf(void* handle, const std::wstring& sameDrive);

}  // namespace longpath
