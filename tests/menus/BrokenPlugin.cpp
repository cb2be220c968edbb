// Fixture plug-ins that fail the loader: one whose factory is exported under another name, one whose
// "CreateObject" hands out no object.
#include <windows.h>

extern "C" void* __cdecl CreateObject(LPCWSTR, int* pnResult, void*)
{
    if (pnResult)
        *pnResult = -1;
    return nullptr;
}

extern "C" void* __cdecl MakeObject(LPCWSTR lpszInterfaceName, int* pnResult, void* pReserved)
{
    return CreateObject(lpszInterfaceName, pnResult, pReserved);
}
