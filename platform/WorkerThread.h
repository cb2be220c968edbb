#pragma once
// One thread running one piece of work, and its join with a bound. The thread owns its copy of the
// work and of what the work holds by value, so a thread that outlives a join that ran out never
// reads what its starter has since freed; what the work reaches by reference or pointer stays its
// starter's to keep alive. A thread is never ended from outside: the work ends itself (through a
// flag or an event of its starter's) and the join only waits.
#include <windows.h>

#include <functional>

#include "platform/HandleOwners.h"

class CWorkerThread
{
public:
    CWorkerThread() = default;
    // Joins with kJoinBoundMs.
    ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    // Joins any thread still held, then starts the work on a new thread with the given initial
    // stack size (0: the program's default); false, with nothing started, when no thread could be
    // made.
    bool Start(std::function<void()> work, SIZE_T nStackBytes = 0);
    // Waits up to dwMs for the thread to end; true once it has ended, or when none is held.
    bool Wait(DWORD dwMs) const;
    // Waits as Wait does, then lets the thread go either way: one still running past the bound ends
    // on its own. True when it had ended.
    bool Join(DWORD dwMs);
    bool HasThread() const { return m_thread.IsValid(); }

    // Every piece of work here takes milliseconds; a thread still running after this long is stuck,
    // and waiting longer would only hang the caller too.
    static constexpr DWORD kJoinBoundMs = 10000;

private:
    static DWORD WINAPI Run(LPVOID pWork);

    CKernelHandle m_thread;
};
