// app_delayload_probe <result file>: the start's check of the program's own delay-loaded libraries,
// made as the program makes it, from wherever this copy was started. Writes one line to the file:
// "none", or "<cause>|<library>|<export>|<path>" (UTF-8).
#include <windows.h>

#include <string>

#include "app/DelayLoadedLibraries.h"

namespace {

const char* CauseName(CDelayLoadCheck::Missing::Cause cause)
{
    switch (cause)
    {
    case CDelayLoadCheck::Missing::kNotFound:
        return "not found";
    case CDelayLoadCheck::Missing::kUnreadable:
        return "unreadable";
    case CDelayLoadCheck::Missing::kNoExport:
        return "no export";
    }
    return "?";
}

std::string Utf8(const std::wstring& text)
{
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                        nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    if (n)
        ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2)
        return 1;
    const std::optional<CDelayLoadCheck::Missing> missing =
        CDelayLoadCheck::Find(DelayLoadedLibraries(), CDelayLoadCheck::LoaderFolders());
    const std::string line = missing ? std::string(CauseName(missing->cause)) + "|" + missing->strLibrary + "|" +
                                           missing->strExport + "|" + Utf8(missing->strPath)
                                     : std::string("none");
    HANDLE hFile = ::CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return 2;
    DWORD nWritten = 0;
    const BOOL bWritten = ::WriteFile(hFile, line.data(), static_cast<DWORD>(line.size()), &nWritten, nullptr);
    ::CloseHandle(hFile);
    return bWritten && nWritten == line.size() ? 0 : 3;
}
