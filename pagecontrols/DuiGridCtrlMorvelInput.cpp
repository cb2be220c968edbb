// Result grid: hit tests, mouse and wheel input, the messages to the page, column resizing, the link
// action and the cell tool tips. Points arrive in window coordinates (the panel's own scrolling is
// off); the offsets are those of the last paint.
//
// A page handler runs inside every message the grid sends and may change the grid there (delete the
// row, clear everything): after each message the rows are checked again before they are used.
#include <algorithm>
#include <climits>

#include "framework/DuiActionServices.h"
#include "framework/controls/DuiScrollHorizontal.h"
#include "framework/controls/DuiScrollVertical.h"
#include "pagecontrols/DuiGridCtrlMorvel.h"

// ---- hit tests -----------------------------------------------------------------------------------------------

CGridHitTest CDuiGridCtrlMorvel::Hits() const
{
    // Builds the hit tester from the offsets, left offset and header height of the last paint, so
    // a point is matched against the rows as they were last drawn. The column separator counts
    // with the width of its image, or 0 when there is none.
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

void CDuiGridCtrlMorvel::TipFollowsCell(int nRow, int nColumn)
{
    // The cut flags are set while the row paints, from the body font's width against the cell's
    // text box. A cut title wins over a cut content; a cell with neither, or no cell, hides the
    // tip.
    const GridItemRecord* pItem = m_model.GetItem(nRow, nColumn);
    if (pItem && pItem->titleCut)
        ShowCellTooltip(nRow, nColumn, pItem->title);
    else if (pItem && pItem->contentCut)
        ShowCellTooltip(nRow, nColumn, pItem->content);
    else
        HideCellTooltip();
}

void CDuiGridCtrlMorvel::ShowCellTooltip(int nRow, int nColumn, const CString& strText)
{
    if (!m_model.IsRow(nRow))
        return;
    // The same cell at the same vertical offset keeps its tip, so moves inside one cell do not
    // show it again. A scroll changes the offset, and the tip is then placed anew.
    if (nRow == m_nTipRow && nColumn == m_nTipColumn && m_nVOffset == m_nTipOffset)
        return;
    const GridItemRecord* pItem = m_model.GetItem(nRow, nColumn);
    if (pItem && (pItem->titleCut || pItem->contentCut))
    {
        // The item rectangle is in content coordinates; it is moved to the window by adding the
        // grid origin and the header and taking off the scroll. For example, with a top of 100, a
        // header of 30, a vOffset of 60 and m_rc.top 200, the tip box starts at 270.
        CRect rc = pItem->rc;
        rc.OffsetRect(m_rc.left, m_rc.top + m_nHeaderHeight - m_nVOffset);
        // The tip is no wider than the grid.
        ShowTooltip(this, strText, rc, FALSE, m_rc.Width());
    }
    else
    {
        ClearTooltip();
    }
    // The cell is remembered even when the tip was cleared, so further moves over the same uncut
    // cell do nothing.
    m_nTipRow = nRow;
    m_nTipColumn = nColumn;
    m_nTipOffset = m_nVOffset;
}

void CDuiGridCtrlMorvel::HideCellTooltip()
{
    // Only a tip of the grid's own: another control's tip is not the grid's to remove.
    if (m_nTipRow == -1 && m_nTipColumn == -1)
        return;
    ClearTooltip();
    // -1 in both marks that no tip of the grid's own is up.
    m_nTipRow = -1;
    m_nTipColumn = -1;
    m_nTipOffset = 0;
}

// ---- mouse -------------------------------------------------------------------------------------------------

BOOL CDuiGridCtrlMorvel::OnMouseMove(UINT, CPoint point)
{
    // An empty grid ignores moves entirely, so no hover, cursor change or column drag happens.
    if (m_model.GetRowCount() == 0)
        return FALSE;
    const int nOldHover = m_nHoverRow;
    const int nOldDrag = m_nDragState;
    const BOOL bOldOver = m_bOverSeparator;
    BOOL bChanged = FALSE;
    if (m_rc.PtInRect(point))
    {
        // The page hears of every move inside the grid, before any hover state is changed.
        SendToParent(MSG_MOUSE_MOVE, 0, 0);
        // Still over the hover row, only the hot cell is updated, and the early return skips the
        // column resize handling below.
        if (PtInRow(point, m_nHoverRow))
        {
            GridRowRecord& row = m_model.Rows()[static_cast<size_t>(m_nHoverRow)];
            int nCell = HitCell(point, m_nHoverRow);
            if (nCell != row.hotItem)
            {
                row.hotItem = nCell;
                Repaint();
            }
            if (m_bGridTip)
                TipFollowsCell(m_nHoverRow, nCell);
            return FALSE;
        }
        // The held-down row never becomes the hover row again: over it only its hot cell follows
        // the pointer.
        m_nHoverRow = -1;
        if (PtInRow(point, m_nDownRow))
        {
            GridRowRecord& row = m_model.Rows()[static_cast<size_t>(m_nDownRow)];
            int nCell = HitCell(point, m_nDownRow);
            bChanged = nCell != row.hotItem;
            row.hotItem = nCell;
            if (m_bGridTip)
                TipFollowsCell(m_nDownRow, nCell);
        }
        else
        {
            int nRow = RowAt(point);
            if (nRow >= 0)
            {
                GridRowRecord& row = m_model.Rows()[static_cast<size_t>(nRow)];
                int nCell = HitCell(point, nRow);
                bChanged = nCell != row.hotItem;
                row.hotItem = nCell;
                m_nHoverRow = nRow;
            }
        }
    }
    else
    {
        m_nHoverRow = -1;
    }

    // A drag in progress (state 2) moves the column's edge to the pointer's content x. For
    // example, with point.x 350, m_rc.left 100 and m_nHOffset 40, the edge goes to 290.
    if (m_bModifyColumn && m_rc.PtInRect(point))
    {
        if (m_nDragState == 2)
        {
            MoveColumnEdge(m_nDragColumn, static_cast<int>(static_cast<long long>(point.x) - m_rc.left + m_nHOffset));
            return TRUE;
        }
        // With no button held, the cursor shows the sizing arrows over a separator, and the drag
        // state drops back to 0.
        if (!m_bMouseDown)
        {
            m_bOverSeparator = SeparatorAt(point) >= 0;
            m_hCursor = ::LoadCursorW(nullptr, m_bOverSeparator ? IDC_SIZEWE : IDC_ARROW);
            m_nDragState = 0;
        }
    }
    // A repaint follows only when the hover row, the hot cell, the drag state or the
    // over-separator flag changed.
    if (m_nHoverRow != nOldHover || bChanged || m_nDragState != nOldDrag || m_bOverSeparator != bOldOver)
    {
        Repaint();
        return TRUE;
    }
    return FALSE;
}

int CDuiGridCtrlMorvel::HoverRowAt(CPoint point) const
{
    if (!m_rc.PtInRect(point))
        return -1;
    // The held-down row gives -1 here, which keeps it out of the hover role.
    if (PtInRow(point, m_nHoverRow))
        return m_nHoverRow;
    if (PtInRow(point, m_nDownRow))
        return -1;
    return RowAt(point);
}

void CDuiGridCtrlMorvel::FollowPointer(CPoint point)
{
    // Rows can come or scroll under a pointer at rest, and no move tells the grid: the hover row
    // may still name the row that was there before, and a click on the row or the box the user
    // sees would be lost. A button is taken as at a move to its point.
    const int nHover = HoverRowAt(point);
    if (nHover == m_nHoverRow)
        return;
    m_nHoverRow = nHover;
    Repaint();
}

BOOL CDuiGridCtrlMorvel::PressRow(CPoint point, UINT uMsg, BOOL bRepaint)
{
    if (m_model.IsRow(m_nHoverRow))
    {
        // A press on the check box is not a row press; the box is toggled on button up instead.
        if (!PtInRow(point, m_nHoverRow) || PtInRowCheck(point, m_nHoverRow))
            return FALSE;
        GridRowRecord& row = m_model.Rows()[static_cast<size_t>(m_nHoverRow)];
        row.hotItem = HitCell(point, m_nHoverRow);
        // Pressing the row that is already held down sends nothing from this branch.
        if (m_nDownRow == m_nHoverRow)
            return FALSE;
        // Row and cell are taken before the message, because the page handler may change or clear
        // the rows.
        const int nRow = m_nHoverRow;
        const int nCell = row.hotItem;
        if (m_bDownRow)
        {
            // With m_bDownRow set, the pressed row becomes the held-down row and stops being the
            // hover row.
            m_nDownRow = m_nHoverRow;
            m_nHoverRow = -1;
        }
        SendToParent(uMsg, static_cast<WPARAM>(nRow), static_cast<LPARAM>(nCell));
        if (bRepaint)
            Repaint();
        return TRUE;
    }
    if (PtInRow(point, m_nDownRow) && !PtInRowCheck(point, m_nDownRow))
    {
        // The row already held down: pressed again, it is reported again, with no repaint.
        GridRowRecord& row = m_model.Rows()[static_cast<size_t>(m_nDownRow)];
        row.hotItem = HitCell(point, m_nDownRow);
        SendToParent(uMsg, static_cast<WPARAM>(m_nDownRow), static_cast<LPARAM>(row.hotItem));
        return TRUE;
    }
    return FALSE;
}

BOOL CDuiGridCtrlMorvel::OnLButtonDown(UINT, CPoint point)
{
    FocusHostWindow();
    if (!m_bIsDisable && m_bModifyColumn)
    {
        // A press on a separator starts a drag and ends here only when the state changed. A press
        // while the state is already 2 falls through to the row press.
        int nColumn = SeparatorAt(point);
        if (nColumn >= 0)
        {
            const int nOldDrag = m_nDragState;
            m_nDragState = 2;
            m_nDragColumn = nColumn;
            if (m_nDragState != nOldDrag)
            {
                RepaintViaParent(FALSE);
                return TRUE;
            }
        }
    }
    if (m_model.GetRowCount() == 0)
        return FALSE;
    FollowPointer(point);
    return PressRow(point, MSG_BUTTON_DOWN, TRUE);
}

BOOL CDuiGridCtrlMorvel::OnLButtonUp(UINT, CPoint point)
{
    if (!m_bIsDisable && m_bModifyColumn)
    {
        // On release the state becomes 1 when the pointer is still over a separator, else 0. A
        // drag in progress moves its edge a last time to the release point.
        m_nDragState = SeparatorAt(point) >= 0 ? 1 : 0;
        if (m_nDragColumn != -1)
            MoveColumnEdge(m_nDragColumn, static_cast<int>(static_cast<long long>(point.x) - m_rc.left + m_nHOffset));
    }
    m_nDragColumn = -1;
    if (m_model.GetRowCount() == 0)
        return FALSE;
    FollowPointer(point);

    // 1 becomes 0 and any other value becomes 1, and the page is told the new value.
    auto toggle = [this](int nRow) {
        GridRowRecord& row = m_model.Rows()[static_cast<size_t>(nRow)];
        row.check = row.check == 1 ? 0 : 1;
        SendToParent(MSG_CHECK_TOGGLED, static_cast<WPARAM>(nRow), static_cast<LPARAM>(row.check));
        Repaint();
    };
    if (m_model.IsRow(m_nHoverRow))
    {
        if (!PtInRow(point, m_nHoverRow))
            return FALSE;
        const int nRow = m_nHoverRow;
        // The button-up message goes out for any release on the hover row, with cell 0, and the
        // page handler runs before the box is tested.
        SendToParent(MSG_BUTTON_UP, static_cast<WPARAM>(nRow), 0);
        if (!PtInRowCheck(point, nRow))
            return FALSE;
        toggle(nRow);
        return TRUE;
    }
    // On the held-down row a release only toggles the box and sends no button-up message.
    if (PtInRow(point, m_nDownRow) && PtInRowCheck(point, m_nDownRow))
    {
        toggle(m_nDownRow);
        return TRUE;
    }
    return FALSE;
}

BOOL CDuiGridCtrlMorvel::OnLButtonDblClk(UINT, CPoint point)
{
    if (m_model.GetRowCount() == 0 || !m_rc.PtInRect(point))
        return FALSE;
    // A double click finds its row from the point alone, not from the hover or held-down state.
    int nRow = RowAt(point);
    if (nRow < 0 || PtInRowCheck(point, nRow))
        return FALSE;
    SendToParent(MSG_BUTTON_DBLCLK, static_cast<WPARAM>(nRow), static_cast<LPARAM>(HitCell(point, nRow)));
    return TRUE;
}

BOOL CDuiGridCtrlMorvel::OnRButtonDown(UINT, CPoint point)
{
    if (m_model.GetRowCount() == 0)
        return FALSE;
    FocusHostWindow();
    FollowPointer(point);
    return PressRow(point, MSG_MOUSE_RDOWN, TRUE);
}

BOOL CDuiGridCtrlMorvel::OnRButtonUp(UINT, CPoint point)
{
    if (m_model.GetRowCount() == 0)
        return FALSE;
    FollowPointer(point);
    // The hover row is used when it is valid, otherwise the held-down row.
    int nRow = m_model.IsRow(m_nHoverRow) ? m_nHoverRow : m_nDownRow;
    if (!PtInRow(point, nRow) || PtInRowCheck(point, nRow))
        return FALSE;
    GridRowRecord& row = m_model.Rows()[static_cast<size_t>(nRow)];
    row.hotItem = HitCell(point, nRow);
    SendToParent(MSG_MOUSE_RUP, static_cast<WPARAM>(nRow), static_cast<LPARAM>(row.hotItem));
    Repaint();
    return TRUE;
}

BOOL CDuiGridCtrlMorvel::OnScroll(BOOL, UINT nFlags, CPoint)
{
    // The wheel is ignored when all rows fit in the grid's height. An nFlags of 1 scrolls by +1
    // row and any other value by -1; the wheel counts as handled even when the position did not
    // change.
    if (static_cast<long long>(m_rc.Height()) >= m_model.RowsExtent())
        return FALSE;
    if (GetVScrollBar()->ScrollRows(nFlags == 1 ? 1 : -1))
        Repaint();
    return TRUE;
}

LRESULT CDuiGridCtrlMorvel::RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // A scroll change from child 1 or 2 repaints the grid.
    if ((uID == 1 || uID == 2) && uMsg == MSG_SCROLL_CHANGE)
        Repaint();
    // A press reported with cell -1 queues nothing. Otherwise the link action is queued as
    // MSG_BUTTON_UP with the same row and cell, and the message still reaches the panel below.
    if (uID == GetID() && uMsg == MSG_BUTTON_DOWN && static_cast<int>(lParam) != -1)
    {
        // A press on a link cell runs its action later, and the page still hears of the press.
        const GridItemRecord* pItem = m_model.GetItem(static_cast<int>(wParam), static_cast<int>(lParam));
        IDuiActionServices* pServices = GetDuiActionServices();
        if (pItem && !pItem->linkAction.IsEmpty() && pServices)
            pServices->QueueActionTask(uID, MSG_BUTTON_UP, wParam, lParam, GetName(), pItem->linkAction, m_pParent);
    }
    return CDuiPanel::RunAction(uID, uMsg, wParam, lParam);
}
