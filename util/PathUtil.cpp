#include "util/PathUtil.h"

#include <windows.h>

#include <algorithm>

#include "util/StringUtil.h"

namespace {

// The longest path Windows can hold, in UTF-16 units, and its terminator.
constexpr size_t kMaxPathChars = 32768;

// A CP936 trail byte can be 0x5C (乗 is 81 5C), so a backslash only counts where a character starts.
size_t LastBackslash(const std::string& path)
{
    size_t found = std::string::npos;
    for (size_t i = 0; i < path.size(); ++i) {
        if (IsAnsiLeadByte(path[i]))
            ++i;
        else if (path[i] == '\\')
            found = i;
    }
    return found;
}

} // namespace

std::wstring ReadWithGrowingBuffer(const BufferReader& read, size_t startSize)
{
    size_t size = std::clamp<size_t>(startSize, 1, kMaxPathChars);
    std::wstring buffer;
    for (;;) {
        buffer.assign(size, L'\0');
        const size_t written = read(&buffer[0], size);
        if (written == 0)
            return std::wstring();
        if (written < size) {
            buffer.resize(written);
            return buffer;
        }
        if (size == kMaxPathChars)
            return std::wstring();
        size = std::min(size * 2, kMaxPathChars);
    }
}

std::string GetExeDirectory()
{
    // Read wide and convert: the narrow call can cut a path between the bytes of one character and
    // still report it as whole.
    const std::wstring path = ReadWithGrowingBuffer(
        [](wchar_t* buffer, size_t size) {
            return static_cast<size_t>(GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(size)));
        },
        MAX_PATH);
    if (path.empty())
        return std::string();
    return DirectoryOfPath(WideToAnsi(path));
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
