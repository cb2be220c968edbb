/*
 * Turns a patch source text into a local file path, refusing anything that would need the network.
 * A source with a URL scheme must be file:, and the shell converts it to a path. An absolute local
 * path is used as given, and any other text is appended to the base folder. A network path is
 * refused at the end, whichever of the three routes produced it.
 */
#include "standins/REVizi/PatchSource.h"

#include <shlwapi.h>

#include <vector>

namespace {

// "scheme:" with a scheme of two characters or more (one letter is a drive).
bool HasScheme(const std::wstring& s, std::wstring* scheme)
{
    size_t i = 0;
    if (s.empty() || !iswalpha(s[0])) return false;
    while (i < s.size() && (iswalnum(s[i]) || s[i] == L'+' || s[i] == L'-' || s[i] == L'.')) ++i;
    // Requiring two or more characters before ':' keeps "C:\x" from being read as a scheme.
    if (i < 2 || i >= s.size() || s[i] != L':') return false;
    *scheme = s.substr(0, i);
    return true;
}

bool IsNetworkPath(const std::wstring& p)
{
    return p.size() >= 2 && (p[0] == L'\\' || p[0] == L'/') && (p[1] == L'\\' || p[1] == L'/');
}

bool IsAbsolute(const std::wstring& p)
{
    // A drive-relative "C:x" is not absolute here, so it is appended to the base folder.
    return (p.size() >= 3 && p[1] == L':' && (p[2] == L'\\' || p[2] == L'/')) || IsNetworkPath(p);
}

}  // namespace

DWORD PatchSource::Resolve(const std::wstring& source, const std::wstring& baseFolder, std::wstring* path)
{
    std::wstring scheme, local;
    if (HasScheme(source, &scheme))
    {
        if (_wcsicmp(scheme.c_str(), L"file") != 0) return ERROR_NOT_SUPPORTED;
        std::vector<wchar_t> buffer(32768);
        DWORD chars = DWORD(buffer.size());
        // The buffer holds 32768 characters, so a long converted path still fits.
        if (FAILED(PathCreateFromUrlW(source.c_str(), buffer.data(), &chars, 0))) return ERROR_BAD_PATHNAME;
        local.assign(buffer.data());
    }
    else if (IsAbsolute(source))
    {
        local = source;
    }
    else
    {
        local = baseFolder + source;
    }
    // A share is the network: "file://server/share" and "\\server\share" are not read.
    if (IsNetworkPath(local) || local.empty()) return ERROR_NOT_SUPPORTED;
    *path = local;
    return ERROR_SUCCESS;
}
