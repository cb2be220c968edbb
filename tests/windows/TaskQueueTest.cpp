// The task queue and its thread: order, priority, cancellation at stop, numbering, the hand-over to
// the window thread, and the notification task.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WindowsFixture.h"
#include <windows.h>
#include <gdiplus.h>

#include "framework/ControlBaseFont.h"
#include "framework/DlgBase.h"
#include "framework/TaskQueue.h"
#include "platform/CriticalSection.h"
#include "platform/HandleOwners.h"
#include "Waits.h"

using namespace mt_windows;
using ZerIvurid::IBaseTask;

namespace {

// What happened to the recording tasks, in order: "run <tag>", "finish <tag> <code>", "delete <tag>".
struct Journal
{
    // Tasks add lines from the task thread (and from wherever the queue deletes them) while the
    // test thread takes them, so every touch of lines holds this lock.
    CriticalSection lock;
    std::vector<std::string> lines;
    void Add(const std::string& line)
    {
        CriticalSectionLock guard(lock);
        lines.push_back(line);
    }
    // Waits (bounded only against a hang) until at least count lines are there and takes them all.
    // The wait takes no sent message.
    std::vector<std::string> Take(size_t count = 0)
    {
        // The check and the swap below take the lock separately, so lines added in between come
        // back too: Take can return more than count lines. With count 0 the wait ends at once and
        // returns whatever is there.
        mt_test::WaitUntil([&] {
            CriticalSectionLock guard(lock);
            return lines.size() >= count;
        });
        CriticalSectionLock guard(lock);
        std::vector<std::string> out;
        // Swapping empties the journal, so the next Take counts only lines added after this one.
        out.swap(lines);
        return out;
    }
};

// Journals its run, its finish code and its deletion, so a test can see the order the queue drives
// them in. The tests expect finish code 3 after a TRUE run, 1 after a FALSE run and 2 for a task
// dropped at stop.
class RecordingTask : public IBaseTask
{
public:
    // With no gate the run returns at once; bWindowThread sets the flag that asks the queue to run
    // the task on the window thread.
    RecordingTask(Journal& journal, std::string tag, HANDLE hGate = nullptr, BOOL bWindowThread = FALSE)
        : IBaseTask(kActionTask),
          m_journal(journal),
          m_tag(std::move(tag)),
          m_hGate(hGate)
    {
        m_bRunOnWindowThread = bWindowThread;
    }
    // The deletion is journalled too, so tests see the queue free each task after its finish.
    ~RecordingTask() override { m_journal.Add("delete " + m_tag); }
    BOOL Run(CTaskQueue*) override
    {
        m_journal.Add("run " + m_tag);
        // The gate keeps the task busy so the test can queue more behind it; the wait is bounded
        // by kHangMs so a missed SetEvent cannot hang the test.
        if (m_hGate)
            WaitForSingleObject(m_hGate, mt_test::kHangMs);
        // Only the tag "fails" makes the run report failure, which the tests expect to surface as
        // finish code 1.
        return m_tag != "fails";
    }
    void OnFinished(CTaskQueue*, int nCode) override { m_journal.Add("finish " + m_tag + " " + std::to_string(nCode)); }

private:
    Journal& m_journal;
    std::string m_tag;
    HANDLE m_hGate;
};

// Ends its run with a send to a window of the test thread, so it returns only once that thread
// takes sent messages: the test thread does that first inside StopTaskThread, after the stop is
// marked.
class SendingTask : public RecordingTask
{
public:
    SendingTask(Journal& journal, std::string tag, HWND hWnd) : RecordingTask(journal, std::move(tag)),
                                                                m_hWnd(hWnd)
    {
    }
    BOOL Run(CTaskQueue* pQueue) override
    {
        // The "run" line is journalled before the send blocks, so the test can wait for it and
        // know the task is in its send.
        BOOL bResult = RecordingTask::Run(pQueue);
        DWORD_PTR result = 0;
        ::SendMessageTimeoutW(m_hWnd, WM_NULL, 0, 0, SMTO_NORMAL, mt_test::kHangMs, &result);
        return bResult;
    }

private:
    HWND m_hWnd;
};

// A second start fails while the thread runs, task numbers count up from 1, a null task gets 0,
// tasks queued during a busy run go afterwards in queue order, and a second stop returns FALSE.
TEST(TaskQueueTest, TasksQueuedWhileBusyAllRunInOrderAfterIt)
{
    Journal journal;
    CTaskQueue queue;
    CKernelHandle gate(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(queue.StartTaskThread(THREAD_PRIORITY_NORMAL));
    EXPECT_FALSE(queue.StartTaskThread(THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(queue.QueueTask(new RecordingTask(journal, "busy", gate.Get())), 1);
    // Waiting for "run busy" makes sure a, fails and c are queued while busy is still held by its
    // gate.
    ASSERT_EQ(journal.Take(1), std::vector<std::string>{"run busy"});
    EXPECT_EQ(queue.QueueTask(new RecordingTask(journal, "a")), 2);
    EXPECT_EQ(queue.QueueTask(new RecordingTask(journal, "fails")), 3);
    EXPECT_EQ(queue.QueueTask(new RecordingTask(journal, "c")), 4);
    EXPECT_EQ(queue.QueueTask(nullptr), 0);
    // Opening the gate lets busy finish, and the three tasks behind it then run one after another.
    SetEvent(gate.Get());
    std::vector<std::string> expected = {"finish busy 3", "delete busy", "run a", "finish a 3", "delete a",
                                         "run fails", "finish fails 1", "delete fails", "run c", "finish c 3",
                                         "delete c"};
    EXPECT_EQ(journal.Take(expected.size()), expected);
    EXPECT_TRUE(queue.StopTaskThread(INFINITE));
    // The thread is already stopped, so this stop reports FALSE.
    EXPECT_FALSE(queue.StopTaskThread(INFINITE));
}

// All three tasks are queued before the thread starts, so the queue picks among them: urgent, with
// priority 10, goes first although queued last.
TEST(TaskQueueTest, SmallerPriorityValueRunsFirstEqualOnesInOrder)
{
    Journal journal;
    CTaskQueue queue;
    queue.QueueTask(new RecordingTask(journal, "a"));
    queue.QueueTask(new RecordingTask(journal, "b"));
    auto* urgent = new RecordingTask(journal, "urgent");
    urgent->SetPriority(10);
    queue.QueueTask(urgent);
    ASSERT_TRUE(queue.StartTaskThread(THREAD_PRIORITY_NORMAL));
    // Each task gives three lines (run, finish, delete): 3 tasks make 9 lines, so the runs sit at
    // 0, 3 and 6.
    std::vector<std::string> lines = journal.Take(9);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "run urgent");
    EXPECT_EQ(lines[3], "run a");
    EXPECT_EQ(lines[6], "run b");
    queue.StopTaskThread(INFINITE);
}

TEST(TaskQueueTest, StopCancelsQueuedTasksInOrderAndNumberingRestarts)
{
    Journal journal;
    CTaskQueue queue;
    // A message-only window owned by the test thread, the target of the busy task's send.
    HWND hWnd = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(hWnd, nullptr);
    ASSERT_TRUE(queue.StartTaskThread(THREAD_PRIORITY_NORMAL));
    queue.QueueTask(new SendingTask(journal, "busy", hWnd));
    // Only once busy is running are x and y queued, so they wait behind it and are still queued at
    // the stop.
    ASSERT_EQ(journal.Take(1), std::vector<std::string>{"run busy"});
    queue.QueueTask(new RecordingTask(journal, "x"));
    queue.QueueTask(new RecordingTask(journal, "y"));

    // The busy task is held in its send until the stop below takes it.
    EXPECT_TRUE(queue.StopTaskThread(INFINITE));
    // Destroyed only after the stop, once the send that targets it has been taken.
    DestroyWindow(hWnd);
    // busy completed its run and finishes with 3; x and y never run and finish with 2, in queue
    // order.
    std::vector<std::string> expected = {"finish busy 3", "delete busy", "finish x 2", "delete x", "finish y 2",
                                         "delete y"};
    // Take() does not wait: the expectation relies on every line being journalled by the time
    // StopTaskThread returns.
    EXPECT_EQ(journal.Take(), expected);
    EXPECT_EQ(queue.GetTaskCount(), 0);

    ASSERT_TRUE(queue.StartTaskThread(THREAD_PRIORITY_NORMAL));
    // After a restart the numbering starts again from 1.
    EXPECT_EQ(queue.QueueTask(new RecordingTask(journal, "again")), 1);
    queue.StopTaskThread(INFINITE);
}

TEST(TaskQueueTest, WindowThreadTaskWithoutWindowIsNeitherRunNorCompleted)
{
    Journal journal;
    CTaskQueue queue;
    ASSERT_TRUE(queue.StartTaskThread(THREAD_PRIORITY_NORMAL));
    // TRUE asks for the window thread, but this test creates no window, so the queue has nowhere
    // to hand the task.
    queue.QueueTask(new RecordingTask(journal, "orphan", nullptr, TRUE));
    // Only the deletion is journalled: no run line and no finish line.
    EXPECT_EQ(journal.Take(1), std::vector<std::string>{"delete orphan"});
    queue.StopTaskThread(INFINITE);
}

// ---- on the window thread, through the first dialog -----------------------------------------------

const wchar_t kFirst[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="120" height="80"><base/><body/></dlg>)";

// Builds a dialog with ten 15x15 testctl controls in a row, named notify.type.0 to notify.type.9,
// plus the notify.icon image. For i = 3 the control's pos is "60,90,75,105".
std::wstring NotifyFile()
{
    std::wstring xml = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<dlg width=\"300\" height=\"120\"><base/><body>\n";
    for (int i = 0; i < 10; ++i)
        xml += L"<testctl name=\"notify.type." + std::to_wstring(i) + L"\" pos=\"" + std::to_wstring(i * 20) +
               L",90," + std::to_wstring(i * 20 + 15) + L",105\"/>\n";
    xml += L"<img name=\"notify.icon\" pos=\"10,10,60,60\"/>\n</body></dlg>";
    return xml;
}

Framework::Options WindowOptions()
{
    Framework::Options options;
    options.dialogs[L"dlg_first"] = kFirst;
    options.dialogs[L"dlg_notifymsg"] = NotifyFile();
    options.images[L"IDB_ICON_WARN"] = L"icon_w.png";
    return options;
}

class WindowTaskTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The 17x17 picture is written before any dialog loads, and its width is what the
        // notification icon is checked against.
        ASSERT_TRUE(WritePicture(fw.File(L"icon_w.png"), 17, 17, RGB(255, 0, 0)));
        first = fw.Sys()->CreateDialogFromXml(L"dlg_first", nullptr, CString(), FALSE);
        ASSERT_NE(first, nullptr);
    }
    Framework fw{WindowOptions()};
    CDlgBase* first = nullptr;
};

TEST_F(WindowTaskTest, ActionTaskWithoutActionReachesHandlersOnWindowThread)
{
    // The queue's window target is the first dialog's window, so window-thread tasks go to it.
    EXPECT_EQ(fw.Sys()->GetTaskQueue()->GetWindowTarget(), first->GetSafeHwnd());
    auto* handler = new RecordingHandler;
    fw.Sys()->AddHandler(handler);
    fw.Sys()->QueueActionTask(5, 2, 0, 0, L"nothing", CString(), first);
    // The handler can only be reached while this thread pumps messages, since the task thread
    // hands the task over to the first dialog.
    EXPECT_TRUE(PumpUntil([&] { return !handler->calls.empty(); }, mt_test::kHangMs));
    ASSERT_EQ(handler->calls.size(), 1u);
    EXPECT_EQ(handler->calls[0].uID, 5u);
    EXPECT_EQ(handler->calls[0].name, L"nothing");
    // The handler ran on the test thread, the one that owns the first dialog.
    EXPECT_EQ(handler->calls[0].threadId, GetCurrentThreadId());
}

// The windows of this thread that were told to show, in order.
std::vector<HWND> g_shown;

// Called for each message sent to a window of this thread; it records those whose WM_SHOWWINDOW
// says the window is being shown.
LRESULT CALLBACK WatchShow(int code, WPARAM wParam, LPARAM lParam)
{
    auto* cwp = reinterpret_cast<CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && cwp->message == WM_SHOWWINDOW && cwp->wParam)
        g_shown.push_back(cwp->hwnd);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(WindowTaskTest, NotificationDialogIsPreparedWithoutEverShowingAndShowsOnItsFirstNotification)
{
    g_shown.clear();
    // Hooks only this thread, the one that owns the dialogs.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &WatchShow, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    fw.Sys()->PrepareNotifyDialog(L"dlg_notifymsg", CString());
    CDlgBase* notify = fw.Sys()->GetNotifyDialog();
    // Copied straight after preparing, before any pumping, so it holds only the shows made while
    // preparing.
    std::vector<HWND> shownWhilePrepared = g_shown;
    ASSERT_NE(notify, nullptr);
    ASSERT_TRUE(IsWindow(notify->GetSafeHwnd()));
    EXPECT_TRUE(shownWhilePrepared.empty());
    EXPECT_FALSE(notify->IsWindowVisible());

    fw.Sys()->QueueNotifyTask(L"message", 0x31, L"caption", 0, 0, 0);
    bool bShown = PumpUntil([&] { return notify->IsWindowVisible() != FALSE; }, mt_test::kHangMs);
    // Unhooked before the assert below, so the hook is removed even when that assert ends the
    // test.
    UnhookWindowsHookEx(hook);
    ASSERT_TRUE(bShown);
    // The same dialog object is reused for the notification.
    EXPECT_EQ(fw.Sys()->GetNotifyDialog(), notify);
    EXPECT_NE(std::find(g_shown.begin(), g_shown.end(), notify->GetSafeHwnd()), g_shown.end());
}

TEST_F(WindowTaskTest, NotifyTaskFillsShowsAndRecreatesTheNotificationDialog)
{
    fw.Sys()->PrepareNotifyDialog(L"dlg_notifymsg", CString());
    CDlgBase* notify = fw.Sys()->GetNotifyDialog();
    ASSERT_NE(notify, nullptr);
    EXPECT_FALSE(notify->IsWindowVisible());
    // Its window goes: the task makes the dialog again before filling it.
    notify->DestroyWindow();

    fw.Sys()->QueueNotifyTask(L"message", 0x31, L"caption", 0, 0, 0);
    // The dialog is fetched again on each try, since the task makes a new one.
    ASSERT_TRUE(PumpUntil([&] {
        CDlgBase* d = fw.Sys()->GetNotifyDialog();
        return d && d->IsWindowVisible();
    },
                          mt_test::kHangMs));
    notify = fw.Sys()->GetNotifyDialog();
    std::vector<int> visible;
    for (int i = 0; i < 10; ++i)
    {
        CControlBase* type = notify->FindControl(CString(L"notify.type.") + CString(std::to_wstring(i).c_str()));
        ASSERT_NE(type, nullptr);
        if (type->GetVisible())
            visible.push_back(i);
    }
    // Exactly one type control is left visible after the notification.
    EXPECT_EQ(visible, std::vector<int>{1});
    auto* icon = dynamic_cast<CControlBaseFont*>(notify->FindControl(L"notify.icon"));
    // The icon holds an image, and the check below confirms it is the 17-pixel picture written in
    // SetUp.
    ASSERT_TRUE(icon && icon->GetImage());
    EXPECT_EQ(icon->GetImage()->GetWidth(), 17u);
    // Width 0 keeps the size of the file.
    RECT rc;
    GetClientRect(notify->GetSafeHwnd(), &rc);
    EXPECT_EQ(rc.right, 300);
    EXPECT_EQ(rc.bottom, 120);
}

// Shown by a notification, the dialog sits in the screen's bottom right corner, the corner a
// full-screen window's client area ends at, and wholly inside the work area whatever its size: the
// system metrics of that corner can lie past the screen's bottom edge.
TEST_F(WindowTaskTest, NotificationDialogShowsWhollyInTheBottomRightCorner)
{
    struct Case
    {
        int nWidth, nHeight;  // given by the notification; 0: the file's
        int nExpectedWidth, nExpectedHeight;
    };
    const Case cases[] = {{0, 0, 300, 120}, {420, 260, 420, 260}};
    RECT rcWork = {};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0));
    // The expected corner is the smaller of the full-screen client size and the work area's edge:
    // with SM_CXFULLSCREEN 1920 and a work area ending at 1900, right is 1900.
    const LONG right = std::min<LONG>(GetSystemMetrics(SM_CXFULLSCREEN), rcWork.right);
    const LONG bottom = std::min<LONG>(GetSystemMetrics(SM_CYFULLSCREEN), rcWork.bottom);
    fw.Sys()->PrepareNotifyDialog(L"dlg_notifymsg", CString());
    for (const Case& c : cases)
    {
        // Failures are labelled with the case's width.
        SCOPED_TRACE(c.nWidth);
        fw.Sys()->QueueNotifyTask(L"message", 0x40, CString(), 0, c.nWidth, c.nHeight);
        CDlgBase* notify = nullptr;
        RECT rc = {};
        // The wait also checks the size, since the window may still show the previous case's size
        // when it first turns visible.
        ASSERT_TRUE(PumpUntil([&] {
            notify = fw.Sys()->GetNotifyDialog();
            if (!notify || !notify->IsWindowVisible())
                return false;
            GetWindowRect(notify->GetSafeHwnd(), &rc);
            return rc.right - rc.left == c.nExpectedWidth && rc.bottom - rc.top == c.nExpectedHeight;
        },
                              mt_test::kHangMs));
        EXPECT_EQ(rc.right, right);
        EXPECT_EQ(rc.bottom, bottom);
        EXPECT_GE(rc.left, rcWork.left);
        EXPECT_GE(rc.top, rcWork.top);
        // Hidden between cases, so the next notification is seen showing again.
        fw.Sys()->HideNotifyDialog();
    }
}

}  // namespace
