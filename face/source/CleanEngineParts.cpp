/*
 * Holds what the clean page lends the engine: it creates the callback queue up front, and makes
 * the log and the queue's event on request.
 */
#include "face/source/CleanEngineParts.h"

#include <new>

#include "loudongxiufu/MVGUICLog.h"
#include "loudongxiufu/TaskCleanCallback.h"

CCleanEngineParts::CCleanEngineParts() : m_pQueue(new CTaskCleanCallback) {}

CCleanEngineParts::~CCleanEngineParts() = default;

bool CCleanEngineParts::CreateLog(const wchar_t* pszModule, const wchar_t* pszFileName)
{
    // With nothrow, an allocation failure leaves a null log and returns false. Resetting the
    // pointer deletes any log made before.
    m_pLog.reset(new (std::nothrow) MVGUICLog(pszModule, pszFileName));
    return m_pLog != nullptr;
}

ILog* CCleanEngineParts::EngineLog() const { return m_pLog.get(); }

ITrashCleanCallback* CCleanEngineParts::Callback() const { return m_pQueue.get(); }

bool CCleanEngineParts::CreateQueueEvent() { return m_pQueue->CreateEvent() != 0; }

void CCleanEngineParts::StopPump() { StopEngineRelay(m_pumpArgs); }
