/*
 * Keeps GDI+ fonts by face, pixel size and style, and measured text sizes by font, format key,
 * width and text, calling the given measure only on a miss.
 */
#include "framework/TextFontCache.h"

namespace {

struct FamilyAndFont
{
    explicit FamilyAndFont(const CString& strFace) : family(strFace) {}
    Gdiplus::FontFamily family;
    std::unique_ptr<Gdiplus::Font> font;
};

}  // namespace

std::wstring TextFontCache::FontKey(const CString& strFace, int nSize, int nStyle)
{
    // A zero character separates face from numbers: "Arial", 12, style 1 gives "Arial", a zero,
    // then "12/1", so no face can run into a size.
    std::wstring key(strFace.GetString(), strFace.GetLength());
    key.push_back(L'\0');
    key += std::to_wstring(nSize);
    key.push_back(L'/');
    key += std::to_wstring(nStyle);
    return key;
}

std::shared_ptr<const Gdiplus::Font> TextFontCache::Font(const CString& strFace, int nSize, int nStyle)
{
    const std::wstring key = FontKey(strFace, nSize, nStyle);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end())
        return it->second;
    auto pMade = std::make_shared<FamilyAndFont>(strFace);
    const Gdiplus::FontFamily* pFamily =
        pMade->family.GetLastStatus() == Gdiplus::Ok ? &pMade->family : Gdiplus::FontFamily::GenericSansSerif();
    pMade->font = std::make_unique<Gdiplus::Font>(pFamily, static_cast<Gdiplus::REAL>(nSize), nStyle, Gdiplus::UnitPixel);
    // A failed font is not cached, so the next call tries again.
    if (pMade->font->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    // The returned pointer shares ownership of the whole pair, so the family lives as long as the
    // font.
    std::shared_ptr<const Gdiplus::Font> pFont(pMade, pMade->font.get());
    m_fonts.emplace(key, pFont);
    return pFont;
}

Gdiplus::Size TextFontCache::Measure(const CString& strFace, int nSize, int nStyle, int nFormatKey, int nWidth,
                                     const CString& strText, const std::function<Gdiplus::Size()>& measure)
{
    std::wstring key = FontKey(strFace, nSize, nStyle);
    key.push_back(L'\0');
    key += std::to_wstring(nFormatKey);
    key.push_back(L'/');
    key += std::to_wstring(nWidth);
    key.push_back(L'\0');
    key.append(strText.GetString(), strText.GetLength());
    auto it = m_sizes.find(key);
    if (it != m_sizes.end())
        return it->second;
    Gdiplus::Size size = measure();
    // At kMaxSizes entries the map is emptied whole before inserting; fonts are not bounded and
    // leave only through Clear.
    if (m_sizes.size() >= kMaxSizes)
        m_sizes.clear();
    m_sizes.emplace(std::move(key), size);
    return size;
}

void TextFontCache::Clear()
{
    m_fonts.clear();
    m_sizes.clear();
}
