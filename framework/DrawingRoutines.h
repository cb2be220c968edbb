#pragma once
// Drawing and measuring routines shared by the windows, popups and controls. Window thread only.
// Transparency arguments are percentages 0 (opaque) to 100 (invisible).
#include <windows.h>
#include <gdiplus.h>
#include "platform/Bitmap.h"
#include "platform/Geometry.h"

// Horizontal alignment flags 0 left, 1 centre, 2 right; vertical 0 top, 4 middle, 8 bottom.
enum AlignFlags
{
    kAlignLeft = 0,
    kAlignCenter = 1,
    kAlignRight = 2,
    kAlignTop = 0,
    kAlignMiddle = 4,
    kAlignBottom = 8,
};

// Average colour of the bitmap (COLORREF, red in the low byte). FALSE for an empty holder, a size at
// or below 0, or a failed read; the colour is then left untouched.
BOOL GetAverageColor(HDC hdcRef, const CBitmap& bitmap, const SIZE& size, COLORREF& crAverage);

// Copies rcDest from the source at ptSrc one row at a time with a constant alpha per row, fading from
// the begin to the end transparency. Returns the last alpha used (255 when there are no rows).
int AlphaBlendGradient(HDC hdcDest, HDC hdcSrc, const RECT& rcDest, POINT ptSrc,
                       int nBeginTransparency, int nEndTransparency);
// The same along columns.
int AlphaBlendGradientColumns(HDC hdcDest, HDC hdcSrc, const RECT& rcDest, POINT ptSrc,
                              int nBeginTransparency, int nEndTransparency);
// Fades the bottom-right n x n corner of rc from opaque (inner corner) to transparent (outer).
void AlphaBlendCornerFade(HDC hdcDest, HDC hdcSrc, const RECT& rc, int nFade);

// A 32-bit bottom-up DIB section of the rectangle's size; null for an empty or inverted rectangle.
// The caller owns it (put it in a CBitmap).
HBITMAP CreateRectDib(const RECT& rc);

// Nine-part stretch of the source rectangle into rcDest with border n on every side. Parts with a
// negative size draw nothing; a null image or graphics draws nothing.
void DrawNineGridImage(Gdiplus::Graphics* pGraphics, Gdiplus::Image* pImage, const RECT& rcDest,
                       int nSrcX, int nSrcY, int nSrcWidth, int nSrcHeight, int nBorder);
// The same with four border sizes: left column width, top row height, right width, bottom height.
void DrawNineGridImageBorders(Gdiplus::Graphics* pGraphics, Gdiplus::Image* pImage, const RECT& rcDest,
                              int nSrcX, int nSrcY, int nSrcWidth, int nSrcHeight,
                              int nLeft, int nTop, int nRight, int nBottom);

// Offset of a box inside an area of the given size.
Gdiplus::Point& CalcAlignOffset(Gdiplus::Point& point, int nWidth, int nHeight, int nBoxWidth,
                                int nBoxHeight, UINT uHAlign, UINT uVAlign);
// Top-left of a box inside a rectangle.
Gdiplus::Point& CalcAlignPoint(Gdiplus::Point& point, int nLeft, int nTop, int nRight, int nBottom,
                               int nBoxWidth, int nBoxHeight, UINT uHAlign, UINT uVAlign);

// Text size from the bounds of a GDI+ path of the text (the fonts are in pixel units). Height follows
// the line-spacing rule, so an empty text has width 0 and one line's height. pFormat may be null.
Gdiplus::Size& GetTextBounds(Gdiplus::Size& size, const Gdiplus::Font& font,
                             const Gdiplus::StringFormat* pFormat, LPCWSTR lpszText);
// Wrapped in a layout of nLayoutWidth pixels.
Gdiplus::Size& GetTextBoundsInWidth(Gdiplus::Size& size, const Gdiplus::Font& font,
                                    const Gdiplus::StringFormat* pFormat, int nLayoutWidth,
                                    LPCWSTR lpszText);
// One line, near alignment, trailing spaces measured.
Gdiplus::Size& GetTextBoundsNoWrap(Gdiplus::Size& size, const Gdiplus::Font& font, LPCWSTR lpszText);
