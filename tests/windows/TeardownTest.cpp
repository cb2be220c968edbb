// The framework's teardown with a task on its way to the first dialog: the task thread is stopped
// first and its wait takes the task's hand-over, so the teardown ends, and the task ran exactly once.
#include <gtest/gtest.h>

#include <atomic>

#include "Waits.h"
#include "WindowsFixture.h"
#include "framework/DlgBase.h"

using namespace mt_windows;

namespace {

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
            delete fw;
        }
        ASSERT_EQ(finished.load(), 1) << "run " << run;
    }
}

}  // namespace
