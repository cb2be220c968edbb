// One scan or repair of a task, run on the task's engine thread. The generation ties its callbacks
// to the task: once StopJob has moved the task's generation on, nothing of this job reaches the caller.
#pragma once

#include <windows.h>

#include <set>
#include <vector>

#include "platform/CriticalSection.h"
#include "platform/HandleOwners.h"

class LeakJob
{
public:
    enum Kind
    {
        kScan,
        kRepair
    };

    LeakJob(Kind kind, LONG generation)
        : kind(kind),
          generation(generation),
          cancel(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    LeakJob(const LeakJob&) = delete;
    LeakJob& operator=(const LeakJob&) = delete;

    // Called by StopJob and Uninit.
    void Cancel()
    {
        InterlockedExchange(&m_cancelled, 1);
        SetEvent(cancel.Get());
    }
    // Read in the process rather than by a wait, which is a call into the system (under Wine a
    // round trip to its server): a scan asks for every patch, beside reads that cost one call each.
    bool Cancelled() const { return m_cancelled != 0; }

    const Kind kind;
    const LONG generation;
    CKernelHandle cancel;  // manual reset, for the waits of downloads and installs

    // Guarded by the task's state lock.
    std::vector<INT32> pending;  // repair ids not yet taken by the thread
    std::set<INT32> queued;      // ids pending or in hand, so a repeated id is not fetched twice
    bool finished = false;       // the thread takes nothing more; a new Repair starts a new job

private:
    volatile LONG m_cancelled = 0;
};
