// Child program of the exit tests: a page thread is still inside an optimiser client when the
// process ends, as the exit leaves one that outlives its bound, and ends its use only once the
// process's static objects have been torn down. Exit code 0: the use was counted to its end;
// anything else (a crash included) says the count did not outlive the statics.
#include <windows.h>

#include <malloc.h>

#include <cstdlib>
#include <new>

#include "shell/OptimiserClientUse.h"

// Freed blocks are overwritten (through a volatile pointer: the compiler drops plain stores to a block
// about to be freed), so that an object read after its destruction gives garbage at once instead
// of the bytes it had.
void* operator new(std::size_t nBytes)
{
    if (void* p = std::malloc(nBytes ? nBytes : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    if (!p)
        return;
    volatile unsigned char* pByte = static_cast<unsigned char*>(p);
    for (std::size_t i = 0, n = _msize(p); i < n; ++i)
        pByte[i] = 0xFE;
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

const DWORD kHangMs = 60000;

int g_client;
int* volatile g_slot = &g_client;
HANDLE g_began = nullptr;
HANDLE g_release = nullptr;
HANDLE g_page = nullptr;

DWORD WINAPI PageInsideTheClient(LPVOID)
{
    COptimiserClientUse<int> use(&g_slot);
    ::SetEvent(g_began);
    ::WaitForSingleObject(g_release, kHangMs);
    return use ? 0 : 1;
}

void* volatile* Slot() { return reinterpret_cast<void* volatile*>(&g_slot); }

// Runs after the statics made since its registration have been torn down.
void EndTheUseAfterTheStatics()
{
    ::SetEvent(g_release);
    DWORD dwPage = 1;
    const bool bEnded = ::WaitForSingleObject(g_page, kHangMs) == WAIT_OBJECT_0 &&
                        ::GetExitCodeThread(g_page, &dwPage) && dwPage == 0;
    const bool bNoneLeft = WaitForOptimiserClientUses(Slot(), 0) == TRUE;
    std::_Exit(bEnded && bNoneLeft ? 0 : 4);
}

}  // namespace

int wmain()
{
    // Registered before the first use makes the uses' registry, so it runs after that is gone.
    std::atexit(&EndTheUseAfterTheStatics);
    g_began = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_page = ::CreateThread(nullptr, 0, &PageInsideTheClient, nullptr, 0, nullptr);
    if (!g_began || !g_release || !g_page || ::WaitForSingleObject(g_began, kHangMs) != WAIT_OBJECT_0)
        std::_Exit(2);
    // The exit: the slot is emptied, and the bound for the use runs out while it is still counted.
    if (TakeOptimiserClient(Slot()) != &g_client || WaitForOptimiserClientUses(Slot(), 0))
        std::_Exit(3);
    return 0;
}
