/*
 * Parses dotted decimal versions and compares OS versions. ParseParts does the shared checks.
 * ParseFour packs four 16-bit parts into one 64-bit number, and ParseOs keeps up to three parts
 * with their count. CompareOs compares an OS version with a bound only over the parts the bound
 * gives.
 */
#include "standins/REVizi/VersionText.h"

namespace {

// Up to `max` dot-separated decimal parts, each at most `limit`; the whole text must be used.
int ParseParts(const wchar_t* text, DWORD* parts, int max, DWORD limit)
{
    if (!text || !*text) return 0;
    int count = 0;
    const wchar_t* p = text;
    while (true)
    {
        // Every part must start with a digit, so "", ".1", "1..2" and "1." all fail. A part beyond
        // max also fails.
        if (count == max || *p < L'0' || *p > L'9') return 0;
        unsigned long long v = 0;
        while (*p >= L'0' && *p <= L'9')
        {
            v = v * 10 + unsigned(*p - L'0');
            if (v > limit) return 0;
            ++p;
        }
        parts[count++] = DWORD(v);
        if (*p == L'\0') return count;
        if (*p != L'.') return 0;
        ++p;
    }
}

}  // namespace

bool VersionText::ParseFour(const wchar_t* text, ULONGLONG* out)
{
    DWORD parts[4] = {0, 0, 0, 0};
    if (ParseParts(text, parts, 4, 0xFFFF) == 0) return false;
    *out = (ULONGLONG(parts[0]) << 48) | (ULONGLONG(parts[1]) << 32) | (ULONGLONG(parts[2]) << 16) | parts[3];
    return true;
}

bool VersionText::ParseOs(const wchar_t* text, Os* out)
{
    Os os;
    os.count = ParseParts(text, os.part, 3, 0x7FFFFFFF);
    if (os.count == 0) return false;
    *out = os;
    return true;
}

int VersionText::CompareOs(const Os& actual, const Os& bound)
{
    for (int i = 0; i < bound.count; ++i)
    {
        // For example, bound "10.0" against 10.0.19045 compares two parts, finds them equal and
        // returns 0.
        if (actual.part[i] != bound.part[i]) return actual.part[i] < bound.part[i] ? -1 : 1;
    }
    return 0;
}
