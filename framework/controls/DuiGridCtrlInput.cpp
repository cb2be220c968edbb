// Grid control: hit tests, mouse, tool tips, column resizing and the link action. Points arrive in
// window coordinates (the panel's own scrolling is off); the offsets are those of the last paint.
#include <algorithm>
#include <climits>

#include "framework/DuiActionServices.h"
#include "framework/controls/DuiGridCtrl.h"
#include "framework/controls/DuiScrollHorizontal.h"
#include "framework/controls/DuiScrollVertical.h"

// ---- hit tests ---------------------------------------------------------------------------------------------

CGridHitTest CDuiGridCtrl::Hits() const
{
    // Builds a hit tester from the model and the offsets of the last paint. Without a separator
    // image the separator width is 0.
    CGridHitTest::Frame frame;
    frame.grid = m_rc;
    frame.headerHeight = m_nHeaderHeight;
    frame.hOffset = m_nHOffset;
    frame.vOffset = m_nVOffset;
    frame.leftPos = m_nLeftPos;
    frame.separatorWidth = m_imgColumnSep.image ? m_imgColumnSep.size.cx : 0;
    return CGridHitTest(m_model, frame);
}

// ---- tool tips ---------------------------------------------------------------------------------------------

void CDuiGridCtrl::FollowTip(int nRow, int nItem)
{
    // A cut title wins over cut content. A cell with nothing cut takes the tip down.
    const GridItemRecord* pItem = m_model.GetItem(nRow, nItem);
    if (pItem && pItem->titleCut)
        ShowItemTip(nRow, nItem, pItem->title);
    else if (pItem && pItem->contentCut)
        ShowItemTip(nRow, nItem, pItem->content);
    else
        ClearItemTip();
}

void CDuiGridCtrl::ShowItemTip(int nRow, int nItem, const CString& strTip)
{
    // The same cell at the same vertical offset does nothing, so moving within a cell does not
    // show the tip again.
    if (!m_model.IsRow(nRow) || (nRow == m_nTipRow && nItem == m_nTipItem && m_nVOffset == m_nTipVOffset))
        return;
    const GridItemRecord* pItem = m_model.GetItem(nRow, nItem);
    if (pItem && (pItem->titleCut || pItem->contentCut))
    {
        CRect rc = pItem->rc;
        // The item rectangle is in content coordinates. Adding the grid origin and the header,
        // less the vertical offset, gives window coordinates.
        rc.OffsetRect(m_rc.left, m_rc.top + m_nHeaderHeight - m_nVOffset);
        ShowTooltip(this, strTip, rc, TRUE, 0);
    }
    else
    {
        ClearTooltip();
    }
    // The cell is remembered even when the tip is cleared, so the check above stops repeats.
    m_nTipRow = nRow;
    m_nTipItem = nItem;
    m_nTipVOffset = m_nVOffset;
}

void CDuiGridCtrl::ClearItemTip()
{
    // Only a tip this grid put up is taken down: the window's single tool may belong to another
    // control by now.
    if (m_nTipRow != -1 || m_nTipItem != -1)
        ClearTooltip();
    m_nTipRow = -1;
    m_nTipItem = -1;
    m_nTipVOffset = 0;
}

// ---- mouse -----------------------------------------------------------------------------------------------

void CDuiGridCtrl::ResizeColumn(int nColumn, CPoint point)
{
    const GridColumnRecord* pColumn = GetColumn(nColumn);
    if (!pColumn)
        return;
    // The new width is the pointer's content x less the column's left edge. With hOffset 50, x
    // 320, grid left 20 and column left 200, the width is 150. Negative widths or widths beyond
    // int are ignored.
    long long nPointer = static_cast<long long>(m_nHOffset) + point.x - m_rc.left;
    long long nWidth = nPointer - pColumn->rc.left;
    if (nWidth >= 0 && nWidth <= INT_MAX)
        SetColumnWidth(nColumn, static_cast<int>(nWidth), -1);
}

BOOL CDuiGridCtrl::OnMouseMove(UINT, CPoint point)
{
    // With no rows the method returns before hover, cursor or resizing are handled.
    if (m_model.GetRowCount() == 0)
        return FALSE;
    const int nOldHover = m_nHoverRow;
    const int nOldDragState = m_nDragState;
    const BOOL bOldOverSeparator = m_bOverSeparator;
    BOOL bItemChanged = FALSE;
    const BOOL bInside = m_rc.PtInRect(point);

    if (!bInside)
    {
        m_nHoverRow = -1;
    }
    else if (m_model.IsRow(m_nHoverRow) && HitRow(point, m_nHoverRow))
    {
        GridRowRecord& row = m_model.Rows()[m_nHoverRow];
        int nItem = HitItem(point, m_nHoverRow);
        if (nItem != row.hotItem)
        {
            row.hotItem = nItem;
            Repaint();
        }
        if (m_bGridTip)
            FollowTip(m_nHoverRow, nItem);
        return FALSE;
    }
    else
    {
        m_nHoverRow = -1;
        // Over the pressed row, the hover stays -1 and only that row's hot cell follows the
        // pointer.
        if (m_model.IsRow(m_nDownRow) && HitRow(point, m_nDownRow))
        {
            GridRowRecord& row = m_model.Rows()[m_nDownRow];
            int nItem = HitItem(point, m_nDownRow);
            bItemChanged = nItem != row.hotItem;
            row.hotItem = nItem;
            if (m_bGridTip)
                FollowTip(m_nDownRow, nItem);
        }
        else
        {
            int nRow = RowAt(point);
            if (nRow >= 0)
            {
                m_nHoverRow = nRow;
                GridRowRecord& row = m_model.Rows()[nRow];
                int nItem = HitItem(point, nRow);
                bItemChanged = nItem != row.hotItem;
                row.hotItem = nItem;
            }
        }
    }

    if (m_bModifyColumn && bInside)
    {
        // State 2, set when a press lands on a separator, resizes the column at every move.
        if (m_nDragState == 2)
        {
            ResizeColumn(m_nDragColumn, point);
            return TRUE;
        }
        // With no button pressed inside, the cursor switches between the resize and arrow shapes
        // over separators.
        if (!IsPressedInside())
        {
            m_bOverSeparator = SeparatorAt(point) >= 0;
            m_nDragState = 0;
            m_hCursor = ::LoadCursorW(nullptr, m_bOverSeparator ? IDC_SIZEWE : IDC_ARROW);
            ::SetCursor(m_hCursor);
        }
    }

    // A repaint happens only when the hover, the hot cell, the drag state or the separator state
    // has changed.
    if (m_nHoverRow != nOldHover || bItemChanged || m_nDragState != nOldDragState ||
        m_bOverSeparator != bOldOverSeparator)
    {
        Repaint();
        return TRUE;
    }
    return FALSE;
}

BOOL CDuiGridCtrl::PressRow(CPoint point, UINT uMsg)
{
    // A press on the hovered row's check box is left to OnLButtonUp. A press on the row that is
    // already down does nothing.
    if (m_model.IsRow(m_nHoverRow))
    {
        if (!HitRow(point, m_nHoverRow) || HitRowCheck(point, m_nHoverRow))
            return FALSE;
        int nRow = m_nHoverRow;
        int nItem = HitItem(point, nRow);
        m_model.Rows()[nRow].hotItem = nItem;
        if (m_nDownRow == nRow)
            return FALSE;
        // With m_bDownRow, the pressed row becomes the down row and the hover is cleared.
        if (m_bDownRow)
        {
            m_nDownRow = nRow;
            m_nHoverRow = -1;
        }
        // The handler may delete rows: nothing of the row is touched after the message.
        SendToParent(uMsg, static_cast<WPARAM>(nRow), nItem);
        Repaint();
        return TRUE;
    }
    // A press on the down row, outside its box, reports again without a repaint.
    if (m_model.IsRow(m_nDownRow) && HitRow(point, m_nDownRow) && !HitRowCheck(point, m_nDownRow))
    {
        int nRow = m_nDownRow;
        int nItem = HitItem(point, nRow);
        m_model.Rows()[nRow].hotItem = nItem;
        SendToParent(uMsg, static_cast<WPARAM>(nRow), nItem);
        return TRUE;
    }
    return FALSE;
}

BOOL CDuiGridCtrl::OnLButtonDown(UINT, CPoint point)
{
    FocusHostWindow();
    if (!m_bIsDisable && m_bModifyColumn)
    {
        int nOldDragState = m_nDragState;
        // A press on a separator starts a resize. A repaint happens only if the drag state
        // changed.
        int nColumn = SeparatorAt(point);
        if (nColumn >= 0)
        {
            m_nDragState = 2;
            m_nDragColumn = nColumn;
        }
        if (m_nDragState != nOldDragState)
        {
            RepaintViaParent(FALSE);
            return TRUE;
        }
    }
    if (m_model.GetRowCount() == 0)
        return FALSE;
    return PressRow(point, MSG_BUTTON_DOWN);
}

BOOL CDuiGridCtrl::OnLButtonUp(UINT, CPoint point)
{
    if (!m_bIsDisable && m_bModifyColumn)
    {
        // After release the state is 1 if the pointer is still on a separator, otherwise 0. The
        // column takes the pointer position one last time.
        m_nDragState = SeparatorAt(point) >= 0 ? 1 : 0;
        if (m_nDragColumn >= 0)
            ResizeColumn(m_nDragColumn, point);
    }
    m_nDragColumn = -1;
    if (m_model.GetRowCount() == 0)
        return FALSE;
    // The hovered row is preferred over the down row. Only a release on the row's check box
    // toggles it.
    int nRow = m_model.IsRow(m_nHoverRow) ? m_nHoverRow : (m_model.IsRow(m_nDownRow) ? m_nDownRow : -1);
    if (nRow < 0 || !HitRow(point, nRow) || !HitRowCheck(point, nRow))
        return FALSE;
    GridRowRecord& row = m_model.Rows()[nRow];
    // A row without a box never toggles, whatever rectangle an older paint left.
    if (row.check == -1)
        return FALSE;
    // A check of 1 becomes 0, and anything else becomes 1. The parent gets the row and the new
    // state.
    int nCheck = row.check == 1 ? 0 : 1;
    row.check = nCheck;
    SendToParent(MSG_CHECK_TOGGLED, static_cast<WPARAM>(nRow), nCheck);
    Repaint();
    return TRUE;
}

BOOL CDuiGridCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    // A double click on a check box is not reported.
    if (m_model.GetRowCount() == 0 || !m_rc.PtInRect(point))
        return FALSE;
    int nRow = RowAt(point);
    if (nRow < 0 || HitRowCheck(point, nRow))
        return FALSE;
    SendToParent(MSG_BUTTON_DBLCLK, static_cast<WPARAM>(nRow), HitItem(point, nRow));
    return TRUE;
}

BOOL CDuiGridCtrl::OnRButtonDown(UINT, CPoint point)
{
    if (m_model.GetRowCount() == 0)
        return FALSE;
    FocusHostWindow();
    return PressRow(point, MSG_MOUSE_RDOWN);
}

BOOL CDuiGridCtrl::OnRButtonUp(UINT, CPoint point)
{
    if (m_model.GetRowCount() == 0)
        return FALSE;
    int nRow = -1;
    if (m_model.IsRow(m_nHoverRow) && HitRow(point, m_nHoverRow) && !HitRowCheck(point, m_nHoverRow))
        nRow = m_nHoverRow;
    else if (m_model.IsRow(m_nDownRow) && HitRow(point, m_nDownRow) && !HitRowCheck(point, m_nDownRow))
        nRow = m_nDownRow;
    if (nRow < 0)
        return FALSE;
    int nItem = HitItem(point, nRow);
    m_model.Rows()[nRow].hotItem = nItem;
    SendToParent(MSG_MOUSE_RUP, static_cast<WPARAM>(nRow), nItem);
    Repaint();
    return TRUE;
}

BOOL CDuiGridCtrl::OnScroll(BOOL, UINT nFlags, CPoint)
{
    // When all rows fit, the wheel is passed on. Otherwise it is consumed even if the bar could
    // not move.
    if (static_cast<long long>(m_rc.Height()) >= m_model.RowsExtent())
        return FALSE;
    if (m_pVScrollBar->ScrollRows(nFlags == 1 ? 1 : -1))
        Repaint();
    return TRUE;
}

LRESULT CDuiGridCtrl::RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == MSG_SCROLL_CHANGE && (uID == m_pVScrollBar->GetID() || uID == m_pHScrollBar->GetID()))
    {
        Repaint();
    }
    else if (uID == GetID() && uMsg == MSG_BUTTON_DOWN && lParam != -1 && wParam <= INT_MAX && lParam >= 0 &&
             lParam <= INT_MAX)
    {
        // The row or the cell may be gone by the time the message comes back.
        const GridItemRecord* pItem = m_model.GetItem(static_cast<int>(wParam), static_cast<int>(lParam));
        // The link action is queued as MSG_BUTTON_UP with the same row and cell, rather than run
        // here. A missing cell, an empty action or no services queues nothing.
        IDuiActionServices* pServices = GetDuiActionServices();
        if (pItem && !pItem->linkAction.IsEmpty() && pServices)
            pServices->QueueActionTask(GetID(), MSG_BUTTON_UP, wParam, lParam, GetName(), pItem->linkAction, m_pParent);
    }
    // Every action, handled or not, also goes on to the panel.
    return CDuiPanel::RunAction(uID, uMsg, wParam, lParam);
}
