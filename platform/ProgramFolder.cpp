/*
 * Finds where a module or the running program lives. ReadWithGrowingBuffer drives any reader that
 * follows the GetModuleFileNameW contract and doubles the buffer until the text fits.
 * ModuleFileName and ProcessImageName use it, and ProgramPath prefers the process image name over
 * the module name. FolderOfName cuts a full name down to its drive and directory, and that gives
 * ModuleFolder and ProgramFolder.
 */
#include "platform/ProgramFolder.h"

#include <algorithm>
#include <cwchar>

namespace {

// The longest path Windows can hold, in UTF-16 units, and its terminator.
constexpr size_t kMaxPathChars = 32768;

// The drive and directory of a full file name, ending in a backslash (see ModuleFolder).
CString FolderOfName(const CString& strName)
{
    const wchar_t* name = strName.GetString();
    const wchar_t* slash = std::wcsrchr(name, L'\\');
    const wchar_t* fwd = std::wcsrchr(name, L'/');
    // Whichever separator comes last wins, so "C:\a/b.exe" gives "C:\a/".
    if (fwd && (!slash || fwd > slash))
        slash = fwd;
    if (!slash)
    {
        // Only a drive: "C:".
        const wchar_t* colon = std::wcschr(name, L':');
        // A bare "C:" or "C:x.exe" gives "C:\"; a name with neither a separator nor a colon gives
        // the empty string.
        return colon ? CString(name, static_cast<int>(colon - name) + 1) + L"\\" : CString();
    }
    // The kept part includes the separator: "C:\dir\a.exe" gives "C:\dir\".
    return CString(name, static_cast<int>(slash - name) + 1);
}

}  // namespace

std::wstring ReadWithGrowingBuffer(const BufferReader& read, size_t startSize)
{
    // A start of 0 becomes 1, so the buffer is never empty, and a start above the limit is cut to
    // it.
    size_t size = std::clamp<size_t>(startSize, 1, kMaxPathChars);
    std::wstring buffer;
    for (;;)
    {
        buffer.assign(size, L'\0');
        const size_t written = read(&buffer[0], size);
        // A written count of 0 is a failure under the contract, so the result is empty rather than
        // a partial text.
        if (written == 0)
            return std::wstring();
        // Fewer characters than the buffer holds means nothing was cut, so the text is complete.
        if (written < size)
        {
            buffer.resize(written);
            return buffer;
        }
        // The buffer is already at the largest path Windows can hold, so a text that still fills
        // it is given up as empty.
        if (size == kMaxPathChars)
            return std::wstring();
        // From MAX_PATH (260) the sizes run 520, 1040 and so on, and the last step is capped at
        // 32768.
        size = std::min(size * 2, kMaxPathChars);
    }
}

CString ModuleFileName(HMODULE hModule)
{
    const std::wstring name = ReadWithGrowingBuffer(
        [hModule](wchar_t* buffer, size_t size) {
            return static_cast<size_t>(::GetModuleFileNameW(hModule, buffer, static_cast<DWORD>(size)));
        },
        MAX_PATH);
    return CString(name.c_str(), static_cast<int>(name.size()));
}

std::wstring ProcessImageName(HANDLE hProcess)
{
    return ReadWithGrowingBuffer(
        [hProcess](wchar_t* buffer, size_t size) -> size_t {
            DWORD nChars = static_cast<DWORD>(size);
            if (::QueryFullProcessImageNameW(hProcess, 0, buffer, &nChars))
                return nChars;
            // A too-small buffer is reported as a full buffer, which makes ReadWithGrowingBuffer
            // try again with more room. Any other error gives 0, which ends the loop with an empty
            // result.
            return ::GetLastError() == ERROR_INSUFFICIENT_BUFFER ? size : 0;
        },
        MAX_PATH);
}

CString ModuleFolder(HMODULE hModule)
{
    return FolderOfName(ModuleFileName(hModule));
}

CString ProgramPath()
{
    const std::wstring strImage = ProcessImageName(::GetCurrentProcess());
    if (!strImage.empty())
        return CString(strImage.c_str(), static_cast<int>(strImage.size()));
    // Falls back to the module name only when the image name cannot be read.
    return ModuleFileName(nullptr);
}

CString ProgramFolder()
{
    return FolderOfName(ProgramPath());
}
