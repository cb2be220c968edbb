#pragma once
// The owners of the plain Win32 handles, one kind each, all here: a kernel handle (thread, process,
// event, mapping, file or device), a loaded module, a brush and a window's device context. Each frees
// what it holds when it goes; none can be copied, so a handle has exactly one owner.
#include <windows.h>

// A kernel handle. Null and INVALID_HANDLE_VALUE both mean none, since CreateFile fails with the one
// and most other calls with the other.
class CKernelHandle
{
public:
    CKernelHandle() = default;
    explicit CKernelHandle(HANDLE h) : m_h(h) {}
    ~CKernelHandle() { Close(); }
    CKernelHandle(const CKernelHandle&) = delete;
    CKernelHandle& operator=(const CKernelHandle&) = delete;
    CKernelHandle(CKernelHandle&& other) noexcept : m_h(other.Detach()) {}
    CKernelHandle& operator=(CKernelHandle&& other) noexcept
    {
        if (this != &other)
            Reset(other.Detach());
        return *this;
    }

    HANDLE Get() const { return m_h; }
    bool IsValid() const { return m_h != nullptr && m_h != INVALID_HANDLE_VALUE; }
    // Closes the held handle and takes the new one; TRUE when a handle was closed.
    BOOL Reset(HANDLE h = nullptr)
    {
        BOOL bClosed = Close();
        m_h = h;
        return bClosed;
    }
    HANDLE Detach()
    {
        HANDLE h = m_h;
        m_h = nullptr;
        return h;
    }
    // TRUE when a handle was closed.
    BOOL Close()
    {
        BOOL bClosed = IsValid() ? ::CloseHandle(m_h) : FALSE;
        m_h = nullptr;
        return bClosed;
    }

private:
    HANDLE m_h = nullptr;
};

// A loaded library (LoadLibrary / LoadLibraryEx), freed with FreeLibrary.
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

// A brush, deleted with DeleteObject. It must not be selected into a device context when it goes.
class CBrushHandle
{
public:
    explicit CBrushHandle(HBRUSH h) : m_h(h) {}
    ~CBrushHandle()
    {
        if (m_h)
            ::DeleteObject(m_h);
    }
    CBrushHandle(const CBrushHandle&) = delete;
    CBrushHandle& operator=(const CBrushHandle&) = delete;

    HBRUSH Get() const { return m_h; }
    operator HBRUSH() const { return m_h; }

private:
    HBRUSH m_h;
};

// The device context of a window (GetDC; a null window means the screen), released with ReleaseDC
// on the same window.
class CWindowDCHandle
{
public:
    explicit CWindowDCHandle(HWND hWnd) : m_hWnd(hWnd),
                                          m_hDC(::GetDC(hWnd)) {}
    ~CWindowDCHandle()
    {
        if (m_hDC)
            ::ReleaseDC(m_hWnd, m_hDC);
    }
    CWindowDCHandle(const CWindowDCHandle&) = delete;
    CWindowDCHandle& operator=(const CWindowDCHandle&) = delete;

    HDC Get() const { return m_hDC; }
    operator HDC() const { return m_hDC; }

private:
    HWND m_hWnd;
    HDC m_hDC;
};
