/*
 * Checks the string helpers of framework/StringConversions.h with gtest: FormatThousands is run
 * over a table of numbers, and the four code-page conversions are run both ways on one word and
 * then given empty input.
 */
#include <gtest/gtest.h>

#include "framework/StringConversions.h"

namespace {

struct ThousandsCase
{
    long long n;
    const wchar_t* text;
};

class FormatThousandsTest : public ::testing::TestWithParam<ThousandsCase>
{};

TEST_P(FormatThousandsTest, GroupsByThree)
{
    // s starts as "old", so a result that kept or appended to the earlier contents would fail the
    // comparison.
    CString s(L"old");
    EXPECT_EQ(FormatThousands(s, GetParam().n), CString(GetParam().text));
}

// The cases cover no comma below 1000, the first comma at exactly 1000, groups of zeros written as
// 000, and the largest long long.
INSTANTIATE_TEST_SUITE_P(Numbers, FormatThousandsTest,
                         ::testing::Values(ThousandsCase{0, L"0"}, ThousandsCase{5, L"5"},
                                           ThousandsCase{999, L"999"}, ThousandsCase{1000, L"1,000"},
                                           ThousandsCase{1001, L"1,001"}, ThousandsCase{1234567, L"1,234,567"},
                                           ThousandsCase{1000000, L"1,000,000"},
                                           ThousandsCase{9223372036854775807LL, L"9,223,372,036,854,775,807"}));

TEST(StringConversions, RoundTripChineseThroughBothCodePages)
{
    CString wide;
    ASSERT_TRUE(AnsiStringToWide("\xcc\xe5\xbc\xec", wide));  // 体检 in code page 936
    EXPECT_EQ(wide, CString(L"体检"));
    CStringA narrow;
    ASSERT_TRUE(WideStringToUtf8(L"体检", narrow));
    EXPECT_EQ(narrow, CStringA("\xe4\xbd\x93\xe6\xa3\x80"));
    ASSERT_TRUE(Utf8StringToWide(narrow, wide));
    EXPECT_EQ(wide, CString(L"体检"));
    ASSERT_TRUE(WideStringToAnsi(L"体检", narrow));
    EXPECT_EQ(narrow, CStringA("\xcc\xe5\xbc\xec"));
}

TEST(StringConversions, EmptyInputClearsTheOutput)
{
    CString wide(L"x");
    EXPECT_TRUE(AnsiStringToWide("", wide));
    EXPECT_TRUE(wide.IsEmpty());
    wide = L"x";
    // A null pointer counts as empty input just as "" does: the call succeeds and the output loses
    // its earlier "x".
    EXPECT_TRUE(Utf8StringToWide(nullptr, wide));
    EXPECT_TRUE(wide.IsEmpty());
    CStringA narrow("x");
    EXPECT_TRUE(WideStringToUtf8(L"", narrow));
    EXPECT_TRUE(narrow.IsEmpty());
}

}  // namespace
