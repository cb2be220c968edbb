// Owner of one service-control-manager or service handle.
#pragma once

#include <windows.h>

class ServiceHandle
{
public:
    ServiceHandle() = default;
    explicit ServiceHandle(SC_HANDLE handle) : m_handle(handle) {}
    ~ServiceHandle() { Reset(); }
    ServiceHandle(const ServiceHandle&) = delete;
    ServiceHandle& operator=(const ServiceHandle&) = delete;

    SC_HANDLE Get() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }
    void Reset(SC_HANDLE handle = nullptr)
    {
        if (m_handle)
            CloseServiceHandle(m_handle);
        m_handle = handle;
    }

private:
    SC_HANDLE m_handle = nullptr;
};
