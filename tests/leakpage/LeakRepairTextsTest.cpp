// The vulnerability page's texts and figures, as tables of inputs and the exact text a user reads.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "face/source/LeakRepairTexts.h"

namespace {

std::wstring W(const CString& s) { return std::wstring(s.GetString(), s.GetLength()); }

// One megabyte in bytes (1024 × 1024), the size at which the size texts change unit.
constexpr INT64 kMb = 1048576;

TEST(LeakRepairTexts, ListFollowsTheNativeArchitecture)
{
    struct Case
    {
        WORD wArch;
        const wchar_t* pszList;
    };
    // Only AMD64 and IA64 expect the X64 list here; ARM, ARM64 and unknown all expect the X86
    // list. The trailing numbers give each constant's value, since a failure prints the raw WORD.
    const Case cases[] = {
        {PROCESSOR_ARCHITECTURE_AMD64, L"REVizi_X64.xml"},  // 9
        {PROCESSOR_ARCHITECTURE_IA64, L"REVizi_X64.xml"},   // 6
        {PROCESSOR_ARCHITECTURE_INTEL, L"REVizi_X86.xml"},  // 0
        {PROCESSOR_ARCHITECTURE_ARM, L"REVizi_X86.xml"},
        {12 /* ARM64 */, L"REVizi_X86.xml"},
        {PROCESSOR_ARCHITECTURE_UNKNOWN, L"REVizi_X86.xml"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(CLeakRepairTexts::ListFileForArchitecture(c.wArch), c.pszList) << c.wArch;
    // This test runs in the 64-bit prefix.
    EXPECT_STREQ(CLeakRepairTexts::ListFileForThisMachine(), L"REVizi_X64.xml");
}

// One row of the KB table: the raw KB field, the raw title field, and the whole text expected from
// them.
struct KbCase
{
    const wchar_t* pszKb;
    const wchar_t* pszTitle;
    const wchar_t* pszText;
};

class KbTextTest : public ::testing::TestWithParam<KbCase>
{
};

TEST_P(KbTextTest, CutAfter32Characters)
{
    const KbCase& c = GetParam();
    // Zero-filled buffers whose sizes are passed as the field lengths, so the nul after each
    // copied case ends its field well inside it.
    WCHAR kb[128] = {};
    WCHAR title[256] = {};
    wcscpy(kb, c.pszKb);
    wcscpy(title, c.pszTitle);
    EXPECT_EQ(W(CLeakRepairTexts::KbText(kb, 128, title, 256)), c.pszText);
}

// The cut counts the prefix too: the last case is "KB" + 8 digits + "-" = 11, plus 20 letters =
// 31, so the high surrogate would be the 32nd character and the cut stops before the pair, at 31.
INSTANTIATE_TEST_SUITE_P(
    Lengths, KbTextTest,
    ::testing::Values(
        // "KB" + 7 + "-" + 22 = 32: whole.
        KbCase{L"4012212", L"系统内核权限提升漏洞安全更新远程桌面服务远程", L"KB4012212-系统内核权限提升漏洞安全更新远程桌面服务远程"},
        // 33: the first 32 and "...".
        KbCase{L"4012212", L"系统内核权限提升漏洞安全更新远程桌面服务远程桌", L"KB4012212-系统内核权限提升漏洞安全更新远程桌面服务远程..."},
        KbCase{L"1", L"短", L"KB1-短"},
        KbCase{L"", L"", L"KB-"},
        // A pair of surrogates across the cut is not split.
        KbCase{L"12345678", L"abcdefghijklmnopqrst\xD83D\xDE00z", L"KB12345678-abcdefghijklmnopqrst..."}));

// The fields sit in a struct so the memory after kb holds non-nul X characters; any read past the
// 4 given characters would put an X in the text.
TEST(LeakRepairTexts, FieldsWithoutTheirNulAreReadToTheirEnd)
{
    // An engine that fills a field to its last character: the text ends there, nothing after it is read.
    struct
    {
        WCHAR kb[4];
        WCHAR guard[4];
    } record = {{L'1', L'2', L'3', L'4'}, {L'X', L'X', L'X', 0}};
    EXPECT_EQ(W(CLeakRepairTexts::FieldText(record.kb, 4)), L"1234");
    EXPECT_EQ(W(CLeakRepairTexts::KbText(record.kb, 4, record.kb, 4)), L"KB1234-1234");
    // A null field reads as empty text instead of being dereferenced.
    EXPECT_EQ(W(CLeakRepairTexts::FieldText(nullptr, 4)), L"");
}

// The switch is at exactly one megabyte: kMb - 1 bytes stay in KB as 1024.00KB, and 1536 bytes
// give 1536 / 1024 = 1.50KB.
TEST(LeakRepairTexts, SizesChangeUnitAtOneMegabyte)
{
    struct Case
    {
        INT64 nBytes;
        const wchar_t* pszText;
    };
    const Case cases[] = {
        {kMb, L"1.00MB"},
        {kMb - 1, L"1024.00KB"},
        {0, L"0.00KB"},
        {1536, L"1.50KB"},
        {300 * 1024, L"300.00KB"},
        {5LL * 1024 * kMb, L"5120.00MB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(W(CLeakRepairTexts::SizeText(c.nBytes)), c.pszText) << c.nBytes;
}

TEST(LeakRepairTexts, RowStatusByHandledState)
{
    struct Case
    {
        int nHandled;
        int nPercent;
        const wchar_t* pszText;
        UINT32 clr;
    };
    // The percent shows only while downloading (handled 1); the failed row has a colour of its
    // own, neither grey nor green.
    const Case cases[] = {
        {0, 40, L"未修复", CLeakRepairTexts::kGrey},
        {1, 0, L"下载0%", CLeakRepairTexts::kGreen},
        {1, 50, L"下载50%", CLeakRepairTexts::kGreen},
        {2, 100, L"正在安装", CLeakRepairTexts::kGreen},
        {3, 0, L"已修复", CLeakRepairTexts::kGreen},
        {CLeakRepairTexts::kRowFailed, 100, L"修复失败", 0xFFFF0000},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(W(CLeakRepairTexts::RowStatusText(c.nHandled, c.nPercent)), c.pszText) << c.nHandled;
        EXPECT_EQ(CLeakRepairTexts::RowStatusColor(c.nHandled), c.clr) << c.nHandled;
    }
    // Pins the two named colours' values, so a change to either fails here as well as in the
    // table.
    EXPECT_EQ(CLeakRepairTexts::kGrey, 0xFFC0C0C0u);
    EXPECT_EQ(CLeakRepairTexts::kGreen, 0xFF00CC00u);
    EXPECT_EQ(W(CLeakRepairTexts::GroupCountText(7)), L"7个");
}

struct StatusCase
{
    const char* pszCase;
    LeakStatusFigures figures;
    const wchar_t* pszTip;
    const wchar_t* pszResult;
};

// Baseline figures: 3 selected of 1.5 MB, 2 high-risk of 2 MB, a repair of 3 with 1 downloaded and
// none installed. nState picks the texts: 0 scanning, 1 scanned, 2 repairing, 3 ended.
LeakStatusFigures Figures(int nState)
{
    LeakStatusFigures f;
    f.nState = nState;
    f.strCurrentName = L"远程桌面服务补丁";
    f.nHighRiskCount = 2;
    f.nSelectedCount = 3;
    f.nSelectedSize = 3 * kMb / 2;
    f.nHighRiskSize = 2 * kMb;
    f.nRepairTotal = 3;
    f.nDownloadedCount = 1;
    f.nInstalledCount = 0;
    return f;
}

// An ended repair (state 3) with the given installed and failed counts; the tip and result are
// read from these two alone.
LeakStatusFigures Ended(int nInstalled, int nFailed)
{
    LeakStatusFigures f = Figures(3);
    f.nInstalledCount = nInstalled;
    f.nFailedCount = nFailed;
    return f;
}

// Overrides the two sizes that choose the selection's unit and the flag that turns state 2's
// downloading text into the installing one.
LeakStatusFigures With(LeakStatusFigures f, INT64 nSelectedSize, INT64 nHighRiskSize, bool bAllDownloaded = false)
{
    f.nSelectedSize = nSelectedSize;
    f.nHighRiskSize = nHighRiskSize;
    f.bAllDownloaded = bAllDownloaded;
    return f;
}

class StatusTextTest : public ::testing::TestWithParam<StatusCase>
{
};

TEST_P(StatusTextTest, TipAndResult)
{
    const StatusCase& c = GetParam();
    EXPECT_EQ(W(CLeakRepairTexts::TipText(c.figures)), c.pszTip) << c.pszCase;
    EXPECT_EQ(W(CLeakRepairTexts::ResultText(c.figures)), c.pszResult) << c.pszCase;
}

// Unit rule traced: 300 × 1024 = 307200 bytes over 1048576 is 0.29 MB, used because 2 MB of high
// risk were found; with kMb - 1 of high risk the same bytes read as 300.00KB.
INSTANTIATE_TEST_SUITE_P(
    States, StatusTextTest,
    ::testing::Values(
        StatusCase{"scanning", Figures(0), L"漏洞修复", L"正在扫描系统漏洞：远程桌面服务补丁"},
        StatusCase{"scanned MB", Figures(1), L"发现2个高危漏洞，请立即修复", L"共选择3个补丁，共需下载1.50MB"},
        // The unit follows the high-risk size found: 2 MB of them unticked, 300 KB of optional ticked.
        StatusCase{"scanned unit rule", With(Figures(1), 300 * 1024, 2 * kMb), L"发现2个高危漏洞，请立即修复",
                   L"共选择3个补丁，共需下载0.29MB"},
        StatusCase{"scanned KB", With(Figures(1), 300 * 1024, kMb - 1), L"发现2个高危漏洞，请立即修复",
                   L"共选择3个补丁，共需下载300.00KB"},
        StatusCase{"downloading", Figures(2), L"漏洞修复", L"正在下载第1个补丁（共3个）"},
        // While the first patch installs, the installing text counts it as patch 0.
        StatusCase{"installing", With(Figures(2), 0, 0, true), L"漏洞修复",
                   L"安装所需的3个漏洞全部下载完成，正在安装第0个补丁…"},
        StatusCase{"repaired", Ended(3, 0), L" 修复完成，共帮您修复了3个漏洞", L"如需补丁马上生效，请立即重启电脑"},
        // Failures read as the check-up's repair does.
        StatusCase{"one failed", Ended(2, 1), L"修复结束，还有1个问题未处理", L"已修复2项，1项修复失败"},
        StatusCase{"all failed", Ended(0, 3), L"修复结束，还有3个问题未处理", L"已修复0项，3项修复失败"}));

// Percent multiplies in 64 bits: 50 MB × 100 is about 5.2 billion, past 32 bits. A whole of 0
// gives 0 rather than dividing, and 1/3 truncates to 33.
TEST(LeakRepairTexts, PercentIsTakenIn64Bits)
{
    struct Case
    {
        UINT64 nPart;
        UINT64 nWhole;
        int nPercent;
    };
    const Case cases[] = {
        // 50 MB of 100 MB: done × 100 wraps in 32 bits.
        {50 * kMb, 100 * kMb, 50},
        {3ull * 1024 * kMb, 4ull * 1024 * kMb, 75},
        {41 * kMb, 41 * kMb, 100},
        {1, 3, 33},
        {5, 0, 0},
        {0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLeakRepairTexts::Percent(c.nPart, c.nWhole), c.nPercent) << c.nPart << "/" << c.nWhole;
}

}  // namespace
