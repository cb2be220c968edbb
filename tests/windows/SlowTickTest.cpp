// A window thread that cannot keep up with the animation tick (every tick's work takes longer than
// the tick's period, as on a busy machine) still paints what changed and still takes the user's keys:
// the tick reaches the window thread as a posted message, which the system serves before paint and
// input, so the next tick must not be waiting when the thread looks at its queue after a tick, after
// any tick, not only after every second one.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "WindowsFixture.h"
#include "Waits.h"
#include "framework/DlgBase.h"
#include "interfaces/WorkerMessage.h"

using namespace mt_windows;

namespace {

// "slow" takes 45 ms of every 30 ms tick.
const wchar_t kSlow[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="400" height="300" topmost="1">
<base/>
<body>
<testctl name="slow" pos="300,10,390,40" color="808080" tick-ms="45"/>
<testctl name="tab.1" pos="10,100,60,130" tabstop="1"/>
<testctl name="tab.2" pos="70,100,120,130" tabstop="1"/>
<div name="panel" pos="10,150,200,290">
<testctl name="panel.item" pos="20,20,120,120" color="0000FF"/>
</div>
</body>
</dlg>)";

Framework::Options Dialogs()
{
    Framework::Options options;
    options.dialogs[L"dlg_slow"] = kSlow;
    return options;
}

enum class Change
{
    kOnWindowThread,  // the window thread recolours the item and asks for its repaint
    kFromWorker,      // a worker request from another thread does (its repaint is held for a frame)
    kKeyTyped,        // the user presses Tab: the focus goes to the first tab stop
    kEveryTick,       // every tick changes the slow control: each change is painted before the next tick
};

struct SlowCase
{
    const char* name;
    Change change;
};

class SlowTickTest : public ::testing::TestWithParam<SlowCase>
{
protected:
    void SetUp() override
    {
        dlg = fw.Sys()->CreateDialogFromXml(L"dlg_slow", nullptr, CString(), FALSE);
        ASSERT_NE(dlg, nullptr);
        hWnd = dlg->GetSafeHwnd();
        ASSERT_TRUE(PumpUntilSettled(dlg));
        slow = dynamic_cast<TestControl*>(dlg->FindControl(L"slow"));
        panel = dlg->FindControl(L"panel");
        ASSERT_TRUE(slow && panel);
        item = dynamic_cast<TestControl*>(panel->FindControl(L"panel.item"));
        ASSERT_NE(item, nullptr);
        // From here on every turn of the thread finds the next tick waiting unless it is held back.
        ASSERT_TRUE(PumpUntil([&] { return slow->ticks >= 2; }, mt_test::kHangMs));
    }
    void TearDown() override
    {
        if (dlg)
            fw.Sys()->DestroyDialog(dlg);
    }

    bool ScreenShowsItemIn(COLORREF color) const
    {
        RECT rcWnd;
        GetWindowRect(hWnd, &rcWnd);
        const CPoint centre = item->GetRect().CenterPoint();
        return ScreenShot(rcWnd).At(rcWnd.left + centre.x, rcWnd.top + centre.y) == color;
    }

    Framework fw{Dialogs()};
    CDlgBase* dlg = nullptr;
    HWND hWnd = nullptr;
    TestControl* slow = nullptr;
    CControlBase* panel = nullptr;
    TestControl* item = nullptr;
};

TEST_P(SlowTickTest, TheWindowStillPaintsAndTakesKeys)
{
    const COLORREF kNew = RGB(0xFF, 0x80, 0x00);
    switch (GetParam().change)
    {
    case Change::kOnWindowThread:
    {
        item->SetAttribute(L"color", L"FF8000", FALSE);
        item->RepaintViaParent(TRUE);
        EXPECT_TRUE(PumpUntil([&] { return ScreenShowsItemIn(kNew); }, mt_test::kHangMs));
        break;
    }
    case Change::kFromWorker:
    {
        auto* handler = new RecordingHandler;
        ASSERT_TRUE(fw.Sys()->RegisterHandler(dlg, handler, L"panel"));
        handler->onMessage = [this](const RecordingHandler::Call&) -> LRESULT {
            item->SetAttribute(L"color", L"FF8000", FALSE);
            item->RepaintViaParent(TRUE);
            return 0;
        };
        WorkerMessageBlock block;
        ZeroMemory(&block, sizeof(block));
        block.target = static_cast<CDuiObject*>(panel);
        std::atomic<bool> answered{false};
        std::thread worker([&] {
            SendMessageW(hWnd, WM_WORKER_REQUEST, 0, reinterpret_cast<LPARAM>(&block));
            answered = true;
        });
        EXPECT_TRUE(PumpUntil([&] { return answered.load(); }, mt_test::kHangMs));
        worker.join();
        ASSERT_EQ(1u, handler->calls.size());
        EXPECT_TRUE(PumpUntil([&] { return ScreenShowsItemIn(kNew); }, mt_test::kHangMs));
        break;
    }
    case Change::kKeyTyped:
    {
        TestControl* first = dynamic_cast<TestControl*>(dlg->FindControl(L"tab.1"));
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == hWnd; }, mt_test::kHangMs));
        INPUT keys[2] = {};
        keys[0].type = keys[1].type = INPUT_KEYBOARD;
        keys[0].ki.wVk = keys[1].ki.wVk = VK_TAB;
        keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
        ASSERT_EQ(2u, SendInput(2, keys, sizeof(INPUT)));
        EXPECT_TRUE(PumpUntil([&] { return first->focusGained > 0; }, mt_test::kHangMs));
        break;
    }
    case Change::kEveryTick:
    {
        ASSERT_EQ(slow->SetAttribute(L"tick-paint", L"1", FALSE), 1);
        const int nTicks = slow->ticks;
        const int nRenders = slow->renders;
        ASSERT_TRUE(PumpUntil([&] { return slow->ticks >= nTicks + 12; }, mt_test::kHangMs));
        EXPECT_EQ(slow->ticksAheadOfPaint, 0) << "of " << slow->ticks - nTicks << " ticks";
        EXPECT_GE(slow->renders - nRenders, 11);
        slow->SetAttribute(L"tick-paint", L"0", FALSE);
        break;
    }
    }
    // The ticks went on meanwhile: nothing was bought by stopping the animation.
    const int nTicks = slow->ticks;
    EXPECT_TRUE(PumpUntil([&] { return slow->ticks > nTicks; }, mt_test::kHangMs));
}

INSTANTIATE_TEST_SUITE_P(Table, SlowTickTest,
                         ::testing::Values(SlowCase{"ChangeOnTheWindowThread", Change::kOnWindowThread},
                                           SlowCase{"ChangeFromAWorkerRequest", Change::kFromWorker},
                                           SlowCase{"KeyTyped", Change::kKeyTyped},
                                           SlowCase{"EveryTickPaintedBeforeTheNext", Change::kEveryTick}),
                         [](const ::testing::TestParamInfo<SlowCase>& info) { return std::string(info.param.name); });

}  // namespace
