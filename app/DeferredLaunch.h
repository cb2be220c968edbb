#pragma once
// Start-up work that the first frame need not wait for: starting the tray program. Under Wine the
// new process takes 40-50 ms to start, all of it on the calling thread, and a window made at the
// same time on another thread waits for it as long. Armed on the window thread, the work waits for
// a thread timer, whose message that thread takes only when none of its windows has a paint
// pending, so it follows the first frame; it then runs on a thread of its own, so the window keeps
// answering while the process starts.
#include <windows.h>

#include <functional>

#include "platform/WorkerThread.h"

class CDeferredLaunch
{
public:
    explicit CDeferredLaunch(std::function<void()> work);
    // Finish.
    ~CDeferredLaunch();
    CDeferredLaunch(const CDeferredLaunch&) = delete;
    CDeferredLaunch& operator=(const CDeferredLaunch&) = delete;

    // On the window thread, whose message loop then starts the work. One launch is armed at a time
    // in a process; without a timer (none left, or another launch armed) the work runs at once.
    void Arm();
    // Runs armed work on the calling thread when it has not started yet, then waits for it
    // (bounded). Work never armed never runs.
    void Finish();
    bool HasStarted() const { return m_bStarted; }

    static constexpr DWORD kFinishWaitMs = 10000;

private:
    static void CALLBACK OnTimer(HWND hWnd, UINT uMsg, UINT_PTR uTimerID, DWORD dwTime);
    void Disarm();
    // Starts the work on its own thread (on the calling thread when no thread can be made).
    void Start();

    std::function<void()> m_work;
    UINT_PTR m_uTimerID = 0;
    bool m_bArmed = false;
    bool m_bStarted = false;
    CWorkerThread m_thread;
    // The armed launch: a thread timer's callback has nothing but the timer's id to go by.
    static CDeferredLaunch* s_pArmed;
};
