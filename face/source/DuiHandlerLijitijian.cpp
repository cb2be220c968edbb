#include "face/source/DuiHandlerLijitijian.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "shell/Common.h"
#include "shell/ExitRoutine.h"
#include "shell/RepairSettings.h"
#include "shell/ShellGlobals.h"
#include "face/source/CheckupOptimiserCalls.h"
#include "face/source/CheckupResultTree.h"
#include "face/source/CleanEngineLink.h"
#include "face/source/HomePageProtectionOpener.h"
#include "face/source/LeakRelayLink.h"
#include "face/source/LeakRepairTexts.h"
#include "face/source/LeakTaskSetup.h"
#include "face/source/LocalClock.h"
#include "face/source/SysRepairWorker.h"
#include "face/source/SortedIds.h"
#include "framework/ControlBase.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "framework/controls/Circle.h"
#include "framework/controls/DuiText.h"
#include "interfaces/BrowserLock.h"
#include "interfaces/OxLog.h"
#include "interfaces/WorkerMessage.h"
#include "pagecontrols/DuiProgressMorvel.h"
#include "pagecontrols/DuiTreeCtrlMorvel.h"
#include "pagecontrols/RectangleMorvel.h"

namespace {

const char kModule[] = "立即体检";
const char kLeakModule[] = "漏洞修复";
const char kSource[] = "face\\source\\DuiHandlerLijitijian";
const wchar_t kPagePanel[] = L"tab.lijitijian";
const wchar_t kTree[] = L"treectrl_morveltavrin";
const wchar_t kSkinFolder[] = L".\\DARuvuRA\\skins\\morveltavrin\\";
const UINT32 kRedMark = 0xFFFF0000;

const CDuiPageHandler::PageTraits kTraits = {
    L"CDuiHandlerLijitijian", kModule, kSource, CDuiPageHandler::DispatchForm::A, 0, L"QQnumber_lijitijian",
    nullptr};

const wchar_t* const kButtons[] = {L"btnquxiaotijian", L"btnyijianxiufu", L"textbtnFanhui", L"btnquxiaoxiufu",
                                   L"btnfanhui"};
const wchar_t* const kLayerOne[] = {L"circleleft1", L"circleright1", L"rectmid1"};
const wchar_t* const kLayerTwo[] = {L"circleleft2", L"circleright2", L"rectmid2"};

// Most findings leave the ring, its colours and the texts as they were: setting them again would
// only ask for a repaint of an unchanged area (and, for the shapes, a render of their picture).
void ShowIfChanged(CControlBase* pControl, bool bShow)
{
    if (pControl && (pControl->GetVisible() != FALSE) != bShow)
        pControl->SetVisible(bShow ? TRUE : FALSE);
}

void PlaceIfChanged(CControlBase* pControl, const CRect& rc)
{
    if (!pControl)
        return;
    const CRect rcNow = pControl->GetRect();
    if (!::EqualRect(&rcNow, &rc))
        pControl->SetRect(rc);
}

template <typename Shape>
void ColourIfChanged(Shape* pShape, UINT32 clr)
{
    if (pShape && pShape->GetColor() != clr)
        pShape->SetColor(clr);
}

CString Format1(const wchar_t* pszFormat, int nValue)
{
    CString strText;
    strText.Format(pszFormat, nValue);
    return strText;
}

INT32 FirstInt(const WorkerMessageBlock* pBlock)
{
    INT32 nValue = 0;
    if (pBlock && pBlock->payload)
        std::memcpy(&nValue, pBlock->payload, sizeof(nValue));
    return nValue;
}

// The repair thread's kind for a row kind it repairs.
bool RepairKindOf(CCheckupTexts::RowKind rowKind, CheckupRepairRow::Kind& kind)
{
    switch (rowKind)
    {
    case CCheckupTexts::RowKind::kOptimise:
        kind = CheckupRepairRow::Kind::kOptimise;
        return true;
    case CCheckupTexts::RowKind::kBoot:
        kind = CheckupRepairRow::Kind::kBoot;
        return true;
    case CCheckupTexts::RowKind::kSystem:
        kind = CheckupRepairRow::Kind::kSystem;
        return true;
    default:
        return false;
    }
}

bool HasRunningThread(HANDLE hThread) { return hThread && ::WaitForSingleObject(hThread, 0) == WAIT_TIMEOUT; }

}  // namespace

CDuiHandlerLijitijian::CDuiHandlerLijitijian() : CDuiPageHandler(kTraits, nullptr) { Construct(); }

CDuiHandlerLijitijian::CDuiHandlerLijitijian(CDlgBase* pDlg) : CDuiPageHandler(kTraits, pDlg) { Construct(); }

void CDuiHandlerLijitijian::Construct()
{
    ::InterlockedExchange(&g_bCheckupRunning, 0);
    CCleanEngineLink::Globals globals = {&g_pCheckupTrashTask, &g_hCheckupTrashRelayThread, &g_bCheckupRunning};
    m_pTrash.reset(new CCleanEngineLink(globals));
}

CDuiHandlerLijitijian::~CDuiHandlerLijitijian()
{
    // An exit that did not come through this page's close: the engines may still call the queues,
    // so the tasks go and the relays are joined before anything they use is freed.
    ReleaseEngines();
}

const CDuiPageHandler::RouteTable& CDuiHandlerLijitijian::Routes() const
{
    using Self = CDuiHandlerLijitijian;
    static const Route kRoutes[] = {
        On(L"textbtnFanhui", MSG_BUTTON_UP, &Self::OnDuiMsgMouseLButtonUpFanhui),
        On(L"btnfanhui", MSG_BUTTON_UP, &Self::OnDuiMsgMouseLButtonUpFanhui),
        On(L"gridctrl_result", MSG_BUTTON_UP, &Self::OnResultGrid),
        On(L"treectrl_morveltavrin", MSG_BUTTON_DOWN, &Self::OnTreeRowPressed),
        On(L"btnyijianxiufu", MSG_BUTTON_DOWN, &Self::OnOneClickRepair),
        On(L"textbtnHulve", MSG_BUTTON_UP, &Self::OnIgnoreRow),
        On(L"treectrl_morveltavrin", MSG_MOUSE_MOVE, &Self::PlaceRowControls),
        On(L"btnfankui", MSG_BUTTON_UP, &Self::OpenFeedback),
        On(L"btnkaijijiashu", MSG_BUTTON_UP, &Self::OnGoBootSpeedup),
        On(L"btnzhuyefanghu", MSG_BUTTON_UP, &Self::OpenHomePageProtection),
        On(L"btnruanjianguanjia", MSG_BUTTON_UP, &Self::LaunchSoftwareManager),
        On(L"btnyijianxiufu", MSG_MOUSE_MOVE, &Self::OnRepairButtonHover),
        On(L"btnquxiaoxiufu", MSG_BUTTON_UP, &Self::OnCancelRepair),
        On(L"btnquxiaotijian", MSG_BUTTON_UP, &Self::OnCancelCheckup),
        On(L"btnzuixiaohua", MSG_BUTTON_UP, &Self::OnMinimize),
        On(L"btnguanbi", MSG_BUTTON_UP, &Self::OnClose),
        On(L"btnQingli", MSG_BUTTON_UP, &Self::OnRowActionClick),
        On(L"treectrl_morveltavrin", MSG_SCROLL_CHANGE, &Self::PlaceRowControls),
        On(L"QQ", MSG_BUTTON_UP, &Self::OpenSupportChat),
        On(L"QQ", MSG_MOUSE_MOVE, &Self::OnQQHover),
        On(L"QQ", MSG_MOUSE_LEAVE, &Self::OnQQLeave),
        OnWorker(kLeakRequestQueued, &Self::OnLeakQueued),
        OnWorker(kRequestCheckup, &Self::OnStartRequest),
        OnWorker(kTrashItemScanned, &Self::OnJunkScanned),
        OnWorker(kTrashScanFinished, &Self::OnJunkScanFinished),
        OnWorker(kRequestRunItem, &Self::OnRunItem),
        OnWorker(kRequestRunEnd, &Self::OnRunEnd),
        OnWorker(kLeakRequestScanTotal, &Self::OnPatchTotalRequest),
        OnWorker(kLeakRequestScanItem, &Self::OnPatchFound),
        OnWorker(kLeakRequestScanDone, &Self::OnPatchScanDone),
        OnWorker(kRequestCheckupScanStep, &Self::OnSystemScanStep),
        OnWorker(kRequestOptimiseItem, &Self::OnOptimiseItemFound),
        OnWorker(kRequestOptimiseEnd, &Self::OnOptimiseScanEnd),
        OnWorker(kTrashItemCleaned, &Self::OnJunkCleaned),
        OnWorker(kTrashCleanFinished, &Self::OnJunkCleanFinished),
        OnWorker(kLeakRequestFailed, &Self::OnPatchFailed),
        OnWorker(kLeakRequestInstalled, &Self::OnPatchInstalled),
        OnWorker(kRequestCheckupRowDone, &Self::OnRowDoneRequest),
        OnWorker(kRequestCheckupStatus, &Self::OnRepairStatus),
        OnWorker(kRequestCheckupRowFailed, &Self::OnRepairRowFailed),
        OnWorker(kRequestCheckupRowHandled, &Self::OnRepairRowHandled),
        OnWorker(kRequestCheckupFinished, &Self::OnRepairRunFinished),
    };
    static const RouteTable table(kRoutes);
    return table;
}

void CDuiHandlerLijitijian::OnInit()
{
    // The page bar reads a page's div file before it gives the page its place: the controls were
    // placed against an empty rectangle, so they are placed again now.
    if (CControlBase* pPanel = FindDlgControl(kPagePanel))
        pPanel->ReapplyPos();
    ShowSupportQQ();
    OpenOperationLog();
    Info(kModule, "[%s(%d)] 立即体检初始化", kSource, __LINE__);
    // One engine log for both engines.
    if (!m_pTrash->CreateLog(L"漏洞修复", L"REViziRepair.log"))
        Error(kLeakModule, "[%s(%d)] 无法创建日志对象", kSource, __LINE__);
}

int CDuiHandlerLijitijian::RunningThreads() const
{
    int nCount = 0;
    nCount += HasRunningThread(g_hCheckupTrashRelayThread) ? 1 : 0;
    nCount += m_pLeakLink && m_pLeakLink->IsRelayRunning() ? 1 : 0;
    nCount += m_pSystemScan && !m_pSystemScan->HasEnded() ? 1 : 0;
    nCount += m_pRepair && !m_pRepair->HasEnded() ? 1 : 0;
    return nCount;
}

// ---- the run -------------------------------------------------------------------------------------

void CDuiHandlerLijitijian::ResetCheckup()
{
    m_nState = kChecking;
    m_nStage = kStageNone;
    m_score.Reset();
    // Cleaned ids belong to the run that cleaned them: a later run lists those items again.
    m_findings.Reset();
    m_nRowsCounter = 0;
    m_bOneClick = false;
    m_strStatus.Empty();
    m_vecCleanRequest.clear();
    m_mapFailedRows.clear();
    m_vecRepairPatches.clear();
    m_vecPatchesDone.clear();
    m_nPlacedNode = 0;
}

void CDuiHandlerLijitijian::StartRun()
{
    // A second start: what the last run still has going stops first, so that none of its records
    // reach this run.
    StopScans();
    StopRepairs();
    ResetCheckup();
    ++m_nRun;
    if (CDuiTreeCtrlMorvel* pTree = FindTree())
        pTree->ClearNodes();
    SelectMainTab(0);
    if (std::optional<CCheckupResultTree> tree = ResultTree())
        tree->BuildGroups();
    m_nStage = kStageJunk;
    ShowStageAnimation(true);
    UpdateCheckTexts();
    UpdateButtons();
    DrawScore();
    AnimateProgressRing();
    StartJunkStage();
}

void CDuiHandlerLijitijian::StartJunkStage()
{
    if (!CreateTrashTask())
    {
        Info(kModule, "[%s(%d)] 电脑清理模块出错", kSource, __LINE__);
        EndJunkStage();
        return;
    }
    std::vector<INT32> vecIds = m_findings.AskJunkScan(m_vecItems);
    if (!StartTrashRelay())
    {
        EndJunkStage();
        return;
    }
    ITrashCleanTask* pTask = m_pTrash->Task();
    pTask->StopScan();
    m_nScanSerial = vecIds.empty() ? 0 : pTask->StartScan(static_cast<int>(vecIds.size()), vecIds.data());
    if (m_nScanSerial == 0)
    {
        Info(kModule, "[%s(%d)] 垃圾扫描没有开始", kSource, __LINE__);
        EndJunkStage();
    }
}

void CDuiHandlerLijitijian::EndJunkStage()
{
    if (!IsCurrentStage(kStageJunk))
        return;
    AddTrashResults();
    StartBootStage();
}

void CDuiHandlerLijitijian::StartBootStage()
{
    m_nStage = kStageBoot;
    ShowStageAnimation(true);
    UpdateCheckTexts();
    WorkerRequestTarget target = WorkerTarget(kPagePanel);
    if (!CCheckupOptimiserCalls::StartBootScan(target.hwnd, target.target, m_findings.BootTotal()))
    {
        Info(kModule, "[%s(%d)] 开机加速项扫描没有开始", kSource, __LINE__);
        EndBootStage();
    }
}

void CDuiHandlerLijitijian::EndBootStage()
{
    if (!IsCurrentStage(kStageBoot))
        return;
    AddBootItemResults();
    m_score.SetProgress(30);
    AnimateProgressRing();
    StartLeakStage();
}

void CDuiHandlerLijitijian::StartLeakStage()
{
    m_nStage = kStageLeak;
    ShowStageAnimation(true);
    UpdateCheckTexts();
    if (!CreateLeakTask())
    {
        Info(kLeakModule, "[%s(%d)] 接口初始化失败", kSource, __LINE__);
        EndLeakStage();
        return;
    }
    // The task is reused: a job of an earlier run or repair ends first, behind a fence.
    EndLeakJob();
    m_bLeakJob = m_pLeakTask->Scan(-1) != 0;
    if (!m_bLeakJob)
    {
        Info(kLeakModule, "[%s(%d)] 开始扫描漏洞失败", kSource, __LINE__);
        EndLeakStage();
    }
}

void CDuiHandlerLijitijian::EndLeakStage()
{
    if (!IsCurrentStage(kStageLeak))
        return;
    AddLeakResults();
    StartSystemStage();
}

void CDuiHandlerLijitijian::StartSystemStage()
{
    m_nStage = kStageSystem;
    ShowStageAnimation(true);
    UpdateCheckTexts();
    m_findings.ClearAnomalies();
    StopWorker(m_pSystemScan, &g_hCheckupSystemScanThread);
    m_pSystemScan.reset(new CCheckupWorker());
    CCheckupWorker::Setup setup;
    setup.target = WorkerTarget(kPagePanel);
    setup.nRun = m_nRun;
    setup.hExitEvent = GetAppExitEvent();
    // The home-page check reads the rule database with this installation's key.
    setup.settings = AppSysRepairSettings();
    if (!m_pSystemScan->StartSystemScan(setup))
    {
        Info(kModule, "[%s(%d)] 创建系统扫描线程失败", kSource, __LINE__);
        m_pSystemScan.reset();
        EndSystemStage();
        return;
    }
    g_hCheckupSystemScanThread = m_pSystemScan->Thread();
}

void CDuiHandlerLijitijian::EndSystemStage()
{
    if (!IsCurrentStage(kStageSystem))
        return;
    AddSystemAnomalyResults();
    // The optimisation group counts its own rows (the home-page row among them), not the patches'.
    m_nRowsCounter = 0;
    m_nStage = kStageHomePage;
    ShowStageAnimation(true);
    UpdateCheckTexts();
    CheckHomePageLock();
    m_score.SetProgress(80);
    AnimateProgressRing();
    StartOptimiseStage();
}

void CDuiHandlerLijitijian::CheckHomePageLock()
{
    InitialzeBrFunLib(1);
    // The library writes only whole texts that fit with their NUL; the page reads neither buffer.
    wchar_t info[2048 / sizeof(wchar_t)] = {};
    wchar_t homePage[2048 / sizeof(wchar_t)] = {};
    if (GetUserConfIsLockMainPage(info, sizeof(info), homePage, sizeof(homePage)) == 0)
    {
        m_score.AddFound();
        m_score.Deduct(CheckupGroup::kAdvice);
        DrawScore();
        AddHomePageLockResult();
    }
    BrLibClear();
}

void CDuiHandlerLijitijian::StartOptimiseStage()
{
    m_nStage = kStageOptimise;
    ShowStageAnimation(true);
    UpdateCheckTexts();
    WorkerRequestTarget target = WorkerTarget(kPagePanel);
    if (!CCheckupOptimiserCalls::StartOptimiseScan(target.hwnd, target.target))
    {
        Info(kModule, "[%s(%d)] 优化加速项扫描没有开始", kSource, __LINE__);
        EndOptimiseStage();
    }
}

void CDuiHandlerLijitijian::EndOptimiseStage()
{
    if (!IsCurrentStage(kStageOptimise))
        return;
    AddOptimiseResults();
    m_score.SetProgress(0);
    ShowStageAnimation(false);
    m_nState = kChecked;
    AnimateProgressRing();
    UpdateCheckTexts();
    UpdateButtons();
    ColourResultShapes();
    DrawScore();
    Info(kModule, "[%s(%d)] 体检结束，得分%d，发现%d项问题", kSource, __LINE__, m_score.Score(), m_score.Found());
}

// ---- engine records --------------------------------------------------------------------------------

void CDuiHandlerLijitijian::OnJunkItem(const TrashCleanEventData& data)
{
    // Only the current scan's items, each requested id once.
    if (!IsCurrentStage(kStageJunk) || data.runSerial != m_nScanSerial || m_nScanSerial == 0)
        return;
    if (!m_findings.TakeJunkReport(data.itemId))
        return;
    m_score.SetProgress(CCheckupScore::JunkProgress(m_findings.JunkReported(), m_findings.Examined()));
    if (m_findings.StoreJunk(data) && m_score.OnJunkItem(data.sizeBytes, data.fileCount))
        DrawScore();
    UpdateCheckTexts();
    AnimateProgressRing();
    // A scan stopped after its last item may never send its end: the last item ends the stage.
    if (m_findings.AllJunkReported())
        EndJunkStage();
}

void CDuiHandlerLijitijian::OnBootItem(RunItemRecord* pRecord)
{
    std::unique_ptr<RunItemRecord> pOwned(pRecord);
    if (!pOwned || !IsCurrentStage(kStageBoot))
        return;
    const bool bFound = m_findings.AddBootItem(*pOwned);
    m_score.SetProgress(CCheckupScore::BootProgress(m_findings.BootReceived(), m_findings.BootTotal()));
    if (bFound)
        m_score.AddFound();
    if (m_score.OnBootItem())
        DrawScore();
    AnimateProgressRing();
}

void CDuiHandlerLijitijian::OnPatchTotal(const void* pPayload)
{
    if (!IsCurrentStage(kStageLeak) || !pPayload)
        return;
    INT32 nTotal = 0;
    std::memcpy(&nTotal, pPayload, sizeof(nTotal));
    m_findings.SetPatchTotal(nTotal);
}

void CDuiHandlerLijitijian::OnPatch(const LeakRepairItem& item)
{
    if (!IsCurrentStage(kStageLeak))
        return;
    const CCheckupFindings::PatchReport report = m_findings.AddPatch(item);
    if (report == CCheckupFindings::PatchReport::kDropped)
        return;
    if (report == CCheckupFindings::PatchReport::kMissing)
    {
        m_score.AddFound();
        m_score.OnMissingPatch();
        DrawScore();
    }
    m_score.SetProgress(
        CCheckupScore::LeakProgress(static_cast<int>(m_findings.Patches().size()), m_findings.PatchTotal()));
    AnimateProgressRing();
}

void CDuiHandlerLijitijian::OnSystemStep(const WorkerMessageBlock& block)
{
    if (!IsCurrentStage(kStageSystem) || static_cast<UINT>(block.word0) != m_nRun)
        return;
    if (const auto* pStep = static_cast<const CheckupScanStep*>(block.payload))
    {
        const int nAdded = pStep->pAnomalies ? m_findings.AddAnomalies(*pStep->pAnomalies) : 0;
        for (int i = 0; i < nAdded; ++i)
        {
            m_score.AddFound();
            m_score.Deduct(CheckupGroup::kSystem);
        }
    }
    m_score.SetProgress(std::min(m_score.Progress() + 1, 70));
    AnimateProgressRing();
    DrawScore();
    if (block.word3 != 0)
        EndSystemStage();
}

void CDuiHandlerLijitijian::OnOptimiseItem(const OptimiseItemRecord& item)
{
    if (!IsCurrentStage(kStageOptimise))
        return;
    if (m_findings.AddOptimiseItem(item))
    {
        m_score.AddFound();
        m_score.Deduct(CheckupGroup::kAdvice);
        DrawScore();
    }
    m_score.SetProgress(m_score.Progress() + 1);
    AnimateProgressRing();
}

// ---- worker requests -------------------------------------------------------------------------------

const WorkerMessageBlock* CDuiHandlerLijitijian::TakeRequest(WPARAM wParam, LPARAM lParam) const
{
    const auto* pBlock = reinterpret_cast<const WorkerMessageBlock*>(lParam);
    if (!pBlock || m_bClosing)
        return nullptr;
    const int nCode = static_cast<int>(wParam);
    if (nCode >= kLeakRepairFirstCode && nCode <= kLeakRepairFirstCode + kLeakRepairLastType &&
        !m_leakFence.TakesRequest(nCode))
        return nullptr;
    return pBlock;
}

bool CDuiHandlerLijitijian::IsOfCurrentRun(const WorkerMessageBlock& block) const
{
    return static_cast<UINT>(block.word0) == m_nRun;
}

LRESULT CDuiHandlerLijitijian::OnLeakQueued(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    if (const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam))
        m_leakFence.OnFenceReturned(pBlock->payload);
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnStartRequest(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    if (TakeRequest(wParam, lParam))
        StartRun();
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnJunkScanned(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam);
    if (pBlock && pBlock->payload)
        OnJunkItem(*static_cast<const TrashCleanEventData*>(pBlock->payload));
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnJunkScanFinished(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam);
    const auto* pData = pBlock ? static_cast<const TrashCleanEventData*>(pBlock->payload) : nullptr;
    if (pData && m_nScanSerial != 0 && pData->runSerial == m_nScanSerial)
    {
        // The scan has said all it will: its relay ends (a clean starts its own).
        if (m_nCleanSerial == 0)
            StopTrashRelay(false);
        EndJunkStage();
    }
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnRunItem(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    // The record is the page's to free, also when the page no longer reads it.
    const auto* pBlock = reinterpret_cast<const WorkerMessageBlock*>(lParam);
    std::unique_ptr<RunItemRecord> pRecord(pBlock ? static_cast<RunItemRecord*>(pBlock->payload) : nullptr);
    if (TakeRequest(wParam, lParam))
        OnBootItem(pRecord.release());
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnRunEnd(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    if (TakeRequest(wParam, lParam))
        EndBootStage();
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnPatchTotalRequest(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    if (const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam))
        OnPatchTotal(pBlock->payload);
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnPatchFound(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam);
    if (pBlock && pBlock->payload)
        OnPatch(*static_cast<const LeakRepairItem*>(pBlock->payload));
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnPatchScanDone(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    if (TakeRequest(wParam, lParam))
        EndLeakStage();
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnSystemScanStep(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    if (const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam))
        OnSystemStep(*pBlock);
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnOptimiseItemFound(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam);
    if (pBlock && pBlock->payload)
        OnOptimiseItem(*static_cast<const OptimiseItemRecord*>(pBlock->payload));
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnOptimiseScanEnd(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    if (TakeRequest(wParam, lParam))
        EndOptimiseStage();
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnJunkCleaned(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam);
    if (pBlock && pBlock->payload)
        OnItemCleaned(*static_cast<const TrashCleanEventData*>(pBlock->payload));
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnJunkCleanFinished(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam);
    if (pBlock && pBlock->payload)
        OnCleanFinished(*static_cast<const TrashCleanEventData*>(pBlock->payload));
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnPatchFailed(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    // A patch that failed ends its part of the repair as an installed one does, without a row.
    if (const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam))
        OnPatchDone(FirstInt(pBlock), false);
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnPatchInstalled(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    if (const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam))
        OnPatchDone(FirstInt(pBlock), true);
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnRowDoneRequest(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    if (const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam))
        OnRowDone(FirstInt(pBlock));
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnRepairStatus(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam);
    if (pBlock && IsOfCurrentRun(*pBlock) && pBlock->payload)
    {
        m_strStatus = static_cast<const wchar_t*>(pBlock->payload);
        UpdateCheckTexts();
    }
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnRepairRowFailed(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam);
    if (pBlock && IsOfCurrentRun(*pBlock))
        MarkRowFailed(FirstInt(pBlock));
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnRepairRowHandled(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    // The repair thread works only on the rows of group repairs: each gives its point back.
    const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam);
    if (pBlock && IsOfCurrentRun(*pBlock))
        MarkRowRepaired(FirstInt(pBlock), true);
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnRepairRunFinished(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam);
    if (pBlock && IsOfCurrentRun(*pBlock) && m_nState == kRepairing && m_bOneClick)
        OnRepairFinished();
    return 1;
}

// ---- engines ---------------------------------------------------------------------------------------

bool CDuiHandlerLijitijian::CreateTrashTask()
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

bool CDuiHandlerLijitijian::CreateLeakTask()
{
    // Made once and reused by every later run and repair.
    if (m_pLeakTask)
        return true;
    ILog* pLog = m_pTrash ? m_pTrash->EngineLog() : nullptr;
    if (!pLog)
        return false;
    if (!m_pLeakLink)
        m_pLeakLink.reset(new CLeakRelayLink());
    if (CLeakTaskSetup::Start(m_leakLibrary, *m_pLeakLink, pLog, WorkerTarget(kPagePanel), GetAppExitEvent(), kSource,
                              m_pLeakTask) != CLeakTaskSetup::kReady)
        return false;
    g_hCheckupLeakRelayThread = m_pLeakLink->Thread();
    return true;
}

void CDuiHandlerLijitijian::EndLeakJob()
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

void CDuiHandlerLijitijian::StopWorker(std::unique_ptr<CCheckupWorker>& pWorker, HANDLE volatile* phGlobal)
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

bool CDuiHandlerLijitijian::StartTrashRelay()
{
    // A relay told to stop may still be on its way out: a new job waits for it rather than take it
    // for a running one.
    if (g_bCheckupRunning == 0 && HasRunningThread(g_hCheckupTrashRelayThread))
        CSysRepairWorker::WaitServicingSentMessages(g_hCheckupTrashRelayThread, kJoinBoundMs);
    ::InterlockedExchange(&g_bCheckupRunning, 1);
    if (m_pTrash && m_pTrash->StartPump(WorkerTarget(kPagePanel), GetAppExitEvent()))
        return true;
    Info(kModule, "[%s(%d)] 创建消息线程失败", kSource, __LINE__);
    return false;
}

void CDuiHandlerLijitijian::StopTrashRelay(bool bWait)
{
    ::InterlockedExchange(&g_bCheckupRunning, 0);
    const CleanPumpArgs* pArgs = m_pTrash ? m_pTrash->PumpArgs() : nullptr;
    if (pArgs)
        StopEngineRelay(*const_cast<CleanPumpArgs*>(pArgs));
    // Not from inside the relay's own request: it is the one waiting for this thread then.
    if (bWait && HasRunningThread(g_hCheckupTrashRelayThread))
        CSysRepairWorker::WaitServicingSentMessages(g_hCheckupTrashRelayThread, kJoinBoundMs);
}

void CDuiHandlerLijitijian::StopScans()
{
    if (ITrashCleanTask* pTask = m_pTrash ? m_pTrash->Task() : nullptr)
        pTask->StopScan();
    if (m_nScanSerial != 0)
        StopTrashRelay(true);
    m_nScanSerial = 0;
    StopWorker(m_pSystemScan, &g_hCheckupSystemScanThread);
    CCheckupOptimiserCalls::StopScans();
    // A leak scan of this run stops as well: its end would start a system scan after the cancel.
    if (m_nState == kChecking)
        EndLeakJob();
}

void CDuiHandlerLijitijian::StopRepairs()
{
    StopWorker(m_pRepair, &g_hCheckupRepairThread);
    if (ITrashCleanTask* pTask = m_pTrash ? m_pTrash->Task() : nullptr)
        pTask->StopClean();
    if (m_nCleanSerial != 0)
        StopTrashRelay(true);
    m_nCleanSerial = 0;
    m_vecCleanRequest.clear();
    // A patch repair of this page ends with the rest (the call does nothing without a job).
    EndLeakJob();
    m_vecRepairPatches.clear();
    m_vecPatchesDone.clear();
}

void CDuiHandlerLijitijian::ReleaseEngines()
{
    if (m_bClosing && !m_pTrash && !m_pLeakTask)
        return;
    m_bClosing = true;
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

// ---- buttons -----------------------------------------------------------------------------------------

LRESULT CDuiHandlerLijitijian::OnResultGrid(UINT, const CString&, UINT, WPARAM, LPARAM) { return 1; }

LRESULT CDuiHandlerLijitijian::OnRepairButtonHover(UINT, const CString&, UINT, WPARAM, LPARAM) { return 1; }

LRESULT CDuiHandlerLijitijian::OnCancelCheckup(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    Info(kModule, "[%s(%d)] 取消体检", kSource, __LINE__);
    StopScans();
    m_nState = kChecked;
    m_score.SetProgress(0);
    ShowStageAnimation(false);
    UpdateButtons();
    UpdateCheckTexts();
    AnimateProgressRing();
    DrawScore();
    ColourResultShapes();
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnDuiMsgMouseLButtonUpFanhui(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    if (FindDlgControl(L"tabctrl.vertical"))
    {
        Info(kModule, "[%s(%d)] OnDuiMsgMouseLButtonUpFanhui", kSource, __LINE__);
        SelectMainTab(5);
    }
    StopScans();
    // No stage follows a run left this way; the page keeps what it shows.
    if (m_nState == kChecking)
        m_nState = kChecked;
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnClose(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (HWND hWnd = DialogWindow())
        ::ShowWindow(hWnd, SW_HIDE);
    ReleaseEngines();
    return CDuiPageHandler::OnClose(uID, strName, uMsg, wParam, lParam);
}

// ---- repairs -----------------------------------------------------------------------------------------

void CDuiHandlerLijitijian::MarkRowRepaired(int nNodeId, bool bPointBack)
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    TreeNodeRecord* pNode = pTree && nNodeId > 0 ? pTree->GetNode(nNodeId) : nullptr;
    // A row counts once, however often its repair is reported.
    if (!pNode || pNode->nHandled == 1)
        return;
    pTree->SetNodeHandled(nNodeId, 1);
    ClearRowFailure(nNodeId);
    if (bPointBack)
        m_score.GiveBack();
    else
        m_score.CountFixed();
    // A sub-group is done when all its rows are, not when its repair starts: a group whose rows
    // failed keeps its action for them.
    const int nParent = pNode->nParentId;
    if (nParent > 0 && pTree->GetNodeLevel(nParent) > 0)
    {
        bool bAllDone = true;
        for (int nChild = pTree->GetFirstChild(nParent); nChild > 0 && bAllDone; nChild = pTree->GetNextSibling(nChild))
            bAllDone = pTree->GetNode(nChild)->nHandled == 1;
        if (bAllDone)
            pTree->SetNodeHandled(nParent, 1);
    }
    pTree->SetUpdate(FALSE);
    DrawScore();
    AnimateProgressRing();
    OnRowDone(nNodeId);
}

void CDuiHandlerLijitijian::MarkRowFailed(int nNodeId)
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    TreeNodeRecord* pNode = pTree && nNodeId > 0 ? pTree->GetNode(nNodeId) : nullptr;
    CDuiText* pText = pTree ? CCheckupResultTree(*pTree, DialogWindow()).RowText(nNodeId) : nullptr;
    if (!pNode || pNode->nHandled == 1 || !pText || m_mapFailedRows.count(nNodeId))
        return;
    RowTextState state;
    state.strTitle = pText->GetTitle();
    state.strMark = pText->GetMark();
    state.clrMark = pText->GetMarkColor();
    state.nStart = pText->GetMarkStart();
    m_mapFailedRows.emplace(nNodeId, state);
    const CString strFailed = CCheckupTexts::FailedRowText(state.strTitle, CCheckupTexts::KindOfName(pNode->strName));
    const int nStart = state.strTitle.GetLength();
    pText->SetMarkText(strFailed, strFailed.Mid(nStart), kRedMark, nStart);
    pTree->SetUpdate(FALSE);
}

void CDuiHandlerLijitijian::ClearRowFailure(int nNodeId)
{
    auto it = m_mapFailedRows.find(nNodeId);
    if (it == m_mapFailedRows.end())
        return;
    std::optional<CCheckupResultTree> tree = ResultTree();
    if (CDuiText* pText = tree ? tree->RowText(nNodeId) : nullptr)
        pText->SetMarkText(it->second.strTitle, it->second.strMark, it->second.clrMark, it->second.nStart);
    m_mapFailedRows.erase(it);
}

void CDuiHandlerLijitijian::CleanJunkRows(int nNodeId, bool bGroup)
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    ITrashCleanTask* pTask = m_pTrash ? m_pTrash->Task() : nullptr;
    if (!pTree || !pTask)
        return;
    std::vector<INT32> vecIds = CCheckupResultTree(*pTree, DialogWindow()).RowNumbers(nNodeId, bGroup);
    if (vecIds.empty())
        return;
    if (!StartTrashRelay())
        return;
    pTask->StopClean();
    m_nCleanSerial = pTask->StartClean(static_cast<int>(vecIds.size()), vecIds.data());
    m_vecCleanRequest = m_nCleanSerial ? vecIds : std::vector<INT32>();
}

int CDuiHandlerLijitijian::RepairLeakRows(int nNodeId, bool bGroup)
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    if (!pTree || !m_pLeakTask)
        return 0;
    std::vector<INT32> vecIds = CCheckupResultTree(*pTree, DialogWindow()).RowNumbers(nNodeId, bGroup);
    if (vecIds.empty())
        return 0;
    EndLeakJob();
    m_bLeakJob = m_pLeakTask->Repair(static_cast<int>(vecIds.size()), vecIds.data()) != 0;
    if (!m_bLeakJob)
    {
        Info(kLeakModule, "[%s(%d)] 开始修复漏洞失败", kSource, __LINE__);
        return 0;
    }
    m_vecRepairPatches = vecIds;
    std::sort(m_vecRepairPatches.begin(), m_vecRepairPatches.end());
    m_vecPatchesDone.clear();
    return static_cast<int>(vecIds.size());
}

void CDuiHandlerLijitijian::RepairSingleRow(int nNodeId, CCheckupTexts::RowKind kind)
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    TreeNodeRecord* pNode = pTree ? pTree->GetNode(nNodeId) : nullptr;
    if (!pNode)
        return;
    const int nNumber = CCheckupTexts::RowNumber(pNode->strName);
    int nResult = 0;
    if (kind == CCheckupTexts::RowKind::kOptimise)
    {
        if (const OptimiseItemRecord* pItem = m_findings.OptimiseItem(nNumber))
        {
            m_strStatus = L"正在禁止启动优化加速项：" + pItem->name;
            UpdateCheckTexts();
            nResult = CCheckupOptimiserCalls::OptimiseItem(nNumber);
            if (!nResult)
                Info("开机加速", "[%s(%d)] 开机加速禁止启动失败:%S", kSource, __LINE__, pItem->name.GetString());
        }
    }
    else if (kind == CCheckupTexts::RowKind::kBoot)
    {
        if (RunItemRecord* pItem = m_findings.BootItem(nNumber))
        {
            const CString& strName = pItem->s[RunItemRecord::kName];
            m_strStatus = L"正在禁止启动开机加速项：" + strName;
            UpdateCheckTexts();
            nResult = CCheckupOptimiserCalls::DisableBootItem(pItem);
            if (!nResult)
                Info("开机加速", "[%s(%d)] 开机加速禁止启动失败:%S", kSource, __LINE__, strName.GetString());
        }
    }
    else if (kind == CCheckupTexts::RowKind::kSystem)
    {
        const SysRepairItem* pStored = m_findings.Anomaly(nNumber);
        if (!pStored)
            return;
        SysRepairItem item = *pStored;
        CString strName = CCheckupTexts::FieldText(item.name, ARRAYSIZE(item.name));
        m_strStatus = L"正在修复：" + strName;
        UpdateCheckTexts();
        nResult = CheckupRepairBackend::Real().pfnRepairSystem(item);
        if (!nResult)
            Info("系统修复", "[%s(%d)] 系统修复出错,%S", kSource, __LINE__, strName.GetString());
    }
    // A row repaired on its own gives no point back, but it is fixed all the same.
    if (nResult)
        MarkRowRepaired(nNodeId, false);
    else
        MarkRowFailed(nNodeId);
}

void CDuiHandlerLijitijian::LockHomePageRow(int nNodeId)
{
    // A dialog closed without locking is the user's choice, not a failure.
    if (CHomePageProtectionOpener::Open())
        MarkRowRepaired(nNodeId, false);
}

std::vector<CheckupRepairRow> CDuiHandlerLijitijian::RepairRowsOf(const std::vector<int>& vecGroups) const
{
    std::vector<CheckupRepairRow> vecRows;
    CDuiTreeCtrlMorvel* pTree = FindTree();
    if (!pTree)
        return vecRows;
    const CCheckupResultTree tree(*pTree, DialogWindow());
    for (int nGroup : vecGroups)
    {
        TreeNodeRecord* pGroup = pTree->GetNode(nGroup);
        CheckupRepairRow::Kind kind;
        if (!pGroup || !RepairKindOf(CCheckupTexts::KindOfName(pGroup->strName), kind))
            continue;
        for (int nChild : tree.RepairableChildren(nGroup))
        {
            CheckupRepairRow row;
            row.nNodeId = nChild;
            if (m_findings.FillRepairRow(kind, CCheckupTexts::RowNumber(pTree->GetNode(nChild)->strName), row))
                vecRows.push_back(row);
        }
    }
    return vecRows;
}

bool CDuiHandlerLijitijian::StartRepairThread(const std::vector<int>& vecGroups, bool bSendFinished)
{
    StopWorker(m_pRepair, &g_hCheckupRepairThread);
    if (m_pRepair)
        return false;
    m_pRepair.reset(new CCheckupWorker());
    CCheckupWorker::Setup setup;
    setup.target = WorkerTarget(kPagePanel);
    setup.nRun = m_nRun;
    setup.hExitEvent = GetAppExitEvent();
    setup.dwPauseMs = 200;
    if (!m_pRepair->StartRepair(setup, RepairRowsOf(vecGroups), bSendFinished))
    {
        Info(kModule, "[%s(%d)] 创建修复线程失败", kSource, __LINE__);
        m_pRepair.reset();
        return false;
    }
    g_hCheckupRepairThread = m_pRepair->Thread();
    return true;
}

std::vector<int> CDuiHandlerLijitijian::RepairThreadGroups() const
{
    std::optional<CCheckupResultTree> tree = ResultTree();
    return tree ? tree->FindRows({L"yhjs000", L"kjjs000", L"xtxf000"}) : std::vector<int>();
}

void CDuiHandlerLijitijian::ContinueOneClickAfterClean()
{
    if (!m_bOneClick || m_nState != kRepairing)
        return;
    CDuiTreeCtrlMorvel* pTree = FindTree();
    int nPatchGroup = pTree ? pTree->FindNodeByName(L"gwld000") : 0;
    if (m_vecRepairPatches.empty() && RepairLeakRows(nPatchGroup, true) > 0)
        return;
    if (!StartRepairThread(RepairThreadGroups(), true))
        OnRepairFinished();
}

void CDuiHandlerLijitijian::OnItemCleaned(const TrashCleanEventData& data)
{
    if (m_nCleanSerial == 0 || data.runSerial != m_nCleanSerial || !m_findings.MarkCleaned(data.itemId))
        return;
    for (const TrashCleanItem& item : m_vecItems)
    {
        if (item.itemId == data.itemId)
        {
            m_strStatus = L"正在清理：" + CCheckupTexts::FieldText(item.name, kTrashNameChars);
            UpdateCheckTexts();
            break;
        }
    }
    CDuiTreeCtrlMorvel* pTree = FindTree();
    MarkRowRepaired(pTree ? pTree->FindNodeByName(CCheckupTexts::RowName(L"dnql", data.itemId)) : 0, true);
}

void CDuiHandlerLijitijian::OnCleanFinished(const TrashCleanEventData& data)
{
    if (m_nCleanSerial == 0 || data.runSerial != m_nCleanSerial)
        return;
    m_nCleanSerial = 0;
    StopTrashRelay(false);
    // The engine has said all it will: an item it did not report cleaned is still there.
    CDuiTreeCtrlMorvel* pTree = FindTree();
    for (INT32 nId : m_vecCleanRequest)
    {
        if (!m_findings.IsCleaned(nId) && pTree)
            MarkRowFailed(pTree->FindNodeByName(CCheckupTexts::RowName(L"dnql", nId)));
    }
    m_vecCleanRequest.clear();
    ContinueOneClickAfterClean();
}

void CDuiHandlerLijitijian::OnPatchDone(INT32 nPatchId, bool bInstalled)
{
    if (nPatchId <= 0)
        return;
    // Patch rows only: a junk row may carry the same number. An installed patch gives no point
    // back but is no longer missing.
    CDuiTreeCtrlMorvel* pTree = FindTree();
    if (int nRow = pTree ? pTree->FindNodeByName(CCheckupTexts::RowName(L"gwld", nPatchId)) : 0)
    {
        if (bInstalled)
            MarkRowRepaired(nRow, false);
        else
            MarkRowFailed(nRow);
    }
    if (!ContainsSorted(m_vecRepairPatches, nPatchId) || !InsertSorted(m_vecPatchesDone, nPatchId))
        return;
    if (m_bOneClick && m_nState == kRepairing && m_vecPatchesDone.size() >= m_vecRepairPatches.size())
    {
        if (!StartRepairThread(RepairThreadGroups(), true))
            OnRepairFinished();
    }
}

void CDuiHandlerLijitijian::OnRepairFinished()
{
    m_nState = kRepaired;
    m_bOneClick = false;
    m_score.FinishRepair();
    DrawScore();
    UpdateButtons();
    UpdateCheckTexts();
    AnimateProgressRing();
    CheckupResultRecord record =
        m_score.ResultRecord(static_cast<INT32>(CLocalClock::Now()), ReadSupportQQ());
    if (!WriteCheckupResult(record))
        Info(kModule, "[%s(%d)] 写入体检结果失败", kSource, __LINE__);
    // Fixed stays: the texts of the finished page and any row repaired after it keep counting
    // what is really left.
    Info(kModule, "[%s(%d)] 修复结束：%S，得分%d，发现%d项，已修复%d项，%d项修复失败", kSource, __LINE__,
         CCheckupTexts::RepairedTip(m_score.Unhandled()).GetString(), m_score.Score(), m_score.Found(),
         m_score.Fixed(), static_cast<int>(m_mapFailedRows.size()));
}

LRESULT CDuiHandlerLijitijian::OnOneClickRepair(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    if (m_nState != kChecked)
        return 1;
    Info(kModule, "[%s(%d)] 一键修复", kSource, __LINE__);
    m_nState = kRepairing;
    m_bOneClick = true;
    m_vecRepairPatches.clear();
    m_vecPatchesDone.clear();
    UpdateCheckTexts();
    AnimateProgressRing();
    UpdateButtons();
    CDuiTreeCtrlMorvel* pTree = FindTree();
    int nJunk = pTree ? pTree->FindNodeByName(L"dnql000") : 0;
    if (nJunk && !CCheckupResultTree(*pTree, DialogWindow()).RepairableChildren(nJunk).empty() && m_pTrash &&
        m_pTrash->Task())
    {
        CleanJunkRows(nJunk, true);
        if (m_nCleanSerial)
            return 1;
    }
    // Nothing to clean: the next step at once.
    ContinueOneClickAfterClean();
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnCancelRepair(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    Info(kModule, "[%s(%d)] 取消修复", kSource, __LINE__);
    m_nState = kChecked;
    m_bOneClick = false;
    StopRepairs();
    UpdateButtons();
    UpdateCheckTexts();
    AnimateProgressRing();
    ColourResultShapes();
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnRowActionClick(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    if (m_nState == kChecking || m_nState == kRepairing)
        return 1;
    CDuiTreeCtrlMorvel* pTree = FindTree();
    TreeNodeRecord* pNode = pTree ? pTree->GetNode(m_nPlacedNode) : nullptr;
    if (!pNode || pNode->nIgnored || pNode->nHandled == 1)
        return 1;
    const int nNodeId = m_nPlacedNode;
    const bool bGroup = pTree->GetFirstChild(nNodeId) > 0;
    const CCheckupTexts::RowKind kind = CCheckupTexts::KindOfName(pNode->strName);
    switch (kind)
    {
    case CCheckupTexts::RowKind::kJunk:
        CleanJunkRows(nNodeId, bGroup);
        break;
    case CCheckupTexts::RowKind::kLeak:
        RepairLeakRows(nNodeId, bGroup);
        break;
    case CCheckupTexts::RowKind::kHomePage:
        LockHomePageRow(nNodeId);
        break;
    case CCheckupTexts::RowKind::kOptimise:
    case CCheckupTexts::RowKind::kBoot:
    case CCheckupTexts::RowKind::kSystem:
        if (bGroup)
            StartRepairThread({nNodeId}, false);
        else if (CCheckupResultTree(*pTree, DialogWindow()).IsRepairable(nNodeId))
            RepairSingleRow(nNodeId, kind);
        break;
    default:
        break;
    }
    return 1;
}

void CDuiHandlerLijitijian::OnRowDone(int nNodeId)
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    TreeNodeRecord* pNode = pTree && nNodeId > 0 ? pTree->GetNode(nNodeId) : nullptr;
    if (!pNode)
        return;
    ShowControl(L"btnQingli", false);
    ShowControl(L"textbtnHulve", false);
    if (const wchar_t* pszDone = CCheckupTexts::DoneTitle(CCheckupTexts::KindOfName(pNode->strName)))
        PlaceAtHoverRow(L"textbtnYiHulve", pszDone);
}

// ---- tree rows -----------------------------------------------------------------------------------------

CDuiTreeCtrlMorvel* CDuiHandlerLijitijian::FindTree() const
{
    return dynamic_cast<CDuiTreeCtrlMorvel*>(FindDlgControl(kTree));
}

std::optional<CCheckupResultTree> CDuiHandlerLijitijian::ResultTree() const
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    if (!pTree)
        return std::nullopt;
    return CCheckupResultTree(*pTree, DialogWindow());
}

LRESULT CDuiHandlerLijitijian::OnTreeRowPressed(UINT, const CString&, UINT, WPARAM wParam, LPARAM)
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    const int nNodeId = static_cast<int>(wParam);
    TreeNodeRecord* pNode = pTree ? pTree->GetNode(nNodeId) : nullptr;
    if (!pNode)
        return 1;
    if (pTree->GetFirstChild(nNodeId) > 0)
        pTree->ToggleNodeCollapse(nNodeId);
    else if (pNode->nCheck == 0 || pNode->nCheck == 1)
        pTree->SetNodeCheck(nNodeId, pNode->nCheck == 1 ? 0 : 1);
    return 1;
}

void CDuiHandlerLijitijian::PlaceAtHoverRow(const wchar_t* pszControl, const wchar_t* pszTitle)
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    CControlBase* pControl = FindDlgControl(pszControl);
    if (!pTree || !pControl)
        return;
    const int nHoverId = pTree->GetNodeIdByRow(pTree->GetHoverRow());
    TreeNodeRecord* pNode = pTree->GetNode(nHoverId);
    if (!pNode)
        return;
    CRect rcControl = pControl->GetRect();
    const int nHeight = rcControl.Height();
    // The tree's own top in the dialog stands where the layout put it.
    const int nTop = pTree->GetRect().top + pTree->GetHoverRowTop() + (pNode->rcRow.Height() - nHeight) / 2;
    rcControl.top = nTop;
    rcControl.bottom = nTop + nHeight;
    pControl->SetRect(rcControl);
    if (pszTitle)
    {
        if (auto* pText = dynamic_cast<CControlBaseFont*>(pControl))
            pText->SetTitle(pszTitle);
    }
    pControl->SetVisible(TRUE);
}

LRESULT CDuiHandlerLijitijian::PlaceRowControls(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    ShowControl(L"textbtnHulve", false);
    ShowControl(L"textbtnYiHulve", false);
    ShowControl(L"btnQingli", false);
    m_nPlacedNode = 0;
    CDuiTreeCtrlMorvel* pTree = FindTree();
    if (!pTree)
        return 1;
    const int nNodeId = pTree->GetNodeIdByRow(pTree->GetHoverRow());
    TreeNodeRecord* pNode = pTree->GetNode(nNodeId);
    if (!pNode || pTree->GetNodeLevel(nNodeId) == 0)
        return 1;
    m_nPlacedNode = nNodeId;
    const CCheckupTexts::RowKind kind = CCheckupTexts::KindOfName(pNode->strName);
    if (pNode->nIgnored)
    {
        PlaceAtHoverRow(L"textbtnYiHulve", L"已忽略");
    }
    else if (pNode->nHandled == 1)
    {
        PlaceAtHoverRow(L"textbtnYiHulve", CCheckupTexts::DoneTitle(kind));
    }
    else
    {
        PlaceAtHoverRow(L"textbtnHulve", nullptr);
        PlaceAtHoverRow(L"btnQingli", CCheckupTexts::ActionTitle(kind));
    }
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnIgnoreRow(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    if (m_nState == kChecking || m_nState == kRepairing)
        return 1;
    CDuiTreeCtrlMorvel* pTree = FindTree();
    if (!pTree || !pTree->GetNode(m_nPlacedNode))
        return 1;
    pTree->SetNodeIgnored(m_nPlacedNode, 1);
    CCheckupResultTree(*pTree, DialogWindow()).MarkSubtreeIgnored(m_nPlacedNode);
    ShowControl(L"textbtnHulve", false);
    ShowControl(L"btnQingli", false);
    PlaceAtHoverRow(L"textbtnYiHulve", L"已忽略");
    return 1;
}

void CDuiHandlerLijitijian::SetGroupSummary(const wchar_t* pszName, const CString& strText, const CString& strMark)
{
    if (auto* pText = dynamic_cast<CDuiText*>(FindDlgControl(pszName)))
    {
        int nStart = strMark.IsEmpty() ? -1 : strText.Find(strMark);
        if (nStart >= 0)
            pText->SetMarkText(strText, strMark, kRedMark, nStart);
        else
            pText->SetTitle(strText);
    }
}

void CDuiHandlerLijitijian::AddTrashResults()
{
    m_nRowsCounter = 0;
    std::optional<CCheckupResultTree> tree = ResultTree();
    const int nSub = tree ? tree->AddSubGroup(L"dnsu000", L"dnql000", L"diannaoqingli", L"共发现0M垃圾") : 0;
    INT64 nTotal = 0;
    for (const TrashCleanEventData& junk : m_findings.Junk())
    {
        if (junk.sizeBytes <= 0 && junk.fileCount <= 0)
            continue;
        CString strName;
        for (const TrashCleanItem& item : m_vecItems)
        {
            if (item.itemId == junk.itemId)
            {
                strName = CCheckupTexts::FieldText(item.name, kTrashNameChars);
                break;
            }
        }
        const INT64 nBytes = junk.sizeBytes > 0 ? junk.sizeBytes : 0;
        nTotal += nBytes;
        ++m_nRowsCounter;
        CString strSize = CCheckupTexts::SizeText(nBytes);
        CString strText = strName + L"：" + strSize;
        if (!tree)
            continue;
        tree->AddItemRow(nSub, CCheckupTexts::RowName(L"dnql", junk.itemId), strText, L"20, 0, 360, 25", false);
        if (auto* pText = dynamic_cast<CDuiText*>(FindDlgControl(CCheckupTexts::RowName(L"dnql", junk.itemId))))
            pText->SetMarkText(strText, strSize, kRedMark, strName.GetLength() + 1);
    }
    CString strAmount = CCheckupTexts::SizeText(nTotal);
    SetGroupSummary(L"diannaoqingli", L"共发现" + strAmount + L"垃圾", strAmount);
}

void CDuiHandlerLijitijian::AddBootItemResults()
{
    std::optional<CCheckupResultTree> tree = ResultTree();
    const int nSub = tree ? tree->AddSubGroup(L"dnsu000", L"kjjs000", L"kaijijiashu", L"共发现0个开机加速项") : 0;
    for (const RunItemRecord& item : m_findings.Boot())
    {
        ++m_nRowsCounter;
        if (tree)
            tree->AddItemRow(nSub, CCheckupTexts::RowName(L"kjjs", item.n[RunItemRecord::kRow]),
                             item.s[RunItemRecord::kName], L"20, 0, 360, 25", true);
    }
    CString strCount = Format1(L"%d个", static_cast<int>(m_findings.Boot().size()));
    SetGroupSummary(L"kaijijiashu", L"共发现" + strCount + L"开机加速项", strCount);
    CString strPoints = Format1(L"-%d分", m_score.Lost(CheckupGroup::kSpeed));
    SetGroupSummary(L"diannaoshudutishi", Format1(L"检测到%d个影响电脑速度的问题 ", m_nRowsCounter) + strPoints,
                    strPoints);
}

void CDuiHandlerLijitijian::AddLeakResults()
{
    std::optional<CCheckupResultTree> tree = ResultTree();
    const int nSub = tree ? tree->AddSubGroup(L"gwld001", L"gwld000", L"gaoweiloudong", L"检测到系统存在0个高危漏洞") : 0;
    int nHighRisk = 0;
    for (const LeakRepairItem& item : m_findings.Patches())
    {
        if (item.severity < 3)
            continue;
        ++m_nRowsCounter;
        ++nHighRisk;
        CString strText = CLeakRepairTexts::KbText(item.kb, ARRAYSIZE(item.kb), item.title, ARRAYSIZE(item.title));
        if (tree)
            tree->AddItemRow(nSub, CCheckupTexts::RowName(L"gwld", item.patchId), strText, L"20, 0, 500, 25", true);
    }
    CString strPoints = Format1(L"-%d分", m_score.Lost(CheckupGroup::kLeak));
    SetGroupSummary(L"gaoweiloudongtishi", Format1(L"已发现%d个高危漏洞 ", nHighRisk) + strPoints, strPoints);
}

void CDuiHandlerLijitijian::AddSystemAnomalyResults()
{
    std::optional<CCheckupResultTree> tree = ResultTree();
    const int nSub = tree ? tree->AddSubGroup(L"xtyc000", L"xtxf000", L"xitongxiufu", L"检测到系统存在0异常") : 0;
    int nIndex = 0;
    for (const SysRepairItem& item : m_findings.Anomalies())
    {
        ++nIndex;
        m_score.Deduct(CheckupGroup::kSystem);
        if (tree)
            tree->AddItemRow(nSub, CCheckupTexts::RowName(L"xtxf", nIndex),
                             CCheckupTexts::FieldText(item.name, ARRAYSIZE(item.name)), L"20, 0, 360, 25", false);
    }
    DrawScore();
    const int nCount = static_cast<int>(m_findings.Anomalies().size());
    SetGroupSummary(L"xitongxiufu", Format1(L"检测到系统存在%d个异常", nCount), CString());
    // The group shows both points of each anomaly: the scan's and the row's.
    CString strPoints = Format1(L"-%d分", m_score.Lost(CheckupGroup::kSystem));
    SetGroupSummary(L"xitongyichangtishi", Format1(L"检测到系统存在%d个异常 ", nCount) + strPoints, strPoints);
}

void CDuiHandlerLijitijian::AddOptimiseResults()
{
    std::optional<CCheckupResultTree> tree = ResultTree();
    const int nSub = tree ? tree->AddSubGroup(L"yhjy000", L"yhjs000", L"youhuajiashu", L"共发现0个优化加速项") : 0;
    int nRows = 0;
    for (const OptimiseItemRecord& item : m_findings.Optimise())
    {
        ++nRows;
        m_score.Deduct(CheckupGroup::kAdvice);
        if (tree)
            tree->AddItemRow(nSub, CCheckupTexts::RowName(L"yhjs", item.n[OptimiseItemRecord::kId]), item.name,
                             L"20, 0, 360, 25", true);
    }
    DrawScore();
    CString strCount = Format1(L"%d个", static_cast<int>(m_findings.Optimise().size()));
    SetGroupSummary(L"youhuajiashu", L"共发现" + strCount + L"优化加速项", strCount);
    // Both points of each item and those of the home-page row.
    CString strPoints = Format1(L"-%d分", m_score.Lost(CheckupGroup::kAdvice));
    SetGroupSummary(L"youhuanjianyitishi", Format1(L"检测到%d个可手动优化项 ", nRows + m_nRowsCounter) + strPoints,
                    strPoints);
}

void CDuiHandlerLijitijian::AddHomePageLockResult()
{
    std::optional<CCheckupResultTree> tree = ResultTree();
    m_nRowsCounter = tree && tree->AddHomePageRow() ? 1 : 0;
    m_score.Deduct(CheckupGroup::kAdvice);
    DrawScore();
}

void CDuiHandlerLijitijian::ShowStageAnimation(bool bAnimate)
{
    if (std::optional<CCheckupResultTree> tree = ResultTree())
        tree->ShowStageAnimation(bAnimate ? m_nStage : kStageNone);
}

// ---- display -------------------------------------------------------------------------------------------

void CDuiHandlerLijitijian::ShowControl(const wchar_t* pszName, bool bShow) const
{
    if (CControlBase* pControl = FindDlgControl(pszName))
        pControl->SetVisible(bShow ? TRUE : FALSE);
}

void CDuiHandlerLijitijian::SetControlText(const wchar_t* pszName, const CString& strText) const
{
    auto* pText = dynamic_cast<CControlBaseFont*>(FindDlgControl(pszName));
    if (pText && pText->GetTitle() != strText)
        pText->SetTitle(strText);
}

void CDuiHandlerLijitijian::DrawScore()
{
    const int nScore = m_score.Score();
    if (nScore < 0 || nScore > 100)
        return;
    CControlBase* pDigits[3] = {FindDlgControl(L"fenshubaiwei"), FindDlgControl(L"fenshushiwei"),
                                FindDlgControl(L"fenshugewei")};
    if (!pDigits[0] || !pDigits[1] || !pDigits[2])
    {
        Info(kModule, "[%s(%d)] 加载图片资源异常", kSource, __LINE__);
        // Said once: the page draws the score after every change.
        if (m_nScoreBoxes++ == 0)
            ::MessageBoxW(nullptr, L"立即体检", L"加载图片资源异常", MB_OK);
        return;
    }
    if (nScore == m_nDrawnScore)
        return;
    m_nDrawnScore = nScore;
    // The digits keep their sizes and spacing and are centred on the ring, wherever the skin puts
    // it; the places below are centred on (206.5, 60.5).
    CPoint ptShift(0, 0);
    if (CControlBase* pRing = FindDlgControl(L"circle1"))
    {
        const CRect rcRing = pRing->GetRect();
        ptShift.x = (rcRing.left + rcRing.right - (174 + 239)) / 2;
        ptShift.y = (rcRing.top + rcRing.bottom - (45 + 76)) / 2;
    }
    struct Place
    {
        int nDigit;
        CRect rc;
    };
    std::vector<std::pair<int, Place>> vecShown;
    if (nScore == 100)
    {
        vecShown = {{0, {1, CRect(174, 45, 195, 76)}}, {1, {0, CRect(196, 45, 217, 76)}}, {2, {0, CRect(218, 45, 239, 76)}}};
    }
    else if (nScore >= 10)
    {
        vecShown = {{1, {nScore / 10, CRect(185, 45, 206, 76)}}, {2, {nScore % 10, CRect(207, 45, 228, 76)}}};
    }
    else
    {
        vecShown = {{2, {nScore, CRect(196, 45, 217, 76)}}};
    }
    bool bShown[3] = {false, false, false};
    for (const auto& shown : vecShown)
    {
        const int nPlace = shown.first;
        CControlBase* pDigit = pDigits[nPlace];
        bShown[nPlace] = true;
        // A picture is read from its file each time it is set: a place whose digit stays (the
        // tens while the units count down) keeps the one it has.
        if (m_nDigitImage[nPlace] != shown.second.nDigit || m_nDigitControlId[nPlace] != pDigit->GetID())
        {
            CString strImage;
            strImage.Format(L"%s%d.png", kSkinFolder, shown.second.nDigit);
            pDigit->SetAttribute(L"image", strImage, FALSE);
            m_nDigitImage[nPlace] = shown.second.nDigit;
            m_nDigitControlId[nPlace] = pDigit->GetID();
            // The new picture is drawn even where the place neither moves nor shows anew.
            pDigit->RepaintViaParent(TRUE);
        }
        CRect rcDigit = shown.second.rc;
        rcDigit.OffsetRect(ptShift.x, ptShift.y);
        PlaceIfChanged(pDigit, rcDigit);
    }
    for (int nPlace = 0; nPlace < 3; ++nPlace)
        ShowIfChanged(pDigits[nPlace], bShown[nPlace]);
}

void CDuiHandlerLijitijian::AnimateProgressRing()
{
    int nValue = 0;
    if (m_nState == kChecking)
        nValue = m_score.Progress();
    else if (m_nState == kRepairing)
        nValue = m_score.RepairPercent();
    const bool bBusy = m_nState == kChecking || m_nState == kRepairing;
    auto* pBar = dynamic_cast<CDuiProgressMorvel*>(FindDlgControl(L"progressCheckPgr"));
    int nWidth = 0;
    if (pBar)
    {
        nWidth = pBar->GetRect().Width() * nValue / 100;
        pBar->SetProgress(nValue);
        ShowIfChanged(pBar, false);
    }
    auto* pFill1 = dynamic_cast<CRectangleMorvel*>(FindDlgControl(L"rectbk1"));
    auto* pFill2 = dynamic_cast<CRectangleMorvel*>(FindDlgControl(L"rectbk2"));
    for (CRectangleMorvel* pFill : {pFill1, pFill2})
    {
        if (pFill)
        {
            CRect rc = pFill->GetRect();
            rc.right = rc.left + (bBusy ? nWidth : 0);
            PlaceIfChanged(pFill, rc);
        }
    }
    const ScoreBand band = ScoreBand::Of(m_score.Score());
    if (band.kind == ScoreBand::Kind::kNone)
        return;
    auto* pCircle1 = dynamic_cast<CCircle*>(FindDlgControl(L"circle1"));
    auto* pCircle2 = dynamic_cast<CCircle*>(FindDlgControl(L"circle2"));
    const bool bBlend = band.kind == ScoreBand::Kind::kBlend;
    ColourIfChanged(pCircle1, band.upper);
    ShowIfChanged(pCircle1, true);
    if (bBlend)
        ColourIfChanged(pCircle2, band.lower);
    ShowIfChanged(pCircle2, bBlend);
    ColourIfChanged(pFill1, band.paleUpper);
    ShowIfChanged(pFill1, bBusy);
    if (bBlend)
        ColourIfChanged(pFill2, band.paleLower);
    ShowIfChanged(pFill2, bBlend && bBusy);
}

void CDuiHandlerLijitijian::UpdateButtons()
{
    for (const wchar_t* pszButton : kButtons)
        ShowControl(pszButton, false);
    const bool bBlend = ScoreBand::Of(m_score.Score()).kind == ScoreBand::Kind::kBlend;
    const bool bShapes = m_nState == kChecked;
    for (const wchar_t* pszShape : kLayerOne)
        ShowControl(pszShape, bShapes);
    ShowControl(L"rectmid", bShapes);
    for (const wchar_t* pszShape : kLayerTwo)
        ShowControl(pszShape, bShapes && bBlend);
    switch (m_nState)
    {
    case kChecking:
        ShowControl(L"btnquxiaotijian", true);
        break;
    case kChecked:
        ShowControl(L"btnyijianxiufu", true);
        ShowControl(L"textbtnFanhui", true);
        break;
    case kRepairing:
        ShowControl(L"btnquxiaoxiufu", true);
        break;
    case kRepaired:
        ShowControl(L"btnfanhui", true);
        break;
    default:
        break;
    }
}

void CDuiHandlerLijitijian::ColourResultShapes()
{
    if (m_nState != kChecked)
        return;
    for (const wchar_t* pszShape : kLayerOne)
        ShowControl(pszShape, false);
    for (const wchar_t* pszShape : kLayerTwo)
        ShowControl(pszShape, false);
    const ScoreBand band = ScoreBand::Of(m_score.Score());
    if (band.kind == ScoreBand::Kind::kNone)
        return;
    auto colour = [this](const wchar_t* pszName, UINT32 clr) {
        CControlBase* pControl = FindDlgControl(pszName);
        if (auto* pCircle = dynamic_cast<CCircle*>(pControl))
            pCircle->SetColor(clr);
        else if (auto* pRect = dynamic_cast<CRectangleMorvel*>(pControl))
            pRect->SetColor(clr);
        if (pControl)
            pControl->SetVisible(TRUE);
    };
    for (const wchar_t* pszShape : kLayerOne)
        colour(pszShape, band.upper);
    if (band.kind == ScoreBand::Kind::kBlend)
    {
        for (const wchar_t* pszShape : kLayerTwo)
            colour(pszShape, band.lower);
    }
}

void CDuiHandlerLijitijian::UpdateCheckTexts()
{
    CString strTip;
    CString strResult;
    switch (m_nState)
    {
    case kChecking:
        strTip = CCheckupTexts::StageTip(m_nStage);
        strResult.Format(L"已发现%d项问题需要修复，建议体检后一键修复", m_score.Found());
        break;
    case kChecked:
        strTip = L"电脑很不安全，建议立即修复";
        strResult.Format(L"共检查了%d项，发现%d项有问题要修复", m_findings.Examined(), m_score.Found());
        break;
    case kRepairing:
        strTip = L"正在修复，请稍候…";
        strResult = m_strStatus;
        break;
    case kRepaired:
        strTip = CCheckupTexts::RepairedTip(m_score.Unhandled());
        strResult = CCheckupTexts::RepairedResult(m_score.Fixed(), static_cast<int>(m_mapFailedRows.size()));
        break;
    default:
        break;
    }
    SetControlText(L"txtCheckTip", strTip);
    SetControlText(L"txtCheckResult", strResult);
}
