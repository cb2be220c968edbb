// One scan or repair of a task, run on its own thread. The generation ties its callbacks to the
// task: once StopJob has moved the task's generation on, nothing of this job reaches the caller.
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

    bool Cancelled() const { return WaitForSingleObject(cancel.Get(), 0) == WAIT_OBJECT_0; }

    const Kind kind;
    const LONG generation;
    CKernelHandle cancel;  // manual reset: set by StopJob and Uninit
    CKernelHandle thread;
    DWORD threadId = 0;

    // Guarded by the task's state lock.
    std::vector<INT32> pending;  // repair ids not yet taken by the thread
    std::set<INT32> queued;      // ids pending or in hand, so a repeated id is not fetched twice
    bool finished = false;       // the thread takes nothing more; a new Repair starts a new job
};
