// COM start-up for the calling thread, undone by the same thread only.
#pragma once

#include <objbase.h>

class ComScope
{
public:
    explicit ComScope(DWORD model = COINIT_APARTMENTTHREADED)
        : m_thread(GetCurrentThreadId()),
          m_ok(SUCCEEDED(CoInitializeEx(nullptr, model))) {}
    ~ComScope()
    {
        if (m_ok && GetCurrentThreadId() == m_thread) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    DWORD m_thread;
    bool m_ok;
};
