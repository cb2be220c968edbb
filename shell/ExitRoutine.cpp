#include "shell/ExitRoutine.h"

#include "shell/OptimiserClients.h"
#include "shell/ShellGlobals.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "interfaces/OxLog.h"
#include "interfaces/TrashClean.h"

namespace {

template <typename T>
T* TakePointer(T* volatile* pp)
{
    return static_cast<T*>(::InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(pp), nullptr));
}

}  // namespace

CExitRoutine::CExitRoutine(DWORD dwJoinBoundMs)
    : m_dwJoinBoundMs(dwJoinBoundMs),
      m_exitEvent(::CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
}

CExitRoutine::~CExitRoutine()
{
    if (m_exitThread.IsValid())
        ::WaitForSingleObject(m_exitThread.Get(), 10 * m_dwJoinBoundMs);
}

void CExitRoutine::BeginExit()
{
    ::SetEvent(m_exitEvent.Get());
    std::lock_guard<std::mutex> hold(m_instanceEventLock);
    if (m_instanceEvent.IsValid())
        ::SetEvent(m_instanceEvent.Get());
}

void CExitRoutine::ShareExitWith(HANDLE hInstanceEvent)
{
    HANDLE hOwn = nullptr;
    if (hInstanceEvent)
        ::DuplicateHandle(::GetCurrentProcess(), hInstanceEvent, ::GetCurrentProcess(), &hOwn, 0, FALSE,
                          DUPLICATE_SAME_ACCESS);
    std::lock_guard<std::mutex> hold(m_instanceEventLock);
    m_instanceEvent.Reset(hOwn);
    // Shared after the exit began (nothing does that, but the order is not the caller's to know).
    if (hOwn && IsExiting())
        ::SetEvent(hOwn);
}

LRESULT CExitRoutine::OnClose(CDlgBase* pMainDlg)
{
    // Begun before the window goes from the user's sight and before its thread runs: a second start
    // handed over meanwhile must not bring the window back.
    BeginExit();
    if (!pMainDlg && DuiSystem::HasInstance())
        pMainDlg = DuiSystem::Instance()->FindDialog(L"dlg_main");
    HWND hMainWnd = pMainDlg ? pMainDlg->GetSafeHwnd() : nullptr;
    // The user sees the program go at once; the engines stop behind the hidden window.
    if (hMainWnd)
        ::ShowWindow(hMainWnd, SW_HIDE);
    if (::InterlockedCompareExchange(&m_nCloseStarted, 1, 0) != 0)
        return 1;
    m_hMainWnd = hMainWnd;
    m_exitThread.Reset(::CreateThread(nullptr, 0, &CExitRoutine::ExitApplicationThread, this, 0, nullptr));
    if (!m_exitThread.IsValid())
    {
        // Without a thread the exit still has to happen; the window thread then waits for it.
        Info("主界面", "[%s(%d)] 无法创建退出线程，直接退出", "ExitRoutine", 52);
        ExitApplication(hMainWnd);
    }
    return 1;
}

DWORD WINAPI CExitRoutine::ExitApplicationThread(LPVOID pRoutine)
{
    auto* self = static_cast<CExitRoutine*>(pRoutine);
    self->ExitApplication(self->m_hMainWnd);
    return 1;
}

void CExitRoutine::ExitApplication(HWND hMainWnd)
{
    if (::InterlockedCompareExchange(&m_nExitStarted, 1, 0) != 0)
        return;
    // Begun from here on, also while the optimiser work below takes its bound: a stage that ends now
    // must not start work on a client that is about to go.
    BeginExit();
    // A page thread still inside the optimisation client would use it after it is freed.
    StopAndFreeOptimiserClients(StopOptimiseWork());

    // Every relay and worker loop returns once it sees its flag cleared or the exit event set.
    ::InterlockedExchange(&g_bCleanRunning, 0);
    ::InterlockedExchange(&g_bCheckupRunning, 0);

    // The relays feed on the trash tasks' queues: they go before the tasks are stopped.
    JoinThread(&g_hCleanPumpThread, L"clean pump");
    JoinThread(&g_hCheckupTrashRelayThread, L"check-up trash relay");
    JoinThread(&g_hCheckupRowCleanRelayThread, L"check-up row-clean relay");
    JoinThread(&g_hCheckupGroupCleanRelayThread, L"check-up group-clean relay");

    StopTrashTask(&g_pCleanTask);
    StopTrashTask(&g_pCheckupTrashTask);

    JoinThread(&g_hCheckupSystemScanThread, L"check-up system scan");
    JoinThread(&g_hCheckupRepairThread, L"check-up repair");
    JoinThread(&g_hLeakRelayThread, L"leak relay");
    JoinThread(&g_hCheckupLeakRelayThread, L"check-up leak relay");

    if (hMainWnd)
        ::PostMessageW(hMainWnd, WM_QUIT, 0, 0);
}

void CExitRoutine::SetOptimiseWorkStopper(WorkStopper pfnStop, void* pContext)
{
    std::lock_guard<std::mutex> hold(m_stopperLock);
    // A page takes back only its own registration.
    if (!pfnStop && pContext != m_pOptimiseWorkContext)
        return;
    m_pfnStopOptimiseWork = pfnStop;
    m_pOptimiseWorkContext = pfnStop ? pContext : nullptr;
}

BOOL CExitRoutine::StopOptimiseWork()
{
    // Held during the stop: a page that takes its registration back waits (bounded) for it.
    std::lock_guard<std::mutex> hold(m_stopperLock);
    if (!m_pfnStopOptimiseWork || m_pfnStopOptimiseWork(m_pOptimiseWorkContext, m_dwJoinBoundMs))
        return TRUE;
    Info("主界面", "[%s(%d)] 退出时加速线程未结束，保留优化引擎", "ExitRoutine", __LINE__);
    return FALSE;
}

void CExitRoutine::StopTrashTask(ITrashCleanTask* volatile* ppTask)
{
    ITrashCleanTask* pTask = TakePointer(ppTask);
    if (!pTask)
        return;
    pTask->StopScan();
    pTask->StopClean();
    if (!FreeTrashCleanTaskOfItsModule(pTask))
        DuiSystem::WriteLog(DUILOG_ERROR, L"ExitApplication: no FreeTrashCleanTask for the task %p", pTask);
}

void CExitRoutine::JoinThread(HANDLE volatile* phThread, const wchar_t* pszName)
{
    HANDLE hThread = *phThread;
    if (!hThread)
        return;
    if (::WaitForSingleObject(hThread, m_dwJoinBoundMs) == WAIT_TIMEOUT)
    {
        DuiSystem::WriteLog(DUILOG_ERROR, L"ExitApplication: the %s thread still runs after %u ms; left to end with the process",
                            pszName, static_cast<unsigned>(m_dwJoinBoundMs));
        CStringA name(pszName);
        Info("主界面", "[%s(%d)] 退出时线程未结束：%s", "ExitRoutine", 139, name.GetString());
    }
}

CExitRoutine& AppExitRoutine()
{
    static CExitRoutine routine;
    return routine;
}

void BeginAppExit() { AppExitRoutine().BeginExit(); }

LRESULT OnClose(CDlgBase* pMainDlg) { return AppExitRoutine().OnClose(pMainDlg); }

HANDLE GetAppExitEvent() { return AppExitRoutine().ExitEvent(); }

bool IsAppExiting() { return AppExitRoutine().IsExiting(); }

BOOL FreeTrashCleanTaskOfItsModule(ITrashCleanTask* pTask)
{
    if (!pTask)
        return FALSE;
    // The object's first word is its table of functions, which lies in the image of the library
    // that built the object.
    const void* pTable = *reinterpret_cast<void* const*>(pTask);
    HMODULE hModule = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCWSTR>(pTable), &hModule))
        return FALSE;
    auto pfnFree = reinterpret_cast<PFN_FreeTrashCleanTask>(::GetProcAddress(hModule, "FreeTrashCleanTask"));
    if (!pfnFree)
        return FALSE;
    pfnFree(pTask);
    return TRUE;
}
