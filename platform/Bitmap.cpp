/*
 * Holds one bitmap handle. Every path that stores a handle goes through Attach, which deletes the
 * previous one, and Detach hands the handle out without deleting it.
 */
#include "platform/Bitmap.h"

CBitmap& CBitmap::operator=(CBitmap&& other) noexcept
{
    if (this != &other)
        Attach(other.Detach());
    return *this;
}

BOOL CBitmap::Attach(HBITMAP hBitmap)
{
    // Attaching the handle already held must not delete it, since it is the one being kept.
    if (hBitmap != m_hBitmap)
    {
        DeleteObject();
        m_hBitmap = hBitmap;
    }
    return m_hBitmap != nullptr;
}

HBITMAP CBitmap::Detach()
{
    HBITMAP hBitmap = m_hBitmap;
    m_hBitmap = nullptr;
    return hBitmap;
}

BOOL CBitmap::DeleteObject()
{
    if (!m_hBitmap)
        return FALSE;
    ::DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    return TRUE;
}

BOOL CBitmap::CreateCompatibleBitmap(HDC hdc, int nWidth, int nHeight)
{
    if (!hdc || nWidth <= 0 || nHeight <= 0)
        return FALSE;
    // A failed creation passes null to Attach, which deletes the old bitmap and returns FALSE.
    // CreateDIBSection32 instead keeps the old bitmap when it fails.
    return Attach(::CreateCompatibleBitmap(hdc, nWidth, nHeight));
}

BOOL CBitmap::CreateDIBSection32(int nWidth, int nHeight, void** ppBits)
{
    if (ppBits)
        *ppBits = nullptr;
    if (nWidth <= 0 || nHeight <= 0)
        return FALSE;
    BITMAPINFO bmi = {};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = nWidth;
    // A negative height makes the DIB top-down, so row 0 is the top of the image.
    bmi.bmiHeader.biHeight = -nHeight;
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HBITMAP hBitmap = ::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (!hBitmap)
        return FALSE;
    if (ppBits)
        *ppBits = pBits;
    return Attach(hBitmap);
}

int CBitmap::GetBitmap(BITMAP* pBitmap) const
{
    if (!m_hBitmap || !pBitmap)
        return 0;
    return ::GetObjectW(m_hBitmap, sizeof(BITMAP), pBitmap);
}
