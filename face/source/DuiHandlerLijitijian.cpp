/*
 * Drives the check-up page: it routes dialog control messages and worker requests to members,
 * moves the page between checking, checked, repairing and repaired, and keeps the score, ring,
 * buttons, texts and floating row controls in step with that state. Each worker request first
 * passes TakeRequest. Its payload then goes to m_run for the scan stages, or to m_repairs for
 * cleans, patches and repair-thread reports. m_run and m_repairs answer through the View members
 * (ShowStage, AddStageRows, ShowFigures, OnRunEnded, ShowRowDone, OnOneClickEnded). Changed
 * figures collect as bits in m_nPendingFigures and are drawn together on a one-shot timer of the
 * dialog window. m_nPlacedNode remembers the hovered row that the ignore and action clicks act on.
 */
#include "face/source/DuiHandlerLijitijian.h"

#include <cstring>
#include <memory>

#include "shell/Common.h"
#include "face/source/CheckupWorker.h"
#include "framework/ControlBase.h"
#include "framework/DlgBase.h"
#include "interfaces/OxLog.h"
#include "interfaces/WorkerMessage.h"
#include "pagecontrols/DuiTreeCtrlMorvel.h"

namespace {

// Module tags for Info and Error; kLeakModule is used only for the log-creation failure in OnInit.
const char kModule[] = "立即体检";
const char kLeakModule[] = "漏洞修复";
// Printed with __LINE__ in every log line of the page.
const char kSource[] = "face\\source\\DuiHandlerLijitijian";
// Serves twice: as the target m_engines sends its workers' requests to, and as the panel OnInit
// places again.
const wchar_t kPagePanel[] = L"tab.lijitijian";
// The result tree's control name; FindTree casts whatever it finds under it.
const wchar_t kTree[] = L"treectrl_morveltavrin";

// Handed once to the base constructor, with the same module and source strings the page's own log
// lines use.
const CDuiPageHandler::PageTraits kTraits = {
    L"CDuiHandlerLijitijian", kModule, kSource, CDuiPageHandler::DispatchForm::A, 0, L"QQnumber_lijitijian",
    nullptr};

// Reads the first INT32 of a request's payload (a count, a patch value or a node id). memcpy reads
// it without assuming the payload is aligned. A null block or payload gives 0, and ShowRowDone
// treats ids of 0 or less as no row.
INT32 FirstInt(const WorkerMessageBlock* pBlock)
{
    INT32 nValue = 0;
    if (pBlock && pBlock->payload)
        std::memcpy(&nValue, pBlock->payload, sizeof(nValue));
    return nValue;
}

}  // namespace

CDuiHandlerLijitijian::CDuiHandlerLijitijian() : CDuiHandlerLijitijian(nullptr) {}

// Members are built in declaration order, which this list follows. m_run needs m_engines, and
// m_repairs needs both of them, so they must stay declared in that order. The lambdas capture this
// and only look controls up when called, after construction.
CDuiHandlerLijitijian::CDuiHandlerLijitijian(CDlgBase* pDlg)
    : CDuiPageHandler(kTraits, pDlg),
      m_engines([this] { return WorkerTarget(kPagePanel); }),
      m_run(m_engines, *this),
      m_repairs(m_engines, m_run, *this),
      m_scoreView([this](const wchar_t* pszName) { return FindDlgControl(pszName); }),
      m_resultRows([this](const wchar_t* pszName) { return FindDlgControl(pszName); })
{
}

CDuiHandlerLijitijian::~CDuiHandlerLijitijian()
{
    // The relays are joined while the page can still answer them (it reads nothing once released).
    m_engines.ReleaseAll();
    // The frame timer's id is this page's address, so it is killed before the page is freed;
    // otherwise OnFrameTimer could reach a destroyed page.
    CancelFrame();
}

const CDuiPageHandler::RouteTable& CDuiHandlerLijitijian::Routes() const
{
    using Self = CDuiHandlerLijitijian;
    // One table for the class, built on the first call. Each entry maps a control name and
    // message, or a worker request code, to a member. One member may serve several entries, as
    // PlaceRowControls does for both mouse moves and scrolls of the tree.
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
    // Wraps the static array, so the returned reference stays valid for the program's life.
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
    // A failed log creation is only reported; initialisation goes on without it.
    if (!m_engines.CreateLog())
        Error(kLeakModule, "[%s(%d)] 无法创建日志对象", kSource, __LINE__);
}

// ---- state changes -------------------------------------------------------------------------------

void CDuiHandlerLijitijian::StartRun()
{
    // A second start: what the last run still has going stops first, so that none of its records
    // reach this run.
    StopScans();
    // The old repair is stopped and then reset, so none of its work or counts carry over onto the
    // new run's rows.
    m_repairs.Stop();
    m_repairs.Reset();
    // Set early: StopScans has already run, and from here on the drawing members read the page as
    // checking.
    m_nState = kChecking;
    // A run that ends normally reports reaching its end; only OnCancelCheckup lowers this value.
    m_nCheckReached = 100;
    m_resultRows.Reset();
    // The old rows are cleared just below, so no row is placed any more.
    m_nPlacedNode = 0;
    // Begin readies the run before anything is drawn from it. Start comes last, once the tree has
    // its groups, because a stage that cannot start ends itself at once and adds its rows.
    m_run.Begin();
    if (CDuiTreeCtrlMorvel* pTree = FindTree())
        pTree->ClearNodes();
    // Index 0 of the vertical tab control is this page.
    SelectMainTab(0);
    if (std::optional<CCheckupResultTree> tree = ResultTree())
        tree->BuildGroups();
    UpdateButtons();
    DrawScore();
    AnimateProgressRing();
    m_run.Start();
}

void CDuiHandlerLijitijian::StopScans()
{
    // The stops below serve the engines' sends while they wait: what comes in then belongs to no run
    // and must not move this one on to its next stage.
    m_run.Close();
    // A leak scan of this run stops as well: its end would start a system scan after the cancel.
    m_engines.StopScans(m_run.ScanSerial() != 0, m_nState == kChecking);
    // After the stop, records of the stopped scan no longer count as the run's own.
    m_run.ForgetScan();
}

LRESULT CDuiHandlerLijitijian::OnCancelCheckup(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    Info(kModule, "[%s(%d)] 取消体检", kSource, __LINE__);
    StopScans();
    // A cancelled check must not look like a finished one: its line ends where the check stopped,
    // and the groups it never finished give no figures.
    if (m_nState == kChecking)
    {
        // Taken before SetProgress(0) below. For example, a cancel at 40 keeps 40 for the buttons
        // and result shapes while the ring falls back.
        m_nCheckReached = m_run.Score().Progress();
        m_resultRows.MarkGroupsNotChecked(m_run);
    }
    // Every cancel ends in the checked state, including one that comes when no check is running.
    m_nState = kChecked;
    m_run.Score().SetProgress(0);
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
        // Index 5 of the vertical tab control is where the back buttons lead.
        SelectMainTab(5);
    }
    // No stage follows a run left this way; the page keeps what it shows.
    StopScans();
    // Only a running check turns into a checked one; a repair in progress keeps its state.
    if (m_nState == kChecking)
        m_nState = kChecked;
    return 1;
}

// Stops only the engines; the frame timer is cancelled by the destructor.
void CDuiHandlerLijitijian::StopForClose() { m_engines.ReleaseAll(); }

LRESULT CDuiHandlerLijitijian::OnOneClickRepair(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // Only a finished or cancelled check can be repaired; clicks while repairing or after a repair
    // do nothing.
    if (m_nState != kChecked)
        return 1;
    Info(kModule, "[%s(%d)] 一键修复", kSource, __LINE__);
    // The state changes before StartOneClick because OnRepairRunFinished passes a finish on only
    // while the state is repairing.
    m_nState = kRepairing;
    UpdateCheckTexts();
    AnimateProgressRing();
    UpdateButtons();
    m_repairs.StartOneClick();
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnCancelRepair(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    Info(kModule, "[%s(%d)] 取消修复", kSource, __LINE__);
    // Back to checked, not repaired: the repair stopped early, so the checked texts and result
    // shapes are shown again.
    m_nState = kChecked;
    m_repairs.Stop();
    UpdateButtons();
    UpdateCheckTexts();
    AnimateProgressRing();
    ColourResultShapes();
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnRowActionClick(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // Rows cannot be acted on while a check or a repair is busy.
    if (m_nState == kChecking || m_nState == kRepairing)
        return 1;
    CDuiTreeCtrlMorvel* pTree = FindTree();
    TreeNodeRecord* pNode = pTree ? pTree->GetNode(m_nPlacedNode) : nullptr;
    // Acts only on the row PlaceRowControls placed the controls for, and not when that row is
    // ignored or already handled (nHandled of 1).
    if (!pNode || pNode->nIgnored || pNode->nHandled == 1)
        return 1;
    // A row with children is a group and is repaired as a whole; the row's name picks its kind.
    const bool bGroup = pTree->GetFirstChild(m_nPlacedNode) > 0;
    m_repairs.RepairRow(m_nPlacedNode, bGroup, CCheckupTexts::KindOfName(pNode->strName));
    return 1;
}

// Routed, but takes no action beyond returning 1.
LRESULT CDuiHandlerLijitijian::OnResultGrid(UINT, const CString&, UINT, WPARAM, LPARAM) { return 1; }

LRESULT CDuiHandlerLijitijian::OnRepairButtonHover(UINT, const CString&, UINT, WPARAM, LPARAM) { return 1; }

// ---- what the run and the repairs show -----------------------------------------------------------

void CDuiHandlerLijitijian::ShowStage(int)
{
    // The stage argument is not read: both the animation and the tip take the stage from m_run.
    ShowStageAnimation(true);
    UpdateCheckTexts();
}

void CDuiHandlerLijitijian::AddStageRows(int nStage)
{
    // Builds a fresh tree view for the rows. The engines' trash items are passed for every stage.
    m_resultRows.AddStageRows(nStage, ResultTree(), m_run, m_engines.TrashItems());
}

void CDuiHandlerLijitijian::ShowFigures(unsigned nChanged)
{
    // Changes add up as bits: a score change followed by a text change gives both bits, and both
    // are drawn in one frame.
    m_nPendingFigures |= nChanged;
    ScheduleFrame();
}

void CDuiHandlerLijitijian::OnRunEnded()
{
    // Every figure is drawn below; only marked rows may still wait for their frame.
    m_nPendingFigures &= CCheckupRun::kChangedRows;
    ShowStageAnimation(false);
    // Set before the drawing below, which reads m_nState.
    m_nState = kChecked;
    AnimateProgressRing();
    UpdateCheckTexts();
    UpdateButtons();
    ColourResultShapes();
    DrawScore();
    Info(kModule, "[%s(%d)] 体检结束，得分%d，发现%d项问题", kSource, __LINE__, m_run.Score().Score(),
         m_run.Score().Found());
}

void CDuiHandlerLijitijian::OnOneClickEnded()
{
    // Set before drawing so the buttons and texts take their repaired forms and the ring is no
    // longer busy.
    m_nState = kRepaired;
    DrawScore();
    UpdateButtons();
    UpdateCheckTexts();
    AnimateProgressRing();
}

void CDuiHandlerLijitijian::ShowRowDone(int nNodeId)
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    // Ids of 0 or less, such as the 0 FirstInt gives for an empty payload, name no row.
    TreeNodeRecord* pNode = pTree && nNodeId > 0 ? pTree->GetNode(nNodeId) : nullptr;
    if (!pNode)
        return;
    ShowControl(L"btnQingli", false);
    ShowControl(L"textbtnHulve", false);
    // The label goes to the hover row, whichever row the id names. A kind with no done title shows
    // no label.
    if (const wchar_t* pszDone = CCheckupTexts::DoneTitle(CCheckupTexts::KindOfName(pNode->strName)))
        PlaceAtHoverRow(L"textbtnYiHulve", pszDone);
}

// ---- worker requests -------------------------------------------------------------------------------

const WorkerMessageBlock* CDuiHandlerLijitijian::TakeRequest(WPARAM wParam, LPARAM lParam) const
{
    // lParam carries the block and wParam the request code; the engines decide from the code
    // whether the page reads the request now.
    const auto* pBlock = reinterpret_cast<const WorkerMessageBlock*>(lParam);
    return pBlock && m_engines.TakesRequest(static_cast<int>(wParam)) ? pBlock : nullptr;
}

bool CDuiHandlerLijitijian::IsOfCurrentRun(const WorkerMessageBlock& block) const
{
    // Compared as UINT. A block from a cancelled or earlier run carries an older number and is
    // dropped by the caller.
    return static_cast<UINT>(block.word0) == m_run.Number();
}

LRESULT CDuiHandlerLijitijian::OnLeakQueued(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    if (const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam))
        m_engines.OnFenceReturned(pBlock->payload);
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnStartRequest(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    // A start request restarts even in the middle of a check or repair, because StartRun stops the
    // old work first.
    if (TakeRequest(wParam, lParam))
        StartRun();
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnJunkScanned(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam);
    if (pBlock && pBlock->payload)
        m_run.OnJunkItem(*static_cast<const TrashCleanEventData*>(pBlock->payload));
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnJunkScanFinished(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam);
    const auto* pData = pBlock ? static_cast<const TrashCleanEventData*>(pBlock->payload) : nullptr;
    if (pData && m_run.IsOwnScan(*pData))
    {
        // The scan has said all it will: its relay ends (a clean starts its own).
        if (m_repairs.CleanSerial() == 0)
            m_engines.StopTrashRelay(false);
        // Only a finish of the run's own scan ends the junk stage; a finish from a stopped scan
        // ends nothing.
        m_run.EndStage(kStageJunk);
    }
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnRunItem(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    // The record is the page's to free, also when the page no longer reads it.
    const auto* pBlock = reinterpret_cast<const WorkerMessageBlock*>(lParam);
    std::unique_ptr<RunItemRecord> pRecord(pBlock ? static_cast<RunItemRecord*>(pBlock->payload) : nullptr);
    if (pRecord && TakeRequest(wParam, lParam))
        m_run.OnBootItem(*pRecord);
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnRunEnd(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    if (TakeRequest(wParam, lParam))
        m_run.EndStage(kStageBoot);
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnPatchTotalRequest(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam);
    if (pBlock && pBlock->payload)
        m_run.OnPatchTotal(FirstInt(pBlock));
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnPatchFound(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam);
    if (pBlock && pBlock->payload)
        m_run.OnPatch(*static_cast<const LeakRepairItem*>(pBlock->payload));
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnPatchScanDone(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    if (TakeRequest(wParam, lParam))
        m_run.EndStage(kStageLeak);
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnSystemScanStep(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    if (const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam))
        m_run.OnSystemStep(static_cast<UINT>(pBlock->word0), static_cast<const CheckupScanStep*>(pBlock->payload),
                           pBlock->word3 != 0);
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnOptimiseItemFound(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam);
    if (pBlock && pBlock->payload)
        m_run.OnOptimiseItem(*static_cast<const OptimiseItemRecord*>(pBlock->payload));
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnOptimiseScanEnd(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    if (TakeRequest(wParam, lParam))
        m_run.EndStage(kStageOptimise);
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnJunkCleaned(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam);
    if (pBlock && pBlock->payload)
        m_repairs.OnItemCleaned(*static_cast<const TrashCleanEventData*>(pBlock->payload));
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnJunkCleanFinished(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam);
    if (pBlock && pBlock->payload)
        m_repairs.OnCleanFinished(*static_cast<const TrashCleanEventData*>(pBlock->payload));
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnPatchFailed(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    // A patch that failed ends its part of the repair as an installed one does, without a row.
    if (const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam))
        m_repairs.OnPatchDone(FirstInt(pBlock), false);
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnPatchInstalled(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    if (const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam))
        m_repairs.OnPatchDone(FirstInt(pBlock), true);
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnRowDoneRequest(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    if (const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam))
        ShowRowDone(FirstInt(pBlock));
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnRepairStatus(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam);
    // Status from a repair thread of an earlier run, or with no text, never reaches the repairs.
    if (pBlock && IsOfCurrentRun(*pBlock) && pBlock->payload)
        m_repairs.OnThreadStatus(static_cast<const wchar_t*>(pBlock->payload));
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnRepairRowFailed(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam);
    if (pBlock && IsOfCurrentRun(*pBlock))
        m_repairs.OnThreadRowFailed(FirstInt(pBlock));
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnRepairRowHandled(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    // The repair thread works only on the rows of group repairs: each gives its point back.
    const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam);
    if (pBlock && IsOfCurrentRun(*pBlock))
        m_repairs.OnThreadRowRepaired(FirstInt(pBlock));
    return 1;
}

LRESULT CDuiHandlerLijitijian::OnRepairRunFinished(UINT, const CString&, UINT, WPARAM wParam, LPARAM lParam)
{
    const WorkerMessageBlock* pBlock = TakeRequest(wParam, lParam);
    // A finish that comes after a cancel, when the state is checked again, or from an older run is
    // ignored.
    if (pBlock && IsOfCurrentRun(*pBlock) && m_nState == kRepairing)
        m_repairs.OnThreadFinished();
    return 1;
}

// ---- tree rows -----------------------------------------------------------------------------------------

CDuiTreeCtrlMorvel* CDuiHandlerLijitijian::FindTree() const
{
    // Null if the control is missing or of another type.
    return dynamic_cast<CDuiTreeCtrlMorvel*>(FindDlgControl(kTree));
}

std::optional<CCheckupResultTree> CDuiHandlerLijitijian::ResultTree() const
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    if (!pTree)
        return std::nullopt;
    // A new view over the tree and the dialog window on each call; nothing is kept between calls.
    return CCheckupResultTree(*pTree, DialogWindow());
}

LRESULT CDuiHandlerLijitijian::OnTreeRowPressed(UINT, const CString&, UINT, WPARAM wParam, LPARAM)
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    // wParam carries the pressed node's id.
    const int nNodeId = static_cast<int>(wParam);
    TreeNodeRecord* pNode = pTree ? pTree->GetNode(nNodeId) : nullptr;
    if (!pNode)
        return 1;
    // Groups fold or unfold. Leaves toggle between 1 (checked) and 0 (unchecked); any other check
    // value is left as it is.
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
    // Maps the hover row to its node; a row with no node leaves the control where it is.
    const int nHoverId = pTree->GetNodeIdByRow(pTree->GetHoverRow());
    TreeNodeRecord* pNode = pTree->GetNode(nHoverId);
    if (!pNode)
        return;
    CRect rcControl = pControl->GetRect();
    const int nHeight = rcControl.Height();
    // The tree's own top in the dialog stands where the layout put it.
    const int nRowTop = pTree->GetRect().top + pTree->GetHoverRowTop();
    // Centres the control in the row: for example, a 40-pixel row and a 24-pixel control put its
    // top 8 pixels below the row's top.
    const int nTop = nRowTop + (pNode->rcRow.Height() - nHeight) / 2;
    rcControl.top = nTop;
    rcControl.bottom = nTop + nHeight;
    pControl->SetRect(rcControl);
    if (pszTitle)
    {
        if (auto* pText = dynamic_cast<CControlBaseFont*>(pControl))
            pText->SetTitle(pszTitle);
    }
    // A row partly scrolled out of the list shows none of its controls: they would stand over the
    // page's head or the links below, and a short one beside a hidden tall one would be half a pair.
    const CRect rcRowBand(rcControl.left, nRowTop, rcControl.right, nRowTop + pNode->rcRow.Height());
    pControl->SetVisible(pTree->RowsAreaHolds(rcRowBand));
}

LRESULT CDuiHandlerLijitijian::PlaceRowControls(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // Every floating control is hidden and the placed row forgotten first, so moving off the rows
    // leaves nothing shown and clicks act on no row.
    ShowControl(L"textbtnHulve", false);
    ShowControl(L"textbtnYiHulve", false);
    ShowControl(L"btnQingli", false);
    m_nPlacedNode = 0;
    CDuiTreeCtrlMorvel* pTree = FindTree();
    if (!pTree)
        return 1;
    const int nNodeId = pTree->GetNodeIdByRow(pTree->GetHoverRow());
    TreeNodeRecord* pNode = pTree->GetNode(nNodeId);
    // Level-0 rows, the top groups, get no controls.
    if (!pNode || pTree->GetNodeLevel(nNodeId) == 0)
        return 1;
    m_nPlacedNode = nNodeId;
    const CCheckupTexts::RowKind kind = CCheckupTexts::KindOfName(pNode->strName);
    // Ignored takes precedence over handled. An open row gets both the ignore control and the
    // action control, the action titled by the row's kind.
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
    // The row and then its whole subtree are marked, so a group's children follow the group.
    pTree->SetNodeIgnored(m_nPlacedNode, 1);
    CCheckupResultTree(*pTree, DialogWindow()).MarkSubtreeIgnored(m_nPlacedNode);
    ShowControl(L"textbtnHulve", false);
    ShowControl(L"btnQingli", false);
    PlaceAtHoverRow(L"textbtnYiHulve", L"已忽略");
    return 1;
}

void CDuiHandlerLijitijian::ShowStageAnimation(bool bAnimate)
{
    if (std::optional<CCheckupResultTree> tree = ResultTree())
        tree->ShowStageAnimation(bAnimate ? m_run.Stage() : kStageNone);
}

// ---- frames --------------------------------------------------------------------------------------------

void CDuiHandlerLijitijian::ScheduleFrame()
{
    // Only one timer runs at a time: a change made while one waits just adds bits. Without a
    // window, or if SetTimer fails, the figures are drawn at once, so no change is lost.
    if (m_hFrameWnd || m_nPendingFigures == CCheckupRun::kChangedNothing)
        return;
    // The page's own address names its timer: no other timer of the dialog has it, and the timer
    // goes with the page.
    HWND hWnd = DialogWindow();
    if (hWnd && ::SetTimer(hWnd, reinterpret_cast<UINT_PTR>(this), kFrameMs, &OnFrameTimer))
        m_hFrameWnd = hWnd;
    else
        DrawPendingFigures();
}

void CDuiHandlerLijitijian::CancelFrame()
{
    if (m_hFrameWnd && ::IsWindow(m_hFrameWnd))
        ::KillTimer(m_hFrameWnd, reinterpret_cast<UINT_PTR>(this));
    m_hFrameWnd = nullptr;
}

void CALLBACK CDuiHandlerLijitijian::OnFrameTimer(HWND hWnd, UINT, UINT_PTR idEvent, DWORD)
{
    ::KillTimer(hWnd, idEvent);
    // The id set in ScheduleFrame is the page itself; killing the timer first makes it fire only
    // once.
    auto* pPage = reinterpret_cast<CDuiHandlerLijitijian*>(idEvent);
    // Cleared before drawing, so a ShowFigures during the draw can schedule a new frame.
    pPage->m_hFrameWnd = nullptr;
    pPage->DrawPendingFigures();
}

void CDuiHandlerLijitijian::DrawPendingFigures()
{
    // The bits are taken and cleared first, so changes marked while drawing wait for the next
    // frame.
    const unsigned nChanged = m_nPendingFigures;
    m_nPendingFigures = CCheckupRun::kChangedNothing;
    if (nChanged & CCheckupRun::kChangedScore)
        DrawScore();
    if (nChanged & CCheckupRun::kChangedTexts)
        UpdateCheckTexts();
    if (nChanged & CCheckupRun::kChangedRing)
        AnimateProgressRing();
    // The tree is looked up only when the rows bit is set.
    if (CDuiTreeCtrlMorvel* pTree = nChanged & CCheckupRun::kChangedRows ? FindTree() : nullptr)
        pTree->SetUpdate(FALSE);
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
    // The title is set only when it differs from the shown one.
    if (pText && pText->GetTitle() != strText)
        pText->SetTitle(strText);
}

void CDuiHandlerLijitijian::DrawScore() { m_scoreView.DrawScore(m_run.Score().Score()); }

void CDuiHandlerLijitijian::AnimateProgressRing()
{
    // The ring shows check progress while checking, the repair percentage while repairing, and 0
    // otherwise; it is busy only in those first two states.
    int nValue = 0;
    if (m_nState == kChecking)
        nValue = m_run.Score().Progress();
    else if (m_nState == kRepairing)
        nValue = m_run.Score().RepairPercent();
    const bool bBusy = m_nState == kChecking || m_nState == kRepairing;
    m_scoreView.AnimateProgressRing(m_run.Score().Score(), nValue, bBusy);
}

void CDuiHandlerLijitijian::UpdateButtons()
{
    // Checked is the default, so any state value not listed is drawn as checked.
    CCheckupScoreView::State state = CCheckupScoreView::State::kChecked;
    if (m_nState == kChecking)
        state = CCheckupScoreView::State::kChecking;
    else if (m_nState == kRepairing)
        state = CCheckupScoreView::State::kRepairing;
    else if (m_nState == kRepaired)
        state = CCheckupScoreView::State::kRepaired;
    m_scoreView.UpdateButtons(state, m_run.Score().Score(), m_nCheckReached);
}

void CDuiHandlerLijitijian::ColourResultShapes()
{
    // Drawn only in the checked state; m_nCheckReached tells a cancelled check from a full one.
    if (m_nState == kChecked)
        m_scoreView.ColourResultShapes(m_run.Score().Score(), m_nCheckReached);
}

void CDuiHandlerLijitijian::UpdateCheckTexts()
{
    CString strTip;
    CString strResult;
    // Each known state sets both the tip and the result line; any other state leaves both strings
    // empty before they are set.
    switch (m_nState)
    {
    case kChecking:
        strTip = CCheckupTexts::StageTip(m_run.Stage());
        strResult.Format(L"已发现%d项问题需要修复，建议体检后一键修复", m_run.Score().Found());
        break;
    case kChecked:
        strTip = L"电脑很不安全，建议立即修复";
        // This line is shown after a finished check and also after a cancel, counting the items
        // examined and the problems found.
        strResult.Format(L"共检查了%d项，发现%d项有问题要修复", m_run.Findings().Examined(), m_run.Score().Found());
        break;
    case kRepairing:
        strTip = L"正在修复，请稍候…";
        strResult = m_repairs.Status();
        break;
    case kRepaired:
        // The repaired texts depend on the rows still unhandled, the fixed count and the rows the
        // repair failed on.
        strTip = CCheckupTexts::RepairedTip(m_run.Score().Unhandled());
        strResult = CCheckupTexts::RepairedResult(m_run.Score().Fixed(), m_repairs.FailedRows());
        break;
    default:
        break;
    }
    SetControlText(L"txtCheckTip", strTip);
    SetControlText(L"txtCheckResult", strResult);
}
