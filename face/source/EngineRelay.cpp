#include "face/source/EngineRelay.h"

#include <vector>

#include "interfaces/LeakRepair.h"
#include "interfaces/TrashClean.h"
#include "interfaces/WorkerMessage.h"
#include "loudongxiufu/MVCLeakRepairCallback.h"
#include "loudongxiufu/TaskCleanCallback.h"

namespace {

// A queue without an event answers its wait at once; this keeps such a relay from spinning while it
// polls.
constexpr DWORD kPollWithoutEventMs = 50;

int RequestCode(const TrashCleanMessage& message) { return message.type; }
int RequestCode(const LeakRepairMessage& message) { return message.code; }

template <class Queue>
struct QueueTraits;
template <>
struct QueueTraits<CTaskCleanCallback>
{
    using Message = TrashCleanMessage;
};
template <>
struct QueueTraits<MVCLeakRepairCallback>
{
    using Message = LeakRepairMessage;
};

// While alive, a stop event that becomes set also sets the queue's event, so a relay asleep on its
// queue (possibly without a time limit) wakes and sees the stop. The system's wait thread runs the
// callback; the destructor returns only once no callback runs any more.
template <class Queue>
class CStopEventForwarder
{
public:
    CStopEventForwarder(HANDLE hStopEvent, Queue* pQueue)
    {
        if (hStopEvent && pQueue &&
            !::RegisterWaitForSingleObject(&m_hWait, hStopEvent, &CStopEventForwarder::OnStop, pQueue, INFINITE,
                                           WT_EXECUTEONLYONCE))
            m_hWait = nullptr;
    }
    ~CStopEventForwarder()
    {
        if (m_hWait)
            ::UnregisterWaitEx(m_hWait, INVALID_HANDLE_VALUE);
    }
    CStopEventForwarder(const CStopEventForwarder&) = delete;
    CStopEventForwarder& operator=(const CStopEventForwarder&) = delete;

private:
    static VOID CALLBACK OnStop(PVOID pQueue, BOOLEAN) { static_cast<Queue*>(pQueue)->SignalEvent(); }

    HANDLE m_hWait = nullptr;
};

template <class Queue>
bool IsStopEventSet(const EngineRelayArgs<Queue>& args)
{
    return args.hStopEvent && ::WaitForSingleObject(args.hStopEvent, 0) == WAIT_OBJECT_0;
}

template <class Queue>
bool ShouldRun(const EngineRelayArgs<Queue>& args)
{
    if (!args.pRunning || *args.pRunning == 0)
        return false;
    return !IsStopEventSet(args);
}

}  // namespace

template <class Queue>
void RunEngineRelay(EngineRelayArgs<Queue>& args)
{
    using Message = typename QueueTraits<Queue>::Message;
    if (!args.pQueue)
        return;
    CStopEventForwarder<Queue> forwarder(args.hStopEvent, args.pQueue);

    // One block for every record: only its payload changes, the rest stays as zeroed here.
    WorkerMessageBlock block;
    ::ZeroMemory(&block, sizeof(block));
    block.target = args.pTarget;

    std::vector<Message> batch;
    while (ShouldRun(args))
    {
        ::InterlockedIncrement(&args.nPasses);
        // The wait resets the event before the take: a record stored after it sets it again, so
        // nothing is left behind until the next record.
        if (!args.pQueue->WaitForMessage(args.dwWaitMs))
            ::Sleep(args.dwWaitMs < kPollWithoutEventMs ? args.dwWaitMs : kPollWithoutEventMs);
        batch.clear();
        if (!args.pQueue->TakeAll(batch))
            continue;
        ::InterlockedExchangeAdd(&args.nTaken, static_cast<LONG>(batch.size()));
        // A batch taken is the queue's no longer: it goes out whole, or its records are lost. A page
        // that clears the flag may still count on what was taken, so the flag is looked at again only
        // before the next wait. The stop event is the exit: nothing a page does with a record matters
        // then, and a busy clean's batch holds thousands of records, each a send to the window thread,
        // which would hold the exit past its bounds; the rest of the batch is dropped.
        for (Message& message : batch)
        {
            if (IsStopEventSet(args))
                break;
            block.payload = message.payload;
            ::SendMessageW(args.hMainWnd, WM_WORKER_REQUEST, static_cast<WPARAM>(RequestCode(message)),
                           reinterpret_cast<LPARAM>(&block));
        }
    }
}

template void RunEngineRelay<CTaskCleanCallback>(CleanPumpArgs& args);
template void RunEngineRelay<MVCLeakRepairCallback>(LeakRelayArgs& args);

DWORD WINAPI CleanPumpThread(LPVOID pArgs)
{
    if (pArgs)
        RunEngineRelay(*static_cast<CleanPumpArgs*>(pArgs));
    return 1;
}

DWORD WINAPI LeakRelayThread(LPVOID pArgs)
{
    if (pArgs)
        RunEngineRelay(*static_cast<LeakRelayArgs*>(pArgs));
    return 0;
}

HANDLE StartRelayThread(LPTHREAD_START_ROUTINE pfnThread, void* pArgs)
{
    return ::CreateThread(nullptr, 0, pfnThread, pArgs, 0, nullptr);
}

void StopEngineRelay(CleanPumpArgs& args)
{
    if (args.pRunning)
        ::InterlockedExchange(args.pRunning, 0);
    if (args.pQueue)
        args.pQueue->SignalEvent();
}

void StopEngineRelay(LeakRelayArgs& args)
{
    if (args.pRunning)
        ::InterlockedExchange(args.pRunning, 0);
    if (args.pQueue)
        args.pQueue->SignalEvent();
}
