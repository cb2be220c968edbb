#pragma once
// Text drawing pieces shared by the buttons, the edit box, the split layout, the progress bar, the
// slider, the tab strip, the grids and the list: the GDI+ font of a control's face, pixel size and
// style, and a string format that takes the control's two alignments.
#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "platform/String.h"

// A pixel-unit GDI+ font of the face (a face GDI+ does not know falls back to the generic sans
// serif); null when even that fails.
std::unique_ptr<Gdiplus::Font> MakeControlFont(const CString& strFace, int nSize, int nStyle);

// A control's alignment as a GDI+ one: centre for DUI_ALIGN_CENTER and DUI_VALIGN_MIDDLE, far for
// DUI_ALIGN_RIGHT and DUI_VALIGN_BOTTOM, near for anything else (left, top, or a value not set).
Gdiplus::StringAlignment ToStringAlignment(UINT uAlignment);
// The control's two alignments and the format flags.
void SetAlignedFormat(Gdiplus::StringFormat& format, UINT uAlignment, UINT uVAlignment, INT nFlags);

// A font attribute value ("font-title"): a name of the framework's font table, whose face, size and
// style it gives. FALSE (and nothing changed) for an empty value or an unknown name.
BOOL LookupFontValue(const CString& strValue, CString& strFace, int& nSize, int& nStyle);

// Near alignment on both axes with the flags no-wrap and measure-trailing-spaces (0x1800).
void SetNoWrapFormat(Gdiplus::StringFormat& format);
// The same flags with the control's alignments: left near, centre centre, right far; top near,
// middle centre, bottom far (the DUI_ALIGN_* and DUI_VALIGN_* values).
void SetAlignedNoWrapFormat(Gdiplus::StringFormat& format, UINT uAlignment, UINT uVAlignment);

// Width and height of the text in the font and format (GetTextBounds).
Gdiplus::Size MeasureControlText(const Gdiplus::Font& font, const Gdiplus::StringFormat& format,
                                 const CString& strText);

// Draws the text in the box with a solid brush of the colour.
void DrawControlText(Gdiplus::Graphics& graphics, const CString& strText, const Gdiplus::Font& font,
                     const Gdiplus::RectF& rcBox, const Gdiplus::StringFormat& format, Gdiplus::ARGB clrText);

// Image values of the image slots of these controls: "" fails; "skin:name" becomes the skin
// table's file for the name ("" when unknown: fails). The rest is returned for loading.
BOOL ResolveImageValue(const CString& strValue, CString& strImage);
