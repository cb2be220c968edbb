// Narrow-string utilities. Texts are byte strings in the ANSI code page (936 on our target), so every
// byte is read as unsigned char and case rules touch ASCII letters only: a CP936 trail byte may equal
// an ASCII letter and must stay as it is.
#pragma once

#include <windows.h>
// shlwapi maps StrTrim and StrToInt to its own wide functions by macro. Taking the header in here
// first and dropping those two macros keeps our names the same in every file that sees this one.
#include <shlwapi.h>
#undef StrTrim
#undef StrToInt

#include <cstdint>
#include <string>

#include "util/StringList.h"

// Whether `c` starts a double-byte character in the system ANSI code page.
bool IsAnsiLeadByte(char c);

std::string StrToUpper(const std::string& text);
std::string StrToLower(const std::string& text);

bool StrContains(const std::string& text, const std::string& part, bool caseSensitive = true);
bool StrContains(const std::string& text, char part, bool caseSensitive = true);

// Replaces every occurrence left to right, going on after each inserted text (so "a" -> "aa"
// ends). An empty `from` leaves the text unchanged.
void StrReplaceAll(std::string& text, const std::string& from, const std::string& to, bool caseSensitive = true);
// Replaces the first occurrence at or after `start` if it ends within start + length.
void StrReplaceFirst(std::string& text, size_t start, size_t length, const std::string& from, const std::string& to,
                     bool caseSensitive = true);
void StrRemoveAll(std::string& text, const std::string& part);

std::string UrlDecode(const std::string& text);
std::string UrlEncode(const std::string& text);
int HexDigitValue(char c);

// Blanks and tabs removed from both ends.
std::string StrTrim(const std::string& text);

// Conversions with the system ANSI code page.
std::string WideToAnsi(const std::wstring& text);
std::wstring AnsiToWide(const std::string& text);

// A number read from the start of the text as a stream reads it: 0 when none can be read, the int
// limit when it does not fit.
int StrToInt(const std::string& text);
int HexStrToInt(const std::string& text);
bool StrToBool(const std::string& text);

// Decimal text zero-padded to `width` (a negative width counts as 0); a negative value is "-"
// followed by its magnitude padded to width - 1.
std::string IntToPaddedString(int value, int width);

// The value as a default-formatted output stream writes it (bool as "1"/"0", double with six
// significant digits). int and unsigned are here only so that plain literals pick an overload.
std::string ValueToString(bool value);
std::string ValueToString(int value);
std::string ValueToString(unsigned value);
std::string ValueToString(long value);
std::string ValueToString(unsigned long value);
std::string ValueToString(int64_t value);
std::string ValueToString(uint64_t value);
std::string ValueToString(double value);

// Tokens separated by any of the delimiter characters; no empty tokens.
void StrSplit(const std::string& text, const std::string& delimiters, StringList& out);
StringList StrSplit(const std::string& text, const std::string& delimiters);
