/*
 * Helpers for narrow text in the ANSI code page: case changes, searching and replacing, URL
 * escaping, trimming, code page conversion, number parsing and formatting, and splitting.
 * Case-insensitive operations run on a lowered copy, whose bytes keep their positions because
 * ConvertCase changes bytes in place and never adds or removes any. Byte-level helpers step over
 * the trail byte of each double-byte character through IsAnsiLeadByte. Parsing and formatting go
 * through string streams, and splitting fills a StringList.
 */
#include "util/StringUtil.h"

#include <array>
#include <climits>
#include <sstream>
#include <string_view>

namespace {

// Characters the URL encoder always escapes, in the order the encoder has always listed them.
constexpr std::string_view kUrlReserved = "+<>#@\"&%$:,;?={}|^~[]'`\\ \n\t\r";
// Guards the list against a character being dropped or added by mistake.
static_assert(kUrlReserved.size() == 28, "the reserved set has 28 characters");

// Built at compile time; bytes from 0x80 up are not in the table, and UrlEncode escapes them
// before ever looking it up.
constexpr std::array<bool, 128> MakeReservedTable()
{
    std::array<bool, 128> table{};
    for (char c : kUrlReserved)
        table[static_cast<unsigned char>(c)] = true;
    return table;
}
constexpr std::array<bool, 128> kUrlReservedTable = MakeReservedTable();

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Converts ASCII letters only and steps over the byte after a lead byte: in CP936 that trail byte
// can be 0x41-0x5A or 0x61-0x7A, and changing it turns one character into another.
std::string ConvertCase(const std::string& text, char (*convert)(char))
{
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i)
    {
        // A lead byte in the last position only moves i past the end, which ends the loop without
        // reading beyond the text.
        if (IsAnsiLeadByte(out[i]))
            ++i;
        else
            out[i] = convert(out[i]);
    }
    return out;
}

std::string ZeroPadded(const std::string& digits, int width)
{
    if (width <= 0 || digits.size() >= static_cast<size_t>(width))
        return digits;
    // For example "42" with width 5 becomes "00042"; a width of 0, or one not wider than the
    // digits, leaves them as they are.
    return std::string(static_cast<size_t>(width) - digits.size(), '0') + digits;
}

template <typename T>
std::string StreamText(T value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

template <typename Manip>
int StreamInt(const std::string& text, Manip base)
{
    // Extraction stores 0 when nothing can be read and the int limit when the number overflows.
    std::istringstream in(text);
    int value = 0;
    in >> base >> value;
    return value;
}

}  // namespace

bool IsAnsiLeadByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Bytes below 0x80 are answered without calling the system, since they are never lead bytes.
    return byte >= 0x80 && IsDBCSLeadByteEx(CP_ACP, byte);
}

std::string StrToUpper(const std::string& text)
{
    return ConvertCase(text, AsciiUpper);
}

std::string StrToLower(const std::string& text)
{
    return ConvertCase(text, AsciiLower);
}

bool StrContains(const std::string& text, const std::string& part, bool caseSensitive)
{
    if (caseSensitive)
        return text.find(part) != std::string::npos;
    return StrToLower(text).find(StrToLower(part)) != std::string::npos;
}

bool StrContains(const std::string& text, char part, bool caseSensitive)
{
    if (caseSensitive)
        return text.find(part) != std::string::npos;
    // A single char cannot be a whole double-byte character; a byte from 0x80 up is compared as it
    // is.
    return StrToLower(text).find(AsciiLower(part)) != std::string::npos;
}

void StrReplaceAll(std::string& text, const std::string& from, const std::string& to, bool caseSensitive)
{
    if (from.empty())
        return;
    // Without case sensitivity occurrences are found on a lower-case copy; its bytes stand at the
    // same positions as the text's.
    const std::string haystack = caseSensitive ? text : StrToLower(text);
    const std::string needle = caseSensitive ? from : StrToLower(from);
    // Without a match the function returns before building anything, and the text is left
    // untouched.
    size_t pos = haystack.find(needle);
    if (pos == std::string::npos)
        return;
    std::string out;
    size_t done = 0;
    // Each search starts at done, just past the previous match, so inserted text is never
    // searched: replacing "a" with "aa" in "aXa" gives "aaXaa".
    for (; pos != std::string::npos; pos = haystack.find(needle, done))
    {
        out.append(text, done, pos - done);
        out += to;
        // from.size() equals the needle's size because lowering keeps the length, so done stays
        // aligned between haystack and text.
        done = pos + from.size();
    }
    // Copies whatever follows the last match.
    out.append(text, done, std::string::npos);
    text.swap(out);
}

void StrReplaceFirst(std::string& text, size_t start, size_t length, const std::string& from, const std::string& to,
                     bool caseSensitive)
{
    if (from.empty() || start > text.size())
        return;
    const std::string haystack = caseSensitive ? text : StrToLower(text);
    const size_t pos = haystack.find(caseSensitive ? from : StrToLower(from), start);
    // Compared as a distance from start so that a length of npos cannot wrap around.
    if (pos == std::string::npos || pos + from.size() - start > length)
        return;
    text.replace(pos, from.size(), to);
}

void StrRemoveAll(std::string& text, const std::string& part)
{
    StrReplaceAll(text, part, std::string(), true);
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    // Any other character counts as 0.
    return 0;
}

std::string UrlDecode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A '%' needs two more characters after it; "a%4" at the end of the text is copied as it
        // stands.
        if (text[i] == '%' && i + 2 < text.size())
        {
            // "%41" gives 4*16+1 = 65.
            out += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            i += 2;
        }
        else
        {
            out += text[i];
        }
    }
    return out;
}

std::string UrlEncode(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char c : text)
    {
        const auto byte = static_cast<unsigned char>(c);
        // Every byte from 0x80 up is escaped, so each byte of a double-byte character gets its own
        // escape: 0xB0 becomes "%B0".
        if (byte < 0x80 && !kUrlReservedTable[byte])
        {
            out += c;
        }
        else
        {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::string StrTrim(const std::string& text)
{
    static const char kBlanks[] = " \t";
    // Only spaces and tabs count as blanks; text made only of them becomes empty.
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

std::string WideToAnsi(const std::wstring& text)
{
    // The Windows calls take the length as an int, so longer text is refused and returns empty
    // rather than being cut off.
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return std::string();
    const int length = static_cast<int>(text.size());
    // The first call, with no buffer, returns only the size needed; the second call must write
    // exactly that many bytes, or the result is empty.
    const int needed = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return std::string();
    std::string out(static_cast<size_t>(needed), '\0');
    if (WideCharToMultiByte(CP_ACP, 0, text.data(), length, &out[0], needed, nullptr, nullptr) != needed)
        return std::string();
    return out;
}

std::wstring AnsiToWide(const std::string& text)
{
    if (text.empty() || text.size() > static_cast<size_t>(INT_MAX))
        return std::wstring();
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    if (needed <= 0)
        return std::wstring();
    std::wstring out(static_cast<size_t>(needed), L'\0');
    if (MultiByteToWideChar(CP_ACP, 0, text.data(), length, &out[0], needed) != needed)
        return std::wstring();
    // A leading U+FEFF that comes from the converted text is dropped.
    if (out[0] == 0xFEFF)
        out.erase(0, 1);
    return out;
}

int StrToInt(const std::string& text)
{
    return StreamInt(text, std::dec);
}

int HexStrToInt(const std::string& text)
{
    return StreamInt(text, std::hex);
}

bool StrToBool(const std::string& text)
{
    // Lowered first, so "TRUE" and "Yes" count as true; any other text, including empty text, is
    // false.
    const std::string lower = StrToLower(text);
    return lower == "true" || lower == "yes" || lower == "1";
}

std::string IntToPaddedString(int value, int width)
{
    if (value >= 0)
        return ZeroPadded(std::to_string(value), width);
    // The magnitude is taken in unsigned arithmetic: -INT_MIN does not fit an int.
    const unsigned magnitude = 0u - static_cast<unsigned>(value);
    // The sign takes one place of the width: -42 with width 5 gives "-" + "0042" = "-0042".
    return "-" + ZeroPadded(std::to_string(magnitude), width - 1);
}

std::string ValueToString(bool value) { return StreamText(value); }
std::string ValueToString(int value) { return StreamText(value); }
std::string ValueToString(unsigned value) { return StreamText(value); }
std::string ValueToString(long value) { return StreamText(value); }
std::string ValueToString(unsigned long value) { return StreamText(value); }
std::string ValueToString(int64_t value) { return StreamText(value); }
std::string ValueToString(uint64_t value) { return StreamText(value); }
std::string ValueToString(double value) { return StreamText(value); }

void StrSplit(const std::string& text, const std::string& delimiters, StringList& out)
{
    out.Clear();
    // Leading delimiters are skipped; empty text, or text made only of delimiters, leaves out
    // empty.
    size_t begin = text.find_first_not_of(delimiters);
    while (begin != std::string::npos)
    {
        const size_t end = text.find_first_of(delimiters, begin);
        out.Add(text.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        // After the last token begin becomes npos, which ends the loop; runs of delimiters are
        // skipped together, so no empty tokens appear.
        begin = end == std::string::npos ? end : text.find_first_not_of(delimiters, end);
    }
}

StringList StrSplit(const std::string& text, const std::string& delimiters)
{
    StringList out;
    StrSplit(text, delimiters, out);
    return out;
}
