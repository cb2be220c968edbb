/*
 * Owns one kernel handle and closes it when the holder goes, when Reset takes a new one, or on
 * Close. Moving passes the handle on and leaves the source empty; Detach gives it to the caller
 * without closing it. Null and INVALID_HANDLE_VALUE both count as no handle, so neither is ever
 * passed to CloseHandle.
 */
#pragma once
// Owner of one kernel handle (thread, process, event, file mapping); null and the invalid value
// both mean none.
#include <windows.h>

class CKernelHandle
{
public:
    CKernelHandle() = default;
    explicit CKernelHandle(HANDLE h) : m_h(h) {}
    ~CKernelHandle() { Close(); }
    CKernelHandle(const CKernelHandle&) = delete;
    CKernelHandle& operator=(const CKernelHandle&) = delete;
    // The source is left holding null, so its destructor closes nothing.
    CKernelHandle(CKernelHandle&& other) noexcept : m_h(other.Detach()) {}
    CKernelHandle& operator=(CKernelHandle&& other) noexcept
    {
        if (this != &other)
            Reset(other.Detach());
        return *this;
    }

    HANDLE Get() const { return m_h; }
    // Both null and INVALID_HANDLE_VALUE count as none, because different Win32 calls report
    // failure with one or the other.
    bool IsValid() const { return m_h != nullptr && m_h != INVALID_HANDLE_VALUE; }
    void Reset(HANDLE h = nullptr)
    {
        Close();
        m_h = h;
    }
    HANDLE Detach()
    {
        HANDLE h = m_h;
        m_h = nullptr;
        return h;
    }
    // Always ends empty, even when there was nothing valid to close.
    void Close()
    {
        if (IsValid())
            ::CloseHandle(m_h);
        m_h = nullptr;
    }

private:
    HANDLE m_h = nullptr;
};
