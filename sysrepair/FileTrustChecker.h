// The signature test of module files, for many files in a row. The catalog administrator context and
// a context of the default cryptographic provider are taken once and held until the checker goes:
// hashing a file and looking its hash up in the catalogs each take the provider and release it again,
// and without a context held meanwhile every release unloads the provider and the next take loads it
// anew, which costs more than the whole test of a small file. Lives on one thread.
#pragma once

#include <windows.h>
#include <wincrypt.h>
#include <mscat.h>

class FileTrustChecker
{
public:
    FileTrustChecker();
    ~FileTrustChecker();
    FileTrustChecker(const FileTrustChecker&) = delete;
    FileTrustChecker& operator=(const FileTrustChecker&) = delete;

    // TRUE when the file verifies through a system catalog that lists its hash, or through its own
    // embedded signature. `file`, when given, is a handle open for reading on that path: the file is
    // then read through it (from its start, whatever its file pointer) instead of being opened again.
    BOOL IsSigned(const wchar_t* path, HANDLE file = nullptr);

private:
    HCATADMIN m_admin = nullptr;
    bool m_adminHeld = false;
    HCRYPTPROV m_provider = 0;
};
