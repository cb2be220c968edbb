// The run engine's watch over the task scheduler's store, on which its count of tasks relies: armed
// whole, quiet while nothing changes, and firing when a task is made or removed in a task folder.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "PrefixFixtures.h"
#include "Waits.h"
#include "standins/MVOptimize/ChangeWatch.h"
#include "standins/MVOptimize/TaskSource.h"
#include "youhuajiashu/ComScope.h"

namespace {

TEST(TaskStoreWatch, FiresWhenATaskIsMadeOrRemovedInATaskFolder)
{
    ComScope com{COINIT_MULTITHREADED};
    // Holds the test folder while the other task comes and goes: the changes below are of a file
    // inside a folder of the store, not of the store's own names.
    TaskSeed holder(L"EngTestWatchHolder", ExecTaskXml(L"C:\\t d\\b.setup.exe", L"/hold"));
    ASSERT_TRUE(holder.ok);
    std::unique_ptr<TaskSeed> task;
    struct Case
    {
        const char* change;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"task made", [&] {
             task.reset(new TaskSeed(L"EngTestWatched", ExecTaskXml(L"C:\\t d\\b.setup.exe", L"/w")));
         }},
        {"task removed", [&] {
             task.reset();
         }},
    };
    mvopt::TaskSource source;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        mvopt::ChangeWatch watch;
        source.Watch(watch);
        ASSERT_TRUE(watch.Complete());
        EXPECT_FALSE(watch.Fired());
        c.make();
        // The scheduler's service writes the store; the platform may tell of it a little later.
        EXPECT_TRUE(mt_test::WaitUntil([&] { return watch.Fired(); }));
    }
}

}  // namespace
