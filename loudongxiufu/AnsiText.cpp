/*
 * Converts wide text to the calling thread's ANSI code page, rejecting text that would need a
 * substitute character.
 */
#include "loudongxiufu/AnsiText.h"

bool ToAnsiExact(const wchar_t* text, CStringA& out)
{
    out.Empty();
    if (!text) return false;
    int len = lstrlenW(text);
    if (len == 0) return true;
    BOOL lossy = FALSE;
    // This first call only measures the output and reports whether any character lacks an exact
    // match.
    int n = WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, text, len, nullptr, 0, nullptr, &lossy);
    if (n <= 0 || lossy) return false;
    char* b = out.GetBufferSetLength(n);
    if (!b) return false;
    WideCharToMultiByte(CP_THREAD_ACP, WC_NO_BEST_FIT_CHARS, text, len, b, n, nullptr, &lossy);
    return !lossy;
}
