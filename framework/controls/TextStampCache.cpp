#include "framework/controls/TextStampCache.h"

#include <cstring>

CTextStampCache::CTextStampCache(size_t nCapacity) : m_nCapacity(nCapacity > 0 ? nCapacity : 1) {}

CTextStampCache::~CTextStampCache() = default;

void CTextStampCache::Clear()
{
    m_map.clear();
    m_lru.clear();
}

CTextStampCache::Stamp* CTextStampCache::Make(const std::wstring& strKey, const CString& strText,
                                              const Gdiplus::Font* pFont, int w, int h,
                                              const Gdiplus::StringFormat* pFormat, Gdiplus::ARGB clr)
{
    std::unique_ptr<Stamp> pStamp(new Stamp);
    void* pBits = nullptr;
    if (!pStamp->bitmap.CreateDIBSection32(w, h, &pBits) || !pBits || !pStamp->dc.CreateCompatibleDC(nullptr))
        return nullptr;
    std::memset(pBits, 0, static_cast<size_t>(w) * h * 4);
    {
        // Premultiplied, as the blend takes it; the surface is the stamp's own memory. Sub-pixel
        // (ClearType) edges need the final background under them and come out wrong on a
        // transparent surface: the stamp's edges are grey-scale, which blends onto any background.
        Gdiplus::Bitmap surface(w, h, w * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(pBits));
        Gdiplus::Graphics graphics(&surface);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
        Gdiplus::SolidBrush brush{Gdiplus::Color(clr)};
        graphics.DrawString(strText, strText.GetLength(), pFont,
                            Gdiplus::RectF(0, 0, static_cast<Gdiplus::REAL>(w), static_cast<Gdiplus::REAL>(h)), pFormat,
                            &brush);
    }
    pStamp->dc.SelectObject(pStamp->bitmap);
    pStamp->nWidth = w;
    pStamp->nHeight = h;
    if (m_map.size() >= m_nCapacity && !m_lru.empty())
    {
        m_map.erase(m_lru.back());
        m_lru.pop_back();
    }
    m_lru.push_front(strKey);
    pStamp->itLru = m_lru.begin();
    Stamp* pResult = pStamp.get();
    m_map.emplace(strKey, std::move(pStamp));
    return pResult;
}

BOOL CTextStampCache::Draw(HDC hDC, Gdiplus::Graphics& graphics, const CString& strText, const Gdiplus::Font* pFont,
                           unsigned long long nFontKey, const Gdiplus::RectF& rc, const Gdiplus::StringFormat* pFormat,
                           int nFormatKey, Gdiplus::ARGB clr)
{
    if (!pFont || strText.IsEmpty() || rc.Width <= 0 || rc.Height <= 0)
        return FALSE;
    int x = static_cast<int>(rc.X), y = static_cast<int>(rc.Y);
    int w = static_cast<int>(rc.Width + 0.5f), h = static_cast<int>(rc.Height + 0.5f);
    if (w <= 0 || h <= 0 || w > kMaxWidth || h > kMaxHeight)
    {
        Gdiplus::SolidBrush brush{Gdiplus::Color(clr)};
        return graphics.DrawString(strText, strText.GetLength(), pFont, rc, pFormat, &brush) == Gdiplus::Ok;
    }
    // The text, then what else decides the picture, as 16-bit pieces.
    std::wstring strKey(strText.GetString(), strText.GetLength());
    strKey.push_back(L'\0');
    auto append = [&strKey](unsigned long long v, int nPieces) {
        for (int i = 0; i < nPieces; ++i, v >>= 16)
            strKey.push_back(static_cast<wchar_t>(v & 0xFFFF));
    };
    append(nFontKey, 4);
    append(static_cast<unsigned>(nFormatKey), 2);
    append(clr, 2);
    append(static_cast<unsigned>(w), 1);
    append(static_cast<unsigned>(h), 1);
    Stamp* pStamp = nullptr;
    auto it = m_map.find(strKey);
    if (it != m_map.end())
    {
        pStamp = it->second.get();
        m_lru.splice(m_lru.begin(), m_lru, pStamp->itLru);
    }
    else
    {
        pStamp = Make(strKey, strText, pFont, w, h, pFormat, clr);
        if (!pStamp)
            return FALSE;
    }
    // GDI+ may still hold drawing of its own for this device context.
    graphics.Flush(Gdiplus::FlushIntentionSync);
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return ::AlphaBlend(hDC, x, y, w, h, pStamp->dc, 0, 0, w, h, blend);
}
