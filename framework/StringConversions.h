#pragma once
// Conversions between narrow (ANSI code page or UTF-8) and wide strings, and thousands grouping.
#include <windows.h>
#include "platform/String.h"

// Non-negative n with ',' between groups of three: 1234567 -> "1,234,567".
CString& FormatThousands(CString& strOut, long long n);

// An empty input clears the output and gives TRUE; a failed conversion gives FALSE and leaves the
// output unchanged. Input up to its terminating zero.
BOOL AnsiStringToWide(const char* pszText, CString& strOut);
BOOL Utf8StringToWide(const char* pszText, CString& strOut);
BOOL WideStringToAnsi(LPCWSTR lpszText, CStringA& strOut);
BOOL WideStringToUtf8(LPCWSTR lpszText, CStringA& strOut);
