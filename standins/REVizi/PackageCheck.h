// Whether an open package is exactly the listed one: its size, then its SHA-256.
#pragma once

#include <windows.h>

#include "standins/REVizi/PatchEntry.h"

class PackageCheck
{
public:
    // ERROR_SUCCESS, ERROR_FILE_TOO_LARGE / ERROR_HANDLE_EOF (longer / shorter than listed),
    // ERROR_CRC (same size, other content) or the read error. Reads from the start of `file`.
    static DWORD Verify(HANDLE file, const PatchEntry& entry);
};
