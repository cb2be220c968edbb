// Text routines of the system-repair engine: conversions between the ANSI code page, UTF-8 and
// UTF-16, the fixed record fields, and URL escaping. A text that cannot be converted yields "".
#pragma once

#include <windows.h>
#include <cstddef>
#include <string>
#include <string_view>

std::string WideToAnsi(std::wstring_view text);
std::wstring AnsiToWide(std::string_view text);
std::string AnsiToUtf8(std::string_view text);
std::string Utf8ToAnsi(std::string_view text);
std::string WideToCodePage(std::wstring_view text, UINT codePage);
// Paths reach the attribute tests unchanged.
inline const std::wstring& PassWide(const std::wstring& text) { return text; }

// Only when every character has its own ANSI form (no best fit, no default character): a name
// that would come back as another name must not be used to find or delete a file.
bool WideToAnsiExact(std::wstring_view text, std::string& ansi);

// The same conversions through a 512-character stack buffer, the heap beyond it.
std::string WideToAnsiBuffered(const wchar_t* text);
std::wstring AnsiToWideBuffered(const char* text);

// Character by character with the C library's case mapping.
std::string ToLowerText(std::string text);
std::string ToUpperText(std::string text);
std::wstring ToLowerText(std::wstring text);
std::wstring ToUpperText(std::wstring text);

// Letters and digits stay; every other byte becomes "%XX" (upper-case hexadecimal).
std::string EscapeUrl(std::string_view text);

// Fills one fixed text field: at most size - 1 UTF-16 units, never half of a surrogate pair,
// always terminated. TRUE when the whole text fitted.
bool CopyToField(wchar_t* field, std::size_t size, std::wstring_view text);

template <std::size_t N>
bool FillField(wchar_t (&field)[N], std::wstring_view text)
{
    return CopyToField(field, N, text);
}
