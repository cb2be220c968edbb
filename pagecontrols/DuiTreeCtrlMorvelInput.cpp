// Result tree: hit tests, mouse and wheel input, the messages to the page and the cell tool tips.
//
// A page handler runs inside every message the tree sends and may change the tree there (delete the
// row, clear everything): after each message the tree finds its nodes again by id.
#include <algorithm>
#include <climits>

#include "framework/DuiActionServices.h"
#include "framework/controls/DuiScrollVertical.h"
#include "framework/controls/DuiText.h"
#include "pagecontrols/DuiTreeCtrlMorvel.h"

namespace {

int ClampToInt(long long v)
{
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

// A text the page put into the cell that had to cut its one line at the last paint: the cell's tip
// gives it whole, as it does a cut title of the cell's own.
const CDuiText* CutCellText(const TreeItemRecord& item)
{
    for (CControlBase* pControl : item.vecControl)
    {
        const auto* pText = dynamic_cast<const CDuiText*>(pControl);
        if (pText && pText->GetVisible() && pText->IsTitleCut())
            return pText;
    }
    return nullptr;
}

}  // namespace

// ---- hit tests ------------------------------------------------------------------------------------------

BOOL CDuiTreeCtrlMorvel::PtInNodeRow(CPoint point, int nIndex) const
{
    if (!m_store.IsValidIndex(nIndex) || m_store.At(nIndex).bHide)
        return FALSE;
    CRect rc = m_store.At(nIndex).rcRow;
    rc.OffsetRect(RowOrigin());
    return rc.PtInRect(point);
}

BOOL CDuiTreeCtrlMorvel::PtInNodeCheck(CPoint point, int nIndex) const
{
    if (!m_store.IsValidIndex(nIndex) || m_store.At(nIndex).bHide)
        return FALSE;
    CRect rc = m_store.At(nIndex).rcCheck;
    if (rc.IsRectEmpty())
        return FALSE;
    rc.OffsetRect(RowOrigin());
    return rc.PtInRect(point);
}

int CDuiTreeCtrlMorvel::HitTestCell(CPoint point, int nIndex) const
{
    if (!m_store.IsValidIndex(nIndex) || m_store.At(nIndex).bHide)
        return -1;
    const TreeNodeRecord& node = m_store.At(nIndex);
    CPoint ptOrigin = RowOrigin();
    ptOrigin.x += m_nLeftPos;
    for (size_t k = 0; k < node.vecItems.size(); ++k)
    {
        CRect rc = node.vecItems[k].rc;
        rc.OffsetRect(ptOrigin);
        if (rc.PtInRect(point))
            return static_cast<int>(k);
    }
    return -1;
}

BOOL CDuiTreeCtrlMorvel::HitToggleOrStateCell(CPoint point, int nIndex) const
{
    if (!m_store.IsValidIndex(nIndex) || m_store.At(nIndex).bHide)
        return FALSE;
    const TreeNodeRecord& node = m_store.At(nIndex);
    if (m_imageToggle.IsLoaded() && m_store.HasChildren(node.nId))
    {
        long long nWidth = m_imageToggle.sizeFrame.cx;
        long long nLeft = nWidth * m_vecLevel[static_cast<size_t>(nIndex)];
        CRect rc(ClampToInt(nLeft), node.rcRow.top, ClampToInt(nLeft + nWidth), node.rcRow.bottom);
        rc.OffsetRect(RowOrigin());
        if (rc.PtInRect(point))
            return TRUE;
    }
    CPoint ptOrigin = RowOrigin();
    ptOrigin.x += m_nLeftPos;
    for (const TreeItemRecord& item : node.vecItems)
    {
        if (!item.bStateImage)
            continue;
        CRect rc = item.rc;
        rc.OffsetRect(ptOrigin);
        if (rc.PtInRect(point))
            return TRUE;
    }
    return FALSE;
}

int CDuiTreeCtrlMorvel::NodeIndexAt(CPoint point) const
{
    int nRow = RowAtContentY(static_cast<long long>(point.y) - m_rc.top + m_nScrollOffset);
    if (nRow < 0)
        return -1;
    int nIndex = m_vecRows[static_cast<size_t>(nRow)];
    return PtInNodeRow(point, nIndex) ? nIndex : -1;
}

// ---- tool tips --------------------------------------------------------------------------------------------

void CDuiTreeCtrlMorvel::UpdateCellTooltip(int nIndex)
{
    if (m_nGridTip == 0 || !m_store.IsValidIndex(nIndex))
        return;
    const TreeNodeRecord& node = m_store.At(nIndex);
    int nColumn = node.nHoverItem;
    if (nColumn < 0 || nColumn >= static_cast<int>(node.vecItems.size()))
    {
        ClearRowTooltip();
        return;
    }
    const TreeItemRecord& item = node.vecItems[static_cast<size_t>(nColumn)];
    if (item.bNeedTitleTip)
        ShowCellTooltip(node.nId, nColumn, item.strTitle);
    else if (item.bNeedContentTip)
        ShowCellTooltip(node.nId, nColumn, item.strContent);
    else if (const CDuiText* pText = CutCellText(item))
        ShowCellTooltip(node.nId, nColumn, pText->GetTitle());
    else
        ClearRowTooltip();
}

void CDuiTreeCtrlMorvel::ShowCellTooltip(int nId, int nColumn, const CString& strText)
{
    int nIndex = m_store.FindIndex(nId);
    if (nIndex < 0)
        return;
    if (nId == m_nTipNodeId && nColumn == m_nTipColumn && m_nScrollOffset == m_nTipOffset)
        return;
    const TreeNodeRecord& node = m_store.At(nIndex);
    const TreeItemRecord* pItem =
        (nColumn >= 0 && nColumn < static_cast<int>(node.vecItems.size())) ? &node.vecItems[static_cast<size_t>(nColumn)]
                                                                           : nullptr;
    if (pItem && (pItem->bNeedTitleTip || pItem->bNeedContentTip || CutCellText(*pItem)))
    {
        CRect rc = pItem->rc;
        rc.OffsetRect(RowOrigin());
        ShowTooltip(this, strText, rc, FALSE, m_nTipWidth);
    }
    else
    {
        ClearTooltip();
    }
    m_nTipNodeId = nId;
    m_nTipColumn = nColumn;
    m_nTipOffset = m_nScrollOffset;
}

void CDuiTreeCtrlMorvel::ClearRowTooltip()
{
    // Only a tip of the tree's own: another control's tip is not the tree's to remove.
    if (m_nTipNodeId == 0 && m_nTipColumn == -1)
        return;
    ClearTooltip();
    m_nTipNodeId = 0;
    m_nTipColumn = -1;
    m_nTipOffset = 0;
}

// ---- mouse ----------------------------------------------------------------------------------------------

void CDuiTreeCtrlMorvel::NotePointer(CPoint point)
{
    m_ptPointer = point;
    m_bPointerSeen = TRUE;
}

BOOL CDuiTreeCtrlMorvel::OnMouseMove(UINT, CPoint point)
{
    NotePointer(point);
    if (m_store.IsEmpty())
        return FALSE;
    const int nOldHover = m_nHoverRow;
    const int nOldCell = m_store.IsValidIndex(nOldHover) ? m_store.At(nOldHover).nHoverItem : -1;
    if (m_rc.PtInRect(point))
    {
        if (PtInNodeRow(point, m_nHoverRow))
        {
            // Moves inside the row under the pointer tell the page nothing.
            TreeNodeRecord& node = m_store.At(m_nHoverRow);
            int nCell = HitTestCell(point, m_nHoverRow);
            if (nCell != node.nHoverItem)
            {
                node.nHoverItem = nCell;
                RequestRepaint();
            }
            UpdateCellTooltip(m_nHoverRow);
            return FALSE;
        }
        m_nHoverRow = -1;
        int nIndex = NodeIndexAt(point);
        if (nIndex >= 0)
        {
            m_store.At(nIndex).nHoverItem = HitTestCell(point, nIndex);
            m_nHoverRow = nIndex;
        }
    }
    else
    {
        m_nHoverRow = -1;
    }
    SendToParent(MSG_MOUSE_MOVE, static_cast<WPARAM>(point.x), static_cast<LPARAM>(point.y));
    const int nNewCell = m_store.IsValidIndex(m_nHoverRow) ? m_store.At(m_nHoverRow).nHoverItem : -1;
    if (m_nHoverRow == nOldHover && nNewCell == nOldCell)
        return FALSE;
    RequestRepaint();
    return TRUE;
}

BOOL CDuiTreeCtrlMorvel::OnLButtonDown(UINT, CPoint)
{
    // The release decides; a press neither marks a row nor tells the page.
    return TRUE;
}

void CDuiTreeCtrlMorvel::CascadeCheck(int nClickedId)
{
    int nIndex = m_store.FindIndex(nClickedId);
    if (nIndex < 0)
        return;
    // A node without a check box has no state to hand down: its descendants keep their boxes.
    const int nState = m_store.At(nIndex).nCheck;
    if (nState != 0 && nState != 1)
        return;
    const int nLevel = m_vecLevel[static_cast<size_t>(nIndex)];
    std::vector<int> vecIds;
    for (int j = nIndex + 1; j < m_store.GetCount() && m_vecLevel[static_cast<size_t>(j)] > nLevel; ++j)
        vecIds.push_back(m_store.At(j).nId);
    for (int nId : vecIds)
    {
        const int nIndex = m_store.FindIndex(nId);
        if (nIndex < 0)
            continue;
        TreeNodeRecord* pNode = &m_store.At(nIndex);
        const BOOL bHadBox = pNode->nCheck != -1;
        pNode->nCheck = nState;
        // A row that had no box gets one: it is clickable where it is drawn.
        const int nRow = m_vecRowOfIndex[static_cast<size_t>(nIndex)];
        if (!bHadBox && nRow >= 0)
            LayoutNodeRow(nIndex, m_vecRowTop[static_cast<size_t>(nRow)]);
        SendToParent(MSG_CHECK_TOGGLED, static_cast<WPARAM>(nId), static_cast<LPARAM>(nState));
        RequestRepaint();
    }
}

void CDuiTreeCtrlMorvel::FollowPointer(CPoint point)
{
    // Rows can come or scroll under a pointer at rest, and no move tells the tree: the hover row may
    // still name the row that was there before, and a click on the row or the box the user sees
    // would be lost. The release is taken as at a move to its point.
    if (PtInNodeRow(point, m_nHoverRow))
        return;
    const int nIndex = m_rc.PtInRect(point) ? NodeIndexAt(point) : -1;
    if (nIndex == m_nHoverRow)
        return;
    if (nIndex >= 0)
        m_store.At(nIndex).nHoverItem = HitTestCell(point, nIndex);
    m_nHoverRow = nIndex;
    RequestRepaint();
}

void CDuiTreeCtrlMorvel::FollowScroll()
{
    m_nScrollOffset = ComputeScrollOffset();
    // Before the first move nothing says where the pointer is: row 0 stays the hover row.
    if (m_bPointerSeen)
        FollowPointer(m_ptPointer);
}

BOOL CDuiTreeCtrlMorvel::OnLButtonUp(UINT, CPoint point)
{
    NotePointer(point);
    if (m_store.IsEmpty())
        return FALSE;
    FollowPointer(point);
    if (!PtInNodeRow(point, m_nHoverRow))
        return FALSE;
    TreeNodeRecord& node = m_store.At(m_nHoverRow);
    const int nId = node.nId;
    if (PtInNodeCheck(point, m_nHoverRow))
    {
        node.nCheck = node.nCheck == 1 ? 0 : 1;
        SendToParent(MSG_CHECK_TOGGLED, static_cast<WPARAM>(nId), static_cast<LPARAM>(node.nCheck));
        RequestRepaint();
    }
    else
    {
        if (m_store.HasChildren(nId))
        {
            node.bCollapse = !node.bCollapse;
        }
        else if (node.nCheck == 0 || node.nCheck == 1)
        {
            node.nCheck = node.nCheck == 1 ? 0 : 1;
            SendToParent(MSG_CHECK_TOGGLED, static_cast<WPARAM>(nId), static_cast<LPARAM>(node.nCheck));
            RequestRepaint();
        }
        LayoutRows();
    }
    // Also after a click that only collapsed or expanded: pages rebuild their totals from it.
    CascadeCheck(nId);
    SendToParent(MSG_BUTTON_UP, 0, 0);
    return TRUE;
}

BOOL CDuiTreeCtrlMorvel::OnLButtonDblClk(UINT, CPoint point)
{
    if (m_store.IsEmpty() || !m_rc.PtInRect(point))
        return FALSE;
    int nIndex = NodeIndexAt(point);
    if (nIndex < 0 || PtInNodeCheck(point, nIndex) || HitToggleOrStateCell(point, nIndex))
        return FALSE;
    SendToParent(MSG_BUTTON_DBLCLK, static_cast<WPARAM>(m_store.At(nIndex).nId),
                 static_cast<LPARAM>(HitTestCell(point, nIndex)));
    return TRUE;
}

BOOL CDuiTreeCtrlMorvel::OnScroll(BOOL, UINT nFlags, CPoint point)
{
    if (m_rc.Height() >= m_nTotalHeight)
        return FALSE;
    NotePointer(point);
    // A position set from outside since the last paint is where the step starts from.
    if (m_bScrollSync)
        m_nScrollOffset = ComputeScrollOffset();
    if (GetVScrollBar()->ScrollRows(nFlags == 1 ? 1 : -1))
    {
        // The page places its row buttons at the hover row from this message: the pointer is at
        // rest, so no move would take the hover to the row that came under it.
        FollowScroll();
        // Both addresses are good only while the page handles the message.
        CPoint ptMouse = point;
        UINT uDirection = nFlags;
        SendToParent(MSG_SCROLL_CHANGE, reinterpret_cast<WPARAM>(&ptMouse), reinterpret_cast<LPARAM>(&uDirection));
        RequestRepaint();
    }
    return TRUE;
}

LRESULT CDuiTreeCtrlMorvel::RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uID == 1 && uMsg == MSG_SCROLL_CHANGE)
    {
        // The thumb or an arrow moved the rows. The page follows the hover row from the tree's
        // moves: when a row was or is under the pointer, it hears of the rows that moved under it
        // as of a move to the pointer.
        const int nOldHover = m_nHoverRow;
        FollowScroll();
        if (m_bPointerSeen && (m_store.IsValidIndex(nOldHover) || m_store.IsValidIndex(m_nHoverRow)))
            SendToParent(MSG_MOUSE_MOVE, static_cast<WPARAM>(m_ptPointer.x), static_cast<LPARAM>(m_ptPointer.y));
        RequestRepaint();
    }
    if (uID == GetID() && uMsg == MSG_BUTTON_DOWN && static_cast<int>(lParam) != -1)
    {
        // The tree sends no press itself; a press a page or a skin reports for a link cell still runs
        // the link.
        const TreeItemRecord* pItem = GetNodeItem(static_cast<int>(wParam), static_cast<int>(lParam));
        IDuiActionServices* pServices = GetDuiActionServices();
        if (pItem && !pItem->strLinkAction.IsEmpty() && pServices)
            pServices->QueueActionTask(uID, MSG_BUTTON_UP, wParam, lParam, GetName(), pItem->strLinkAction, m_pParent);
    }
    return CDuiTreeBase::RunAction(uID, uMsg, wParam, lParam);
}
