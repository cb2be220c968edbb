/*
 * Implements the memory DC that remembers what its first selections displaced. SelectObject
 * records, for each of bitmap, font, brush and pen, only the object that the first successful
 * selection replaced. RestoreObjects selects those back and clears the record, and DeleteDC calls
 * it before deleting the DC.
 */
#include "platform/MemoryDC.h"

BOOL CMemoryDC::CreateCompatibleDC(HDC hdc)
{
    DeleteDC();
    m_hDC = ::CreateCompatibleDC(hdc);
    return m_hDC != nullptr;
}

void CMemoryDC::DeleteDC()
{
    if (!m_hDC)
        return;
    RestoreObjects();
    ::DeleteDC(m_hDC);
    m_hDC = nullptr;
}

HGDIOBJ CMemoryDC::SelectObject(HGDIOBJ hObject)
{
    if (!m_hDC || !hObject)
        return nullptr;
    int nKind;
    switch (::GetObjectType(hObject))
    {
    case OBJ_BITMAP: nKind = kBitmap; break;
    case OBJ_FONT: nKind = kFont; break;
    case OBJ_BRUSH: nKind = kBrush; break;
    case OBJ_PEN: nKind = kPen; break;
    default: return nullptr;  // regions and palettes are not selected through here
    }
    HGDIOBJ hOld = ::SelectObject(m_hDC, hObject);
    if (!hOld || hOld == HGDI_ERROR)
        return nullptr;
    // Only the first replacement of a kind is kept: it is the DC's own default object, while later
    // returns are the caller's own objects.
    if (!m_original[nKind])
        m_original[nKind] = hOld;
    return hOld;
}

void CMemoryDC::RestoreObjects()
{
    if (!m_hDC)
        return;
    for (HGDIOBJ& hOriginal : m_original)
    {
        if (hOriginal)
            ::SelectObject(m_hDC, hOriginal);
        // Cleared even when empty, so a later SelectObject records a fresh original.
        hOriginal = nullptr;
    }
}
