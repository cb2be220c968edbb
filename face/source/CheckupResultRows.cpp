/*
 * Adds each ended stage's rows to the result tree and sets the summaries of their sub-group and
 * group rows. AddStageRows picks the adder for the stage; every adder sets its summaries by name
 * through m_findFn even when the tree is missing, and adds rows only when it is there.
 * m_nRowsCounter is shared state across stages: the junk adder restarts it and the boot adder adds
 * to it for the speed summary, and the system stage clears it. The home-page adder then sets it to
 * 1 or 0 for the optimisation adder. The stages must therefore arrive in run order for the group
 * counts to come out right.
 */
#include "face/source/CheckupResultRows.h"

#include "face/source/CheckupRun.h"
#include "face/source/CheckupTexts.h"
#include "face/source/LeakRepairTexts.h"
#include "framework/controls/DuiText.h"

namespace {

const UINT32 kRedMark = 0xFFFF0000;

CString Format1(const wchar_t* pszFormat, int nValue)
{
    CString strText;
    strText.Format(pszFormat, nValue);
    return strText;
}

}  // namespace

void CCheckupResultRows::AddStageRows(int nStage, std::optional<CCheckupResultTree> tree, const CCheckupRun& run,
                                      const std::vector<TrashCleanItem>& vecItems)
{
    // The pointer aims into the optional held by this call's parameter, so it is valid only until
    // AddStageRows returns; a missing tree becomes null and each adder then sets summaries only.
    CCheckupResultTree* pTree = tree ? &*tree : nullptr;
    switch (nStage)
    {
    case CCheckupRun::kStageJunk:
        AddTrashRows(pTree, run, vecItems);
        break;
    case CCheckupRun::kStageBoot:
        AddBootRows(pTree, run);
        break;
    case CCheckupRun::kStageLeak:
        AddLeakRows(pTree, run);
        break;
    case CCheckupRun::kStageSystem:
        AddSystemRows(pTree, run);
        // The optimisation group counts its own rows (the home-page row among them), not the patches'.
        m_nRowsCounter = 0;
        break;
    case CCheckupRun::kStageHomePage:
        AddHomePageRow(pTree);
        break;
    case CCheckupRun::kStageOptimise:
        AddOptimiseRows(pTree, run);
        break;
    default:
        break;
    }
}

void CCheckupResultRows::MarkGroupsNotChecked(const CCheckupRun& run) const
{
    // Each group row's summary and the stage whose end gives its figures.
    static const struct
    {
        const wchar_t* pszSummary;
        int nLastStage;
    } kGroups[] = {
        {L"diannaoshudutishi", CCheckupRun::kStageBoot},
        {L"gaoweiloudongtishi", CCheckupRun::kStageLeak},
        {L"xitongyichangtishi", CCheckupRun::kStageSystem},
        {L"youhuanjianyitishi", CCheckupRun::kStageOptimise},
    };
    for (const auto& group : kGroups)
    {
        // A group whose last stage has not ended gets the not-checked text with an empty mark,
        // which SetGroupSummary shows as a plain title without red.
        if (!run.HasEnded(group.nLastStage))
            SetGroupSummary(group.pszSummary, L"未检测", CString());
    }
}

void CCheckupResultRows::SetGroupSummary(const wchar_t* pszName, const CString& strText, const CString& strMark) const
{
    // A name that finds no control, or finds one that is not a CDuiText, leaves nothing changed.
    if (auto* pText = dynamic_cast<CDuiText*>(m_findFn(pszName)))
    {
        // The red part starts where the mark first occurs in the text. An empty mark, or a mark
        // the text does not contain, gives -1 and a plain title.
        int nStart = strMark.IsEmpty() ? -1 : strText.Find(strMark);
        if (nStart >= 0)
            pText->SetMarkText(strText, strMark, kRedMark, nStart);
        else
            pText->SetTitle(strText);
    }
}

void CCheckupResultRows::AddTrashRows(CCheckupResultTree* tree, const CCheckupRun& run,
                                      const std::vector<TrashCleanItem>& vecItems)
{
    // The junk stage is the first one counted, so the counter starts again here.
    m_nRowsCounter = 0;
    const int nSub = tree ? tree->AddSubGroup(L"dnsu000", L"dnql000", L"diannaoqingli", L"共发现0M垃圾") : 0;
    INT64 nTotal = 0;
    for (const TrashCleanEventData& junk : run.Findings().Junk())
    {
        // An entry with neither bytes nor files gets no row. One with files but no positive size
        // gets a row showing size 0.
        if (junk.sizeBytes <= 0 && junk.fileCount <= 0)
            continue;
        CString strName;
        // The name comes from a linear search of vecItems by id. An id with no match leaves the
        // name empty, so the row text begins with the separator.
        for (const TrashCleanItem& item : vecItems)
        {
            if (item.itemId == junk.itemId)
            {
                strName = CCheckupTexts::FieldText(item.name, kTrashNameChars);
                break;
            }
        }
        const INT64 nBytes = junk.sizeBytes > 0 ? junk.sizeBytes : 0;
        nTotal += nBytes;
        // The row is counted even without a tree, so the speed summary's count does not depend on
        // the tree.
        ++m_nRowsCounter;
        CString strSize = CCheckupTexts::SizeText(nBytes);
        CString strText = strName + L"：" + strSize;
        if (!tree)
            continue;
        tree->AddItemRow(nSub, CCheckupTexts::RowName(L"dnql", junk.itemId), strText, L"20, 0, 360, 25", false);
        // The red mark starts one past the name because the separator is a single character. For a
        // 4-character name, the size is marked from index 5.
        if (auto* pText = dynamic_cast<CDuiText*>(m_findFn(CCheckupTexts::RowName(L"dnql", junk.itemId))))
            pText->SetMarkText(strText, strSize, kRedMark, strName.GetLength() + 1);
    }
    CString strAmount = CCheckupTexts::SizeText(nTotal);
    SetGroupSummary(L"diannaoqingli", L"共发现" + strAmount + L"垃圾", strAmount);
}

void CCheckupResultRows::AddBootRows(CCheckupResultTree* tree, const CCheckupRun& run)
{
    const int nSub = tree ? tree->AddSubGroup(L"dnsu000", L"kjjs000", L"kaijijiashu", L"共发现0个开机加速项") : 0;
    for (const RunItemRecord& item : run.Findings().Boot())
    {
        ++m_nRowsCounter;
        if (tree)
            tree->AddItemRow(nSub, CCheckupTexts::RowName(L"kjjs", item.n[RunItemRecord::kRow]),
                             item.s[RunItemRecord::kName], L"20, 0, 360, 25", true);
    }
    // Every boot item gets a row, so this count equals the rows just added.
    CString strCount = Format1(L"%d个", static_cast<int>(run.Findings().Boot().size()));
    SetGroupSummary(L"kaijijiashu", L"共发现" + strCount + L"开机加速项", strCount);
    CString strPoints = Format1(L"-%d分", run.Score().Lost(CheckupGroup::kSpeed));
    // The counter here holds the junk rows plus the boot rows. For 3 junk rows and 2 boot items,
    // the speed summary reports 5.
    SetGroupSummary(L"diannaoshudutishi", Format1(L"检测到%d个影响电脑速度的问题 ", m_nRowsCounter) + strPoints,
                    strPoints);
}

void CCheckupResultRows::AddLeakRows(CCheckupResultTree* tree, const CCheckupRun& run)
{
    const int nSub = tree ? tree->AddSubGroup(L"gwld001", L"gwld000", L"gaoweiloudong", L"检测到系统存在0个高危漏洞") : 0;
    int nHighRisk = 0;
    for (const LeakRepairItem& item : run.Findings().Patches())
    {
        // Only items of severity 3 and above become rows and are counted. The counter they add to
        // is cleared at the system stage.
        if (item.severity < 3)
            continue;
        ++m_nRowsCounter;
        ++nHighRisk;
        CString strText = CLeakRepairTexts::KbText(item.kb, ARRAYSIZE(item.kb), item.title, ARRAYSIZE(item.title));
        if (tree)
            tree->AddItemRow(nSub, CCheckupTexts::RowName(L"gwld", item.patchId), strText, L"20, 0, 500, 25", true);
    }
    // The sub-group starts at 0 and says how many rows it holds once they are in.
    SetGroupSummary(L"gaoweiloudong", Format1(L"检测到系统存在%d个高危漏洞", nHighRisk), CString());
    CString strPoints = Format1(L"-%d分", run.Score().Lost(CheckupGroup::kLeak));
    SetGroupSummary(L"gaoweiloudongtishi", Format1(L"已发现%d个高危漏洞 ", nHighRisk) + strPoints, strPoints);
}

void CCheckupResultRows::AddSystemRows(CCheckupResultTree* tree, const CCheckupRun& run)
{
    const int nSub = tree ? tree->AddSubGroup(L"xtyc000", L"xtxf000", L"xitongxiufu", L"检测到系统存在0异常") : 0;
    int nIndex = 0;
    for (const SysRepairItem& item : run.Findings().Anomalies())
    {
        // System rows are named by their 1-based position in the findings, not by an id.
        ++nIndex;
        if (tree)
            tree->AddItemRow(nSub, CCheckupTexts::RowName(L"xtxf", nIndex),
                             CCheckupTexts::FieldText(item.name, ARRAYSIZE(item.name)), L"20, 0, 360, 25", false);
    }
    const int nCount = static_cast<int>(run.Findings().Anomalies().size());
    SetGroupSummary(L"xitongxiufu", Format1(L"检测到系统存在%d个异常", nCount), CString());
    // The group shows both points of each anomaly: the scan's and the row's.
    CString strPoints = Format1(L"-%d分", run.Score().Lost(CheckupGroup::kSystem));
    SetGroupSummary(L"xitongyichangtishi", Format1(L"检测到系统存在%d个异常 ", nCount) + strPoints, strPoints);
}

void CCheckupResultRows::AddOptimiseRows(CCheckupResultTree* tree, const CCheckupRun& run)
{
    const int nSub = tree ? tree->AddSubGroup(L"yhjy000", L"yhjs000", L"youhuajiashu", L"共发现0个优化加速项") : 0;
    int nRows = 0;
    for (const OptimiseItemRecord& item : run.Findings().Optimise())
    {
        ++nRows;
        if (tree)
            tree->AddItemRow(nSub, CCheckupTexts::RowName(L"yhjs", item.n[OptimiseItemRecord::kId]), item.name,
                             L"20, 0, 360, 25", true);
    }
    CString strCount = Format1(L"%d个", static_cast<int>(run.Findings().Optimise().size()));
    SetGroupSummary(L"youhuajiashu", L"共发现" + strCount + L"优化加速项", strCount);
    // Both points of each item and those of the home-page row.
    CString strPoints = Format1(L"-%d分", run.Score().Lost(CheckupGroup::kAdvice));
    // When the home-page stage ran between the system stage and this one, the counter is 1 if its
    // row was added and 0 otherwise. For 4 optimisation items and an added home-page row, the
    // summary counts 5.
    SetGroupSummary(L"youhuanjianyitishi", Format1(L"检测到%d个可手动优化项 ", nRows + m_nRowsCounter) + strPoints,
                    strPoints);
}

void CCheckupResultRows::AddHomePageRow(CCheckupResultTree* tree)
{
    // The counter is set rather than added to, so only the home-page row counts ahead of the
    // optimisation rows. It is 0 when the tree is missing or lacks the advice group.
    m_nRowsCounter = tree && tree->AddHomePageRow() ? 1 : 0;
}
