/*
 * Parses a ';'-joined list of file-name masks into lower-case masks and tests names against them.
 * Parse must run before Matches, which takes the match-all shortcut first and otherwise tries each
 * mask in order through MatchOne.
 */
#include "standins/ZIRoravUdere/WildcardMask.h"

#include <cwctype>

namespace {

inline wchar_t Fold(wchar_t c)
{
    // ASCII letters fold by a fixed offset with no library call; every other character goes
    // through towlower.
    if (c < 128) return (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c;
    return wchar_t(std::towlower(c));
}

std::wstring Trimmed(const std::wstring& s)
{
    size_t b = s.find_first_not_of(L" \t\r\n");
    if (b == std::wstring::npos) return std::wstring();
    size_t e = s.find_last_not_of(L" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

bool CWildcardMask::Parse(const std::wstring& list)
{
    m_masks.clear();
    m_matchesAll = false;
    size_t start = 0;
    while (true)
    {
        size_t end = list.find(L';', start);
        std::wstring mask = Trimmed(list.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        // An empty segment anywhere refuses the whole list and leaves no masks, including the one
        // after a trailing ';' in "*.tmp;".
        if (mask.empty())
        {
            m_masks.clear();
            return false;
        }
        for (wchar_t& c : mask) c = Fold(c);
        if (mask == L"*" || mask == L"*.*") m_matchesAll = true;
        m_masks.push_back(mask);
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return !m_masks.empty();
}

bool CWildcardMask::Matches(const wchar_t* name) const
{
    if (m_matchesAll) return true;
    for (const std::wstring& mask : m_masks)
        if (MatchOne(mask.c_str(), name)) return true;
    return false;
}

// Greedy match with one backtrack point per '*': linear in practice for file names.
bool CWildcardMask::MatchOne(const wchar_t* mask, const wchar_t* name)
{
    const wchar_t* star = nullptr;
    const wchar_t* resume = nullptr;
    while (*name)
    {
        if (*mask == L'*')
        {
            star = mask++;
            resume = name;
        }
        else if (*mask == L'?' || (*mask && Fold(*mask) == Fold(*name)))
        {
            ++mask;
            ++name;
        }
        else if (star)
        {
            mask = star + 1;
            // On a mismatch after a '*', the star swallows one more character and matching
            // restarts there: "*.log" against "a.log" fails at 'a', then restarts at '.' and
            // matches.
            name = ++resume;
        }
        else
        {
            return false;
        }
    }
    while (*mask == L'*') ++mask;
    return *mask == 0;
}
