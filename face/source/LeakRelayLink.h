#pragma once
// The vulnerability page's end of the leak relay: its callback queue, the relay's running flag and
// the relay thread (LeakRelayThread), kept in one object because the relay uses all of them until
// it has ended. The page creates the queue's event before the engine task, hands Callback() to the
// engine, starts the relay once the task is initialised, and stops it before the task is freed.
#include <windows.h>

#include <memory>

#include "face/source/EngineRelay.h"
#include "platform/HandleOwners.h"

class ILeakRepairCallback;
class MVCLeakRepairCallback;
struct LeakRepairMessage;

class CLeakRelayLink
{
public:
    CLeakRelayLink();
    ~CLeakRelayLink();
    CLeakRelayLink(const CLeakRelayLink&) = delete;
    CLeakRelayLink& operator=(const CLeakRelayLink&) = delete;

    // The queue's event (unnamed, manual reset); a second call keeps the first one.
    BOOL CreateQueueEvent();
    // The queue as the engine's callback.
    ILeakRepairCallback* Callback();
    // Sets the running flag; the relay loops while it is set.
    void SetRunning(bool bRunning);
    // Starts the relay with the window its requests go to, the page control they name and an event
    // that ends it as well (null: none). FALSE without a window or target, or when no thread starts.
    BOOL Start(HWND hMainWnd, void* pTarget, HANDLE hStopEvent);
    // The relay thread's handle, null when none was started or it was let go.
    HANDLE Thread() const { return m_thread.Get(); }
    // The relay thread exists and has not ended.
    bool IsRelayRunning() const;
    // Records the relay has taken from the queue so far (see EngineRelayArgs::nTaken).
    LONG RecordsTaken() const { return m_args.nTaken; }
    // Queues a record of the page's own (the fence) behind everything the engine queued so far.
    void Push(const LeakRepairMessage& message);
    // Clears the flag and wakes the relay; does not wait.
    void Stop();
    // Closes the handle of a relay that has ended.
    void CloseThread() { m_thread.Close(); }

private:
    std::unique_ptr<MVCLeakRepairCallback> m_pQueue;
    volatile LONG m_nRunning = 0;
    LeakRelayArgs m_args;
    CKernelHandle m_thread;
};
