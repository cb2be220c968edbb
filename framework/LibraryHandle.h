#pragma once
// Owner of one loaded library (LoadLibrary / LoadLibraryEx), freed with FreeLibrary.
#include <windows.h>

class CLibraryHandle
{
public:
    CLibraryHandle() = default;
    explicit CLibraryHandle(HMODULE h) : m_h(h) {}
    ~CLibraryHandle() { Reset(); }
    CLibraryHandle(const CLibraryHandle&) = delete;
    CLibraryHandle& operator=(const CLibraryHandle&) = delete;

    HMODULE Get() const { return m_h; }
    bool IsLoaded() const { return m_h != nullptr; }
    void Reset(HMODULE h = nullptr)
    {
        if (m_h && m_h != h)
            ::FreeLibrary(m_h);
        m_h = h;
    }
    // Gives the module to the caller, who must free it (or hand it to another owner).
    HMODULE Detach()
    {
        HMODULE h = m_h;
        m_h = nullptr;
        return h;
    }

private:
    HMODULE m_h = nullptr;
};
