#pragma once
// Owning holder of one region handle. A region handed to SetWindowRgn belongs to the system from
// then on: give it away with Detach, so the holder never deletes it.
#include <windows.h>

class CRgn
{
public:
    CRgn() = default;
    ~CRgn() { DeleteObject(); }
    CRgn(const CRgn&) = delete;
    CRgn& operator=(const CRgn&) = delete;

    HRGN GetSafeHandle() const { return m_hRgn; }
    operator HRGN() const { return m_hRgn; }

    BOOL CreateRectRgn(int x1, int y1, int x2, int y2)
    {
        DeleteObject();
        m_hRgn = ::CreateRectRgn(x1, y1, x2, y2);
        return m_hRgn != nullptr;
    }
    // Combines this region with a rectangle (RGN_XOR, RGN_OR, ...); the region result code.
    int CombineRect(int x1, int y1, int x2, int y2, int nMode)
    {
        if (!m_hRgn)
            return ERROR;
        HRGN hRect = ::CreateRectRgn(x1, y1, x2, y2);
        if (!hRect)
            return ERROR;
        int nResult = ::CombineRgn(m_hRgn, m_hRgn, hRect, nMode);
        ::DeleteObject(hRect);
        return nResult;
    }
    HRGN Detach()
    {
        HRGN hRgn = m_hRgn;
        m_hRgn = nullptr;
        return hRgn;
    }
    void DeleteObject()
    {
        if (m_hRgn)
            ::DeleteObject(m_hRgn);
        m_hRgn = nullptr;
    }

private:
    HRGN m_hRgn = nullptr;
};
