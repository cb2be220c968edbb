#include "standins/REVizi/InstallGate.h"

#include "platform/CriticalSection.h"
#include "platform/HandleOwners.h"

namespace {

// A semaphore, not a mutex: the gate must not depend on which thread released it last.
HANDLE GateSemaphore()
{
    static CKernelHandle gate(CreateSemaphoreW(nullptr, 1, 1, nullptr));
    return gate.Get();
}

}  // namespace

InstallGate::InstallGate(HANDLE cancel)
{
    HANDLE gate = GateSemaphore();
    if (!gate) return;
    HANDLE waits[2] = {cancel, gate};
    m_held = WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
}

InstallGate::~InstallGate()
{
    if (m_held) ReleaseSemaphore(GateSemaphore(), 1, nullptr);
}
