// The two entry points of the engine, exported undecorated through ZIRoravUdere.def.
#include <new>

#include "standins/ZIRoravUdere/TrashCleanTask.h"

extern "C" ITrashCleanTask* __cdecl GetTrashCleanTask()
{
    try
    {
        return new CTrashCleanTask();
    }
    catch (...)
    {
        // No memory or no thread: the caller gets no task.
        return nullptr;
    }
}

// Stops both jobs, joins the task's thread and frees it; no callback follows once this returns.
extern "C" void __cdecl FreeTrashCleanTask(ITrashCleanTask* task) { delete static_cast<CTrashCleanTask*>(task); }
