#pragma once
// Owning holder of one GDI font handle: created from a LOGFONTW, deleted with the holder or when a
// new font replaces it. A font still selected into a device context must be put back first.
#include <windows.h>

class CFont
{
public:
    CFont() = default;
    ~CFont() { DeleteObject(); }
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    HFONT GetSafeHandle() const { return m_hFont; }
    operator HFONT() const { return m_hFont; }
    bool IsNull() const { return m_hFont == nullptr; }

    // Replaces the held font; FALSE (and no font) when the system refuses the description.
    BOOL CreateFontIndirect(const LOGFONTW& logFont)
    {
        DeleteObject();
        m_hFont = ::CreateFontIndirectW(&logFont);
        return m_hFont != nullptr;
    }
    void DeleteObject()
    {
        if (m_hFont)
            ::DeleteObject(m_hFont);
        m_hFont = nullptr;
    }

private:
    HFONT m_hFont = nullptr;
};
