/*
 * Creates shared named events with a null access list, or with default security when that
 * descriptor cannot be built.
 */
#include "app/FunLib.h"

HANDLE CFunLib::CreateEventEx(LPCWSTR lpszName)
{
    SECURITY_DESCRIPTOR sd;
    SECURITY_ATTRIBUTES sa = {sizeof(sa), &sd, FALSE};
    SECURITY_ATTRIBUTES* pSa = nullptr;
    if (::InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION) &&
        ::SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE))
        pSa = &sa;
    HANDLE hEvent = ::CreateEventW(pSa, FALSE, FALSE, lpszName);
    if (!hEvent)
    {
        // Restored after the debug output so that the caller still reads the create call's own
        // error code.
        DWORD dwError = ::GetLastError();
        ::OutputDebugStringW(L"CFunLib::CreateEventEx Event Handle is NUll\n");
        ::SetLastError(dwError);
    }
    return hEvent;
}
