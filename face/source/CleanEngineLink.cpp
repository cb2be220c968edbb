#include "face/source/CleanEngineLink.h"

#include "shell/ExitRoutine.h"
#include "shell/ShellGlobals.h"
#include "face/source/CleanEngineParts.h"
#include "interfaces/OxLog.h"
#include "platform/HandleOwners.h"
#include "platform/ProgramFolder.h"

namespace {

constexpr DWORD kPumpWaitMs = 1000;
const char kModule[] = "电脑清理";
const char kSource[] = "face\\source\\CleanEngineLink";

template <typename T>
T* TakePointer(T* volatile* pp)
{
    return static_cast<T*>(::InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(pp), nullptr));
}

bool IsRunning(HANDLE hThread) { return hThread && ::WaitForSingleObject(hThread, 0) == WAIT_TIMEOUT; }

}  // namespace

CCleanEngineLink::Globals CCleanEngineLink::CleanPageGlobals()
{
    return Globals{&g_pCleanTask, &g_hCleanPumpThread, &g_bCleanRunning};
}

CCleanEngineLink::CCleanEngineLink() : CCleanEngineLink(CleanPageGlobals()) {}

CCleanEngineLink::CCleanEngineLink(const Globals& globals) : m_globals(globals),
                                                             m_pParts(new CCleanEngineParts) {}

CCleanEngineLink::~CCleanEngineLink() { Release(kReleaseBoundMs); }

HMODULE CCleanEngineLink::EngineLibrary()
{
    // Loaded by its full path: a library of that name elsewhere on the search path is not ours.
    static HMODULE s_hModule = ::LoadLibraryW((ProgramFolder() + L"ZIRoravUdere.dll").GetString());
    return s_hModule;
}

bool CCleanEngineLink::CreateLog(const wchar_t* pszModule, const wchar_t* pszFileName)
{
    return m_pParts && m_pParts->CreateLog(pszModule, pszFileName);
}

bool CCleanEngineLink::HasLog() const { return m_pParts && m_pParts->EngineLog(); }

ILog* CCleanEngineLink::EngineLog() const { return m_pParts ? m_pParts->EngineLog() : nullptr; }

CTaskCleanCallback* CCleanEngineLink::Queue() const { return m_pParts ? m_pParts->Queue() : nullptr; }

ITrashCleanCallback* CCleanEngineLink::Callback() const { return m_pParts ? m_pParts->Callback() : nullptr; }

const CleanPumpArgs* CCleanEngineLink::PumpArgs() const { return m_pParts ? &m_pParts->PumpArgs() : nullptr; }

bool CCleanEngineLink::StartPump(const WorkerRequestTarget& target, HANDLE hStopEvent)
{
    if (!m_pParts)
        return false;
    m_pParts->CreateQueueEvent();
    if (IsRunning(*m_globals.phPump))
        return true;
    CleanPumpArgs& args = m_pParts->PumpArgs();
    args.pQueue = m_pParts->Queue();
    args.pRunning = m_globals.pRunning;
    args.hMainWnd = target.hwnd;
    args.pTarget = target.target;
    args.hStopEvent = hStopEvent;
    args.dwWaitMs = kPumpWaitMs;
    HANDLE hThread = StartRelayThread(&CleanPumpThread, &args);
    if (!hThread)
        return false;
    // An earlier pump of this process has ended: its handle goes with the new one's arrival.
    CKernelHandle previous(::InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(m_globals.phPump),
                                                        hThread));
    return true;
}

void CCleanEngineLink::StopPump()
{
    if (m_pParts)
        m_pParts->StopPump();
    else
        ::InterlockedExchange(m_globals.pRunning, 0);
}

ITrashCleanTask* CCleanEngineLink::Task() const { return *m_globals.ppTask; }

void CCleanEngineLink::FreeTask(ITrashCleanTask* pTask) const
{
    if (!pTask)
        return;
    if (!FreeTrashCleanTaskOfItsModule(pTask))
        Error(kModule, "[%s(%d)] 找不到清理对象的释放函数", kSource, __LINE__);
}

CCleanEngineLink::SetupResult CCleanEngineLink::SetupTask(const CString& strRulePath,
                                                          std::vector<TrashCleanType>& vecTypes,
                                                          std::vector<TrashCleanItem>& vecItems)
{
    if (!HasLog())
        return kNoLog;
    HMODULE hModule = EngineLibrary();
    auto pfnGet = hModule ? reinterpret_cast<PFN_GetTrashCleanTask>(::GetProcAddress(hModule, "GetTrashCleanTask"))
                          : nullptr;
    ITrashCleanTask* pTask = pfnGet ? pfnGet() : nullptr;
    if (!pTask)
        return kNoTask;
    // A task of an earlier set-up is not left behind unfreed.
    FreeTask(TakePointer(m_globals.ppTask));
    ::InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(m_globals.ppTask), pTask);

    SetupResult result = kReady;
    int nCount = 0;
    if (!pTask->Init(strRulePath.GetString(), m_pParts->EngineLog(), m_pParts->Callback()))
    {
        result = kInitFailed;
    }
    else if (TrashCleanType* pTypes = pTask->GetTypes(&nCount))
    {
        vecTypes.assign(pTypes, pTypes + (nCount > 0 ? nCount : 0));
        pTask->FreeArray(pTypes);
        nCount = 0;
        if (TrashCleanItem* pItems = pTask->GetItems(&nCount))
        {
            vecItems.assign(pItems, pItems + (nCount > 0 ? nCount : 0));
            pTask->FreeArray(pItems);
        }
        else
        {
            result = kNoItems;
        }
    }
    else
    {
        result = kNoTypes;
    }
    if (result != kReady)
        FreeTask(TakePointer(m_globals.ppTask));
    return result;
}

bool CCleanEngineLink::Release(DWORD dwBoundMs)
{
    if (m_bReleased)
        return m_bPartsFreed;
    m_bReleased = true;
    StopPump();
    // The pump is joined here only if the exit routine has not done so; either way its handle is
    // closed once.
    CKernelHandle pump(TakePointer(m_globals.phPump));
    bool bPumpEnded = !pump.IsValid() || ::WaitForSingleObject(pump.Get(), dwBoundMs) == WAIT_OBJECT_0;

    // An exit thread that took the task may still be inside its stop or free.
    HANDLE hExit = AppExitRoutine().ExitThread();
    bool bEngineEnded = !hExit || ::WaitForSingleObject(hExit, dwBoundMs) == WAIT_OBJECT_0;
    if (ITrashCleanTask* pTask = TakePointer(m_globals.ppTask))
    {
        // The stops return once no callback of the task can follow; the free joins its worker.
        pTask->StopScan();
        pTask->StopClean();
        FreeTask(pTask);
    }

    if (!bPumpEnded || !bEngineEnded)
    {
        Error(kModule, "[%s(%d)] %s在%u毫秒内未结束，保留其消息队列", kSource, __LINE__,
              bPumpEnded ? "退出线程" : "清理消息线程", static_cast<unsigned>(dwBoundMs));
        m_pParts = nullptr;  // left to the process: the pump or the engine may still use it
        return false;
    }
    delete m_pParts;
    m_pParts = nullptr;
    m_bPartsFreed = true;
    return true;
}
