// The framework's teardown with a task on its way to the first dialog: the task thread is stopped
// first and its wait takes the task's hand-over, so the teardown ends, and the task ran exactly once.
#include <gtest/gtest.h>

#include <atomic>

#include "Waits.h"
#include "WindowsFixture.h"
#include "framework/DlgBase.h"
#include "framework/DuiActionTask.h"
#include "framework/TaskQueue.h"
#include "platform/HandleOwners.h"

using namespace mt_windows;

namespace {

// Runs on the task thread and hands an action task to the first dialog, as the thread does with a
// task for the window thread. It says so just before the hand-over's send: from then on the thread
// is committed to it, where a wait for any message sent to the window thread could end on a message
// from elsewhere (another program's broadcast, the desktop) before the thread has taken its task.
class HandOverTask : public ZerIvurid::IBaseTask
{
public:
    HandOverTask(ZerIvurid::IBaseTask* pAction, HANDLE hCommitted)
        : IBaseTask(kActionTask),
          m_pAction(pAction),
          m_hCommitted(hCommitted)
    {
        m_pAction->AddRef();
    }
    ~HandOverTask() override { m_pAction->Release(); }
    BOOL Run(CTaskQueue* pQueue) override
    {
        ::SetEvent(m_hCommitted);
        return static_cast<BOOL>(pQueue->RunTaskOnUiThread(m_pAction));
    }

private:
    ZerIvurid::IBaseTask* m_pAction;
    HANDLE m_hCommitted;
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
            CKernelHandle committed(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
            fw->Sys()->GetTaskQueue()->QueueTask(
                new HandOverTask(new CDuiActionTask(1, 2, 0, 0, L"in.flight", CString(), main), committed.Get()));
            // Not pumping: the task thread is on its way into the send to this thread.
            ASSERT_EQ(::WaitForSingleObject(committed.Get(), mt_test::kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
            delete fw;
        }
        ASSERT_EQ(finished.load(), 1) << "run " << run;
    }
}

}  // namespace
