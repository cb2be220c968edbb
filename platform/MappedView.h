#pragma once
// A mapped view of a file mapping, unmapped when the holder goes.
#include <windows.h>

class CMappedView
{
public:
    CMappedView() = default;
    CMappedView(HANDLE hMapping, DWORD dwAccess, SIZE_T nBytes)
        : m_p(hMapping ? ::MapViewOfFile(hMapping, dwAccess, 0, 0, nBytes) : nullptr) {}
    ~CMappedView()
    {
        if (m_p)
            ::UnmapViewOfFile(m_p);
    }
    CMappedView(const CMappedView&) = delete;
    CMappedView& operator=(const CMappedView&) = delete;

    void* Get() const { return m_p; }
    bool IsValid() const { return m_p != nullptr; }

private:
    void* m_p = nullptr;
};
