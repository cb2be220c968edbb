#pragma once
// A copy of a GDI+ image as a 32-bit premultiplied DIB in its own memory DC, so that its frames are
// drawn with one AlphaBlend each. Tree rows draw a toggle and a check box per row at every paint;
// through GDI+ that is a conversion of the image per call, here it is done once.
#include <windows.h>
#include <gdiplus.h>

#include "platform/Bitmap.h"
#include "platform/Geometry.h"
#include "platform/MemoryDC.h"

class CPremultipliedImage
{
public:
    CPremultipliedImage() = default;
    CPremultipliedImage(const CPremultipliedImage&) = delete;
    CPremultipliedImage& operator=(const CPremultipliedImage&) = delete;

    // Makes the copy, or takes the one made ahead of this image; FALSE (and no copy) for a null or
    // empty image or when GDI refuses.
    BOOL Create(Gdiplus::Image* pImage);
    void Reset();
    BOOL IsNull() const { return m_dc.IsNull(); }
    // The image the copy was made from (compared only, never used).
    const Gdiplus::Image* GetSource() const { return m_pSource; }
    CSize GetSize() const { return m_size; }

    // Blends the source rectangle of the copy onto hDC at rcDest (stretched when the sizes differ).
    // Parts outside the copy are not drawn.
    void Draw(HDC hDC, const CRect& rcDest, const CRect& rcSource) const;

private:
    CBitmap m_bitmap;  // declared before the DC that selects it
    CMemoryDC m_dc;
    CSize m_size;
    const Gdiplus::Image* m_pSource = nullptr;
};
