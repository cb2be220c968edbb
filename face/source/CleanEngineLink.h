#pragma once
// A page's link to the trash-clean engine: the engine library, the engine log object, the callback
// queue with its relay (the clean pump), and the task. The task, the relay's thread handle and the
// running flag are process-wide values the exit routine reads (the one-click clean page's
// g_pCleanTask, g_hCleanPumpThread, g_bCleanRunning by default; the check-up names its own);
// everything else belongs to the page.
//
// Teardown. The exit routine and the page's destructor may both come to the task and the pump:
// whoever frees the task first takes it out of g_pCleanTask, so nobody frees it twice. The queue and
// the log are lent to the engine and the pump; they are deleted only once the pump has ended and the
// engine is known stopped. A pump still stuck (its send to the window thread pending, say) past the
// bound keeps them alive for the rest of the process instead of reading freed memory.
#include <windows.h>

#include <memory>
#include <vector>

#include "face/source/EngineRelay.h"
#include "interfaces/TrashClean.h"
#include "interfaces/WorkerMessage.h"
#include "platform/String.h"

class CCleanEngineParts;

class CCleanEngineLink
{
public:
    enum SetupResult
    {
        kReady = 0,
        kNoLog,       // no engine log object
        kNoTask,      // library or task missing
        kInitFailed,  // the rule file could not be read
        kNoTypes,
        kNoItems,
    };

    // Longest wait for the pump and the exit thread when the link goes.
    static constexpr DWORD kReleaseBoundMs = 1500;

    // The process-wide values a link works on.
    struct Globals
    {
        ITrashCleanTask* volatile* ppTask;
        HANDLE volatile* phPump;
        volatile LONG* pRunning;
    };
    static Globals CleanPageGlobals();

    CCleanEngineLink();
    explicit CCleanEngineLink(const Globals& globals);
    // Release(kReleaseBoundMs).
    ~CCleanEngineLink();
    CCleanEngineLink(const CCleanEngineLink&) = delete;
    CCleanEngineLink& operator=(const CCleanEngineLink&) = delete;

    // The engine log ("MVClean.log" of the program folder) under the module name; false when it
    // cannot be made.
    bool CreateLog(const wchar_t* pszModule, const wchar_t* pszFileName);
    bool HasLog() const;
    // The engine log, for a second engine the page runs beside this one (null when not made).
    ILog* EngineLog() const;
    CTaskCleanCallback* Queue() const;
    // The queue as the engine sees it.
    ITrashCleanCallback* Callback() const;

    // The queue's event, then the pump (once) towards the page control; its handle goes into
    // g_hCleanPumpThread. hStopEvent (the exit event) also ends it. False when it could not start.
    bool StartPump(const WorkerRequestTarget& target, HANDLE hStopEvent);
    // Clears g_bCleanRunning and wakes the pump; does not wait for it.
    void StopPump();
    const CleanPumpArgs* PumpArgs() const;

    // Creates and initialises the task with the rule file, and copies the categories and items. On
    // any failure the task is freed again and g_pCleanTask left null.
    SetupResult SetupTask(const CString& strRulePath, std::vector<TrashCleanType>& vecTypes,
                          std::vector<TrashCleanItem>& vecItems);
    // The page's task, or null (never set up, failed, or already taken by the exit).
    ITrashCleanTask* Task() const;

    // Stops the pump and waits for it (bounded), lets a running exit finish (bounded), then stops and
    // frees a task still held. True when the queue and the log could be deleted; false when they
    // were left alive because the pump or the engine could not be seen to end. Runs once.
    bool Release(DWORD dwBoundMs);

    // The library beside the program, loaded once for the process: a task it made may outlive the
    // page, so it is never unloaded. Null when missing.
    static HMODULE EngineLibrary();

private:
    void FreeTask(ITrashCleanTask* pTask) const;

    Globals m_globals;
    CCleanEngineParts* m_pParts;  // deleted by Release only when it is safe
    bool m_bReleased = false;
    bool m_bPartsFreed = false;
};
