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
// (which exists). A failure says which host command failed and what it wrote.
inline ::testing::AssertionResult MakeFilesOnHost(const std::wstring& folder, int count,
                                                  const std::string& prefix = "m", const std::string& suffix = ".tmp")
{
    const std::string unixFolder = UnixPath(folder);
    if (unixFolder.empty())
        return ::testing::AssertionFailure() << "no host path for " << Narrow(folder);
    const std::string script = "cd '" + unixFolder + "' && seq -f '" + prefix + "%.0f" + suffix + "' 1 " +
                               std::to_string(count) +
                               " | xargs sh -c 'printf 0123456789abcdef | tee \"$@\" >/dev/null' sh";
    return HostCommand().Succeeds("/bin/sh", L"-c " + QuotedArgument(script));
}

// Removes the folder and everything in it; a failure also when it is still there afterwards.
inline ::testing::AssertionResult RemoveTreeOnHost(const std::wstring& folder)
{
    const std::string unixFolder = UnixPath(folder);
    if (unixFolder.empty())
        return ::testing::AssertionFailure() << "no host path for " << Narrow(folder);
    ::testing::AssertionResult removed = HostCommand().Succeeds("/bin/rm", L"-rf " + QuotedArgument(unixFolder));
    if (removed && ::GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES)
        return ::testing::AssertionFailure() << Narrow(folder) << " is still there after rm -rf";
    return removed;
}

}  // namespace mt_test
