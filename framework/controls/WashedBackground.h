#pragma once
// The window's picture under a control, washed over white by a transparency, kept between paints.
// The trees lay it under their rows at every rebuild of their cache; the picture under them changes
// far less often than their rows do. When the window's drawing surface is a 32-bit DIB the source is
// compared with the copy taken last time and the washed picture is made again only when it differs;
// otherwise it is blended at every call.
#include <windows.h>

#include <vector>

#include "platform/Bitmap.h"
#include "platform/Geometry.h"
#include "platform/MemoryDC.h"

class CWashedBackground
{
public:
    CWashedBackground() = default;
    CWashedBackground(const CWashedBackground&) = delete;
    CWashedBackground& operator=(const CWashedBackground&) = delete;

    // Puts white washed by the picture of hdcWindow in rcSource (transparency 0: the picture as it
    // is, 100: white) into hdcTarget at ptDest.
    void Draw(HDC hdcTarget, POINT ptDest, HDC hdcWindow, const CRect& rcSource, int nTransparency);
    // Drops the kept picture.
    void Reset();

private:
    BOOL Refresh(HDC hdcWindow, const CRect& rcSource, int nTransparency);

    CBitmap m_bitmap;  // declared before the DC that selects it
    CMemoryDC m_dc;
    DWORD* m_pBits = nullptr;
    CSize m_size;
    int m_nTransparency = -1;
    std::vector<DWORD> m_vecSource;  // the source pixels the washed picture was made from
};
