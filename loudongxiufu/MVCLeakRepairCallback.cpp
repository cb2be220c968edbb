/*
 * Queues the leak-repair engine's notifications for a relay thread. OnMessage tags each record
 * with its request code, pushes it into a locked vector and sets a manual-reset event. The relay
 * waits in WaitForMessage, then drains the queue with TakeAll. Records pushed before
 * CreateQueueEvent signal nothing.
 */
#include "loudongxiufu/MVCLeakRepairCallback.h"

#include <cstring>

MVCLeakRepairCallback::~MVCLeakRepairCallback()
{
    // A relay still waiting here would be a teardown-order fault; wake it rather than strand it.
    if (m_event.IsValid()) SetEvent(m_event.Get());
}

HANDLE MVCLeakRepairCallback::Event()
{
    CriticalSectionLock hold(m_lock);
    return m_event.Get();
}

int MVCLeakRepairCallback::CreateQueueEvent()
{
    CriticalSectionLock hold(m_lock);
    if (!m_event.IsValid()) m_event.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    return m_event.IsValid() ? 1 : 0;
}

int MVCLeakRepairCallback::OnMessage(int type, void* data)
{
    if (!data) return 1;
    LeakRepairMessage message;
    std::memset(&message, 0, sizeof(message));
    // Type 3 becomes code 31; a type outside 0..8 becomes 0.
    message.code = (type >= 0 && type <= kLeakRepairLastType) ? kLeakRepairFirstCode + type : kLeakRequestQueued;
    // The whole 920 bytes are copied, which every engine buffer holds.
    std::memcpy(message.payload, data, sizeof(message.payload));
    PushMessage(&message);
    return 1;
}

void MVCLeakRepairCallback::PushMessage(const LeakRepairMessage* message)
{
    if (!message) return;
    HANDLE event;
    {
        CriticalSectionLock hold(m_lock);
        m_queue.push_back(*message);
        event = m_event.Get();
    }
    // The relay waits without a time limit: every record must wake it.
    if (event) SetEvent(event);
}

BOOL MVCLeakRepairCallback::TakeAll(std::vector<LeakRepairMessage>& out)
{
    CriticalSectionLock hold(m_lock);
    if (m_queue.empty()) return FALSE;
    // The swap hands over the batch under the lock; the clear drops whatever the caller's vector
    // held before.
    out.swap(m_queue);
    m_queue.clear();
    return TRUE;
}

int MVCLeakRepairCallback::WaitForMessage(DWORD ms)
{
    HANDLE event = Event();
    if (!event) return 0;
    WaitForSingleObject(event, ms);
    // The event is reset after a signal or a timeout alike; a record pushed just before the reset
    // is still found by the following TakeAll.
    ResetEvent(event);
    return 1;
}

void MVCLeakRepairCallback::SignalEvent()
{
    HANDLE event = Event();
    if (event) SetEvent(event);
}
