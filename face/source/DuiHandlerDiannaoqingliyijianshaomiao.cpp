/*
 * Runs the one-click scan-and-clean page: routes button clicks and the clean pump's worker
 * requests to handlers, keeps every figure and the page state in m_session, reaches the
 * trash-clean engine through m_link, and draws the results into the tree, texts, progress bar and
 * buttons. StartPage must run first: it starts the pump, sets up the engine and its catalogue,
 * then scans and builds the header rows. Engine records are unpacked by TakeEngineRecord, handed
 * to the session, and then redrawn. Rows are found by node names holding decimal ids. ShowProgress
 * is the common tail that brings the bar, texts and buttons in line with the session state.
 */
#include "face/source/DuiHandlerDiannaoqingliyijianshaomiao.h"

#include <cwchar>

#include "shell/ExitRoutine.h"
#include "shell/ShellGlobals.h"
#include "framework/ControlBaseFont.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "framework/controls/DuiText.h"
#include "interfaces/OxLog.h"
#include "pagecontrols/DuiProgressMorvel.h"
#include "pagecontrols/DuiTreeCtrlMorvel.h"

namespace {

// Every log call passes these two, with kSource and __LINE__ filling the "[%s(%d)]" prefix.
const char kModule[] = "电脑清理";
const char kSource[] = "face\\source\\DuiHandlerDiannaoqingliyijianshaomiao";

const CDuiPageHandler::PageTraits kTraits = {L"CDuiHandlerDiannaoqingliyijianshaomiao",
                                             kModule,
                                             kSource,
                                             CDuiPageHandler::DispatchForm::A,
                                             0,
                                             L"QQnumber_diannaoqingli1",
                                             nullptr};

// kPagePanel is the pump's worker target; the other names are looked up with FindDlgControl each
// time they are needed, so a missing control is skipped rather than cached as null.
const wchar_t kPagePanel[] = L"tab.diannaoqingliyijianshaomiao";
const wchar_t kTreeName[] = L"DiannaoqingliYijiansaomiaoTreectrl";
const wchar_t kTip[] = L"DiannaoqingliYijiansaomiaoCheckTip";
const wchar_t kResult[] = L"DiannaoqingliYijiansaomiaoCheckResult";
const wchar_t kProgress[] = L"DiannaoqingliPgr";
const wchar_t kRescanText[] = L"txtDiannaoqingliChongxinshaomiao";
const wchar_t kCancelScan[] = L"DiannaoqingliQuxiaoshaomiao";
// kRescanText and kRescan both route to OnRescan, but UpdateButtons shows them in different states
// (scanned and cleaned).
const wchar_t kCleanNow[] = L"DiannaoqingliYijianqingli";
const wchar_t kRescan[] = L"DiannaoqingliChongxinshaomiao";
const wchar_t kCollapseImage[] = L".\\DARuvuRA\\skins\\morveltavrin\\tree_collapse.png";
const wchar_t kDeleteIcon[] = L".\\DARuvuRA\\skins\\morveltavrin\\yishanchutubiao.png";

const UINT32 kBlack = 0xFF000000;
const UINT32 kGrey = 0xFFC0C0C0;
const UINT32 kGreen = 0xFF00CC00;
const UINT32 kRed = 0xFFFF0000;

// Cell-0 controls of an item row.
enum ItemControl
{
    // Indices into cell 0's vecControl of an item row, in the order AddResultRow adds them;
    // RefreshRowControls and ShowItemSummary index by these, so the insertion order must not
    // change.
    kItemSummary = 0,
    kItemDeleteIcon = 1,
    kItemDoneText = 2,
    kItemCleanButton = 3,
};

// Node names are ids in this form (item 42 becomes "42"); FindNodeByName and ItemRow compare
// against it, and IdOfName reads it back.
CString Decimal(int nValue)
{
    CString str;
    str.Format(L"%d", nValue);
    return str;
}

// A row name read back as its id; 0 when it is not a decimal number.
int IdOfName(const CString& strName)
{
    if (strName.IsEmpty())
        return 0;
    wchar_t* pEnd = nullptr;
    // The whole string must be digits: "42" gives 42, while "42a" stops at 'a' and gives 0, as
    // does an empty name; 0 therefore also means no id to callers.
    long nValue = std::wcstol(strName.GetString(), &pEnd, 10);
    return (pEnd && *pEnd == 0) ? static_cast<int>(nValue) : 0;
}

const TrashCleanEventData* EventData(LPARAM lParam)
{
    // lParam carries a WorkerMessageBlock whose payload is taken as the engine's record; a null
    // lParam yields null, which TakeEngineRecord drops.
    const auto* pBlock = reinterpret_cast<const WorkerMessageBlock*>(lParam);
    return pBlock ? static_cast<const TrashCleanEventData*>(pBlock->payload) : nullptr;
}

}  // namespace

CDuiHandlerDiannaoqingliyijianshaomiao::CDuiHandlerDiannaoqingliyijianshaomiao()
    : CDuiHandlerDiannaoqingliyijianshaomiao(nullptr)
{
}

CDuiHandlerDiannaoqingliyijianshaomiao::CDuiHandlerDiannaoqingliyijianshaomiao(CDlgBase* pDlg)
    : CDuiPageHandler(kTraits, pDlg)
{
}

CDuiHandlerDiannaoqingliyijianshaomiao::~CDuiHandlerDiannaoqingliyijianshaomiao() = default;

const CDuiPageHandler::RouteTable& CDuiHandlerDiannaoqingliyijianshaomiao::Routes() const
{
    using Page = CDuiHandlerDiannaoqingliyijianshaomiao;
    // Built once on first call. Every engine notification type the pump forwards has a route, the
    // unused ones to OnIgnoredRequest, so each is taken; the tree's button-up goes to OnTreeClick,
    // while every row button shares the name "qingli" and so reaches OnRowClean.
    static const Route kRoutes[] = {
        On(L"btnkaijijiashu", MSG_BUTTON_UP, &Page::OnGoBootSpeedup),
        On(L"btnzhuyefanghu", MSG_BUTTON_UP, &Page::OpenHomePageProtection),
        On(L"btnruanjianguanjia", MSG_BUTTON_UP, &Page::LaunchSoftwareManager),
        On(L"qingli", MSG_BUTTON_UP, &Page::OnRowClean),
        On(kCancelScan, MSG_BUTTON_UP, &Page::OnCancelScan),
        On(kCleanNow, MSG_BUTTON_UP, &Page::OnCleanNow),
        On(kRescanText, MSG_BUTTON_UP, &Page::OnRescan),
        On(kRescan, MSG_BUTTON_UP, &Page::OnRescan),
        On(L"DiannaoqingliFankui", MSG_BUTTON_DOWN, &Page::OpenFeedback),
        On(L"DiannaoqingliZuixiaohua", MSG_BUTTON_UP, &Page::OnMinimize),
        On(L"DiannaoqingliGuanbi", MSG_BUTTON_UP, &Page::OnClose),
        On(kTreeName, MSG_BUTTON_UP, &Page::OnTreeClick),
        OnWorker(kRequestOneClickClean, &Page::OnStartRequest),
        OnWorker(kTrashItemScanned, &Page::OnItemScannedRequest),
        OnWorker(kTrashScanFinished, &Page::OnScanFinishedRequest),
        OnWorker(kTrashItemCleaned, &Page::OnItemCleanedRequest),
        OnWorker(kTrashFileCleaned, &Page::OnFileCleanedRequest),
        OnWorker(kTrashCleanFinished, &Page::OnCleanFinishedRequest),
        OnWorker(kTrashCounted, &Page::OnIgnoredRequest),
        OnWorker(kTrashNotQueued4, &Page::OnIgnoredRequest),
        OnWorker(kTrashResetBeforeClean, &Page::OnIgnoredRequest),
        OnWorker(kTrashNotQueued7, &Page::OnIgnoredRequest),
        On(L"QQ", MSG_BUTTON_UP, &Page::OpenSupportChat),
        On(L"QQ", MSG_MOUSE_MOVE, &Page::OnQQHover),
        On(L"QQ", MSG_MOUSE_LEAVE, &Page::OnQQLeave),
    };
    static const RouteTable table(kRoutes);
    return table;
}

void CDuiHandlerDiannaoqingliyijianshaomiao::OnInit()
{
    OpenOperationLog();
    Info(kModule, "[%s(%d)] 电脑清理界面初始化", kSource, __LINE__);
    // A failed log object is only reported; the page still starts, and SetupTrashTask later
    // reports kNoLog if the link needs it.
    if (!m_link.CreateLog(L"电脑清理", L"MVClean.log"))
        Error(kModule, "[%s(%d)] 无法创建日志对象", kSource, __LINE__);
    ::InterlockedExchange(&g_bCleanRunning, 1);
    // The flag is written with an interlocked exchange, as are the other writes to it in this
    // file.
    ShowSupportQQ();
}

// ---- worker requests ------------------------------------------------------------------------------

LRESULT CDuiHandlerDiannaoqingliyijianshaomiao::OnStartRequest(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    StartPage();
    return 1;
}

LRESULT CDuiHandlerDiannaoqingliyijianshaomiao::TakeEngineRecord(
    LPARAM lParam, void (CDuiHandlerDiannaoqingliyijianshaomiao::*pfnTake)(const TrashCleanEventData&))
{
    // A record without data is dropped, and 1 is still returned, so the request counts as handled
    // either way.
    if (const TrashCleanEventData* pData = EventData(lParam))
        (this->*pfnTake)(*pData);
    return 1;
}

LRESULT CDuiHandlerDiannaoqingliyijianshaomiao::OnItemScannedRequest(UINT, const CString&, UINT, WPARAM,
                                                                     LPARAM lParam)
{
    return TakeEngineRecord(lParam, &CDuiHandlerDiannaoqingliyijianshaomiao::OnItemScanned);
}

LRESULT CDuiHandlerDiannaoqingliyijianshaomiao::OnScanFinishedRequest(UINT, const CString&, UINT, WPARAM,
                                                                      LPARAM lParam)
{
    return TakeEngineRecord(lParam, &CDuiHandlerDiannaoqingliyijianshaomiao::OnScanFinished);
}

LRESULT CDuiHandlerDiannaoqingliyijianshaomiao::OnItemCleanedRequest(UINT, const CString&, UINT, WPARAM,
                                                                     LPARAM lParam)
{
    return TakeEngineRecord(lParam, &CDuiHandlerDiannaoqingliyijianshaomiao::OnItemCleaned);
}

LRESULT CDuiHandlerDiannaoqingliyijianshaomiao::OnFileCleanedRequest(UINT, const CString&, UINT, WPARAM,
                                                                     LPARAM lParam)
{
    return TakeEngineRecord(lParam, &CDuiHandlerDiannaoqingliyijianshaomiao::OnFileCleaned);
}

LRESULT CDuiHandlerDiannaoqingliyijianshaomiao::OnCleanFinishedRequest(UINT, const CString&, UINT, WPARAM,
                                                                       LPARAM lParam)
{
    return TakeEngineRecord(lParam, &CDuiHandlerDiannaoqingliyijianshaomiao::OnCleanFinished);
}

LRESULT CDuiHandlerDiannaoqingliyijianshaomiao::OnIgnoredRequest(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    return 1;
}

void CDuiHandlerDiannaoqingliyijianshaomiao::StartPage()
{
    // The pump runs before the engine exists, so nothing the engine reports waits in the queue.
    if (!m_link.StartPump(WorkerTarget(kPagePanel), GetAppExitEvent()))
        Error(kModule, "[%s(%d)] 无法启动清理消息线程", kSource, __LINE__);
    // Its result is not checked: on failure StartScan still runs and returns early when the
    // session lists no ids or the link holds no task.
    SetupTrashTask();
    // A second start (nothing sends one, but a request may come twice) rebuilds rather than
    // appending a second set of groups.
    if (CDuiTreeCtrlMorvel* pTree = Tree())
        pTree->ClearNodes();
    StartScan();
    BuildResultTree();
    // Draws the fresh scanning state: bar, texts and the cancel button.
    ShowProgress();
}

bool CDuiHandlerDiannaoqingliyijianshaomiao::SetupTrashTask()
{
    std::vector<TrashCleanType> vecTypes;
    std::vector<TrashCleanItem> vecItems;
    // The rules file is taken from the executable's folder; the engine fills vecTypes and vecItems
    // from it.
    CString strRules = DuiSystem::GetExePath() + L"mvclean.xml";
    // Only kReady stores the catalogue in the session; each failure code logs its own message and
    // falls through to return false.
    switch (m_link.SetupTask(strRules, vecTypes, vecItems))
    {
    case CCleanEngineLink::kReady:
        m_session.SetCatalogue(vecTypes, vecItems);
        Info(kModule, "[%s(%d)] 清理类型%d个，清理项目%d个", kSource, __LINE__, static_cast<int>(vecTypes.size()),
             static_cast<int>(vecItems.size()));
        return true;
    case CCleanEngineLink::kNoLog:
        Error(kModule, "[%s(%d)] 没有日志对象\r\n", kSource, __LINE__);
        break;
    case CCleanEngineLink::kNoTask:
        Error(kModule, "[%s(%d)] 无法创建清理对象\r\n", kSource, __LINE__);
        break;
    case CCleanEngineLink::kInitFailed:
        Error(kModule, "[%s(%d)] 无法初始化清理对象\r\n", kSource, __LINE__);
        break;
    case CCleanEngineLink::kNoTypes:
        Error(kModule, "[%s(%d)] 无法获取垃圾类型列表\r\n", kSource, __LINE__);
        break;
    case CCleanEngineLink::kNoItems:
        Error(kModule, "[%s(%d)] 无法获取垃圾项目列表\r\n", kSource, __LINE__);
        break;
    }
    return false;
}

void CDuiHandlerDiannaoqingliyijianshaomiao::StartScan()
{
    std::vector<INT32> vecIds = m_session.ScanIds();
    // The session is reset for a scan of that many items before the early return, so its state and
    // count change even when no engine scan starts.
    m_session.BeginScan(static_cast<int>(vecIds.size()));
    ITrashCleanTask* pTask = m_link.Task();
    if (vecIds.empty() || !pTask)
        return;
    // Any running scan is stopped first so records of two scans do not mix.
    pTask->StopScan();
    int nSerial = pTask->StartScan(static_cast<int>(vecIds.size()), vecIds.data());
    // The serial is stored even when 0, so the session can tell records of this scan from those of
    // an earlier one.
    m_session.SetScanSerial(nSerial);
    if (nSerial == 0)
        Error(kModule, "[%s(%d)] 无法开始扫描", kSource, __LINE__);
}

void CDuiHandlerDiannaoqingliyijianshaomiao::OnItemScanned(const TrashCleanEventData& data)
{
    // bTaken is false for a record the session does not accept; nResult is an index into Results()
    // for an item that produced a row, or negative when none.
    CCleanSession::ScanStep step = m_session.OnItemScanned(data);
    if (!step.bTaken)
        return;
    if (step.bScanEnded)
    {
        // At the last item the bar is moved to its end value and the engine's scan stopped before
        // the final row is added.
        UpdateProgressBar();
        if (ITrashCleanTask* pTask = m_link.Task())
            pTask->StopScan();
    }
    if (step.nResult >= 0)
        AddResultRow(step.nResult);
    ShowProgress();
}

void CDuiHandlerDiannaoqingliyijianshaomiao::OnScanFinished(const TrashCleanEventData& data)
{
    // Row buttons stay hidden during the scan; they are shown only once the session accepts the
    // end record.
    if (m_session.OnScanFinished(data))
        RefreshRowControls();
}

void CDuiHandlerDiannaoqingliyijianshaomiao::OnItemCleaned(const TrashCleanEventData& data)
{
    // Read before the session takes the record, so the decision rests on the count as it stood
    // before this item's clean.
    const bool bHadFilesInUse = m_session.FilesInUse(data.itemId) > 0;
    m_session.OnItemCleaned(data.itemId);
    if (CDuiTreeCtrlMorvel* pTree = Tree())
    {
        if (int nNode = pTree->FindNodeByName(Decimal(data.itemId)))
            pTree->SetNodeHandled(nNode, 1);
    }
    if (bHadFilesInUse)
        ShowItemSummary(data.itemId);
    RefreshRowControls();
    Info(kModule, "[%s(%d)] %d", kSource, __LINE__, data.itemId);
}

void CDuiHandlerDiannaoqingliyijianshaomiao::OnFileCleaned(const TrashCleanEventData& data)
{
    // At the selection's last file the page shows the end; the engine's clean is left to finish by
    // itself: a count that includes files of an earlier row clean reaches the total before the
    // clean's own last file.
    if (m_session.OnFileCleaned(data))
        LogCleanResult();
    ShowProgress();
}

void CDuiHandlerDiannaoqingliyijianshaomiao::OnCleanFinished(const TrashCleanEventData& data)
{
    // A row's own clean that removed nothing (or not all) would otherwise leave its row as it was.
    if (int nItemId = m_session.OnRowCleanFinished(data))
    {
        Info(kModule, "[%s(%d)] 项目%d有%d个文件被占用，无法删除", kSource, __LINE__, nItemId,
             m_session.FilesInUse(nItemId));
        ShowItemSummary(nItemId);
    }
    // Filled by the session; this handler only acts on the return value.
    bool bEnded = false;
    // Only the latest clean's end counts: stopping now would cut a clean started since.
    if (!m_session.OnCleanFinished(data, bEnded))
        return;
    if (ITrashCleanTask* pTask = m_link.Task())
        pTask->StopClean();
    Info(kModule, "[%s(%d)] 清理结束：%I64d个文件，%I64d字节，跳过%d个", kSource, __LINE__, data.fileCount,
         data.sizeBytes, data.skippedCount);
    // The result is logged only when the session has reached kCleaned.
    if (m_session.GetState() == CCleanSession::kCleaned)
        LogCleanResult();
    ShowProgress();
}

void CDuiHandlerDiannaoqingliyijianshaomiao::LogCleanResult() const
{
    CleanStatusFigures figures = m_session.StatusFigures();
    // The wide texts are narrowed so they can go through the narrow log format.
    CStringA strTip(CCleanTexts::StatusTip(figures));
    CStringA strResult(CCleanTexts::StatusResult(figures));
    Info(kModule, "[%s(%d)] %s %s", kSource, __LINE__, strTip.GetString(), strResult.GetString());
}

// ---- user actions ---------------------------------------------------------------------------------

LRESULT CDuiHandlerDiannaoqingliyijianshaomiao::OnRowClean(UINT uID, const CString&, UINT, WPARAM, LPARAM)
{
    ::InterlockedExchange(&g_bCleanRunning, 1);
    CDuiTreeCtrlMorvel* pTree = Tree();
    // Without a tree or a task there is no row to read and nothing to clean; the press is taken
    // and ignored.
    ITrashCleanTask* pTask = m_link.Task();
    if (!pTree || !pTask)
        return 1;
    // The row that holds the pressed button; the row under the mouse only when no row holds it.
    int nNode = NodeHoldingControl(pTree, uID);
    if (nNode == 0)
        nNode = pTree->GetNodeIdByRow(pTree->GetHoverRow());
    const TreeNodeRecord* pNode = pTree->GetNode(nNode);
    INT32 nItemId = pNode ? IdOfName(pNode->strName) : 0;
    // 0 means no row was found or its name is not an id.
    if (nItemId == 0)
        return 1;
    // Any clean still running is stopped before the single-item clean starts.
    pTask->StopClean();
    int nSerial = pTask->StartClean(1, &nItemId);
    // The session records serial and item so OnRowCleanFinished can match the end of this clean to
    // its row.
    m_session.BeginRowClean(nSerial, nItemId);
    // A clean-now it cut short will not report its end: this clean's end stands for it. Otherwise the
    // page's texts stay those of its own clean.
    if (m_session.GetState() == CCleanSession::kCleaning)
        m_session.SetCleanSerial(nSerial);
    return 1;
}

LRESULT CDuiHandlerDiannaoqingliyijianshaomiao::OnCancelScan(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    if (ITrashCleanTask* pTask = m_link.Task())
    {
        // A clean is stopped too, so nothing keeps running after the cancel.
        pTask->StopScan();
        pTask->StopClean();
    }
    m_session.CancelScan();
    // A cut scan sends no end: the rows get their clean buttons now.
    RefreshRowControls();
    ShowProgress();
    return 1;
}

LRESULT CDuiHandlerDiannaoqingliyijianshaomiao::OnCleanNow(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    ::InterlockedExchange(&g_bCleanRunning, 1);
    // Only ticked item rows count; headers never do, even when ticked.
    std::vector<INT32> vecIds = TickedItemIds();
    // BeginClean fails when nothing is ticked: the tip turns red, the result text empties and the
    // bar returns to 0, and no clean starts.
    if (!m_session.BeginClean(vecIds))
    {
        SetTextWithColor(kTip, L"您未勾选任何需要清理的选项！", kRed);
        SetTextWithColor(kResult, CString(), kBlack);
        m_session.SetCleanPercent(0);
        UpdateProgressBar();
        return 1;
    }
    ITrashCleanTask* pTask = m_link.Task();
    int nSerial = 0;
    if (pTask)
    {
        pTask->StopClean();
        nSerial = pTask->StartClean(static_cast<int>(vecIds.size()), vecIds.data());
    }
    // Stored before the check, so a failed start leaves serial 0 in the session until
    // CleanNotStarted resets its state.
    m_session.SetCleanSerial(nSerial);
    if (nSerial == 0)
    {
        // Nothing was queued, so nothing would ever end the clean.
        Error(kModule, "[%s(%d)] 无法开始清理", kSource, __LINE__);
        m_session.CleanNotStarted();
    }
    ShowProgress();
    return 1;
}

LRESULT CDuiHandlerDiannaoqingliyijianshaomiao::OnRescan(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // Rebuilds like StartPage without restarting the pump or the engine: the catalogue from the
    // first setup is reused.
    if (CDuiTreeCtrlMorvel* pTree = Tree())
        pTree->ClearNodes();
    StartScan();
    BuildResultTree();
    ShowProgress();
    return 1;
}

void CDuiHandlerDiannaoqingliyijianshaomiao::StopForClose() { m_link.StopPump(); }

LRESULT CDuiHandlerDiannaoqingliyijianshaomiao::OnTreeClick(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    CDuiTreeCtrlMorvel* pTree = Tree();
    if (!pTree)
        return 1;
    // The clicked row is taken as the one under the mouse.
    int nNode = pTree->GetNodeIdByRow(pTree->GetHoverRow());
    const TreeNodeRecord* pNode = pTree->GetNode(nNode);
    if (!pNode)
        return 1;
    // On a header row the name is a category id, on an item row an item id.
    int nId = IdOfName(pNode->strName);
    bool bTicked = pTree->GetNodeCheck(nNode) > 0;
    // The tree has already toggled the row and passed its state down to the rows below it.
    if (pTree->GetNodeLevel(nNode) == 0)
    {
        m_session.SetCategorySelected(nId, bTicked);
        UpdateCategoryHeader(nId);
    }
    else if (int nCategoryId = m_session.SetItemSelected(nId, bTicked))
    {
        UpdateCategoryHeader(nCategoryId);
    }
    // The tip and result texts follow every change of selection.
    UpdateStatusTexts();
    return 1;
}

int CDuiHandlerDiannaoqingliyijianshaomiao::NodeHoldingControl(CDuiTreeCtrlMorvel* pTree, UINT uControlId)
{
    // 0 identifies no control, so the search is skipped.
    if (uControlId == 0)
        return 0;
    for (int nRow = 0; nRow < pTree->GetNodeCount(); ++nRow)
    {
        int nNode = pTree->GetNodeIdByRow(nRow);
        // Only cell 0 is searched, which is where AddResultRow puts the row's controls.
        const TreeItemRecord* pCell = pTree->GetNodeItem(nNode, 0);
        if (!pCell)
            continue;
        for (const CControlBase* pControl : pCell->vecControl)
        {
            if (pControl && pControl->GetID() == uControlId)
                return nNode;
        }
    }
    return 0;
}

std::vector<INT32> CDuiHandlerDiannaoqingliyijianshaomiao::TickedItemIds() const
{
    std::vector<INT32> vecIds;
    CDuiTreeCtrlMorvel* pTree = Tree();
    if (!pTree)
        return vecIds;
    for (int nRow = 0; nRow < pTree->GetNodeCount(); ++nRow)
    {
        int nNode = pTree->GetNodeIdByRow(nRow);
        const TreeNodeRecord* pNode = pTree->GetNode(nNode);
        // Level 0 rows are headers and are skipped; an item row counts when its check is nonzero
        // and its name gives a nonzero id.
        if (!pNode || pTree->GetNodeLevel(nNode) < 1 || pNode->nCheck == 0)
            continue;
        if (INT32 nId = IdOfName(pNode->strName))
            vecIds.push_back(nId);
    }
    return vecIds;
}

// ---- result tree ----------------------------------------------------------------------------------

CDuiTreeCtrlMorvel* CDuiHandlerDiannaoqingliyijianshaomiao::Tree() const
{
    CControlBase* pControl = FindDlgControl(kTreeName);
    // The class tag is checked before the static cast, so a control of another class under that
    // name yields null, which every caller tests.
    return pControl && pControl->IsClass(CDuiTreeCtrlMorvel::kClassTag) ? static_cast<CDuiTreeCtrlMorvel*>(pControl)
                                                                        : nullptr;
}

CControlBase* CDuiHandlerDiannaoqingliyijianshaomiao::NewCellControl(CDuiTreeCtrlMorvel* pTree, const wchar_t* pszTag,
                                                                     const CString& strName,
                                                                     const CString& strPos) const
{
    // Made as a child of the tree within the dialog window; null when the tag is unknown, and
    // every caller tests the result.
    CControlBase* pControl = DuiSystem::Instance()->CreateControlFromTag(pszTag, DialogWindow(), pTree);
    if (!pControl)
        return nullptr;
    pControl->SetName(strName);
    pControl->SetPosText(strPos);
    return pControl;
}

void CDuiHandlerDiannaoqingliyijianshaomiao::BuildResultTree()
{
    CDuiTreeCtrlMorvel* pTree = Tree();
    if (!pTree)
        return;
    pTree->SetCollapseImageFile(kCollapseImage);
    for (const TrashCleanType& type : m_session.Categories())
    {
        CString strTitle = m_session.CategoryTitle(type.categoryId);
        // Header rows sit at the root (parent 0) and are named with the category id; AddResultRow
        // finds its parent row by that name.
        int nNode = pTree->InsertNode(0, Decimal(type.categoryId), strTitle, FALSE, -1, 0, CString(), -1, CString(),
                                      -1);
        pTree->SetNodeItem(nNode, 0, CString(), CString(), TRUE, -1, 0, CString());
        pTree->SetNodeItem(nNode, 1, CString(), CString(), TRUE, -1, 0, CString());

        CString strPos;
        // The title is allotted 18 pixels per character and the summary starts where it ends: a
        // 4-character title gets "0, 12, 72, 34" and the summary "72, 16, 320, 34".
        int nTitleWidth = 18 * strTitle.GetLength();
        strPos.Format(L"0, 12, %d, 34", nTitleWidth);
        if (auto* pTitle = dynamic_cast<CDuiText*>(NewCellControl(pTree, L"text", strTitle, strPos)))
        {
            pTitle->SetTitle(strTitle);
            pTitle->SetFontByName(L"bigbigbold");
            pTitle->m_clrText = kBlack;
            pTitle->SetSubShow(TRUE);
            pTitle->SetAttribute(L"response", L"0", FALSE);
            pTree->AddNodeItemControl(nNode, 0, pTitle);
        }
        strPos.Format(L"%d, 16, 320, 34", nTitleWidth);
        // The summary becomes vecControl[1] of the header cell, the index UpdateCategoryHeader
        // reads; it starts at zero files and size.
        if (auto* pSummary = dynamic_cast<CDuiText*>(NewCellControl(pTree, L"text", CString(), strPos)))
        {
            CleanMarkedText text = CCleanTexts::CategorySummary(0, 0, 0);
            pSummary->SetMarkText(text.strText, text.strMark, kRed, 0);
            pSummary->m_clrText = kGrey;
            pSummary->SetSubShow(TRUE);
            pSummary->SetAttribute(L"response", L"0", FALSE);
            pTree->AddNodeItemControl(nNode, 0, pSummary);
        }
        pTree->SetNodeItemStateImage(nNode, 0, TRUE);
        pTree->SetNodeCollapsePosX(nNode, 0, 680);
        pTree->SetNodeCheckBoxPosX(nNode, 7);
        pTree->SetNodeHoverColorPosX(nNode, 0);
        pTree->SetNodeHoverColorWidth(nNode, 720);
        // Only categories CCleanTexts knows start ticked; the others start unticked.
        pTree->SetNodeCheck(nNode, CCleanTexts::IsKnownCategory(strTitle) ? 1 : 0);
    }
    // Layout and repaint happen once, after all headers are in.
    pTree->LayoutRows();
    pTree->RepaintViaParent(TRUE);
}

void CDuiHandlerDiannaoqingliyijianshaomiao::AddResultRow(int nResult)
{
    CDuiTreeCtrlMorvel* pTree = Tree();
    // A negative or out-of-range index adds nothing.
    if (!pTree || nResult < 0 || nResult >= static_cast<int>(m_session.Results().size()))
        return;
    // A copy of the result is used for the row.
    const CleanScanResult result = m_session.Results()[static_cast<size_t>(nResult)];
    int nParent = pTree->FindNodeByName(Decimal(result.nCategoryId));
    // An item whose category has no header row gets no row.
    if (nParent == 0)
        return;
    CString strTitle = m_session.ItemName(result.nItemId);
    int nNode = pTree->InsertNode(nParent, Decimal(result.nItemId), strTitle, FALSE, -1, 0, CString(), -1, CString(),
                                  -1);
    pTree->SetNodeItem(nNode, 0, CString(), CString(), TRUE, -1, 0, CString());
    pTree->SetNodeItem(nNode, 1, CString(), CString(), TRUE, -1, 0, CString());

    if (auto* pSummary = dynamic_cast<CDuiText*>(NewCellControl(pTree, L"text", strTitle, L"10, 6, 360, 25")))
    {
        CleanMarkedText text = CCleanTexts::ItemSummary(strTitle, result.nFiles, result.nBytes);
        pSummary->SetMarkText(text.strText, text.strMark, kRed, 0);
        pSummary->SetFontByName(L"default");
        pSummary->m_clrText = kGrey;
        pSummary->SetSubShow(TRUE);
        pSummary->SetAttribute(L"response", L"0", FALSE);
        pTree->AddNodeItemControl(nNode, 0, pSummary);
    }
    // The icon, the done text and the clean button start hidden; RefreshRowControls shows either
    // the first two or the button once the scan is over.
    if (CControlBase* pIcon = NewCellControl(pTree, L"imgmorvel", L"yishanchutubiao", L"560, 0, 579, 19"))
    {
        pIcon->SetAttribute(L"image", kDeleteIcon, FALSE);
        pIcon->SetSubShow(FALSE);
        pIcon->SetAttribute(L"response", L"0", FALSE);
        pTree->AddNodeItemControl(nNode, 0, pIcon);
    }
    if (auto* pDone = dynamic_cast<CDuiText*>(NewCellControl(pTree, L"text", L"qingliwancheng", L"580, 0, 680, 18")))
    {
        pDone->SetTitle(L"清理完成");
        pDone->m_clrText = kGreen;
        pDone->SetSubShow(FALSE);
        pDone->SetAttribute(L"response", L"0", FALSE);
        pTree->AddNodeItemControl(nNode, 0, pDone);
    }
    // Each row's button has the same name, so routing alone cannot tell rows apart; OnRowClean
    // uses the button's id to find its row.
    if (auto* pButton = dynamic_cast<CControlBaseFont*>(NewCellControl(pTree, L"textbtn", L"qingli", L"580, 0, 630, 24")))
    {
        pButton->SetTitle(L"清理");
        pButton->SetSubShow(FALSE);
        pTree->AddNodeItemControl(nNode, 0, pButton);
    }
    pTree->SetNodeCheckBoxPosX(nNode, 30);
    pTree->SetNodeHoverColorPosX(nNode, 25);
    pTree->SetNodeHoverColorWidth(nNode, 695);
    // The row's tick follows the session's selection for the item; the header's totals are redrawn
    // next.
    pTree->SetNodeCheck(nNode, result.bSelected ? 1 : 0);
    pTree->LayoutRows();
    UpdateCategoryHeader(result.nCategoryId);
}

int CDuiHandlerDiannaoqingliyijianshaomiao::ItemRow(int nItemId) const
{
    CDuiTreeCtrlMorvel* pTree = Tree();
    const CString strName = Decimal(nItemId);
    for (int nRow = 0; pTree && nRow < pTree->GetNodeCount(); ++nRow)
    {
        int nNode = pTree->GetNodeIdByRow(nRow);
        const TreeNodeRecord* pNode = pTree->GetNode(nNode);
        // Level 1 and below only, so a header with the same number is passed over; the first match
        // in row order wins.
        if (pNode && pTree->GetNodeLevel(nNode) >= 1 && pNode->strName == strName)
            return nNode;
    }
    return 0;
}

void CDuiHandlerDiannaoqingliyijianshaomiao::ShowItemSummary(int nItemId)
{
    CDuiTreeCtrlMorvel* pTree = Tree();
    // Nothing is drawn for an item with no shown result or no row, or whose summary is not a text
    // control.
    const CleanScanResult* pResult = m_session.FindShownResult(nItemId);
    TreeItemRecord* pCell = pTree && pResult ? pTree->GetNodeItem(ItemRow(nItemId), 0) : nullptr;
    auto* pSummary = pCell && pCell->vecControl.size() > kItemSummary
                         ? dynamic_cast<CDuiText*>(pCell->vecControl[kItemSummary])
                         : nullptr;
    if (!pSummary)
        return;
    // This summary adds the count of files left in use, unlike the one drawn when the row was
    // added.
    CleanMarkedText text = CCleanTexts::ItemSummary(m_session.ItemName(nItemId), pResult->nFiles, pResult->nBytes,
                                                    m_session.FilesInUse(nItemId));
    pSummary->SetMarkText(text.strText, text.strMark, kRed, 0);
    pTree->RepaintViaParent(TRUE);
}

void CDuiHandlerDiannaoqingliyijianshaomiao::UpdateCategoryHeader(int nCategoryId)
{
    CDuiTreeCtrlMorvel* pTree = Tree();
    const CategoryStats* pStats = m_session.FindStats(nCategoryId);
    if (!pTree || !pStats)
        return;
    // The header is found by its category name; it must hold at least the title and the summary.
    TreeItemRecord* pCell = pTree->GetNodeItem(pTree->FindNodeByName(Decimal(nCategoryId)), 0);
    if (!pCell || pCell->vecControl.size() < 2)
        return;
    if (auto* pSummary = dynamic_cast<CDuiText*>(pCell->vecControl[1]))
    {
        // Totals come from the session's stats: files, size and the selected size.
        CleanMarkedText text = CCleanTexts::CategorySummary(pStats->nFiles, pStats->dSizeKb, pStats->dSelectedKb);
        pSummary->SetMarkText(text.strText, text.strMark, kRed, 0);
    }
}

void CDuiHandlerDiannaoqingliyijianshaomiao::RefreshRowControls()
{
    CDuiTreeCtrlMorvel* pTree = Tree();
    if (!pTree)
        return;
    const bool bScanning = m_session.GetState() == CCleanSession::kScanning;
    for (int nRow = 0; nRow < pTree->GetNodeCount(); ++nRow)
    {
        int nNode = pTree->GetNodeIdByRow(nRow);
        const TreeNodeRecord* pNode = pTree->GetNode(nNode);
        TreeItemRecord* pCell = pTree->GetNodeItem(nNode, 0);
        if (!pNode || !pCell)
            continue;
        std::vector<CControlBase*>& vecControls = pCell->vecControl;
        // Starting at kItemDoneText hides the done text and the clean button on every row while
        // leaving header titles and summaries, at indices 0 and 1, visible.
        for (size_t i = kItemDoneText; i < vecControls.size(); ++i)
            vecControls[i]->SetSubShow(FALSE);
        // During a scan, on headers and on rows with fewer than four controls, nothing more is
        // shown.
        if (bScanning || pTree->GetNodeLevel(nNode) < 1 || vecControls.size() <= kItemCleanButton)
            continue;
        // A handled row shows the icon and the done text; any other shows its clean button.
        if (pNode->nHandled == 1)
        {
            vecControls[kItemDeleteIcon]->SetSubShow(TRUE);
            vecControls[kItemDoneText]->SetSubShow(TRUE);
        }
        else
        {
            vecControls[kItemCleanButton]->SetSubShow(TRUE);
        }
    }
    pTree->RepaintViaParent(TRUE);
}

// ---- status ---------------------------------------------------------------------------------------

void CDuiHandlerDiannaoqingliyijianshaomiao::SetTextWithColor(const wchar_t* pszName, const CString& strText,
                                                              UINT32 argb) const
{
    CControlBase* pControl = FindDlgControl(pszName);
    if (auto* pText = dynamic_cast<CDuiText*>(pControl))
    {
        // The text control takes the new colour directly; a repaint is asked for only when the
        // text stays the same but the colour changed.
        bool bColourChanged = pText->m_clrText != argb;
        pText->m_clrText = argb;
        if (pText->GetTitle() != strText)
            pText->SetTitle(strText);
        else if (bColourChanged)
            pText->RepaintViaParent(TRUE);
    }
    else if (auto* pFont = dynamic_cast<CControlBaseFont*>(pControl))
    {
        // A plain font control gets the text only; the colour is not applied.
        pFont->SetTitle(strText);
    }
}

void CDuiHandlerDiannaoqingliyijianshaomiao::UpdateStatusTexts()
{
    CleanStatusFigures figures = m_session.StatusFigures();
    // The tip is always drawn black here, so the red warning from OnCleanNow lasts only until the
    // next update.
    SetTextWithColor(kTip, CCleanTexts::StatusTip(figures), kBlack);
    auto* pResult = dynamic_cast<CControlBaseFont*>(FindDlgControl(kResult));
    CString strResult = CCleanTexts::StatusResult(figures);
    // The result text is replaced only when it differs.
    if (pResult && pResult->GetTitle() != strResult)
        pResult->SetTitle(strResult);
}

void CDuiHandlerDiannaoqingliyijianshaomiao::ShowControl(const wchar_t* pszName, BOOL bShow) const
{
    CControlBase* pControl = FindDlgControl(pszName);
    // Visibility is set only when it changes.
    if (pControl && pControl->GetVisible() != bShow)
        pControl->SetVisible(bShow);
}

void CDuiHandlerDiannaoqingliyijianshaomiao::UpdateButtons()
{
    const CCleanSession::State state = m_session.GetState();
    // Each button belongs to one state; during kCleaning none of the four is visible.
    ShowControl(kCancelScan, state == CCleanSession::kScanning);
    ShowControl(kRescanText, state == CCleanSession::kScanned);
    ShowControl(kCleanNow, state == CCleanSession::kScanned);
    ShowControl(kRescan, state == CCleanSession::kCleaned);
}

void CDuiHandlerDiannaoqingliyijianshaomiao::UpdateProgressBar()
{
    // The bar takes its value from the session; a missing or differently typed control is skipped.
    if (auto* pBar = dynamic_cast<CDuiProgressMorvel*>(FindDlgControl(kProgress)))
        pBar->SetProgress(m_session.ProgressValue());
}

void CDuiHandlerDiannaoqingliyijianshaomiao::ShowProgress()
{
    // The bar, the texts, then the buttons, all from the same session state.
    UpdateProgressBar();
    UpdateStatusTexts();
    UpdateButtons();
}
