/*
 * Keeps rendered text stamps in a map keyed by the text and its drawing parameters, plus a list in
 * recency order whose iterators the stamps hold. Draw builds the key, reuses or makes a stamp,
 * then copies its pixels into the one scratch DIB and alpha-blends that onto the target. Make
 * renders a missing stamp on the same scratch surface and evicts the least recent stamp when the
 * map is full.
 */
#include "framework/controls/TextStampCache.h"

#include <algorithm>
#include <cstring>

// A capacity of zero becomes one, so Make always has room for the stamp it returns.
CTextStampCache::CTextStampCache(size_t nCapacity) : m_nCapacity(nCapacity > 0 ? nCapacity : 1) {}

CTextStampCache::~CTextStampCache() = default;

void CTextStampCache::Clear()
{
    m_map.clear();
    m_lru.clear();
}

BOOL CTextStampCache::EnsureScratch(int w, int h)
{
    if (m_pScratchBits && w <= m_nScratchWidth && h <= m_nScratchHeight)
        return TRUE;
    // Growth keeps the larger of each side: a 200x20 scratch asked for 100x40 becomes 200x40, so
    // alternating shapes do not recreate it every time.
    int nWidth = std::max(w, m_nScratchWidth), nHeight = std::max(h, m_nScratchHeight);
    // The old DC and bitmap are released first; on failure the cache is left with no scratch, and
    // the next call tries again.
    m_scratchDC.DeleteDC();
    m_scratch.DeleteObject();
    m_pScratchBits = nullptr;
    m_nScratchWidth = m_nScratchHeight = 0;
    void* pBits = nullptr;
    if (!m_scratch.CreateDIBSection32(nWidth, nHeight, &pBits) || !pBits || !m_scratchDC.CreateCompatibleDC(nullptr))
    {
        m_scratch.DeleteObject();
        return FALSE;
    }
    m_scratchDC.SelectObject(m_scratch);
    m_pScratchBits = static_cast<DWORD*>(pBits);
    m_nScratchWidth = nWidth;
    m_nScratchHeight = nHeight;
    return TRUE;
}

CTextStampCache::Stamp* CTextStampCache::Make(const std::wstring& strKey, const CString& strText,
                                              const Gdiplus::Font* pFont, int w, int h,
                                              const Gdiplus::StringFormat* pFormat, Gdiplus::ARGB clr)
{
    if (!EnsureScratch(w, h))
        return nullptr;
    ::GdiFlush();
    // Only the w x h corner is cleared, row by row at the scratch's stride, after the flush lets
    // queued GDI work on the DIB finish.
    for (int y = 0; y < h; ++y)
        std::memset(m_pScratchBits + static_cast<size_t>(y) * m_nScratchWidth, 0, static_cast<size_t>(w) * 4);
    {
        // Premultiplied, as the blend takes it; the surface is the scratch's own memory. Sub-pixel
        // (ClearType) edges need the final background under them and come out wrong on a
        // transparent surface: the stamp's edges are grey-scale, which blends onto any background.
        Gdiplus::Bitmap surface(w, h, m_nScratchWidth * 4, PixelFormat32bppPARGB,
                                reinterpret_cast<BYTE*>(m_pScratchBits));
        Gdiplus::Graphics graphics(&surface);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAliasGridFit);
        Gdiplus::SolidBrush brush{Gdiplus::Color(clr)};
        graphics.DrawString(strText, strText.GetLength(), pFont,
                            Gdiplus::RectF(0, 0, static_cast<Gdiplus::REAL>(w), static_cast<Gdiplus::REAL>(h)), pFormat,
                            &brush);
    }
    std::unique_ptr<Stamp> pStamp(new Stamp);
    pStamp->nWidth = w;
    pStamp->nHeight = h;
    // The stamp keeps its rows packed at width w, while the scratch rows are m_nScratchWidth
    // apart.
    pStamp->pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        std::memcpy(&pStamp->pixels[static_cast<size_t>(y) * w], m_pScratchBits + static_cast<size_t>(y) * m_nScratchWidth,
                    static_cast<size_t>(w) * 4);
    // Make is called only for a missing key, so the entry added below never replaces one.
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
    // Position is truncated and size rounded: a box 99.6 by 17.5 becomes a 100 by 18 stamp.
    int w = static_cast<int>(rc.Width + 0.5f), h = static_cast<int>(rc.Height + 0.5f);
    if (w <= 0 || h <= 0 || w > kMaxWidth || h > kMaxHeight)
    {
        Gdiplus::SolidBrush brush{Gdiplus::Color(clr)};
        return graphics.DrawString(strText, strText.GetLength(), pFont, rc, pFormat, &brush) == Gdiplus::Ok;
    }
    // The text, then what else decides the picture, as 16-bit pieces.
    std::wstring strKey(strText.GetString(), strText.GetLength());
    strKey.push_back(L'\0');
    // Each value is split into 16-bit characters, low piece first; the NUL before them separates
    // the text from the numbers. Width and height each fit one piece because of the size limits
    // above.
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
        // splice moves the list node without invalidating the iterator the stamp holds.
        m_lru.splice(m_lru.begin(), m_lru, pStamp->itLru);
    }
    else
    {
        pStamp = Make(strKey, strText, pFont, w, h, pFormat, clr);
        if (!pStamp)
            return FALSE;
    }
    // The last blend may still read the scratch surface, and GDI+ may still hold drawing of its own
    // for the target.
    graphics.Flush(Gdiplus::FlushIntentionSync);
    ::GdiFlush();
    // The stamp goes back into the scratch because AlphaBlend needs a source DC; AC_SRC_ALPHA
    // expects premultiplied pixels, which is how stamps are stored.
    for (int row = 0; row < h; ++row)
        std::memcpy(m_pScratchBits + static_cast<size_t>(row) * m_nScratchWidth,
                    &pStamp->pixels[static_cast<size_t>(row) * w], static_cast<size_t>(w) * 4);
    BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return ::AlphaBlend(hDC, x, y, w, h, m_scratchDC, 0, 0, w, h, blend);
}
