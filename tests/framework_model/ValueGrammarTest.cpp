/*
 * Tests the parsers of framework/ValueGrammar.h through parameter tables: positions, colours,
 * integers, booleans and hot keys. ParsePosItem reads one position item. ParsePosList collects the
 * items into a PosList. ApplyPosList lays that list out against a parent rectangle, and
 * ResolveMenuAnchor turns it into a point inside a control. Each table also pins down how empty,
 * malformed, overflowing or surplus input is handled.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "framework/ValueGrammar.h"

namespace {

// The magnitude a position item holds for any number that overflows: both 1e999 and -1e999 read as
// this value.
const float kMaxPos = 2147483520.0f;

struct PosItemCase
{
    const wchar_t* text;
    // As the cases show, this is 0 for a plain number, 1 after a leading '|' and 2 after a leading
    // '%'.
    int kind;
    // Set by a leading '-'; the number itself is stored as a positive value, so "-5" gives 5 with
    // this flag at 1.
    int farEdge;
    float value;
    const wchar_t* rest;  // null: no further item
};

class ParsePosItemTest : public ::testing::TestWithParam<PosItemCase>
{};

TEST_P(ParsePosItemTest, ReadsOneItem)
{
    const PosItemCase& c = GetParam();
    PosItem item;
    // The returned pointer is the text after the item's comma, or null when no comma follows.
    // "-1e999," therefore gives an empty string rather than null.
    LPCWSTR rest = ParsePosItem(c.text, item);
    EXPECT_EQ(item.nKind, c.kind);
    EXPECT_EQ(item.bFarEdge, c.farEdge);
    EXPECT_FLOAT_EQ(item.fValue, c.value);
    if (c.rest)
        EXPECT_STREQ(rest, c.rest);
    else
        EXPECT_EQ(rest, nullptr);
}

// A number stops at its first non-numeric character, and the rest of the item up to the comma is
// dropped ("12abc,3" gives 12, then "3"). A bad value reads as 0 but still keeps its flags and its
// rest: "--5" is a far edge of 0, and "nan,1" still leaves "1".
INSTANTIATE_TEST_SUITE_P(
    Items, ParsePosItemTest,
    ::testing::Values(PosItemCase{L"  %25,-5", 2, 0, 25.0f, L"-5"},
                      PosItemCase{L"-5", 0, 1, 5.0f, nullptr},
                      PosItemCase{L"|-10", 1, 1, 10.0f, nullptr},
                      PosItemCase{L"%150", 2, 0, 150.0f, nullptr},
                      PosItemCase{L"1.5e2,x", 0, 0, 150.0f, L"x"},
                      PosItemCase{L"12abc,3", 0, 0, 12.0f, L"3"},
                      PosItemCase{L".5", 0, 0, 0.5f, nullptr},
                      PosItemCase{L"5.", 0, 0, 5.0f, nullptr},
                      PosItemCase{L"7e", 0, 0, 7.0f, nullptr},
                      PosItemCase{L"", 0, 0, 0.0f, nullptr},
                      // Bad values: no second sign, no inf, nan or hex; only U+0020 is skipped.
                      PosItemCase{L"--5", 0, 1, 0.0f, nullptr},
                      PosItemCase{L"+5", 0, 0, 0.0f, nullptr},
                      PosItemCase{L"inf", 0, 0, 0.0f, nullptr},
                      PosItemCase{L"nan,1", 0, 0, 0.0f, L"1"},
                      PosItemCase{L"0x10", 0, 0, 0.0f, nullptr},
                      PosItemCase{L"\t5", 0, 0, 0.0f, nullptr},
                      PosItemCase{L"|-", 1, 1, 0.0f, nullptr},
                      PosItemCase{L"1e999", 0, 0, kMaxPos, nullptr},
                      PosItemCase{L"-1e999,", 0, 1, kMaxPos, L""}));

struct ApplyCase
{
    const wchar_t* pos;
    RECT parent;
    int width;
    int height;
    BOOL applied;
    RECT expected;  // the rectangle starts as (1, 2, 3, 4)
};

class ApplyPosListTest : public ::testing::TestWithParam<ApplyCase>
{};

TEST_P(ApplyPosListTest, LaysOutAgainstTheParent)
{
    const ApplyCase& c = GetParam();
    PosList list;
    ParsePosList(c.pos, list);
    RECT rc = {1, 2, 3, 4};
    // Only the FALSE cases leave rc at its starting (1, 2, 3, 4); a TRUE result rewrites all four
    // edges.
    EXPECT_EQ(ApplyPosList(list, c.parent, c.width, c.height, rc), c.applied);
    EXPECT_EQ(rc.left, c.expected.left);
    EXPECT_EQ(rc.top, c.expected.top);
    EXPECT_EQ(rc.right, c.expected.right);
    EXPECT_EQ(rc.bottom, c.expected.bottom);
}

// Worked case "|-50,10" with a 400x300 parent and a 100x20 size: '|' measures from the centre, so
// left = 200 - 50 = 150 and right = 150 + 100 = 250, while top = 10 and bottom = 30. For
// "|0,|-5,|5,-1" with 101x51, the centres truncate to 50 and 25, giving 50, 20, 55, and 51 - 1 =
// 50 for the bottom. "%33.3" of 99 truncates 32.97 to 32. Percentages past 100 stop at the
// parent's right edge ("%150" gives 110), and a '-' before '%' changes nothing. Lists of one or
// three items are refused.
INSTANTIATE_TEST_SUITE_P(
    Positions, ApplyPosListTest,
    ::testing::Values(ApplyCase{L"0,0,-0,-0", {10, 20, 110, 220}, 0, 0, TRUE, {10, 20, 110, 220}},
                      ApplyCase{L"%150,0", {10, 20, 110, 220}, 0, 0, TRUE, {110, 20, 110, 20}},
                      ApplyCase{L"|-10,0", {0, 0, 100, 100}, 20, 0, TRUE, {40, 0, 60, 0}},
                      ApplyCase{L"|-50,10", {0, 0, 400, 300}, 100, 20, TRUE, {150, 10, 250, 30}},
                      ApplyCase{L"%50,0,-0,-0", {0, 0, 200, 100}, 0, 0, TRUE, {100, 0, 200, 100}},
                      ApplyCase{L"%-50,0,-0,-0", {0, 0, 200, 100}, 0, 0, TRUE, {100, 0, 200, 100}},
                      ApplyCase{L"|0,|-5,|5,-1", {0, 0, 101, 51}, 0, 0, TRUE, {50, 20, 55, 50}},
                      ApplyCase{L"%33.3,0,-0,-0", {0, 0, 99, 10}, 0, 0, TRUE, {32, 0, 99, 10}},
                      ApplyCase{L"1,2,3", {0, 0, 100, 100}, 5, 5, FALSE, {1, 2, 3, 4}},
                      ApplyCase{L"7", {0, 0, 100, 100}, 5, 5, FALSE, {1, 2, 3, 4}},
                      ApplyCase{L"", {0, 0, 100, 100}, 5, 5, FALSE, {1, 2, 3, 4}},
                      // 100 items: the first four count.
                      ApplyCase{L"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,"
                                L"31,32,33,34,35,36,37,38,39,40,41,42,43,44,45,46,47,48,49,50,51,52,53,54,55,56,57,58,"
                                L"59,60,61,62,63,64,65,66,67,68,69,70,71,72,73,74,75,76,77,78,79,80,81,82,83,84,85,86,"
                                L"87,88,89,90,91,92,93,94,95,96,97,98,99,100",
                                {0, 0, 100, 100},
                                0,
                                0,
                                TRUE,
                                {1, 2, 3, 4}},
                      // Huge numbers clamp to the int32 range instead of overflowing.
                      ApplyCase{L"1e999,0", {0, 0, 100, 100}, 500, 0, TRUE, {2147483520, 0, INT_MAX, 0}},
                      ApplyCase{L"-1e999,0,-0,-0", {-2000, 0, -1000, 100}, 0, 0, TRUE, {INT_MIN, 0, -1000, 100}},
                      ApplyCase{L"%1e999,0,-0,-0", {0, 0, 100, 100}, 0, 0, TRUE, {100, 0, 100, 100}}));

struct AnchorCase
{
    const wchar_t* pos;
    POINT pt;
    BOOL shiftLeft;
    BOOL shiftUp;
};

class MenuAnchorTest : public ::testing::TestWithParam<AnchorCase>
{};

TEST_P(MenuAnchorTest, ResolvesInsideTheControl)
{
    const AnchorCase& c = GetParam();
    PosList list;
    ParsePosList(c.pos, list);
    // The control spans x 10 to 110 and y 10 to 30, so its centre x is 60 and its bottom is 30.
    RECT rc = {10, 10, 110, 30};
    MenuAnchor anchor = ResolveMenuAnchor(list, rc);
    EXPECT_EQ(anchor.pt.x, c.pt.x);
    EXPECT_EQ(anchor.pt.y, c.pt.y);
    EXPECT_EQ(anchor.bShiftLeft, c.shiftLeft);
    EXPECT_EQ(anchor.bShiftUp, c.shiftUp);
}

// With no list, or with only one item, the anchor is the centre-bottom point (60, 30). "5,-0"
// gives x = 10 + 5 = 15 and y = 30 - 0 = 30. For "|0,2,-9,9", x is the centre 60 and y = 10 + 2 =
// 12. Only the four-item cases set a shift flag.
INSTANTIATE_TEST_SUITE_P(Anchors, MenuAnchorTest,
                         ::testing::Values(AnchorCase{L"", {60, 30}, FALSE, FALSE},
                                           AnchorCase{L"5", {60, 30}, FALSE, FALSE},
                                           AnchorCase{L"5,-0", {15, 30}, FALSE, FALSE},
                                           AnchorCase{L"|0,2,-9,9", {60, 12}, TRUE, FALSE},
                                           AnchorCase{L"0,0,-0,-0", {10, 10}, TRUE, TRUE}));

struct ColorCase
{
    const wchar_t* text;
    Gdiplus::ARGB expected;
};

class ParseColorTest : public ::testing::TestWithParam<ColorCase>
{};

TEST_P(ParseColorTest, ReadsArgb)
{
    // 0x12345678 is returned unchanged for empty text, which shows that ParseColor falls back to
    // its second argument.
    EXPECT_EQ(ParseColor(GetParam().text, 0x12345678u), GetParam().expected) << GetParam().text;
}

// Four items put alpha first; any item past the fourth is dropped ("1,2,3,4,5" gives 0x01020304),
// and empty items read as 0. Hex text is read pair by pair from its first character: "#FF8000"
// pairs as "#F", "F8", "00", where the bad first pair gives 0, and a missing pair gives 0 too
// ("FFFF"). A decimal item keeps its low byte: 300 - 256 = 44 = 0x2C.
INSTANTIATE_TEST_SUITE_P(
    Colours, ParseColorTest,
    ::testing::Values(ColorCase{L"", 0x12345678u},
                      ColorCase{L"255,0,0", 0xFFFF0000u},
                      ColorCase{L"128,255,0,0", 0x80FF0000u},  // alpha first
                      ColorCase{L"FF8000", 0xFFFF8000u},
                      ColorCase{L"ff8000", 0xFFFF8000u},
                      ColorCase{L"#FF8000", 0xFF00F800u},  // read pair by pair from the '#'
                      ColorCase{L"FFFF", 0xFFFFFF00u},
                      ColorCase{L"300,0,0", 0xFF2C0000u},
                      ColorCase{L"12,34", 0xFF0C0000u},    // two items stay as written
                      ColorCase{L"0,0,255", 0xFF0000FFu},  // the third item is the rest of the text
                      ColorCase{L"10,20,30", 0xFF0A141Eu},
                      ColorCase{L" 10, 20, 30", 0xFF0A141Eu},
                      ColorCase{L"1,2,3,", 0xFF010203u},
                      ColorCase{L"1,2,3,4,5", 0x01020304u},
                      ColorCase{L",,,", 0xFF000000u},
                      ColorCase{L"999999999999,0,0", 0xFFFF0000u},
                      ColorCase{L"#", 0xFF000000u},
                      ColorCase{L"GG0000", 0xFF000000u}));

TEST(ParseHexColorRef, GivesGdiByteOrder)
{
    // RGB puts red in the low byte, so "FF8000" gives 0x000080FF here, where ParseColor gives
    // 0xFFFF8000.
    EXPECT_EQ(ParseHexColorRef(L"FF8000"), RGB(255, 128, 0));
    EXPECT_EQ(ParseHexColorRef(L"0000"), RGB(0, 0, 0));
}

TEST(ParseHexDigits, StopsAtTheEndAndFailsOnOtherCharacters)
{
    // The second argument is how many digits to read at most. Reading stops early at the end of
    // the text ("A" gives 10), while any non-hex digit within reach makes the whole result 0.
    EXPECT_EQ(ParseHexDigits(L"fF", 2), 255);
    EXPECT_EQ(ParseHexDigits(L"A", 2), 10);
    EXPECT_EQ(ParseHexDigits(L"1G", 2), 0);
    EXPECT_EQ(ParseHexDigits(L"123456", 4), 0x1234);
    EXPECT_EQ(ParseHexDigits(nullptr, 2), 0);
}

struct IntCase
{
    const wchar_t* text;
    int value;
    BOOL boolean;
};

class IntAndBoolTest : public ::testing::TestWithParam<IntCase>
{};

TEST_P(IntAndBoolTest, ReadsIntegersAndBooleans)
{
    EXPECT_EQ(ParseDecimalInt(GetParam().text), GetParam().value) << GetParam().text;
    EXPECT_EQ(ParseBoolValue(GetParam().text), GetParam().boolean) << GetParam().text;
}

// ParseDecimalInt skips leading spaces, accepts '+', stops at the first non-digit and clamps to
// the int range. ParseBoolValue is TRUE only for the exact lowercase "true" or for text whose
// integer is positive, so "-1", "0", "TRUE" and "true " are all FALSE.
INSTANTIATE_TEST_SUITE_P(Values, IntAndBoolTest,
                         ::testing::Values(IntCase{L"1", 1, TRUE}, IntCase{L"true", 0, TRUE},
                                           IntCase{L"TRUE", 0, FALSE}, IntCase{L"true ", 0, FALSE},
                                           IntCase{L"0", 0, FALSE}, IntCase{L"-1", -1, FALSE},
                                           IntCase{L"  2", 2, TRUE}, IntCase{L"+5", 5, TRUE},
                                           IntCase{L"2abc", 2, TRUE}, IntCase{L"yes", 0, FALSE},
                                           IntCase{L"", 0, FALSE}, IntCase{L"99999999999", INT_MAX, TRUE},
                                           IntCase{L"-99999999999", INT_MIN, FALSE}));

struct HotKeyCase
{
    const wchar_t* text;
    UINT key;
    UINT modifier;
};

class ParseHotKeyTest : public ::testing::TestWithParam<HotKeyCase>
{};

TEST_P(ParseHotKeyTest, ReadsModifierAndKey)
{
    // Both outputs start at 99, so every case, including those expecting 0, shows that both are
    // written.
    UINT key = 99, modifier = 99;
    ParseHotKey(GetParam().text, key, modifier);
    EXPECT_EQ(key, GetParam().key) << GetParam().text;
    EXPECT_EQ(modifier, GetParam().modifier) << GetParam().text;
}

// Expected values are Windows virtual-key codes: 0x11 Ctrl, 0x12 Alt, 0x10 Shift, 116 F5, 123 F12,
// 27 Esc, 13 Enter, 9 Tab. Single letters are upper-cased. "WIN" sets no modifier, and an
// unreadable key gives 0 even when a modifier was read ("ctrl+中").
INSTANTIATE_TEST_SUITE_P(
    HotKeys, ParseHotKeyTest,
    ::testing::Values(HotKeyCase{L"ctrl+f5", 116, 0x11}, HotKeyCase{L"alt+x", 'X', 0x12},
                      HotKeyCase{L" shift + tab ", 9, 0x10}, HotKeyCase{L"9", '9', 0},
                      HotKeyCase{L"Z", 'Z', 0}, HotKeyCase{L"a", 'A', 0}, HotKeyCase{L"+A", 'A', 0},
                      HotKeyCase{L"esc", 27, 0}, HotKeyCase{L"F12", 123, 0}, HotKeyCase{L"return", 13, 0},
                      HotKeyCase{L"WIN+Q", 'Q', 0},
                      HotKeyCase{L"CTRL+SHIFT+A", 'S', 0x11},  // one modifier only
                      HotKeyCase{L"CTRL+", 0, 0}, HotKeyCase{L"+", 0, 0}, HotKeyCase{L"", 0, 0},
                      HotKeyCase{L"中", 0, 0}, HotKeyCase{L"ctrl+中", 0, 0x11}, HotKeyCase{L"-", 0, 0}));

}  // namespace
