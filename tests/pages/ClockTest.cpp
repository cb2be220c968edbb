// Run with TZ=Asia/Shanghai: the check-up's writer and the home page use one clock, so a result
// written now reads "just now" eight hours east of UTC; the C runtime's UTC seconds would read as
// eight hours old.
#include <gtest/gtest.h>

#include <ctime>

#include "PagesFixture.h"
#include "shell/Common.h"
#include "face/source/LocalClock.h"

using namespace mt_pages;

namespace {

TEST(ShanghaiClock, ResultWrittenNowReadsJustNow)
{
    // The run's time zone really is eight hours east of UTC.
    ASSERT_NEAR(static_cast<double>(CLocalClock::Now() - static_cast<INT64>(time(nullptr))), 28800.0, 2.0);

    ProgramFolder folder;
    CheckupResultRecord record = {0, static_cast<INT32>(CLocalClock::Now()), 90, 4, 1, 800058317};
    ASSERT_EQ(WriteCheckupResult(record), 1);
    MainWindow main(false);
    EXPECT_EQ(main.Title(L"shuoming"), L"您的电脑刚刚体检完，共发现4个问题，还有1个问题未处理");

    // The page reads the result again when its file shows a later write.
    WaitPastWriteTime(folder.File(L"Config.xml"));
    record.lastCheckTime = static_cast<INT32>(time(nullptr));
    ASSERT_EQ(WriteCheckupResult(record), 1);
    main.VisitHome();
    EXPECT_EQ(main.Title(L"shuoming"), L"上次体检时间是8小时前，共发现4个问题，还有1个问题未处理");
}

}  // namespace
