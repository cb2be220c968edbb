// Dotted version texts of the patch list: file versions "a.b.c.d" (each part 0-65535) and OS
// bounds "major.minor[.build]".
#pragma once

#include <windows.h>

class VersionText
{
public:
    struct Os
    {
        DWORD part[3] = {0, 0, 0};
        int count = 0;  // parts given: a bound compares only these
    };

    static bool ParseFour(const wchar_t* text, ULONGLONG* out);
    static bool ParseOs(const wchar_t* text, Os* out);
    // -1, 0, 1 comparing `actual` (all three parts) with `bound` over the bound's parts.
    static int CompareOs(const Os& actual, const Os& bound);
};
