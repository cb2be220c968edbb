#include "framework/controls/PremultipliedImage.h"

#include <algorithm>

#include "framework/DuiSystem.h"
#include "framework/PremultipliedBitmap.h"

BOOL CPremultipliedImage::Create(Gdiplus::Image* pImage)
{
    Reset();
    if (!pImage)
        return FALSE;
    // The copy the picture prefetch made of this very picture, when it made one; else made here.
    bool bTaken = DuiSystem::HasInstance() && DuiSystem::Instance()->TakePremultipliedPicture(pImage, m_bitmap);
    if (!bTaken && !PremultipliedBitmap::Make(pImage, m_bitmap))
        return FALSE;
    if (!m_dc.CreateCompatibleDC(nullptr))
    {
        m_bitmap.DeleteObject();
        return FALSE;
    }
    m_dc.SelectObject(m_bitmap);
    m_size = CSize(static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()));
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
