#pragma once
// A GDI+ font of one face, pixel size and style, kept between paints, with the text sizes measured
// with it. Measuring goes through a GDI+ path of the text, which costs far more than drawing a short
// cell text, and a list or grid measures every visible text at every paint: the sizes are kept until
// the font changes or too many different texts were seen.
#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/String.h"

class CMeasuredFont
{
public:
    CMeasuredFont() = default;
    CMeasuredFont(const CMeasuredFont&) = delete;
    CMeasuredFont& operator=(const CMeasuredFont&) = delete;

    // The font for the description, made again only when the description changed; null when GDI+
    // cannot make one (the face falls back to the generic sans-serif family first).
    const Gdiplus::Font* Use(const CString& strFace, int nSize, int nStyle);
    const Gdiplus::Font* Get() const { return m_pFont.get(); }
    // Tells this font apart from every other one made in the process (0 while there is none).
    unsigned long long GetKey() const { return m_pFont ? m_nKey : 0; }

    // Width of one unwrapped line of the text (trailing blanks counted); 0 for an empty text or
    // without a font.
    int NoWrapWidth(const CString& strText);
    // Size of the text laid out with the format; formats are told apart by nFormatKey.
    Gdiplus::Size Bounds(const CString& strText, const Gdiplus::StringFormat* pFormat, int nFormatKey);

    void Reset();

private:
    static constexpr size_t kMaxEntries = 8192;

    CString m_strFace;
    int m_nSize = 0;
    int m_nStyle = 0;
    std::unique_ptr<Gdiplus::FontFamily> m_pFamily;  // outlives the font made from it
    std::unique_ptr<Gdiplus::Font> m_pFont;
    std::unordered_map<std::wstring, int> m_mapNoWrap;
    std::unordered_map<std::wstring, Gdiplus::Size> m_mapBounds;
    int m_nBoundsFormatKey = 0;
    unsigned long long m_nKey = 0;
};
