// One subkey or value listed by the registry lister of the repair engine.
#pragma once

#include <windows.h>
#include <cstring>

#include "sysrepair/SysRepairItem.h"

struct RegistryEntryRecord
{
    RegistryEntryRecord() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

    HKEY root;                             // predefined key it was listed under
    wchar_t parentPath[kRepairTextChars];  // the key that was listed
    // A subkey's name; for a value, the last subkey name read in the same key ("" when none).
    wchar_t name[kRepairTextChars];
    wchar_t valueName[kRepairTextChars];  // "" for subkeys and a key's default value
    wchar_t valueData[kRepairTextChars];  // "" for subkeys and data that is not text
    std::uint8_t is64;                    // read in the 64-bit view
};
