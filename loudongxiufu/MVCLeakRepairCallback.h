// Queue between the leak-repair engine's threads and the page's relay thread.
//
// Order of teardown: stop the engine, clear the relay's flag and SignalEvent, join the relay, release
// the engine task, and only then destroy this object: the relay's TakeAll uses its lock.
#pragma once

#include <vector>

#include "interfaces/LeakRepair.h"
#include "platform/CriticalSection.h"
#include "platform/HandleOwners.h"

class MVCLeakRepairCallback : public ILeakRepairCallback
{
public:
    MVCLeakRepairCallback() = default;
    virtual int OnMessage(int type, void* data) override;
    virtual ~MVCLeakRepairCallback();

    // Creates the event when none exists; a second call keeps the one a relay may already wait on.
    int CreateQueueEvent();
    void PushMessage(const LeakRepairMessage* message);
    BOOL TakeAll(std::vector<LeakRepairMessage>& out);
    // Waits up to `ms` (INFINITE allowed), then resets the event; returns at once (0) without one.
    int WaitForMessage(DWORD ms = INFINITE);
    void SignalEvent();

private:
    HANDLE Event();

    std::vector<LeakRepairMessage> m_queue;
    CriticalSection m_lock;
    CKernelHandle m_event;
};
