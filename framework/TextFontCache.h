#pragma once
// The GDI+ fonts of the controls' texts and the sizes of texts laid out in them, kept per process.
// Every text control of a dialog made its own font, and GDI+ looks a face up among the installed
// families each time, then measured its title through a GDI+ path of the glyphs: 0.2 to 0.8 ms a
// text at every opening of a dialog. A dialog opened again finds both here; a text measured with
// the same font, format and width has the same size.
//
// Window thread only. The fonts are shared: a control keeps the one it draws with for as long as it
// needs it, and Clear (before GDI+ shuts down) only lets go of the cache's own hold.
#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/String.h"

class TextFontCache
{
public:
    // The formats texts are measured in, one key each.
    enum FormatKey
    {
        kTextWrapped = 1,  // the text control's: near, no clip, trailing spaces measured, wrapped
        kButtonTitle = 2,  // the button's title: near, one line, trailing spaces measured
    };

    TextFontCache() = default;
    TextFontCache(const TextFontCache&) = delete;
    TextFontCache& operator=(const TextFontCache&) = delete;

    // The pixel-unit font of the face, size and style; a face GDI+ does not know falls back to the
    // generic sans-serif family. Null when even that fails.
    std::shared_ptr<const Gdiplus::Font> Font(const CString& strFace, int nSize, int nStyle);
    // The size measure() gives for the text in the font of that description, laid out nWidth pixels
    // wide in the format nFormatKey (a FormatKey) stands for: measured the first time, remembered
    // afterwards.
    Gdiplus::Size Measure(const CString& strFace, int nSize, int nStyle, int nFormatKey, int nWidth,
                          const CString& strText, const std::function<Gdiplus::Size()>& measure);

    void Clear();
    size_t GetFontCount() const { return m_fonts.size(); }
    size_t GetSizeCount() const { return m_sizes.size(); }

    // Past this many remembered sizes the memory starts again (a list of file names measured once
    // each must not grow it without end).
    static constexpr size_t kMaxSizes = 4096;

private:
    static std::wstring FontKey(const CString& strFace, int nSize, int nStyle);

    // Each font shares its life with the family it was made from.
    std::unordered_map<std::wstring, std::shared_ptr<const Gdiplus::Font>> m_fonts;
    std::unordered_map<std::wstring, Gdiplus::Size> m_sizes;
};
