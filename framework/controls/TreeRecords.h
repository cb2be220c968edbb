#pragma once
// The content records of the trees: one node record per row, one column record per column and one
// item record per cell. The standard tree ("treectrl") and the product's result tree keep them in
// growable arrays in display order, and pages read and change them through the trees' operations
// and through direct access to a node's record.
//
// They are value types. Copying a node copies its cells; copying a cell copies its list of child
// controls, but the controls themselves are shared (the tree owns and deletes them). Images are
// shared by every copy of a record and freed when the last holder lets go, so a copy keeps showing
// the same picture after the original is gone.
//
// Every field starts with a defined value; the trees' insert operations then set what they need.
// The fields marked "product tree" are only read or written by the product's result tree and the
// pages that fill it.
#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "platform/Geometry.h"
#include "platform/String.h"

class CControlBase;

// An image loaded for a node or a cell. Shared between record copies.
using TreeImagePtr = std::shared_ptr<Gdiplus::Image>;

// One cell: the part of a node's row that lies in one column.
struct TreeItemRecord
{
    CRect rc;                               // x from the column, y from the node's row (content coordinates)
    CString strTitle;                       // first (or only) text line
    CString strContent;                     // second line below the title; empty for a one-line cell
    int nImageIndex = -1;                   // frame of the tree's own image strip; -1 none
    TreeImagePtr pImage;                    // image loaded from a file for this cell, or null
    CSize sizeImage;                        // size drawn for one frame of the image
    int nImageCount = 0;                    // frames in the cell's state strip ("img-count")
    Gdiplus::ARGB clrText = 0xFF000000;     // 0: the node's colour, else the tree's, applies
    CString strLink;                        // shown instead of the title when not empty
    CString strLinkAction;                  // action value run when the link is pressed
    BOOL bNeedTitleTip = FALSE;             // set by drawing: the title is wider than its room
    BOOL bNeedContentTip = FALSE;           // the same for the content
    BOOL bUseTitleFont = FALSE;             // draw with the title font and title colour
    BOOL bStateImage = FALSE;               // the image is a strip whose frame follows collapse and hover
    std::vector<CControlBase*> vecControl;  // controls placed in the cell; owned by the tree
};

// One column of a tree.
struct TreeColumnRecord
{
    CRect rc;  // x span from the column layout, y 0 .. row height
    CString strTitle;
    Gdiplus::ARGB clrText = 0xFF000000;  // kept, not drawn
    int nWidth = -1;                     // pixels; -1 is the rest of the tree's width
};

// One node, that is one row.
struct TreeNodeRecord
{
    int nParentId = 0;     // 0 for a top-level node
    int nId = 0;           // given by the tree when the node is added
    CRect rcRow;           // x from 0, y from the top of the first row
    CString strName;       // the key pages search for ("id" in XML)
    int nCheck = -1;       // -1 no check box, 0 unchecked, 1 checked
    CRect rcCheck;         // check box in content coordinates, placed by the layout
    int nImageIndex = -1;  // frame of the tree's image strip before the text; -1 none
    TreeImagePtr pImage;   // the node's own image, or null
    CSize sizeImage;
    int nRightImageIndex = -1;  // frame of the tree's image strip at the row's right end
    TreeImagePtr pRightImage;
    CSize sizeRightImage;
    BOOL bOwnColor = FALSE;  // the node was given its own text colour
    Gdiplus::ARGB clrText = 0xFF000000;
    int nHoverItem = -1;                   // cell under the mouse, -1 none
    BOOL bCollapse = FALSE;                // the node's descendants are hidden
    BOOL bHide = FALSE;                    // computed by the layout: a collapsed ancestor exists
    int nImageLeftShow = 0;                // product tree: "image-left-show", kept only
    int nIgnored = 0;                      // product tree: page flag
    int nHandled = 0;                      // product tree: page flag
    int nLeftImagePosX = -1;               // product tree: "leftimage-pos-x"
    int nTogglePosX = -1;                  // product tree: "toggle-pos-x"; -1 no toggle column
    int nCheckBoxPosX = -1;                // product tree: "checkbox-pos-x"
    int nWordPosX = -1;                    // product tree: "word-pos-x", kept only
    int nCollapsePosX = -1;                // product tree: "collapse-pos-x"
    int nHoverColorPosX = -1;              // product tree: "hovercolor-pos-x"
    int nHoverColorWidth = -1;             // product tree: "hovercolor-width"
    std::vector<TreeItemRecord> vecItems;  // cells, one per column from column 0
    int nUserData = 0;                     // product tree: the pages' own value
};
