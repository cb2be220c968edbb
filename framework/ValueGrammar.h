#pragma once
// Readers of the short value texts of the skin files: position items ("pos", "menupos"), colours,
// booleans, integers and hot keys ("shortcut"). Pure functions; no state.
#include <windows.h>
#include <gdiplus.h>

// One item of a position list.
struct PosItem
{
    enum Kind
    {
        kOffset = 0,
        kCentre = 1,
        kPercent = 2
    };
    int nKind = kOffset;  // 0 from the near edge, 1 from the centre, 2 percentage of the span
    int bFarEdge = 0;     // 1 when the item had a '-': from the far edge (0) or subtract (1)
    float fValue = 0.0f;  // the number as written, without its sign; always finite
};

// Up to four items of a "pos" or "menupos" text.
struct PosList
{
    PosItem items[4];
    int nCount = 0;
};

// Parses one item at the start of lpszText; returns the text after the next ',' or null at the end.
// Only U+0020 is skipped; the number is strict decimal (digits, optional fraction and exponent): a
// second sign, "inf", "nan" or hex read as 0. Values beyond the int32 range are clamped to it.
LPCWSTR ParsePosItem(LPCWSTR lpszText, PosItem& item);
// Parses up to four items (further ones are ignored); returns the count. Null or empty text gives 0.
int ParsePosList(LPCWSTR lpszText, PosList& list);
// Resolves an item on the span a..b (the rule of the control base's PosItemToCoord).
int ResolvePosItem(const PosItem& item, int a, int b);
// Lays a position list out against a reference rectangle: two items take the size from nWidth and
// nHeight, four items give all edges. One, three or no items leave rc unchanged and return FALSE.
BOOL ApplyPosList(const PosList& list, const RECT& rcRef, int nWidth, int nHeight, RECT& rc);

// "menupos" anchor inside the control's rectangle, with the flags that shift the opened menu left by
// its width (item 3 far edge) and up by its height (item 4 far edge).
struct MenuAnchor
{
    POINT pt = {0, 0};
    BOOL bShiftLeft = FALSE;
    BOOL bShiftUp = FALSE;
};
MenuAnchor ResolveMenuAnchor(const PosList& list, const RECT& rcControl);

// "r,g,b" (alpha 255), "a,r,g,b" (alpha first), or RRGGBB without a comma; empty gives crDefault.
Gdiplus::ARGB ParseColor(LPCWSTR lpszText, Gdiplus::ARGB crDefault);
// Six hex digits RRGGBB, read pair by pair from the first character, alpha 255.
Gdiplus::ARGB ParseHexColor(LPCWSTR lpszText);
// The same six digits as a GDI colour 0x00BBGGRR.
COLORREF ParseHexColorRef(LPCWSTR lpszText);
// Up to nCount hex digits; any non-hex character makes the result 0; the end of text ends early.
int ParseHexDigits(LPCWSTR lpszText, int nCount);

// Integer as read by the "id" attribute and the boolean test: leading white space, an optional sign,
// decimal digits up to the first other character (none: 0), clamped to the int32 range.
int ParseDecimalInt(LPCWSTR lpszText);
// Boolean form: TRUE for an integer above 0 or exactly "true". ("disable" uses ParseDecimalInt > 0.)
BOOL ParseBoolValue(LPCWSTR lpszText);

// "shortcut": [modifier '+'] key. Modifier 0x11 CTRL, 0x12 ALT, 0x10 SHIFT, else 0; key a virtual-key
// code (named keys, F1..F12, a first digit or capital letter), 0 when there is no shortcut.
void ParseHotKey(LPCWSTR lpszText, UINT& nKey, UINT& nModifier);
