// Counts the live GDI objects of this process. The system's own count is a stub under Wine (always
// 0), so the handle table is probed instead: every index whose bare handle value names a live object
// counts once. Stock objects are included, so only differences between two counts mean anything.
#pragma once

#include <windows.h>

namespace mt_test {

int CountLiveGdiObjects();

}  // namespace mt_test
