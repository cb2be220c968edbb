#pragma once
// The leak-repair engine REVizi.dll as the vulnerability page uses it: loaded by its full path from
// the program's own folder (never through the search path), its two exports looked up by their
// undecorated names, and unloaded with this object, after every task it made has been freed.
#include <windows.h>

#include "interfaces/LeakRepair.h"
#include "platform/HandleOwners.h"
#include "platform/String.h"

class CLeakRepairLibrary
{
public:
    static constexpr const wchar_t* kFileName = L"REVizi.dll";

    CLeakRepairLibrary() = default;
    CLeakRepairLibrary(const CLeakRepairLibrary&) = delete;
    CLeakRepairLibrary& operator=(const CLeakRepairLibrary&) = delete;

    // Loads the library from the folder (ending in a backslash) once; TRUE when both exports are
    // there.
    BOOL Load(const CString& strFolder);
    // A new task, null when the library is not loaded or the engine makes none.
    ILeakRepairTask* GetTask() const;
    // Frees a task of this library (it uninitialises a running one first); null is ignored.
    void FreeTask(ILeakRepairTask* pTask) const;

private:
    CLibraryHandle m_module;
    PFN_GetLeakRepairTask m_pfnGet = nullptr;
    PFN_FreeLeakRepairTask m_pfnFree = nullptr;
};
