#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "framework/Timer.h"
#include "platform/CriticalSection.h"

namespace {

// Records every report; optionally holds each unnamed report for a while.
class RecordingTimer : public CTimer
{
public:
    explicit RecordingTimer(DWORD holdMs = 0) : m_holdMs(holdMs) {}
    ~RecordingTimer() override { KillAllTimers(); }

    void OnTimer(UINT uTimerID) override
    {
        reportStarted = true;
        if (m_holdMs)
            Sleep(m_holdMs);
        if (gate)
            WaitForSingleObject(gate, 60000);
        if (killSelfOnReport)
            KillTimer(uTimerID);
        if (handOffTo)
            HandOffReport(handOffTo, uTimerID);
        {
            // Recorded last: a report counted here has also tried its hand-off.
            CriticalSectionLock lock(m_lock);
            m_ids.push_back(uTimerID);
        }
        ++reports;
    }
    void OnTimer(UINT uTimerID, const CString& strTimerName) override
    {
        CriticalSectionLock lock(m_lock);
        m_named.push_back(std::wstring(strTimerName) + L"#" + std::to_wstring(uTimerID));
        ++namedReports;
    }

    std::vector<std::wstring> Named()
    {
        CriticalSectionLock lock(m_lock);
        return m_named;
    }
    int CountFor(UINT id)
    {
        CriticalSectionLock lock(m_lock);
        int n = 0;
        for (UINT x : m_ids)
            n += (x == id);
        return n;
    }

    std::atomic<int> reports{0};
    std::atomic<int> namedReports{0};
    std::atomic<bool> reportStarted{false};
    std::atomic<bool> killSelfOnReport{false};
    HWND handOffTo = nullptr;
    HANDLE gate = nullptr;  // when set, each unnamed report waits for it before its hand-off

private:
    DWORD m_holdMs;
    CriticalSection m_lock;
    std::vector<UINT> m_ids;
    std::vector<std::wstring> m_named;
};

// Waits up to ms for a condition.
template <typename Pred>
bool WaitFor(Pred pred, DWORD ms = 60000)  // only a hang takes this long
{
    DWORD start = GetTickCount();
    while (!pred())
    {
        if (GetTickCount() - start > ms)
            return false;
        Sleep(2);
    }
    return true;
}

// Waits until a second 5 ms timer has reported three times. The timer service reports every timer
// on its one thread in the order they fall due, so by then any timer still set with a 5 ms period
// has fallen due at least once: a report of it that did not come will not come.
bool WaitForTimerServiceRounds()
{
    RecordingTimer fence;
    if (!fence.SetTimer(5))
        return false;
    bool rounds = WaitFor([&] { return fence.reports.load() >= 3; });
    fence.KillAllTimers();
    return rounds;
}

// A message-only window on the test thread stands in for a dialog.
class MessageWindow
{
public:
    MessageWindow()
    {
        hwnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    }
    ~MessageWindow()
    {
        if (hwnd)
            DestroyWindow(hwnd);
    }
    HWND hwnd;
};

TEST(Timer, ResolutionIsRaisedOnceAndGivenBackWithTheLastOwner)
{
    ASSERT_FALSE(CTimer::IsResolutionRaised());
    auto first = std::make_unique<RecordingTimer>();
    auto second = std::make_unique<RecordingTimer>();
    EXPECT_FALSE(CTimer::IsResolutionRaised());  // owners alone raise nothing
    ASSERT_NE(first->SetTimer(30), 0u);
    EXPECT_TRUE(CTimer::IsResolutionRaised());
    EXPECT_GE(CTimer::GetResolution(), 1u);
    ASSERT_NE(second->SetTimer(30), 0u);
    first.reset();
    EXPECT_TRUE(CTimer::IsResolutionRaised());  // one owner is still alive
    second.reset();
    EXPECT_FALSE(CTimer::IsResolutionRaised());
}

TEST(Timer, ReportsByIdAndByNameOnlyWhenAsked)
{
    RecordingTimer owner;
    UINT plain = owner.SetTimer(10, L"plain", 0);
    UINT named = owner.SetTimer(10, L"tick", 1);
    ASSERT_NE(plain, 0u);
    ASSERT_NE(named, 0u);
    EXPECT_EQ(owner.GetTimerValue(named), 1);
    EXPECT_EQ(owner.GetTimerValue(plain), 0);
    EXPECT_EQ(owner.GetTimerName(named), CString(L"tick"));
    EXPECT_EQ(CTimer::FindTimerOwner(named), &owner);
    ASSERT_TRUE(WaitFor([&] { return owner.CountFor(plain) >= 3 && owner.CountFor(named) >= 3; }));
    owner.KillAllTimers();
    EXPECT_EQ(owner.GetTimerCount(), 0);
    EXPECT_EQ(CTimer::FindTimerOwner(named), nullptr);
    for (const std::wstring& s : owner.Named())
        EXPECT_EQ(s, L"tick#" + std::to_wstring(named));
    EXPECT_EQ(owner.namedReports.load(), owner.CountFor(named));
}

TEST(Timer, KillWithAnUnknownIdStopsNothing)
{
    RecordingTimer owner;
    UINT id = owner.SetTimer(10);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(owner.KillTimer(id + 1000), 1);
    int before = owner.reports.load();
    EXPECT_TRUE(WaitFor([&] { return owner.reports.load() > before + 2; }));
    EXPECT_EQ(owner.KillTimer(id), 0);
}

TEST(Timer, KillByNameStopsOnlyTheFirstOfTwo)
{
    RecordingTimer owner;
    UINT a = owner.SetTimer(1000, L"same");
    UINT b = owner.SetTimer(1000, L"same");
    EXPECT_EQ(owner.KillTimerByName(L"same"), 1);
    EXPECT_FALSE(owner.HasTimer(a));
    EXPECT_TRUE(owner.HasTimer(b));
    EXPECT_TRUE(owner.HasTimerName(L"same"));
    EXPECT_EQ(owner.KillTimerByName(L"other"), 1);
}

TEST(Timer, KillDuringARunningReportReturnsAfterItAndNoReportFollows)
{
    for (int round = 0; round < 3; ++round)
    {
        RecordingTimer owner(50);
        UINT id = owner.SetTimer(5);
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(WaitFor([&] { return owner.reportStarted.load(); }));
        owner.KillTimer(id);
        int afterKill = owner.reports.load();
        EXPECT_GE(afterKill, 1) << "KillTimer returned while the report was still running";
        ASSERT_TRUE(WaitForTimerServiceRounds());
        EXPECT_EQ(owner.reports.load(), afterKill) << "a report followed the kill";
    }
}

TEST(Timer, DestroyingAnOwnerDuringAReportWaitsForIt)
{
    // The report is held in a send to this thread, which is served only while this thread waits
    // inside the owner's destruction: a destruction that did not wait would return with the report
    // still held.
    struct Gate
    {
        std::atomic<bool> ownerGone{false};
        std::atomic<bool> servedWhileOwnerAlive{false};
        std::atomic<bool> reportEnded{false};
    } gate;
    struct GateWindow : MessageWindow
    {
        explicit GateWindow(Gate* pGate)
        {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pGate));
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc));
        }
        static LRESULT CALLBACK Proc(HWND h, UINT uMsg, WPARAM wParam, LPARAM lParam)
        {
            if (uMsg != WM_APP)
                return DefWindowProcW(h, uMsg, wParam, lParam);
            auto* pGate = reinterpret_cast<Gate*>(GetWindowLongPtrW(h, GWLP_USERDATA));
            pGate->servedWhileOwnerAlive = !pGate->ownerGone.load();
            return 0;
        }
    } window(&gate);
    ASSERT_NE(window.hwnd, nullptr);
    struct GatedTimer : RecordingTimer
    {
        Gate* pGate = nullptr;
        HWND hGate = nullptr;
        std::atomic<bool> sent{false};
        ~GatedTimer() override { KillAllTimers(); }
        void OnTimer(UINT) override
        {
            if (sent.exchange(true))
                return;
            reportStarted = true;
            SendMessageW(hGate, WM_APP, 0, 0);
            pGate->reportEnded = true;
        }
    };
    auto owner = std::make_unique<GatedTimer>();
    owner->pGate = &gate;
    owner->hGate = window.hwnd;
    ASSERT_NE(owner->SetTimer(5), 0u);
    // Waiting by sleeping serves no sent message: the report stays held in its send.
    ASSERT_TRUE(WaitFor([&] { return owner->reportStarted.load(); }));
    owner.reset();
    gate.ownerGone = true;
    const bool endedBeforeDestructionReturned = gate.reportEnded.load();
    if (!endedBeforeDestructionReturned)
    {
        // Let the held report go before the test ends.
        MSG msg;
        WaitFor([&] {
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
            return gate.reportEnded.load();
        });
    }
    EXPECT_TRUE(endedBeforeDestructionReturned) << "the owner was destroyed under its running report";
    EXPECT_TRUE(gate.servedWhileOwnerAlive.load());
}

TEST(Timer, KillFromInsideTheReportDoesNotWaitForItself)
{
    RecordingTimer owner;
    owner.killSelfOnReport = true;
    UINT id = owner.SetTimer(5);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(WaitFor([&] { return owner.reports.load() >= 1; }));
    EXPECT_TRUE(WaitFor([&] { return !owner.HasTimer(id); }));
    ASSERT_TRUE(WaitForTimerServiceRounds());
    EXPECT_EQ(owner.reports.load(), 1);
}

TEST(Timer, IdZeroIsHarmless)
{
    RecordingTimer owner;
    EXPECT_EQ(owner.KillTimer(0), 0);
    UINT refused = owner.SetTimer(0);  // the service refuses a zero period
    EXPECT_EQ(refused, 0u);
    EXPECT_TRUE(owner.HasTimer(0));
    EXPECT_EQ(owner.GetTimerCount(), 1);
    EXPECT_FALSE(owner.TakeHandedOffReport(0));
    EXPECT_EQ(owner.KillTimer(0), 0);
    EXPECT_EQ(owner.reports.load(), 0);
}

int DrainHandOffs(HWND hwnd, std::vector<UINT>& ids)
{
    MSG msg;
    int n = 0;
    while (PeekMessageW(&msg, hwnd, WM_DUI_TIMER_REPORT, WM_DUI_TIMER_REPORT, PM_REMOVE))
    {
        ids.push_back(static_cast<UINT>(msg.wParam));
        ++n;
    }
    return n;
}

TEST(Timer, HandOffIsPostedOncePerTimerAndIgnoredWhenTheTimerIsGone)
{
    MessageWindow window;
    ASSERT_NE(window.hwnd, nullptr);
    RecordingTimer owner;
    owner.handOffTo = window.hwnd;
    UINT id = owner.SetTimer(5);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(WaitFor([&] { return owner.reports.load() >= 10; }));

    // Ten reports while the window thread was busy: one message waits, and it was posted (a sent
    // message never shows up in the posted queue).
    std::vector<UINT> ids;
    EXPECT_EQ(DrainHandOffs(window.hwnd, ids), 1);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0], id);
    EXPECT_TRUE(owner.TakeHandedOffReport(ids[0]));

    // The next report posts again; the timer is killed before the window thread takes it.
    int seen = owner.reports.load();
    ASSERT_TRUE(WaitFor([&] { return owner.reports.load() > seen + 1; }));
    owner.KillTimer(id);
    ids.clear();
    EXPECT_EQ(DrainHandOffs(window.hwnd, ids), 1);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_FALSE(owner.TakeHandedOffReport(ids[0]));
}

// A report that was already running when its timer was killed hands nothing off: the window
// would only hear of a timer that is gone.
TEST(Timer, AReportRunningThroughTheKillHandsNothingOff)
{
    MessageWindow window;
    ASSERT_NE(window.hwnd, nullptr);
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(gate, nullptr);
    RecordingTimer owner;
    owner.handOffTo = window.hwnd;
    owner.gate = gate;
    UINT id = owner.SetTimer(5);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(WaitFor([&] { return owner.reportStarted.load(); }));
    // The report is held before its hand-off; it goes on once the kill has dropped the timer, and
    // the kill returns only after it.
    std::thread opener([&] {
        WaitFor([&] { return !owner.HasTimer(id); });
        SetEvent(gate);
    });
    owner.KillTimer(id);
    opener.join();
    EXPECT_EQ(owner.reports.load(), 1);
    std::vector<UINT> ids;
    EXPECT_EQ(DrainHandOffs(window.hwnd, ids), 0);
    CloseHandle(gate);
}

TEST(Timer, EachTimerOfAnOwnerHasItsOwnHandOff)
{
    // A window's slow named timer and its animation tick: while the window thread has not yet taken
    // the one's report, the other's still reaches it.
    MessageWindow window;
    ASSERT_NE(window.hwnd, nullptr);
    RecordingTimer owner;
    owner.handOffTo = window.hwnd;
    UINT named = owner.SetTimer(40, L"slow", 1);
    UINT tick = owner.SetTimer(5);
    ASSERT_NE(named, 0u);
    ASSERT_NE(tick, 0u);
    ASSERT_TRUE(WaitFor([&] { return owner.CountFor(named) >= 2 && owner.CountFor(tick) >= 2; }));

    std::vector<UINT> ids;
    DrainHandOffs(window.hwnd, ids);
    std::sort(ids.begin(), ids.end());
    std::vector<UINT> both = {named, tick};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(ids, both);
    for (UINT id : ids)
        EXPECT_TRUE(owner.TakeHandedOffReport(id));

    // Taking one timer's report frees only that timer's hand-off.
    int tickSeen = owner.CountFor(tick);
    ASSERT_TRUE(WaitFor([&] { return owner.CountFor(tick) > tickSeen + 1; }));
    ids.clear();
    DrainHandOffs(window.hwnd, ids);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), tick), 1);
    owner.KillAllTimers();
}

// While a window has paint or input waiting after a tick, no report is handed off until its window
// timer says the queue has been served; without a wait nothing is held, and a kill drops a hold.
TEST(Timer, HeldHandOffsWaitForTheWindowTimer)
{
    MessageWindow window;
    ASSERT_NE(window.hwnd, nullptr);
    RecordingTimer owner;
    owner.handOffTo = window.hwnd;
    UINT id = owner.SetTimer(5);
    ASSERT_NE(id, 0u);
    std::vector<UINT> ids;
    ASSERT_TRUE(WaitFor([&] { return DrainHandOffs(window.hwnd, ids) == 1; }));
    ASSERT_TRUE(owner.TakeHandedOffReport(id));
    owner.HoldHandOffs(window.hwnd, FALSE);
    EXPECT_FALSE(owner.AreHandOffsHeld());
    ASSERT_TRUE(WaitFor([&] { return DrainHandOffs(window.hwnd, ids) == 1; }));
    // Held before the report is taken: once it is taken, the timer's next tick may hand off at once.
    owner.HoldHandOffs(window.hwnd, TRUE);
    ASSERT_TRUE(owner.AreHandOffsHeld());
    ASSERT_TRUE(owner.TakeHandedOffReport(id));
    const int nSeen = owner.reports.load();
    ASSERT_TRUE(WaitFor([&] { return owner.reports.load() > nSeen + 3; }));
    EXPECT_EQ(DrainHandOffs(window.hwnd, ids), 0);
    MSG msg = {};
    ASSERT_TRUE(WaitFor([&] { return PeekMessageW(&msg, window.hwnd, WM_TIMER, WM_TIMER, PM_REMOVE) != FALSE; }));
    EXPECT_EQ(msg.wParam, CTimer::kHandOffTurnTimerId);
    owner.ResumeHandOffs(window.hwnd);
    EXPECT_FALSE(owner.AreHandOffsHeld());
    EXPECT_TRUE(WaitFor([&] { return DrainHandOffs(window.hwnd, ids) == 1; }));

    owner.HoldHandOffs(window.hwnd, TRUE);
    owner.KillAllTimers();
    EXPECT_FALSE(owner.AreHandOffsHeld());
    KillTimer(window.hwnd, CTimer::kHandOffTurnTimerId);
}

TEST(Timer, KillServicesSentMessagesWhileWaiting)
{
    // A report that sends to the killing thread (which owners must not do) still cannot deadlock it.
    MessageWindow window;
    ASSERT_NE(window.hwnd, nullptr);
    struct SendingTimer : RecordingTimer
    {
        HWND target = nullptr;
        std::atomic<int> sent{0};
        ~SendingTimer() override { KillAllTimers(); }
        void OnTimer(UINT uTimerID) override
        {
            reportStarted = true;
            DWORD_PTR result = 0;
            // Only served if the kill serves sent messages while it waits for this report.
            if (SendMessageTimeoutW(target, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result))
                ++sent;
            RecordingTimer::OnTimer(uTimerID);
        }
    } owner;
    owner.target = window.hwnd;
    UINT id = owner.SetTimer(5);
    ASSERT_TRUE(WaitFor([&] { return owner.reportStarted.load(); }));
    owner.KillTimer(id);
    EXPECT_GE(owner.sent.load(), 1);
}

}  // namespace
