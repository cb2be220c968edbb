#pragma once
// What one rebuild of a result view's row cache draws with: GDI text in a box, fills that respect
// the colour's alpha, and the control's own images. Texts go through GDI: a result list draws a few
// dozen texts per paint, and through GDI+ each costs many times as much. GDI+ is made only when a
// translucent fill or an image without a kept copy needs it.
//
// A box of width or height 0 or less draws nothing: a text box that has no room must not spill its
// text over the neighbouring cells.
#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "platform/Geometry.h"
#include "platform/String.h"

class CResultRowPainter
{
public:
    // Draws onto hdc with a transparent text background; the font and mode are put back at the end.
    explicit CResultRowPainter(HDC hdc);
    ~CResultRowPainter();
    CResultRowPainter(const CResultRowPainter&) = delete;
    CResultRowPainter& operator=(const CResultRowPainter&) = delete;

    HDC GetDC() const { return m_hdc; }
    // GDI+ on the same surface, made on first use.
    Gdiplus::Graphics& Graphics();

    // DrawTextW flags for the alignments (0 left, 0x4000 centre, 0x8000 right; 0 top, 0x1000
    // middle, 0x2000 bottom): one line unless bWrap, cut at the end with an ellipsis.
    static UINT TextFlags(UINT uAlignment, UINT uVAlignment, BOOL bWrap);

    // The text in the box; nothing for an empty text, no font, a colour of alpha 0 or an empty box.
    void Text(const CString& strText, HFONT hFont, Gdiplus::ARGB clr, const CRect& rcBox, UINT uFlags);
    // Fills the box with the colour: opaque through GDI, translucent through GDI+, alpha 0 not at all.
    void Fill(const CRect& rcBox, Gdiplus::ARGB clr);
    // The source part of a GDI+ image at rcDest (stretched when the sizes differ).
    void Image(Gdiplus::Image* pImage, const CRect& rcDest, const CRect& rcSource);

private:
    HDC m_hdc;
    HGDIOBJ m_hOldFont;
    int m_nOldMode;
    HFONT m_hSelected = nullptr;
    std::unique_ptr<Gdiplus::Graphics> m_pGraphics;
};
