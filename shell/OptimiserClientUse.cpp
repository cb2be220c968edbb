#include "shell/OptimiserClientUse.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace {

// The uses in progress, per slot. A slot is read, emptied and its count changed only under the
// lock, so a use that has begun is always counted before the exit can look.
struct ClientUses
{
    std::mutex lock;
    std::condition_variable ended;
    std::map<void* volatile*, int> counts;
};

ClientUses& Uses()
{
    // Never destroyed: the exit leaves a client still in use past its bound, and that use may end
    // while the process's static objects are being torn down.
    static ClientUses* const uses = new ClientUses();
    return *uses;
}

}  // namespace

void* BeginOptimiserClientUse(void* volatile* ppSlot)
{
    ClientUses& uses = Uses();
    std::lock_guard<std::mutex> hold(uses.lock);
    void* pClient = *ppSlot;
    if (pClient)
        ++uses.counts[ppSlot];
    return pClient;
}

void EndOptimiserClientUse(void* volatile* ppSlot)
{
    ClientUses& uses = Uses();
    std::lock_guard<std::mutex> hold(uses.lock);
    if (--uses.counts[ppSlot] == 0)
        uses.ended.notify_all();
}

void* TakeOptimiserClient(void* volatile* ppSlot)
{
    ClientUses& uses = Uses();
    std::lock_guard<std::mutex> hold(uses.lock);
    void* pClient = *ppSlot;
    *ppSlot = nullptr;
    return pClient;
}

BOOL WaitForOptimiserClientUses(void* volatile* ppSlot, DWORD dwBoundMs)
{
    ClientUses& uses = Uses();
    std::unique_lock<std::mutex> hold(uses.lock);
    return uses.ended.wait_for(hold, std::chrono::milliseconds(dwBoundMs), [&] { return uses.counts[ppSlot] == 0; })
               ? TRUE
               : FALSE;
}
