#pragma once
// The header columns, rows and cells of the grid controls. Both the standard grid ("gridctrl") and
// the product's result grid keep these by value, and the pages read and write row fields that no
// grid looks at, so every record carries every field either control or any page uses.
//
// Records are plain values: they are moved whenever a row is inserted or deleted in the middle (not
// when one is appended), and a copy takes every field. A cell's controls are listed as pointers only: the grid's
// own child list owns and deletes them, never a record. An image is shared by the copies of the
// record that loaded it and freed with the last of them.
#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "platform/Geometry.h"
#include "platform/String.h"

class CControlBase;

// A row or cell image loaded from a file.
using GridImagePtr = std::shared_ptr<Gdiplus::Image>;

// One header column. Rectangles are in content coordinates: x from the left edge of the first
// column, y from the top of the first row (header excluded), before scrolling.
struct GridColumnRecord
{
    GridColumnRecord() = default;
    GridColumnRecord(const CString& strTitle, int nWidth, Gdiplus::ARGB clrColumnText, UINT uAlignment,
                     UINT uVAlignment)
        : title(strTitle),
          clrText(clrColumnText),
          width(nWidth),
          alignment(uAlignment),
          valignment(uVAlignment)
    {
    }

    CRect rc;  // x extent of the column; top 0, bottom the row height
    CString title;
    Gdiplus::ARGB clrText = 0;  // the column element's "crtext"; kept, not drawn
    int width = -1;             // pixels; -1 takes the rest of the grid's width
    UINT alignment = 0xFFFF;    // 0 left, 0x4000 centre, 0x8000 right, 0xFFFF the grid's own
    UINT valignment = 0xFFFF;   // 0 top, 0x1000 middle, 0x2000 bottom, 0xFFFF the grid's own
};

// One cell of a row; its index in the row is its column's index.
struct GridItemRecord
{
    GridItemRecord() = default;

    CRect rc;  // the column's x extent, the row's y extent
    CString title;
    CString content;                     // second line, drawn under the title
    int imageIndex = -1;                 // frame of the grid's image strip, -1 none
    GridImagePtr image;                  // from a file; wins over the index
    CSize sizeImage;                     // of the image, or of one strip frame
    Gdiplus::ARGB clrText = 0xFF000000;  // 0: the row's or the grid's colour
    CString link;                        // drawn instead of the title when not empty
    CString linkAction;                  // action value queued when the link is pressed
    BOOL titleCut = FALSE;               // the title did not fit at the last drawing (tool tip)
    BOOL contentCut = FALSE;
    BOOL useTitleFont = FALSE;            // drawn with the title font in the title colour
    std::vector<CControlBase*> controls;  // placed in the cell at every drawing; not owned
};

// One row.
struct GridRowRecord
{
    GridRowRecord() = default;

    CRect rc;             // (0, index x row height, grid width less the bar, next top)
    CString id;           // the caller's id text, never interpreted
    int check = -1;       // -1 no check box, 0 unchecked, 1 checked
    CRect rcCheck;        // where the box was last drawn; empty when none was
    int imageIndex = -1;  // frame of the grid's image strip at the left, -1 none
    GridImagePtr image;   // from a file; wins over the index
    CSize sizeImage;
    int rightImageIndex = -1;  // strip frame at the right end, -1 none
    GridImagePtr rightImage;
    CSize sizeRightImage;
    BOOL hasTextColor = FALSE;
    Gdiplus::ARGB clrText = 0xFF000000;
    BOOL hasBackColor = FALSE;
    Gdiplus::ARGB clrBack = 0xFF000000;
    int hotItem = -1;  // cell last found under the mouse, -1 none
    std::vector<GridItemRecord> items;
    // Kept for the pages; no grid reads them. The product grid's insert gives user state 1.
    int userState = 0;
    int userFlag = 0;
    int reserved[4] = {0, 0, 0, 0};
    INT_PTR userData = 0;  // an item number or a pointer of the page
};
