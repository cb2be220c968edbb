// Queue between the trash-clean engine's threads and the page's relay thread. The engine calls
// OnMessage; the relay waits on the event, takes the whole queue in one locked step and forwards the
// records to the window thread outside the lock.
#pragma once

#include <vector>

#include "interfaces/TrashClean.h"
#include "platform/CriticalSection.h"
#include "platform/HandleOwners.h"

class CTaskCleanCallback : public ITrashCleanCallback
{
public:
    CTaskCleanCallback();
    virtual int OnMessage(int type, void* data) override;
    virtual ~CTaskCleanCallback();

    // Creates the event when none exists; a second call keeps the one a relay may already wait on.
    int CreateEvent();
    int PushMessage(const TrashCleanMessage* message);
    void Clear();
    // Swaps the queue into `out` when it holds records; an empty queue leaves `out` untouched.
    BOOL TakeAll(std::vector<TrashCleanMessage>& out);
    // Waits up to `ms` (INFINITE allowed) on the event, then resets it; 0 when there is no event.
    int WaitForMessage(DWORD ms);
    int SignalEvent();
    void Lock() { m_lock.Enter(); }
    void Unlock() { m_lock.Leave(); }

    int CountedNotifications() const { return m_countedNotifications; }

private:
    int m_countedNotifications = 0;
    CriticalSection m_lock;
    CKernelHandle m_event;
    std::vector<TrashCleanMessage> m_queue;
};
