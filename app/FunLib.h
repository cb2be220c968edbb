#pragma once
// Kernel objects that other programs of the suite open as well.
#include <windows.h>

class CFunLib
{
public:
    // Creates or opens the named event so that every user may open it (a null access list, not
    // inheritable): auto-reset, initially not signalled. Null on failure (noted on the debugger
    // output). The caller reads GetLastError right after the call: ERROR_ALREADY_EXISTS means the
    // event was there before. The caller owns the handle.
    static HANDLE CreateEventEx(LPCWSTR lpszName);
};
