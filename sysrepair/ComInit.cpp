/*
 * Pairs each succeeding CoInitializeEx, S_FALSE included, with one CoUninitialize when the owner
 * is destroyed.
 */
#include "sysrepair/ComInit.h"

#include <objbase.h>

ComInit::ComInit(DWORD model)
    : m_result(CoInitializeEx(nullptr, model)),
      m_usable(SUCCEEDED(m_result) || m_result == RPC_E_CHANGED_MODE)
{
}

ComInit::~ComInit()
{
    if (SUCCEEDED(m_result))
        CoUninitialize();
}
