// The framework's teardown with a task on its way to the first dialog: the task thread is stopped
// first and its wait takes the task's hand-over, so the teardown ends, and the task ran exactly once.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "Waits.h"
#include "WindowsFixture.h"
#include "framework/DlgBase.h"
#include "platform/HandleOwners.h"

using namespace mt_windows;

namespace {

// Ends the test program when a teardown hangs (it would otherwise wait for the test's time limit).
class Watchdog
{
public:
    explicit Watchdog(DWORD dwLimitMs) : m_done(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        m_thread = std::thread([this, dwLimitMs] {
            if (WaitForSingleObject(m_done.Get(), dwLimitMs) == WAIT_TIMEOUT)
            {
                std::fprintf(stderr, "teardown did not end within %lu ms\n", dwLimitMs);
                std::fflush(stderr);
                ExitProcess(3);
            }
        });
    }
    ~Watchdog()
    {
        SetEvent(m_done.Get());
        m_thread.join();
    }

private:
    CKernelHandle m_done;
    std::thread m_thread;
};

TEST(TeardownTest, TaskInFlightRunsOnceAndTeardownEnds)
{
    Framework::Options options;
    options.dialogs[L"dlg_main"] = LR"(<?xml version="1.0"?><dlg width="120" height="80"><base/><body/></dlg>)";
    for (int run = 0; run < 50; ++run)
    {
        std::atomic<int> finished{0};
        {
            auto* fw = new Framework(options);
            CDlgBase* main = fw->Sys()->CreateDialogFromXml(L"dlg_main", nullptr, CString(), FALSE);
            ASSERT_NE(main, nullptr);
            auto* handler = new RecordingHandler;
            handler->onMessage = [&finished](const RecordingHandler::Call&) {
                ++finished;
                return 0;
            };
            fw->Sys()->AddHandler(handler);
            fw->Sys()->QueueActionTask(1, 2, 0, 0, L"in.flight", CString(), main);
            // Not pumping: the task thread is blocked handing the task to this thread.
            ASSERT_TRUE(mt_test::WaitForSentMessage());
            Watchdog watchdog(mt_test::kHangMs);
            delete fw;
        }
        ASSERT_EQ(finished.load(), 1) << "run " << run;
    }
}

}  // namespace
