// Tables of the narrow-string utilities. Narrow literals are CP936 bytes at run time; the CP936
// characters that matter are spelled as bytes: 乤 = 81 61, 丄 = 81 41, 你 = C4 E3.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "util/StringUtil.h"

namespace {

const std::string kZha = "\x81"
                         "a";  // 乤: trail byte is ASCII 'a'
const std::string kShang = "\x81"
                           "A";      // 丄: trail byte is ASCII 'A'
const std::string kNi = "\xC4\xE3";  // 你

// Every table here relies on the narrow literals being CP936 bytes. If this check fails, the byte
// constants and the spelled characters no longer agree.
TEST(StringUtil, ExecutionCharsetIsCp936)
{
    EXPECT_EQ(std::string("乤"), kZha);
    EXPECT_EQ(std::string("丄"), kShang);
    EXPECT_EQ(std::string("你"), kNi);
}

// Only ASCII letters change case. After a lead byte, the next byte is stepped over, so a trail
// byte that reads as a letter is left alone. 0x80 counts as a single byte, so the letter after it
// still converts. A lead byte at the end has nothing to step over.
TEST(StringUtil, CaseConversionTouchesAsciiLettersOnly)
{
    struct Case
    {
        std::string text, upper, lower;
    };
    const std::vector<Case> cases = {
        {"abcXYZ09-_", "ABCXYZ09-_", "abcxyz09-_"},
        {"", "", ""},
        {"a" + kNi + "z", "A" + kNi + "Z", "a" + kNi + "z"},
        // The trail byte of a double-byte character stays: 乤 must not become 丄 nor the reverse.
        {kZha, kZha, kZha},
        {kShang, kShang, kShang},
        {"x" + kZha + "y" + kShang, "X" + kZha + "Y" + kShang, "x" + kZha + "y" + kShang},
        // 0x80 is a single-byte character in CP936, so the letter after it converts.
        {"\x80"
         "a",
         "\x80"
         "A",
         "\x80"
         "a"},
        // A lead byte at the very end has no trail byte to skip.
        {"a\x81", "A\x81", "a\x81"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToUpper(c.text), c.upper);
        EXPECT_EQ(StrToLower(c.text), c.lower);
    }
}

// An empty part is found in any text, but no part is found in empty text. Case folding changes
// only bytes outside double-byte characters. That is why "x"+乤 matches "X"+乤 (only the x folds),
// while 丄 never matches 乤.
TEST(StringUtil, StrContains)
{
    struct Case
    {
        std::string text, part;
        bool caseSensitive, expected;
    };
    const std::vector<Case> cases = {
        {"Hello World", "World", true, true},
        {"Hello World", "world", true, false},
        {"Hello World", "wORLD", false, true},
        {"Hello", "Help", false, false},
        {"abc", "", true, true},
        {"", "a", false, false},
        // Compared in lower case, 丄 and 乤 would both read 81 61.
        {kShang, kZha, false, false},
        {"x" + kZha, "X" + kZha, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text + " / " + c.part);
        EXPECT_EQ(StrContains(c.text, c.part, c.caseSensitive), c.expected);
    }

    struct CharCase
    {
        std::string text;
        char part;
        bool caseSensitive, expected;
    };
    const std::vector<CharCase> charCases = {
        {"Hello", 'h', true, false},
        {"Hello", 'h', false, true},
        {"Hello", 'O', false, true},
        {"Hello", 'z', false, false},
        {"", 'a', true, false},
    };
    for (const CharCase& c : charCases)
    {
        SCOPED_TRACE(c.text + " / " + c.part);
        EXPECT_EQ(StrContains(c.text, c.part, c.caseSensitive), c.expected);
    }
}

// Replacement works in place, and the search resumes after each inserted text. "aaa" with a to aa
// makes three replacements and gives six a's. An empty search text changes nothing in either mode.
// A case-insensitive match inserts the replacement as given. 丄+"a" (81 41 61) contains no 乤,
// because the 41 is a trail byte and is not folded.
TEST(StringUtil, StrReplaceAll)
{
    struct Case
    {
        std::string text, from, to;
        bool caseSensitive;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a.b.c", ".", "::", true, "a::b::c"},
        {"xyz", "q", "r", true, "xyz"},
        {"", "a", "b", true, ""},
        // The search goes on after the inserted text, so growing replacements end.
        {"aaa", "a", "aa", true, "aaaaaa"},
        {"abab", "ab", "abab", true, "abababab"},
        {"abc", "", "x", true, "abc"},
        {"abc", "", "x", false, "abc"},
        {"Hello hello HELLO", "hello", "bye", true, "Hello bye HELLO"},
        {"Hello hello HELLO", "hello", "Bye", false, "Bye Bye Bye"},
        {"ABAB", "ab", "x", false, "xx"},
        {"aXbx", "X", "", false, "ab"},
        {kShang + "a", kZha, "-", false, kShang + "a"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text + " / " + c.from + " -> " + c.to);
        std::string text = c.text;
        StrReplaceAll(text, c.from, c.to, c.caseSensitive);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(StringUtil, StrReplaceFirst)
{
    const size_t npos = std::string::npos;
    struct Case
    {
        std::string text;
        size_t start, length;
        std::string from, to;
        bool caseSensitive;
        std::string expected;
    };
    // Only a match that lies wholly inside start to start + length counts, and npos means to the
    // end. The second "one" spans 8 to 11, so a window from 1 with length 9 ends at 10 and misses
    // it, while length 10 reaches it. A start at or past the end, npos included, changes nothing.
    const std::vector<Case> cases = {
        {"one two one", 0, npos, "one", "1", true, "1 two one"},
        {"one two one", 1, npos, "one", "1", true, "one two 1"},
        // The second "one" ends at 11: inside start + length only when length reaches 10.
        {"one two one", 1, 9, "one", "1", true, "one two one"},
        {"one two one", 1, 10, "one", "1", true, "one two 1"},
        {"one two one", 0, 0, "one", "1", true, "one two one"},
        {"abc", 3, npos, "a", "x", true, "abc"},
        {"abc", 10, npos, "a", "x", true, "abc"},
        {"abc", npos, npos, "c", "x", true, "abc"},
        {"abc", 0, npos, "", "x", true, "abc"},
        {"abc", 0, npos, "zz", "x", true, "abc"},
        {"One one", 0, npos, "ONE", "1", true, "One one"},
        {"One one", 0, npos, "ONE", "1", false, "1 one"},
        {"One one", 1, npos, "ONE", "1", false, "One 1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text + " / start " + std::to_string(c.start) + " / length " + std::to_string(c.length));
        std::string text = c.text;
        StrReplaceFirst(text, c.start, c.length, c.from, c.to, c.caseSensitive);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(StringUtil, StrRemoveAll)
{
    struct Case
    {
        std::string text, part, expected;
    };
    // Removal is case-sensitive and runs left to right without overlaps, so "----" loses two "--"
    // matches and becomes empty.
    const std::vector<Case> cases = {
        {"a-b--c-", "-", "abc"},
        {"abc", "", "abc"},
        {"aAa", "a", "A"},
        {"----", "--", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text + " / " + c.part);
        std::string text = c.text;
        StrRemoveAll(text, c.part);
        EXPECT_EQ(text, c.expected);
    }
}

TEST(StringUtil, UrlDecode)
{
    struct Case
    {
        std::string text, expected;
    };
    // Only percent sequences decode, and '+' stays as it is. A percent sign with fewer than two
    // characters after it is kept literally. A non-hexadecimal character counts as 0, so "%4z"
    // gives 4 * 16 + 0 = 64, which is '@'.
    const std::vector<Case> cases = {
        {"", ""},
        {"a%20b", "a b"},
        {"a+b", "a+b"},
        {"%41%4a%4A", "AJJ"},
        {"%C4%E3", kNi},
        {"%", "%"},
        {"%4", "%4"},
        {"x%", "x%"},
        // A character that is not a hexadecimal digit counts as 0; the byte 0 stays in the text.
        {"%zz", std::string(1, '\0')},
        {"a%zzb", std::string("a\0b", 3)},
        {"%4z", "@"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UrlDecode(c.text), c.expected);
    }
}

TEST(StringUtil, UrlEncode)
{
    struct Case
    {
        std::string text, expected;
    };
    // Letters, digits, -_./!*() and the control byte 01 pass through unchanged. Everything listed
    // in the last case becomes a percent sequence with upper-case hex digits, a space included (as
    // %20, not '+'). Every case must also round-trip through UrlDecode.
    const std::vector<Case> cases = {
        {"", ""},
        {"abcXYZ019", "abcXYZ019"},
        {"-_./!*()", "-_./!*()"},
        {"a b", "a%20b"},
        // Bytes of 0x80 and above are read unsigned: C4, not FFFFFFC4.
        {kNi, "%C4%E3"},
        {"\x80\xFF", "%80%FF"},
        {"\x01", "\x01"},
        {"+<>#@\"&%$:,;?={}|^~[]'`\\ \n\t\r",
         "%2B%3C%3E%23%40%22%26%25%24%3A%2C%3B%3F%3D%7B%7D%7C%5E%7E%5B%5D%27%60%5C%20%0A%09%0D"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UrlEncode(c.text), c.expected);
        EXPECT_EQ(UrlDecode(UrlEncode(c.text)), c.text);
    }
}

TEST(StringUtil, HexDigitValue)
{
    struct Case
    {
        char c;
        int expected;
    };
    // Any non-hexadecimal character gives 0, including the neighbours of the digit and letter
    // ranges and a byte above 7F. Such a character therefore cannot be told apart from '0'.
    const std::vector<Case> cases = {
        {'0', 0},
        {'9', 9},
        {'A', 10},
        {'F', 15},
        {'a', 10},
        {'f', 15},
        {'G', 0},
        {'g', 0},
        {'/', 0},
        {':', 0},
        {'@', 0},
        {'`', 0},
        {' ', 0},
        {'\xC4', 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(1, c.c));
        EXPECT_EQ(HexDigitValue(c.c), c.expected);
    }
}

TEST(StringUtil, StrTrim)
{
    struct Case
    {
        std::string text, expected;
    };
    // Only spaces and tabs are trimmed, from both ends; newline and carriage return stay.
    const std::vector<Case> cases = {
        {" \t a \t", "a"},
        {"", ""},
        {" \t \t", ""},
        {"a b", "a b"},
        {"  " + kNi + " ", kNi},
        {"\na\r", "\na\r"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrTrim(c.text), c.expected);
    }
}

TEST(StringUtil, CodePageConversions)
{
    struct Case
    {
        std::wstring wide;
        std::string ansi;
    };
    // The embedded zero case shows that conversion uses the string's length, not a terminator, in
    // both directions.
    const std::vector<Case> roundTrips = {
        {L"", ""},
        {L"abc", "abc"},
        {L"体检 ok", "体检 ok"},
        {std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : roundTrips)
    {
        SCOPED_TRACE(c.ansi);
        EXPECT_EQ(WideToAnsi(c.wide), c.ansi);
        EXPECT_EQ(AnsiToWide(c.ansi), c.wide);
    }

    // Characters CP936 cannot hold, a lone surrogate included, become the default character.
    EXPECT_EQ(WideToAnsi(L"a\xD800"
                         L"b"),
              "a?b");
    EXPECT_EQ(WideToAnsi(L"\x0E01"), "?");
    // A lead byte without its trail byte must not take the text before it along.
    const std::wstring cut = AnsiToWide("a\x81");
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(cut[0], L'a');
    EXPECT_LE(cut.size(), 2u);
}

TEST(StringUtil, StrToIntAndHexStrToInt)
{
    struct Case
    {
        std::string text;
        int decimal, hex;
    };
    // StrToInt accepts leading spaces and a sign and stops at the first non-digit, so "12abc"
    // gives 12. Text with no digits gives 0, and overflow clamps to INT_MAX or INT_MIN.
    // HexStrToInt also accepts a 0x prefix. "7fffffff" is exactly INT_MAX, while "100000000" is 2
    // to the 32nd and clamps to INT_MAX.
    const std::vector<Case> cases = {
        {"42", 42, 0x42},
        {"-17", -17, -0x17},
        {"+5", 5, 5},
        {"  8", 8, 8},
        {"12abc", 12, 0x12abc},
        {"ff", 0, 255},
        {"0x1A", 0, 26},
        {"abc", 0, 0xabc},
        {"zz", 0, 0},
        {"", 0, 0},
        {"99999999999", INT_MAX, INT_MAX},
        {"-99999999999", INT_MIN, INT_MIN},
        {"7fffffff", 7, INT_MAX},
        {"100000000", 100000000, INT_MAX},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToInt(c.text), c.decimal);
        EXPECT_EQ(HexStrToInt(c.text), c.hex);
    }
}

TEST(StringUtil, StrToBool)
{
    struct Case
    {
        std::string text;
        bool expected;
    };
    // Only true, yes (in any case) and 1 give true. Everything else gives false, including "on",
    // "2" and "yes" with a trailing space.
    const std::vector<Case> cases = {
        {"true", true},
        {"TRUE", true},
        {"Yes", true},
        {"1", true},
        {"", false},
        {"0", false},
        {"false", false},
        {"no", false},
        {"on", false},
        {"yes ", false},
        {"2", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToBool(c.text), c.expected);
    }
}

TEST(StringUtil, IntToPaddedString)
{
    struct Case
    {
        int value, width;
        std::string expected;
    };
    // The width counts the minus sign, so -5 at width 3 is "-" plus two digits, "-05". A width at
    // or below the digit count, or a negative one, leaves the number as it is. INT_MIN at width 12
    // is the sign followed by 11 characters.
    const std::vector<Case> cases = {
        {5, 3, "005"},
        {123, 2, "123"},
        {0, 0, "0"},
        {0, 3, "000"},
        {7, -2, "7"},
        {-5, 3, "-05"},
        {-5, 0, "-5"},
        {-5, -4, "-5"},
        {INT_MAX, 12, "002147483647"},
        {INT_MIN, 12, "-02147483648"},
        {INT_MIN, 0, "-2147483648"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.value) + " / " + std::to_string(c.width));
        EXPECT_EQ(IntToPaddedString(c.value, c.width), c.expected);
    }
}

TEST(StringUtil, ValueToStringWritesAsADefaultStream)
{
    struct Case
    {
        std::string text, expected;
    };
    // Output matches a default std::ostream: bool as 1 or 0 and six significant digits for
    // doubles. Exponent form appears once the exponent reaches 6 or drops below -4, so 1234567.0
    // becomes 1.23457e+06.
    const std::vector<Case> cases = {
        {ValueToString(true), "1"},
        {ValueToString(false), "0"},
        {ValueToString(-5L), "-5"},
        {ValueToString(4294967295UL), "4294967295"},
        {ValueToString(INT64_MIN), "-9223372036854775808"},
        {ValueToString(UINT64_MAX), "18446744073709551615"},
        {ValueToString(42), "42"},
        {ValueToString(1e20), "1e+20"},
        {ValueToString(3.14159265), "3.14159"},
        {ValueToString(0.5), "0.5"},
        {ValueToString(100.0), "100"},
        {ValueToString(1234567.0), "1.23457e+06"},
        {ValueToString(-0.000012345), "-1.2345e-05"},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].text, cases[i].expected);
    }
}

TEST(StringUtil, StrSplit)
{
    struct Case
    {
        std::string text, delimiters;
        std::vector<std::string> expected;
    };
    // Every character in the delimiter set splits, and empty pieces are dropped. An empty
    // delimiter set returns the whole text as one piece, and empty text yields no pieces. The
    // filling form must replace the stale entry, not add to it.
    const std::vector<Case> cases = {
        {",a,,b,", ",", {"a", "b"}},
        {"a b\tc", " \t", {"a", "b", "c"}},
        {"abc", ",", {"abc"}},
        {"abc", "", {"abc"}},
        {"", ",", {}},
        {"", "", {}},
        {",,,", ",", {}},
        {kNi + "|" + kZha, "|", {kNi, kZha}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text + " / " + c.delimiters);
        const StringList returned = StrSplit(c.text, c.delimiters);
        EXPECT_EQ(std::vector<std::string>(returned.begin(), returned.end()), c.expected);

        StringList filled;
        filled.Add("stale");
        StrSplit(c.text, c.delimiters, filled);
        EXPECT_EQ(std::vector<std::string>(filled.begin(), filled.end()), c.expected);
    }
}

}  // namespace
