// Many small files made and removed by host (Unix) programs: under Wine each file a test makes or
// removes through the Windows calls costs milliseconds, so a folder of tens of thousands of files
// would take minutes either way; the host's own tools take a second.
#pragma once

#include <windows.h>

#include <string>

#include "HostCommand.h"
#include "HostPath.h"

namespace mt_test {

// One argument of a command line as Windows splits it: quoted, with its quotes escaped (the texts
// here hold no backslash before a quote).
inline std::wstring QuotedArgument(const std::string& text)
{
    std::wstring quoted = L"\"";
    for (wchar_t c : WideFromUtf8(text))
        quoted += c == L'"' ? std::wstring(L"\\\"") : std::wstring(1, c);
    return quoted + L"\"";
}

// `count` files "<prefix>1<suffix>" .. "<prefix><count><suffix>" of 16 bytes each in the folder
// (which exists). False when they could not be made.
inline bool MakeFilesOnHost(const std::wstring& folder, int count, const std::string& prefix = "m",
                            const std::string& suffix = ".tmp")
{
    const std::string unixFolder = UnixPath(folder);
    HostCommand host;
    if (unixFolder.empty() || !host.Ready())
        return false;
    const std::string script = "cd '" + unixFolder + "' && seq -f '" + prefix + "%.0f" + suffix + "' 1 " +
                               std::to_string(count) +
                               " | xargs sh -c 'printf 0123456789abcdef | tee \"$@\" >/dev/null' sh && echo made";
    std::string output;
    return host.Run("/bin/sh", L"-c " + QuotedArgument(script), &output) &&
           output.find("made") != std::string::npos;
}

// Removes the folder and everything in it. False when it is still there.
inline bool RemoveTreeOnHost(const std::wstring& folder)
{
    const std::string unixFolder = UnixPath(folder);
    HostCommand host;
    if (unixFolder.empty() || !host.Ready())
        return false;
    host.Run("/bin/rm", L"-rf " + QuotedArgument(unixFolder));
    return ::GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace mt_test
