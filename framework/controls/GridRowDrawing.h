#pragma once
// Drawing pieces shared by the standard grid, the list and the result grid: where an image sits in
// a row, a whole image scaled into a box, one frame of a control's image strip, and the two ends of
// a standard grid or list row (check box and images).
#include <windows.h>
#include <gdiplus.h>

#include "framework/controls/GridModel.h"
#include "platform/Geometry.h"

// Top of an image inside a row: centred (one pixel lower) when it takes more than half the row or
// the control is middle-aligned (DUI_VALIGN_MIDDLE), else 3 pixels from the top.
int ImageTopInRow(int nRowHeight, int nImageHeight, UINT uVAlignment);

// The whole image into the box; nothing for no image or an empty box.
void DrawWholeImage(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, int x, int y, int w, int h);

// Frame nFrame of the strip, at its own size; nothing without a strip or with an empty frame.
void DrawStripFrame(Gdiplus::Graphics& graphics, Gdiplus::Image* pStrip, CSize sizeFrame, int nFrame, int x, int y);

// The ends of a row of the standard grid or the list, drawn in the row band at y0 of a cache whose
// rows are nRowHeight high: the check box (frame 0/2 unticked/ticked, 1/4 while hovered) at the
// left, then the row's image (its own, or a frame of the strip), and the right image ending one
// pixel before nRight. The box's rectangle is what a release tests: a row that shows no box must
// not keep the one of an earlier paint, so it is cleared first.
struct RowEnds
{
    int left = 0;   // where the cells may start
    int right = 0;  // width the right image takes, with its one-pixel margin
};

template <class Row>
RowEnds DrawRowEnds(Gdiplus::Graphics& graphics, Row& row, int nRow, int y0, int nRowHeight, int nRight,
                    UINT uVAlignment, BOOL bHover, const GridSkinImage& check, Gdiplus::Image* pStrip,
                    CSize sizeStrip)
{
    RowEnds ends;
    auto top = [&](int nHeight) {
        return y0 + ImageTopInRow(nRowHeight, nHeight, uVAlignment);
    };
    row.rcCheck.SetRectEmpty();
    if (row.check != -1 && check.image && check.size.cx > 0 && check.size.cy > 0)
    {
        int cw = check.size.cx, ch = check.size.cy;
        int nFrame = bHover ? (row.check == 1 ? 4 : 1) : (row.check == 1 ? 2 : 0);
        int py = ImageTopInRow(nRowHeight, ch, uVAlignment);
        graphics.DrawImage(check.image.get(), Gdiplus::Rect(0, y0 + py, cw, ch), nFrame * cw, 0, cw, ch,
                           Gdiplus::UnitPixel);
        row.rcCheck = CRect(0, nRow * nRowHeight + py, cw, nRow * nRowHeight + py + ch);
        ends.left = cw + 3;
    }
    if (row.image)
    {
        DrawWholeImage(graphics, row.image.get(), ends.left, top(row.sizeImage.cy), row.sizeImage.cx,
                       row.sizeImage.cy);
        ends.left += row.sizeImage.cx + 3;
    }
    else if (row.imageIndex != -1 && pStrip)
    {
        DrawStripFrame(graphics, pStrip, sizeStrip, row.imageIndex, ends.left, top(sizeStrip.cy));
        ends.left += sizeStrip.cx + 3;
    }
    if (row.rightImage)
    {
        DrawWholeImage(graphics, row.rightImage.get(), nRight - row.sizeRightImage.cx - 1,
                       top(row.sizeRightImage.cy), row.sizeRightImage.cx, row.sizeRightImage.cy);
        ends.right = row.sizeRightImage.cx + 1;
    }
    else if (row.rightImageIndex != -1 && pStrip)
    {
        DrawStripFrame(graphics, pStrip, sizeStrip, row.rightImageIndex, nRight - sizeStrip.cx - 1,
                       top(sizeStrip.cy));
        ends.right = sizeStrip.cx + 1;
    }
    return ends;
}
