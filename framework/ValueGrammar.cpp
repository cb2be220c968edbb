/*
 * Turns the short value texts of skin files into numbers: position lists, colours, integers,
 * booleans and hot keys. Each reader is a free function with no state. Position texts are parsed
 * once into a PosList and resolved later against a span or rectangle. Integer and position
 * arithmetic runs in long long and saturates into the int32 range, so huge or malformed input
 * gives a clamped or zero value rather than wrapping.
 */
#include "framework/ValueGrammar.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <string>

namespace {

// Largest float that still converts to int32 without overflow.
const float kMaxPosValue = 2147483520.0f;

// Resolvers add and subtract in long long and finish here: a = INT_MAX with an offset of 10 gives
// INT_MAX, not a wrapped negative.
int ClampToInt(long long v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Rounds toward zero, so an offset written "50.9" moves 50 pixels; the value is never negative,
// since the item's sign is kept apart.
long long Trunc(float f)
{
    return static_cast<long long>(f);  // |f| <= kMaxPosValue, so this never overflows
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Strict decimal number: digits, optional '.' and digits, optional exponent with its own sign.
// Returns the characters used (0 when there is no number) and the value.
int ReadDecimal(LPCWSTR p, double& value)
{
    // digits counts both sides of the point, so ".5" and "5." are numbers, but a lone "." is not:
    // n stays before the point and 0 is returned.
    int n = 0, digits = 0;
    while (IsDigit(p[n]))
    {
        ++n;
        ++digits;
    }
    if (p[n] == L'.')
    {
        int k = n + 1;
        while (IsDigit(p[k]))
        {
            ++k;
            ++digits;
        }
        if (digits > 0)
            n = k;
    }
    if (digits == 0)
    {
        value = 0.0;
        return 0;
    }
    // An exponent is taken only when a digit follows its optional sign: for "2e+" the count stops
    // at 1 and only "2" is converted.
    if (p[n] == L'e' || p[n] == L'E')
    {
        int k = n + 1;
        if (p[k] == L'+' || p[k] == L'-')
            ++k;
        if (IsDigit(p[k]))
        {
            while (IsDigit(p[k]))
                ++k;
            n = k;
        }
    }
    // The text is plain decimal now, so the library conversion cannot see hex, inf or nan.
    std::wstring number(p, n);
    // For "1e999" this gives HUGE_VAL, which ParsePosItem then clamps.
    value = wcstod(number.c_str(), nullptr);
    return n;
}

// Leading digits modulo 2^32 (after white space and a sign): the low bits of the number as written.
unsigned int ReadLowBits(LPCWSTR p)
{
    // Unsigned arithmetic wraps, and ParseColor keeps only the low byte: "-1" becomes 0xFFFFFFFF
    // and so 255. Text without digits gives 0.
    while (*p && iswspace(*p))
        ++p;
    bool negative = false;
    if (*p == L'+' || *p == L'-')
        negative = (*p++ == L'-');
    unsigned int v = 0;
    while (IsDigit(*p))
        v = v * 10u + static_cast<unsigned int>(*p++ - L'0');
    return negative ? 0u - v : v;
}

std::wstring TrimBlanks(const std::wstring& s)
{
    // Only spaces and tabs are trimmed; an all-blank text gives an empty string.
    size_t b = s.find_first_not_of(L" \t");
    if (b == std::wstring::npos)
        return std::wstring();
    size_t e = s.find_last_not_of(L" \t");
    return s.substr(b, e - b + 1);
}

struct NamedKey
{
    const wchar_t* name;
    UINT code;
};

// Looked up after ParseHotKey has upper-cased the text; a key not listed here falls to its
// first-character rule.
const NamedKey kNamedKeys[] = {
    {L"RETURN", 13},
    {L"ESC", 27},
    {L"BACK", 8},
    {L"TAB", 9},
    {L"SPACE", 32},
    {L"PRIOR", 33},
    {L"NEXT", 34},
    {L"END", 35},
    {L"HOME", 36},
    {L"LEFT", 37},
    {L"UP", 38},
    {L"RIGHT", 39},
    {L"DOWN", 40},
    {L"SELECT", 41},
    {L"PRINT", 42},
    {L"INSERT", 45},
    {L"DELETE", 46},
    {L"F1", 112},
    {L"F2", 113},
    {L"F3", 114},
    {L"F4", 115},
    {L"F5", 116},
    {L"F6", 117},
    {L"F7", 118},
    {L"F8", 119},
    {L"F9", 120},
    {L"F10", 121},
    {L"F11", 122},
    {L"F12", 123},
};

}  // namespace

LPCWSTR ParsePosItem(LPCWSTR lpszText, PosItem& item)
{
    // The item is reset first, so null text yields a plain offset of 0 and a null return.
    item = PosItem();
    if (!lpszText)
        return nullptr;
    LPCWSTR p = lpszText;
    while (*p == L' ')
        ++p;
    // At most one of '|' or '%', then at most one '-', in that order: "%-25" is a far-edge
    // percentage of 25, while "-|5" reads 0, because the number after the '-' fails.
    if (*p == L'|')
    {
        item.nKind = PosItem::kCentre;
        ++p;
    }
    else if (*p == L'%')
    {
        item.nKind = PosItem::kPercent;
        ++p;
    }
    if (*p == L'-')
    {
        item.bFarEdge = 1;
        ++p;
    }
    double value = 0.0;
    // Unreadable text still yields an item, of value 0. Anything between the number and the next
    // comma is skipped: "10px,5" gives 10, then 5.
    ReadDecimal(p, value);
    // Out-of-range numbers ("1e999") saturate so that every later conversion stays defined.
    if (!(value <= kMaxPosValue))
        value = kMaxPosValue;
    item.fValue = static_cast<float>(value);
    LPCWSTR comma = wcschr(p, L',');
    return comma ? comma + 1 : nullptr;
}

int ParsePosList(LPCWSTR lpszText, PosList& list)
{
    list = PosList();
    if (!lpszText || !*lpszText)
        return 0;
    LPCWSTR p = lpszText;
    // The count is raised before the parse, so an empty trailing item counts: "5," gives two
    // items, the second 0.
    while (p && list.nCount < 4)
        p = ParsePosItem(p, list.items[list.nCount++]);
    return list.nCount;
}

// For kCentre the middle is a + (b - a) / 2: on 0..101 it is 50, and "|-10" gives 40. An unknown
// kind gives 0.
int ResolvePosItem(const PosItem& item, int a, int b)
{
    long long v = Trunc(item.fValue);
    long long la = a, lb = b;
    switch (item.nKind)
    {
    case PosItem::kOffset:
        return ClampToInt(item.bFarEdge ? lb - v : la + v);
    case PosItem::kCentre:
    {
        long long mid = la + (lb - la) / 2;
        return ClampToInt(item.bFarEdge ? mid - v : mid + v);
    }
    case PosItem::kPercent:
    {
        // Uses the untruncated value: "%12.5" on 0..200 gives 25. Results over 100% stop at b
        // ("%150" gives 200). The far-edge flag is not used for percentages.
        long long c = la + static_cast<long long>(static_cast<double>(item.fValue) * static_cast<double>(lb - la) / 100.0);
        if (c > lb)
            c = lb;
        return ClampToInt(c);
    }
    default:
        return 0;
    }
}

BOOL ApplyPosList(const PosList& list, const RECT& rcRef, int nWidth, int nHeight, RECT& rc)
{
    // Each edge is resolved on its own axis. With four items, right is not forced to stay at or
    // beyond left.
    if (list.nCount == 2)
    {
        rc.left = ResolvePosItem(list.items[0], rcRef.left, rcRef.right);
        rc.top = ResolvePosItem(list.items[1], rcRef.top, rcRef.bottom);
        rc.right = ClampToInt(static_cast<long long>(rc.left) + nWidth);
        rc.bottom = ClampToInt(static_cast<long long>(rc.top) + nHeight);
        return TRUE;
    }
    if (list.nCount == 4)
    {
        rc.left = ResolvePosItem(list.items[0], rcRef.left, rcRef.right);
        rc.top = ResolvePosItem(list.items[1], rcRef.top, rcRef.bottom);
        rc.right = ResolvePosItem(list.items[2], rcRef.left, rcRef.right);
        rc.bottom = ResolvePosItem(list.items[3], rcRef.top, rcRef.bottom);
        return TRUE;
    }
    return FALSE;
}

MenuAnchor ResolveMenuAnchor(const PosList& list, const RECT& rcControl)
{
    MenuAnchor anchor;
    // With fewer than two items, the anchor is the middle of the bottom edge: on 10..110 it is x
    // 60, y at rcControl.bottom.
    if (list.nCount < 2)
    {
        anchor.pt.x = ClampToInt(static_cast<long long>(rcControl.left) +
                                 (static_cast<long long>(rcControl.right) - rcControl.left) / 2);
        anchor.pt.y = rcControl.bottom;
        return anchor;
    }
    anchor.pt.x = ResolvePosItem(list.items[0], rcControl.left, rcControl.right);
    anchor.pt.y = ResolvePosItem(list.items[1], rcControl.top, rcControl.bottom);
    // Three items set only the point. With four, the shift flags come from the '-' of items 3 and
    // 4, and their numbers are ignored.
    if (list.nCount == 4)
    {
        anchor.bShiftLeft = list.items[2].bFarEdge ? TRUE : FALSE;
        anchor.bShiftUp = list.items[3].bFarEdge ? TRUE : FALSE;
    }
    return anchor;
}

Gdiplus::ARGB ParseColor(LPCWSTR lpszText, Gdiplus::ARGB crDefault)
{
    if (!lpszText || !*lpszText)
        return crDefault;
    if (!wcschr(lpszText, L','))
        return ParseHexColor(lpszText);

    // Cut at the first three commas; the last item found runs to the end of the text. A single
    // comma keeps its old reading (red only): "12,34" has always meant red 12.
    LPCWSTR items[4] = {lpszText, L"", L"", L""};
    int nCommas = 0;
    // The items point into the original text; ReadLowBits stops at the first non-digit, so each
    // one reads only up to its own comma.
    for (LPCWSTR p = lpszText; *p && nCommas < 3; ++p)
    {
        if (*p == L',')
            items[++nCommas] = p + 1;
    }
    if (nCommas == 1)
        items[1] = L"";

    unsigned int v[4];
    // Each component keeps its low byte: "300" becomes 44.
    for (int i = 0; i < 4; ++i)
        v[i] = ReadLowBits(items[i]) & 0xFFu;

    // "1,2,3," has an empty fourth item and is read as opaque r,g,b. "1,2,3,4" puts alpha first.
    bool hasFourth = nCommas == 3 && *items[3] != 0;
    if (!hasFourth)
        return 0xFF000000u | (v[0] << 16) | (v[1] << 8) | v[2];
    return (v[0] << 24) | (v[1] << 16) | (v[2] << 8) | v[3];
}

int ParseHexDigits(LPCWSTR lpszText, int nCount)
{
    if (!lpszText)
        return 0;
    int value = 0;
    // A non-hex character anywhere zeroes the whole result ("1G" gives 0), while an early end
    // keeps what was read ("A" with nCount 2 gives 10).
    for (int i = 0; i < nCount && lpszText[i]; ++i)
    {
        wchar_t c = lpszText[i];
        int d;
        if (c >= L'0' && c <= L'9')
            d = c - L'0';
        else if (c >= L'a' && c <= L'f')
            d = c - L'a' + 10;
        else if (c >= L'A' && c <= L'F')
            d = c - L'A' + 10;
        else
            return 0;
        value = value * 16 + d;
    }
    return value;
}

namespace {

void ReadHexTriple(LPCWSTR lpszText, int rgb[3])
{
    // A pair is read only if its start lies within the text: "FFF" gives 255, 15 and 0. A bad pair
    // zeroes only itself: "FFZZ00" gives 255, 0, 0.
    size_t len = lpszText ? wcslen(lpszText) : 0;
    for (int i = 0; i < 3; ++i)
        rgb[i] = (static_cast<size_t>(2 * i) < len) ? ParseHexDigits(lpszText + 2 * i, 2) : 0;
}

}  // namespace

Gdiplus::ARGB ParseHexColor(LPCWSTR lpszText)
{
    int rgb[3];
    ReadHexTriple(lpszText, rgb);
    // Null or empty text gives opaque black 0xFF000000.
    return 0xFF000000u | (static_cast<unsigned>(rgb[0]) << 16) | (static_cast<unsigned>(rgb[1]) << 8) |
           static_cast<unsigned>(rgb[2]);
}

COLORREF ParseHexColorRef(LPCWSTR lpszText)
{
    int rgb[3];
    ReadHexTriple(lpszText, rgb);
    return RGB(rgb[0], rgb[1], rgb[2]);
}

int ParseDecimalInt(LPCWSTR lpszText)
{
    if (!lpszText)
        return 0;
    LPCWSTR p = lpszText;
    while (*p && iswspace(*p))
        ++p;
    bool negative = false;
    if (*p == L'+' || *p == L'-')
        negative = (*p++ == L'-');
    // Stopping at INT_MAX + 1 lets "-2147483648" give exactly INT_MIN, while the positive form
    // clamps to INT_MAX; "-99999999999" also gives INT_MIN.
    long long v = 0;
    while (IsDigit(*p))
    {
        v = v * 10 + (*p++ - L'0');
        if (v > 1LL + INT_MAX)
            v = 1LL + INT_MAX;  // saturate; the clamp below finishes the job
    }
    return ClampToInt(negative ? -v : v);
}

BOOL ParseBoolValue(LPCWSTR lpszText)
{
    if (!lpszText)
        return FALSE;
    // "true" is matched exactly, with case and without trimming: "TRUE" and " true" are FALSE,
    // while " 7abc" is TRUE through the integer test.
    return (ParseDecimalInt(lpszText) > 0 || wcscmp(lpszText, L"true") == 0) ? TRUE : FALSE;
}

void ParseHotKey(LPCWSTR lpszText, UINT& nKey, UINT& nModifier)
{
    nKey = 0;
    nModifier = 0;
    std::wstring text = TrimBlanks(lpszText ? lpszText : L"");
    for (wchar_t& c : text)
    {
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - 32);
    }
    std::wstring modifier, key = text;
    // The text splits at the first '+'. "CTRL+" leaves the key empty, so no shortcut and no
    // modifier. An unknown modifier such as "META+A" keeps key 'A' with modifier 0.
    size_t plus = text.find(L'+');
    if (plus != std::wstring::npos)
    {
        modifier = TrimBlanks(text.substr(0, plus));
        key = TrimBlanks(text.substr(plus + 1));
    }
    if (key.empty())
        return;

    if (modifier == L"CTRL")
        nModifier = VK_CONTROL;
    else if (modifier == L"ALT")
        nModifier = VK_MENU;
    else if (modifier == L"SHIFT")
        nModifier = VK_SHIFT;

    // Named keys are checked before the first-character rule, so "F1" is the function key and not
    // 'F'.
    for (const NamedKey& named : kNamedKeys)
    {
        if (key == named.name)
        {
            nKey = named.code;
            return;
        }
    }
    // Only the first character counts: "ABC" gives 'A'. Anything else, a punctuation mark for
    // example, leaves nKey 0.
    wchar_t first = key[0];
    if ((first >= L'0' && first <= L'9') || (first >= L'A' && first <= L'Z'))
        nKey = first;
}
