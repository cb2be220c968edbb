#include "framework/controls/PremultipliedImage.h"

#include <algorithm>

BOOL CPremultipliedImage::Create(Gdiplus::Image* pImage)
{
    Reset();
    if (!pImage)
        return FALSE;
    int w = static_cast<int>(pImage->GetWidth());
    int h = static_cast<int>(pImage->GetHeight());
    void* pBits = nullptr;
    if (w <= 0 || h <= 0 || !m_bitmap.CreateDIBSection32(w, h, &pBits))
        return FALSE;
    {
        // GDI+ draws straight into the DIB's pixels, premultiplied as AlphaBlend wants them.
        Gdiplus::Bitmap target(w, h, w * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(pBits));
        Gdiplus::Graphics graphics(&target);
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        graphics.DrawImage(pImage, Gdiplus::Rect(0, 0, w, h), 0, 0, w, h, Gdiplus::UnitPixel);
    }
    if (!m_dc.CreateCompatibleDC(nullptr))
    {
        m_bitmap.DeleteObject();
        return FALSE;
    }
    m_dc.SelectObject(m_bitmap);
    m_size = CSize(w, h);
    m_pSource = pImage;
    return TRUE;
}

void CPremultipliedImage::Reset()
{
    m_dc.DeleteDC();
    m_bitmap.DeleteObject();
    m_size = CSize(0, 0);
    m_pSource = nullptr;
}

void CPremultipliedImage::Draw(HDC hDC, const CRect& rcDest, const CRect& rcSource) const
{
    if (IsNull())
        return;
    // Only the part of the source inside the copy; the destination shrinks with it.
    CRect rcInside;
    CRect rcCopy(0, 0, m_size.cx, m_size.cy);
    if (!::IntersectRect(&rcInside, &rcSource, &rcCopy) || rcDest.Width() <= 0 || rcDest.Height() <= 0)
        return;
    CRect rcTarget = rcDest;
    if (rcInside != rcSource)
    {
        if (rcSource.Width() != rcDest.Width() || rcSource.Height() != rcDest.Height())
            return;  // a stretched part outside the copy: nothing sensible to draw
        rcTarget.left += rcInside.left - rcSource.left;
        rcTarget.top += rcInside.top - rcSource.top;
        rcTarget.right = rcTarget.left + rcInside.Width();
        rcTarget.bottom = rcTarget.top + rcInside.Height();
    }
    BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::AlphaBlend(hDC, rcTarget.left, rcTarget.top, rcTarget.Width(), rcTarget.Height(), m_dc, rcInside.left,
                 rcInside.top, rcInside.Width(), rcInside.Height(), bf);
}
