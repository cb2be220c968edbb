#pragma once
#include <windows.h>

// A skin-archive item cached in memory. The bytes belong to DuiSystem's memory-file table and stay
// valid until the table is cleared (next resource load or teardown); callers never free them.
struct MemFileInfo
{
    const BYTE* pBuffer = nullptr;
    DWORD dwSize = 0;
};
