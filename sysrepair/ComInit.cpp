#include "sysrepair/ComInit.h"

#include <objbase.h>

ComInit::ComInit()
    : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)),
      m_usable(SUCCEEDED(m_result) || m_result == RPC_E_CHANGED_MODE)
{
}

ComInit::~ComInit()
{
    if (SUCCEEDED(m_result))
        CoUninitialize();
}
