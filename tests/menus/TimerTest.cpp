// Named timers on the first dialog: none without a dialog, an id and its name on the dialog, removal
// by id and by name, and the framework's timer hook reached on the window thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenusFixture.h"
#include "Waits.h"

using namespace mt_menus;

namespace {

struct HookCall
{
    UINT id;
    std::wstring name;
    DWORD thread;
};

std::vector<HookCall> g_hookCalls;

void RecordHook(UINT uTimerID, const CString& strTimerName)
{
    g_hookCalls.push_back({uTimerID, strTimerName.GetString(), GetCurrentThreadId()});
}

class TimerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_hookCalls.clear();
        previous = DuiSystemUiServices::SetTimerHookObserver(&RecordHook);
    }
    void TearDown() override { DuiSystemUiServices::SetTimerHookObserver(previous); }

    DuiSystemUiServices::TimerHookFn previous = nullptr;
};

TEST_F(TimerTest, NoDialogNoTimer)
{
    OwnerOptions options;
    options.createOwner = false;
    OwnerDialogTest env(options);
    EXPECT_EQ(env.Fw().Sys()->AddTimer(20, L"tick", 1), 0u);
    env.Fw().Sys()->RemoveTimer(0);
    env.Fw().Sys()->RemoveTimerByName(L"tick");
    // Kept on time: a timer that ran anyway would report within its 20 ms period, and only a while
    // of pumping can show that none comes.
    Pump(100);
    EXPECT_TRUE(g_hookCalls.empty());
}

TEST_F(TimerTest, NamedTimerTicksTheHookOnTheWindowThreadUntilRemoved)
{
    OwnerDialogTest env(OwnerOptions{});
    ASSERT_NE(env.Owner(), nullptr);
    DuiSystem* sys = env.Fw().Sys();
    UINT id = sys->AddTimer(20, L"tick", 1);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(env.Owner()->HasTimer(id));
    EXPECT_TRUE(env.Owner()->HasTimerName(L"tick"));
    ASSERT_TRUE(PumpUntil([] { return g_hookCalls.size() >= 3; }, mt_test::kHangMs));
    for (const HookCall& call : g_hookCalls)
    {
        EXPECT_EQ(call.id, id);
        EXPECT_EQ(call.name, L"tick");
        EXPECT_EQ(call.thread, GetCurrentThreadId());
    }

    sys->RemoveTimer(id);
    EXPECT_FALSE(env.Owner()->HasTimer(id));
    // Reports handed over before the removal are handled first; then, kept on time, a while in which
    // a timer still running would report again within its period.
    ASSERT_TRUE(mt_windows::PumpPosted());
    g_hookCalls.clear();
    Pump(100);
    EXPECT_TRUE(g_hookCalls.empty());

    UINT second = sys->AddTimer(20, L"named", 1);
    ASSERT_NE(second, 0u);
    UINT silent = sys->AddTimer(20, L"silent", 0);
    ASSERT_NE(silent, 0u);
    ASSERT_TRUE(PumpUntil([] { return !g_hookCalls.empty(); }, mt_test::kHangMs));
    sys->RemoveTimerByName(L"named");
    EXPECT_FALSE(env.Owner()->HasTimerName(L"named"));
    EXPECT_TRUE(env.Owner()->HasTimerName(L"silent"));
    ASSERT_TRUE(mt_windows::PumpPosted());
    g_hookCalls.clear();
    // Kept on time, as above: the silent timer ticks meanwhile and must not reach the hook.
    Pump(100);
    // A timer without the by-name flag never reaches the hook.
    EXPECT_TRUE(g_hookCalls.empty());
    sys->RemoveTimerByName(L"silent");
}

}  // namespace
