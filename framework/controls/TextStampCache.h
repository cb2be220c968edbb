#pragma once
// Cell texts drawn once and kept. GDI+ lays a string out and draws it at a cost many times that of
// the GDI calls around it, and a scrolled grid draws the same few dozen cell texts at every step:
// each text is drawn once, with its font, format, colour and box, onto a transparent 32-bit surface,
// and afterwards only blended onto the control's cache. The least recently used stamps go first.
//
// Stamps are kept as plain memory: one scratch surface (one bitmap, one device context) serves every
// drawing and blend, so a cache costs two GDI objects however many texts it holds.
#include <windows.h>
#include <gdiplus.h>

#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/MemoryDC.h"
#include "platform/String.h"

class CTextStampCache
{
public:
    explicit CTextStampCache(size_t nCapacity = 256);
    ~CTextStampCache();
    CTextStampCache(const CTextStampCache&) = delete;
    CTextStampCache& operator=(const CTextStampCache&) = delete;

    // Draws the text laid out in rc (whole pixels) as GDI+ lays it out with the font and format, in
    // the colour, onto hDC. nFontKey and nFormatKey tell fonts and formats apart; a box too large to
    // keep is drawn straight through graphics. FALSE when nothing could be drawn.
    BOOL Draw(HDC hDC, Gdiplus::Graphics& graphics, const CString& strText, const Gdiplus::Font* pFont,
              unsigned long long nFontKey, const Gdiplus::RectF& rc, const Gdiplus::StringFormat* pFormat,
              int nFormatKey, Gdiplus::ARGB clr);
    void Clear();
    size_t GetCount() const { return m_map.size(); }

    static constexpr int kMaxWidth = 1024;
    static constexpr int kMaxHeight = 128;

private:
    struct Stamp
    {
        std::vector<DWORD> pixels;  // premultiplied, w x h, top-down
        int nWidth = 0;
        int nHeight = 0;
        std::list<std::wstring>::iterator itLru;
    };

    // The scratch surface at least w x h (grown, never shrunk); FALSE when it cannot be made.
    BOOL EnsureScratch(int w, int h);
    Stamp* Make(const std::wstring& strKey, const CString& strText, const Gdiplus::Font* pFont, int w, int h,
                const Gdiplus::StringFormat* pFormat, Gdiplus::ARGB clr);

    size_t m_nCapacity;
    std::list<std::wstring> m_lru;  // most recent first
    std::unordered_map<std::wstring, std::unique_ptr<Stamp>> m_map;
    CBitmap m_scratch;  // declared before the DC that selects it
    CMemoryDC m_scratchDC;
    DWORD* m_pScratchBits = nullptr;
    int m_nScratchWidth = 0;
    int m_nScratchHeight = 0;
};
