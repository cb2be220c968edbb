/*
 * Helpers shared by controls that draw text: a pixel-sized font with a fallback face, string
 * formats built from the control's alignment values, text measurement and drawing, and a check on
 * image values. They hold no state of their own; a caller builds the font and format once and
 * passes them to the measuring and drawing calls.
 */
#include "framework/controls/ControlTextDrawing.h"

#include "framework/ControlBaseFont.h"
#include "framework/DrawingRoutines.h"
#include "framework/DuiSystem.h"

std::unique_ptr<Gdiplus::Font> MakeControlFont(const CString& strFace, int nSize, int nStyle)
{
    Gdiplus::FontFamily family(strFace);
    // An unknown face leaves the family in a failed state, so the generic sans-serif family stands
    // in and the font is still built.
    const Gdiplus::FontFamily* pFamily =
        family.GetLastStatus() == Gdiplus::Ok ? &family : Gdiplus::FontFamily::GenericSansSerif();
    auto pFont = std::make_unique<Gdiplus::Font>(pFamily, static_cast<Gdiplus::REAL>(nSize), nStyle,
                                                 Gdiplus::UnitPixel);
    // Null only when the font itself cannot be built, even with the fallback family.
    if (pFont->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    return pFont;
}

BOOL LookupFontValue(const CString& strValue, CString& strFace, int& nSize, int& nStyle)
{
    DuiFontInfo info;
    // An empty value is refused before the table is searched, and the three outputs are written
    // only after a hit.
    if (strValue.IsEmpty() || !DuiSystem::Instance()->LookupFont(strValue, info))
        return FALSE;
    strFace = info.strFont;
    nSize = info.nFontSize;
    nStyle = info.nFontStyle;
    return TRUE;
}

Gdiplus::StringAlignment ToStringAlignment(UINT uAlignment)
{
    // One switch serves both axes. The horizontal and vertical constants share case labels, so
    // they must all have distinct values for this to compile.
    switch (uAlignment)
    {
    case DUI_ALIGN_CENTER:
    case DUI_VALIGN_MIDDLE:
        return Gdiplus::StringAlignmentCenter;
    case DUI_ALIGN_RIGHT:
    case DUI_VALIGN_BOTTOM:
        return Gdiplus::StringAlignmentFar;
    default:
        return Gdiplus::StringAlignmentNear;
    }
}

void SetAlignedFormat(Gdiplus::StringFormat& format, UINT uAlignment, UINT uVAlignment, INT nFlags)
{
    format.SetAlignment(ToStringAlignment(uAlignment));
    format.SetLineAlignment(ToStringAlignment(uVAlignment));
    format.SetFormatFlags(nFlags);
}

void SetNoWrapFormat(Gdiplus::StringFormat& format)
{
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentNear);
    // No wrapping keeps the text on one line, and measuring trailing spaces makes widths include
    // them.
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

void SetAlignedNoWrapFormat(Gdiplus::StringFormat& format, UINT uAlignment, UINT uVAlignment)
{
    SetAlignedFormat(format, uAlignment, uVAlignment,
                     Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

Gdiplus::Size MeasureControlText(const Gdiplus::Font& font, const Gdiplus::StringFormat& format,
                                 const CString& strText)
{
    Gdiplus::Size size;
    // GetTextBounds fills the width and height of the text as laid out with this font and format.
    GetTextBounds(size, font, &format, strText);
    return size;
}

void DrawControlText(Gdiplus::Graphics& graphics, const CString& strText, const Gdiplus::Font& font,
                     const Gdiplus::RectF& rcBox, const Gdiplus::StringFormat& format, Gdiplus::ARGB clrText)
{
    // Empty text returns before any brush is made.
    if (strText.IsEmpty())
        return;
    Gdiplus::SolidBrush brush{Gdiplus::Color(clrText)};
    graphics.DrawString(strText, strText.GetLength(), &font, rcBox, &format, &brush);
}

// This overload reports success as well as the text. On FALSE the output always holds an empty
// string, whether the value was empty or an unknown "skin:" name resolved to nothing.
BOOL ResolveImageValue(const CString& strValue, CString& strImage)
{
    strImage = strValue;
    if (strImage.IsEmpty())
        return FALSE;
    if (strImage.Find(L"skin:") == 0)
        strImage = DuiSystem::Instance()->ResolveSkin(strImage);
    return strImage.IsEmpty() ? FALSE : TRUE;
}
