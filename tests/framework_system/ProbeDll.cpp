// An empty DLL: the tests load copies of it from deep folders to read their module names.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
