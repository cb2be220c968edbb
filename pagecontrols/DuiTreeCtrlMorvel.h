#pragma once
// Result tree ("treectrlmorvel"): the result view of the maintenance pages. Every row is a node of a
// tree: group rows at the top level, item rows below them, each with an optional check box, a
// collapse toggle, images, one text cell per column and small controls (links, buttons, texts)
// placed in its cells. Pages fill it on the window thread through the operations below and hear
// back from it through control messages: 7 (x, y) on mouse moves, 4 (id, state) for every check
// state a click set, 2 after every release on a row, 3 (id, column) on a double click and 5 when the
// wheel scrolled it.
//
// Ids are node ids, except GetHoverRow and GetNodeIdByRow, which speak of indexes into the node list
// (hidden nodes included). Hover and tip indexes are not moved by structural changes; they are
// range-checked wherever they are used.
//
// Cost: an insert lays out only its own row (and its parent's, which may have gained its first
// child) and moves the rows below it; deletes, collapses and clears lay everything out again. The
// layout keeps each node's level and each visible row's top, so a paint finds its first row by a
// binary search and draws only the rows on screen; hiding the controls of the rows it did not draw
// looks only at the cell controls that are shown.
#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/controls/DuiTreeBase.h"
#include "framework/controls/PremultipliedImage.h"
#include "framework/controls/WashedBackground.h"
#include "pagecontrols/ImageCopyCache.h"
#include "pagecontrols/ResultFont.h"

class CArea;
class CResultRowPainter;

class CDuiTreeCtrlMorvel : public CDuiTreeBase
{
public:
    static constexpr const wchar_t* kClassTag = L"treectrlmorvel";

    CDuiTreeCtrlMorvel(HWND hWnd, CDuiObject* pParent);
    ~CDuiTreeCtrlMorvel() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return CDuiPanel::kClassTag; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // The panel's loading, then the "column" and "node" elements.
    BOOL LoadXmlNode(pugi::xml_node xmlNode) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    // Places the vertical bar and the background area, then lays the rows out.
    void SetRectOnly(const CRect& rc) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    // The bar's new position repaints; the tree's own press on a link cell queues the link's action.
    LRESULT RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // The tree's own children and the shown cell controls; the hidden ones are not even looked at.
    BOOL DrawChildren(HDC hDC, const CRect& rcUpdate) override;
    void SetUpdate(BOOL bUpdate, COLORREF clr = 0) override;

    // ---- nodes -----------------------------------------------------------------------------------
    int InsertNode(int nParentId, const CString& strName, const CString& strTitle, BOOL bCollapse,
                   int nImageIndex, Gdiplus::ARGB clrText, const CString& strImageFile, int nRightImageIndex,
                   const CString& strRightImageFile, int nCheck);
    // Gives the record the next id, places it after its parent's whole subtree (at the end for a
    // top-level node or a parent id no node has), lays it out and returns the id.
    int AddNodeRecord(int nParentId, TreeNodeRecord record);
    // The first node in row order with that name (case-sensitive), 0 when none.
    int FindNodeByName(const CString& strName) const;
    // Id of the node at the row index, 0 for an index outside the nodes.
    int GetNodeIdByRow(int nRow) const;
    int GetHoverRow() const { return m_nHoverRow; }
    // Top of the hover row inside the control (0 while the hover index is 0 or names no node).
    int GetHoverRowTop() const;
    RECT& GetScrollBarRect(RECT& rc) const;
    // Id of the next node in row order with the same parent, 0 when none or for an unknown id.
    int GetNextSibling(int nId) const;
    int GetNodeParent(int nId) const;
    // Steps up the parent chain to a parent id of 0 or one that names no node (an orphan is at
    // level 1); a chain that comes back to a node it passed stops there.
    int GetNodeLevel(int nId) const;
    int LastDescendantIndex(int nId) const { return m_store.LastDescendantIndex(nId); }
    // The value, -1 for an unknown id.
    int SetNodeHandled(int nId, int nValue);
    void SetNodeIgnored(int nId, int nValue);
    void SetNodeUserData(int nId, int nValue);
    int GetNodeUserData(int nId) const;
    void SetNodeCheckBoxPosX(int nId, int x);
    void SetNodeTogglePosX(int nId, int x);
    void SetNodeHoverColorPosX(int nId, int x);
    void SetNodeHoverColorWidth(int nId, int nWidth);
    // The second argument is not used. 0 for an unknown id.
    int SetNodeCollapsePosX(int nId, int nUnused, int x);
    void ToggleNodeCollapse(int nId);
    void ExpandNode(int nId, BOOL bExpand);
    int EnsureNodeVisible(int nId);
    int DeleteNode(int nId);
    void ClearNodes();
    // Takes the control out of every cell and deletes it; 0 for null, the tree's own bar or area,
    // or a control that is not the tree's.
    int RemoveNodeItemControl(CControlBase* pControl);

    // ---- columns and cells -------------------------------------------------------------------
    int InsertColumn(int nColumn, const CString& strTitle, int nWidth, Gdiplus::ARGB clrText);
    // No repaint: the next structural change or paint shows it.
    int SetNodeItem(int nId, int nColumn, const CString& strTitle, const CString& strContent, BOOL bUseTitleFont,
                    int nImageIndex, Gdiplus::ARGB clrText, const CString& strImageFile);
    int SetNodeItemLink(int nId, int nColumn, const CString& strLink, const CString& strLinkAction,
                        int nImageIndex, Gdiplus::ARGB clrText, const CString& strImageFile);
    int SetNodeItemStateStrip(int nId, int nColumn, const CString& strImageFile, int nImageCount);
    // Sets the state-image flag of an existing cell; 0 for an unknown id, a bad column or no cell.
    int SetNodeItemStateImage(int nId, int nColumn, BOOL bStateImage);
    // The control joins the tree and the cell once however often it is added; a control that sits in
    // another container leaves it first. 0 (and the control stays the caller's) for an unknown id or
    // column, or for the tree itself, its bar or its area.
    int AddNodeItemControl(int nId, int nColumn, CControlBase* pControl);
    // "img-collapse" from a file or a "skin:" name: 1 loaded, 0 not.
    int SetCollapseImageFile(const CString& strImage);

    // ---- layout ---------------------------------------------------------------------------------
    // Hidden flags, row, check and cell rectangles of every node, the visible row count and the
    // bar's range, from scratch.
    void LayoutRows();
    int RowHeightOfLevel(int nLevel) const;
    // Heights of the visible rows numbered nFrom to nLast (bByIndex clear), or of the nodes at
    // indexes nFrom to nLast hidden or not (bByIndex set).
    int RowsHeight(int nFrom, int nLast, BOOL bByIndex) const;
    // Heights of the visible nodes with indexes nFrom to nTo.
    int SumVisibleHeights(int nFrom, int nTo) const;
    int GetVisibleRowCount() const { return static_cast<int>(m_vecRows.size()); }
    int GetRowsTotalHeight() const { return m_nTotalHeight; }
    // Content pixels above the control's top: as of the last paint, or of the last scroll by the
    // wheel or the bar when that came later.
    int GetScrollOffset() const { return m_nScrollOffset; }
    // TRUE when the rectangle (window coordinates) lies wholly over the rows. The rows are cut at
    // the tree's edges, a control placed on a row is not: a row's controls show only while they fit.
    BOOL RowsAreaHolds(const CRect& rc) const;
    int GetFirstViewRow() const { return m_nFirstViewRow; }
    CArea* GetArea() const { return m_pArea; }
    CSize GetCacheSize() const { return m_sizeDC; }
    // Full rebuilds of the row cache so far (a warm paint only copies it).
    int GetRenderCount() const { return m_nRenderCount; }

protected:
    // One of the tree's five images with its frame size, and its copy for GDI.
    struct TreeImage
    {
        std::unique_ptr<Gdiplus::Image> pImage;
        CPremultipliedImage copy;
        CSize sizeFrame;
        int nFrames = 1;
        BOOL IsLoaded() const { return pImage && sizeFrame.cx > 0 && sizeFrame.cy > 0; }
    };
    // What one paint works from.
    struct PaintFrame
    {
        int nWidth = 0;     // W: the control's width less the bar
        int nFirstRow = 0;  // first visible row drawn
        int nTopCut = 0;    // how much of it is scrolled away
        int nCacheHeight = 0;
    };
    struct RowStyle;

    int LoadNodeElement(pugi::xml_node xmlNode, int nParentId) override;
    TreeNodeRecord BuildNodeRecord(int nParentId, const CString& strName, BOOL bCollapse, int nImageIndex,
                                   Gdiplus::ARGB clrText, const CString& strImageFile, int nRightImageIndex,
                                   const CString& strRightImageFile, int nCheck) const;
    void LayoutColumns();
    HRESULT SetImageAttribute(TreeImage& image, const CString& strValue, BOOL bLoading);
    BOOL LoadTreeImage(TreeImage& image, const CString& strImage);

    // ---- layout (DuiTreeCtrlMorvelLayout.cpp) ----------------------------------------------------
    // Levels and hidden flags of every node along the parent links; a chain that comes back to a
    // node it passed is cut there, so every walk ends within the node count.
    void ComputeLevelsAndHidden();
    // Check and cell rectangles of the visible node at the index whose row starts at nTop.
    void LayoutNodeRow(int nIndex, int nTop);
    // The row of the node again, when it is visible (after one of its cells was written).
    void RelayoutNodeRow(int nId);
    // Moves the rectangles of a laid-out node down by dy.
    static void ShiftNode(TreeNodeRecord& node, int dy);
    // The new node at the index (just added, with no children) laid out without touching the others
    // but the rows below it and its parent's row. FALSE when nothing the tree shows changed but the
    // bar.
    BOOL LayoutInsertedNode(int nIndex);
    // FALSE when the node's row cannot be on the screen: hidden, or below the control's height while
    // the tree shows its top (a changed range moves the rows only when the bar is not at the top).
    BOOL NodeRowMayShow(int nIndex) const;
    // A repaint in which the rows stay as they are in the cache: only the bar is drawn again.
    void RequestBarRepaint();
    // The children that are visible: the tree's own (bar, area, controls written in the tree's
    // element), then the shown cell controls.
    std::vector<CControlBase*> ShownChildren() const;
    void UpdateScrollRange();
    int CheckOffset(int nRowHeight, int nItemHeight) const;
    // Visible row number of the first visible node at or after the index (the visible row count when
    // there is none).
    int RowAtOrAfterIndex(int nIndex) const;
    // The visible row holding the content y, -1 for none.
    int RowAtContentY(long long y) const;
    // Clamps the bar's position into its range (stored back) and computes the scroll offset.
    int ComputeScrollOffset();
    PaintFrame ComputePaintFrame();
    // Clears the collapsed flag of every ancestor of the node at the index (bounded walk).
    void ExpandAncestors(int nIndex);
    void NameAdded(const TreeNodeRecord& node);
    void NameRemoved(const TreeNodeRecord& node);
    // Removes a control from another container's child list before the tree adopts it.
    void DetachFromOtherParent(CControlBase* pControl);
    // The window's tool tip goes when it belongs to one of the controls about to be deleted.
    void ForgetTipOwner(const std::vector<CControlBase*>& vecGone);

    // ---- drawing (DuiTreeCtrlMorvelDraw.cpp) -----------------------------------------------------
    void RenderRows(HDC hDC, const PaintFrame& frame);
    void RenderRow(CResultRowPainter& painter, RowStyle& style, int nIndex, int nRowTop, const PaintFrame& frame);
    static void DrawFrame(HDC hdc, const TreeImage& image, int nFrame, int nFrames, int x, int y);
    void DrawStripFrame(HDC hdc, int nFrame, int x, int y);
    void DrawOwnImage(CResultRowPainter& painter, const TreeImagePtr& pImage, const CRect& rcDest,
                      const CRect& rcSource);
    void PlaceCellControls(TreeItemRecord& item, const CRect& rcPlace, std::vector<CControlBase*>& vecPlaced);
    // Hides the cell controls shown so far that this paint did not place.
    void HideControlsNotPlaced(std::vector<CControlBase*>& vecPlaced);

    // ---- hit tests and input (DuiTreeCtrlMorvelInput.cpp) -----------------------------------------
    CPoint RowOrigin() const { return CPoint(m_rc.left, m_rc.top - m_nScrollOffset); }
    BOOL PtInNodeRow(CPoint point, int nIndex) const;
    BOOL PtInNodeCheck(CPoint point, int nIndex) const;
    int HitTestCell(CPoint point, int nIndex) const;
    BOOL HitToggleOrStateCell(CPoint point, int nIndex) const;
    // Index of the visible node whose row holds the point, -1 for none.
    int NodeIndexAt(CPoint point) const;
    // The hover row becomes the row a move to the point would make it.
    void FollowPointer(CPoint point);
    // The rows moved under the pointer (the wheel, the bar): the offset is taken from the bar at
    // once and the hover row becomes the row now under the pointer, so that a page reading the hover
    // row and its top in the message that follows speaks of the rows where the paint will put them.
    void FollowScroll();
    void NotePointer(CPoint point);
    // Copies the clicked node's check state to every node below it at a deeper level, with a code 4
    // for each; nothing for a node without a check box.
    void CascadeCheck(int nClickedId);
    void UpdateCellTooltip(int nIndex);
    void ShowCellTooltip(int nId, int nColumn, const CString& strText);
    void ClearRowTooltip();

    // Members in the order of the control's description.
    CArea* m_pArea = nullptr;  // owned by the first child list
    CString m_strFontTitle;
    int m_nFontTitleSize = 12;
    int m_nFontTitleStyle = 0;
    Gdiplus::ARGB m_clrText = 0xE1404040;
    Gdiplus::ARGB m_clrTextHover = 0xFF800000;
    Gdiplus::ARGB m_clrTextPush = 0xFF0070EB;
    Gdiplus::ARGB m_clrTitle = 0xFF202020;
    Gdiplus::ARGB m_clrSeparator = 0;
    Gdiplus::ARGB m_clrRowHover = 0x00808080;
    int m_nLeftPos = 0;
    int m_nRowHeight = 50;
    int m_nLevel1RowHeight = 30;
    int m_nLevel2RowHeight = 30;
    int m_nTabNum = 0;
    int m_nBkTransparent = 30;
    int m_nUnused = 0;
    int m_nWrap = 0;
    int m_nHoverRow = 0;  // row 0 shows as hovered until the mouse first moves
    CPoint m_ptPointer;   // where the tree's own input last saw the pointer
    BOOL m_bPointerSeen = FALSE;
    int m_nPushRow = -1;  // never set: no row shows pressed
    int m_nDownRow = 0;   // "down-row", kept only
    int m_nFirstViewRow = 0;
    int m_nScrollOffset = 0;  // content pixels above the control's top, as of the last paint
    int m_nVisibleRowCount = 0;
    int m_nGridTip = 1;
    int m_nTipNodeId = 0;
    int m_nTipColumn = -1;
    int m_nTipOffset = 0;
    BOOL m_bScrollSync = FALSE;  // the offset was set from outside: the bar follows at the next paint
    int m_nTreeStatus = 1;
    int m_nSuojin = 1;
    TreeImage m_imageSeparator;
    TreeImage m_imageCheck;
    TreeImage m_imageCheckSmall;
    TreeImage m_imageCollapse;
    TreeImage m_imageToggle;

    // Layout products, kept in step with the node store.
    std::vector<int> m_vecLevel;       // per node index
    std::vector<int> m_vecRows;        // node index of each visible row, in order
    std::vector<int> m_vecRowTop;      // top of each visible row
    std::vector<int> m_vecRowOfIndex;  // per node index: its visible row number, -1 when hidden
    int m_nTotalHeight = 0;
    std::unordered_map<std::wstring, std::vector<int>> m_mapNames;  // name -> ids having it

    // Drawing state.
    CResultFont m_fontBody;
    CResultFont m_fontTitle;
    CPremultipliedImage m_stripCopy;  // the control's own image strip ("image")
    CImageCopyCache m_imageCopies;    // node and cell images from files
    CWashedBackground m_washedBackground;
    int m_nRenderCount = 0;
    int m_nRenderedOffset = -1;  // scroll offset the cache was rendered at
};
