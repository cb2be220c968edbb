#pragma once
// What the one-click clean page lends the trash-clean engine and its clean pump: the callback queue,
// the engine log object and the pump's arguments. The engine link owns one on the heap and deletes
// it only once nothing can use it any more (see CCleanEngineLink).
//
// Kept apart from the link because the queue's header and the program shell's headers each bring a
// critical-section class of the same name: no file includes both.
#include <memory>

#include "face/source/EngineRelay.h"

class ILog;
class ITrashCleanCallback;
class MVGUICLog;

class CCleanEngineParts
{
public:
    CCleanEngineParts();
    ~CCleanEngineParts();
    CCleanEngineParts(const CCleanEngineParts&) = delete;
    CCleanEngineParts& operator=(const CCleanEngineParts&) = delete;

    // The engine log of the program folder's file under the module name; false when not made.
    bool CreateLog(const wchar_t* pszModule, const wchar_t* pszFileName);
    ILog* EngineLog() const;

    CTaskCleanCallback* Queue() const { return m_pQueue.get(); }
    ITrashCleanCallback* Callback() const;
    // The queue's event, made once (the pump sleeps on it).
    bool CreateQueueEvent();
    CleanPumpArgs& PumpArgs() { return m_pumpArgs; }
    // Flag cleared, queue's event set; no wait.
    void StopPump();

private:
    std::unique_ptr<CTaskCleanCallback> m_pQueue;
    std::unique_ptr<MVGUICLog> m_pLog;
    CleanPumpArgs m_pumpArgs;
};
