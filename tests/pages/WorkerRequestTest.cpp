// A worker request from another thread reaches the page's handler on the window thread with code
// 16, the request code and the block; the sender's stack payload is read there. A request without a
// target sends nothing.
#include <gtest/gtest.h>

#include <thread>

#include "WindowsFixture.h"
#include "framework/DlgBase.h"
#include "interfaces/WorkerMessage.h"
#include "Waits.h"

using namespace mt_windows;

namespace {

// The dialog's body holds one div, "tab.w"; the handler is registered under that name, and the
// recorded call's name is checked against it.
const wchar_t kDialog[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg name="dlg_w" width="200" height="100"><base/><body><div name="tab.w" pos="0,0,-0,-0"/></body></dlg>)";

TEST(WorkerRequest, FromAThreadToThePageOnTheWindowThread)
{
    Framework::Options options;
    options.dialogs[L"dlg_w"] = kDialog;
    Framework fw(options);
    CDlgBase* pDlg = fw.Sys()->CreateDialogFromXml(L"dlg_w", nullptr, CString(), FALSE, 0, TRUE);
    ASSERT_NE(pDlg, nullptr);
    auto* pHandler = new RecordingHandler();
    ASSERT_TRUE(fw.Sys()->RegisterHandler(pDlg, pHandler, L"tab.w", FALSE));
    int payloadSeen = 0;
    const WorkerMessageBlock* blockSeen = nullptr;
    // The payload is read inside the handler because it points at an int on the worker thread's
    // stack; -1 marks a missing block or payload.
    pHandler->onMessage = [&](const RecordingHandler::Call& call) -> LRESULT {
        blockSeen = reinterpret_cast<const WorkerMessageBlock*>(call.lParam);
        payloadSeen = blockSeen && blockSeen->payload ? *static_cast<const int*>(blockSeen->payload) : -1;
        return 1;
    };

    // Found on the window thread, handed to the thread before it starts.
    const WorkerRequestTarget target{pDlg->GetSafeHwnd(), static_cast<CDuiObject*>(pDlg->FindControl(L"tab.w"))};
    ASSERT_NE(target.target, nullptr);
    const WorkerRequestTarget noTarget{pDlg->GetSafeHwnd(), nullptr};
    // The handler runs on the window thread, so this thread must pump messages while the worker
    // sends; done tells the pump when both sends have returned.
    volatile LONG done = 0;
    LRESULT sentToNothing = -1;
    std::thread worker([&] {
        int payload = 4242;
        target.Send(kRequestCheckupRowDone, &payload);
        // With no target, Send must return 0 and deliver nothing, which the single recorded call
        // below confirms.
        sentToNothing = noTarget.Send(kRequestCheckupRowFailed, &payload);
        InterlockedExchange(&done, 1);
    });
    EXPECT_TRUE(PumpUntil([&] { return done != 0; }, mt_test::kHangMs));
    worker.join();

    // Exactly one call proves that only the send with a target reached the handler.
    ASSERT_EQ(pHandler->calls.size(), 1u);
    const RecordingHandler::Call& call = pHandler->calls[0];
    EXPECT_EQ(call.uMsg, static_cast<UINT>(MSG_WORKER_EVENT));
    EXPECT_EQ(call.wParam, static_cast<WPARAM>(kRequestCheckupRowDone));
    EXPECT_EQ(call.name, L"tab.w");
    // A thread id equal to this test thread's id shows the handler ran on the window thread, not
    // on the worker.
    EXPECT_EQ(call.threadId, GetCurrentThreadId());
    EXPECT_EQ(payloadSeen, 4242);
    EXPECT_EQ(sentToNothing, 0);
    fw.Sys()->DestroyDialog(pDlg);
}

TEST(WorkerRequest, BlockKeepsTheSmallValues)
{
    Framework::Options options;
    options.dialogs[L"dlg_w"] = kDialog;
    Framework fw(options);
    CDlgBase* pDlg = fw.Sys()->CreateDialogFromXml(L"dlg_w", nullptr, CString(), FALSE, 0, TRUE);
    ASSERT_NE(pDlg, nullptr);
    auto* pHandler = new RecordingHandler();
    ASSERT_TRUE(fw.Sys()->RegisterHandler(pDlg, pHandler, L"tab.w", FALSE));
    WorkerMessageBlock seen = {};
    pHandler->onMessage = [&](const RecordingHandler::Call& call) -> LRESULT {
        // The block is copied whole so its fields can still be checked after the handler returns.
        seen = *reinterpret_cast<const WorkerMessageBlock*>(call.lParam);
        return 1;
    };
    const WorkerRequestTarget target{pDlg->GetSafeHwnd(), static_cast<CDuiObject*>(pDlg->FindControl(L"tab.w"))};
    // Sent from the window thread itself, so no pump is needed: the call is already recorded when
    // Send returns, and the five small values arrive in the block even with a null payload.
    target.Send(kRequestAccelerated, nullptr, WorkerRequestWords{1, 2, 3, 4, 5});
    ASSERT_EQ(pHandler->calls.size(), 1u);
    EXPECT_EQ(seen.word0, 1);
    EXPECT_EQ(seen.word3, 4);
    EXPECT_EQ(seen.payload, nullptr);
    EXPECT_EQ(seen.word5, 5);
    EXPECT_EQ(seen.target, target.target);
    fw.Sys()->DestroyDialog(pDlg);
}

}  // namespace
