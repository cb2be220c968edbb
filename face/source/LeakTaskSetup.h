#pragma once
// Setting up a page's leak-repair task, the same for the vulnerability page and the check-up: the
// init block from the program folder (the list for this machine's architecture, "temp\"), the
// queue's event, the engine library beside the program's code, the task, its Init with the page's
// queue and engine log, and the relay towards the page. Each failure is logged (module "漏洞修复",
// the page's source name) and leaves nothing behind: no task, the relay's flag cleared.
#include <windows.h>

#include "interfaces/WorkerMessage.h"

class CLeakRelayLink;
class CLeakRepairLibrary;
class ILeakRepairTask;
class ILog;

class CLeakTaskSetup
{
public:
    enum Result
    {
        kReady = 0,
        kPathTooLong,
        kNoEvent,
        kNoTask,
        kInitFailed,
        kNoRelay,
    };

    // pTask gets the task on kReady only; the relay's thread is link.Thread() then.
    static Result Start(CLeakRepairLibrary& library, CLeakRelayLink& link, ILog* pLog, const WorkerRequestTarget& target,
                        HANDLE hStopEvent, const char* pszSource, ILeakRepairTask*& pTask);
    // Uninit and free (the task may have failed its Init); null is ignored.
    static void Free(CLeakRepairLibrary& library, ILeakRepairTask*& pTask);
};
