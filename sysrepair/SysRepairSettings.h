// Where the repair engine finds its rule database, and how it unlocks it.
#pragma once

#include <string>

struct SysRepairSettings
{
    // The rule database's cipher key; "" takes the built-in default the shipped file uses.
    std::string ruleDbKey;
    // The rule database's path in the ANSI code page; "" takes "rpr.bin" in the program folder.
    std::string ruleDbPath;
};
