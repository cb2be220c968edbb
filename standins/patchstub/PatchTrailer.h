// The instructions a demo patch package carries: the stand-in installer (patchstub.exe) with this
// trailer appended. Layout, little-endian, at the very end of the file:
//   payload: INT32 exit code, UINT32 delay in ms, then three counted UTF-16 texts (UINT32 count of
//            characters, the characters, no NUL): registry key ("HKLM\..." or "HKCU\..."), value
//            name, data (all decimal digits: REG_DWORD, else REG_SZ);
//   footer:  UINT32 payload bytes, UINT32 format version (1), 8 bytes "REVSTUB1".
// The same layout is written by standins/REVizi/make_patches.py.
#pragma once

#include <windows.h>

#include <string>

class PatchTrailer
{
public:
    enum
    {
        kFooterBytes = 16,
        kMaxPayloadBytes = 65536,
        kVersion = 1
    };

    int exitCode = 0;
    DWORD delayMs = 0;
    std::wstring key;  // empty: the installer writes nothing
    std::wstring value;
    std::wstring data;

    // Payload followed by the footer, ready to append to the stub.
    std::string Serialize() const;
    // Reads the trailer at the end of `bytes`; false when there is none or it is malformed.
    bool Parse(const std::string& fileTail);
    // Reads the trailer of a file without loading the whole file.
    bool ReadFromFile(const wchar_t* path);
};
