// One thread and its bounded join: the work runs on a thread of its own, and a thread let go after
// a join that ran out still runs its own copy of the work to the end.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "Waits.h"
#include "platform/HandleOwners.h"
#include "platform/WorkerThread.h"

namespace {

TEST(WorkerThread, RunsTheWorkOnItsOwnThreadAndJoinsIt)
{
    std::atomic<DWORD> threadId{0};
    CWorkerThread thread;
    EXPECT_TRUE(thread.Wait(0));  // none held
    ASSERT_TRUE(thread.Start([&threadId] { threadId = ::GetCurrentThreadId(); }));
    EXPECT_TRUE(thread.Join(mt_test::kHangMs));
    EXPECT_FALSE(thread.HasThread());
    EXPECT_NE(threadId.load(), 0u);
    EXPECT_NE(threadId.load(), ::GetCurrentThreadId());
}

// The work holds its text by value; the owner and the starter's copy are gone before it reads it.
TEST(WorkerThread, AThreadLetGoPastItsBoundKeepsItsWork)
{
    CKernelHandle release(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    CKernelHandle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    auto seen = std::make_shared<std::string>();
    {
        auto text = std::make_unique<std::string>(std::string(64, 'x'));
        CWorkerThread thread;
        ASSERT_TRUE(thread.Start([hRelease = release.Get(), hDone = done.Get(), seen, copy = *text] {
            ::WaitForSingleObject(hRelease, mt_test::kHangMs);
            *seen = copy;
            ::SetEvent(hDone);
        }));
        EXPECT_FALSE(thread.Join(0));
        EXPECT_FALSE(thread.HasThread());
    }
    ::SetEvent(release.Get());
    ASSERT_EQ(::WaitForSingleObject(done.Get(), mt_test::kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(*seen, std::string(64, 'x'));
}

}  // namespace
