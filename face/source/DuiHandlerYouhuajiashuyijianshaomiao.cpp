/*
 * Runs the one-click scan page. BeginScan resets the model and the tree and asks the optimiser to
 * scan. Results come back as worker messages routed to OnOptimiseItem, OnBootRunItem,
 * OnScanStarted and OnScanEnd, which update m_model and add tree rows. The model's state
 * (scanning, scanned, accelerating, accelerated) decides which buttons show, what the progress bar
 * reads and how rows look. StartAccelerate gathers the checked rows that are not yet optimal into
 * work for a background worker. The worker's reports arrive in OnAccelerated and touch rows only
 * while the model generation still matches.
 */
#include "face/source/DuiHandlerYouhuajiashuyijianshaomiao.h"

#include <cwchar>
#include <memory>

#include "shell/ExitRoutine.h"
#include "face/source/OptimiserCalls.h"
#include "face/source/RunItemTexts.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "framework/controls/DuiText.h"
#include "interfaces/OxLog.h"
#include "pagecontrols/DuiProgressMorvel.h"
#include "pagecontrols/DuiTreeCtrlMorvel.h"

namespace {

const char kModule[] = "优化加速";
const char kSource[] = "face\\source\\DuiHandlerYouhuajiashuyijianshaomiao";

const CDuiPageHandler::PageTraits kTraits = {
    L"CDuiHandlerYouhuajiashuyijianshaomiao",
    kModule,
    kSource,
    CDuiPageHandler::DispatchForm::B,
    1,
    L"QQnumber_youhuajiashu1",
    nullptr,
};

// The state text doubles as row state: several methods compare a row's state title with kOptimal
// to decide whether the row is already optimal, so changing this text changes that test.
const wchar_t kOptimal[] = L"已最优";
const wchar_t kOptimisable[] = L"可以优化";
const wchar_t kFailed[] = L"加速失败";
// ARGB values written straight into m_clrText.
const UINT32 kGreen = 0xFF00C000;
const UINT32 kRed = 0xFFFF0000;
const UINT32 kGrey = 0xFF909090;
// Position strings for the state text; a row that succeeds in OnAccelerated is moved from the
// optimisable position to this one.
const wchar_t kOptimalPos[] = L"536, 5, 610, 25";
const wchar_t kOptimisablePos[] = L"510, 5, 580, 25";

// ShowButtonsForState visits only these names; "YouhuajiashuYijianshaomiao" matches none of its
// branches, so it is hidden whenever it is found.
const wchar_t* const kStateButtons[] = {
    L"YouhuajiashuQuxiaoshaomiao",
    L"YouhuajiashuYijianjiashu",
    L"YouhuajiashuChongxinshaomiao",
    L"YouhuajiashuYijianshaomiao",
    L"YouhuajiashuChongxinshaomiaoTxtBtn",
};

// Node names are item ids in this form; AddItemRow finds headers by them and TakeAccelerateWork
// parses them back with wcstol.
CString Decimal(int n)
{
    CString s;
    s.Format(L"%d", n);
    return s;
}

// The engine calls of the program: the optimisation client of the process.
class CClientAccelerateEngine : public IAccelerateEngine
{
public:
    int DisableBootItem(RunItemRecord* pItem) override { return COptimiserCalls::DisableBootItem(pItem); }
    int OptimiseItem(int nItemId) override { return COptimiserCalls::OptimiseItem(nItemId); }
};

}  // namespace

// Used both to find the panel and as the target of worker messages, so reports come back to this
// page.
const wchar_t CDuiHandlerYouhuajiashuyijianshaomiao::kPanel[] = L"tab.youhuajiashuyijianshaomiao";
const wchar_t CDuiHandlerYouhuajiashuyijianshaomiao::kTree[] = L"YouhuajiashuTreectrl";

CDuiHandlerYouhuajiashuyijianshaomiao::CDuiHandlerYouhuajiashuyijianshaomiao()
    : CDuiHandlerYouhuajiashuyijianshaomiao(nullptr)
{
}

// The engine is held by shared pointer and handed to each worker run through its setup.
CDuiHandlerYouhuajiashuyijianshaomiao::CDuiHandlerYouhuajiashuyijianshaomiao(CDlgBase* pDlg)
    : CDuiPageHandler(kTraits, pDlg),
      m_fnDrawGain(&COptimiseScanModel::DrawGainStep),
      m_engine(std::make_shared<CClientAccelerateEngine>())
{
}

CDuiHandlerYouhuajiashuyijianshaomiao::~CDuiHandlerYouhuajiashuyijianshaomiao()
{
    // Deregisters the exit stopper before stopping the worker, so the exit routine cannot reach
    // this object while it is being destroyed.
    AppExitRoutine().SetOptimiseWorkStopper(nullptr, this);
    m_worker.Stop(CAccelerateWorker::kJoinBoundMs);
}

BOOL CDuiHandlerYouhuajiashuyijianshaomiao::StopForExit(void* pContext, DWORD dwBoundMs)
{
    // pContext is the this pointer that OnInit registered alongside this function.
    return static_cast<CDuiHandlerYouhuajiashuyijianshaomiao*>(pContext)->m_worker.Stop(dwBoundMs);
}

const CDuiPageHandler::RouteTable& CDuiHandlerYouhuajiashuyijianshaomiao::Routes() const
{
    using H = CDuiHandlerYouhuajiashuyijianshaomiao;
    // Worker routes carry a WorkerMessageBlock in lParam; button routes are matched by control
    // name.
    static const Route kRoutes[] = {
        OnWorker(kRequestOptimiseItem, &H::OnOptimiseItem),
        OnWorker(kRequestOptimiseRunItem, &H::OnBootRunItem),
        OnWorker(kRequestOptimiseStart, &H::OnScanStarted),
        OnWorker(kRequestOptimiseEnd, &H::OnScanEnd),
        OnWorker(kRequestIgnoreRow, &H::OnIgnoreRequest),
        OnWorker(kRequestAccelerated, &H::OnAccelerated),
        On(L"btnkaijijiashu", MSG_BUTTON_UP, &H::OnGoBootSpeedup),
        On(L"btnzhuyefanghu", MSG_BUTTON_UP, &H::OpenHomePageProtection),
        On(L"btnruanjianguanjia", MSG_BUTTON_UP, &H::LaunchSoftwareManager),
        On(L"YouhuajiashuQuxiaoshaomiao", MSG_BUTTON_UP, &H::OnCancelButton),
        On(L"YouhuajiashuYijianjiashu", MSG_BUTTON_UP, &H::OnAccelerateButton),
        On(L"YouhuajiashuChongxinshaomiao", MSG_BUTTON_UP, &H::OnRescanButton),
        On(L"YouhuajiashuYijianshaomiao", MSG_BUTTON_UP, &H::OnNothing),
        On(L"YouhuajiashuChongxinshaomiaoTxtBtn", MSG_BUTTON_UP, &H::OnRescanButton),
        On(L"YouhuajiashuFankui", MSG_BUTTON_UP, &H::OpenFeedback),
        On(L"YouhuajiashuZuixiaohua", MSG_BUTTON_UP, &H::OnMinimize),
        On(L"YouhuajiashuTreectrl", MSG_BUTTON_UP, &H::OnTreeClick),
        On(L"hulve", MSG_BUTTON_UP, &H::OnIgnoreButton),
        On(L"YouhuajiashuYijiansaomiaoGuanbi", MSG_BUTTON_UP, &H::OnClose),
        On(L"QQ", MSG_BUTTON_UP, &H::OpenSupportChat),
        On(L"QQnumber_youhuajiashu1", MSG_MOUSE_MOVE, &H::OnQQHover),
        On(L"QQnumber_youhuajiashu1", MSG_MOUSE_LEAVE, &H::OnQQLeave),
    };
    static const RouteTable table(kRoutes);
    return table;
}

void CDuiHandlerYouhuajiashuyijianshaomiao::OnInit()
{
    // Texts and buttons are drawn from the model's initial state before the exit stopper is
    // registered.
    UpdateStatusTexts();
    ShowButtonsForState();
    ShowSupportQQ();
    OpenOperationLog();
    Info(kModule, "[%s(%d)] 优化加速初始化", kSource, __LINE__);
    AppExitRoutine().SetOptimiseWorkStopper(&CDuiHandlerYouhuajiashuyijianshaomiao::StopForExit, this);
}

// ---- scans ------------------------------------------------------------------------------------------------

BOOL CDuiHandlerYouhuajiashuyijianshaomiao::BeginScan(const INT32* pFlags)
{
    // Refused while the acceleration worker runs, so a scan cannot clear the tree under rows that
    // reports still refer to.
    if (m_worker.IsRunning())
    {
        Info(kModule, "[%s(%d)] 正在加速，不能开始新的扫描", kSource, __LINE__);
        return FALSE;
    }
    if (COptimiserCalls::IsOptimiseScanPending())
    {
        Info(kModule, "[%s(%d)] 上次扫描尚未结束，不能开始新的扫描", kSource, __LINE__);
        return FALSE;
    }
    // The flags are copied before anything else; a null pFlags selects no category at all.
    INT32 flags[COptimiseScanModel::kCategoryCount];
    for (int i = 0; i < COptimiseScanModel::kCategoryCount; ++i)
        flags[i] = pFlags ? pFlags[i] : 0;
    m_model.BeginScan();
    // The tree is emptied so rows from the previous scan do not mix with the new one.
    if (CDuiTreeCtrlMorvel* pTree = FindTree())
        pTree->ClearNodes();
    UpdateProgress();
    UpdateStatusTexts();
    ShowButtonsForState();

    COptimiserCalls::ScanSetup setup = {};
    // The engine posts its reports to this window and target, which the routes above then
    // dispatch.
    WorkerRequestTarget target = WorkerTarget(kPanel);
    setup.hWnd = target.hwnd;
    setup.pTarget = target.target;
    for (int i = 0; i < COptimiseScanModel::kCategoryCount; ++i)
        setup.flags[i] = flags[i];
    // Without an engine nothing will be reported: the page waits in its scanning state until the
    // user cancels.
    if (COptimiserCalls::StartOptimiseScan(setup) != COptimiserCalls::StartResult::kStarted)
        Info(kModule, "[%s(%d)] 优化引擎未能开始扫描", kSource, __LINE__);
    return TRUE;
}

BOOL CDuiHandlerYouhuajiashuyijianshaomiao::Rescan()
{
    // Reuses the selection the model holds, last set by OnScanStarted from the engine's report.
    return BeginScan(m_model.Selected());
}

void CDuiHandlerYouhuajiashuyijianshaomiao::CancelScan()
{
    COptimiserCalls::CancelOptimiseScan();
    // Whatever arrived before the cancel is kept: the state becomes scanned and the count covers
    // the items received so far.
    m_model.m_nState = COptimiseScanModel::kScanned;
    m_model.m_nScanProgress = 0;
    m_model.m_nOptimisableCount = m_model.CountOptimisable();
    UpdateProgress();
    UpdateRowStates(-1);
    UpdateStatusTexts();
    ShowButtonsForState();
}

// ---- routes ----------------------------------------------------------------------------------------------

LRESULT CDuiHandlerYouhuajiashuyijianshaomiao::OnOptimiseItem(UINT, const CString&, UINT, WPARAM, LPARAM lParam)
{
    auto* pBlock = reinterpret_cast<WorkerMessageBlock*>(lParam);
    // A block without a payload is ignored and the scan state is left unchanged.
    if (!pBlock || !pBlock->payload)
        return 1;
    m_model.AddItem(*static_cast<const OptimiseItemRecord*>(pBlock->payload));
    // ItemTail draws only the item just added.
    ItemTail();
    return 1;
}

LRESULT CDuiHandlerYouhuajiashuyijianshaomiao::OnBootRunItem(UINT, const CString&, UINT, WPARAM, LPARAM lParam)
{
    auto* pBlock = reinterpret_cast<WorkerMessageBlock*>(lParam);
    if (!pBlock || !pBlock->payload)
        return 1;
    m_model.AddBootItem(*static_cast<const RunItemRecord*>(pBlock->payload));
    ItemTail();
    return 1;
}

LRESULT CDuiHandlerYouhuajiashuyijianshaomiao::OnScanStarted(UINT, const CString&, UINT, WPARAM, LPARAM lParam)
{
    auto* pBlock = reinterpret_cast<WorkerMessageBlock*>(lParam);
    // Keeps the selection the engine reports; Rescan and the gain text of header rows read it
    // later.
    if (pBlock && pBlock->payload)
        m_model.SetSelected(static_cast<const INT32*>(pBlock->payload));
    return 1;
}

LRESULT CDuiHandlerYouhuajiashuyijianshaomiao::OnScanEnd(UINT, const CString&, UINT, WPARAM, LPARAM lParam)
{
    // An end message without a payload leaves the page in its scanning state.
    if (!lParam || !reinterpret_cast<WorkerMessageBlock*>(lParam)->payload)
        return 1;
    // The state is set first, because UpdateStatusTexts counts selected rows only in the scanned
    // state.
    m_model.m_nState = COptimiseScanModel::kScanned;
    m_model.m_nOptimisableCount = m_model.CountOptimisable();
    m_model.m_nScanProgress = 0;
    UpdateProgress();
    UpdateStatusTexts();
    ShowButtonsForState();
    UpdateRowStates(-1);
    LogTip();
    return 1;
}

void CDuiHandlerYouhuajiashuyijianshaomiao::LogTip() const
{
    Info(kModule, "[%s(%d)] %S", kSource, __LINE__, m_model.TipText().GetString());
}

LRESULT CDuiHandlerYouhuajiashuyijianshaomiao::OnIgnoreRequest(UINT, const CString&, UINT, WPARAM, LPARAM lParam)
{
    // The block was posted by this page and is this page's to free.
    std::unique_ptr<WorkerMessageBlock> block(reinterpret_cast<WorkerMessageBlock*>(lParam));
    // A block from before a rescan carries an older generation and is dropped; unique_ptr frees it
    // on every return path.
    if (!block || block->word1 != m_model.Generation())
        return 1;
    CDuiTreeCtrlMorvel* pTree = FindTree();
    // IsItemRow keeps a header row from being deleted along with its items.
    if (!pTree || !IsItemRow(pTree, block->word0))
        return 1;
    pTree->DeleteNode(block->word0);
    pTree->RepaintViaParent(TRUE);
    return 1;
}

LRESULT CDuiHandlerYouhuajiashuyijianshaomiao::OnAccelerated(UINT, const CString&, UINT, WPARAM, LPARAM lParam)
{
    auto* pBlock = reinterpret_cast<WorkerMessageBlock*>(lParam);
    if (!pBlock || !pBlock->payload)
        return 1;
    // The report is owned from here on and freed on every return.
    std::unique_ptr<AccelerateReport> report(static_cast<AccelerateReport*>(pBlock->payload));
    // The page is going or the exit stops the thread: nothing more is shown.
    if (m_worker.IsStopping())
        return 1;
    // Totals and category states advance before the generation check, so progress still moves for
    // reports about rows of another scan.
    m_model.m_strCurrentName = report->strName;
    m_model.m_nAccelerateProgress = report->nProgress;
    if (report->nResult)
        ++m_model.m_nAcceleratedCount;
    const int nSlot = COptimiseScanModel::CategorySlot(report->nCategory);
    // A category with no slot leaves the category states unchanged.
    if (nSlot >= 0)
        m_model.m_categoryStates[nSlot] = report->nCategoryState;
    // The last report ends the acceleration, so the buttons and progress below are drawn for the
    // accelerated state.
    if (report->bLast)
        m_model.m_nState = COptimiseScanModel::kAccelerated;
    UpdateStatusTexts();
    ShowButtonsForState();
    UpdateProgress();
    if (report->bLast)
        LogTip();
    // A row of another scan is not this tree's.
    if (report->nGeneration != m_model.Generation())
        return 1;
    CDuiTreeCtrlMorvel* pTree = FindTree();
    if (!pTree || !IsItemRow(pTree, report->nNodeId))
        return 1;
    if (!report->nResult)
    {
        // A failed row keeps its box for another try, and says that it failed.
        if (CDuiText* pState = ControlsOf(pTree, report->nNodeId).pState)
        {
            SetText(pState, kFailed);
            SetTextColor(pState, kRed);
        }
        pTree->RepaintViaParent(TRUE);
        return 1;
    }
    // Only the successful row is redrawn; its check becomes -1, the value already used for rows
    // that are optimal, and its state text moves to the optimal position.
    UpdateRowStates(report->nNodeId);
    pTree->SetNodeCheck(report->nNodeId, -1);
    if (CDuiText* pState = ControlsOf(pTree, report->nNodeId).pState)
        pState->SetPosText(kOptimalPos);
    pTree->RepaintViaParent(TRUE);
    return 1;
}

LRESULT CDuiHandlerYouhuajiashuyijianshaomiao::OnCancelButton(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    CancelScan();
    return 1;
}

LRESULT CDuiHandlerYouhuajiashuyijianshaomiao::OnAccelerateButton(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    StartAccelerate();
    return 1;
}

LRESULT CDuiHandlerYouhuajiashuyijianshaomiao::OnRescanButton(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    Rescan();
    return 1;
}

// Routed to a handler that does nothing and returns 1.
LRESULT CDuiHandlerYouhuajiashuyijianshaomiao::OnNothing(UINT, const CString&, UINT, WPARAM, LPARAM) { return 1; }

LRESULT CDuiHandlerYouhuajiashuyijianshaomiao::OnTreeClick(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // The texts are refreshed first; NormaliseChecks then clears the check of any optimal row the
    // user clicked on, which the count already skips.
    UpdateStatusTexts();
    NormaliseChecks();
    return 1;
}

LRESULT CDuiHandlerYouhuajiashuyijianshaomiao::OnIgnoreButton(UINT uID, const CString&, UINT, WPARAM, LPARAM)
{
    // uID is the ID of the ignore button pressed, which OnIgnoreClick maps back to its row.
    OnIgnoreClick(uID);
    return 1;
}

// ---- rows --------------------------------------------------------------------------------------------------

CDuiTreeCtrlMorvel* CDuiHandlerYouhuajiashuyijianshaomiao::FindTree() const
{
    CControlBase* pControl = FindDlgControl(kTree);
    // The class tag is checked before static_cast; another control with this name yields null.
    return pControl && pControl->IsClass(CDuiTreeCtrlMorvel::kClassTag) ? static_cast<CDuiTreeCtrlMorvel*>(pControl)
                                                                        : nullptr;
}

bool CDuiHandlerYouhuajiashuyijianshaomiao::IsItemRow(CDuiTreeCtrlMorvel* pTree, int nNodeId)
{
    TreeNodeRecord* pNode = pTree->GetNode(nNodeId);
    // Headers are the rows whose parent is 0; a missing node counts as no item row.
    return pNode && pNode->nParentId != 0;
}

CDuiHandlerYouhuajiashuyijianshaomiao::RowControls CDuiHandlerYouhuajiashuyijianshaomiao::ControlsOf(
    CDuiTreeCtrlMorvel* pTree, int nNodeId) const
{
    // Controls are taken from the end of the first cell, so an optional icon at the front does not
    // shift them. With an icon, [icon, name, ignore, state] gives n = 4 and the name is vec[1];
    // without one, n = 3 and the name is vec[0]. Too few controls, or a control of the wrong type,
    // leaves the fields null.
    RowControls controls;
    TreeItemRecord* pCell = pTree->GetNodeItem(nNodeId, 0);
    if (!pCell)
        return controls;
    const std::vector<CControlBase*>& vec = pCell->vecControl;
    const size_t n = vec.size();
    TreeNodeRecord* pNode = pTree->GetNode(nNodeId);
    if (pNode && pNode->nParentId == 0)
    {
        // Header: category name, gain.
        if (n >= 2)
        {
            controls.pName = dynamic_cast<CDuiText*>(vec[n - 2]);
            controls.pGain = dynamic_cast<CDuiText*>(vec[n - 1]);
        }
        return controls;
    }
    // Item: [icon,] name, ignore button, state text.
    if (n >= 3)
    {
        controls.pName = dynamic_cast<CDuiText*>(vec[n - 3]);
        controls.pIgnore = vec[n - 2];
        controls.pState = dynamic_cast<CDuiText*>(vec[n - 1]);
    }
    return controls;
}

// A linear search over every row's first cell by control ID; 0 means no row holds the control.
int CDuiHandlerYouhuajiashuyijianshaomiao::NodeOfCellControl(UINT uID) const
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    if (!pTree)
        return 0;
    for (int nRow = 0; nRow < pTree->GetNodeCount(); ++nRow)
    {
        int nId = pTree->GetNodeIdByRow(nRow);
        TreeItemRecord* pCell = pTree->GetNodeItem(nId, 0);
        if (!pCell)
            continue;
        for (CControlBase* pControl : pCell->vecControl)
        {
            if (pControl && pControl->GetID() == uID)
                return nId;
        }
    }
    return 0;
}

void CDuiHandlerYouhuajiashuyijianshaomiao::SetText(CDuiText* pText, const CString& strText)
{
    // Sets the title only when it changes, so repeated refreshes do not rewrite identical text.
    if (pText && pText->GetTitle() != strText)
        pText->SetTitle(strText);
}

void CDuiHandlerYouhuajiashuyijianshaomiao::SetTextColor(CDuiText* pText, UINT32 argb)
{
    // Writes the colour field directly and calls SetUpdate only when the value differs.
    if (pText && pText->m_clrText != argb)
    {
        pText->m_clrText = argb;
        pText->SetUpdate(FALSE);
    }
}

void CDuiHandlerYouhuajiashuyijianshaomiao::SetSubShow(CControlBase* pControl, BOOL bShow)
{
    if (pControl && pControl->GetSubShow() != bShow)
        pControl->SetSubShow(bShow);
}

// Returns null for a tag that cannot be created. The caller owns the control until the tree
// accepts it, and deletes it if the tree does not.
CControlBase* CDuiHandlerYouhuajiashuyijianshaomiao::CreateCellControl(const wchar_t* pszTag, const CString& strName,
                                                                       const wchar_t* pszPos) const
{
    CControlBase* pControl = DuiSystem::Instance()->CreateControlFromTag(pszTag, DialogWindow(), nullptr);
    if (!pControl)
        return nullptr;
    pControl->SetName(strName);
    pControl->SetPosText(pszPos);
    return pControl;
}

// Header rows sit at the top level and are named by their item id, so AddItemRow can find them by
// name. The model learns of a header only after the insert succeeds.
void CDuiHandlerYouhuajiashuyijianshaomiao::AddHeaderRow(CDuiTreeCtrlMorvel* pTree, const OptimiseItemRecord& item)
{
    const int nItemId = item.n[OptimiseItemRecord::kId];
    const CString strName = CRunItemTexts::Clip(item.name);
    const int nId = pTree->InsertNode(0, Decimal(nItemId), strName, FALSE, -1, 0, CString(), -1, CString(), -1);
    if (nId <= 0)
        return;
    m_model.AddHeader(nItemId);

    CString strGain;
    // With no gain function the gain text stays empty.
    if (m_fnDrawGain)
        strGain = COptimiseScanModel::GainText(item.name, m_model.Selected(),
                                               COptimiseScanModel::GainFor(m_fnDrawGain()));
    // The name and then the gain are added in this order, the order ControlsOf expects for
    // headers.
    if (auto* pName = dynamic_cast<CDuiText*>(CreateCellControl(L"text", strName, L"0, 12, 80, 34")))
    {
        pName->SetTitle(strName);
        pName->SetFontByName(L"bigbigbold");
        pName->m_clrText = 0xFF000000;
        pName->SetAttribute(L"response", L"0", FALSE);
        pName->SetSubShow(TRUE);
        if (!pTree->AddNodeItemControl(nId, 0, pName))
            delete pName;
    }
    if (auto* pGain = dynamic_cast<CDuiText*>(CreateCellControl(L"text", L"tishu", L"80, 16, 180, 34")))
    {
        pGain->SetTitle(strGain);
        pGain->m_clrText = 0xFFC0C0C0;
        pGain->SetAttribute(L"response", L"0", FALSE);
        pGain->SetSubShow(FALSE);
        if (!pTree->AddNodeItemControl(nId, 0, pGain))
            delete pGain;
    }
    pTree->SetNodeItem(nId, 0, CString(), CString(), TRUE, -1, 0, CString());
    pTree->SetNodeItem(nId, 1, CString(), CString(), TRUE, -1, 0, CString());
    pTree->SetCollapseImageFile(L".\\DARuvuRA\\skins\\morveltavrin\\tree_collapse.png");
    pTree->SetNodeItemStateImage(nId, 0, TRUE);
    pTree->SetNodeCollapsePosX(nId, 0, 680);
    pTree->SetNodeCheckBoxPosX(nId, 7);
    pTree->SetNodeHoverColorPosX(nId, 0);
    pTree->SetNodeHoverColorWidth(nId, 720);
    // Headers start checked; the gain text stays hidden until UpdateRowStates shows it for all
    // rows.
    pTree->SetNodeCheck(nId, 1);
    pTree->SetNodeUserData(nId, 1);
}

void CDuiHandlerYouhuajiashuyijianshaomiao::AddItemRow(CDuiTreeCtrlMorvel* pTree, const OptimiseItemRecord& item,
                                                       int nTop)
{
    // Under the header of the item's top ancestor, which must be a header row of this scan.
    const int nHeader = pTree->FindNodeByName(Decimal(nTop));
    if (nHeader <= 0 || pTree->GetNodeParent(nHeader) != 0)
        return;
    const bool bOptimisable = item.n[OptimiseItemRecord::kOptimisable] != 0;
    const CString strName = CRunItemTexts::Clip(item.name);
    const int nId = pTree->InsertNode(nHeader, Decimal(item.n[OptimiseItemRecord::kId]), strName, FALSE, -1, 0,
                                      CString(), -1, CString(), -1);
    if (nId <= 0)
        return;
    pTree->SetNodeItem(nId, 0, CString(), CString(), TRUE, -1, 0, CString());
    std::vector<CControlBase*> controls;
    // Items whose top ancestor id is above 3 get an icon in front; ControlsOf indexes from the
    // end, so this does not disturb it.
    if (nTop > 3)
    {
        if (CControlBase* pIcon = CreateCellControl(L"imgmorvel", L"tubiao", L"15, 0, 35, 20"))
        {
            pIcon->SetAttribute(L"image", L".\\DARuvuRA\\skins\\dui.png", FALSE);
            pIcon->SetAttribute(L"response", L"0", FALSE);
            pIcon->SetSubShow(FALSE);
            controls.push_back(pIcon);
        }
    }
    if (auto* pName = dynamic_cast<CDuiText*>(CreateCellControl(L"text", strName, L"10, 5, 400, 25")))
    {
        pName->SetTitle(strName);
        pName->SetFontByName(L"default");
        pName->m_clrText = kGrey;
        pName->SetAttribute(L"response", L"0", FALSE);
        pName->SetSubShow(TRUE);
        controls.push_back(pName);
    }
    // The ignore button is shown only on optimisable rows.
    if (auto* pIgnore = dynamic_cast<CControlBaseFont*>(CreateCellControl(L"textbtn", L"hulve", L"600, 6, 660, 24")))
    {
        pIgnore->SetTitle(L"忽略");
        pIgnore->SetSubShow(bOptimisable ? TRUE : FALSE);
        controls.push_back(pIgnore);
    }
    // The state text's position, title and colour all follow the same optimisable flag.
    if (auto* pState = dynamic_cast<CDuiText*>(
            CreateCellControl(L"text", L"keyiyouhua", bOptimisable ? kOptimisablePos : kOptimalPos)))
    {
        pState->SetTitle(bOptimisable ? kOptimisable : kOptimal);
        pState->m_clrText = bOptimisable ? kGrey : kGreen;
        pState->SetAttribute(L"response", L"0", FALSE);
        pState->SetSubShow(TRUE);
        controls.push_back(pState);
    }
    // Added in the order icon, name, ignore, state; a control the tree refuses is deleted here,
    // which keeps it from leaking.
    for (CControlBase* pControl : controls)
    {
        if (!pTree->AddNodeItemControl(nId, 0, pControl))
            delete pControl;
    }
    pTree->SetNodeCheckBoxPosX(nId, 30);
    pTree->SetNodeHoverColorPosX(nId, 25);
    pTree->SetNodeHoverColorWidth(nId, 695);
    // Optimisable rows start checked (1) and optimal rows with -1; the user data mirrors the
    // check.
    pTree->SetNodeCheck(nId, bOptimisable ? 1 : -1);
    pTree->SetNodeUserData(nId, bOptimisable ? 1 : -1);
}

void CDuiHandlerYouhuajiashuyijianshaomiao::AddOptimiseRows(const OptimiseItemRecord& item)
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    if (!pTree)
        return;
    // Every item registers its parent link, whatever its level. RegisterParent returns the top
    // ancestor, or kNoTop when it cannot be found.
    const int nTop = m_model.RegisterParent(item.n[OptimiseItemRecord::kId], item.n[OptimiseItemRecord::kParent]);
    switch (item.n[OptimiseItemRecord::kLevel])
    {
    // Only levels 1 and 3 get rows; level 1 becomes a header and level 3 an item under its top
    // ancestor's header.
    case 1:
        AddHeaderRow(pTree, item);
        break;
    case 3:
        if (nTop != COptimiseScanModel::kNoTop)
            AddItemRow(pTree, item, nTop);
        break;
    default:
        break;
    }
}

void CDuiHandlerYouhuajiashuyijianshaomiao::ItemTail()
{
    // Progress is derived from the number of items received so far.
    m_model.m_nScanProgress = COptimiseScanModel::ScanProgressFor(m_model.ItemCount());
    // Only the item just received is shown; the earlier ones have their rows already.
    if (const OptimiseItemRecord* pLast = m_model.LastItem())
        AddOptimiseRows(*pLast);
    UpdateStatusTexts();
    UpdateProgress();
}

void CDuiHandlerYouhuajiashuyijianshaomiao::UpdateRowStates(int nNodeId)
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    if (!pTree)
        return;
    // nNodeId -1 refreshes every item row and shows every header's gain; any other id refreshes
    // that row alone.
    const int nState = m_model.m_nState;
    int nHeaders = 0;
    for (int nRow = 0; nRow < pTree->GetNodeCount(); ++nRow)
    {
        const int nId = pTree->GetNodeIdByRow(nRow);
        TreeNodeRecord* pNode = pTree->GetNode(nId);
        if (!pNode)
            continue;
        RowControls controls = ControlsOf(pTree, nId);
        if (pNode->nParentId == 0)
        {
            if (nNodeId == -1)
                SetSubShow(controls.pGain, TRUE);
            ++nHeaders;
            continue;
        }
        if (nNodeId != -1 && nId != nNodeId)
            continue;
        if (TreeItemRecord* pCell = pTree->GetNodeItem(nId, 0))
        {
            // Every control in the cell is hidden first; the name and the controls the state calls
            // for are then shown again.
            for (CControlBase* pControl : pCell->vecControl)
                SetSubShow(pControl, FALSE);
        }
        SetSubShow(controls.pName, TRUE);
        const int nSlot = COptimiseScanModel::CategorySlot(nHeaders - 1);
        const int nCategoryState = nSlot >= 0 ? m_model.m_categoryStates[nSlot] : 0;
        switch (nState)
        {
        case COptimiseScanModel::kScanned:
            SetSubShow(controls.pState, TRUE);
            // In the scanned state the ignore button is shown unless the row already says it is
            // optimal, including when the row has no state text.
            SetSubShow(controls.pIgnore, !controls.pState || controls.pState->GetTitle() != kOptimal);
            break;
        case COptimiseScanModel::kAccelerating:
            // Only a single-row update uses the category state (1 shows the in-progress text, 2
            // the optimal text in green); a full refresh shows every row as optimisable.
            if (nNodeId != -1 && nCategoryState == 1)
                SetText(controls.pState, L"加速中...");
            else if (nNodeId != -1 && nCategoryState == 2)
            {
                SetText(controls.pState, kOptimal);
                SetTextColor(controls.pState, kGreen);
            }
            else
                SetText(controls.pState, kOptimisable);
            SetSubShow(controls.pState, TRUE);
            SetSubShow(controls.pIgnore, nCategoryState != 2);
            break;
        case COptimiseScanModel::kAccelerated:
            SetText(controls.pState, kOptimal);
            SetTextColor(controls.pState, kGreen);
            SetSubShow(controls.pState, TRUE);
            break;
        default:
            break;
        }
    }
    pTree->RepaintViaParent(TRUE);
}

// Counts checked item rows that are not optimal; a row with no state text is counted.
int CDuiHandlerYouhuajiashuyijianshaomiao::CountSelectedItems()
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    if (!pTree)
        return 0;
    int nCount = 0;
    for (int nRow = 0; nRow < pTree->GetNodeCount(); ++nRow)
    {
        const int nId = pTree->GetNodeIdByRow(nRow);
        if (!IsItemRow(pTree, nId) || pTree->GetNodeCheck(nId) != 1)
            continue;
        CDuiText* pState = ControlsOf(pTree, nId).pState;
        if (!pState || pState->GetTitle() != kOptimal)
            ++nCount;
    }
    return nCount;
}

// Optimal rows lose their check and user data (-1), so they cannot be chosen for acceleration.
void CDuiHandlerYouhuajiashuyijianshaomiao::NormaliseChecks()
{
    CDuiTreeCtrlMorvel* pTree = FindTree();
    if (!pTree)
        return;
    for (int nRow = 0; nRow < pTree->GetNodeCount(); ++nRow)
    {
        const int nId = pTree->GetNodeIdByRow(nRow);
        if (!IsItemRow(pTree, nId))
            continue;
        CDuiText* pState = ControlsOf(pTree, nId).pState;
        if (pState && pState->GetTitle() == kOptimal)
        {
            pTree->SetNodeCheck(nId, -1);
            pTree->SetNodeUserData(nId, -1);
        }
    }
}

void CDuiHandlerYouhuajiashuyijianshaomiao::UpdateStatusTexts()
{
    auto* pTip = dynamic_cast<CDuiText*>(FindDlgControl(L"YouhuajiashuCheckTip"));
    auto* pResult = dynamic_cast<CDuiText*>(FindDlgControl(L"YouhuajiashuCheckResult"));
    SetText(pTip, m_model.TipText());
    // The selected count is shown only in the scanned state; every other state passes 0.
    if (pResult)
        SetText(pResult, CRunItemTexts::Clip(m_model.ResultText(
                             m_model.m_nState == COptimiseScanModel::kScanned ? CountSelectedItems() : 0)));
}

void CDuiHandlerYouhuajiashuyijianshaomiao::ShowButtonsForState()
{
    // Cancel shows only while scanning. Accelerate and the text rescan button show while scanned
    // or accelerating, and the plain rescan button only once accelerated.
    const int nState = m_model.m_nState;
    for (const wchar_t* pszName : kStateButtons)
    {
        CControlBase* pButton = FindDlgControl(pszName);
        if (!pButton)
            continue;
        const CString strName(pszName);
        BOOL bShow = FALSE;
        if (strName == L"YouhuajiashuQuxiaoshaomiao")
            bShow = nState == COptimiseScanModel::kScanning;
        else if (strName == L"YouhuajiashuYijianjiashu" || strName == L"YouhuajiashuChongxinshaomiaoTxtBtn")
            bShow = nState == COptimiseScanModel::kScanned || nState == COptimiseScanModel::kAccelerating;
        else if (strName == L"YouhuajiashuChongxinshaomiao")
            bShow = nState == COptimiseScanModel::kAccelerated;
        if (pButton->GetVisible() != bShow)
            pButton->SetVisible(bShow);
    }
}

void CDuiHandlerYouhuajiashuyijianshaomiao::UpdateProgress()
{
    CControlBase* pControl = FindDlgControl(L"YouhuajiashuPgr");
    auto* pBar = dynamic_cast<CDuiProgressMorvel*>(pControl);
    if (!pBar)
        return;
    // The bar reads 0 in the scanned and accelerated states.
    int nValue = 0;
    if (m_model.m_nState == COptimiseScanModel::kScanning)
        nValue = m_model.m_nScanProgress;
    else if (m_model.m_nState == COptimiseScanModel::kAccelerating)
        nValue = m_model.m_nAccelerateProgress;
    if (pBar->GetProgress() != nValue)
        pBar->SetProgress(nValue);
}

BOOL CDuiHandlerYouhuajiashuyijianshaomiao::OnIgnoreClick(UINT uID)
{
    const int nNodeId = NodeOfCellControl(uID);
    CDuiTreeCtrlMorvel* pTree = FindTree();
    WorkerRequestTarget target = WorkerTarget(kPanel);
    // A click outside an item row, or with no target window, posts nothing.
    if (!nNodeId || !pTree || !IsItemRow(pTree, nNodeId) || !target.hwnd)
        return FALSE;
    // The row goes after this click has been handled: the block names the row that was clicked.
    auto* pBlock = new WorkerMessageBlock();
    pBlock->word0 = nNodeId;
    // The block carries the current generation, so a rescan before it is handled makes
    // OnIgnoreRequest drop it.
    pBlock->word1 = m_model.Generation();
    pBlock->target = target.target;
    if (!::PostMessageW(target.hwnd, WM_WORKER_REQUEST, kRequestIgnoreRow, reinterpret_cast<LPARAM>(pBlock)))
    {
        delete pBlock;
        return FALSE;
    }
    return TRUE;
}

// Builds one work item per checked item row that is not optimal, in row order.
std::vector<AccelerateWorkItem> CDuiHandlerYouhuajiashuyijianshaomiao::TakeAccelerateWork()
{
    std::vector<AccelerateWorkItem> work;
    CDuiTreeCtrlMorvel* pTree = FindTree();
    if (!pTree)
        return work;
    for (int nRow = 0; nRow < pTree->GetNodeCount(); ++nRow)
    {
        const int nId = pTree->GetNodeIdByRow(nRow);
        TreeNodeRecord* pNode = pTree->GetNode(nId);
        if (!pNode || pNode->nParentId == 0 || pTree->GetNodeCheck(nId) != 1)
            continue;
        RowControls controls = ControlsOf(pTree, nId);
        // The same rows as the count the page shows: checked and not already optimal.
        if (controls.pState && controls.pState->GetTitle() == kOptimal)
            continue;
        TreeNodeRecord* pHeader = pTree->GetNode(pNode->nParentId);
        AccelerateWorkItem item;
        item.nNodeId = nId;
        // Node names were written by Decimal, so wcstol recovers the item ids; a name that is not
        // a number gives 0.
        item.nItemId = static_cast<int>(std::wcstol(pNode->strName.GetString(), nullptr, 10));
        const int nHeaderItem = pHeader ? static_cast<int>(std::wcstol(pHeader->strName.GetString(), nullptr, 10)) : 0;
        // The header's item id picks the category; rows under the boot header carry a copy of
        // their boot record when the model has one, and take their name from it.
        item.nCategory = m_model.HeaderIndex(nHeaderItem);
        item.bBoot = nHeaderItem == kBootHeaderId;
        if (controls.pName)
            item.strName = controls.pName->GetTitle();
        if (item.bBoot)
        {
            if (const RunItemRecord* pBoot = m_model.FindBootItem(item.nItemId))
            {
                item.bHasBootItem = true;
                item.bootItem = *pBoot;
                item.strName = CRunItemTexts::Clip(pBoot->s[RunItemRecord::kName]);
            }
        }
        work.push_back(std::move(item));
    }
    return work;
}

BOOL CDuiHandlerYouhuajiashuyijianshaomiao::StartAccelerate()
{
    if (m_worker.IsRunning())
        return FALSE;
    std::vector<AccelerateWorkItem> work = TakeAccelerateWork();
    // Nothing chosen: the acceleration is over as soon as it starts. Left accelerating, the page
    // would say so with both buttons live until the next scan.
    m_model.m_nState = work.empty() ? COptimiseScanModel::kAccelerated : COptimiseScanModel::kAccelerating;
    m_model.m_nAccelerateProgress = 0;
    UpdateStatusTexts();
    ShowButtonsForState();
    UpdateProgress();
    if (work.empty())
    {
        LogTip();
        return TRUE;
    }
    CAccelerateWorker::Setup setup;
    setup.work = std::move(work);
    // The generation travels with the work so OnAccelerated can tell reports for this tree from
    // reports for an older one.
    setup.nGeneration = m_model.Generation();
    setup.target = WorkerTarget(kPanel);
    setup.engine = m_engine;
    setup.dwPauseMs = m_dwRowPauseMs;
    setup.pszModule = kModule;
    setup.pszSource = kSource;
    if (!m_worker.Start(std::move(setup)))
    {
        Info(kModule, "[%s(%d)] 无法启动加速线程", kSource, __LINE__);
        return FALSE;
    }
    return TRUE;
}
