// One patch of the list, validated: what the scan reports and what the repair fetches and runs.
#pragma once

#include <windows.h>

#include <string>

#include "standins/REVizi/PatchRule.h"

struct PatchEntry
{
    INT32 id = 0;
    std::wstring kb;       // at most 127 characters
    std::wstring title;    // at most 255
    std::wstring summary;  // at most 63
    INT32 severity = 0;    // 1 to 4; 3 and above is high risk
    UINT32 size = 0;       // exact size of the package in bytes
    BYTE sha256[32] = {};
    std::wstring source;   // "file:" URL or a path, relative to the list's base
    bool reboot = false;   // the patch needs a restart once installed
    bool applies = false;  // this OS version and architecture
    PatchRule rule;
};
