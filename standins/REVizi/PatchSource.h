// Where a patch package is read from. The engine works offline: a "file:" URL or a local path
// (relative ones against the list's base folder). Any other scheme, and any network path, is
// refused without a network call.
#pragma once

#include <windows.h>

#include <string>

class PatchSource
{
public:
    // ERROR_SUCCESS with the local path, ERROR_NOT_SUPPORTED for a source that is not a local file,
    // ERROR_BAD_PATHNAME for a "file:" URL the shell cannot convert.
    static DWORD Resolve(const std::wstring& source, const std::wstring& baseFolder, std::wstring* path);
};
