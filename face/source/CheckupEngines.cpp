#include "face/source/CheckupEngines.h"

#include "shell/ExitRoutine.h"
#include "shell/RepairSettings.h"
#include "shell/ShellGlobals.h"
#include "face/source/CheckupOptimiserCalls.h"
#include "face/source/CleanEngineLink.h"
#include "face/source/EngineRelay.h"
#include "face/source/LeakRelayLink.h"
#include "face/source/LeakTaskSetup.h"
#include "face/source/SysRepairWorker.h"
#include "framework/DuiSystem.h"
#include "interfaces/BrowserLock.h"
#include "interfaces/OxLog.h"

namespace {

const char kModule[] = "立即体检";
const char kLeakModule[] = "漏洞修复";
const char kSource[] = "face\\source\\DuiHandlerLijitijian";

bool HasRunningThread(HANDLE hThread) { return hThread && ::WaitForSingleObject(hThread, 0) == WAIT_TIMEOUT; }

}  // namespace

CCheckupEngines::CCheckupEngines(TargetFn targetFn) : m_targetFn(std::move(targetFn))
{
    ::InterlockedExchange(&g_bCheckupRunning, 0);
    CCleanEngineLink::Globals globals = {&g_pCheckupTrashTask, &g_hCheckupTrashRelayThread, &g_bCheckupRunning};
    m_pTrash.reset(new CCleanEngineLink(globals));
}

CCheckupEngines::~CCheckupEngines()
{
    // An exit that did not come through the page's close: the engines may still call the queues,
    // so the tasks go and the relays are joined before anything they use is freed.
    ReleaseAll();
}

bool CCheckupEngines::CreateLog() { return m_pTrash && m_pTrash->CreateLog(L"漏洞修复", L"REViziRepair.log"); }

// ---- the run's stages --------------------------------------------------------------------------------

bool CCheckupEngines::IsExiting() { return IsAppExiting(); }

int CCheckupEngines::StartJunkScan(CCheckupFindings& findings)
{
    if (!CreateTrashTask())
    {
        Info(kModule, "[%s(%d)] 电脑清理模块出错", kSource, __LINE__);
        return 0;
    }
    std::vector<INT32> vecIds = findings.AskJunkScan(m_vecItems);
    if (!StartTrashRelay())
        return 0;
    ITrashCleanTask* pTask = m_pTrash->Task();
    pTask->StopScan();
    const int nSerial = vecIds.empty() ? 0 : pTask->StartScan(static_cast<int>(vecIds.size()), vecIds.data());
    if (nSerial == 0)
        Info(kModule, "[%s(%d)] 垃圾扫描没有开始", kSource, __LINE__);
    return nSerial;
}

bool CCheckupEngines::StartBootScan(int& nTotal)
{
    WorkerRequestTarget target = m_targetFn();
    if (CCheckupOptimiserCalls::StartBootScan(target.hwnd, target.target, nTotal))
        return true;
    Info(kModule, "[%s(%d)] 开机加速项扫描没有开始", kSource, __LINE__);
    return false;
}

bool CCheckupEngines::StartLeakScan()
{
    if (!CreateLeakTask())
    {
        Info(kLeakModule, "[%s(%d)] 接口初始化失败", kSource, __LINE__);
        return false;
    }
    // The task is reused: a job of an earlier run or repair ends first, behind a fence.
    EndLeakJob();
    m_bLeakJob = m_pLeakTask->Scan(-1) != 0;
    if (!m_bLeakJob)
        Info(kLeakModule, "[%s(%d)] 开始扫描漏洞失败", kSource, __LINE__);
    return m_bLeakJob;
}

bool CCheckupEngines::StartSystemScan(UINT nRun)
{
    StopWorker(m_pSystemScan, &g_hCheckupSystemScanThread);
    m_pSystemScan.reset(new CCheckupWorker());
    CCheckupWorker::Setup setup;
    setup.target = m_targetFn();
    setup.nRun = nRun;
    setup.hExitEvent = GetAppExitEvent();
    // The home-page check reads the rule database with this installation's key.
    setup.settings = AppSysRepairSettings();
    if (!m_pSystemScan->StartSystemScan(setup))
    {
        Info(kModule, "[%s(%d)] 创建系统扫描线程失败", kSource, __LINE__);
        m_pSystemScan.reset();
        return false;
    }
    g_hCheckupSystemScanThread = m_pSystemScan->Thread();
    return true;
}

bool CCheckupEngines::IsHomePageLocked()
{
    InitialzeBrFunLib(1);
    // The library writes only whole texts that fit with their NUL; the page reads neither buffer.
    wchar_t info[2048 / sizeof(wchar_t)] = {};
    wchar_t homePage[2048 / sizeof(wchar_t)] = {};
    const bool bLocked = GetUserConfIsLockMainPage(info, sizeof(info), homePage, sizeof(homePage)) != 0;
    BrLibClear();
    return bLocked;
}

bool CCheckupEngines::StartOptimiseScan()
{
    WorkerRequestTarget target = m_targetFn();
    if (CCheckupOptimiserCalls::StartOptimiseScan(target.hwnd, target.target))
        return true;
    Info(kModule, "[%s(%d)] 优化加速项扫描没有开始", kSource, __LINE__);
    return false;
}

// ---- repairs -------------------------------------------------------------------------------------------

bool CCheckupEngines::RefusedForExit(int nLine)
{
    // A job started now would outlive the stops the exit has made or is making: the relays it joins,
    // the tasks and clients it frees.
    if (!IsExiting())
        return false;
    Info(kModule, "[%s(%d)] 程序正在退出，不再开始新的任务", kSource, nLine);
    return true;
}

bool CCheckupEngines::HasTrashTask() const { return m_pTrash && m_pTrash->Task(); }

int CCheckupEngines::StartClean(const std::vector<INT32>& vecIds)
{
    if (RefusedForExit(__LINE__))
        return 0;
    ITrashCleanTask* pTask = m_pTrash ? m_pTrash->Task() : nullptr;
    if (!pTask || vecIds.empty() || !StartTrashRelay())
        return 0;
    pTask->StopClean();
    return pTask->StartClean(static_cast<int>(vecIds.size()), vecIds.data());
}

bool CCheckupEngines::StartPatchRepair(const std::vector<INT32>& vecIds)
{
    if (RefusedForExit(__LINE__))
        return false;
    if (!m_pLeakTask || vecIds.empty())
        return false;
    EndLeakJob();
    m_bLeakJob = m_pLeakTask->Repair(static_cast<int>(vecIds.size()), vecIds.data()) != 0;
    if (!m_bLeakJob)
        Info(kLeakModule, "[%s(%d)] 开始修复漏洞失败", kSource, __LINE__);
    return m_bLeakJob;
}

bool CCheckupEngines::StartRepairThread(UINT nRun, std::vector<CheckupRepairRow> rows, bool bSendFinished)
{
    if (RefusedForExit(__LINE__))
        return false;
    StopWorker(m_pRepair, &g_hCheckupRepairThread);
    if (m_pRepair)
        return false;
    m_pRepair.reset(new CCheckupWorker());
    CCheckupWorker::Setup setup;
    setup.target = m_targetFn();
    setup.nRun = nRun;
    setup.hExitEvent = GetAppExitEvent();
    setup.dwPauseMs = 200;
    if (!m_pRepair->StartRepair(setup, std::move(rows), bSendFinished))
    {
        Info(kModule, "[%s(%d)] 创建修复线程失败", kSource, __LINE__);
        m_pRepair.reset();
        return false;
    }
    g_hCheckupRepairThread = m_pRepair->Thread();
    return true;
}

// ---- engines -------------------------------------------------------------------------------------------

bool CCheckupEngines::CreateTrashTask()
{
    if (m_pTrash->Task())
        return true;
    CString strRules = DuiSystem::GetExePath() + L"mvclean.xml";
    if (::GetFileAttributesW(strRules.GetString()) == INVALID_FILE_ATTRIBUTES)
    {
        Info(kModule, "[%s(%d)] 垃圾清理的配置文件不存在", kSource, __LINE__);
        return false;
    }
    m_vecTypes.clear();
    m_vecItems.clear();
    CCleanEngineLink::SetupResult result = m_pTrash->SetupTask(strRules, m_vecTypes, m_vecItems);
    if (result != CCleanEngineLink::kReady)
    {
        Info(kModule, "[%s(%d)] 垃圾清理对象初始化失败:%d", kSource, __LINE__, static_cast<int>(result));
        return false;
    }
    return true;
}

bool CCheckupEngines::CreateLeakTask()
{
    // Made once and reused by every later run and repair.
    if (m_pLeakTask)
        return true;
    ILog* pLog = m_pTrash ? m_pTrash->EngineLog() : nullptr;
    if (!pLog)
        return false;
    if (!m_pLeakLink)
        m_pLeakLink.reset(new CLeakRelayLink());
    if (CLeakTaskSetup::Start(m_leakLibrary, *m_pLeakLink, pLog, m_targetFn(), GetAppExitEvent(), kSource,
                              m_pLeakTask) != CLeakTaskSetup::kReady)
        return false;
    g_hCheckupLeakRelayThread = m_pLeakLink->Thread();
    return true;
}

void CCheckupEngines::EndLeakJob()
{
    // Without a job since the last one ended there is nothing to stop and nothing to fence off.
    if (!m_pLeakTask || !m_bLeakJob)
        return;
    m_bLeakJob = false;
    m_pLeakTask->StopJob();
    // Whatever the stopped job left in the queue comes back before the fence and is dropped.
    if (m_pLeakLink)
        m_pLeakLink->Push(m_leakFence.BeginFence());
    m_pLeakTask->ResetJob();
}

bool CCheckupEngines::StartTrashRelay()
{
    // A relay told to stop may still be on its way out: a new job waits for it rather than take it
    // for a running one.
    if (g_bCheckupRunning == 0 && HasRunningThread(g_hCheckupTrashRelayThread))
        CSysRepairWorker::WaitServicingSentMessages(g_hCheckupTrashRelayThread, kJoinBoundMs);
    ::InterlockedExchange(&g_bCheckupRunning, 1);
    if (m_pTrash && m_pTrash->StartPump(m_targetFn(), GetAppExitEvent()))
        return true;
    Info(kModule, "[%s(%d)] 创建消息线程失败", kSource, __LINE__);
    return false;
}

void CCheckupEngines::StopTrashRelay(bool bWait)
{
    ::InterlockedExchange(&g_bCheckupRunning, 0);
    const CleanPumpArgs* pArgs = m_pTrash ? m_pTrash->PumpArgs() : nullptr;
    if (pArgs)
        StopEngineRelay(*const_cast<CleanPumpArgs*>(pArgs));
    if (bWait && HasRunningThread(g_hCheckupTrashRelayThread))
        CSysRepairWorker::WaitServicingSentMessages(g_hCheckupTrashRelayThread, kJoinBoundMs);
}

void CCheckupEngines::StopWorker(std::unique_ptr<CCheckupWorker>& pWorker, HANDLE volatile* phGlobal)
{
    if (!pWorker)
        return;
    HANDLE hThread = pWorker->Thread();
    if (pWorker->Stop(kJoinBoundMs))
    {
        // The exit routine reads the handle: it is forgotten before it is closed.
        if (*phGlobal == hThread)
            *phGlobal = nullptr;
        pWorker.reset();
        return;
    }
    Info(kModule, "[%s(%d)] 线程在%u毫秒内未结束", kSource, __LINE__, static_cast<unsigned>(kJoinBoundMs));
    // Still running with what it was given: left to end by itself.
    pWorker.release();
}

// ---- stopping ------------------------------------------------------------------------------------------

void CCheckupEngines::StopScans(bool bScanRelay, bool bLeakJob)
{
    if (ITrashCleanTask* pTask = m_pTrash ? m_pTrash->Task() : nullptr)
        pTask->StopScan();
    if (bScanRelay)
        StopTrashRelay(true);
    StopWorker(m_pSystemScan, &g_hCheckupSystemScanThread);
    CCheckupOptimiserCalls::StopScans();
    if (bLeakJob)
        EndLeakJob();
}

void CCheckupEngines::StopRepairs(bool bCleanRelay)
{
    StopWorker(m_pRepair, &g_hCheckupRepairThread);
    if (ITrashCleanTask* pTask = m_pTrash ? m_pTrash->Task() : nullptr)
        pTask->StopClean();
    if (bCleanRelay)
        StopTrashRelay(true);
    // A patch repair ends with the rest (nothing happens without a job).
    EndLeakJob();
}

void CCheckupEngines::ReleaseAll()
{
    if (m_bReleased && !m_pTrash && !m_pLeakTask)
        return;
    m_bReleased = true;
    StopWorker(m_pSystemScan, &g_hCheckupSystemScanThread);
    StopWorker(m_pRepair, &g_hCheckupRepairThread);
    CCheckupOptimiserCalls::StopScans();

    BOOL bLeakRelayEnded = TRUE;
    if (m_pLeakLink)
    {
        m_pLeakLink->Stop();
        if (HANDLE hThread = m_pLeakLink->Thread())
        {
            bLeakRelayEnded = CSysRepairWorker::WaitServicingSentMessages(hThread, kJoinBoundMs);
            if (bLeakRelayEnded)
            {
                if (g_hCheckupLeakRelayThread == hThread)
                    g_hCheckupLeakRelayThread = nullptr;
                m_pLeakLink->CloseThread();
            }
        }
    }
    // Uninit joins the engine's threads: nothing calls the queue or the log after it.
    CLeakTaskSetup::Free(m_leakLibrary, m_pLeakTask);
    if (!bLeakRelayEnded && m_pLeakLink)
    {
        Info(kLeakModule, "[%s(%d)] 漏洞消息线程未结束，保留其消息队列", kSource, __LINE__);
        m_pLeakLink.release();
    }

    if (m_pTrash)
    {
        // The relay may be inside a request to this thread: it is served while the page waits.
        StopTrashRelay(true);
        // The engine log goes with the link: the leak task that shared it is already freed.
        if (!m_pTrash->Release(kJoinBoundMs))
            m_pTrash.release();
        else
            m_pTrash.reset();
    }
}

// ---- requests ------------------------------------------------------------------------------------------

bool CCheckupEngines::TakesRequest(int nCode) const
{
    if (m_bReleased)
        return false;
    const bool bLeakRecord = nCode >= kLeakRepairFirstCode && nCode <= kLeakRepairFirstCode + kLeakRepairLastType;
    return !bLeakRecord || m_leakFence.TakesRequest(nCode);
}

LONG CCheckupEngines::RecordsTaken() const
{
    const CleanPumpArgs* pTrashArgs = m_pTrash ? m_pTrash->PumpArgs() : nullptr;
    return (pTrashArgs ? pTrashArgs->nTaken : 0) + (m_pLeakLink ? m_pLeakLink->RecordsTaken() : 0);
}

int CCheckupEngines::RunningThreads() const
{
    int nCount = 0;
    nCount += HasRunningThread(g_hCheckupTrashRelayThread) ? 1 : 0;
    nCount += m_pLeakLink && m_pLeakLink->IsRelayRunning() ? 1 : 0;
    nCount += m_pSystemScan && !m_pSystemScan->HasEnded() ? 1 : 0;
    nCount += m_pRepair && !m_pRepair->HasEnded() ? 1 : 0;
    return nCount;
}
