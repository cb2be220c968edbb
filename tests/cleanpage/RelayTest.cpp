// The relay threads against a hidden window on the test's thread, which plays the window thread:
// what reaches it, in which order, and how fast a stop ends a relay.
#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "face/source/EngineRelay.h"
#include "interfaces/LeakRepair.h"
#include "interfaces/TrashClean.h"
#include "interfaces/WorkerMessage.h"
#include "loudongxiufu/MVCLeakRepairCallback.h"
#include "loudongxiufu/TaskCleanCallback.h"
#include "platform/HandleOwners.h"
#include "RequestWindow.h"
#include "Waits.h"

namespace {

using cleanpage_test::Delivery;
using cleanpage_test::RequestWindow;

int g_target;  // stands for the page control

void PushScanned(CTaskCleanCallback& queue, int nItemId)
{
    TrashCleanEventData data = {};
    data.itemId = nItemId;
    queue.OnMessage(kTrashItemScanned, &data);
}

class CleanPumpTest : public ::testing::Test
{
protected:
    void Start(DWORD dwWaitMs = 1000, HANDLE hStop = nullptr)
    {
        m_running = 1;
        m_args.pQueue = &m_queue;
        m_args.pRunning = &m_running;
        m_args.hMainWnd = m_window.Hwnd();
        m_args.pTarget = &g_target;
        m_args.hStopEvent = hStop;
        m_args.dwWaitMs = dwWaitMs;
        m_thread.Reset(StartRelayThread(&CleanPumpThread, &m_args));
        ASSERT_TRUE(m_thread.IsValid());
    }
    void TearDown() override
    {
        if (m_thread.IsValid())
        {
            StopEngineRelay(m_args);
            RequestWindow::ServeUntil(m_thread.Get(), mt_test::kHangMs);
        }
    }
    DWORD ExitCode()
    {
        DWORD dwCode = 0;
        ::GetExitCodeThread(m_thread.Get(), &dwCode);
        return dwCode;
    }

    RequestWindow m_window;
    CTaskCleanCallback m_queue;
    volatile LONG m_running = 0;
    CleanPumpArgs m_args;
    CKernelHandle m_thread;
};

TEST_F(CleanPumpTest, RecordsArriveInStoredOrderAcrossBatchesWithOneCleanBlock)
{
    // The next seven records are stored while the window thread handles the first of a batch the
    // pump has taken, so the pump takes them in a batch of their own: nine batches in all.
    const int kChunk = 7;
    LONG nTakenAtFirst = 0;
    m_window.onRequest = [&](const Delivery& d) {
        if (d.nItemId == 1)
            nTakenAtFirst = m_args.nTaken;
        if (d.nItemId % kChunk != 1)
            return;
        for (int i = d.nItemId + kChunk; i < d.nItemId + 2 * kChunk && i <= 60; ++i)
            PushScanned(m_queue, i);
    };
    for (int i = 1; i <= kChunk; ++i)
        PushScanned(m_queue, i);
    Start();
    RequestWindow::ServeUntilTrue([&] { return m_window.deliveries.size() >= 60; });

    ASSERT_EQ(m_window.deliveries.size(), 60u);
    for (int i = 0; i < 60; ++i)
    {
        const Delivery& d = m_window.deliveries[i];
        EXPECT_EQ(d.nCode, kTrashItemScanned);
        EXPECT_EQ(d.nItemId, i + 1);
        EXPECT_TRUE(d.bBlockClean);
        EXPECT_EQ(d.pTarget, &g_target);
        EXPECT_EQ(d.dwThread, ::GetCurrentThreadId());
    }
    EXPECT_GE(m_args.nPasses, 60 / kChunk + 1);
    // A batch is counted whole before its first record goes out.
    EXPECT_EQ(nTakenAtFirst, kChunk);
    EXPECT_EQ(m_args.nTaken, 60);
}

TEST_F(CleanPumpTest, AWakeWithAnEmptyQueueSendsNothing)
{
    Start();
    for (int i = 0; i < 3; ++i)
    {
        const LONG nBefore = m_args.nPasses;
        m_queue.SignalEvent();
        EXPECT_TRUE(RequestWindow::ServeUntilTrue([&] { return m_args.nPasses > nBefore; }));
    }
    EXPECT_TRUE(m_window.deliveries.empty());
    EXPECT_EQ(m_args.nTaken, 0);
}

TEST_F(CleanPumpTest, WithoutRecordsTheFlagIsCheckedAboutOncePerSecond)
{
    DWORD dwStart = ::GetTickCount();
    Start();
    DWORD dwEnd = dwStart + mt_test::kHangMs;
    while (m_args.nPasses < 3 && static_cast<LONG>(dwEnd - ::GetTickCount()) > 0)
        RequestWindow::ServeUntil(nullptr, 20);
    DWORD dwSeconds = (::GetTickCount() - dwStart) / 1000;
    // It keeps checking, and a busy machine only makes it check less often: one check at the start
    // and at most one more per second that went by, so the wait sleeps and never spins.
    EXPECT_GE(m_args.nPasses, 3);
    EXPECT_LE(m_args.nPasses, static_cast<LONG>(dwSeconds) + 1);
}

TEST_F(CleanPumpTest, AStopDuringASendEndsThePumpAfterTheBatchItTookWhole)
{
    // Five records taken in one batch; the pump is stopped while the page handles the first, and a
    // sixth record is stored after the stop.
    CKernelHandle hEntered(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    CKernelHandle hStopped(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    struct Stopper
    {
        HANDLE hEntered;
        CleanPumpArgs* pArgs;
        CTaskCleanCallback* pQueue;
        HANDLE hStopped;
    } stopper{hEntered.Get(), &m_args, &m_queue, hStopped.Get()};
    bool bStopDone = false;
    m_window.onRequest = [&](const Delivery& d) {
        if (d.nItemId != 1)
            return;
        ::SetEvent(hEntered.Get());
        // The stopper needs nothing from this thread: the page is simply slow with this record.
        bStopDone = ::WaitForSingleObject(hStopped.Get(), mt_test::kHangMs) == WAIT_OBJECT_0;
    };
    for (int i = 1; i <= 5; ++i)
        PushScanned(m_queue, i);
    CKernelHandle hStopper(::CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* s = static_cast<Stopper*>(p);
            ::WaitForSingleObject(s->hEntered, mt_test::kHangMs);
            StopEngineRelay(*s->pArgs);
            PushScanned(*s->pQueue, 6);
            ::SetEvent(s->hStopped);
            return 0;
        },
        &stopper, 0, nullptr));
    Start();
    ASSERT_TRUE(RequestWindow::ServeUntil(m_thread.Get(), mt_test::kHangMs));
    ::WaitForSingleObject(hStopper.Get(), mt_test::kHangMs);
    EXPECT_TRUE(bStopDone);
    std::vector<int> ids;
    for (const Delivery& d : m_window.deliveries)
        ids.push_back(d.nItemId);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(ExitCode(), 1u);
    m_thread.Reset();
}

// The exit, unlike a page's stop, cuts the batch: a busy clean's batch holds thousands of records,
// each a send the exit would wait for.
TEST_F(CleanPumpTest, TheStopEventDuringASendEndsThePumpWithoutTheRestOfTheBatch)
{
    CKernelHandle hExit(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    m_window.onRequest = [&](const Delivery& d) {
        if (d.nItemId == 1)
            ::SetEvent(hExit.Get());
    };
    for (int i = 1; i <= 5; ++i)
        PushScanned(m_queue, i);
    Start(1000, hExit.Get());
    ASSERT_TRUE(RequestWindow::ServeUntil(m_thread.Get(), mt_test::kHangMs));
    ASSERT_EQ(m_window.deliveries.size(), 1u);
    EXPECT_EQ(m_window.deliveries[0].nItemId, 1);
    EXPECT_EQ(m_args.nTaken, 5);
    EXPECT_EQ(ExitCode(), 1u);
    m_thread.Reset();
}

TEST_F(CleanPumpTest, AClearedFlagEndsThePumpBeforeItSendsAnything)
{
    PushScanned(m_queue, 1);
    m_running = 0;
    m_args.pQueue = &m_queue;
    m_args.pRunning = &m_running;
    m_args.hMainWnd = m_window.Hwnd();
    m_thread.Reset(StartRelayThread(&CleanPumpThread, &m_args));
    ASSERT_TRUE(RequestWindow::ServeUntil(m_thread.Get(), mt_test::kHangMs));
    EXPECT_TRUE(m_window.deliveries.empty());
    EXPECT_EQ(m_args.nPasses, 0);
    m_thread.Reset();
}

TEST_F(CleanPumpTest, TheStopEventEndsThePumpWithoutWaitingOutItsSecond)
{
    CKernelHandle hExit(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    // A second far longer than the wait below: only the event can end the pump in time.
    Start(10 * mt_test::kHangMs, hExit.Get());
    RequestWindow::ServeUntil(nullptr, 150);
    ::SetEvent(hExit.Get());
    ASSERT_TRUE(RequestWindow::ServeUntil(m_thread.Get(), mt_test::kHangMs));
    EXPECT_EQ(m_running, 1);  // the flag was not what ended it
    m_thread.Reset();
}

// ---- the leak relay ---------------------------------------------------------------------------------

class LeakRelayTest : public ::testing::Test
{
protected:
    void Start(HANDLE hStop = nullptr)
    {
        ASSERT_EQ(m_queue.CreateQueueEvent(), 1);
        m_running = 1;
        m_args.pQueue = &m_queue;
        m_args.pRunning = &m_running;
        m_args.hMainWnd = m_window.Hwnd();
        m_args.pTarget = &g_target;
        m_args.hStopEvent = hStop;
        m_thread.Reset(StartRelayThread(&LeakRelayThread, &m_args));
        ASSERT_TRUE(m_thread.IsValid());
    }
    void TearDown() override
    {
        if (m_thread.IsValid())
        {
            StopEngineRelay(m_args);
            RequestWindow::ServeUntil(m_thread.Get(), mt_test::kHangMs);
        }
    }

    RequestWindow m_window;
    MVCLeakRepairCallback m_queue;
    volatile LONG m_running = 0;
    LeakRelayArgs m_args;
    CKernelHandle m_thread;
};

TEST_F(LeakRelayTest, RecordsArriveWithTheirCodesAndATypeAboveEightAsCodeZero)
{
    Start();
    struct Case
    {
        int nType;
        int nCode;
    };
    const Case cases[] = {{0, 28}, {1, 29}, {4, 32}, {8, 36}, {9, 0}, {2, 30}};
    BYTE payload[kLeakRepairPayloadSize] = {};
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        *reinterpret_cast<INT32*>(payload) = static_cast<INT32>(100 + i);
        m_queue.OnMessage(cases[i].nType, payload);
    }
    RequestWindow::ServeUntilTrue([&] { return m_window.deliveries.size() >= 6; });
    ASSERT_EQ(m_window.deliveries.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ(m_window.deliveries[i].nCode, cases[i].nCode) << "type " << cases[i].nType;
        EXPECT_EQ(m_window.deliveries[i].nItemId, static_cast<int>(100 + i));
        EXPECT_EQ(m_window.deliveries[i].pTarget, &g_target);
    }
}

TEST_F(LeakRelayTest, ClearingTheFlagAndSignallingEndsTheRelayWithZero)
{
    Start();
    RequestWindow::ServeUntil(nullptr, 200);
    EXPECT_EQ(::WaitForSingleObject(m_thread.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));  // no time limit
    m_running = 0;
    m_queue.SignalEvent();
    // Without the signal the relay would wait for ever.
    ASSERT_TRUE(RequestWindow::ServeUntil(m_thread.Get(), mt_test::kHangMs));
    DWORD dwCode = 1;
    ::GetExitCodeThread(m_thread.Get(), &dwCode);
    EXPECT_EQ(dwCode, 0u);
    EXPECT_TRUE(m_window.deliveries.empty());
    m_thread.Reset();
}

TEST_F(LeakRelayTest, TheExitEventEndsARelayThatWaitsWithoutALimit)
{
    CKernelHandle hExit(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    Start(hExit.Get());
    RequestWindow::ServeUntil(nullptr, 200);
    ::SetEvent(hExit.Get());
    EXPECT_TRUE(RequestWindow::ServeUntil(m_thread.Get(), mt_test::kHangMs));
    m_thread.Reset();
}

}  // namespace
