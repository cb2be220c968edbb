/*
 * Paints a cached row through one painter object. Text and opaque fills go through GDI on the DC,
 * while translucent fills and images go through a GDI+ Graphics made on demand. Each GDI call
 * first flushes pending GDI+ drawing, so the two keep their order on the surface.
 */
#include "pagecontrols/ResultRowPainter.h"

#include <algorithm>

namespace {

COLORREF ToColorRef(Gdiplus::ARGB clr)
{
    // The alpha byte is dropped here; Text and Fill test it before calling.
    return RGB((clr >> 16) & 0xFF, (clr >> 8) & 0xFF, clr & 0xFF);
}

// Beyond this many characters only what can fit is handed to DrawTextW: the ellipsis search of a
// very long line is slow, and the part that cannot show makes no difference to the picture.
const int kLongText = 512;

}  // namespace

CResultRowPainter::CResultRowPainter(HDC hdc)
    : m_hdc(hdc),
      m_hOldFont(::GetCurrentObject(hdc, OBJ_FONT)),
      m_nOldMode(::SetBkMode(hdc, TRANSPARENT))
{
}

CResultRowPainter::~CResultRowPainter()
{
    // The Graphics goes first, so its output is finished on the DC before the font and background
    // mode are put back.
    m_pGraphics.reset();
    if (m_hOldFont)
        ::SelectObject(m_hdc, m_hOldFont);
    ::SetBkMode(m_hdc, m_nOldMode);
}

Gdiplus::Graphics& CResultRowPainter::Graphics()
{
    if (!m_pGraphics)
        m_pGraphics = std::make_unique<Gdiplus::Graphics>(m_hdc);
    return *m_pGraphics;
}

UINT CResultRowPainter::TextFlags(UINT uAlignment, UINT uVAlignment, BOOL bWrap)
{
    UINT uFlags = DT_NOPREFIX | DT_END_ELLIPSIS;
    // Any value other than 0x4000 or 0x8000 falls back to left alignment.
    uFlags |= uAlignment == 0x4000 ? DT_CENTER : (uAlignment == 0x8000 ? DT_RIGHT : DT_LEFT);
    if (bWrap)
        return uFlags | DT_WORDBREAK;
    // Vertical alignment only takes effect on single-line text, so a wrapped box is top-aligned.
    // Example: 0x4000 and 0x1000 without wrap give centred, single-line, vertically centred text.
    uFlags |= DT_SINGLELINE;
    return uFlags | (uVAlignment == 0x1000 ? DT_VCENTER : (uVAlignment == 0x2000 ? DT_BOTTOM : DT_TOP));
}

void CResultRowPainter::Text(const CString& strText, HFONT hFont, Gdiplus::ARGB clr, const CRect& rcBox, UINT uFlags)
{
    if (strText.IsEmpty() || !hFont || (clr >> 24) == 0 || rcBox.Width() <= 0 || rcBox.Height() <= 0)
        return;
    if (m_pGraphics)
        m_pGraphics->Flush(Gdiplus::FlushIntentionSync);
    if (hFont != m_hSelected)
    {
        ::SelectObject(m_hdc, hFont);
        // Remembers the selected font, so a run of texts in one font selects it only once.
        m_hSelected = hFont;
    }
    ::SetTextColor(m_hdc, ToColorRef(clr));
    int nLength = strText.GetLength();
    if (nLength > kLongText && (uFlags & DT_SINGLELINE))
    {
        int nFit = 0;
        SIZE size = {0, 0};
        // Example: a text of 2000 characters of which 40 fit is cut to 42. The two extra
        // characters keep it too long for the box, so DrawTextW still ends it with an ellipsis.
        if (::GetTextExtentExPointW(m_hdc, strText, nLength, rcBox.Width(), &nFit, nullptr, &size))
            nLength = std::min(nLength, std::max(nFit, 0) + 2);
    }
    RECT rc = rcBox;
    ::DrawTextW(m_hdc, strText, nLength, &rc, uFlags);
}

void CResultRowPainter::Fill(const CRect& rcBox, Gdiplus::ARGB clr)
{
    BYTE nAlpha = static_cast<BYTE>(clr >> 24);
    if (nAlpha == 0 || rcBox.Width() <= 0 || rcBox.Height() <= 0)
        return;
    if (nAlpha == 0xFF)
    {
        if (m_pGraphics)
            m_pGraphics->Flush(Gdiplus::FlushIntentionSync);
        ::SetDCBrushColor(m_hdc, ToColorRef(clr));
        RECT rc = rcBox;
        ::FillRect(m_hdc, &rc, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
        return;
    }
    Gdiplus::SolidBrush brush{Gdiplus::Color(clr)};
    Graphics().FillRectangle(&brush, rcBox.left, rcBox.top, rcBox.Width(), rcBox.Height());
}

void CResultRowPainter::Image(Gdiplus::Image* pImage, const CRect& rcDest, const CRect& rcSource)
{
    if (!pImage || rcDest.Width() <= 0 || rcDest.Height() <= 0 || rcSource.Width() <= 0 || rcSource.Height() <= 0)
        return;
    Graphics().DrawImage(pImage, Gdiplus::Rect(rcDest.left, rcDest.top, rcDest.Width(), rcDest.Height()),
                         rcSource.left, rcSource.top, rcSource.Width(), rcSource.Height(), Gdiplus::UnitPixel);
}
