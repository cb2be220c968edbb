/*
 * Collects the trash-clean engine's notifications into a locked queue and wakes a waiting relay
 * through a manual-reset event; the relay then takes the whole queue at once. Reset notifications
 * empty the queue, counted ones only bump a counter, and the other handled types are queued as
 * records.
 */
#include "loudongxiufu/TaskCleanCallback.h"

#include <cstring>

CTaskCleanCallback::CTaskCleanCallback() { CreateEvent(); }

CTaskCleanCallback::~CTaskCleanCallback() { Clear(); }

int CTaskCleanCallback::CreateEvent()
{
    CriticalSectionLock hold(m_lock);
    // Manual reset and initially unsignalled: WaitForMessage resets the event itself after waking.
    if (!m_event.IsValid()) m_event.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    return m_event.IsValid() ? 1 : 0;
}

int CTaskCleanCallback::OnMessage(int type, void* data)
{
    switch (type)
    {
    case kTrashResetBeforeScan:
    case kTrashResetBeforeClean:
        Clear();
        break;
    case kTrashCounted:
        ++m_countedNotifications;
        break;
    case kTrashScanFinished:
    case kTrashItemScanned:
    case kTrashCleanFinished:
    case kTrashItemCleaned:
    case kTrashFileCleaned:
    {
        // The engine guarantees 2,080 readable bytes; a missing record still reports the event.
        TrashCleanMessage message;
        std::memset(&message, 0, sizeof(message));
        message.type = type;
        if (data) std::memcpy(message.payload, data, sizeof(message.payload));
        PushMessage(&message);
        break;
    }
    default:
        break;
    }
    return 1;
}

int CTaskCleanCallback::PushMessage(const TrashCleanMessage* message)
{
    if (!message) return 0;
    HANDLE event;
    {
        CriticalSectionLock hold(m_lock);
        m_queue.push_back(*message);
        // The handle is read under the lock but signalled after it is released, so a woken relay
        // does not meet a lock this thread still holds.
        event = m_event.Get();
    }
    if (event) SetEvent(event);
    return 1;
}

void CTaskCleanCallback::Clear()
{
    CriticalSectionLock hold(m_lock);
    m_queue.clear();
}

BOOL CTaskCleanCallback::TakeAll(std::vector<TrashCleanMessage>& out)
{
    CriticalSectionLock hold(m_lock);
    if (m_queue.empty()) return FALSE;
    // The swap hands over the records without copying; the clear then empties whatever `out` held
    // before.
    out.swap(m_queue);
    m_queue.clear();
    return TRUE;
}

int CTaskCleanCallback::WaitForMessage(DWORD ms)
{
    HANDLE event;
    {
        CriticalSectionLock hold(m_lock);
        event = m_event.Get();
    }
    if (!event) return 0;
    WaitForSingleObject(event, ms);
    // Reset after waking, whether signalled or timed out, so the next wait blocks until another
    // push or SignalEvent.
    ResetEvent(event);
    return 1;
}

int CTaskCleanCallback::SignalEvent()
{
    HANDLE event;
    {
        CriticalSectionLock hold(m_lock);
        event = m_event.Get();
    }
    if (!event) return 0;
    SetEvent(event);
    return 1;
}
