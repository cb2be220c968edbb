/*
 * Runs the system-repair page. A scan worker and a fix worker post steps back as worker requests,
 * each tagged with its run number. From these steps the page updates the grid rows, status texts,
 * buttons and progress bar. The page state (scanning, scan stopped, scanned, repairing, repaired)
 * decides what each button does. Every start first stops both workers, and a worker that does not
 * stop within its bound waits in m_vecRetired until it ends. The rows are rebuilt only when the
 * item snapshot or the row count changes, and otherwise reset in place. The row buttons call the
 * back-end and change their row only when the call works.
 */
#include "face/source/DuiHandlerXitongxiufu.h"

#include <algorithm>
#include <initializer_list>

#include "shell/RepairSettings.h"
#include "face/source/HomePageProtectionOpener.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "framework/controls/DuiText.h"
#include "interfaces/OxLog.h"
#include "pagecontrols/DuiGridCtrlMorvel.h"
#include "pagecontrols/DuiProgressMorvel.h"

namespace {

const CDuiPageHandler::PageTraits kTraits = {L"CDuiHandlerXitongxiufu",
                                             CDuiHandlerXitongxiufu::kModule,
                                             CDuiHandlerXitongxiufu::kSource,
                                             CDuiPageHandler::DispatchForm::B,
                                             1,
                                             L"QQnumber_xitongxiufu",
                                             nullptr};

const wchar_t kProgressBar[] = L"XitongxiufuPgr";
const wchar_t kCheckTip[] = L"XitongxiufuCheckTip";
const wchar_t kCheckResult[] = L"XitongxiufuCheckResult";

// A null lParam gives a null block. Nothing here frees the block.
const WorkerMessageBlock* BlockOf(LPARAM lParam) { return reinterpret_cast<const WorkerMessageBlock*>(lParam); }

template <class Step>
const Step* PayloadOf(LPARAM lParam)
{
    const WorkerMessageBlock* pBlock = BlockOf(lParam);
    // A null block gives a null payload, which the step handlers count in m_nDropped.
    return pBlock ? static_cast<const Step*>(pBlock->payload) : nullptr;
}

}  // namespace

CDuiHandlerXitongxiufu::CDuiHandlerXitongxiufu() : CDuiPageHandler(kTraits, nullptr) {}

CDuiHandlerXitongxiufu::CDuiHandlerXitongxiufu(CDlgBase* pDlg) : CDuiPageHandler(kTraits, pDlg) {}

CDuiHandlerXitongxiufu::~CDuiHandlerXitongxiufu()
{
    // Both workers are stopped while the page's grid, items and back-end are still members of a
    // live object.
    StopThreads();
    m_vecRetired.clear();
}

const CDuiPageHandler::RouteTable& CDuiHandlerXitongxiufu::Routes() const
{
    using Page = CDuiHandlerXitongxiufu;
    // Built on the first call and shared by every instance. Three worker codes come first, then
    // the buttons by control name.
    static const Route kRoutes[] = {
        OnWorker(kRequestSysRepairScan, &Page::OnStartScan),
        OnWorker(kRequestSysRepairScanStep, &Page::OnScanStep),
        OnWorker(kRequestSysRepairFixStep, &Page::OnRepairStep),
        On(L"QQ", MSG_MOUSE_MOVE, &Page::OnQQHover),
        On(L"QQ", MSG_MOUSE_LEAVE, &Page::OnQQLeave),
        On(L"btnkaijijiashu", MSG_BUTTON_UP, &Page::OnGoBootSpeedup),
        On(L"btnzhuyefanghu", MSG_BUTTON_UP, &Page::OpenHomePageProtection),
        On(L"btnruanjianguanjia", MSG_BUTTON_UP, &Page::LaunchSoftwareManager),
        On(L"XitongxiufuTingzhi", MSG_BUTTON_UP, &Page::OnStop),
        On(L"XitongxiufuZanbuxiufu", MSG_BUTTON_UP, &Page::OnPostpone),
        On(L"XitongxiufuLijixiufu", MSG_BUTTON_UP, &Page::StartRepair),
        On(L"XitongxiufuChongxinshaomiao", MSG_BUTTON_UP, &Page::OnRescan),
        On(L"XitongxiufuQuxiao", MSG_BUTTON_UP, &Page::OnCancelRepair),
        On(L"XitongxiufuJixuxiufu", MSG_BUTTON_UP, &Page::OnContinue),
        On(L"zhijieshanchu", MSG_BUTTON_UP, &Page::OnDeleteDirectly),
        On(L"xinren", MSG_BUTTON_UP, &Page::OnTrust),
        On(L"quxiaoxinren", MSG_BUTTON_UP, &Page::OnUntrust),
        On(kGridName, MSG_BUTTON_UP, &Page::OnGridClick),
        On(L"XitongxiufuFankui", MSG_BUTTON_UP, &Page::OpenFeedback),
        On(L"XitongxiufuZuixiaohua", MSG_BUTTON_UP, &Page::OnMinimize),
        On(L"zhuyefanghu", MSG_BUTTON_UP, &Page::OnHomePageProtect),
        On(L"XitongxiufuGuanbi", MSG_BUTTON_UP, &Page::OnClose),
        On(L"QQ", MSG_BUTTON_UP, &Page::OpenSupportChat),
    };
    static const RouteTable table(kRoutes);
    return table;
}

void CDuiHandlerXitongxiufu::OnInit()
{
    OpenOperationLog();
    // This page logs the real source line through __LINE__.
    Info(kModule, "[%s(%d)] 系统修复界面初始化", kSource, __LINE__);
    ShowSupportQQ();
    // Settings given through m_bSettingsSet are kept. Otherwise the application's system-repair
    // settings are read at init.
    if (!m_bSettingsSet)
        m_settings = AppSysRepairSettings();
}

void CDuiHandlerXitongxiufu::SetPauses(DWORD dwScanMs, DWORD dwFixMs)
{
    // Only jobs built after this call see the new pauses, because each job copies them when it is
    // made.
    m_dwScanPauseMs = dwScanMs;
    m_dwFixPauseMs = dwFixMs;
}

// ---- lookups ----------------------------------------------------------------------------------------------

CDuiGridCtrlMorvel* CDuiHandlerXitongxiufu::Grid() const
{
    // The class tag is checked before the static_cast. A control of another class under the grid's
    // name gives null.
    CControlBase* pControl = FindDlgControl(kGridName);
    return pControl && pControl->IsClass(CDuiGridCtrlMorvel::kClassTag) ? static_cast<CDuiGridCtrlMorvel*>(pControl)
                                                                        : nullptr;
}

const SysRepairItemList& CDuiHandlerXitongxiufu::GetItems() const
{
    // A page with no snapshot reads as an empty list, so counts and lookups need no null check.
    static const SysRepairItemList s_empty;
    return m_items ? *m_items : s_empty;
}

int CDuiHandlerXitongxiufu::ItemCount() const { return static_cast<int>(GetItems().size()); }

const SysRepairItem* CDuiHandlerXitongxiufu::ItemAt(int nRow) const
{
    const SysRepairItemList& items = GetItems();
    // Any index out of range, including the -1 from FindRowOfControl, gives null.
    return nRow >= 0 && nRow < static_cast<int>(items.size()) ? &items[static_cast<size_t>(nRow)] : nullptr;
}

std::vector<CControlBase*> CDuiHandlerXitongxiufu::RowControls(CDuiGridCtrlMorvel* pGrid, int nRow)
{
    if (!pGrid)
        return {};
    GridRowRecord* pRow = pGrid->GetRow(nRow);
    // A row with fewer cells than the action column has no action controls. The list is returned
    // as a copy of the cell's vector.
    if (!pRow || pRow->items.size() <= CSysRepairRowModel::kActionColumn)
        return {};
    return pRow->items[CSysRepairRowModel::kActionColumn].controls;
}

int CDuiHandlerXitongxiufu::FindRowOfControl(UINT uID) const
{
    CDuiGridCtrlMorvel* pGrid = Grid();
    // ID 0 never matches, and neither does a page without a grid.
    if (!pGrid || uID == 0)
        return -1;
    // A linear search through every row's action controls. The first row holding the ID wins.
    for (int nRow = 0; nRow < pGrid->GetRowCount(); ++nRow)
    {
        for (CControlBase* pControl : RowControls(pGrid, nRow))
        {
            if (pControl && pControl->GetID() == uID)
                return nRow;
        }
    }
    return -1;
}

void CDuiHandlerXitongxiufu::RepaintGrid() const
{
    if (CDuiGridCtrlMorvel* pGrid = Grid())
        pGrid->RepaintViaParent(TRUE);
}

void CDuiHandlerXitongxiufu::LogRowFailure(const char* pszWhat, const SysRepairItem& item) const
{
    CString strName = CSysRepairRowModel::DisplayName(item);
    Info(kModule, "[%s(%d)] %s,%S", kSource, __LINE__, pszWhat, strName.GetString());
}

// ---- rows -------------------------------------------------------------------------------------------------

void CDuiHandlerXitongxiufu::AddRepairRow()
{
    CDuiGridCtrlMorvel* pGrid = Grid();
    if (!pGrid)
        return;
    // During a run each rebuilt row keeps the repair mark its place had.
    std::vector<INT_PTR> vecMarks;
    // Marks are saved by row index. Row 2's mark goes onto whatever row 2 becomes after the
    // rebuild. Outside a run, rebuilt rows keep whatever user data the grid gives new rows.
    if (m_nPageState == kPageRepairing || m_nPageState == kPageRepaired)
    {
        for (int nRow = 0; nRow < pGrid->GetRowCount(); ++nRow)
            vecMarks.push_back(pGrid->GetRow(nRow)->userData);
    }
    pGrid->ClearRows();
    DuiSystem* pSystem = DuiSystem::Instance();
    HWND hHost = m_pDlg ? m_pDlg->GetSafeHwnd() : nullptr;
    const SysRepairItemList& items = GetItems();
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
    {
        const SysRepairItem& item = items[static_cast<size_t>(i)];
        CString strId;
        // The row's text ID is the item index, for example "3" for the fourth item.
        strId.Format(L"%d", i);
        int nRow = pGrid->InsertRow(pGrid->GetRowCount(), strId, -1, 0, CString(), -1, CString(), -1, 0);
        // A failed insert ends the build early. Because the row count then differs from ItemCount,
        // the next RebuildRows builds everything again.
        if (nRow < 0)
            break;
        // Empty names and categories are only logged, and the row is still filled.
        if (!item.name[0])
            Info(kModule, "[%s(%d)] Name:%d 为空", kSource, __LINE__, i);
        if (!item.category[0])
            Info(kModule, "[%s(%d)] Class:%d 为空", kSource, __LINE__, i);
        pGrid->SetRowItem(nRow, 0, CSysRepairRowModel::DisplayName(item), CString(), FALSE, -1, 0, CString());
        // wcsnlen caps the category at kRepairTextChars, so a field without a terminator is still
        // read within its bounds.
        pGrid->SetRowItem(nRow, 1, CString(item.category, static_cast<int>(wcsnlen(item.category, kRepairTextChars))),
                          CString(), FALSE, -1, 0, CString());
        pGrid->SetRowItem(nRow, 2, CSysRepairRowModel::AdviceText(item.advice), CString(), FALSE, -1, 0, CString());
        pGrid->SetRowUserState(nRow, CSysRepairRowModel::InitialUserState(item));
        // Only rows that existed before the rebuild get a saved mark back.
        if (nRow < static_cast<int>(vecMarks.size()))
            pGrid->SetRowUserData(nRow, static_cast<int>(vecMarks[static_cast<size_t>(nRow)]));
        for (const SysRepairCellSpec& spec : CSysRepairRowModel::CellControls(item))
        {
            CControlBase* pControl = pSystem->CreateControlFromTag(spec.pszTag, hHost, nullptr);
            // Tags the system cannot create are skipped, and the row gets fewer action controls.
            if (!pControl)
                continue;
            pControl->SetAttribute(L"name", spec.pszName, FALSE);
            pControl->SetAttribute(L"pos", spec.pszPos, FALSE);
            if (auto* pFont = dynamic_cast<CControlBaseFont*>(pControl))
                pFont->SetTitle(spec.strTitle);
            if (spec.pszImage)
                pControl->SetAttribute(L"image", spec.pszImage, FALSE);
            if (spec.pszColor)
                pControl->SetAttribute(L"crtext", spec.pszColor, FALSE);
            // New controls start hidden and unresponsive. ShowRowControls turns on the ones that
            // the row's state allows.
            pControl->SetSubShow(FALSE);
            pControl->SetAttribute(L"response", spec.bResponse ? L"1" : L"0", FALSE);
            // A control the grid refuses is deleted here. A control it accepts stays in the row's
            // action cell.
            if (!pGrid->AddRowItemControl(nRow, CSysRepairRowModel::kActionColumn, pControl))
                delete pControl;
        }
    }
    // Records which snapshot these rows came from, for RebuildRows to compare.
    m_pBuiltFrom = m_items.get();
    ++m_nRebuilds;
    RepaintGrid();
}

void CDuiHandlerXitongxiufu::ShowItems(SysRepairItemSnapshot items)
{
    m_items = std::move(items);
    RebuildRows();
    UpdateStatusTexts();
    UpdateButtons();
}

void CDuiHandlerXitongxiufu::ResetRowsAsRebuilt()
{
    CDuiGridCtrlMorvel* pGrid = Grid();
    if (!pGrid)
        return;
    // Most steps find the rows as built already: only what differs is touched.
    BOOL bChanged = FALSE;
    for (int nRow = 0; nRow < pGrid->GetRowCount(); ++nRow)
    {
        GridRowRecord* pRow = pGrid->GetRow(nRow);
        const SysRepairItem* pItem = ItemAt(nRow);
        // A grid row with no matching item keeps its current user state.
        int nState = pItem ? CSysRepairRowModel::InitialUserState(*pItem) : pRow->userState;
        // Check -1 here is the value that StartRepair also writes while a run owns the rows.
        if (pRow->check != -1 || pRow->userState != nState)
        {
            pRow->check = -1;
            pRow->userState = nState;
            bChanged = TRUE;
        }
        for (CControlBase* pControl : RowControls(pGrid, nRow))
            bChanged = SetControlShown(pControl, FALSE) || bChanged;
    }
    if (bChanged)
        RepaintGrid();
}

void CDuiHandlerXitongxiufu::RebuildRows()
{
    CDuiGridCtrlMorvel* pGrid = Grid();
    if (!pGrid)
        return;
    // Same snapshot and same row count mean reset in place. For example, a step with the same
    // snapshot of 5 items on 5 rows only resets. Anything else rebuilds.
    if (m_pBuiltFrom == m_items.get() && pGrid->GetRowCount() == ItemCount())
        ResetRowsAsRebuilt();
    else
        AddRepairRow();
}

BOOL CDuiHandlerXitongxiufu::SetControlShown(CControlBase* pControl, BOOL bShown) const
{
    if (!pControl)
        return FALSE;
    BOOL bChanged = FALSE;
    // Compared as booleans, so TRUE and any other non-zero value agree.
    if ((pControl->GetSubShow() != FALSE) != (bShown != FALSE))
    {
        pControl->SetSubShow(bShown);
        bChanged = TRUE;
    }
    if ((pControl->GetResponse() != FALSE) != (bShown != FALSE))
    {
        pControl->SetAttribute(L"response", bShown ? L"1" : L"0", FALSE);
        bChanged = TRUE;
    }
    return bChanged;
}

void CDuiHandlerXitongxiufu::ShowRowControls(int nRow, BOOL bShown) { ShowRowControls(Grid(), nRow, bShown); }

void CDuiHandlerXitongxiufu::ShowRowControls(CDuiGridCtrlMorvel* pGrid, int nRow, BOOL bShown)
{
    std::vector<CControlBase*> vecControls = RowControls(pGrid, nRow);
    if (vecControls.empty())
        return;
    std::vector<int> vecShown;
    const SysRepairItem* pItem = ItemAt(nRow);
    // With bShown FALSE, or with no item for the row, vecShown stays empty and every control of
    // the row is hidden.
    if (bShown && pItem)
        vecShown = CSysRepairRowModel::ShownControls(*pItem, pGrid->GetRow(nRow)->userState);
    // A note shows only on a non-home-page row whose note control already has text.
    const bool bNote = bShown && pItem && !CSysRepairRowModel::IsHomePage(*pItem) && !RowNote(pGrid, nRow).IsEmpty();
    if (bNote)
    {
        // The note takes the trust button's place.
        vecShown.erase(std::remove(vecShown.begin(), vecShown.end(), 1), vecShown.end());
        vecShown.push_back(CSysRepairRowModel::kNoteControl);
    }
    for (int i = 0; i < static_cast<int>(vecControls.size()); ++i)
    {
        // Each control is shown exactly when its index is in vecShown.
        bool bShow = std::find(vecShown.begin(), vecShown.end(), i) != vecShown.end();
        SetControlShown(vecControls[static_cast<size_t>(i)], bShow);
    }
}

CString CDuiHandlerXitongxiufu::RowNote(CDuiGridCtrlMorvel* pGrid, int nRow)
{
    std::vector<CControlBase*> vecControls = RowControls(pGrid, nRow);
    // A row with too few controls has no note and reads as empty.
    if (vecControls.size() <= static_cast<size_t>(CSysRepairRowModel::kNoteControl))
        return CString();
    auto* pNote = dynamic_cast<CControlBaseFont*>(vecControls[CSysRepairRowModel::kNoteControl]);
    return pNote ? pNote->GetTitle() : CString();
}

void CDuiHandlerXitongxiufu::SetRowNote(CDuiGridCtrlMorvel* pGrid, int nRow, const CString& strNote) const
{
    std::vector<CControlBase*> vecControls = RowControls(pGrid, nRow);
    const SysRepairItem* pItem = ItemAt(nRow);
    // Home-page rows never carry a note, in line with the bNote check in ShowRowControls.
    if (!pItem || CSysRepairRowModel::IsHomePage(*pItem) ||
        vecControls.size() <= static_cast<size_t>(CSysRepairRowModel::kNoteControl))
        return;
    auto* pNote = dynamic_cast<CControlBaseFont*>(vecControls[CSysRepairRowModel::kNoteControl]);
    // Set only when it differs, so clearing an empty note changes nothing.
    if (pNote && pNote->GetTitle() != strNote)
        pNote->SetTitle(strNote);
}

void CDuiHandlerXitongxiufu::ResetRowChecks()
{
    CDuiGridCtrlMorvel* pGrid = Grid();
    if (!pGrid)
        return;
    // Only rows that have an item are reset. Extra grid rows are left as they are.
    const int nRows = std::min(pGrid->GetRowCount(), ItemCount());
    for (int nRow = 0; nRow < nRows; ++nRow)
    {
        const SysRepairItem& item = *ItemAt(nRow);
        // The check comes from the item's advice, and some advice also puts the row back to
        // pending.
        pGrid->SetRowCheck(nRow, CSysRepairRowModel::ResetCheck(item.advice));
        if (CSysRepairRowModel::ResetMakesPending(item.advice))
            pGrid->SetRowUserState(nRow, kRowPending);
    }
    RepaintGrid();
}

// ---- texts, buttons, progress -----------------------------------------------------------------------------

void CDuiHandlerXitongxiufu::UpdateStatusTexts()
{
    SysRepairStatusInput in;
    in.nPageState = m_nPageState;
    in.nCategory = m_nCategory;
    in.nItemCount = ItemCount();
    in.nProcessed = m_nProcessed;
    in.nSucceeded = m_nSucceeded;
    // The item at index m_nProcessed is the next one after those processed. Once all are processed
    // there is none, and the name stays empty.
    if (const SysRepairItem* pNext = ItemAt(m_nProcessed))
        in.strNextName = CSysRepairRowModel::DisplayName(*pNext);
    const struct
    {
        const wchar_t* pszName;
        CString strText;
    } texts[] = {{kCheckTip, CSysRepairStatusText::CheckTip(in)}, {kCheckResult, CSysRepairStatusText::CheckResult(in)}};
    for (const auto& text : texts)
    {
        auto* pText = dynamic_cast<CControlBaseFont*>(FindDlgControl(text.pszName));
        // A missing control is skipped, and an unchanged text is not set again.
        if (pText && pText->GetTitle() != text.strText)
            pText->SetTitle(text.strText);
    }
}

void CDuiHandlerXitongxiufu::UpdateButtons()
{
    // At most one state button shows: the one named for this state. A null name hides them all.
    const wchar_t* pszShown = CSysRepairStatusText::StateButton(m_nPageState);
    for (const wchar_t* pszButton : CSysRepairStatusText::kStateButtons)
    {
        CControlBase* pButton = FindDlgControl(pszButton);
        if (!pButton)
            continue;
        BOOL bShow = pszShown && wcscmp(pszShown, pszButton) == 0;
        // Visibility is compared as booleans, so only a real change calls SetVisible.
        if ((pButton->GetVisible() != FALSE) != (bShow != FALSE))
            pButton->SetVisible(bShow);
    }
}

void CDuiHandlerXitongxiufu::UpdateProgressBar()
{
    auto* pBar = dynamic_cast<CDuiProgressMorvel*>(FindDlgControl(kProgressBar));
    if (!pBar)
        return;
    int nProgress = 0;
    // Progress shows only while scanning or repairing. Every other state shows 0.
    if (m_nPageState == kPageScanning)
        nProgress = m_nScanProgress;
    else if (m_nPageState == kPageRepairing)
        nProgress = m_nRepairProgress;
    if (pBar->GetProgress() != nProgress)
        pBar->SetProgress(nProgress);
}

// ---- threads ----------------------------------------------------------------------------------------------

CSysRepairWorker* CDuiHandlerXitongxiufu::CurrentWorker(const std::unique_ptr<CSysRepairWorker>& pWorker,
                                                        UINT nRunNumber) const
{
    // A step counts only for a worker that exists, has not been asked to stop, is not marked
    // finished and carries this run number. Steps from a stopped or earlier run get null.
    if (!pWorker || pWorker->IsStopRequested() || pWorker->IsFinished() || pWorker->GetRunNumber() != nRunNumber)
        return nullptr;
    return pWorker.get();
}

// IsFinished reflects the page's own MarkFinished, not whether the thread has ended.
// RunningThreads asks HasEnded for that.
BOOL CDuiHandlerXitongxiufu::IsScanRunning() const { return m_pScan && !m_pScan->IsFinished(); }

BOOL CDuiHandlerXitongxiufu::IsRepairRunning() const { return m_pFix && !m_pFix->IsFinished(); }

int CDuiHandlerXitongxiufu::RunningThreads() const
{
    int nRunning = 0;
    // Counts the current workers and the retired ones whose threads have not ended.
    for (const CSysRepairWorker* pWorker : {m_pScan.get(), m_pFix.get()})
        nRunning += pWorker && !pWorker->HasEnded() ? 1 : 0;
    for (const std::unique_ptr<CSysRepairWorker>& pWorker : m_vecRetired)
        nRunning += pWorker->HasEnded() ? 0 : 1;
    return nRunning;
}

void CDuiHandlerXitongxiufu::StopWorker(std::unique_ptr<CSysRepairWorker>& pWorker)
{
    if (!pWorker)
        return;
    // Stop waits up to kStopBoundMs. A worker that is still running then moves to m_vecRetired
    // instead of being destroyed.
    if (!pWorker->Stop(CSysRepairWorker::kStopBoundMs))
    {
        Info(kModule, "[%s(%d)] 线程未在%u毫秒内结束，等待其自行结束", kSource, __LINE__,
             static_cast<unsigned>(CSysRepairWorker::kStopBoundMs));
        m_vecRetired.push_back(std::move(pWorker));
    }
    // After the move, pWorker is already null. Either way the slot is empty when this returns.
    pWorker.reset();
}

void CDuiHandlerXitongxiufu::StopThreads()
{
    StopWorker(m_pScan);
    StopWorker(m_pFix);
    // Then frees the retired workers that have ended by now, whether from this call or from
    // earlier ones.
    ReapRetired();
}

void CDuiHandlerXitongxiufu::ReapRetired()
{
    m_vecRetired.erase(std::remove_if(m_vecRetired.begin(), m_vecRetired.end(),
                                      [](const std::unique_ptr<CSysRepairWorker>& p) { return p->HasEnded(); }),
                       m_vecRetired.end());
}

BOOL CDuiHandlerXitongxiufu::StartScanThread()
{
    // Any current worker stops first, so at most one of scan and fix is current at a time.
    StopThreads();
    auto pJob = std::make_unique<CSysRepairWorker::Job>();
    pJob->kind = CSysRepairWorker::Kind::Scan;
    // Each job gets a fresh run number, so steps still queued from earlier runs fail the
    // CurrentWorker check.
    pJob->nRunNumber = m_nNextRunNumber++;
    pJob->target = WorkerTarget(kPagePanel);
    pJob->backend = m_backend;
    // The job carries its own copy of the settings and back-end as they are now.
    pJob->settings = m_settings;
    pJob->dwPauseMs = m_dwScanPauseMs;
    pJob->pszLogModule = kModule;
    pJob->pszLogSource = kSource;
    auto pWorker = std::make_unique<CSysRepairWorker>();
    // On a failed start, m_pScan stays empty after StopThreads, and the caller puts its page state
    // back.
    if (!pWorker->Start(std::move(pJob)))
    {
        Info(kModule, "[%s(%d)] 扫描线程启动失败", kSource, __LINE__);
        return FALSE;
    }
    m_pScan = std::move(pWorker);
    return TRUE;
}

BOOL CDuiHandlerXitongxiufu::StartFixThread(std::vector<int> marks)
{
    StopThreads();
    auto pJob = std::make_unique<CSysRepairWorker::Job>();
    pJob->kind = CSysRepairWorker::Kind::Fix;
    pJob->nRunNumber = m_nNextRunNumber++;
    pJob->target = WorkerTarget(kPagePanel);
    pJob->backend = m_backend;
    // The fix job gets the snapshot the rows were built from, with one mark per row in the same
    // order.
    pJob->items = m_items;
    pJob->marks = std::move(marks);
    pJob->dwPauseMs = m_dwFixPauseMs;
    pJob->pszLogModule = kModule;
    pJob->pszLogSource = kSource;
    auto pWorker = std::make_unique<CSysRepairWorker>();
    if (!pWorker->Start(std::move(pJob)))
    {
        Info(kModule, "[%s(%d)] 修复线程启动失败", kSource, __LINE__);
        return FALSE;
    }
    m_pFix = std::move(pWorker);
    return TRUE;
}

// ---- worker requests --------------------------------------------------------------------------------------

LRESULT CDuiHandlerXitongxiufu::OnStartScan(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // Taken only in the scanning state with no worker running, so a repeated request does nothing.
    if (m_nPageState != kPageScanning || IsScanRunning() || IsRepairRunning())
        return 1;
    StartScanThread();
    // The rows are built from the current list, which may still be empty before the first step
    // arrives.
    AddRepairRow();
    return 1;
}

LRESULT CDuiHandlerXitongxiufu::OnScanStep(UINT, const CString&, UINT, WPARAM, LPARAM lParam)
{
    const auto* pStep = PayloadOf<SysRepairScanStep>(lParam);
    // A step without a payload, or from a worker that is no longer current, only counts as
    // dropped.
    if (!pStep || !CurrentWorker(m_pScan, pStep->nRunNumber))
    {
        ++m_nDropped;
        return 1;
    }
    // The step's snapshot replaces the page's. The next RebuildRows then sees a new pointer and
    // builds the rows again.
    m_items = pStep->items;
    m_nCategory = pStep->nCategory;
    m_nScanProgress = pStep->nProgress;
    if (pStep->bLast)
    {
        m_nScanProgress = 0;
        m_nPageState = kPageScanned;
        // Once marked finished, later steps from this run are dropped and IsScanRunning turns
        // false.
        m_pScan->MarkFinished();
        Info(kModule, "[%s(%d)] 扫描完成，共发现%d个可选修复项目", kSource, __LINE__, ItemCount());
    }
    UpdateProgressBar();
    // Steps without bRebuild update only the progress bar.
    if (pStep->bRebuild)
    {
        RebuildRows();
        UpdateStatusTexts();
        UpdateButtons();
    }
    if (pStep->bLast)
    {
        CDuiGridCtrlMorvel* pGrid = Grid();
        // The last step turns on each row's controls and then gives the rows their starting
        // checks.
        for (int nRow = 0; nRow < ItemCount(); ++nRow)
            ShowRowControls(pGrid, nRow, TRUE);
        ResetRowChecks();
    }
    if (m_fnStepObserver)
        m_fnStepObserver(kRequestSysRepairScanStep);
    return 1;
}

LRESULT CDuiHandlerXitongxiufu::OnRepairStep(UINT, const CString&, UINT, WPARAM, LPARAM lParam)
{
    const auto* pStep = PayloadOf<SysRepairFixStep>(lParam);
    if (!pStep || !CurrentWorker(m_pFix, pStep->nRunNumber))
    {
        ++m_nDropped;
        return 1;
    }
    m_nRepairProgress = pStep->nProgress;
    m_nProcessed = pStep->nProcessed;
    m_nSucceeded = pStep->nSucceeded;
    // Results for row numbers outside the run's list are ignored.
    if (pStep->nRow >= 0 && pStep->nRow < static_cast<int>(m_vecRunResults.size()))
        m_vecRunResults[static_cast<size_t>(pStep->nRow)] = pStep->nResult;
    // The run ends at its last marked row and still visits the rows after it.
    const BOOL bJustFinished = pStep->bFinished && m_nPageState != kPageRepaired;
    if (pStep->bFinished)
        m_nPageState = kPageRepaired;
    // A negative row, or the last row (for example row 4 of 5 results), marks the worker finished.
    // Any step after it is dropped.
    const BOOL bLastRow = pStep->nRow < 0 || pStep->nRow + 1 >= static_cast<int>(m_vecRunResults.size());
    if (bLastRow)
        m_pFix->MarkFinished();
    UpdateProgressBar();
    // Rebuilt on every step. In the repairing and repaired states the saved marks carry over to
    // the new rows.
    RebuildRows();
    UpdateStatusTexts();
    UpdateButtons();
    if (pStep->bFinished)
    {
        // Only finished steps put the run's results and the kept states back onto the rows.
        ShowRunOutcome(TRUE);
        auto* pResult = dynamic_cast<CControlBaseFont*>(FindDlgControl(kCheckResult));
        if (bJustFinished && pResult)
            Info(kModule, "[%s(%d)] %S", kSource, __LINE__, pResult->GetTitle().GetString());
    }
    if (m_fnStepObserver)
        m_fnStepObserver(kRequestSysRepairFixStep);
    return 1;
}

// ---- page buttons -----------------------------------------------------------------------------------------

LRESULT CDuiHandlerXitongxiufu::OnStop(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // Only a scan in progress can be stopped. The rows found so far stay.
    if (m_nPageState != kPageScanning)
        return 1;
    // Only the scan worker is stopped. The state change below makes OnStartScan ignore requests
    // until a rescan.
    StopWorker(m_pScan);
    m_nScanProgress = 0;
    m_nRepairProgress = 0;
    m_nPageState = kPageScanStopped;
    UpdateStatusTexts();
    UpdateButtons();
    UpdateProgressBar();
    return 1;
}

LRESULT CDuiHandlerXitongxiufu::OnPostpone(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // Only zeroes the progress values. The state, rows and bar are left as they are.
    m_nScanProgress = 0;
    m_nRepairProgress = 0;
    return 1;
}

LRESULT CDuiHandlerXitongxiufu::StartRepair(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // Repair starts only from a finished scan with no worker running.
    if (m_nPageState != kPageScanned || IsScanRunning() || IsRepairRunning())
        return 1;
    CDuiGridCtrlMorvel* pGrid = Grid();
    std::vector<int> marks;
    if (pGrid)
    {
        const int nRows = std::min(pGrid->GetRowCount(), ItemCount());
        m_vecPreRunStates.clear();
        for (int nRow = 0; nRow < nRows; ++nRow)
        {
            // The state each row had before the run, for ShowRunOutcome to put back on untouched
            // rows.
            m_vecPreRunStates.push_back(pGrid->GetRow(nRow)->userState);
            // The run answers for every row it is given again.
            SetRowNote(pGrid, nRow, CString());
            int nMark = pGrid->GetRowCheck(nRow);
            // The check moves into the row's userData, which AddRepairRow carries over and
            // ShowRunOutcome reads, with 1 meaning marked. The check itself is then cleared.
            pGrid->SetRowUserData(nRow, nMark);
            marks.push_back(nMark);
            pGrid->SetRowCheck(nRow, -1);
            // Row buttons are hidden and unresponsive while the run owns the rows.
            ShowRowControls(pGrid, nRow, FALSE);
        }
        RepaintGrid();
    }
    // One result per mark, all starting as not marked until the run reports them.
    m_vecRunResults.assign(marks.size(), SysRepairFixStep::kNotMarked);
    m_nScanProgress = 0;
    m_nRepairProgress = 0;
    m_nProcessed = 0;
    m_nSucceeded = 0;
    m_nPageState = kPageRepairing;
    if (!StartFixThread(std::move(marks)))
    {
        // When the worker cannot start, the page goes back to scanned, with controls and checks
        // restored.
        m_nPageState = kPageScanned;
        for (int nRow = 0; pGrid && nRow < pGrid->GetRowCount(); ++nRow)
            ShowRowControls(pGrid, nRow, TRUE);
        ResetRowChecks();
    }
    // The button goes at once: a second click finds the page in another state.
    UpdateStatusTexts();
    UpdateButtons();
    UpdateProgressBar();
    return 1;
}

LRESULT CDuiHandlerXitongxiufu::OnRescan(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // A rescan is taken only after a stopped scan.
    if (m_nPageState != kPageScanStopped || IsScanRunning() || IsRepairRunning())
        return 1;
    m_nScanProgress = 0;
    m_nRepairProgress = 0;
    m_nPageState = kPageScanning;
    // The category starts again from 0 for the new scan.
    m_nCategory = 0;
    if (!StartScanThread())
        m_nPageState = kPageScanStopped;
    UpdateStatusTexts();
    UpdateButtons();
    UpdateProgressBar();
    return 1;
}

LRESULT CDuiHandlerXitongxiufu::OnCancelRepair(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    if (m_nPageState != kPageRepairing)
        return 1;
    // The fix worker stops, and the rows reached so far keep the results that were already
    // reported.
    StopWorker(m_pFix);
    m_nScanProgress = 0;
    m_nRepairProgress = 0;
    m_nPageState = kPageScanned;
    UpdateStatusTexts();
    UpdateButtons();
    UpdateProgressBar();
    // With FALSE, the rows get their results and kept states, but the checks are not reset.
    ShowRunOutcome(FALSE);
    return 1;
}

// The rows of a run rebuilt as new ones: put back what really happened to each. Rows the run
// repaired are done, rows it failed say so, and rows it did not touch keep the done or trusted look
// they had before it (a row fixed or trusted on its own stays so).
void CDuiHandlerXitongxiufu::ShowRunOutcome(BOOL bFinished)
{
    CDuiGridCtrlMorvel* pGrid = Grid();
    if (!pGrid)
        return;
    const int nRows = std::min(pGrid->GetRowCount(), ItemCount());
    // Rows beyond the result list read as not marked.
    auto resultOf = [&](int nRow) {
        return nRow < static_cast<int>(m_vecRunResults.size()) ? m_vecRunResults[static_cast<size_t>(nRow)]
                                                               : SysRepairFixStep::kNotMarked;
    };
    // An unmarked row that was done or trusted before the run keeps that state. Every other row
    // gets 0, meaning nothing is kept.
    auto keptState = [&](int nRow) {
        const bool bMarked = pGrid->GetRow(nRow)->userData == 1;
        const int nBefore =
            nRow < static_cast<int>(m_vecPreRunStates.size()) ? m_vecPreRunStates[static_cast<size_t>(nRow)] : 0;
        return !bMarked && (nBefore == kRowDone || nBefore == kRowTrusted) ? nBefore : 0;
    };
    for (int nRow = 0; nRow < nRows; ++nRow)
    {
        const SysRepairItem& item = *ItemAt(nRow);
        const bool bMarked = pGrid->GetRow(nRow)->userData == 1;
        // A marked row the run repaired becomes done, but only when its advice says it can be
        // repaired.
        if (bMarked && resultOf(nRow) == 1 && CSysRepairRowModel::IsRepairable(item.advice))
            pGrid->SetRowUserState(nRow, kRowDone);
        // A marked row whose result is 0 shows the repair-failed note.
        if (bMarked && resultOf(nRow) == 0)
            SetRowNote(pGrid, nRow, CSysRepairRowModel::kRepairFailed);
        if (int nKept = keptState(nRow))
            pGrid->SetRowUserState(nRow, nKept);
        ShowRowControls(pGrid, nRow, TRUE);
    }
    // Rows beyond the item list have no item, so ShowRowControls hides all their controls.
    for (int nRow = nRows; nRow < pGrid->GetRowCount(); ++nRow)
        ShowRowControls(pGrid, nRow, TRUE);
    // A cancelled run stops here. The checks stay as they are.
    if (!bFinished)
    {
        RepaintGrid();
        return;
    }
    // ResetRowChecks can turn rows back to pending, so the kept states are applied again
    // afterwards, with their check cleared to 0.
    ResetRowChecks();
    for (int nRow = 0; nRow < nRows; ++nRow)
    {
        if (int nKept = keptState(nRow))
        {
            pGrid->SetRowUserState(nRow, nKept);
            pGrid->SetRowCheck(nRow, 0);
        }
    }
    RepaintGrid();
}

LRESULT CDuiHandlerXitongxiufu::OnContinue(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    if (m_nPageState != kPageRepaired)
        return 1;
    // The run may still be visiting its last rows: it ends before the grid and the list go.
    StopThreads();
    // The rows are cleared and m_pBuiltFrom is dropped, so the new scan's first rebuild starts
    // from nothing.
    if (CDuiGridCtrlMorvel* pGrid = Grid())
        pGrid->ClearRows();
    m_pBuiltFrom = nullptr;
    m_nScanProgress = 0;
    m_nRepairProgress = 0;
    // Goes straight to scanning. The new worker's steps refill the list.
    m_nPageState = kPageScanning;
    m_nCategory = 0;
    if (!StartScanThread())
        m_nPageState = kPageScanStopped;
    UpdateStatusTexts();
    UpdateButtons();
    UpdateProgressBar();
    return 1;
}

// Grid clicks themselves change nothing. Row buttons arrive through their own routes.
LRESULT CDuiHandlerXitongxiufu::OnGridClick(UINT, const CString&, UINT, WPARAM, LPARAM) { return 1; }

// ---- row buttons ------------------------------------------------------------------------------------------

// A row button acts on its own row: the back-end call first, and the row changes only when it worked.
// nCheck < 0 takes the untrusted item's own check state back.
LRESULT CDuiHandlerXitongxiufu::ApplyRowAction(UINT uID, BOOL (*pfnAction)(const SysRepairItem&),
                                               const char* pszFailure, const wchar_t* pszNote, int nNewState,
                                               int nCheck)
{
    // The control's row, or -1 when no row holds it. ItemAt then gives null, and nothing happens.
    int nRow = FindRowOfControl(uID);
    const SysRepairItem* pItem = ItemAt(nRow);
    CDuiGridCtrlMorvel* pGrid = Grid();
    if (!pItem || !pGrid)
        return 1;
    // The item is copied before the call, so the back-end gets its own value rather than a
    // reference into m_items.
    SysRepairItem item = *pItem;
    if (!pfnAction(item))
    {
        LogRowFailure(pszFailure, item);
        // The row keeps its state and says that this action did not happen.
        SetRowNote(pGrid, nRow, pszNote);
        ShowRowControls(nRow, TRUE);
        RepaintGrid();
        return 1;
    }
    // A success first clears any earlier failure note.
    SetRowNote(pGrid, nRow, CString());
    pGrid->SetRowUserState(nRow, nNewState);
    // For example, an untrust passes -1, and the item's advice decides its check again.
    pGrid->SetRowCheck(nRow, nCheck < 0 ? CSysRepairRowModel::UntrustCheck(item.advice) : nCheck);
    ShowRowControls(nRow, TRUE);
    RepaintGrid();
    return 1;
}

LRESULT CDuiHandlerXitongxiufu::OnDeleteDirectly(UINT uID, const CString&, UINT, WPARAM, LPARAM)
{
    // Direct deletion uses the back-end's repair call. On success the row becomes done, with its
    // check cleared.
    return ApplyRowAction(uID, m_backend.pfnRepair, "系统修复出错", CSysRepairRowModel::kRepairFailed, kRowDone,
                          0);
}

LRESULT CDuiHandlerXitongxiufu::OnTrust(UINT uID, const CString&, UINT, WPARAM, LPARAM)
{
    // A successful trust makes the row trusted and unchecked.
    return ApplyRowAction(uID, m_backend.pfnTrust, "信任失败", CSysRepairRowModel::kTrustFailed, kRowTrusted, 0);
}

LRESULT CDuiHandlerXitongxiufu::OnUntrust(UINT uID, const CString&, UINT, WPARAM, LPARAM)
{
    // A successful untrust makes the row pending again, with the check its advice gives.
    return ApplyRowAction(uID, m_backend.pfnUntrust, "取消信任失败", CSysRepairRowModel::kUntrustFailed, kRowPending,
                          -1);
}

LRESULT CDuiHandlerXitongxiufu::OnHomePageProtect(UINT uID, const CString&, UINT, WPARAM, LPARAM)
{
    // Only a home-page row's button opens the protection dialog.
    const SysRepairItem* pItem = ItemAt(FindRowOfControl(uID));
    if (!pItem || !CSysRepairRowModel::IsHomePage(*pItem))
        return 1;
    // Requests keep arriving while the dialog's loop runs, and may rebuild the rows: the home-page
    // row is looked up again afterwards.
    if (!CHomePageProtectionOpener::Open())
        return 1;
    CDuiGridCtrlMorvel* pGrid = Grid();
    // Bounded by both the item count and the row count, since the rows may have been rebuilt while
    // the dialog ran.
    for (int nRow = 0; pGrid && nRow < ItemCount() && nRow < pGrid->GetRowCount(); ++nRow)
    {
        if (!CSysRepairRowModel::IsHomePage(*ItemAt(nRow)))
            continue;
        pGrid->SetRowCheck(nRow, 0);
        pGrid->SetRowUserState(nRow, kRowHomePageProtected);
        ShowRowControls(nRow, TRUE);
        RepaintGrid();
        // Only the first home-page row is marked protected.
        break;
    }
    return 1;
}
