// What the repair engine asks of a module file: whether it is signed, and its legal notice.
#pragma once

#include <windows.h>
#include <string>

// TRUE when the file verifies through a system catalog that lists its hash, or through its own
// embedded signature.
BOOL IsFileSigned(const wchar_t* path);

// "LegalCopyright" of the version resource's Chinese (Unicode) block "080404b0"; "" when the file,
// its resource, that block or that value is missing.
std::wstring GetFileLegalNotice(const wchar_t* path);
// The same, read through `file` (open for reading on that path) where the file's layout allows;
// a null or invalid handle reads from the path alone.
std::wstring GetFileLegalNotice(const wchar_t* path, HANDLE file);
