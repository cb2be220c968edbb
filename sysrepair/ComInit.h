// COM for the calling thread for the owner's lifetime. S_FALSE (already started here) and
// RPC_E_CHANGED_MODE (started here in another model) both leave COM usable; only a start of our
// own is undone.
#pragma once

#include <windows.h>
#include <objbase.h>

class ComInit
{
public:
    // `model` is the threading model a start of our own takes (COINIT_APARTMENTTHREADED or
    // COINIT_MULTITHREADED).
    explicit ComInit(DWORD model = COINIT_APARTMENTTHREADED);
    ~ComInit();
    ComInit(const ComInit&) = delete;
    ComInit& operator=(const ComInit&) = delete;

    bool IsUsable() const { return m_usable; }
    HRESULT Result() const { return m_result; }

private:
    HRESULT m_result;
    bool m_usable;
};
