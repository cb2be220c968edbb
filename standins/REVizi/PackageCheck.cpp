/*
 * Compares the file's size with the listed size before reading anything, then rewinds and hashes
 * at most one byte more than listed, so the byte count and then the digest must both match.
 */
#include "standins/REVizi/PackageCheck.h"

#include <cstring>

#include "standins/REVizi/Sha256.h"

DWORD PackageCheck::Verify(HANDLE file, const PatchEntry& entry)
{
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size)) return GetLastError();
    if (ULONGLONG(size.QuadPart) > entry.size) return ERROR_FILE_TOO_LARGE;
    if (ULONGLONG(size.QuadPart) < entry.size) return ERROR_HANDLE_EOF;
    LARGE_INTEGER start = {};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return GetLastError();
    BYTE digest[Sha256::kDigestBytes];
    ULONGLONG read = 0;
    // One byte past the listed size: a file that grew after the size check still fails.
    if (!Sha256::OfFile(file, ULONGLONG(entry.size) + 1, digest, &read)) return GetLastError() ? GetLastError() : ERROR_READ_FAULT;
    if (read > entry.size) return ERROR_FILE_TOO_LARGE;
    if (read < entry.size) return ERROR_HANDLE_EOF;
    return std::memcmp(digest, entry.sha256, sizeof digest) == 0 ? ERROR_SUCCESS : ERROR_CRC;
}
