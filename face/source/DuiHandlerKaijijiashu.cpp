/*
 * Keeps the boot speed-up page's item list and acts on it. Items arrive one per worker message, go
 * into m_store, and get a row in their kind's grid when the "checkbutton" filter lets them
 * through; m_counts and the tab labels follow those rows. Row buttons find their row by control
 * id, menu items by m_nMenuItem, which ShowRowMenu sets. A state change or delete goes first to
 * COptimiserCalls with a copy of the item, and only on success is the stored item marked and the
 * grid updated or rebuilt. Filter changes and deletes rebuild whole grids from the store.
 */
#include "face/source/DuiHandlerKaijijiashu.h"

#include <cwchar>
#include <memory>

#include "face/source/OptimiserCalls.h"
#include "face/source/RowButton.h"
#include "face/source/RunItemTexts.h"
#include "framework/DlgBase.h"
#include "framework/DuiSystem.h"
#include "framework/controls/CheckStateButton.h"
#include "framework/controls/DuiTabCtrlBase.h"
#include "interfaces/OxLog.h"
#include "pagecontrols/DuiGridCtrlMorvel.h"

namespace {

// Module tag and source path passed to every Info line, which prints them with the line number as
// the "[%s(%d)]" prefix.
const char kModule[] = "开机加速";
const char kSource[] = "face\\source\\DuiHandlerKaijijiashu";

// Page traits handed to CDuiPageHandler; kModule and kSource are the same strings the log lines
// use.
const CDuiPageHandler::PageTraits kTraits = {
    L"CDuiHandlerKaijijiashu",
    kModule,
    kSource,
    CDuiPageHandler::DispatchForm::B,
    1,
    L"QQnumber_kaijijiashu",
    nullptr,
};

// Tab control whose current index picks the list shown; OnInit selects 0 and SwitchListTab moves
// it.
const wchar_t kListTabs[] = L"tabctrl_kaijijiashu";
// Check box read by FilterChecked: when checked, only enabled items are listed.
const wchar_t kFilterButton[] = L"checkbutton";
// Cell 4 of each row holds the start and settings buttons; cell 3 holds the state text that
// ShowStartState rewrites.
const int kButtonColumn = 4;
const int kStateColumn = 3;

// Reads a row id back into an item number: "17" gives 17, while an empty id or text without
// leading digits gives 0, the value m_nMenuItem uses for none.
int NumberOfId(const CString& strId)
{
    return strId.IsEmpty() ? 0 : static_cast<int>(std::wcstol(strId.GetString(), nullptr, 10));
}

// Decimal text of a number, 17 giving "17", used as a row's id and to match ids in RowOfItem.
CString IdOfNumber(int nNumber)
{
    CString strId;
    strId.Format(L"%d", nNumber);
    return strId;
}

}  // namespace

// Only these three kinds get rows. Each entry ties a kind to its grid, its tab's count label and
// that label's format, whose %d takes GetCount, so a count of 5 gives a label ending "(5)". An
// entry's index here is also its index into m_counts.
const CDuiHandlerKaijijiashu::KindGrid CDuiHandlerKaijijiashu::kKindGrids[kGridCount] = {
    {kRunKindStartup, L"gridctrl_qidongxiang", L"kaijijiashuTabText0", L"启动项(%d)"},
    {kRunKindTask, L"gridctrl_jihuarenwu", L"kaijijiashuTabText1", L"计划任务(%d)"},
    {kRunKindService, L"gridctrl_yingyongruanjianfuwu", L"kaijijiashuTabText3", L"应用软件服务(%d)"},
};

// Indexed by the list tab's current index in TrackHoverRow, so tab 3 means
// "gridctrl_yingyongruanjianfuwu"; entries must stay in tab order.
const wchar_t* const CDuiHandlerKaijijiashu::kTabGrids[5] = {
    L"gridctrl_qidongxiang",
    L"gridctrl_jihuarenwu",
    L"gridctrl_ziqidongchajian",
    L"gridctrl_yingyongruanjianfuwu",
    L"gridctrl_xitongguanjianfuwu",
};

const wchar_t CDuiHandlerKaijijiashu::kMenuName[] = L"menu_qidongxiang";
// Relative to the program folder; Picture prepends DuiSystem::GetExePath() before loading.
const wchar_t CDuiHandlerKaijijiashu::kEnabledImage[] = L"DARuvuRA\\skins\\morveltavrin\\jinzhiqidong.png";
const wchar_t CDuiHandlerKaijijiashu::kDisabledImage[] = L"DARuvuRA\\skins\\morveltavrin\\huifuqidong.png";
const wchar_t CDuiHandlerKaijijiashu::kSettingsImage[] = L"DARuvuRA\\skins\\morveltavrin\\kaijijiashushezhi.png";

// Delegates with no dialog, so both constructors start with ShellExecuteExW as the folder
// launcher, which SetFolderLauncher can replace.
CDuiHandlerKaijijiashu::CDuiHandlerKaijijiashu() : CDuiHandlerKaijijiashu(nullptr) {}

CDuiHandlerKaijijiashu::CDuiHandlerKaijijiashu(CDlgBase* pDlg)
    : CDuiPageHandler(kTraits, pDlg),
      m_pfnLaunch(&::ShellExecuteExW)
{
}

CDuiHandlerKaijijiashu::~CDuiHandlerKaijijiashu() = default;

const CDuiPageHandler::RouteTable& CDuiHandlerKaijijiashu::Routes() const
{
    using H = CDuiHandlerKaijijiashu;
    // Built once on first call and shared by all instances. The five list tab buttons share
    // OnListTab, which reads the tab from the name's last digit; the two row buttons and the menu
    // item share OnRunStateAction, which tells them apart by name.
    static const Route kRoutes[] = {
        OnWorker(kRequestRunItem, &H::OnRunItem),
        OnWorker(kRequestRunEnd, &H::OnRunEnd),
        On(L"btnkaijijiashu", MSG_BUTTON_UP, &H::OnGoBootSpeedup),
        On(L"btnzhuyefanghu", MSG_BUTTON_UP, &H::OpenHomePageProtection),
        On(L"btnruanjianguanjia", MSG_BUTTON_UP, &H::LaunchSoftwareManager),
        On(L"kaijijiashuTab0", MSG_BUTTON_UP, &H::OnListTab),
        On(L"kaijijiashuTab1", MSG_BUTTON_UP, &H::OnListTab),
        On(L"kaijijiashuTab2", MSG_BUTTON_UP, &H::OnListTab),
        On(L"kaijijiashuTab3", MSG_BUTTON_UP, &H::OnListTab),
        On(L"kaijijiashuTab4", MSG_BUTTON_UP, &H::OnListTab),
        On(L"normalbtnfankui", MSG_BUTTON_UP, &H::OpenFeedback),
        On(L"normalbtnzuixiaohua", MSG_BUTTON_UP, &H::OnMinimize),
        On(L"item_jinzhiqidong", MSG_BUTTON_UP, &H::OnRunStateAction),
        On(L"jinzhiqidong", MSG_BUTTON_UP, &H::OnRunStateAction),
        On(L"huifuqidong", MSG_BUTTON_UP, &H::OnRunStateAction),
        On(L"item_shanchuciqidongxiang", MSG_BUTTON_UP, &H::OnDeleteAction),
        On(L"item_dakaisuozaimulu", MSG_BUTTON_UP, &H::OnFolderAction),
        On(L"item_fankuicixiangneirong", MSG_BUTTON_UP, &H::OpenFeedback),
        On(L"item_kongxianqidong", MSG_BUTTON_UP, &H::OnIdleStartAction),
        On(L"kaijijiashushezhi", MSG_BUTTON_UP, &H::OnSettingsButton),
        On(L"checkbutton", MSG_BUTTON_UP, &H::OnFilterButton),
        On(L"normalbtnguanbi", MSG_BUTTON_UP, &H::OnClose),
        On(L"QQ", MSG_BUTTON_UP, &H::OpenSupportChat),
        On(L"gridctrl_qidongxiang", MSG_MOUSE_MOVE, &H::OnGridHover),
        On(L"gridctrl_jihuarenwu", MSG_MOUSE_MOVE, &H::OnGridHover),
        On(L"gridctrl_yingyongruanjianfuwu", MSG_MOUSE_MOVE, &H::OnGridHover),
        On(L"gridctrl_xitongguanjianfuwu", MSG_MOUSE_MOVE, &H::OnGridHover),
        On(L"QQ", MSG_MOUSE_MOVE, &H::OnQQHover),
        On(L"QQ", MSG_MOUSE_LEAVE, &H::OnQQLeave),
    };
    static const RouteTable table(kRoutes);
    return table;
}

// Tab 0 is selected first, so the first list is in front before the log is opened and the support
// number is shown.
void CDuiHandlerKaijijiashu::OnInit()
{
    if (auto* pTabs = dynamic_cast<CDuiTabCtrlBase*>(FindDlgControl(kListTabs)))
        pTabs->SelectTab(0);
    OpenOperationLog();
    Info(kModule, "[%s(%d)] 开机加速界面初始化", kSource, __LINE__);
    ShowSupportQQ();
}

// ---- routes ---------------------------------------------------------------------------------------------

LRESULT CDuiHandlerKaijijiashu::OnRunItem(UINT, const CString&, UINT, WPARAM, LPARAM lParam)
{
    // The worker's block carries a heap record; a missing block or payload is dropped, yet the
    // message is still reported as handled.
    auto* pBlock = reinterpret_cast<WorkerMessageBlock*>(lParam);
    if (!pBlock || !pBlock->payload)
        return 1;
    // Holding the payload here means it is freed when this handler returns.
    std::unique_ptr<RunItemRecord> pDelivered(static_cast<RunItemRecord*>(pBlock->payload));
    // The row is built from the stored item found by its new number, not from the delivered
    // record.
    int nNumber = m_store.Add(*pDelivered);
    // An item that arrives while only enabled items are listed obeys the filter like the others.
    const RunItemRecord& item = *m_store.Find(nNumber);
    if (CBootItemStore::IsShown(item, FilterChecked()))
        AddRunItemRow(item);
    return 1;
}

LRESULT CDuiHandlerKaijijiashu::OnRunEnd(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    // Only marks the enumeration as done for IsListComplete; rows already added are left as they
    // are.
    m_bListComplete = TRUE;
    return 1;
}

LRESULT CDuiHandlerKaijijiashu::OnListTab(UINT, const CString& strName, UINT, WPARAM, LPARAM)
{
    SwitchListTab(strName);
    return 1;
}

LRESULT CDuiHandlerKaijijiashu::OnRunStateAction(UINT uID, const CString& strName, UINT, WPARAM, LPARAM)
{
    SetRunItemState(strName, uID);
    return 1;
}

LRESULT CDuiHandlerKaijijiashu::OnDeleteAction(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    DeleteRunItem();
    return 1;
}

LRESULT CDuiHandlerKaijijiashu::OnFolderAction(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    OpenItemFolder();
    return 1;
}

// Returns 1, so the menu item counts as handled although nothing is done.
LRESULT CDuiHandlerKaijijiashu::OnIdleStartAction(UINT, const CString&, UINT, WPARAM, LPARAM) { return 1; }

// Only records the row's item here; the menu itself opens through the button's "menu:" action set
// in AddRunItemRow.
LRESULT CDuiHandlerKaijijiashu::OnSettingsButton(UINT uID, const CString&, UINT, WPARAM, LPARAM)
{
    ShowRowMenu(uID);
    return 1;
}

// Reads the box's state at the moment of the press and rebuilds all three kind grids with it.
LRESULT CDuiHandlerKaijijiashu::OnFilterButton(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    ApplyEnabledFilter(FilterChecked());
    return 1;
}

// Only records the hovered row of the shown tab's grid in m_nHoverRow, which GetHoverRow returns.
LRESULT CDuiHandlerKaijijiashu::OnGridHover(UINT, const CString&, UINT, WPARAM, LPARAM)
{
    TrackHoverRow();
    return 1;
}

// ---- lookups --------------------------------------------------------------------------------------------

const CDuiHandlerKaijijiashu::KindGrid* CDuiHandlerKaijijiashu::KindGridOf(int nKind)
{
    // Linear search over the three kinds; an unknown kind gives null, and callers then skip the
    // item.
    for (const KindGrid& kind : kKindGrids)
    {
        if (kind.nKind == nKind)
            return &kind;
    }
    return nullptr;
}

// Matches a grid name exactly; the two tab grids outside kKindGrids give null, so RefillGrid
// ignores them.
const CDuiHandlerKaijijiashu::KindGrid* CDuiHandlerKaijijiashu::KindGridNamed(const CString& strGrid)
{
    for (const KindGrid& kind : kKindGrids)
    {
        if (strGrid == kind.pszGrid)
            return &kind;
    }
    return nullptr;
}

// Number of rows added to that kind's grid since its last FillGrid; an unknown kind gives 0.
int CDuiHandlerKaijijiashu::GetCount(int nKind) const
{
    for (int i = 0; i < kGridCount; ++i)
    {
        if (kKindGrids[i].nKind == nKind)
            return m_counts[i];
    }
    return 0;
}

CDuiGridCtrlMorvel* CDuiHandlerKaijijiashu::FindGrid(const wchar_t* pszGrid) const
{
    // The IsClass tag check guards the static_cast: a control of that name that is not a grid
    // gives null.
    CControlBase* pControl = FindDlgControl(pszGrid);
    return pControl && pControl->IsClass(CDuiGridCtrlMorvel::kClassTag) ? static_cast<CDuiGridCtrlMorvel*>(pControl)
                                                                        : nullptr;
}

// Goes from the stored item to its kind's grid, then scans that grid's rows for the id "N" of
// number N. Any missing link gives the empty RowRef, with null grid and item and row -1.
CDuiHandlerKaijijiashu::RowRef CDuiHandlerKaijijiashu::RowOfItem(int nNumber)
{
    RowRef ref;
    RunItemRecord* pItem = m_store.Find(nNumber);
    const KindGrid* pKind = pItem ? KindGridOf(pItem->n[RunItemRecord::kKind]) : nullptr;
    CDuiGridCtrlMorvel* pGrid = pKind ? FindGrid(pKind->pszGrid) : nullptr;
    if (!pGrid)
        return ref;
    const CString strId = IdOfNumber(nNumber);
    for (int nRow = 0; nRow < pGrid->GetRowCount(); ++nRow)
    {
        if (pGrid->GetRow(nRow)->id == strId)
            return RowRef{pGrid, nRow, pItem};
    }
    return ref;
}

// Scans each row's cell 4 in every kind grid for a control with id uID, then resolves the item
// from that row's id text. The first match wins, and no match gives the empty RowRef; a found row
// may still carry a null item when the store has no such number.
CDuiHandlerKaijijiashu::RowRef CDuiHandlerKaijijiashu::RowOfCellControl(UINT uID)
{
    for (const KindGrid& kind : kKindGrids)
    {
        CDuiGridCtrlMorvel* pGrid = FindGrid(kind.pszGrid);
        if (!pGrid)
            continue;
        for (int nRow = 0; nRow < pGrid->GetRowCount(); ++nRow)
        {
            GridItemRecord* pCell = pGrid->GetItem(nRow, kButtonColumn);
            if (!pCell)
                continue;
            for (CControlBase* pControl : pCell->controls)
            {
                if (pControl && pControl->GetID() == uID)
                    return RowRef{pGrid, nRow, m_store.Find(NumberOfId(pGrid->GetRow(nRow)->id))};
            }
        }
    }
    return RowRef();
}

// A missing control, or one that is not a check button, counts as unchecked, so all items are
// listed.
bool CDuiHandlerKaijijiashu::FilterChecked() const
{
    auto* pBox = dynamic_cast<CCheckStateButton*>(FindDlgControl(kFilterButton));
    return pBox && pBox->GetCheck();
}

// Joins the program folder and the relative path as they are and asks m_pictures for that file.
CImagePathCache::Picture CDuiHandlerKaijijiashu::Picture(const wchar_t* pszRelative)
{
    return m_pictures.Get(DuiSystem::GetExePath() + pszRelative);
}

// The format must take the source, the line and a wide string (%S) in that order, as the callers'
// formats do.
void CDuiHandlerKaijijiashu::LogItemFailure(int nLine, const char* pszFormat, const RunItemRecord& item) const
{
    CString strName = CRunItemTexts::Clip(item.s[RunItemRecord::kName]);
    Info(kModule, pszFormat, kSource, nLine, strName.GetString());
}

// ---- rows -------------------------------------------------------------------------------------------------

void CDuiHandlerKaijijiashu::WriteCountText(const KindGrid& kind) const
{
    // A missing label is skipped, and the title is only set when the text differs from what it
    // shows.
    auto* pText = dynamic_cast<CControlBaseFont*>(FindDlgControl(kind.pszCountText));
    if (!pText)
        return;
    CString strText;
    strText.Format(kind.pszCountFormat, GetCount(kind.nKind));
    if (pText->GetTitle() != strText)
        pText->SetTitle(strText);
}

CControlBase* CDuiHandlerKaijijiashu::CreateRowButton(const wchar_t* pszName, const wchar_t* pszImage,
                                                      const wchar_t* pszPos)
{
    // Each button gets three images, no focus frame and the given position text; its name is what
    // routes its press to OnRunStateAction or OnSettingsButton.
    auto* pButton = new CRowButton(DialogWindow(), nullptr);
    pButton->SetName(pszName);
    pButton->SetImageCount(3);
    pButton->SetPicture(Picture(pszImage));
    pButton->SetShowFocus(FALSE);
    pButton->SetPosText(pszPos);
    pButton->SetSubShow(TRUE);
    return pButton;
}

void CDuiHandlerKaijijiashu::AddRunItemRow(const RunItemRecord& item)
{
    // Kinds outside kKindGrids are neither counted nor shown.
    const KindGrid* pKind = KindGridOf(item.n[RunItemRecord::kKind]);
    if (!pKind)
        return;
    // Counted before the grid is looked up, so the label follows the rows even when the grid
    // control is absent; kind 3 maps to index 2.
    ++m_counts[pKind - kKindGrids];
    WriteCountText(*pKind);
    CDuiGridCtrlMorvel* pGrid = FindGrid(pKind->pszGrid);
    if (!pGrid)
        return;

    // Appended at the end. The row id is the item's kRow value in decimal, which the row actions
    // read back as the store number.
    int nRow = pGrid->InsertRow(-1, IdOfNumber(item.n[RunItemRecord::kRow]), -1, 0, CString(), -1, CString(), -1, 0);
    if (nRow < 0)
        return;
    const CString strFolder = DuiSystem::GetExePath();
    // Prefers the item's own icon, then the fallback; if neither gives a picture, the row gets no
    // image and a 0 by 0 size instead of kIconSize square.
    CImagePathCache::Picture icon = m_pictures.Get(CRunItemTexts::OwnIconFile(item, strFolder));
    if (!icon)
        icon = m_pictures.Get(CRunItemTexts::FallbackIconFile(strFolder));
    if (GridRowRecord* pRow = pGrid->GetRow(nRow))
    {
        pRow->image = icon;
        pRow->sizeImage = icon ? CSize(kIconSize, kIconSize) : CSize(0, 0);
    }
    // Cell 0 holds the clipped name and description, cell 1 stays empty, cell 2 the advice and
    // cell 3 the state text; cell 4 gets empty text because its buttons are added below.
    pGrid->SetRowItem(nRow, 0, CRunItemTexts::Clip(item.s[RunItemRecord::kName]),
                      CRunItemTexts::Clip(item.s[RunItemRecord::kDescription]), TRUE, -1, 0, CString());
    pGrid->SetRowItem(nRow, 1, CString(), CString(), FALSE, -1, 0, CString());
    pGrid->SetRowItem(nRow, 2, CRunItemTexts::AdviceText(item), CString(), FALSE, -1, 0, CString());
    pGrid->SetRowItem(nRow, kStateColumn, CRunItemTexts::StateText(item), CString(), FALSE, -1, 0, CString());
    pGrid->SetRowItem(nRow, kButtonColumn, CString(), CString(), FALSE, -1, 0, CString());

    // kState nonzero means enabled: the start button then shows kEnabledImage and the row flag is
    // 0. A disabled item shows kDisabledImage with flag 1, the flag SetRunItemState reads back.
    const bool bEnabled = item.n[RunItemRecord::kState] != 0;
    CControlBase* pStart = CreateRowButton(L"jinzhiqidong", bEnabled ? kEnabledImage : kDisabledImage, L"0, 10, 74, 35");
    CControlBase* pSettings = CreateRowButton(L"kaijijiashushezhi", kSettingsImage, L"85, 10, 114, 31");
    pSettings->SetAction(CString(L"menu:") + kMenuName);
    pSettings->SetMenuPosition(L"-120,17", FALSE);
    // The start button must go in first, because ShowStartState changes the picture of the cell's
    // front control. A button the grid refuses is deleted here; an accepted one is left to the
    // grid.
    for (CControlBase* pButton : {pStart, pSettings})
    {
        if (!pGrid->AddRowItemControl(nRow, kButtonColumn, pButton))
            delete pButton;
    }
    pGrid->SetRowUserFlag(nRow, bEnabled ? 0 : 1);
}

// bEnabled is the new state. The flag, the state text and the start button's picture change
// together, so the next SetRunItemState reads the right state.
void CDuiHandlerKaijijiashu::ShowStartState(const RowRef& ref, bool bEnabled)
{
    ref.pGrid->SetRowUserFlag(ref.nRow, bEnabled ? 0 : 1);
    ref.pGrid->SetRowItem(ref.nRow, kStateColumn, bEnabled ? L"已开启" : L"已禁用", CString(), FALSE, -1, 0, CString());
    GridItemRecord* pCell = ref.pGrid->GetItem(ref.nRow, kButtonColumn);
    if (pCell && !pCell->controls.empty())
    {
        if (auto* pButton = dynamic_cast<CRowButton*>(pCell->controls.front()))
            pButton->SetPicture(Picture(bEnabled ? kEnabledImage : kDisabledImage));
    }
    ref.pGrid->RepaintViaParent(TRUE);
}

BOOL CDuiHandlerKaijijiashu::SetRunItemState(const CString& strName, UINT uID)
{
    // The menu's item comes from m_nMenuItem, while the row buttons find their row through their
    // own id.
    const bool bFromMenu = strName == L"item_jinzhiqidong";
    RowRef ref = bFromMenu ? RowOfItem(m_nMenuItem) : RowOfCellControl(uID);
    if (!ref.pGrid || !ref.pItem)
    {
        Info(kModule, "[%s(%d)] 开机加速：没有找到所选的启动项，未做改动", kSource, __LINE__);
        return FALSE;
    }
    // Reads the current state from the row's flag, not from the stored item; flag 0 means enabled.
    const bool bEnabled = ref.pGrid->GetRow(ref.nRow)->userFlag == 0;
    // The menu only disables.
    if (!bEnabled && bFromMenu)
        return TRUE;
    // The engine works on a copy, so on failure the stored item stays as it was.
    RunItemRecord copy(*ref.pItem);
    // The argument is the state wanted: an enabled row asks for 0 and a disabled one for 1, and
    // that same value goes into kState below.
    if (!COptimiserCalls::BootSetRunState(bEnabled ? 0 : 1, &copy))
    {
        LogItemFailure(__LINE__, bEnabled ? "[%s(%d)] 开机加速禁止启动失败:%S" : "[%s(%d)] 开机加速恢复启动失败:%S",
                       *ref.pItem);
        return FALSE;
    }
    ref.pItem->n[RunItemRecord::kState] = bEnabled ? 0 : 1;
    ShowStartState(ref, !bEnabled);
    // While only enabled items are listed, an item just disabled leaves the list.
    const KindGrid* pKind = KindGridOf(ref.pItem->n[RunItemRecord::kKind]);
    // Without the filter, the changed row stays in place with its new look.
    if (pKind && FilterChecked())
        RefillGrid(pKind->pszGrid);
    return TRUE;
}

BOOL CDuiHandlerKaijijiashu::DeleteRunItem()
{
    RowRef ref = RowOfItem(m_nMenuItem);
    if (!ref.pGrid || !ref.pItem)
    {
        Info(kModule, "[%s(%d)] 开机加速：没有找到要删除的启动项", kSource, __LINE__);
        return FALSE;
    }
    // The copy keeps the stored item untouched if the engine fails.
    RunItemRecord copy(*ref.pItem);
    if (!COptimiserCalls::BootDelete(&copy))
    {
        LogItemFailure(__LINE__, "[%s(%d)] 开机加速删除启动项失败:%S", *ref.pItem);
        return FALSE;
    }
    // The item stays in the store flagged deleted. m_nMenuItem is cleared so the menu acts on
    // nothing until it is opened again, and the kind grid is rebuilt from the store.
    ref.pItem->n[RunItemRecord::kDeleted] = 1;
    m_nMenuItem = 0;
    RefillGrid(KindGridOf(ref.pItem->n[RunItemRecord::kKind])->pszGrid);
    return TRUE;
}

BOOL CDuiHandlerKaijijiashu::OpenItemFolder()
{
    RowRef ref = RowOfItem(m_nMenuItem);
    if (!ref.pGrid || !ref.pItem)
    {
        Info(kModule, "[%s(%d)] 开机加速：没有找到所选的启动项，不打开目录", kSource, __LINE__);
        return FALSE;
    }
    const CString& strPath = ref.pItem->s[RunItemRecord::kFolderPath];
    // Goes through m_pfnLaunch, so the launcher set with SetFolderLauncher decides how the folder
    // opens; any result other than kOpened is logged with the clipped path.
    if (CItemFolderOpener::Open(strPath, m_pfnLaunch) == CItemFolderOpener::Result::kOpened)
        return TRUE;
    CString strShown = CRunItemTexts::Clip(strPath);
    Info(kModule, "[%s(%d)] 开机加速打开所在目录失败:%S", kSource, __LINE__, strShown.GetString());
    return FALSE;
}

BOOL CDuiHandlerKaijijiashu::ShowRowMenu(UINT uID)
{
    RowRef ref = RowOfCellControl(uID);
    // Set before the check, so a press with no row resets the menu item to 0 rather than keeping
    // the previous one.
    m_nMenuItem = ref.pItem ? ref.pItem->n[RunItemRecord::kRow] : 0;
    if (!ref.pItem)
    {
        Info(kModule, "[%s(%d)] 开机加速：菜单没有对应的启动项", kSource, __LINE__);
        return FALSE;
    }
    ref.pGrid->RepaintViaParent(TRUE);
    return TRUE;
}

void CDuiHandlerKaijijiashu::SwitchListTab(const CString& strName)
{
    auto* pTabs = dynamic_cast<CDuiTabCtrlBase*>(FindDlgControl(kListTabs));
    // Read before the name checks so the previous tab's button name can be built: current tab 1
    // gives "kaijijiashuTab1".
    const int nCurrent = pTabs ? pTabs->GetCurrentTab() : 0;
    if (strName.IsEmpty())
        return;
    // The tab index is the name's last digit, so "kaijijiashuTab3" gives 3; any last character
    // outside 0 to 4 leaves everything unchanged.
    const wchar_t cLast = strName[strName.GetLength() - 1];
    if (cLast < L'0' || cLast > L'4')
        return;
    const int n = cLast - L'0';
    CString strPrevious;
    strPrevious.Format(L"kaijijiashuTab%d", nCurrent);
    auto* pClicked = dynamic_cast<CControlBaseFont*>(FindDlgControl(strName));
    auto* pPrevious = dynamic_cast<CControlBaseFont*>(FindDlgControl(strPrevious));
    // When both buttons exist, a click on the current tab does nothing; otherwise the clicked
    // button gets lvbeijing.png and the previous one huibeijing.png. If either is missing, the tab
    // still switches.
    if (pClicked && pPrevious)
    {
        if (n == nCurrent)
            return;
        pClicked->SetImage(L".\\DARuvuRA\\skins\\morveltavrin\\lvbeijing.png");
        pPrevious->SetImage(L".\\DARuvuRA\\skins\\morveltavrin\\huibeijing.png");
    }
    if (pTabs)
        pTabs->SelectTab(n);
    // The txtJinzhilv control is hidden on tab 2 only.
    if (CControlBase* pRate = FindDlgControl(L"txtJinzhilv"))
        pRate->SetVisible(n != 2);
}

void CDuiHandlerKaijijiashu::TrackHoverRow()
{
    auto* pTabs = dynamic_cast<CDuiTabCtrlBase*>(FindDlgControl(kListTabs));
    const int nTab = pTabs ? pTabs->GetCurrentTab() : 0;
    // Guards the index into kTabGrids' five entries; a missing tab control reads as tab 0.
    if (nTab < 0 || nTab > 4)
        return;
    if (CDuiGridCtrlMorvel* pGrid = FindGrid(kTabGrids[nTab]))
        m_nHoverRow = pGrid->GetHoverRow();
}

void CDuiHandlerKaijijiashu::FillGrid(const KindGrid& kind, bool bOnlyEnabled)
{
    // The count is reset first, because AddRunItemRow adds one for each row put back; the pointer
    // difference is the kind's index. The store decides which items are shown.
    m_counts[&kind - kKindGrids] = 0;
    CDuiGridCtrlMorvel* pGrid = FindGrid(kind.pszGrid);
    if (pGrid)
        pGrid->ClearRows();
    for (int nNumber : m_store.ShownOfKind(kind.nKind, bOnlyEnabled))
        AddRunItemRow(*m_store.Find(nNumber));
    // Also a tab left without rows shows its count.
    WriteCountText(kind);
    if (pGrid)
        pGrid->RepaintViaParent(TRUE);
}

// Rebuilds each of the three kind grids with the same filter, so all counts and labels change
// together.
void CDuiHandlerKaijijiashu::ApplyEnabledFilter(BOOL bOnlyEnabled)
{
    for (const KindGrid& kind : kKindGrids)
        FillGrid(kind, bOnlyEnabled != FALSE);
}

// Rebuilds with the filter's current state; a name outside kKindGrids does nothing.
void CDuiHandlerKaijijiashu::RefillGrid(const CString& strGrid)
{
    if (const KindGrid* pKind = KindGridNamed(strGrid))
        FillGrid(*pKind, FilterChecked());
}
