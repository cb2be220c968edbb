// The accelerate thread: one engine call per row, a request 19 with a heap report per row, and a
// stop by event that is honoured before every call and every request, joined with a bound.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "SendForwarder.h"
#include "Waits.h"
#include "face/source/AccelerateWorker.h"

namespace {

// Stands in for the main window: keeps a copy of every report and frees it, as the page does.
class ReportWindow
{
public:
    ReportWindow()
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = &ReportWindow::Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"bootpage_report_window";
        RegisterClassW(&wc);
        m_hWnd = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~ReportWindow() { DestroyWindow(m_hWnd); }
    WorkerRequestTarget Target() { return WorkerRequestTarget{m_hWnd, &m_tag}; }
    bool PumpUntil(const std::function<bool()>& done, DWORD dwTimeoutMs)
    {
        for (DWORD start = GetTickCount(); !done();)
        {
            if (GetTickCount() - start > dwTimeoutMs)
                return false;
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        return true;
    }
    std::vector<AccelerateReport> reports;
    std::vector<DWORD> times;

private:
    static LRESULT CALLBACK Proc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<ReportWindow*>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        if (self && uMsg == WM_WORKER_REQUEST && wParam == kRequestAccelerated && lParam)
        {
            std::unique_ptr<AccelerateReport> report(
                static_cast<AccelerateReport*>(reinterpret_cast<WorkerMessageBlock*>(lParam)->payload));
            self->reports.push_back(*report);
            self->times.push_back(GetTickCount());
            return 1;
        }
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }
    HWND m_hWnd = nullptr;
    int m_tag = 0;
};

class RecordingEngine : public IAccelerateEngine
{
public:
    int DisableBootItem(RunItemRecord* pItem) override
    {
        std::lock_guard<std::mutex> hold(lock);
        bootCalls.push_back(pItem->n[RunItemRecord::kId]);
        return bootResult;
    }
    int OptimiseItem(int nItemId) override
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            optimiseCalls.push_back(nItemId);
        }
        entered = true;
        if (hRelease)
            WaitForSingleObject(hRelease, mt_test::kHangMs);
        return nItemId == failingId ? 0 : 1;
    }
    std::mutex lock;
    std::vector<int> bootCalls, optimiseCalls;
    int bootResult = 1;
    int failingId = -1;
    HANDLE hRelease = nullptr;  // when set, each call waits for it
    std::atomic<bool> entered{false};
};

AccelerateWorkItem Row(int nodeId, int itemId, bool boot = false, bool hasBootItem = false)
{
    AccelerateWorkItem item;
    item.nNodeId = nodeId;
    item.nItemId = itemId;
    item.nCategory = boot ? 0 : 1;
    item.bBoot = boot;
    item.bHasBootItem = hasBootItem;
    item.bootItem.n[RunItemRecord::kId] = itemId;
    item.strName = L"row";
    return item;
}

TEST(AccelerateWorker, RowProgress)
{
    const int cases[][3] = {{1, 3, 33}, {2, 3, 66}, {3, 3, 0}, {0, 0, 0}, {1, 1, 0}, {1, 200, 0}, {199, 200, 99}};
    for (const auto& c : cases)
        EXPECT_EQ(CAccelerateWorker::RowProgress(c[0], c[1]), static_cast<DWORD>(c[2])) << c[0] << "/" << c[1];
}

TEST(AccelerateWorker, ReportsEveryRowInOrder)
{
    ReportWindow window;
    auto engine = std::make_shared<RecordingEngine>();
    engine->failingId = 102;
    CAccelerateWorker worker;
    CAccelerateWorker::Setup setup;
    // A matched boot row, an optimiser row that fails, an unmatched boot row, an optimiser row.
    setup.work = {Row(11, 70001, true, true), Row(12, 102), Row(13, 70002, true, false), Row(14, 103)};
    setup.nGeneration = 7;
    setup.target = window.Target();
    setup.engine = engine;
    setup.dwPauseMs = 5;
    ASSERT_TRUE(worker.Start(std::move(setup)));
    EXPECT_FALSE(worker.Start(CAccelerateWorker::Setup())) << "one thread at a time";
    ASSERT_TRUE(window.PumpUntil([&] { return window.reports.size() == 4; }, mt_test::kHangMs));
    ASSERT_TRUE(window.PumpUntil([&] { return !worker.IsRunning(); }, mt_test::kHangMs));

    const int nodes[] = {11, 12, 13, 14};
    const int results[] = {1, 0, 0, 1};
    const int progress[] = {25, 50, 75, 0};
    for (int i = 0; i < 4; ++i)
    {
        const AccelerateReport& r = window.reports[i];
        EXPECT_EQ(r.nNodeId, nodes[i]);
        EXPECT_EQ(r.nResult, results[i]) << i;
        EXPECT_EQ(r.nDone, i + 1);
        EXPECT_EQ(r.nTotal, 4);
        EXPECT_EQ(r.nProgress, progress[i]);
        EXPECT_EQ(r.nGeneration, 7);
        EXPECT_EQ(r.nCategoryState, 2);
        EXPECT_EQ(r.bLast, i == 3);
    }
    // The unmatched boot row reached no engine.
    EXPECT_EQ(engine->bootCalls, std::vector<int>{70001});
    EXPECT_EQ(engine->optimiseCalls, (std::vector<int>{102, 103}));
}

TEST(AccelerateWorker, StopDuringAnEngineCallIsBoundedAndSendsNothingMore)
{
    ReportWindow window;
    auto engine = std::make_shared<RecordingEngine>();
    HANDLE hRelease = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    engine->hRelease = hRelease;
    HANDLE hThread = nullptr;
    DWORD dwStopped = 0;
    {
        CAccelerateWorker worker;
        CAccelerateWorker::Setup setup;
        setup.work = {Row(1, 101), Row(2, 102)};
        setup.target = window.Target();
        setup.engine = engine;
        setup.dwPauseMs = 5;
        ASSERT_TRUE(worker.Start(std::move(setup)));
        ASSERT_TRUE(window.PumpUntil([&] { return engine->entered.load(); }, mt_test::kHangMs));
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), worker.ThreadHandle(), GetCurrentProcess(), &hThread, 0,
                                    FALSE, DUPLICATE_SAME_ACCESS));
        // The page going away: its worker's destructor stops the thread with the bound.
        DWORD start = GetTickCount();
        dwStopped = start;
    }
    DWORD dwDestroyed = GetTickCount() - dwStopped;
    EXPECT_GE(dwDestroyed, CAccelerateWorker::kJoinBoundMs - 100) << "the engine call was still running";
    EXPECT_EQ(WaitForSingleObject(hThread, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the join was not bounded";
    // The thread ends by itself once the engine returns, with its usual code. A request is a send: one
    // it made meanwhile was served here before it could end.
    SetEvent(hRelease);
    ASSERT_TRUE(window.PumpUntil([&] { return WaitForSingleObject(hThread, 0) == WAIT_OBJECT_0; }, mt_test::kHangMs));
    CloseHandle(hRelease);
    DWORD code = 0;
    GetExitCodeThread(hThread, &code);
    CloseHandle(hThread);
    EXPECT_EQ(code, 1u);
    EXPECT_TRUE(window.reports.empty());
    EXPECT_EQ(engine->optimiseCalls, std::vector<int>{101});
}

TEST(AccelerateWorker, StopBetweenRowsEndsWithinThePause)
{
    ReportWindow window;
    auto engine = std::make_shared<RecordingEngine>();
    CAccelerateWorker worker;
    CAccelerateWorker::Setup setup;
    setup.work = {Row(1, 101), Row(2, 102), Row(3, 103)};
    setup.target = window.Target();
    setup.engine = engine;
    // A pause far longer than the join's bound: a stop that waited it out could not join in time.
    setup.dwPauseMs = 10 * mt_test::kHangMs;
    ASSERT_TRUE(worker.Start(std::move(setup)));
    ASSERT_TRUE(window.PumpUntil([&] { return window.reports.size() == 1; }, mt_test::kHangMs));
    EXPECT_TRUE(worker.Stop(mt_test::kHangMs));
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(engine->optimiseCalls, std::vector<int>{101});
    EXPECT_EQ(window.reports.size(), 1u);
}

TEST(AccelerateWorker, ARequestBlockedOnTheJoiningThreadIsHandledDuringTheJoin)
{
    // The join runs on the thread the requests go to: it must handle them while it waits.
    ReportWindow window;
    auto engine = std::make_shared<RecordingEngine>();
    CAccelerateWorker worker;
    CAccelerateWorker::Setup setup;
    // The requests come here through a forwarder, which says when the first one has come.
    mt_test::SendForwarder forwarder(window.Target().hwnd, WM_WORKER_REQUEST);
    ASSERT_NE(forwarder.Window(), nullptr);
    setup.work = {Row(1, 101), Row(2, 102)};
    setup.target = WorkerRequestTarget{forwarder.Window(), window.Target().target};
    setup.engine = engine;
    setup.dwPauseMs = 0;
    ASSERT_TRUE(worker.Start(std::move(setup)));
    ASSERT_TRUE(forwarder.WaitFirst());  // the thread waits in its first request, held until this thread serves it
    EXPECT_TRUE(worker.Stop(CAccelerateWorker::kJoinBoundMs));
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(window.reports.size(), 1u);
}

}  // namespace
