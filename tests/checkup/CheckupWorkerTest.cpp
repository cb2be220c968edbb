// The check-up's system-scan thread over a stand-in scan: its scans and requests in their order,
// the anomalies handed over once after the last category, and no request sooner than a pause after
// the one before, also where a category's scan falls inside that pause.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "Waits.h"
#include "face/source/CheckupWorker.h"

namespace {

const DWORD kPauseMs = 40;
// How long the stand-in takes to scan each category: none, shorter than a pause, longer than one.
const DWORD kScanMs[CCheckupWorker::kScanCategories] = {0, 25, 70, 0, 10};

double NowMs()
{
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return now.QuadPart * 1000.0 / frequency.QuadPart;
}

// What the thread did, in order: "s<category>" for a scan, "r" for a progress request ("r+" when it
// carries anomalies), "f" for the final one ("f+"). The scans run on the thread, the requests on the
// test's thread while the thread waits in its send.
struct Journal
{
    std::mutex lock;
    std::vector<std::string> steps;
    std::vector<double> requestMs;
    int anomalies = 0;
};
Journal* g_pJournal = nullptr;

void StandInScan(SysRepairItemList& items, int nCategory, const SysRepairSettings&)
{
    {
        std::lock_guard<std::mutex> hold(g_pJournal->lock);
        g_pJournal->steps.push_back("s" + std::to_string(nCategory));
    }
    Sleep(kScanMs[nCategory]);
    // One anomaly in category 2 and one item that is none in category 4.
    SysRepairItem item = {};
    item.advice = nCategory == 2 ? 1 : 0;
    if (nCategory == 2 || nCategory == 4)
        items.push_back(item);
}

LRESULT CALLBACK RequestProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg != WM_WORKER_REQUEST || wParam != kRequestCheckupScanStep)
        return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    const auto* pBlock = reinterpret_cast<const WorkerMessageBlock*>(lParam);
    const auto* pStep = static_cast<const CheckupScanStep*>(pBlock->payload);
    std::lock_guard<std::mutex> hold(g_pJournal->lock);
    std::string step = pBlock->word3 ? "f" : "r";
    if (pStep && pStep->pAnomalies)
    {
        step += "+";
        g_pJournal->anomalies += static_cast<int>(pStep->pAnomalies->size());
    }
    g_pJournal->steps.push_back(step);
    g_pJournal->requestMs.push_back(NowMs());
    return 1;
}

TEST(CheckupWorker, SystemScanKeepsItsOrderAndItsPausesWithScansInsideThem)
{
    Journal journal;
    g_pJournal = &journal;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &RequestProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"CheckupWorkerTestRequests";
    RegisterClassW(&wc);
    HWND hWnd = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ASSERT_TRUE(hWnd);
    int target = 0;
    CCheckupWorker::Setup setup;
    setup.target = {hWnd, &target};
    setup.nRun = 1;
    setup.backend.pfnScan = &StandInScan;
    setup.dwPauseMs = kPauseMs;
    CCheckupWorker worker;
    ASSERT_TRUE(worker.StartSystemScan(setup));

    // Served here until the thread has ended.
    mt_test::ServeUntilSignalled(worker.Thread());
    ASSERT_TRUE(worker.HasEnded());
    DestroyWindow(hWnd);
    g_pJournal = nullptr;

    std::string order;
    for (const std::string& step : journal.steps)
        order += step + " ";
    EXPECT_EQ(order, "s0 r r r r s1 r r r r s2 r r r r s3 r r r r s4 r+ r r r f ");
    EXPECT_EQ(journal.anomalies, 1);
    // Measured where the requests arrive, so every pause shows whole; the millisecond allowed is
    // the platform's rounding of a wait, not a margin for a slow machine (that only lengthens them).
    ASSERT_EQ(journal.requestMs.size(), 21u);
    for (size_t i = 1; i < journal.requestMs.size(); ++i)
        EXPECT_GE(journal.requestMs[i] - journal.requestMs[i - 1], kPauseMs - 1.0) << "before request " << i;
}

}  // namespace
