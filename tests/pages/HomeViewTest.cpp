// What the home page shows for a record at a time: view, score text and place, sentence.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "face/source/HomeResultView.h"

namespace {

// A fixed "now", so each age turns into an exact check time.
const INT64 kNow = 1700000000;  // 2023-11-14
// The value that marks a count the reader never filled; the record gives the question view, as the
// last row of the table shows.
const INT32 kUnread = HomeResultView::kUnreadCount;

struct ViewCase
{
    const char* name;
    INT32 pending, time, score, found, unhandled;  // time 0 below means "now - age"
    INT64 age;
    bool scoreView;
    const wchar_t* scoreText;
    const wchar_t* pos;
    const wchar_t* sentence;
};

std::ostream& operator<<(std::ostream& os, const ViewCase& c) { return os << c.name; }

class HomeView : public ::testing::TestWithParam<ViewCase>
{
};

TEST_P(HomeView, ShowsTheRecord)
{
    const ViewCase& c = GetParam();
    // A nonzero c.time is stored as given; 0 means kNow minus age.
    CheckupResultRecord record = {c.pending, c.time ? c.time : static_cast<INT32>(kNow - c.age), c.score, c.found,
                                  c.unhandled, 0};
    HomeResultView view = HomeResultView::Compute(record, kNow);
    ASSERT_EQ(view.bScore, c.scoreView);
    if (!c.scoreView)
        return;
    EXPECT_STREQ(view.strScore.GetString(), c.scoreText);
    EXPECT_STREQ(view.strScorePos.GetString(), c.pos);
    EXPECT_STREQ(view.strSentence.GetString(), c.sentence);
}

// The score's left edge moves left as it gains digits: 120 for one digit, 100 for two, 80 for
// three.
const wchar_t kOne[] = L"120,190,280,245";
const wchar_t kTwo[] = L"100,190,280,245";
const wchar_t kThree[] = L"80,190,280,245";

// Age is shown in its largest whole unit, rounded down: 90061 s is 1 day, 3660 s is 1 hour, 2h59m
// is 2 hours, and 59 s or a future time reads as "just now". Scores 101 and -1 are held to 100 and
// 0, and their place follows the held text.
INSTANTIATE_TEST_SUITE_P(
    Table, HomeView,
    ::testing::Values(
        ViewCase{"score7_day", 0, 0, 7, 5, 2, 90061, true, L"7", kOne, L"上次体检时间是1天前，共发现5个问题，还有2个问题未处理"},
        ViewCase{"score42_hour", 0, 0, 42, 5, 2, 3660, true, L"42", kTwo,
                 L"上次体检时间是1小时前，共发现5个问题，还有2个问题未处理"},
        ViewCase{"score100_minute", 0, 0, 100, 5, 2, 61, true, L"100", kThree,
                 L"上次体检时间是1分钟前，共发现5个问题，还有2个问题未处理"},
        ViewCase{"two_hours_59_minutes", 0, 0, 85, 5, 2, 2 * 3600 + 59 * 60, true, L"85", kTwo,
                 L"上次体检时间是2小时前，共发现5个问题，还有2个问题未处理"},
        // Above 100 and below 0 are held to the range, text and place alike.
        ViewCase{"score101_just_now", 0, 0, 101, 5, 2, 59, true, L"100", kThree,
                 L"您的电脑刚刚体检完，共发现5个问题，还有2个问题未处理"},
        ViewCase{"score_minus1_future", 0, 0, -1, 5, 2, -3600, true, L"0", kOne,
                 L"您的电脑刚刚体检完，共发现5个问题，还有2个问题未处理"},
        ViewCase{"counts_below_zero", 0, 0, 50, -3, -3, 61, true, L"50", kTwo,
                 L"上次体检时间是1分钟前，共发现0个问题，还有0个问题未处理"},
        ViewCase{"more_left_than_found", 0, 0, 50, 3, 5, 61, true, L"50", kTwo,
                 L"上次体检时间是1分钟前，共发现3个问题，还有3个问题未处理"},
        ViewCase{"pending", 1, 0, 85, 5, 2, 61, false},
        ViewCase{"time_zero", 0, -1, 85, 5, 2, 0, false},
        ViewCase{"time_2024_as_a_date", 0, 2024, 85, 5, 2, 0, false},
        ViewCase{"time_just_before_2000", 0, HomeResultView::kEarliestCheckTime - 1, 85, 5, 2, 0, false},
        ViewCase{"reader_stopped_early", 0, 0, 85, 5, kUnread, 61, false}),
    [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

// "time_zero" stands for a stored 0: the table's 0 means "now - age", so it passes -1, also before
// 2000; the boundary itself is a score view.
TEST(HomeView, FirstSecondOf2000IsAScore)
{
    // The earliest allowed time itself gives a score view; a stored 0 does not.
    CheckupResultRecord record = {0, HomeResultView::kEarliestCheckTime, 60, 1, 1, 0};
    EXPECT_TRUE(HomeResultView::Compute(record, kNow).bScore);
    record.lastCheckTime = 0;
    EXPECT_FALSE(HomeResultView::Compute(record, kNow).bScore);
}

TEST(HomeView, ReaderStartsFromAPendingRecord)
{
    // The reader's starting record is pending and has a zero time, so a file that fills nothing
    // gives the question view.
    CheckupResultRecord record = HomeResultView::InitialRecord();
    EXPECT_EQ(record.firstCheckPending, 1);
    EXPECT_EQ(record.lastCheckTime, 0);
    EXPECT_EQ(record.score, 0);
    EXPECT_EQ(record.problemCount, 0);
    EXPECT_EQ(record.unhandledCount, INT32_MIN);
    EXPECT_EQ(record.supportQQ, 0);
}

}  // namespace
