// Owner of one kernel handle (file, device, event); the invalid value and null both mean none.
#pragma once

#include <windows.h>

class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(HANDLE handle) : m_handle(handle) {}
    ~ScopedHandle() { Reset(); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    ScopedHandle(ScopedHandle&& other) noexcept : m_handle(other.m_handle) { other.m_handle = INVALID_HANDLE_VALUE; }
    ScopedHandle& operator=(ScopedHandle&& other) noexcept
    {
        if (this != &other) {
            Reset(other.m_handle);
            other.m_handle = INVALID_HANDLE_VALUE;
        }
        return *this;
    }

    HANDLE Get() const { return m_handle; }
    bool IsValid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    // Closes the held handle (when there is one) and takes the new one; TRUE when one was closed.
    BOOL Reset(HANDLE handle = INVALID_HANDLE_VALUE)
    {
        BOOL closed = FALSE;
        if (IsValid())
            closed = CloseHandle(m_handle);
        m_handle = handle;
        return closed;
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};
