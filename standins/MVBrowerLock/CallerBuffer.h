// A caller's wide buffer sized in bytes. Only whole characters count (an odd byte is left alone), and
// a text is written only when it fits with its NUL, so nothing past the size is ever touched.
#pragma once

#include <string>
#include <vector>

class CallerBuffer
{
public:
    CallerBuffer(wchar_t* buffer, int bytes)
        : m_buffer(buffer),
          m_chars(buffer && bytes > 0 ? size_t(bytes) / sizeof(wchar_t) : 0) {}

    size_t Chars() const { return m_chars; }
    bool Fits(const std::wstring& text) const { return text.size() + 1 <= m_chars; }
    // False, writing nothing, when it does not fit.
    bool Write(const std::wstring& text) const;
    // The empty text, when there is room for one character.
    void Clear() const;
    // Names one after another, each with its NUL, then the empty name; stops before the first name
    // that would leave no room for the final NUL. Returns the number of names written.
    int WriteList(const std::vector<std::wstring>& names) const;

private:
    wchar_t* m_buffer;
    size_t m_chars;
};
