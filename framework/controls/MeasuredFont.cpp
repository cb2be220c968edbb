/*
 * Builds a GDI+ font from a face, pixel size and style, and keeps two size caches keyed by the
 * exact text: one for single-line widths and one for sizes laid out with a caller's format. Use
 * rebuilds the font only when the description changes, and it empties both caches through Reset
 * before doing so. Bounds also empties its cache whenever the caller passes a different format
 * key. Each cache is emptied whole once it reaches kMaxEntries.
 */
#include "framework/controls/MeasuredFont.h"

#include <atomic>

#include "framework/DrawingRoutines.h"

namespace {

// Starts at 1 so that a real font never gets the 0 that GetKey returns without one. It is atomic,
// so concurrent Use calls still get distinct keys.
std::atomic<unsigned long long> g_nextFontKey{1};

}  // namespace

const Gdiplus::Font* CMeasuredFont::Use(const CString& strFace, int nSize, int nStyle)
{
    if (m_pFont && strFace == m_strFace && nSize == m_nSize && nStyle == m_nStyle)
        return m_pFont.get();
    // The caches are cleared before the new description is stored, because sizes measured with the
    // old font no longer hold.
    Reset();
    m_strFace = strFace;
    m_nSize = nSize;
    m_nStyle = nStyle;
    m_pFamily.reset(new Gdiplus::FontFamily(strFace));
    const Gdiplus::FontFamily* pFamily =
        m_pFamily->GetLastStatus() == Gdiplus::Ok ? m_pFamily.get() : Gdiplus::FontFamily::GenericSansSerif();
    m_pFont.reset(new Gdiplus::Font(pFamily, static_cast<Gdiplus::REAL>(nSize), nStyle, Gdiplus::UnitPixel));
    // When GDI+ fails, the font is dropped and m_nKey is left alone. GetKey reports 0 while there
    // is no font anyway.
    if (m_pFont->GetLastStatus() != Gdiplus::Ok)
        m_pFont.reset();
    else
        m_nKey = g_nextFontKey++;
    return m_pFont.get();
}

void CMeasuredFont::Reset()
{
    m_pFont.reset();
    m_pFamily.reset();
    m_mapNoWrap.clear();
    m_mapBounds.clear();
}

int CMeasuredFont::NoWrapWidth(const CString& strText)
{
    if (!m_pFont || strText.IsEmpty())
        return 0;
    std::wstring strKey(strText.GetString(), strText.GetLength());
    auto it = m_mapNoWrap.find(strKey);
    if (it != m_mapNoWrap.end())
        return it->second;
    // Clearing everything instead of evicting one entry keeps the map at no more than 8192 texts
    // with no usage bookkeeping.
    if (m_mapNoWrap.size() >= kMaxEntries)
        m_mapNoWrap.clear();
    Gdiplus::Size size;
    GetTextBoundsNoWrap(size, *m_pFont, strText);
    m_mapNoWrap.emplace(std::move(strKey), size.Width);
    return size.Width;
}

Gdiplus::Size CMeasuredFont::Bounds(const CString& strText, const Gdiplus::StringFormat* pFormat, int nFormatKey)
{
    if (!m_pFont)
        return Gdiplus::Size(0, 0);
    if (nFormatKey != m_nBoundsFormatKey)
    {
        m_mapBounds.clear();
        m_nBoundsFormatKey = nFormatKey;
    }
    std::wstring strKey(strText.GetString(), strText.GetLength());
    auto it = m_mapBounds.find(strKey);
    if (it != m_mapBounds.end())
        return it->second;
    if (m_mapBounds.size() >= kMaxEntries)
        m_mapBounds.clear();
    Gdiplus::Size size;
    GetTextBounds(size, *m_pFont, pFormat, strText);
    m_mapBounds.emplace(std::move(strKey), size);
    return size;
}
