// A start's single-instance decision against a running instance played by a thread of the test: the
// thread owns the mutex and the exiting event under names of this test's own, and ends (releasing
// the mutex or abandoning it) when it is told to.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "app/SingleInstance.h"
#include "platform/HandleOwners.h"
#include "Waits.h"

namespace {

using Outcome = CSingleInstance::Outcome;

// Names no other test or program uses.
CString TestName(const char* pszCase)
{
    std::wstring name = L"MorvelTavrinSingleInstanceTest_" + std::to_wstring(::GetCurrentProcessId()) + L"_";
    for (const char* p = pszCase; *p; ++p)
        name += static_cast<wchar_t>(*p);
    return CString(name.c_str());
}

// A running instance on a thread of its own: it owns the mutex from Start until it is told to end.
class RunningInstance
{
public:
    enum Ending
    {
        kReleases,  // releases the mutex, then its thread ends
        kAbandons,  // its thread ends owning the mutex, as a process that ends does
    };

    RunningInstance(const CString& strName, bool bExiting, Ending ending)
        : m_strName(strName),
          m_bExiting(bExiting),
          m_ending(ending),
          m_started(::CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          m_end(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
        m_thread.Reset(::CreateThread(nullptr, 0, &RunningInstance::Run, this, 0, nullptr));
        m_bStarted = m_thread.IsValid() && ::WaitForSingleObject(m_started.Get(), mt_test::kHangMs) == WAIT_OBJECT_0;
    }
    ~RunningInstance()
    {
        End();
        ::WaitForSingleObject(m_thread.Get(), mt_test::kHangMs);
    }

    bool Started() const { return m_bStarted; }
    // The instance's exit begins: what the exit routine does first.
    void BeginExit() const { ::SetEvent(m_exiting.Get()); }
    // Another instance's window takes hand-overs again.
    void TakeHandovers() const { ::ResetEvent(m_exiting.Get()); }
    // The instance ends (asynchronously).
    void End() const { ::SetEvent(m_end.Get()); }

private:
    static DWORD WINAPI Run(LPVOID pSelf)
    {
        auto* self = static_cast<RunningInstance*>(pSelf);
        CKernelHandle mutex(::CreateMutexW(nullptr, TRUE, CSingleInstance::MutexName(self->m_strName)));
        self->m_exiting.Reset(::CreateEventW(nullptr, TRUE, self->m_bExiting ? TRUE : FALSE,
                                             CSingleInstance::ExitingEventName(self->m_strName)));
        ::SetEvent(self->m_started.Get());
        ::WaitForSingleObject(self->m_end.Get(), mt_test::kHangMs);
        if (self->m_ending == kReleases)
            ::ReleaseMutex(mutex.Get());
        return 0;
    }

    CString m_strName;
    bool m_bExiting;
    Ending m_ending;
    CKernelHandle m_exiting;
    CKernelHandle m_started;
    CKernelHandle m_end;
    CKernelHandle m_thread;
    bool m_bStarted = false;
};

struct StartCase
{
    const char* pszName;
    bool bExiting;                   // the running instance's exit has begun before the start
    bool bExitBeginsAtHandover;      // it begins while the start hands over
    RunningInstance::Ending ending;  // how the instance goes once it has been told to
    bool bEndsWhileTheStartWaits;    // it is told to end (else it stays to the case's end)
    DWORD dwWaitBoundMs;
    Outcome expected;
    int nHandOvers;
    bool bBoxShown;
};

class SingleInstanceStart : public ::testing::TestWithParam<StartCase>
{
};

TEST_P(SingleInstanceStart, HandsOverOrWaitsAndStarts)
{
    const StartCase& c = GetParam();
    const CString strName = TestName(c.pszName);
    RunningInstance running(strName, c.bExiting, c.ending);
    ASSERT_TRUE(running.Started());
    if (c.bExiting && c.bEndsWhileTheStartWaits)
        running.End();

    int nHandOvers = 0;
    bool bBoxShown = false;
    CSingleInstance::Steps steps;
    steps.handOver = [&] {
        ++nHandOvers;
        if (c.bExitBeginsAtHandover)
        {
            running.BeginExit();
            if (c.bEndsWhileTheStartWaits)
                running.End();
        }
    };
    steps.reportGivenUp = [&] {
        bBoxShown = true;
    };
    CSingleInstance start(strName);
    EXPECT_EQ(start.Take(c.dwWaitBoundMs, steps), c.expected);
    EXPECT_EQ(nHandOvers, c.nHandOvers);
    EXPECT_EQ(bBoxShown, c.bBoxShown);
    // The instance that went on owns the mutex: its own event exists for the exit routine to set.
    EXPECT_EQ(start.ExitingEvent() != nullptr, c.expected == CSingleInstance::kFirst);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SingleInstanceStart,
    ::testing::Values(
        // Not exiting: the command goes to the running instance, which stays.
        StartCase{"running", false, false, RunningInstance::kReleases, false, mt_test::kHangMs,
                  CSingleInstance::kHandedOver, 1, false},
        // Exiting: no hand-over; the start waits for the end and goes on itself, whether the
        // instance's mutex was released or abandoned with its process.
        StartCase{"exiting_released", true, false, RunningInstance::kReleases, true, mt_test::kHangMs,
                  CSingleInstance::kFirst, 0, false},
        StartCase{"exiting_abandoned", true, false, RunningInstance::kAbandons, true, mt_test::kHangMs,
                  CSingleInstance::kFirst, 0, false},
        // The exit begins during the hand-over: the start waits all the same and goes on itself.
        StartCase{"exit_at_handover", false, true, RunningInstance::kAbandons, true, mt_test::kHangMs,
                  CSingleInstance::kFirst, 1, false},
        // Still exiting when the bound passes: the user is told, and the start ends.
        StartCase{"still_exiting", true, false, RunningInstance::kReleases, false, 0, CSingleInstance::kGivenUp, 0,
                  true}),
    [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.pszName); });

// An instance ended while nobody told the others (it crashed): a start finds its mutex abandoned and
// goes on without handing anything to it.
TEST(SingleInstance, AnEndedInstancesMutexIsTakenWithoutAHandOver)
{
    const CString strName = TestName("crashed");
    CKernelHandle kept;
    {
        RunningInstance running(strName, false, RunningInstance::kAbandons);
        ASSERT_TRUE(running.Started());
        // Kept open, as a start that waited for it would keep it: the mutex outlives its owner.
        kept.Reset(::OpenMutexW(SYNCHRONIZE, FALSE, CSingleInstance::MutexName(strName)));
        ASSERT_TRUE(kept.IsValid());
    }
    int nHandOvers = 0;
    CSingleInstance::Steps steps;
    steps.handOver = [&] {
        ++nHandOvers;
    };
    CSingleInstance start(strName);
    EXPECT_EQ(start.Take(0, steps), CSingleInstance::kFirst);
    EXPECT_EQ(nHandOvers, 0);
}

// A start from another thread than the one that owns the mutex, as another process's would be.
struct OtherStart
{
    CString strName;
    DWORD dwWaitBoundMs;
    Outcome outcome = CSingleInstance::kGivenUp;
    int nHandOvers = 0;

    static DWORD WINAPI Run(LPVOID pSelf)
    {
        auto* self = static_cast<OtherStart*>(pSelf);
        CSingleInstance::Steps steps;
        steps.handOver = [self] {
            ++self->nHandOvers;
        };
        CSingleInstance start(self->strName);
        self->outcome = start.Take(self->dwWaitBoundMs, steps);
        return 0;
    }
    void RunOnItsThread()
    {
        CKernelHandle thread(::CreateThread(nullptr, 0, &OtherStart::Run, this, 0, nullptr));
        ::WaitForSingleObject(thread.Get(), mt_test::kHangMs);
    }
};

// The start that waited out an exit runs on while the exit's event stays set (a waiter keeps it
// open): the starts after it wait too until its window takes hand-overs; then they hand over.
TEST(SingleInstance, AfterAnExitTheNextInstanceTakesHandOversOnlyOnceItSaysSo)
{
    const CString strName = TestName("next");
    CSingleInstance next(strName);
    {
        RunningInstance exiting(strName, true, RunningInstance::kAbandons);
        ASSERT_TRUE(exiting.Started());
        exiting.End();
        ASSERT_EQ(next.Take(mt_test::kHangMs, {}), CSingleInstance::kFirst);
    }

    OtherStart early{strName, 0};
    early.RunOnItsThread();
    EXPECT_EQ(early.outcome, CSingleInstance::kGivenUp);
    EXPECT_EQ(early.nHandOvers, 0);

    next.TakeHandovers();
    OtherStart later{strName, mt_test::kHangMs};
    later.RunOnItsThread();
    EXPECT_EQ(later.outcome, CSingleInstance::kHandedOver);
    EXPECT_EQ(later.nHandOvers, 1);
}

}  // namespace
