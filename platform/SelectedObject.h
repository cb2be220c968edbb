#pragma once
// Selects a GDI object into a DC for the life of a scope and puts the previous one back on exit.
#include <windows.h>

class CSelectedObject
{
public:
    CSelectedObject(HDC hdc, HGDIOBJ hObject)
        : m_hDC(hdc),
          m_hOld((hdc && hObject) ? ::SelectObject(hdc, hObject) : nullptr) {}
    ~CSelectedObject()
    {
        if (m_hDC && m_hOld && m_hOld != HGDI_ERROR)
            ::SelectObject(m_hDC, m_hOld);
    }
    CSelectedObject(const CSelectedObject&) = delete;
    CSelectedObject& operator=(const CSelectedObject&) = delete;

    // FALSE when the selection failed (nothing to restore).
    bool Succeeded() const { return m_hOld != nullptr && m_hOld != HGDI_ERROR; }

private:
    HDC m_hDC;
    HGDIOBJ m_hOld;
};
