#include "GdiObjectCounter.h"

namespace mt_test {

int CountLiveGdiObjects()
{
    // The table has 64K slots; a handle whose upper word is 0 is looked up by its index alone.
    int nCount = 0;
    for (ULONG_PTR nIndex = 1; nIndex < 0x10000; ++nIndex)
    {
        if (::GetObjectType(reinterpret_cast<HGDIOBJ>(nIndex)) != 0)
            ++nCount;
    }
    return nCount;
}

}  // namespace mt_test
