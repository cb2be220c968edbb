// The machine a patch list is matched against: the real OS version (RtlGetVersion, which no
// compatibility shim lowers) and the native processor architecture.
#pragma once

#include <string>

#include "standins/REVizi/VersionText.h"

class OsIdentity
{
public:
    static OsIdentity Current();

    VersionText::Os version;
    std::wstring arch;  // "x86", "x64", "arm64", "ia64" or "unknown"
};
