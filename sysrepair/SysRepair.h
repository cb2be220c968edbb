// The four entry points of the system-repair engine, called from the pages' worker threads.
// Each builds its own engine object; nothing but the registry is shared between calls.
#pragma once

#include <windows.h>

#include "sysrepair/SysRepairItem.h"
#include "sysrepair/SysRepairSettings.h"

// Appends the items of one category (SysRepairType 0 to 4); any other type appends nothing.
void ScanSysItems(SysRepairItemList& items, int type, const SysRepairSettings& settings = SysRepairSettings());
// Repairs one item by its type; TRUE when the repair did everything it had to.
BOOL RepairSysItem(const SysRepairItem& item);
// Records trust in a browser item, shortcut or Explorer item ("1" under HKLM
// "software\MVSoft\SysRepair", the key created when missing); other types write nothing. TRUE only
// when the value was written, so a page never shows trust the registry does not hold.
BOOL TrustSysItem(const SysRepairItem& item);
// Writes "0" in the same place when the key exists; creates nothing. TRUE only when written.
BOOL UntrustSysItem(const SysRepairItem& item);
