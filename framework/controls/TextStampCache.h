#pragma once
// Cell texts drawn once and kept. GDI+ lays a string out and draws it at a cost many times that of
// the GDI calls around it, and a scrolled grid draws the same few dozen cell texts at every step:
// each text is drawn once, with its font, format, colour and box, onto a transparent 32-bit surface,
// and afterwards only blended onto the control's cache. The least recently used stamps go first.
#include <windows.h>
#include <gdiplus.h>

#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/Bitmap.h"
#include "platform/MemoryDC.h"
#include "platform/String.h"

class CTextStampCache
{
public:
    explicit CTextStampCache(size_t nCapacity = 512);
    ~CTextStampCache();
    CTextStampCache(const CTextStampCache&) = delete;
    CTextStampCache& operator=(const CTextStampCache&) = delete;

    // Draws the text laid out in rc (whole pixels) as GDI+ lays it out with the font and format, in
    // the colour, onto hDC. nFontKey and nFormatKey tell fonts and formats apart; a box too large to
    // keep is drawn straight through pGraphics. FALSE when nothing could be drawn.
    BOOL Draw(HDC hDC, Gdiplus::Graphics& graphics, const CString& strText, const Gdiplus::Font* pFont,
              unsigned long long nFontKey, const Gdiplus::RectF& rc, const Gdiplus::StringFormat* pFormat,
              int nFormatKey, Gdiplus::ARGB clr);
    void Clear();
    size_t GetCount() const { return m_map.size(); }

    static constexpr int kMaxWidth = 2048;
    static constexpr int kMaxHeight = 256;

private:
    struct Stamp
    {
        CBitmap bitmap;  // declared before the DC that selects it
        CMemoryDC dc;
        int nWidth = 0;
        int nHeight = 0;
        std::list<std::wstring>::iterator itLru;
    };

    Stamp* Make(const std::wstring& strKey, const CString& strText, const Gdiplus::Font* pFont, int w, int h,
                const Gdiplus::StringFormat* pFormat, Gdiplus::ARGB clr);

    size_t m_nCapacity;
    std::list<std::wstring> m_lru;  // most recent first
    std::unordered_map<std::wstring, std::unique_ptr<Stamp>> m_map;
};
