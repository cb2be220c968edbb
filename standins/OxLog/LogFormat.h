// printf-style formatting for log lines, independent of the C runtime's locale: "%S" (and "%ls",
// "%ws") arguments are converted with the ANSI code page, which the runtime cannot do while its
// locale is still "C". Each conversion is handed to the runtime one at a time.
#pragma once

#include <cstdarg>
#include <string>

namespace oxlog {

std::string FormatMessageText(const char* format, va_list args);

}  // namespace oxlog
