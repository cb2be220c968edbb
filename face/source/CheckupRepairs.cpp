/*
 * Repairs the check-up's result rows and runs the one-click chain: clean the junk rows, then
 * install the missing patches, then start the repair thread over the optimisation, boot and system
 * groups, then write the score record. Each step starts the next from its own end event
 * (OnCleanFinished, OnPatchDone, OnThreadFinished), or at once when it has nothing to do.
 * m_nCleanSerial names the clean whose events are accepted. m_vecRepairPatches and
 * m_vecPatchesDone track the patch step. m_mapFailedRows keeps each failed row's original text so
 * a later success can restore it.
 */
#include "face/source/CheckupRepairs.h"

#include <algorithm>

#include "shell/Common.h"
#include "face/source/CheckupEngines.h"
#include "face/source/CheckupOptimiserCalls.h"
#include "face/source/CheckupRun.h"
#include "face/source/HomePageProtectionOpener.h"
#include "face/source/LocalClock.h"
#include "face/source/SortedIds.h"
#include "framework/controls/DuiText.h"
#include "interfaces/OxLog.h"
#include "pagecontrols/DuiTreeCtrlMorvel.h"

namespace {

const char kModule[] = "立即体检";
const char kSource[] = "face\\source\\DuiHandlerLijitijian";
const UINT32 kRedMark = 0xFFFF0000;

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

}  // namespace

void CCheckupRepairs::Reset()
{
    m_bOneClick = false;
    m_strStatus.Empty();
    m_vecCleanRequest.clear();
    m_mapFailedRows.clear();
    m_vecRepairPatches.clear();
    m_vecPatchesDone.clear();
}

void CCheckupRepairs::Stop()
{
    m_bOneClick = false;
    // A nonzero serial means a clean is running, so its relay is stopped with it. The serial is
    // then zeroed, and any late event of that clean fails the first check in OnItemCleaned and
    // OnCleanFinished.
    m_engines.StopRepairs(m_nCleanSerial != 0);
    m_nCleanSerial = 0;
    m_vecCleanRequest.clear();
    m_vecRepairPatches.clear();
    m_vecPatchesDone.clear();
}

void CCheckupRepairs::SetStatus(const CString& strStatus)
{
    m_strStatus = strStatus;
    m_view.ShowRepairStatus();
}

// ---- starting ------------------------------------------------------------------------------------------

void CCheckupRepairs::StartOneClick()
{
    m_bOneClick = true;
    // With the patch lists empty, ContinueOneClickAfterClean takes the patch step.
    m_vecRepairPatches.clear();
    m_vecPatchesDone.clear();
    std::optional<CCheckupResultTree> tree = m_view.ResultTree();
    const int nJunk = tree ? tree->Tree().FindNodeByName(L"dnql000") : 0;
    if (nJunk && !tree->RepairableChildren(nJunk).empty() && m_engines.HasTrashTask())
    {
        CleanJunkRows(nJunk, true);
        // A nonzero serial means the clean started; the chain resumes from OnCleanFinished.
        if (m_nCleanSerial)
            return;
    }
    // Nothing to clean: the next step at once.
    ContinueOneClickAfterClean();
}

void CCheckupRepairs::RepairRow(int nNodeId, bool bGroup, CCheckupTexts::RowKind kind)
{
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
    {
        std::optional<CCheckupResultTree> tree = m_view.ResultTree();
        // A group goes to the repair thread as its only group, with no finished notice. A single
        // row is repaired here, on the window thread.
        if (bGroup)
            StartRepairThread({nNodeId}, false);
        else if (tree && tree->IsRepairable(nNodeId))
            RepairSingleRow(nNodeId, kind);
        break;
    }
    default:
        break;
    }
}

void CCheckupRepairs::CleanJunkRows(int nNodeId, bool bGroup)
{
    std::optional<CCheckupResultTree> tree = m_view.ResultTree();
    if (!tree || !m_engines.HasTrashTask())
        return;
    std::vector<INT32> vecIds = tree->RowNumbers(nNodeId, bGroup);
    if (vecIds.empty())
        return;
    m_nCleanSerial = m_engines.StartClean(vecIds);
    // The ids are kept only when the clean started, so OnCleanFinished checks the ids of the clean
    // it ends.
    m_vecCleanRequest = m_nCleanSerial ? vecIds : std::vector<INT32>();
}

int CCheckupRepairs::RepairLeakRows(int nNodeId, bool bGroup)
{
    std::optional<CCheckupResultTree> tree = m_view.ResultTree();
    if (!tree || !m_engines.HasLeakTask())
        return 0;
    std::vector<INT32> vecIds = tree->RowNumbers(nNodeId, bGroup);
    if (!m_engines.StartPatchRepair(vecIds))
        return 0;
    // Sorted so that OnPatchDone can look ids up with ContainsSorted.
    m_vecRepairPatches = vecIds;
    std::sort(m_vecRepairPatches.begin(), m_vecRepairPatches.end());
    m_vecPatchesDone.clear();
    return static_cast<int>(vecIds.size());
}

void CCheckupRepairs::RepairSingleRow(int nNodeId, CCheckupTexts::RowKind kind)
{
    std::optional<CCheckupResultTree> tree = m_view.ResultTree();
    TreeNodeRecord* pNode = tree ? tree->Tree().GetNode(nNodeId) : nullptr;
    if (!pNode)
        return;
    // The finding's number comes from the row's node name.
    const int nNumber = CCheckupTexts::RowNumber(pNode->strName);
    // A system row without its anomaly is left as it is.
    if (kind == CCheckupTexts::RowKind::kSystem && !m_run.Findings().Anomaly(nNumber))
        return;
    // A row repaired on its own gives no point back, but it is fixed all the same.
    if (RepairSingleFinding(kind, nNumber))
        MarkRowRepaired(nNodeId, false);
    else
        MarkRowFailed(nNodeId);
}

// The client's or backend's result; 0 means the repair failed, or, for optimisation and boot rows,
// that no finding has that number.
int CCheckupRepairs::RepairSingleFinding(CCheckupTexts::RowKind kind, int nNumber)
{
    CCheckupFindings& findings = m_run.Findings();
    int nResult = 0;
    if (kind == CCheckupTexts::RowKind::kOptimise)
    {
        if (const OptimiseItemRecord* pItem = findings.OptimiseItem(nNumber))
        {
            SetStatus(L"正在禁止启动优化加速项：" + pItem->name);
            nResult = CCheckupOptimiserCalls::OptimiseItem(nNumber);
            if (!nResult)
                Info("开机加速", "[%s(%d)] 开机加速禁止启动失败:%S", kSource, __LINE__, pItem->name.GetString());
        }
    }
    else if (kind == CCheckupTexts::RowKind::kBoot)
    {
        if (RunItemRecord* pItem = findings.BootItem(nNumber))
        {
            const CString& strName = pItem->s[RunItemRecord::kName];
            SetStatus(L"正在禁止启动开机加速项：" + strName);
            nResult = CCheckupOptimiserCalls::DisableBootItem(pItem);
            if (!nResult)
                Info("开机加速", "[%s(%d)] 开机加速禁止启动失败:%S", kSource, __LINE__, strName.GetString());
        }
    }
    else if (kind == CCheckupTexts::RowKind::kSystem)
    {
        SysRepairItem item = *findings.Anomaly(nNumber);
        CString strName = CCheckupTexts::FieldText(item.name, ARRAYSIZE(item.name));
        SetStatus(L"正在修复：" + strName);
        nResult = CheckupRepairBackend::Real().pfnRepairSystem(item);
        if (!nResult)
            Info("系统修复", "[%s(%d)] 系统修复出错,%S", kSource, __LINE__, strName.GetString());
    }
    return nResult;
}

void CCheckupRepairs::LockHomePageRow(int nNodeId)
{
    // A dialog closed without locking is the user's choice, not a failure.
    if (CHomePageProtectionOpener::Open())
        MarkRowRepaired(nNodeId, false);
}

std::vector<CheckupRepairRow> CCheckupRepairs::RepairRowsOf(const CCheckupResultTree& tree,
                                                            const std::vector<int>& vecGroups) const
{
    std::vector<CheckupRepairRow> vecRows;
    for (int nGroup : vecGroups)
    {
        TreeNodeRecord* pGroup = tree.Tree().GetNode(nGroup);
        CheckupRepairRow::Kind kind;
        // Groups that are missing, or that name a kind the thread does not repair, are skipped.
        // Rows whose finding this run no longer has are left out.
        if (!pGroup || !RepairKindOf(CCheckupTexts::KindOfName(pGroup->strName), kind))
            continue;
        for (int nChild : tree.RepairableChildren(nGroup))
        {
            CheckupRepairRow row;
            row.nNodeId = nChild;
            const int nNumber = CCheckupTexts::RowNumber(tree.Tree().GetNode(nChild)->strName);
            if (m_run.Findings().FillRepairRow(kind, nNumber, row))
                vecRows.push_back(row);
        }
    }
    return vecRows;
}

bool CCheckupRepairs::StartRepairThread(const std::vector<int>& vecGroups, bool bSendFinished)
{
    std::optional<CCheckupResultTree> tree = m_view.ResultTree();
    std::vector<CheckupRepairRow> vecRows = tree ? RepairRowsOf(*tree, vecGroups) : std::vector<CheckupRepairRow>();
    // The rows may be empty; a false return ends a one-click chain at once.
    return m_engines.StartRepairThread(m_run.Number(), std::move(vecRows), bSendFinished);
}

std::vector<int> CCheckupRepairs::RepairThreadGroups() const
{
    std::optional<CCheckupResultTree> tree = m_view.ResultTree();
    return tree ? tree->FindRows({L"yhjs000", L"kjjs000", L"xtxf000"}) : std::vector<int>();
}

void CCheckupRepairs::ContinueOneClickAfterClean()
{
    if (!m_bOneClick || StopsForExit())
        return;
    std::optional<CCheckupResultTree> tree = m_view.ResultTree();
    const int nPatchGroup = tree ? tree->Tree().FindNodeByName(L"gwld000") : 0;
    // When the patch step starts, the chain waits for OnPatchDone. When nothing started (no tree,
    // no task, or the start refused), it moves on to the thread step.
    if (m_vecRepairPatches.empty() && RepairLeakRows(nPatchGroup, true) > 0)
        return;
    // No thread means no OnThreadFinished will come, so the one-click repair ends here.
    if (!StartRepairThread(RepairThreadGroups(), true))
        FinishOneClick();
}

bool CCheckupRepairs::StopsForExit() const
{
    // The exit may still deliver the end of a clean or a patch: the chain stops there. Its next step
    // would not start, and the result it would write would not be the one-click repair's.
    return m_engines.IsExiting();
}

void CCheckupRepairs::FinishOneClick()
{
    // Cleared first, so a later OnThreadFinished does not finish the chain a second time.
    m_bOneClick = false;
    CCheckupScore& score = m_run.Score();
    score.FinishRepair();
    m_view.OnOneClickEnded();
    CheckupResultRecord record = score.ResultRecord(static_cast<INT32>(CLocalClock::Now()), ReadSupportQQ());
    if (!WriteCheckupResult(record))
        Info(kModule, "[%s(%d)] 写入体检结果失败", kSource, __LINE__);
    // Fixed stays: the texts of the finished page and any row repaired after it keep counting
    // what is really left.
    Info(kModule, "[%s(%d)] 修复结束：%S，得分%d，发现%d项，已修复%d项，%d项修复失败", kSource, __LINE__,
         CCheckupTexts::RepairedTip(score.Unhandled()).GetString(), score.Score(), score.Found(), score.Fixed(),
         FailedRows());
}

// ---- outcomes ------------------------------------------------------------------------------------------

void CCheckupRepairs::OnItemCleaned(const TrashCleanEventData& data)
{
    // Events of another clean, and items already marked cleaned, are ignored. MarkCleaned records
    // the item, and OnCleanFinished reads that record.
    if (m_nCleanSerial == 0 || data.runSerial != m_nCleanSerial || !m_run.Findings().MarkCleaned(data.itemId))
        return;
    for (const TrashCleanItem& item : m_engines.TrashItems())
    {
        if (item.itemId == data.itemId)
        {
            SetStatus(L"正在清理：" + CCheckupTexts::FieldText(item.name, kTrashNameChars));
            break;
        }
    }
    std::optional<CCheckupResultTree> tree = m_view.ResultTree();
    // A cleaned junk row gives its point back (true). Other repairs count as fixed instead.
    MarkRowRepaired(tree ? tree->Tree().FindNodeByName(CCheckupTexts::RowName(L"dnql", data.itemId)) : 0, true);
}

void CCheckupRepairs::OnCleanFinished(const TrashCleanEventData& data)
{
    if (m_nCleanSerial == 0 || data.runSerial != m_nCleanSerial)
        return;
    m_nCleanSerial = 0;
    m_engines.StopTrashRelay(false);
    // The engine has said all it will: an item it did not report cleaned is still there.
    std::optional<CCheckupResultTree> tree = m_view.ResultTree();
    // Example: a clean asked for {4, 7, 9} and reported 4 and 9 cleaned; only row 7 is marked
    // failed.
    for (INT32 nId : m_vecCleanRequest)
    {
        if (!m_run.Findings().IsCleaned(nId) && tree)
            MarkRowFailed(tree->Tree().FindNodeByName(CCheckupTexts::RowName(L"dnql", nId)));
    }
    m_vecCleanRequest.clear();
    ContinueOneClickAfterClean();
}

void CCheckupRepairs::OnPatchDone(INT32 nPatchId, bool bInstalled)
{
    if (nPatchId <= 0)
        return;
    // Patch rows only: a junk row may carry the same number. An installed patch gives no point
    // back but is no longer missing.
    std::optional<CCheckupResultTree> tree = m_view.ResultTree();
    if (int nRow = tree ? tree->Tree().FindNodeByName(CCheckupTexts::RowName(L"gwld", nPatchId)) : 0)
    {
        if (bInstalled)
            MarkRowRepaired(nRow, false);
        else
            MarkRowFailed(nRow);
    }
    // Only patches of this repair count, each once. Example: with {12, 30} requested, a repeated
    // report of 12 leaves one done; 30 then makes two of two and starts the thread step.
    if (!ContainsSorted(m_vecRepairPatches, nPatchId) || !InsertSorted(m_vecPatchesDone, nPatchId))
        return;
    if (m_bOneClick && m_vecPatchesDone.size() >= m_vecRepairPatches.size() && !StopsForExit())
    {
        if (!StartRepairThread(RepairThreadGroups(), true))
            FinishOneClick();
    }
}

void CCheckupRepairs::OnThreadStatus(const wchar_t* pszStatus) { SetStatus(pszStatus); }

void CCheckupRepairs::OnThreadFinished()
{
    // Only a one-click chain has anything to finish; a group repaired on its own does not.
    if (m_bOneClick)
        FinishOneClick();
}

void CCheckupRepairs::MarkRowRepaired(int nNodeId, bool bPointBack)
{
    std::optional<CCheckupResultTree> tree = m_view.ResultTree();
    TreeNodeRecord* pNode = tree && nNodeId > 0 ? tree->Tree().GetNode(nNodeId) : nullptr;
    // A row counts once, however often its repair is reported.
    if (!pNode || pNode->nHandled == 1)
        return;
    CDuiTreeCtrlMorvel& rows = tree->Tree();
    rows.SetNodeHandled(nNodeId, 1);
    ClearRowFailure(*tree, nNodeId);
    if (bPointBack)
        m_run.Score().GiveBack();
    else
        m_run.Score().CountFixed();
    // A sub-group is done when all its rows are, not when its repair starts: a group whose rows
    // failed keeps its action for them.
    const int nParent = pNode->nParentId;
    // Parents at level 0 are never marked here; only sub-groups are.
    if (nParent > 0 && rows.GetNodeLevel(nParent) > 0)
    {
        bool bAllDone = true;
        // Stops at the first child that is not handled. Example: a sub-group of three rows becomes
        // handled only when its third row does.
        for (int nChild = rows.GetFirstChild(nParent); nChild > 0 && bAllDone; nChild = rows.GetNextSibling(nChild))
            bAllDone = rows.GetNode(nChild)->nHandled == 1;
        if (bAllDone)
            rows.SetNodeHandled(nParent, 1);
    }
    m_view.ShowRowsChanged();
    m_view.ShowRepairFigures();
    m_view.ShowRowDone(nNodeId);
}

void CCheckupRepairs::MarkRowFailed(int nNodeId)
{
    std::optional<CCheckupResultTree> tree = m_view.ResultTree();
    TreeNodeRecord* pNode = tree && nNodeId > 0 ? tree->Tree().GetNode(nNodeId) : nullptr;
    CDuiText* pText = pNode ? tree->RowText(nNodeId) : nullptr;
    // Repaired rows, rows with no text and rows already marked failed are left alone. The text is
    // saved only on the first failure, so ClearRowFailure restores the text from before any
    // failure.
    if (!pNode || pNode->nHandled == 1 || !pText || m_mapFailedRows.count(nNodeId))
        return;
    RowTextState state;
    state.strTitle = pText->GetTitle();
    state.strMark = pText->GetMark();
    state.clrMark = pText->GetMarkColor();
    state.nStart = pText->GetMarkStart();
    m_mapFailedRows.emplace(nNodeId, state);
    const CString strFailed = CCheckupTexts::FailedRowText(state.strTitle, CCheckupTexts::KindOfName(pNode->strName));
    // The mark starts where the original title ends. Example: with a 10-character title, the text
    // from index 10 of strFailed becomes the mark, shown in kRedMark.
    const int nStart = state.strTitle.GetLength();
    pText->SetMarkText(strFailed, strFailed.Mid(nStart), kRedMark, nStart);
    m_view.ShowRowsChanged();
}

void CCheckupRepairs::ClearRowFailure(CCheckupResultTree& tree, int nNodeId)
{
    // The saved title and mark are put back and the entry dropped, so a later failure of the same
    // row saves its text afresh.
    auto it = m_mapFailedRows.find(nNodeId);
    if (it == m_mapFailedRows.end())
        return;
    if (CDuiText* pText = tree.RowText(nNodeId))
        pText->SetMarkText(it->second.strTitle, it->second.strMark, it->second.clrMark, it->second.nStart);
    m_mapFailedRows.erase(it);
}
