// The hover row of the result tree and the result grid while the mouse walks over cell buttons: two
// buttons that take mouse moves in the cells of two rows and, in the first of those rows, a control
// whose sub-show is off. A move into a row hovers it, a move onto its button keeps it (and reaches
// the button), and a move straight onto the next row's button hovers the next row.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ProbeControl.h"
#include "TestDialogHost.h"

namespace product_test {

struct CellButtonWalk
{
    const wchar_t* buttonPos;  // inside the cell
    const wchar_t* hiddenPos;
    CPoint inRow;         // a point of the first row off its button
    CPoint onButton;      // the first row's button
    CPoint onNextButton;  // the second row's button
    int firstRow;         // the row index the first button's row shows at
};

// add(nButton, pControl) puts the first (0) or second (1) button, or (2) the hidden control, into
// its cell and returns 1 when it took it.
template <class Control>
void WalkOverCellButtons(mt_test::TestDialogHost& host, Control& control, const CellButtonWalk& walk,
                         const std::function<int(int, CControlBase*)>& add, UINT uFirstId)
{
    std::vector<mt_test::ProbeControl*> vecButtons;
    for (int i = 0; i < 2; ++i)
    {
        auto* pButton = new mt_test::ProbeControl(nullptr, nullptr, uFirstId + i, CRect(), RGB(255, 0, 255));
        pButton->SetPosText(walk.buttonPos);
        pButton->SetRespondsToMove(TRUE);
        ASSERT_EQ(1, add(i, pButton));
        vecButtons.push_back(pButton);
    }
    auto* pHidden = new mt_test::ProbeControl(nullptr, nullptr, uFirstId + 10, CRect(), RGB(0, 255, 255));
    pHidden->SetPosText(walk.hiddenPos);
    pHidden->SetSubShow(FALSE);
    add(2, pHidden);
    host.Paint();
    ASSERT_TRUE(vecButtons[0]->GetVisible());
    EXPECT_FALSE(pHidden->GetVisible()) << "a control whose sub-show is off stays hidden";
    host.Move(walk.inRow.x, walk.inRow.y);
    EXPECT_EQ(walk.firstRow, control.GetHoverRow());
    host.Move(walk.onButton.x, walk.onButton.y);
    EXPECT_EQ(walk.firstRow, control.GetHoverRow());
    EXPECT_GT(vecButtons[0]->mouseMoves, 0);
    host.Move(walk.onNextButton.x, walk.onNextButton.y);
    EXPECT_EQ(walk.firstRow + 1, control.GetHoverRow());
}

}  // namespace product_test
