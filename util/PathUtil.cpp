#include "util/PathUtil.h"

#include <windows.h>

#include <algorithm>

#include "platform/ProgramFolder.h"
#include "util/StringUtil.h"

namespace {

// A CP936 trail byte can be 0x5C (乗 is 81 5C), so a backslash only counts where a character starts.
size_t LastBackslash(const std::string& path)
{
    size_t found = std::string::npos;
    for (size_t i = 0; i < path.size(); ++i)
    {
        if (IsAnsiLeadByte(path[i]))
            ++i;
        else if (path[i] == '\\')
            found = i;
    }
    return found;
}

}  // namespace

std::string GetExeDirectory()
{
    // Read wide and convert: the narrow call can cut a path between the bytes of one character and
    // still report it as whole.
    const CString path = ProgramPath();
    if (path.IsEmpty())
        return std::string();
    return DirectoryOfPath(WideToAnsi(std::wstring(path.GetString(), path.GetLength())));
}

std::string DirectoryOfPath(const std::string& path)
{
    const size_t slash = LastBackslash(path);
    if (slash == std::string::npos || slash + 1 == path.size())
        return path + '\\';
    return path.substr(0, slash + 1);
}

std::string FileNameFromPath(const std::string& path)
{
    // "/" is never a CP936 trail byte, so it can be swapped byte by byte.
    std::string normalised(path);
    std::replace(normalised.begin(), normalised.end(), '/', '\\');
    const size_t slash = LastBackslash(normalised);
    return slash == std::string::npos ? normalised : normalised.substr(slash + 1);
}
