#pragma once
// Reading a whole file into memory at once: the one reader of every layer (skin files and archives,
// icon files, the repair rules' file). The file is shared for reading, writing and deleting while it
// is read, so that a reader, a check above all, never stands in the way of an update or a delete.
#include <windows.h>

#include <memory>
#include <optional>

// A whole file's bytes; an empty file has none (and no buffer).
struct WholeFile
{
    std::unique_ptr<BYTE[]> data;
    DWORD size = 0;

    bool SameBytes(const WholeFile& other) const;
};

// The largest file read whole: just under 2 GB.
constexpr DWORD kWholeFileMaxBytes = 0x7FFFFFFE;

// The file as it is now: an empty WholeFile for an empty file; none when it does not open, cannot
// be read to its end, or holds more than nMaxBytes.
std::optional<WholeFile> ReadWholeFile(const wchar_t* pszPath, DWORD nMaxBytes = kWholeFileMaxBytes);
