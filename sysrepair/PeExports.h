// What a PE file exports, read straight from the file (see PeImageFile), without loading it: the
// loader would run the library's start-up code, and a library that is not loaded stays out of the
// process.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct PeExports
{
    WORD machine = 0;                // IMAGE_FILE_MACHINE_...
    std::vector<std::string> names;  // sorted
    DWORD ordinalBase = 0;
    DWORD functionCount = 0;

    bool HasName(const std::string& name) const;
    bool HasOrdinal(DWORD ordinal) const;
};

// True with the exports of the image in `file` (open for reading; its file pointer moves); false
// when it cannot be read, is no PE image, has no export table, or its export table and every name
// in it do not lie in one section of plain size, as every linker writes them.
bool ReadPeExports(HANDLE file, PeExports& exports);
