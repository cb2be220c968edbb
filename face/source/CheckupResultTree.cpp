/*
 * Builds and reads the check-up result tree control. BuildGroups clears the tree and inserts the
 * four group rows from kGroups. Each group row gets an icon, a hidden animation, a title and a
 * summary cell. AddSubGroup, AddItemRow and AddHomePageRow hang rows beneath them by looking up
 * their parent's name. ShowStageAnimation swaps icon and animation by control name. IsRepairable,
 * RepairableChildren and RowNumbers read each node's ignored, handled and check fields to choose
 * the rows a repair takes. Every cell control is made through the DuiSystem instance, so without
 * one no cells are created.
 */
#include "face/source/CheckupResultTree.h"

#include <cwchar>

#include "face/source/CheckupTexts.h"
#include "framework/DuiSystem.h"
#include "framework/controls/DuiText.h"
#include "pagecontrols/DuiTreeCtrlMorvel.h"

namespace {

const wchar_t kSkinFolder[] = L".\\DARuvuRA\\skins\\morveltavrin\\";
const UINT32 kItemText = 0xFFC0C0C0;
const wchar_t kAnimationName[] = L"dongtaitubiao";

// The four group rows, in order.
struct GroupRow
{
    const wchar_t* pszName;
    const wchar_t* pszIconName;
    const wchar_t* pszIcon;
    const wchar_t* pszTitle;
    const wchar_t* pszSummaryName;
    const wchar_t* pszSummary;
};
// The order here is the order of the top-level rows. pszName is what AddSubGroup, StageGroup and
// ShowStageAnimation look rows up by, and pszIconName must match the icon control's name for the
// swap to work.
const GroupRow kGroups[] = {
    {L"dnsu000", L"diannaoshudutubiao", L"diannaosudu.png", L"电脑速度", L"diannaoshudutishi",
     L"检测到0个影响电脑速度的问题 -0分"},
    {L"gwld001", L"gaoweiloudongtubiao", L"gaoweiloudong.png", L"高危漏洞", L"gaoweiloudongtishi", L"已发现0个高危漏洞"},
    {L"xtyc000", L"xitongyichangtubiao", L"xitongyichang.png", L"系统异常", L"xitongyichangtishi",
     L"检测到系统存在0个异常 -0分"},
    {L"yhjy000", L"youhuajianyitubiao", L"youhuajianyi.png", L"优化建议", L"youhuanjianyitishi",
     L"检测到0个可手动优化项 -0分"},
};

}  // namespace

CCheckupResultTree::CCheckupResultTree(CDuiTreeCtrlMorvel& tree, HWND hHost) : m_tree(tree),
                                                                               m_hHost(hHost) {}

const wchar_t* CCheckupResultTree::StageGroup(int nStage)
{
    // Slot 0 is null so a stage number indexes the table directly. Stages 1 and 2 share the first
    // group and stages 5 and 6 the last. Any stage outside 1 to 6 returns null.
    static const wchar_t* const kStageGroups[] = {nullptr, L"dnsu000", L"dnsu000", L"gwld001",
                                                  L"xtyc000", L"yhjy000", L"yhjy000"};
    return nStage >= 1 && nStage <= 6 ? kStageGroups[nStage] : nullptr;
}

CControlBase* CCheckupResultTree::NewCellControl(const wchar_t* pszTag, const CString& strName,
                                                 const wchar_t* pszPos) const
{
    // Without a DuiSystem instance no control can be made, and null is returned.
    if (!DuiSystem::HasInstance())
        return nullptr;
    // Made without a parent, the tree adopts it with its cell: until then its title, font and
    // settings ask nobody for a repaint (the tree repaints the row it adds once).
    CControlBase* pControl = DuiSystem::Instance()->CreateControlFromTag(pszTag, m_hHost, nullptr);
    if (!pControl)
        return nullptr;
    pControl->SetName(strName);
    pControl->SetPosText(pszPos);
    pControl->SetAttribute(L"response", L"0", FALSE);
    pControl->SetSubShow(TRUE);
    return pControl;
}

CControlBase* CCheckupResultTree::NewCellText(const CString& strName, const wchar_t* pszPos, const CString& strTitle,
                                              const wchar_t* pszFont, UINT32 clrText) const
{
    CControlBase* pControl = NewCellControl(L"text", strName, pszPos);
    // A created control that is not a CDuiText is returned without a title, font or colour.
    if (auto* pText = dynamic_cast<CDuiText*>(pControl))
    {
        pText->SetTitle(strTitle);
        pText->SetFontByName(pszFont);
        pText->m_clrText = clrText;
        // A row holds one line: a longer text (a path, say) would run into the row below. It is
        // cut with an ellipsis, and the row's tip gives it whole.
        pText->SetEllipsis(TRUE);
    }
    return pControl;
}

void CCheckupResultTree::BuildGroups()
{
    // Clearing first lets BuildGroups start each run over. It drops every sub-group and finding
    // row from the previous run.
    m_tree.ClearNodes();
    m_tree.SetCollapseImageFile(CString(kSkinFolder) + L"tree_collapse.png");
    for (const GroupRow& group : kGroups)
    {
        int nId = m_tree.InsertNode(0, group.pszName, CString(), FALSE, -1, 0, CString(), -1, CString(), -1);
        m_tree.SetNodeItem(nId, 0, CString(), CString(), TRUE, -1, 0, CString());
        m_tree.SetNodeItem(nId, 1, CString(), CString(), TRUE, -1, 0, CString());
        // Group rows start unhandled.
        m_tree.SetNodeHandled(nId, 0);
        if (CControlBase* pIcon = NewCellControl(L"imgmorvel", group.pszIconName, L"7, 18, 25, 36"))
        {
            pIcon->SetAttribute(L"image", CString(kSkinFolder) + group.pszIcon, FALSE);
            m_tree.AddNodeItemControl(nId, 0, pIcon);
        }
        // The animation sits at the same position as the icon in the same cell but starts hidden.
        // ShowStageAnimation shows exactly one of the two for each group.
        if (CControlBase* pAnimation = NewCellControl(L"animateimg", kAnimationName, L"7, 18, 25, 36"))
        {
            pAnimation->SetAttribute(L"image", CString(kSkinFolder) + L"zhengzaijiancha.png", FALSE);
            pAnimation->SetAttribute(L"img-count", L"12", FALSE);
            pAnimation->SetAttribute(L"maxindex", L"12", FALSE);
            pAnimation->SetAttribute(L"timer-count", L"10", FALSE);
            pAnimation->SetAttribute(L"run", L"1", FALSE);
            pAnimation->SetSubShow(FALSE);
            m_tree.AddNodeItemControl(nId, 0, pAnimation);
        }
        // Our bold 16-pixel face needs more room than four characters of 20 pixels.
        m_tree.AddNodeItemControl(nId, 0, NewCellText(group.pszTitle, L"30, 15, 130, 36", group.pszTitle, L"bigbig16", 0xFF333333));
        m_tree.AddNodeItemControl(nId, 0, NewCellText(group.pszSummaryName, L"130, 19, 420, 34", group.pszSummary, L"default", kItemText));
        m_tree.SetNodeItemStateImage(nId, 0, TRUE);
        m_tree.SetNodeCollapsePosX(nId, 0, 680);
        m_tree.SetNodeCheckBoxPosX(nId, 7);
        m_tree.SetNodeHoverColorPosX(nId, 0);
        m_tree.SetNodeHoverColorWidth(nId, 720);
    }
    m_tree.LayoutRows();
}

int CCheckupResultTree::AddSubGroup(const wchar_t* pszGroup, const wchar_t* pszName, const wchar_t* pszTextName,
                                    const CString& strSummary)
{
    // FindNodeByName gives 0 for a missing name, and that 0 is returned to the caller as the
    // failure value.
    int nGroup = m_tree.FindNodeByName(pszGroup);
    if (!nGroup)
        return 0;
    int nId = m_tree.InsertNode(nGroup, pszName, CString(), FALSE, -1, 0, CString(), -1, CString(), -1);
    m_tree.SetNodeItem(nId, 0, CString(), CString(), TRUE, -1, 0, CString());
    m_tree.SetNodeItem(nId, 1, CString(), CString(), TRUE, -1, 0, CString());
    m_tree.SetNodeHoverColorPosX(nId, 25);
    m_tree.SetNodeHoverColorWidth(nId, 695);
    m_tree.SetNodeTogglePosX(nId, 30);
    m_tree.SetNodeHandled(nId, 0);
    // Rows start not ignored; MarkSubtreeIgnored later sets the flag to 1.
    m_tree.SetNodeIgnored(nId, 0);
    m_tree.AddNodeItemControl(nId, 0, NewCellText(pszTextName, L"30, 6, 360, 25", strSummary, L"default", kItemText));
    return nId;
}

int CCheckupResultTree::AddItemRow(int nParent, const CString& strName, const CString& strText, const wchar_t* pszPos,
                                   bool bWide)
{
    if (!nParent)
        return 0;
    // Boot, patch and optimisation rows carry a ticked box; junk and system rows none.
    int nCheck = bWide ? 1 : -1;
    // nCheck -1 means no box, which IsRepairable treats as ticked. A wide row is created with 1,
    // and only a box unticked to 0 keeps a row out of a repair.
    int nId = m_tree.InsertNode(nParent, strName, CString(), FALSE, -1, 0, CString(), -1, CString(), nCheck);
    m_tree.SetNodeItem(nId, 0, CString(), CString(), TRUE, -1, 0, CString());
    m_tree.SetNodeItem(nId, 1, CString(), CString(), TRUE, -1, 0, CString());
    m_tree.SetNodeHandled(nId, 0);
    m_tree.SetNodeIgnored(nId, 0);
    if (bWide)
    {
        m_tree.SetNodeHoverColorPosX(nId, 25);
        m_tree.SetNodeHoverColorWidth(nId, 695);
        m_tree.SetNodeCheckBoxPosX(nId, 30);
        m_tree.SetNodeCheck(nId, 1);
    }
    else
    {
        // Narrow rows start further right but end at the same place as the others: 33 + 687, 25 +
        // 695 and the group's 0 + 720 all reach 720.
        m_tree.SetNodeHoverColorPosX(nId, 33);
        m_tree.SetNodeHoverColorWidth(nId, 687);
    }
    m_tree.AddNodeItemControl(nId, 0, NewCellText(strName, pszPos, strText, L"default", kItemText));
    return nId;
}

bool CCheckupResultTree::AddHomePageRow()
{
    // The home-page row is laid out as a sub-group row of the optimisation group.
    return AddSubGroup(L"yhjy000", L"zysd", L"kaijijiashu", L"IE主页未锁定，易被恶意程序篡改") != 0;
}

void CCheckupResultTree::ShowStageAnimation(int nStage)
{
    const wchar_t* pszCurrent = StageGroup(nStage);
    for (const GroupRow& group : kGroups)
    {
        TreeNodeRecord* pNode = m_tree.GetNode(m_tree.FindNodeByName(group.pszName));
        // A group row that cannot be found is skipped, so the other groups still switch.
        if (!pNode)
            continue;
        // A null current group matches nothing, so every group shows its icon and no animation
        // runs.
        const bool bCurrent = pszCurrent && std::wcscmp(pszCurrent, group.pszName) == 0;
        for (const TreeItemRecord& cell : pNode->vecItems)
        {
            for (CControlBase* pControl : cell.vecControl)
            {
                // Cell controls show with their row only: the tree places and shows them when it
                // draws the row, so a row off screen keeps its pictures out of sight.
                if (pControl->GetName() == group.pszIconName)
                    pControl->SetSubShow(bCurrent ? FALSE : TRUE);
                else if (pControl->GetName() == kAnimationName)
                    pControl->SetSubShow(bCurrent ? TRUE : FALSE);
            }
        }
    }
    // The flags only take effect when the tree redraws its rows, hence one repaint after every
    // group is set.
    m_tree.RepaintViaParent(TRUE);
}

void CCheckupResultTree::MarkSubtreeIgnored(int nNodeId)
{
    // This is a depth-first walk in which the node itself is left unmarked. Each sibling loop ends
    // at the first child id of 0 or below.
    for (int nChild = m_tree.GetFirstChild(nNodeId); nChild > 0; nChild = m_tree.GetNextSibling(nChild))
    {
        m_tree.SetNodeIgnored(nChild, 1);
        MarkSubtreeIgnored(nChild);
    }
}

CDuiText* CCheckupResultTree::RowText(int nNodeId) const
{
    // Ids of 0 or below are never looked up, so a failed AddSubGroup or AddItemRow id simply gives
    // null.
    TreeNodeRecord* pNode = nNodeId > 0 ? m_tree.GetNode(nNodeId) : nullptr;
    if (!pNode || pNode->vecItems.empty())
        return nullptr;
    // The first CDuiText in cell 0 is returned. Sub-group and finding rows get exactly one control
    // there, their text.
    for (CControlBase* pControl : pNode->vecItems[0].vecControl)
    {
        if (auto* pText = dynamic_cast<CDuiText*>(pControl))
            return pText;
    }
    return nullptr;
}

bool CCheckupResultTree::IsRepairable(int nNodeId) const
{
    TreeNodeRecord* pNode = m_tree.GetNode(nNodeId);
    // A row without a check box counts as ticked.
    return pNode && !pNode->nIgnored && pNode->nHandled != 1 && pNode->nCheck != 0;
}

std::vector<int> CCheckupResultTree::RepairableChildren(int nNodeId) const
{
    std::vector<int> vecChildren;
    if (nNodeId <= 0)
        return vecChildren;
    for (int nChild = m_tree.GetFirstChild(nNodeId); nChild > 0; nChild = m_tree.GetNextSibling(nChild))
    {
        // Only direct children are looked at, in sibling order; grandchildren are not visited.
        if (IsRepairable(nChild))
            vecChildren.push_back(nChild);
    }
    return vecChildren;
}

std::vector<INT32> CCheckupResultTree::RowNumbers(int nNodeId, bool bGroup) const
{
    std::vector<INT32> vecNumbers;
    if (bGroup)
    {
        for (int nChild : RepairableChildren(nNodeId))
        {
            // Children whose name yields number 0 are left out, so the list can be shorter than
            // the repairable children.
            if (int nNumber = CCheckupTexts::RowNumber(m_tree.GetNode(nChild)->strName))
                vecNumbers.push_back(nNumber);
        }
    }
    else if (TreeNodeRecord* pNode = m_tree.GetNode(nNodeId))
    {
        if (int nNumber = CCheckupTexts::RowNumber(pNode->strName))
            vecNumbers.push_back(nNumber);
    }
    return vecNumbers;
}

std::vector<int> CCheckupResultTree::FindRows(std::initializer_list<const wchar_t*> names) const
{
    std::vector<int> vecIds;
    for (const wchar_t* pszName : names)
    {
        // Names with no row are dropped silently, so the result can be shorter than the list, with
        // its order kept.
        if (int nId = m_tree.FindNodeByName(pszName))
            vecIds.push_back(nId);
    }
    return vecIds;
}
