#pragma once
// The system-repair settings of this installation, for the pages that run the repair engine: the
// rule database's key comes from the resource index's "cfg" value "ruleDbKey" when the skin sets
// one, else it is the built-in default the shipped database was made with.
#include "sysrepair/SysRepairSettings.h"

SysRepairSettings AppSysRepairSettings();
