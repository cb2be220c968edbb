// SHA-256 through the system's CNG provider (bcrypt).
#pragma once

#include <windows.h>

class Sha256
{
public:
    enum
    {
        kDigestBytes = 32
    };

    // Hashes `file` from its current position to its end, reading at most `limit` bytes (the caller
    // compares the size separately). `bytesRead` receives the count. False on a read or CNG failure.
    static bool OfFile(HANDLE file, ULONGLONG limit, BYTE* digest, ULONGLONG* bytesRead);
};
