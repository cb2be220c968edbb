// The check-up's figures without a window: deductions, the floor, give-backs, the ring's progress,
// the result record, sizes, row names and the colours of a score.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "face/source/CheckupScore.h"
#include "face/source/CheckupTexts.h"

namespace {

// ---- deductions -------------------------------------------------------------------------------------

struct PerTenCase
{
    int nItems;
    int nExpectedScore;
};

// Each PerTenCase row runs OnePointPerTenItems once with a fresh score, so no counts carry over
// between rows.
class BootItemDeduction : public ::testing::TestWithParam<PerTenCase>
{};

// A boot item costs nothing alone; only each full ten costs a point. For 25 items, the two full
// tens cost 2 points (98) and the remaining 5 cost nothing.
TEST_P(BootItemDeduction, OnePointPerTenItems)
{
    CCheckupScore score;
    for (int i = 0; i < GetParam().nItems; ++i)
        score.OnBootItem();
    EXPECT_EQ(GetParam().nExpectedScore, score.Score());
}

// The rows sit on both sides of each step: 9 items leave the score at 100, and 10 items, the first
// full ten, give 99.
INSTANTIATE_TEST_SUITE_P(Table, BootItemDeduction,
                         ::testing::Values(PerTenCase{9, 100}, PerTenCase{10, 99}, PerTenCase{25, 98}));

// Missing patches are also counted per ten. Nineteen make one full ten plus nine left over, so
// only one point goes; the twentieth patch would take the second.
TEST(CheckupScoreTest, NineteenMissingPatchesCostOnePoint)
{
    CCheckupScore score;
    for (int i = 0; i < 19; ++i)
        score.OnMissingPatch();
    EXPECT_EQ(99, score.Score());
}

TEST(CheckupScoreTest, ResetStartsThePerTenCountersAgain)
{
    CCheckupScore score;
    for (int i = 0; i < 9; ++i)
    {
        score.OnBootItem();
        score.OnMissingPatch();
    }
    // Reset must clear both per-ten counts. If the nine of each carried over, the first item of
    // the new run would make ten and cost a point.
    score.Reset();
    // Nine more of each in the new run: nothing carried over reaches ten.
    for (int i = 0; i < 9; ++i)
    {
        score.OnBootItem();
        score.OnMissingPatch();
    }
    EXPECT_EQ(100, score.Score());
}

// Whether a junk item counts depends on its contents. It counts when its byte count or its file
// count is positive. A negative size with no files counts as nothing, but the same size with two
// files does count.
TEST(CheckupScoreTest, JunkCostsAPointOnlyWhenItHoldsSomething)
{
    struct Case
    {
        INT64 nBytes;
        INT64 nFiles;
        bool bCounted;
    };
    const std::vector<Case> cases = {{0, 0, false}, {1, 0, true}, {0, 1, true}, {-5, 0, false}, {-5, 2, true}};
    for (const Case& c : cases)
    {
        CCheckupScore score;
        // The streamed sizes name the failing row, since every row shares the same line.
        EXPECT_EQ(c.bCounted, score.OnJunkItem(c.nBytes, c.nFiles)) << c.nBytes << " " << c.nFiles;
        EXPECT_EQ(c.bCounted ? 99 : 100, score.Score());
        EXPECT_EQ(c.bCounted ? 1 : 0, score.Found());
    }
}

// 150 junk items would take 150 points. The score stops at 0, but Found still counts all 150, and
// a later Deduct finds nothing left to take.
TEST(CheckupScoreTest, TheScoreIsFlooredAtZero)
{
    CCheckupScore score;
    for (int i = 0; i < 150; ++i)
        score.OnJunkItem(4096, 1);
    EXPECT_EQ(0, score.Score());
    EXPECT_EQ(150, score.Found());
    score.Deduct(CheckupGroup::kSystem, 2);
    EXPECT_EQ(0, score.Score());
}

// 60 junk items take 60 points (100 to 40), and 25 missing patches take 2 more (to 38). Each
// group's Lost books only what the score really gave up, so the four groups add up to 100.
TEST(CheckupScoreTest, TheGroupsBookExactlyThePointsTheScoreLost)
{
    CCheckupScore score;
    for (int i = 0; i < 60; ++i)
        score.OnJunkItem(1, 1);
    for (int i = 0; i < 25; ++i)
        score.OnMissingPatch();
    // 38 left: the 40 points of these find only 38 to take, and the one after them none.
    for (int i = 0; i < 20; ++i)
        score.Deduct(CheckupGroup::kSystem, 2);
    score.Deduct(CheckupGroup::kAdvice);
    EXPECT_EQ(0, score.Score());
    // Junk is booked to kSpeed and missing patches to kLeak.
    EXPECT_EQ(60, score.Lost(CheckupGroup::kSpeed));
    EXPECT_EQ(2, score.Lost(CheckupGroup::kLeak));
    EXPECT_EQ(38, score.Lost(CheckupGroup::kSystem));
    EXPECT_EQ(0, score.Lost(CheckupGroup::kAdvice));
    // Reset clears the per-group ledger along with the score.
    score.Reset();
    EXPECT_EQ(0, score.Lost(CheckupGroup::kSpeed));
}

// Three junk items leave 97, and two give-backs raise it to 99. The third give-back is held at 99
// but still counts in Fixed. With 3 fixed of 3 found, RepairPercent is 100, and only then does
// FinishRepair lift the score to 100.
TEST(CheckupScoreTest, GiveBacksStopAt99AndOnlyAFullRepairReaches100)
{
    CCheckupScore score;
    score.OnJunkItem(1, 1);
    score.OnJunkItem(1, 1);
    score.OnJunkItem(1, 1);
    ASSERT_EQ(97, score.Score());
    score.GiveBack();
    score.GiveBack();
    EXPECT_EQ(99, score.Score());
    score.GiveBack();
    EXPECT_EQ(99, score.Score());
    EXPECT_EQ(3, score.Fixed());
    EXPECT_EQ(100, score.RepairPercent());
    score.FinishRepair();
    EXPECT_EQ(100, score.Score());
}

// With 1 of 2 fixed, RepairPercent is 50. FinishRepair then leaves the score at 99, because the
// repair was not complete.
TEST(CheckupScoreTest, AnUnfinishedRepairKeepsTheScore)
{
    CCheckupScore score;
    score.OnJunkItem(1, 1);
    score.OnJunkItem(1, 1);
    score.GiveBack();
    score.FinishRepair();
    EXPECT_EQ(99, score.Score());
    EXPECT_EQ(50, score.RepairPercent());
}

// With nothing found, the percent is 0 rather than a division by zero, even after a fix. Later, 2
// fixed against 1 found would be 200 and is clamped to 100.
TEST(CheckupScoreTest, RepairPercentStaysWithin0To100)
{
    CCheckupScore score;
    EXPECT_EQ(0, score.RepairPercent());
    score.GiveBack();  // more fixed than found (a repeated report would do this)
    EXPECT_EQ(0, score.RepairPercent());
    score.OnJunkItem(1, 1);
    score.GiveBack();
    EXPECT_EQ(100, score.RepairPercent());
}

// ---- progress -----------------------------------------------------------------------------------------

TEST(CheckupScoreTest, ProgressTable)
{
    struct Case
    {
        const char* pszWhat;
        int nActual;
        int nExpected;
    };
    // Each stage fills its own part of the ring: junk covers 0 to 10, boot 10 to 30 and leak 30 to
    // 50. Halfway through, the values are 5, 20 and 40. A count above the total, or a zero or
    // negative total, puts boot and leak at the end of their parts; junk 0 of 0 stays at 0.
    const std::vector<Case> cases = {
        {"junk 0 of 0", CCheckupScore::JunkProgress(0, 0), 0},
        {"junk 5 of 10", CCheckupScore::JunkProgress(5, 10), 5},
        {"junk 10 of 10", CCheckupScore::JunkProgress(10, 10), 10},
        {"boot 1 of 0", CCheckupScore::BootProgress(1, 0), 30},
        {"boot 5 of 10", CCheckupScore::BootProgress(5, 10), 20},
        {"boot 12 of 10", CCheckupScore::BootProgress(12, 10), 30},
        {"leak 0 of 0", CCheckupScore::LeakProgress(0, 0), 50},
        {"leak 5 of 10", CCheckupScore::LeakProgress(5, 10), 40},
        {"leak 10 of 10", CCheckupScore::LeakProgress(10, 10), 50},
        {"leak 7 of 3 (total below the count)", CCheckupScore::LeakProgress(7, 3), 50},
        {"leak 1 of -4", CCheckupScore::LeakProgress(1, -4), 50},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.nExpected, c.nActual) << c.pszWhat;
}

// ---- the result record --------------------------------------------------------------------------------

TEST(CheckupScoreTest, ResultRecordFill)
{
    struct Case
    {
        int nFound;
        int nFixed;
        const wchar_t* pszQQ;
        INT32 nScore;
        INT32 nUnhandled;
        INT32 nQQ;
    };
    // The unhandled count is found minus fixed, floored at 0: 0 found with 2 fixed gives 0.
    // supportQQ keeps only an all-digit text that fits INT32. "abc", the empty text and the
    // 11-digit value, which is above INT32's range, all give 0.
    const std::vector<Case> cases = {
        {1, 1, L"12345678", 99, 0, 12345678},
        {3, 1, L"abc", 98, 2, 0},
        {0, 2, L"", 100, 0, 0},
        {150, 0, L"99999999999", 0, 150, 0},
    };
    for (const Case& c : cases)
    {
        CCheckupScore score;
        for (int i = 0; i < c.nFound; ++i)
            score.OnJunkItem(1, 1);
        for (int i = 0; i < c.nFixed; ++i)
            score.GiveBack();
        // The time passes through unchanged into lastCheckTime, and firstCheckPending is 0 in
        // every row.
        CheckupResultRecord record = score.ResultRecord(1700000000, c.pszQQ);
        EXPECT_EQ(0, record.firstCheckPending);
        EXPECT_EQ(1700000000, record.lastCheckTime);
        EXPECT_EQ(c.nScore, record.score) << c.nFound;
        EXPECT_EQ(c.nFound, record.problemCount);
        EXPECT_EQ(c.nUnhandled, record.unhandledCount);
        EXPECT_EQ(c.nQQ, record.supportQQ);
    }
}

// ---- texts ---------------------------------------------------------------------------------------------

TEST(CheckupTextsTest, SizeTexts)
{
    struct Case
    {
        INT64 nBytes;
        const wchar_t* pszText;
    };
    // The MB unit starts at exactly 1048576 bytes, so one byte less shows as 1024.00KB. 5 GiB
    // stays in MB as 5120.00MB, because no larger unit is used. A zero or negative size shows
    // 0.00KB.
    const std::vector<Case> cases = {
        {1048576, L"1.00MB"},
        {1048575, L"1024.00KB"},
        {5LL * 1024 * 1024 * 1024, L"5120.00MB"},
        {0, L"0.00KB"},
        {-1, L"0.00KB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::wstring(c.pszText), std::wstring(CCheckupTexts::SizeText(c.nBytes).GetString())) << c.nBytes;
}

TEST(CheckupTextsTest, RowNamesReadBackSafely)
{
    struct Case
    {
        const wchar_t* pszName;
        CCheckupTexts::RowKind kind;
        int nNumber;
    };
    // The known prefix gives a row's kind, and the digits after it give its number. A tail with a
    // sign or a non-digit gives 0, and so does a value beyond 32 bits, rather than a truncated
    // one. An unknown prefix still yields its number, and a name shorter than any prefix is
    // kOther.
    const std::vector<Case> cases = {
        {L"dnql5", CCheckupTexts::RowKind::kJunk, 5},
        {L"gwld5", CCheckupTexts::RowKind::kLeak, 5},
        {L"kjjs12", CCheckupTexts::RowKind::kBoot, 12},
        {L"xtxf1", CCheckupTexts::RowKind::kSystem, 1},
        {L"yhjs7", CCheckupTexts::RowKind::kOptimise, 7},
        {L"zysd", CCheckupTexts::RowKind::kHomePage, 0},
        {L"gwld000", CCheckupTexts::RowKind::kLeak, 0},
        {L"gwld12x", CCheckupTexts::RowKind::kLeak, 0},
        {L"gwld-3", CCheckupTexts::RowKind::kLeak, 0},
        {L"gwld4294967297", CCheckupTexts::RowKind::kLeak, 0},
        {L"gwld99999999999999", CCheckupTexts::RowKind::kLeak, 0},
        {L"abcd5", CCheckupTexts::RowKind::kOther, 5},
        {L"dnq", CCheckupTexts::RowKind::kOther, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.kind, CCheckupTexts::KindOfName(c.pszName)) << std::wstring(c.pszName).size();
        EXPECT_EQ(c.nNumber, CCheckupTexts::RowNumber(c.pszName)) << c.nNumber;
    }
    // DoneTitle has no text for kOther and returns null, so callers must check it before use.
    EXPECT_EQ(nullptr, CCheckupTexts::DoneTitle(CCheckupTexts::RowKind::kOther));
    EXPECT_EQ(std::wstring(L"已修复"), CCheckupTexts::DoneTitle(CCheckupTexts::RowKind::kLeak));
    EXPECT_EQ(std::wstring(L"锁定"), CCheckupTexts::ActionTitle(CCheckupTexts::RowKind::kHomePage));
}

TEST(CheckupTextsTest, FieldTextStopsAtTheFieldEnd)
{
    // FieldText reads no more than the count it is given, so a full field with no NUL still gives
    // "abcd". When a NUL comes earlier, the text stops there.
    wchar_t field[4] = {L'a', L'b', L'c', L'd'};  // no NUL
    EXPECT_EQ(std::wstring(L"abcd"), std::wstring(CCheckupTexts::FieldText(field, 4).GetString()));
    wchar_t shortField[4] = {L'a', 0, L'c', 0};
    EXPECT_EQ(std::wstring(L"a"), std::wstring(CCheckupTexts::FieldText(shortField, 4).GetString()));
}

// ---- colour bands -------------------------------------------------------------------------------------

TEST(ScoreBandTest, Bands)
{
    struct Case
    {
        int nScore;
        ScoreBand::Kind kind;
        UINT32 upper;
        UINT32 lower;
    };
    // The bands are solid at 0 to 40, at 70 and at 100, and blended across 41 to 69 and 71 to 99.
    // Scores outside 0 to 100 give kNone with zero colours. In a blend, the upper colour's top
    // byte rises from 0x08 to 0xE8 while the lower one's falls from 0xF7 to 0x17, so the two
    // always sum to 0xFF.
    const std::vector<Case> cases = {
        {0, ScoreBand::Kind::kSolid, 0xFFFF0000, 0},
        {40, ScoreBand::Kind::kSolid, 0xFFFF0000, 0},
        {41, ScoreBand::Kind::kBlend, 0x08FFB800, 0xF7FF0000},
        {69, ScoreBand::Kind::kBlend, 0xE8FFB800, 0x17FF0000},
        {70, ScoreBand::Kind::kSolid, 0xFFFFB800, 0},
        {71, ScoreBand::Kind::kBlend, 0x0818C41E, 0xF7FFB800},
        {99, ScoreBand::Kind::kBlend, 0xE818C41E, 0x17FFB800},
        {100, ScoreBand::Kind::kSolid, 0xFF18C41E, 0},
        {101, ScoreBand::Kind::kNone, 0, 0},
        {-1, ScoreBand::Kind::kNone, 0, 0},
    };
    for (const Case& c : cases)
    {
        ScoreBand band = ScoreBand::Of(c.nScore);
        EXPECT_EQ(c.kind, band.kind) << c.nScore;
        EXPECT_EQ(c.upper, band.upper) << c.nScore;
        EXPECT_EQ(c.lower, band.lower) << c.nScore;
    }
    // The pale pair takes the same blend bytes as the main pair at 41, 0x08 and 0xF7.
    EXPECT_EQ(0x08FFFBEDu, ScoreBand::Of(41).paleUpper);
    EXPECT_EQ(0xF7FEF3F2u, ScoreBand::Of(41).paleLower);
}

}  // namespace
