/*
 * Maps window points to rows, check boxes, cells and column separators of a CGridModel, using a
 * copy of the Frame from the last paint. Row, check and cell rectangles are stored relative to the
 * grid's row area. RowsTop converts them to window y by adding the grid top and header height and
 * subtracting the vertical scroll. Row bands move only vertically, while check boxes and cells
 * also shift left by hOffset. RowAt picks a candidate by division and confirms it with InRow.
 */
#include "framework/controls/GridHitTest.h"

#include <algorithm>

namespace {

// The rectangle moved by (dx, dy) holds the point.
bool PtInMoved(const CRect& rc, long long dx, long long dy, const CPoint& point)
{
    // Half-open test: a point on the right or bottom edge is outside, so adjacent rows never both
    // claim it.
    return point.x >= rc.left + dx && point.x < rc.right + dx && point.y >= rc.top + dy && point.y < rc.bottom + dy;
}

}  // namespace

long long CGridHitTest::RowsTop() const
{
    // Window y of row 0's top, which can be negative: grid top 10, header 24 and vOffset 100 give
    // -66, so row 3 at model y 150 lands at 84.
    return static_cast<long long>(m_frame.grid.top) + m_frame.headerHeight - m_frame.vOffset;
}

BOOL CGridHitTest::InRow(CPoint point, int nRow) const
{
    const GridRowRecord* pRow = m_model.GetRow(nRow);
    if (!pRow)
        return FALSE;
    return PtInMoved(pRow->rc, m_frame.grid.left, RowsTop(), point);
}

BOOL CGridHitTest::InRowCheck(CPoint point, int nRow) const
{
    const GridRowRecord* pRow = m_model.GetRow(nRow);
    if (!pRow || pRow->rcCheck.IsRectEmpty())
        return FALSE;
    return PtInMoved(pRow->rcCheck, static_cast<long long>(m_frame.grid.left) - m_frame.hOffset, RowsTop(), point);
}

int CGridHitTest::CellAt(CPoint point, int nRow) const
{
    const GridRowRecord* pRow = m_model.GetRow(nRow);
    if (!pRow)
        return -1;
    long long dx = static_cast<long long>(m_frame.grid.left) - m_frame.hOffset;
    int nCells = std::min(static_cast<int>(pRow->items.size()), m_model.GetColumnCount());
    for (int i = 0; i < nCells; ++i)
    {
        CRect rc = pRow->items[static_cast<size_t>(i)].rc;
        // Cell 0 starts leftPos pixels later, so the indent before it hits no cell.
        if (i == 0)
            rc.left += m_frame.leftPos;
        if (PtInMoved(rc, dx, RowsTop(), point))
            return i;
    }
    return -1;
}

int CGridHitTest::RowAt(CPoint point) const
{
    long long y = static_cast<long long>(point.y) - RowsTop();
    if (y < 0 || m_model.GetRowCount() == 0)
        return -1;
    // The model keeps the row height at 1 or more, so the division is defined: y 130 with height
    // 50 gives row 2.
    long long nRow = y / m_model.GetRowHeight();
    if (nRow >= m_model.GetRowCount())
        return -1;
    // The x test in InRow still rejects points left or right of the row band.
    return InRow(point, static_cast<int>(nRow)) ? static_cast<int>(nRow) : -1;
}

CRect CGridHitTest::SeparatorZone(int nColumn) const
{
    const CRect& rcColumn = m_model.Columns()[static_cast<size_t>(nColumn)].rc;
    // Columns sit in the header band at model y 0, so only the grid top (no header or vertical
    // scroll) is added, while hOffset still applies.
    CRect rc(rcColumn.right - 2, rcColumn.top, rcColumn.right + m_frame.separatorWidth + 2, rcColumn.bottom);
    rc.OffsetRect(m_frame.grid.left - m_frame.hOffset, m_frame.grid.top);
    return rc;
}

int CGridHitTest::SeparatorAt(CPoint point) const
{
    for (int i = 0; i < m_model.GetColumnCount(); ++i)
    {
        if (SeparatorZone(i).PtInRect(point))
            return i;
    }
    return -1;
}
