// The floor of the start-up split: a program that imports nothing but the system's kernel and C
// runtime stamps its entry (through the same trace as the program) and ends. Its start to entry is
// what any process pays under this system before its first instruction of its own; what the
// program pays beyond it is its load-time imports and static construction.
#include <windows.h>

#include "platform/StartTrace.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int)
{
    CStartTrace::Mark(kStartEntry);
    return 0;
}
