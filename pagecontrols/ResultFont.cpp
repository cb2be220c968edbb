/*
 * Builds and caches a GDI font for a face, pixel size and style, and keeps a table of single-line
 * text widths for that font, which Use empties whenever the font is remade.
 */
#include "pagecontrols/ResultFont.h"

#include "platform/SelectedObject.h"

HFONT CResultFont::Use(const CString& strFace, int nSize, int nStyle)
{
    // A null font never counts as a match, so a description that failed or had no size is tried
    // again on the next call.
    if (!m_font.IsNull() && m_strFace == strFace && m_nSize == nSize && m_nStyle == nStyle)
        return m_font;
    m_strFace = strFace;
    m_nSize = nSize;
    m_nStyle = nStyle;
    // Widths are keyed by the text alone, so they must be dropped along with the font they were
    // measured in.
    m_mapWidths.clear();
    m_font.DeleteObject();
    if (nSize <= 0)
        return nullptr;
    LOGFONTW lf = {};
    // A negative height asks for the character height in pixels rather than the cell height.
    lf.lfHeight = -nSize;
    lf.lfWeight = (nStyle & 1) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (nStyle & 2) ? TRUE : FALSE;
    lf.lfUnderline = (nStyle & 4) ? TRUE : FALSE;
    lf.lfStrikeOut = (nStyle & 8) ? TRUE : FALSE;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lstrcpynW(lf.lfFaceName, strFace, LF_FACESIZE);
    m_font.CreateFontIndirect(lf);
    return m_font;
}

int CResultFont::NoWrapWidth(HDC hdc, const CString& strText)
{
    if (strText.IsEmpty() || m_font.IsNull() || !hdc)
        return 0;
    const bool bKeep = strText.GetLength() <= kMaxKeptLength;
    if (bKeep)
    {
        auto it = m_mapWidths.find(std::wstring(static_cast<LPCWSTR>(strText)));
        if (it != m_mapWidths.end())
            return it->second;
    }
    SIZE size = {0, 0};
    {
        CSelectedObject font(hdc, m_font.GetSafeHandle());
        ::GetTextExtentPoint32W(hdc, strText, strText.GetLength(), &size);
    }
    if (bKeep)
    {
        // At the limit the whole table is dropped at once rather than one entry at a time.
        if (m_mapWidths.size() >= kMaxWidths)
            m_mapWidths.clear();
        m_mapWidths.emplace(std::wstring(static_cast<LPCWSTR>(strText)), static_cast<int>(size.cx));
    }
    return size.cx;
}
