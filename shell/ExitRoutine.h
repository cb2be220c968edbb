#pragma once
// The orderly exit. A page's close button hides the main window at once and starts one exit thread;
// that thread stops the optimiser clients, ends the pages' relay and worker threads, stops and
// frees the trash-clean tasks and finally posts WM_QUIT to the main window, whose modal loop then
// ends on the window thread (where the framework is released).
//
// Threads are never killed: clearing the running flags and setting the exit event tells every
// loop to return, and each thread is joined with a bound. A thread killed while it held its
// queue's lock would hang the engine stop that follows; one that does not end within the bound is
// logged and left to end with the process.
//
// Every close path marks the exit as begun first (BeginExit), before it hides the window or waits for
// anything: a second instance's hand-over that comes while a page stops its engines must find the exit
// begun, or it would bring the hidden window back only for the exit to take it away. From then on no
// hand-over brings the window back (see IsAppExiting), and the program's other starts see the exit
// too (the instance event, set with the exit event) and wait for this process to end instead.
//
// The exit runs once: a second close only hides the window again.
#include <windows.h>

#include <mutex>

#include "platform/HandleOwners.h"

class CDlgBase;
class ITrashCleanTask;

class CExitRoutine
{
public:
    static constexpr DWORD kJoinBoundMs = 2000;

    // The bound of each join; the process's routine takes kJoinBoundMs.
    explicit CExitRoutine(DWORD dwJoinBoundMs = kJoinBoundMs);
    // Waits (bounded) for an exit thread that is still running: it uses this object.
    ~CExitRoutine();
    CExitRoutine(const CExitRoutine&) = delete;
    CExitRoutine& operator=(const CExitRoutine&) = delete;

    // Marks the exit as begun: the exit event, and the instance event when there is one. Runs again
    // harmlessly.
    void BeginExit();
    // Marks the exit as begun, hides the main dialog synchronously and starts the exit thread once;
    // returns 1.
    LRESULT OnClose(CDlgBase* pMainDlg);
    // The exit in its fixed order; the first call does the work, later calls return at once.
    void ExitApplication(HWND hMainWnd);

    // Manual-reset event, set as the exit begins (first thing at the close, or in ExitApplication),
    // before anything is stopped: page loops wait on it beside their own events so that they return
    // promptly, pages start no new work and hand-overs are ignored once it is set.
    HANDLE ExitEvent() const { return m_exitEvent.Get(); }
    bool IsExiting() const { return ::WaitForSingleObject(m_exitEvent.Get(), 0) == WAIT_OBJECT_0; }
    // The event the program's other starts look at (a named manual-reset event); the routine keeps
    // its own duplicate and sets it together with the exit event. Null takes it back.
    void ShareExitWith(HANDLE hInstanceEvent);
    // The exit thread, null until OnClose has started it.
    HANDLE ExitThread() const { return m_exitThread.Get(); }

    // A page thread that calls g_pOptimiseRunopt (the optimise scan page's acceleration) registers
    // its stop here and is stopped before the clients are freed: pfnStop(pContext, bound) returns
    // TRUE once the thread has ended. One that is still running past the bound keeps that client
    // alive (stopped) to the end of the process. A null pfnStop with the same context takes the
    // registration back.
    using WorkStopper = BOOL (*)(void* pContext, DWORD dwBoundMs);
    void SetOptimiseWorkStopper(WorkStopper pfnStop, void* pContext);

private:
    static DWORD WINAPI ExitApplicationThread(LPVOID pRoutine);
    void StopTrashTask(ITrashCleanTask* volatile* ppTask);
    void JoinThread(HANDLE volatile* phThread, const wchar_t* pszName);

    // Before the clients go; FALSE when the work still runs.
    BOOL StopOptimiseWork();

    std::mutex m_stopperLock;
    WorkStopper m_pfnStopOptimiseWork = nullptr;
    void* m_pOptimiseWorkContext = nullptr;
    const DWORD m_dwJoinBoundMs;
    CKernelHandle m_exitEvent;
    std::mutex m_instanceEventLock;
    CKernelHandle m_instanceEvent;
    CKernelHandle m_exitThread;
    HWND m_hMainWnd = nullptr;
    volatile LONG m_nCloseStarted = 0;
    volatile LONG m_nExitStarted = 0;
};

// The process's exit routine, shared by every page handler.
CExitRoutine& AppExitRoutine();

// AppExitRoutine().BeginExit: what a close does first, before it hides or waits.
void BeginAppExit();
// The page handlers' close button: AppExitRoutine().OnClose.
LRESULT OnClose(CDlgBase* pMainDlg);
// The exit event of the process (see CExitRoutine::ExitEvent).
HANDLE GetAppExitEvent();
// The process's exit has begun: what a page would start now would only be stopped again, or would
// outlive the stops the exit has already made; a second start's hand-over would show the hidden
// window only for the exit to take it away.
bool IsAppExiting();

// Stops nothing: returns the task to the library that made it, through that library's own
// FreeTrashCleanTask found at run time (the task's table lives in the library's image). FALSE when
// the task is null or no such export is found.
BOOL FreeTrashCleanTaskOfItsModule(ITrashCleanTask* pTask);
