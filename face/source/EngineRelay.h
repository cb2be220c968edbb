#pragma once
// Relay threads between an engine's callback queue and the window thread. The trash-clean and
// leak-repair engines report on their own threads into a queue; one relay per running engine task
// waits on the queue's event, takes the whole queue in one locked step and hands each record, in the
// order stored, to its page as a worker request (a synchronous send to the main window).
//
// The same loop serves every page that runs an engine: the one-click clean page (CleanPumpThread
// over its CTaskCleanCallback), the vulnerability page and the check-up (LeakRelayThread over their
// MVCLeakRepairCallback, and the check-up's trash relays over theirs). A page differs only in what
// it hands the thread: its queue, its running flag, the main window, its page control and how long
// one wait may last.
//
// Stopping: whoever stops a relay clears its flag and wakes it (the queue's SignalEvent, or the
// optional stop event, normally the process's exit event). The relay looks at both before every wait.
// A cleared flag that finds it sending costs the rest of the batch it has taken, which it sends whole
// before it ends (records still in the queue stay there). The stop event is also looked at before
// every send: once the exit has begun the relay sends nothing more and drops the rest of its batch.
// It never holds the queue's lock while it sends, and it never touches a control. A relay is joined
// with a bound and never killed.
#include <windows.h>

struct TrashCleanMessage;
struct LeakRepairMessage;
class CTaskCleanCallback;
class MVCLeakRepairCallback;

// What a relay thread is handed when it starts. The starter fills it on the window thread (the main
// window and the page control are looked up there) and keeps it alive, unchanged but for the flag,
// until the thread has ended.
template <class Queue>
struct EngineRelayArgs
{
    Queue* pQueue = nullptr;
    volatile LONG* pRunning = nullptr;  // the relay loops while it is nonzero; null: it ends at once
    HWND hMainWnd = nullptr;            // window the worker requests are sent to
    void* pTarget = nullptr;            // the page control named in every request (word 6)
    HANDLE hStopEvent = nullptr;        // optional: once set, the relay sends nothing more and ends
    DWORD dwWaitMs = INFINITE;          // longest wait for a record before the flag is looked at again
    volatile LONG nPasses = 0;          // flag checks before a wait so far (for diagnostics)
    // Records taken from the queue so far, counted before the first of a batch is sent: once it has
    // grown, the relay is committed to sending that batch whole unless the stop event comes (for
    // diagnostics and tests).
    volatile LONG nTaken = 0;
};

using CleanPumpArgs = EngineRelayArgs<CTaskCleanCallback>;
using LeakRelayArgs = EngineRelayArgs<MVCLeakRepairCallback>;

// The one-click clean page's pump (argument: CleanPumpArgs*, normally with a 1,000 ms wait); each
// record goes out with its notification type as the request code. Ends with 1.
DWORD WINAPI CleanPumpThread(LPVOID pArgs);
// The leak relay (argument: LeakRelayArgs*, normally waiting without a limit); each record goes out
// with its code (28 to 36, 0 for a type above 8). Ends with 0.
DWORD WINAPI LeakRelayThread(LPVOID pArgs);

// The loop itself, on the calling thread; what the two thread routines run.
template <class Queue>
void RunEngineRelay(EngineRelayArgs<Queue>& args);

// Starts pfnThread with pArgs; the new thread's handle, or null (nothing started).
HANDLE StartRelayThread(LPTHREAD_START_ROUTINE pfnThread, void* pArgs);

// Tells a relay to stop without waiting for it: the flag is cleared and the queue's event set, so a
// relay asleep in its wait returns at once. Safe from any thread.
void StopEngineRelay(CleanPumpArgs& args);
void StopEngineRelay(LeakRelayArgs& args);
