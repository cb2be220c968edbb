#pragma once
// Where a window point falls in a grid of the model: on a row, its check box, a cell or a column
// separator. Both grids place rows and cells relative to their own top-left; the header band and the
// offsets of the last paint move them on the window. Sums run in 64 bits, since row tops reach
// INT_MAX.
#include <windows.h>

#include "framework/controls/GridModel.h"
#include "platform/Geometry.h"

class CGridHitTest
{
public:
    struct Frame
    {
        CRect grid;  // the control's rectangle in the window
        int headerHeight = 0;
        int hOffset = 0;  // pixels scrolled right
        int vOffset = 0;  // pixels scrolled down
        int leftPos = 0;  // the first cell starts this far right of its column
        int separatorWidth = 0;
    };

    CGridHitTest(const CGridModel& model, const Frame& frame) : m_model(model),
                                                                m_frame(frame) {}

    // The row's band (which does not scroll sideways) holds the point.
    BOOL InRow(CPoint point, int nRow) const;
    // The row has a check box and the point is on it.
    BOOL InRowCheck(CPoint point, int nRow) const;
    // The cell of the row holding the point, -1 for none.
    int CellAt(CPoint point, int nRow) const;
    // The row whose band holds the point (rows are laid out evenly, so no walk), -1 for none.
    int RowAt(CPoint point) const;
    // The grab zone of a column's right edge: two pixels either side plus the separator image.
    CRect SeparatorZone(int nColumn) const;
    int SeparatorAt(CPoint point) const;

private:
    long long RowsTop() const;

    const CGridModel& m_model;
    Frame m_frame;
};
