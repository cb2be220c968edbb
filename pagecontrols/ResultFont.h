#pragma once
// A GDI font of one face, pixel size and style for the result views, kept while the description
// stays the same, with the widths of the texts it measured. A result list measures every visible
// cell text at every paint to mark cut texts; most of them were measured the paint before.
#include <windows.h>

#include <string>
#include <unordered_map>

#include "platform/Font.h"
#include "platform/String.h"

class CResultFont
{
public:
    CResultFont() = default;
    CResultFont(const CResultFont&) = delete;
    CResultFont& operator=(const CResultFont&) = delete;

    // The font for the description (style bits 1 bold, 2 italic, 4 underline, 8 strikeout), made
    // again only when it changed; null when GDI refuses it or the size is not above 0.
    HFONT Use(const CString& strFace, int nSize, int nStyle);
    HFONT Get() const { return m_font.GetSafeHandle(); }

    // Width of one unwrapped line of the text in this font, measured on hdc; 0 for an empty text or
    // without a font.
    int NoWrapWidth(HDC hdc, const CString& strText);

private:
    static constexpr size_t kMaxWidths = 4096;
    // Texts longer than this are measured every time: keeping them would cost more than it saves.
    static constexpr int kMaxKeptLength = 256;

    CString m_strFace;
    int m_nSize = 0;
    int m_nStyle = -1;
    CFont m_font;
    std::unordered_map<std::wstring, int> m_mapWidths;
};
