// The two exports of the leak-repair engine.
#include "interfaces/LeakRepair.h"
#include "standins/REVizi/LeakRepairTask.h"

extern "C" ILeakRepairTask* __cdecl GetLeakRepairTask()
{
    try
    {
        return new LeakRepairTask();
    }
    catch (...)
    {
        return nullptr;
    }
}

extern "C" void __cdecl FreeLeakRepairTask(ILeakRepairTask* task)
{
    // Only our own tasks come back here; a running one is stopped and joined first.
    LeakRepairTask* own = static_cast<LeakRepairTask*>(task);
    if (!own) return;
    own->Uninit();
    delete own;
}
