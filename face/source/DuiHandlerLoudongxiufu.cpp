/*
 * Runs the leak scan and repair page: button routes change a CLeakRepairSession and ask the engine
 * task to scan or repair, and worker requests from a relay thread bring scan totals, found
 * patches, download progress and install results back into the session and a tree control. The
 * task and its CLeakRelayLink are set up on the first scan request and joined through a fence
 * pushed by EndEngineJob, after which TakeRecord drops records the session no longer takes. The
 * tree holds two group rows with patch rows beneath them, and a patch row is found by its name,
 * the patch id in decimal. Teardown stops the relay, waits for it while serving messages sent to
 * this thread, and then frees the task.
 */
#include "face/source/DuiHandlerLoudongxiufu.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "shell/ExitRoutine.h"
#include "shell/ShellGlobals.h"
#include "face/source/DuiHandlerQuxiaoloudongxiufu.h"
#include "face/source/LeakTaskSetup.h"
#include "face/source/PopupDialogRunner.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "framework/controls/DuiText.h"
#include "interfaces/OxLog.h"
#include "interfaces/WorkerMessage.h"
#include "loudongxiufu/MVGUICLog.h"
#include "pagecontrols/DuiProgressMorvel.h"
#include "pagecontrols/DuiTreeCtrlMorvel.h"

namespace {

const char kModule[] = "漏洞修复";
const char kSource[] = "face\\source\\DuiHandlerLoudongxiufu";
// Panel that the relay's worker requests are addressed to, passed to CLeakTaskSetup::Start through
// WorkerTarget.
const wchar_t kPagePanel[] = L"tab.loudongxiufu";
// Name of the tree control. FindTree looks it up by this name, and Routes sends its clicks to
// OnTreeClick.
const wchar_t kTree[] = L"treectrlLoudongxiufu";
const wchar_t kProgress[] = L"LoudongxiufuPgr";
const wchar_t kTip[] = L"LoudongxiufuCheckTip";
const wchar_t kResult[] = L"LoudongxiufuCheckResult";
const wchar_t kPrompt[] = L"tishi_quxiaoloudongxiufu";
// Name given to the status text in each patch row's first cell. RowStatusControl finds that text
// by this name.
const wchar_t kStatusControl[] = L"xiufutishi";
// Name of the count text in each group row. UpdateGroupCounts finds it by this name to write the
// group's count.
const wchar_t kCountControl[] = L"gaoweigeshu";
const wchar_t kGroupDescription[] = L"这些漏洞可能会被木马、病毒利用，破坏您的电脑，请立即修复";
// Collapse image for the tree. BuildLeakTree sets it once per group row.
const wchar_t kCollapseImage[] = L".\\DARuvuRA\\skins\\morveltavrin\\tree_collapse.png";

// Traits passed to CDuiPageHandler by both constructors.
const CDuiPageHandler::PageTraits kTraits = {
    L"CDuiHandlerLoudongxiufu", kModule, kSource, CDuiPageHandler::DispatchForm::A, 0, L"QQnumber_loudongxiufu",
    nullptr};

// One group row of the tree. pszName is both the node's name, which FindNodeByName looks up, and
// the name of its icon control.
struct LeakGroup
{
    const wchar_t* pszName;
    const wchar_t* pszTitle;
    const wchar_t* pszIcon;
};

// Order matters: index 0 takes the high-risk patches in AddLeakRow and the high-risk count in
// UpdateGroupCounts, and index 1 takes the optional ones.
const LeakGroup kGroups[] = {
    {L"gaoweiloudong", L"高危漏洞", L".\\DARuvuRA\\skins\\morveltavrin\\gaoweiloudongtubiao.png"},
    {L"kexuanloudong", L"可选漏洞", L".\\DARuvuRA\\skins\\morveltavrin\\kexuanloudongtubiao.png"},
};

// The buttons of the page, and which of them each state shows.
const wchar_t* const kButtons[] = {
    L"LoudongxiufuChongxinsaomiao",
    L"LoudongxiufuQuxiao",
    L"LoudongxiufuYijianxiufu",
    L"LoudongxiufuHoutaixiufu",
    L"LoudongxiufuChongqidiannao",
    L"LoudongxiufuQuxiaoxiufu",
};
// Up to two buttons shown for one session state. A nullptr in the second field means the state
// shows only one button.
struct StateButtons
{
    const wchar_t* pszFirst;
    const wchar_t* pszSecond;
};
// Indexed by m_session.GetState() in UpdateButtons. State 0 shows only LoudongxiufuQuxiaoxiufu,
// and state 1 shows LoudongxiufuChongxinsaomiao and LoudongxiufuYijianxiufu.
const StateButtons kStateButtons[] = {
    {L"LoudongxiufuQuxiaoxiufu", nullptr},
    {L"LoudongxiufuChongxinsaomiao", L"LoudongxiufuYijianxiufu"},
    {L"LoudongxiufuQuxiao", L"LoudongxiufuHoutaixiufu"},
    {L"LoudongxiufuChongxinsaomiao", L"LoudongxiufuChongqidiannao"},
};

// A node name read as a patch id: its leading decimal number (0 for a group row's name).
INT32 PatchIdOfName(const CString& strName)
{
    // wcstol stops at the first non-digit, so "4012212" gives 4012212 and a group name such as
    // "gaoweiloudong" gives 0.
    long nValue = std::wcstol(strName.GetString(), nullptr, 10);
    // Zero and negative results map to 0, so callers read 0 as "not a patch row".
    return nValue > 0 && nValue <= 0x7FFFFFFF ? static_cast<INT32>(nValue) : 0;
}

// Used for patch row names and for the tree-status attribute, so the same id always renders as the
// same name.
CString DecimalText(INT32 nValue)
{
    CString strText;
    strText.Format(L"%d", nValue);
    return strText;
}

// Worker requests carry a WorkerMessageBlock pointer in lParam. A null lParam yields a null
// payload, which every caller checks before it casts.
const void* PayloadOf(LPARAM lParam)
{
    const auto* pBlock = reinterpret_cast<const WorkerMessageBlock*>(lParam);
    return pBlock ? pBlock->payload : nullptr;
}

// Waits for the thread up to the bound and serves, meanwhile, the messages other threads send to
// this one: a relay that is inside a worker request waits for exactly that.
bool WaitServingSends(HANDLE hThread, DWORD dwBoundMs)
{
    // With no thread there is nothing to wait for, so this counts as ended.
    if (!hThread)
        return true;
    // GetTickCount wraps around, but the unsigned subtraction below still gives the right elapsed
    // time across the wrap.
    DWORD dwStart = ::GetTickCount();
    for (;;)
    {
        DWORD dwElapsed = ::GetTickCount() - dwStart;
        // Once the bound has passed, one zero-timeout poll decides the answer, so a thread that
        // ended at the last moment still counts.
        if (dwElapsed >= dwBoundMs)
            return ::WaitForSingleObject(hThread, 0) == WAIT_OBJECT_0;
        // Wakes for the thread's end or for a message sent to this thread. The timeout is the time
        // left, so the total wait never exceeds dwBoundMs.
        DWORD dwResult = ::MsgWaitForMultipleObjects(1, &hThread, FALSE, dwBoundMs - dwElapsed, QS_SENDMESSAGE);
        // The thread handle is signalled, so the thread has ended.
        if (dwResult == WAIT_OBJECT_0)
            return true;
        // Any result other than the thread's end or a sent message, such as a timeout or a
        // failure, falls back to a final poll of the handle.
        if (dwResult != WAIT_OBJECT_0 + 1)
            return ::WaitForSingleObject(hThread, 0) == WAIT_OBJECT_0;
        // Peeking runs the messages sent to this thread; nothing is taken from the posted queue.
        MSG msg;
        ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

}  // namespace

// Builds the handler without a dialog.
CDuiHandlerLoudongxiufu::CDuiHandlerLoudongxiufu() : CDuiPageHandler(kTraits, nullptr) {}

// Builds the handler for pDlg.
CDuiHandlerLoudongxiufu::CDuiHandlerLoudongxiufu(CDlgBase* pDlg) : CDuiPageHandler(kTraits, pDlg) {}

CDuiHandlerLoudongxiufu::~CDuiHandlerLoudongxiufu()
{
    // A close from another page ends the program without passing here first: the engine may still
    // run and call the queue and the log, so both stay until it is stopped and freed.
    m_bClosing = true;
    // StopEngineAndRelay returns FALSE only when the relay thread has not ended within
    // kRelayJoinMs.
    if (!StopEngineAndRelay() && m_pLink)
    {
        // The relay still runs and uses its link: it is left to the process.
        DuiSystem::WriteLog(DUILOG_ERROR, L"CDuiHandlerLoudongxiufu: the leak relay did not end; its queue is kept");
        // release() gives up ownership without deleting, so the link that the running relay uses
        // stays valid.
        m_pLink.release();
    }
}

// The table is built once, on the first call, and every instance shares it. Clicks, mouse events
// and worker requests all go through it.
const CDuiPageHandler::RouteTable& CDuiHandlerLoudongxiufu::Routes() const
{
    using Self = CDuiHandlerLoudongxiufu;
    static const Route kRoutes[] = {
        On(L"btnkaijijiashu", MSG_BUTTON_UP, &Self::OnGoBootSpeedup),
        On(L"btnzhuyefanghu", MSG_BUTTON_UP, &Self::OpenHomePageProtection),
        On(L"btnruanjianguanjia", MSG_BUTTON_UP, &Self::LaunchSoftwareManager),
        On(L"LoudongxiufuQuxiaoxiufu", MSG_BUTTON_UP, &Self::AskCancelScan),
        On(L"LoudongxiufuYijianxiufu", MSG_BUTTON_UP, &Self::StartRepair),
        On(L"LoudongxiufuChongxinsaomiao", MSG_BUTTON_UP, &Self::StartScan),
        On(L"LoudongxiufuHoutaixiufu", MSG_BUTTON_UP, &Self::OnBackgroundRepair),
        On(L"LoudongxiufuQuxiao", MSG_BUTTON_UP, &Self::OnCancelRepair),
        On(L"LoudongxiufuChongqidiannao", MSG_BUTTON_UP, &Self::OnRestartButton),
        On(L"treectrlLoudongxiufu", MSG_BUTTON_UP, &Self::OnTreeClick),
        On(L"LoudongxiufuFankui", MSG_BUTTON_DOWN, &Self::OpenFeedback),
        On(L"LoudongxiufuZuixiaohua", MSG_BUTTON_UP, &Self::OnMinimize),
        On(L"LoudongxiufuGuanbi", MSG_BUTTON_UP, &Self::OnClose),
        On(L"QQ", MSG_BUTTON_UP, &Self::OpenSupportChat),
        On(L"QQ", MSG_MOUSE_MOVE, &Self::OnQQHover),
        On(L"QQ", MSG_MOUSE_LEAVE, &Self::OnQQLeave),
        OnWorker(kLeakRequestQueued, &Self::OnFenceRequest),
        OnWorker(kRequestLeakScan, &Self::OnScanRequest),
        OnWorker(kLeakRequestScanTotal, &Self::OnScanTotalRequest),
        OnWorker(kLeakRequestScanItem, &Self::OnPatchFoundRequest),
        OnWorker(kLeakRequestScanDone, &Self::OnScanDoneRequest),
        OnWorker(kLeakRequestDownloadStart, &Self::OnDownloadStartRequest),
        OnWorker(kLeakRequestDownloadProgress, &Self::OnDownloadProgressRequest),
        OnWorker(kLeakRequestDownloaded, &Self::OnDownloadedRequest),
        OnWorker(kLeakRequestInstalled, &Self::OnInstalledRequest),
        OnWorker(kLeakRequestFailed, &Self::OnPatchFailedRequest),
        OnWorker(kLeakRequestRebootNeeded, &Self::OnIgnoredRequest),
        // Every request that reaches the page is taken, also one it does not know.
        OnAnyWorker(&Self::OnIgnoredRequest),
    };
    static const RouteTable table(kRoutes);
    return table;
}

// The engine log must exist before SetupLeakTask, which refuses to start without it. With nothrow,
// a failed allocation leaves m_pEngineLog empty instead of throwing.
void CDuiHandlerLoudongxiufu::OnInit()
{
    ShowSupportQQ();
    OpenOperationLog();
    Info(kModule, "[%s(%d)] 漏洞修复界面初始化", kSource, __LINE__);
    m_pEngineLog.reset(new (std::nothrow) MVGUICLog(L"漏洞修复", L"REViziRepair.log", DuiSystem::GetExePath()));
    if (!m_pEngineLog)
        Error(kModule, "[%s(%d)] 无法创建日志对象", kSource, __LINE__);
}

// Without a link there is no relay, so the answer is false.
bool CDuiHandlerLoudongxiufu::IsRelayRunning() const
{
    return m_pLink && m_pLink->IsRelayRunning();
}

// Without a link, no records have been taken, so the answer is 0.
LONG CDuiHandlerLoudongxiufu::RecordsTaken() const
{
    return m_pLink ? m_pLink->RecordsTaken() : 0;
}

// ---- engine --------------------------------------------------------------------------------------

BOOL CDuiHandlerLoudongxiufu::SetupLeakTask()
{
    // The task writes to this log, so there is no start without it.
    if (!m_pEngineLog)
    {
        Error(kModule, "[%s(%d)] 没有日志对象\r\n", kSource, __LINE__);
        return FALSE;
    }
    // The link is created once and kept for later calls, so a failed start can be retried on the
    // same link.
    if (!m_pLink)
        m_pLink.reset(new CLeakRelayLink());
    // The process's exit ends the relay too, since a close from another page never comes here.
    if (CLeakTaskSetup::Start(m_library, *m_pLink, m_pEngineLog.get(), WorkerTarget(kPagePanel), GetAppExitEvent(),
                              kSource, m_pTask) != CLeakTaskSetup::kReady)
        return FALSE;
    // Published for the exit routine. StopEngineAndRelay clears it before it closes the handle.
    g_hLeakRelayThread = m_pLink->Thread();
    return TRUE;
}

void CDuiHandlerLoudongxiufu::ReleaseTask() { CLeakTaskSetup::Free(m_library, m_pTask); }

// Does nothing without a task. The order matters: the job is stopped, then the fence is queued
// behind the stopped job's records, then the job is reset for the next Scan or Repair.
void CDuiHandlerLoudongxiufu::EndEngineJob()
{
    if (!m_pTask)
        return;
    m_pTask->StopJob();
    // No record of the stopped job follows StopJob: whatever it left is queued before the fence.
    if (m_pLink)
    {
        // BeginFence changes which requests m_session.TakesRequest accepts, and the fence comes
        // back through OnFenceRequest once the relay reaches it.
        m_pLink->Push(m_session.BeginFence());
    }
    m_pTask->ResetJob();
}

BOOL CDuiHandlerLoudongxiufu::StopEngineAndRelay()
{
    // Stays TRUE when there is no link or no thread, so only a relay that fails to end gives
    // FALSE.
    BOOL bRelayEnded = TRUE;
    if (m_pLink)
    {
        // Asks the relay to stop. The wait below serves sent messages, so a relay that is blocked
        // on a request to this thread can still finish.
        m_pLink->Stop();
        if (HANDLE hThread = m_pLink->Thread())
        {
            bRelayEnded = WaitServingSends(hThread, kRelayJoinMs) ? TRUE : FALSE;
            if (bRelayEnded)
            {
                // The exit routine reads the handle: it goes before the handle is closed.
                if (g_hLeakRelayThread == hThread)
                    g_hLeakRelayThread = nullptr;
                // The thread handle is closed only after the thread has ended. A relay that is
                // still running keeps its handle.
                m_pLink->CloseThread();
            }
        }
    }
    // Uninit joins the engine's threads: nothing calls the queue or the log after it.
    ReleaseTask();
    // ReleaseTask runs even when the relay did not end. The caller decides what to do with the
    // link.
    return bRelayEnded;
}

// ---- actions -------------------------------------------------------------------------------------

LRESULT CDuiHandlerLoudongxiufu::AskCancelScan(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // Filled by the prompt's handler. bShown tells whether the prompt ran, and nAnswer holds the
    // choice.
    CDuiHandlerQuxiaoloudongxiufu::Answer answer;
    // The popup routine registers the prompt's handler for the prompt only and removes it with the
    // dialog; worker requests keep being served by its modal loop.
    CPopupDialogRunner::Run(kPrompt, nullptr, new CDuiHandlerQuxiaoloudongxiufu(nullptr, &answer));
    // A prompt that was not shown, or a close that came in during its modal loop, leaves the page
    // as it is.
    if (!answer.bShown || m_bClosing)
        return 1;
    m_session.OnCancelScanAnswer(answer.nAnswer);
    SetTreeStatus(1);
    UpdateButtons();
    UpdateStatusTexts();
    UpdateProgressBar();
    // Only answer 1 stops the engine job. Any other answer lets the current job go on.
    if (answer.nAnswer == 1)
        EndEngineJob();
    return 1;
}

LRESULT CDuiHandlerLoudongxiufu::StartRepair(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // The repair list is the ticked patch rows, read from the tree and not from the session.
    std::vector<INT32> vecIds = CheckedPatchIds();
    // The status texts, progress bar, buttons and tree are refreshed whether or not any patch was
    // selected.
    bool bAny = m_session.BeginRepair(vecIds);
    UpdateStatusTexts();
    UpdateProgressBar();
    UpdateButtons();
    SetTreeStatus(0);
    if (!bAny)
        return 1;
    // The ids are copied into their own heap array, which is kept until Repair returns. If the
    // allocation fails, the method returns 0 and nothing is sent.
    std::unique_ptr<INT32[]> pIds(new (std::nothrow) INT32[vecIds.size()]);
    if (!pIds)
    {
        Info(kModule, "[%s(%d)] 申请int数组空间出错", kSource, __LINE__);
        return 0;
    }
    std::memcpy(pIds.get(), vecIds.data(), vecIds.size() * sizeof(INT32));
    Info(kModule, "[%s(%d)] 开始修复%d个补丁", kSource, __LINE__, static_cast<int>(vecIds.size()));
    if (m_pTask)
        m_pTask->Repair(static_cast<int>(vecIds.size()), pIds.get());
    return 1;
}

// Resets the session and rebuilds the tree with only its group rows, so found patches go under
// fresh groups.
LRESULT CDuiHandlerLoudongxiufu::StartScan(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    m_session.SetState(CLeakRepairSession::kScanning);
    m_session.ResetCounters();
    UpdateStatusTexts();
    UpdateProgressBar();
    UpdateButtons();
    if (CDuiTreeCtrlMorvel* pTree = FindTree())
        pTree->ClearNodes();
    SetTreeStatus(1);
    // The tree is ready before the engine scans again (see request 27).
    BuildLeakTree();
    if (m_pTask)
    {
        // The running job is fenced off first, so its late records are not added to the new scan's
        // tree. Without a task, no scan starts.
        EndEngineJob();
        if (!m_pTask->Scan(-1))
            Info(kModule, "[%s(%d)] 开始扫描漏洞失败", kSource, __LINE__);
    }
    return 1;
}

// Takes the click and does nothing else.
LRESULT CDuiHandlerLoudongxiufu::OnBackgroundRepair(UINT, const CString&, UINT, WPARAM, LPARAM) { return 1; }

LRESULT CDuiHandlerLoudongxiufu::OnCancelRepair(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // The session leaves its repair state first, so that UpdateButtons and the texts below reflect
    // the cancel.
    m_session.CancelRepair();
    Info(kModule, "[%s(%d)] 取消修复", kSource, __LINE__);
    // The engine would go on installing behind a page that says it stopped.
    EndEngineJob();
    // Rows caught downloading or installing were not repaired.
    for (INT32 nId : m_session.RepairList())
    {
        for (int nNodeId : RowsOfPatch(nId))
        {
            CDuiTreeCtrlMorvel* pTree = FindTree();
            TreeNodeRecord* pNode = pTree ? pTree->GetNode(nNodeId) : nullptr;
            // nHandled 1 and 2 are set by OnDownloadStarted and OnDownloaded. Rows that are
            // installed (3) or failed keep their state.
            if (pNode && (pNode->nHandled == 1 || pNode->nHandled == 2))
            {
                pTree->SetNodeHandled(nNodeId, 0);
                SetRowStatus(nNodeId, TRUE, 0);
            }
        }
    }
    UpdateStatusTexts();
    UpdateProgressBar();
    UpdateButtons();
    return 1;
}

// Only sets tree-status to 0. No restart is started here.
LRESULT CDuiHandlerLoudongxiufu::OnRestartButton(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    SetTreeStatus(0);
    return 1;
}

LRESULT CDuiHandlerLoudongxiufu::OnTreeClick(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // The tree has already set the clicked row's state and passed it to the rows below: the
    // selection is the ticked patch rows, each counted once, whichever row was clicked.
    m_session.Reselect(CheckedPatchIds());
    UpdateStatusTexts();
    return 1;
}

// m_bClosing is set first, so requests served while the relay is being joined are ignored.
void CDuiHandlerLoudongxiufu::StopForClose()
{
    m_bClosing = true;
    StopEngineAndRelay();
}

// ---- worker requests -----------------------------------------------------------------------------

const void* CDuiHandlerLoudongxiufu::TakeRecord(WPARAM wParam, LPARAM lParam) const
{
    // Returns null while closing or for a request the session no longer takes, such as a record
    // queued before a fence. Otherwise it returns the payload, which may itself be null.
    if (m_bClosing || !m_session.TakesRequest(static_cast<int>(wParam)))
        return nullptr;
    return PayloadOf(lParam);
}

// The fence is handed back even if the session has moved on, and only closing skips it.
LRESULT CDuiHandlerLoudongxiufu::OnFenceRequest(UINT, const CString&, UINT, WPARAM, LPARAM lParam)
{
    if (!m_bClosing)
        m_session.OnFenceReturned(PayloadOf(lParam));
    return 1;
}

// Only the first scan request sets up the engine. Later ones see m_pTask and return. If setup
// fails, m_pTask stays empty, so a later request tries again.
LRESULT CDuiHandlerLoudongxiufu::OnScanRequest(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    if (m_bClosing || m_pTask)
        return 1;
    if (!SetupLeakTask())
    {
        Info(kModule, "[%s(%d)] 接口初始化失败", kSource, __LINE__);
        return 1;
    }
    // The group rows come first: the scan's rows go under them, and the window thread may serve
    // the relay's first records before this request has returned.
    BuildLeakTree();
    if (!m_pTask->Scan(-1))
        Info(kModule, "[%s(%d)] 开始扫描漏洞失败", kSource, __LINE__);
    return 1;
}

LRESULT CDuiHandlerLoudongxiufu::OnScanTotalRequest(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    if (const void* pData = TakeRecord(wParam, lParam))
        OnScanTotal(pData);
    return 1;
}

LRESULT CDuiHandlerLoudongxiufu::OnPatchFoundRequest(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    if (const void* pData = TakeRecord(wParam, lParam))
        OnPatchFound(pData);
    return 1;
}

LRESULT CDuiHandlerLoudongxiufu::OnScanDoneRequest(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    // The scan-done payload is only checked for presence, and its content is not read.
    if (TakeRecord(wParam, lParam))
        OnScanFinished();
    return 1;
}

LRESULT CDuiHandlerLoudongxiufu::OnDownloadStartRequest(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    if (const void* pData = TakeRecord(wParam, lParam))
        OnDownloadStarted(*static_cast<const INT32*>(pData));
    return 1;
}

LRESULT CDuiHandlerLoudongxiufu::OnDownloadProgressRequest(UINT, const CString&, UINT, WPARAM wParam,
                                                           LPARAM lParam)
{
    if (const void* pData = TakeRecord(wParam, lParam))
        OnDownloadProgress(*static_cast<const LeakProgressData*>(pData));
    return 1;
}

LRESULT CDuiHandlerLoudongxiufu::OnDownloadedRequest(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    if (const void* pData = TakeRecord(wParam, lParam))
        OnDownloaded(*static_cast<const INT32*>(pData));
    return 1;
}

// This request does not go through TakeRecord, so an install that belongs to a fenced-off job
// still updates the rows.
LRESULT CDuiHandlerLoudongxiufu::OnInstalledRequest(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    const void* pData = PayloadOf(lParam);
    if (m_bClosing || !pData)
        return 1;
    // Only an install the session takes changes its counts. Otherwise just the rows are marked, as
    // state 3.
    if (m_session.TakesRequest(static_cast<int>(wParam)))
        OnInstalled(*static_cast<const INT32*>(pData));
    else
        // A stopped job's install happened all the same: the patch is in, and its rows say so.
        MarkRows(static_cast<const LeakProgressData*>(pData)->patchId, 3);
    return 1;
}

LRESULT CDuiHandlerLoudongxiufu::OnPatchFailedRequest(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    if (const void* pData = TakeRecord(wParam, lParam))
        OnPatchFailed(*static_cast<const LeakFailureData*>(pData));
    return 1;
}

LRESULT CDuiHandlerLoudongxiufu::OnIgnoredRequest(UINT, const CString&, UINT, WPARAM, LPARAM) { return 1; }

void CDuiHandlerLoudongxiufu::OnScanTotal(const void* pData)
{
    m_session.SetScanTotal(*static_cast<const INT32*>(pData));
}

// The session copies the item first, because AddLeakRow reads the last entry of
// m_session.Patches().
void CDuiHandlerLoudongxiufu::OnPatchFound(const void* pData)
{
    m_session.AddPatch(*static_cast<const LeakRepairItem*>(pData));
    AddLeakRow();
    UpdateProgressBar();
    UpdateGroupCounts();
}

// Row 0 is skipped. SetRowStatus also ignores group rows by their parent id 0, so only patch rows
// get their status text reset at 0 percent.
void CDuiHandlerLoudongxiufu::OnScanFinished()
{
    m_session.FinishScan();
    Info(kModule, "[%s(%d)] 漏洞扫描完成：高危%d个，可选%d个", kSource, __LINE__, m_session.HighRiskCount(),
         m_session.OptionalCount());
    UpdateStatusTexts();
    UpdateButtons();
    if (CDuiTreeCtrlMorvel* pTree = FindTree())
    {
        for (int nRow = 1; nRow < pTree->GetNodeCount(); ++nRow)
            SetRowStatus(pTree->GetNodeIdByRow(nRow), TRUE, 0);
    }
    UpdateProgressBar();
    UpdateGroupCounts();
}

// Only the first row with this id is marked as downloading (1).
void CDuiHandlerLoudongxiufu::OnDownloadStarted(INT32 nId)
{
    std::vector<int> vecRows = RowsOfPatch(nId);
    if (!vecRows.empty())
        FindTree()->SetNodeHandled(vecRows.front(), 1);
}

// The first row of the patch shows the percent of progress.done out of progress.total.
void CDuiHandlerLoudongxiufu::OnDownloadProgress(const LeakProgressData& progress)
{
    std::vector<int> vecRows = RowsOfPatch(progress.patchId);
    if (!vecRows.empty())
        SetRowStatus(vecRows.front(), TRUE, CLeakRepairTexts::Percent(progress.done, progress.total));
}

// The row is set to downloaded (2). The status texts and progress bar are refreshed only when the
// session reports a change.
void CDuiHandlerLoudongxiufu::OnDownloaded(INT32 nId)
{
    std::vector<int> vecRows = RowsOfPatch(nId);
    if (!vecRows.empty())
    {
        FindTree()->SetNodeHandled(vecRows.front(), 2);
        SetRowStatus(vecRows.front(), TRUE, 0);
    }
    if (m_session.OnDownloaded(nId))
    {
        UpdateStatusTexts();
        UpdateProgressBar();
    }
}

// Every row with this id takes the state, and its status text is redrawn for it.
void CDuiHandlerLoudongxiufu::MarkRows(INT32 nId, int nHandled)
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    for (int nNodeId : RowsOfPatch(nId))
    {
        pTree->SetNodeHandled(nNodeId, nHandled);
        SetRowStatus(nNodeId, TRUE, 0);
    }
}

void CDuiHandlerLoudongxiufu::OnInstalled(INT32 nId)
{
    MarkRows(nId, 3);
    OnPatchEnded(m_session.OnInstalled(nId));
}

// A failure the session ignores is neither logged nor shown.
void CDuiHandlerLoudongxiufu::OnPatchFailed(const LeakFailureData& failure)
{
    CLeakRepairSession::InstallStep step = m_session.OnFailed(failure.patchId);
    if (step == CLeakRepairSession::InstallStep::kIgnored)
        return;
    Info(kModule, "[%s(%d)] 补丁%d修复失败：阶段%d，错误%u", kSource, __LINE__, failure.patchId, failure.stage,
         failure.error);
    MarkRows(failure.patchId, CLeakRepairTexts::kRowFailed);
    OnPatchEnded(step);
}

// kIgnored changes nothing, and every other step refreshes the texts and progress bar. Only
// kCompleted goes on to update the buttons, fence off the job, set tree-status to 1 and log the
// summary.
void CDuiHandlerLoudongxiufu::OnPatchEnded(CLeakRepairSession::InstallStep step)
{
    if (step == CLeakRepairSession::InstallStep::kIgnored)
        return;
    UpdateStatusTexts();
    UpdateProgressBar();
    if (step != CLeakRepairSession::InstallStep::kCompleted)
        return;
    UpdateButtons();
    EndEngineJob();
    SetTreeStatus(1);
    if (m_session.FailedCount() == 0)
        Info(kModule, "[%s(%d)] 漏洞修复完成，共修复%d个", kSource, __LINE__, m_session.RepairTotal());
    else
        Info(kModule, "[%s(%d)] 漏洞修复结束：已修复%d个，%d个修复失败", kSource, __LINE__, m_session.InstalledCount(),
             m_session.FailedCount());
}

// ---- tree ----------------------------------------------------------------------------------------

CDuiTreeCtrlMorvel* CDuiHandlerLoudongxiufu::FindTree() const
{
    // Null when the control is missing or is not a CDuiTreeCtrlMorvel.
    CControlBase* pControl = FindDlgControl(kTree);
    return pControl && pControl->IsClass(CDuiTreeCtrlMorvel::kClassTag) ? static_cast<CDuiTreeCtrlMorvel*>(pControl)
                                                                        : nullptr;
}

// Scans every row from 1, skipping the first group row, and returns each node whose name parses to
// nId. An id of 0 or less returns nothing, so group names, which parse to 0, never match.
std::vector<int> CDuiHandlerLoudongxiufu::RowsOfPatch(INT32 nId) const
{
    std::vector<int> vecRows;
    CDuiTreeCtrlMorvel* pTree = FindTree();
    if (!pTree || nId <= 0)
        return vecRows;
    for (int nRow = 1; nRow < pTree->GetNodeCount(); ++nRow)
    {
        int nNodeId = pTree->GetNodeIdByRow(nRow);
        const TreeNodeRecord* pNode = pTree->GetNode(nNodeId);
        if (pNode && PatchIdOfName(pNode->strName) == nId)
            vecRows.push_back(nNodeId);
    }
    return vecRows;
}

// Starts at row 0, so group rows are read as well, but their names parse to 0 and are dropped.
// Only nCheck == 1 counts. For example, a ticked group with ticked rows "101" and "205" gives
// {101, 205}.
std::vector<INT32> CDuiHandlerLoudongxiufu::CheckedPatchIds() const
{
    std::vector<INT32> vecIds;
    CDuiTreeCtrlMorvel* pTree = FindTree();
    if (!pTree)
        return vecIds;
    for (int nRow = 0; nRow < pTree->GetNodeCount(); ++nRow)
    {
        const TreeNodeRecord* pNode = pTree->GetNode(pTree->GetNodeIdByRow(nRow));
        if (!pNode || pNode->nCheck != 1)
            continue;
        INT32 nId = PatchIdOfName(pNode->strName);
        if (nId > 0)
            vecIds.push_back(nId);
    }
    return vecIds;
}

// The tree-status value is passed to the tree as decimal text, and the tree is repainted through
// its parent.
void CDuiHandlerLoudongxiufu::SetTreeStatus(int nValue) const
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    if (!pTree)
        return;
    pTree->SetAttribute(L"tree-status", DecimalText(nValue), FALSE);
    pTree->RepaintViaParent(TRUE);
}

// Returns null when there is no DuiSystem instance or the tag cannot be created. The cell is made
// with response "0", and only controls with a font take the title.
CControlBase* CDuiHandlerLoudongxiufu::NewCellControl(const wchar_t* pszTag, const CString& strName,
                                                      const wchar_t* pszPos, const CString& strTitle) const
{
    if (!DuiSystem::HasInstance())
        return nullptr;
    CControlBase* pControl = DuiSystem::Instance()->CreateControlFromTag(pszTag, DialogWindow(), FindTree());
    if (!pControl)
        return nullptr;
    pControl->SetName(strName);
    pControl->SetPosText(pszPos);
    pControl->SetAttribute(L"response", L"0", FALSE);
    if (auto* pFont = dynamic_cast<CControlBaseFont*>(pControl))
        pFont->SetTitle(strTitle);
    return pControl;
}

CControlBase* CDuiHandlerLoudongxiufu::NewCellText(const CString& strName, const wchar_t* pszPos,
                                                   const CString& strTitle, const wchar_t* pszFont, UINT32 clrText,
                                                   BOOL bSubShow) const
{
    // A null font keeps the text's default font, and a colour of 0 keeps its default colour.
    CControlBase* pControl = NewCellControl(L"text", strName, pszPos, strTitle);
    if (auto* pText = dynamic_cast<CDuiText*>(pControl))
    {
        if (pszFont)
            pText->SetFontByName(pszFont);
        if (clrText)
            pText->m_clrText = clrText;
    }
    if (pControl)
        pControl->SetSubShow(bSubShow);
    return pControl;
}

// Clears the tree and inserts each group under the root, ticked. Patch rows are added later by
// AddLeakRow.
void CDuiHandlerLoudongxiufu::BuildLeakTree()
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    if (!pTree)
        return;
    pTree->ClearNodes();
    for (const LeakGroup& group : kGroups)
    {
        int nId = pTree->InsertNode(0, group.pszName, CString(), FALSE, -1, 0, CString(), -1, CString(), -1);
        pTree->SetNodeItem(nId, 0, CString(), CString(), TRUE, -1, 0, CString());
        if (CControlBase* pIcon = NewCellControl(L"imgmorvel", group.pszName, L"0, 10, 30, 40", CString()))
        {
            pIcon->SetAttribute(L"image", group.pszIcon, FALSE);
            pIcon->SetSubShow(TRUE);
            pTree->AddNodeItemControl(nId, 0, pIcon);
        }
        // The title text control is named by its own title.
        pTree->AddNodeItemControl(nId, 0, NewCellText(group.pszTitle, L"30, 5, 550, 25", group.pszTitle, L"bold13", 0, TRUE));
        pTree->AddNodeItemControl(nId, 0, NewCellText(kGroupDescription, L"30, 25, 550, 45", kGroupDescription, L"default", 0, TRUE));
        pTree->AddNodeItemControl(nId, 0, NewCellText(kCountControl, L"600, 15, 650, 40", CString(), L"bold13", 0, TRUE));
        pTree->SetCollapseImageFile(kCollapseImage);
        pTree->SetNodeItemStateImage(nId, 0, TRUE);
        pTree->SetNodeCollapsePosX(nId, 0, 680);
        pTree->SetNodeCheckBoxPosX(nId, 7);
        pTree->SetNodeHoverColorPosX(nId, 0);
        pTree->SetNodeHoverColorWidth(nId, 720);
        pTree->SetNodeCheck(nId, 1);
    }
    // The check boxes are placed by a layout, and these rows got theirs after they were inserted.
    pTree->LayoutRows();
}

// Works on the most recently added patch. A patch that is not missing gets no row and only
// refreshes the texts.
void CDuiHandlerLoudongxiufu::AddLeakRow()
{
    if (m_session.Patches().empty())
        return;
    const LeakRepairItem& item = m_session.Patches().back();
    CDuiTreeCtrlMorvel* pTree = FindTree();
    if (!item.missing || !pTree)
    {
        UpdateStatusTexts();
        return;
    }
    bool bHighRisk = CLeakRepairSession::IsHighRisk(item);
    // High-risk patches go under kGroups[0] and the others under kGroups[1].
    int nGroup = pTree->FindNodeByName(bHighRisk ? kGroups[0].pszName : kGroups[1].pszName);
    CString strName = DecimalText(item.patchId);
    // The row is inserted with its check state, so that its insert places its check box (a row
    // below a group places it by its level, not by the x set below).
    int nCheck = bHighRisk ? 1 : 0;
    int nId = pTree->InsertNode(nGroup, strName, CString(), FALSE, -1, 0, CString(), -1, CString(), nCheck);
    pTree->SetNodeItem(nId, 0, CString(), CString(), TRUE, -1, 0, CString());
    pTree->SetNodeItem(nId, 1, CString(), CString(), TRUE, -1, 0, CString());

    // The text helpers are given each field's capacity along with the field.
    CString strKb = CLeakRepairTexts::KbText(item.kb, ARRAYSIZE(item.kb), item.title, ARRAYSIZE(item.title));
    CString strSummary = CLeakRepairTexts::FieldText(item.summary, ARRAYSIZE(item.summary));
    // A negative download size is shown as 0.
    CString strSize = CLeakRepairTexts::SizeText(item.downloadSize > 0 ? item.downloadSize : 0);
    pTree->AddNodeItemControl(nId, 0, NewCellText(strKb, L"10, 6, 360, 25", strKb, L"default", CLeakRepairTexts::kGrey, TRUE));
    pTree->AddNodeItemControl(nId, 0,
                              NewCellText(strSummary, L"400, 6, 480, 25", strSummary, L"default", CLeakRepairTexts::kGrey, TRUE));
    pTree->AddNodeItemControl(nId, 0, NewCellText(strSize, L"510, 6, 580, 25", strSize, L"default", CLeakRepairTexts::kGrey, TRUE));
    // The status text starts hidden. Its name, kStatusControl, is how RowStatusControl and
    // SetRowStatus reach it later.
    pTree->AddNodeItemControl(nId, 0,
                              NewCellText(kStatusControl, L"590, 0, 680, 18", CLeakRepairTexts::RowStatusText(0, 0),
                                          nullptr, CLeakRepairTexts::kGrey, FALSE));
    pTree->SetNodeCheckBoxPosX(nId, 30);
    pTree->SetNodeHoverColorPosX(nId, 25);
    pTree->SetNodeHoverColorWidth(nId, 695);
    pTree->SetNodeCheck(nId, nCheck);
    pTree->SetNodeHandled(nId, 0);
    UpdateStatusTexts();
}

// nCounts runs parallel to kGroups: the high-risk count first, then the optional count.
void CDuiHandlerLoudongxiufu::UpdateGroupCounts()
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    if (!pTree)
        return;
    const int nCounts[] = {m_session.HighRiskCount(), m_session.OptionalCount()};
    for (size_t i = 0; i < ARRAYSIZE(kGroups); ++i)
    {
        TreeItemRecord* pCell = pTree->GetNodeItem(pTree->FindNodeByName(kGroups[i].pszName), 0);
        if (!pCell)
            continue;
        for (CControlBase* pControl : pCell->vecControl)
        {
            auto* pText = dynamic_cast<CControlBaseFont*>(pControl);
            if (pText && pControl->GetName() == kCountControl)
                pText->SetTitle(CLeakRepairTexts::GroupCountText(nCounts[i]));
        }
    }
}

// Returns the first control in the row's first cell that is named kStatusControl, or null when
// there is none or it is not a CDuiText.
CDuiText* CDuiHandlerLoudongxiufu::RowStatusControl(int nNodeId) const
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    TreeItemRecord* pCell = pTree ? pTree->GetNodeItem(nNodeId, 0) : nullptr;
    if (!pCell)
        return nullptr;
    for (CControlBase* pControl : pCell->vecControl)
    {
        if (pControl->GetName() == kStatusControl)
            return dynamic_cast<CDuiText*>(pControl);
    }
    return nullptr;
}

// Group rows, which have parent id 0, have no status text and are skipped. The colour and text
// follow the node's nHandled value, and nPercent is used for the download text.
void CDuiHandlerLoudongxiufu::SetRowStatus(int nNodeId, BOOL bShow, int nPercent)
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    const TreeNodeRecord* pNode = pTree ? pTree->GetNode(nNodeId) : nullptr;
    if (!pNode || pNode->nParentId == 0)
        return;
    CDuiText* pStatus = RowStatusControl(nNodeId);
    if (!pStatus)
        return;
    pStatus->m_clrText = CLeakRepairTexts::RowStatusColor(pNode->nHandled);
    pStatus->SetTitle(CLeakRepairTexts::RowStatusText(pNode->nHandled, nPercent));
    pStatus->SetSubShow(bShow);
    pTree->RepaintViaParent(TRUE);
}

// ---- status --------------------------------------------------------------------------------------

void CDuiHandlerLoudongxiufu::SetTitleOf(const wchar_t* pszName, const CString& strTitle) const
{
    // Writes the title only when it differs from the current one.
    auto* pControl = dynamic_cast<CControlBaseFont*>(FindDlgControl(pszName));
    if (pControl && pControl->GetTitle() != strTitle)
        pControl->SetTitle(strTitle);
}

// Both texts come from one snapshot of the figures, so they agree with each other.
void CDuiHandlerLoudongxiufu::UpdateStatusTexts()
{
    LeakStatusFigures figures = m_session.StatusFigures();
    SetTitleOf(kTip, CLeakRepairTexts::TipText(figures));
    SetTitleOf(kResult, CLeakRepairTexts::ResultText(figures));
}

// Every button is hidden first, then the state's buttons are shown. An out-of-range state leaves
// them all hidden.
void CDuiHandlerLoudongxiufu::UpdateButtons()
{
    for (const wchar_t* pszButton : kButtons)
    {
        if (CControlBase* pButton = FindDlgControl(pszButton))
            pButton->SetVisible(FALSE);
    }
    int nState = m_session.GetState();
    if (nState < 0 || nState >= static_cast<int>(ARRAYSIZE(kStateButtons)))
        return;
    for (const wchar_t* pszButton : {kStateButtons[nState].pszFirst, kStateButtons[nState].pszSecond})
    {
        if (CControlBase* pButton = pszButton ? FindDlgControl(pszButton) : nullptr)
            pButton->SetVisible(TRUE);
    }
}

// Sets the session's progress value only when the control exists and is a CDuiProgressMorvel.
void CDuiHandlerLoudongxiufu::UpdateProgressBar()
{
    CControlBase* pControl = FindDlgControl(kProgress);
    if (pControl && pControl->IsClass(CDuiProgressMorvel::kClassTag))
        static_cast<CDuiProgressMorvel*>(pControl)->SetProgress(m_session.ProgressValue());
}
