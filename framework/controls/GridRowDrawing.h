#pragma once
// Drawing pieces shared by the standard grid, the list and the result grid: where an image sits in
// a row, a whole image scaled into a box, and one frame of a control's image strip.
#include <windows.h>
#include <gdiplus.h>

#include "platform/Geometry.h"

// Top of an image inside a row: centred (one pixel lower) when it takes more than half the row or
// the control is middle-aligned (DUI_VALIGN_MIDDLE), else 3 pixels from the top.
int ImageTopInRow(int nRowHeight, int nImageHeight, UINT uVAlignment);

// The whole image into the box; nothing for no image or an empty box.
void DrawWholeImage(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, int x, int y, int w, int h);

// Frame nFrame of the strip, at its own size; nothing without a strip or with an empty frame.
void DrawStripFrame(Gdiplus::Graphics& graphics, Gdiplus::Image* pStrip, CSize sizeFrame, int nFrame, int x, int y);
