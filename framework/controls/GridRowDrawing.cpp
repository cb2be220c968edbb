/*
 * Places and draws row images with GDI+: a vertical offset inside the row, a whole image scaled
 * into a box, and one frame of a horizontal strip.
 */
#include "framework/controls/GridRowDrawing.h"

#include "framework/ControlBaseFont.h"

int ImageTopInRow(int nRowHeight, int nImageHeight, UINT uVAlignment)
{
    // Example: a 20-pixel row and a 16-pixel image give (20 - 16) / 2 + 1 = 3; a 40-pixel row
    // gives 3, or 13 when middle-aligned.
    if (nRowHeight < 2 * nImageHeight || uVAlignment == DUI_VALIGN_MIDDLE)
        return (nRowHeight - nImageHeight) / 2 + 1;
    return 3;
}

void DrawWholeImage(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, int x, int y, int w, int h)
{
    if (!pImage || w <= 0 || h <= 0)
        return;
    graphics.DrawImage(pImage, Gdiplus::Rect(x, y, w, h), 0, 0, static_cast<int>(pImage->GetWidth()),
                       static_cast<int>(pImage->GetHeight()), Gdiplus::UnitPixel);
}

void DrawStripFrame(Gdiplus::Graphics& graphics, Gdiplus::Image* pStrip, CSize sizeFrame, int nFrame, int x, int y)
{
    if (!pStrip || sizeFrame.cx <= 0 || sizeFrame.cy <= 0)
        return;
    graphics.DrawImage(pStrip, Gdiplus::Rect(x, y, sizeFrame.cx, sizeFrame.cy), nFrame * sizeFrame.cx, 0,
                       sizeFrame.cx, sizeFrame.cy, Gdiplus::UnitPixel);
}
