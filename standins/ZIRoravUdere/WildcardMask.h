// File-name masks of a clean rule: "*" and "?" wildcards, several masks joined by ';', matched
// without regard to case. "*" alone (or "*.*") matches every name without any per-name work.
#pragma once

#include <string>
#include <vector>

class CWildcardMask
{
public:
    CWildcardMask() = default;
    // False when the list is empty or holds an empty mask ("*.tmp;;*.log").
    bool Parse(const std::wstring& list);
    bool Matches(const wchar_t* name) const;
    bool MatchesAll() const { return m_matchesAll; }
    bool Empty() const { return m_masks.empty(); }

    static bool MatchOne(const wchar_t* mask, const wchar_t* name);

private:
    std::vector<std::wstring> m_masks;  // folded to lower case
    bool m_matchesAll = false;
};
