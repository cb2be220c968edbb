// printf-style formatting for log lines, independent of the C runtime's locale: "%S" (and "%ls",
// "%ws") arguments are converted with the ANSI code page, which the runtime cannot do while its
// locale is still "C". A conversion with flags, width or precision is handed to the runtime one at
// a time; the plain ones that nearly every line uses are appended directly.
#pragma once

#include <cstdarg>
#include <string>

namespace oxlog {

// Appends the formatted text to `out`.
void AppendMessageText(std::string& out, const char* format, va_list args);
// Appends `value` in decimal, padded with zeros to at least `minDigits` digits.
void AppendDecimal(std::string& out, unsigned long long value, int minDigits = 1);

}  // namespace oxlog
