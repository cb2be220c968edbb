#pragma once
// Result grid ("gridctrlmorvel"): the product's result list of the system repair and boot speed-up
// pages. A header of columns over rows of cells; a row may carry a check box, a left and a right
// image, its own text and back colours and values of the page; a cell a title and a second line or a
// link, an image and child controls (buttons, pictures, texts) that the grid places in the cell. It
// tells its page 7 (0, 0) on every mouse move over it while it has rows, 1 on a press and 2 on a
// release over a row, 4 when a check box toggles, 3 on a double click, 11 and 12 for the right
// button, and shows the whole text of a cut cell as a tool tip.
//
// The panel's own scrolling stays off: the grid draws only the visible rows into its cache and its
// hit tests apply the offsets of the last paint themselves. Hover, down and tip rows are indexes that
// deletes and clears leave as they are; they are range-checked wherever they are used.
//
// Cell controls: a control is listed once in the child list however often it is added (to one cell
// or several), and every removal (a deleted row, a clear, RemoveControl) takes it out of every cell
// and the child list, forgets it in the grid and its window, and deletes it once, after the message
// being handled when a message from a child is on the stack (a row button whose click clears the
// grid).
#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "framework/controls/DuiPanel.h"
#include "framework/controls/GridHitTest.h"
#include "framework/controls/GridModel.h"
#include "framework/controls/PremultipliedImage.h"
#include "framework/controls/WashedBackground.h"
#include "pagecontrols/ImageCopyCache.h"
#include "pagecontrols/ResultFont.h"

class CResultRowPainter;

class CDuiGridCtrlMorvel : public CDuiPanel
{
public:
    static constexpr const wchar_t* kClassTag = L"gridctrlmorvel";

    CDuiGridCtrlMorvel(HWND hWnd, CDuiObject* pParent);
    ~CDuiGridCtrlMorvel() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return CDuiPanel::kClassTag; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // The panel's loading, then the "column" and "row" elements.
    BOOL LoadXmlNode(pugi::xml_node xmlNode) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    // The bars and the shown cell controls; the hidden ones are not even looked at.
    BOOL DrawChildren(HDC hDC, const CRect& rcUpdate) override;
    void SetUpdate(BOOL bUpdate, COLORREF clr = 0) override;
    void SetRectOnly(const CRect& rc) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    BOOL OnRButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnRButtonUp(UINT nFlags, CPoint point) override;
    // A bar's new position repaints; the grid's own press on a link cell queues the link's action.
    LRESULT RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // Child messages are counted as a dispatch: cell controls removed meanwhile are deleted after it.
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // During the grid's own paint a child's request only marks its cache.
    int OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) override;
    // The grid scrolls by itself; every input dispatch into it also frees the controls removed
    // during an earlier one.
    BOOL AdjustPointByScroll(CPoint& point) override;
    BOOL OnTimerTick() override;

    // ---- rows, cells and columns ------------------------------------------------------------------
    // Before nRow (appends for an index outside the rows); the new row's index, or -1 when one more
    // row would put a row top past INT_MAX.
    int InsertRow(int nRow, const CString& strId, int nImageIndex, Gdiplus::ARGB clrText, const CString& strImage,
                  int nRightImageIndex, const CString& strRightImage, int nCheck, Gdiplus::ARGB clrBack);
    // 1, or 0 for a bad row or a column not below the column count. No repaint.
    int SetRowItem(int nRow, int nColumn, const CString& strTitle, const CString& strContent, BOOL bUseTitleFont,
                   int nImageIndex, Gdiplus::ARGB clrText, const CString& strImage);
    int SetRowItemLink(int nRow, int nColumn, const CString& strLink, const CString& strLinkAction, int nImageIndex,
                       Gdiplus::ARGB clrText, const CString& strImage);
    // 1 (also for a null control, once the cell exists), 0 for a bad row or column or for the grid
    // itself or one of its bars; a refused control stays the caller's. A control in another
    // container leaves that container first.
    int AddRowItemControl(int nRow, int nColumn, CControlBase* pControl);
    int InsertColumn(int nColumn, const CString& strTitle, int nWidth, Gdiplus::ARGB clrText, UINT uAlignment,
                     UINT uVAlignment);
    GridRowRecord* GetRow(int nRow) { return m_model.GetRow(nRow); }
    GridItemRecord* GetItem(int nRow, int nColumn) { return m_model.GetItem(nRow, nColumn); }
    int GetHoverRow() const { return m_nHoverRow; }
    int GetDownRow() const { return m_nDownRow; }
    int GetColumnCount() const { return m_model.GetColumnCount(); }
    int GetRowCount() const { return m_model.GetRowCount(); }
    // The state; 0 for a negative row, the row count for a row at or past the end.
    int SetRowCheck(int nRow, int nCheck);
    int GetRowCheck(int nRow) const;
    int SetRowUserState(int nRow, int nValue);
    void SetRowUserData(int nRow, int nValue);
    void SetRowUserFlag(int nRow, int nValue);
    void SetRowTextColor(int nRow, Gdiplus::ARGB clrText);
    void SetRowBackColor(int nRow, Gdiplus::ARGB clrBack);
    // Hover, down and tip rows are left as they are.
    void ClearRows();
    int DeleteRow(int nRow);
    // 0 for a bad row.
    int EnsureRowVisible(int nRow);
    // The control leaves every cell and the grid and is deleted; FALSE for null, a bar or a control
    // that is not the grid's.
    BOOL RemoveControl(CControlBase* pControl);
    // The first child matching the id or the name (not a bar) goes, from every cell too.
    BOOL RemoveControlByName(UINT uID, const CString& strName);

    // ---- layout ---------------------------------------------------------------------------------------
    int GetColumnsWidth() const { return m_model.TotalColumnWidth(m_rc.Width()); }
    // Row, cell and check rectangles from the row on, and the vertical bar.
    void LayoutRows(int nFrom = 0);
    void UpdateHorizontalScroll();
    // Column n's drawing width after the change; 0 for a bad column.
    int SetColumnWidth(int nColumn, int nWidth, int nNextWidth);
    void MoveColumnEdge(int nColumn, int x);

    // ---- state --------------------------------------------------------------------------------------
    int GetRowHeight() const { return m_model.GetRowHeight(); }
    int GetHeaderHeight() const { return m_nHeaderHeight; }
    int GetLeftPos() const { return m_nLeftPos; }
    int GetFirstViewRow() const { return m_nFirstViewRow; }
    int GetLastViewRow() const { return m_nLastViewRow; }
    int GetVOffset() const { return m_nVOffset; }
    int GetHOffset() const { return m_nHOffset; }
    int GetTipRow() const { return m_nTipRow; }
    int GetTipColumn() const { return m_nTipColumn; }
    int GetDragState() const { return m_nDragState; }
    BOOL IsOverSeparator() const { return m_bOverSeparator; }
    UINT GetHeaderAlign() const { return m_uHeaderAlign; }
    UINT GetHeaderVAlign() const { return m_uHeaderVAlign; }
    CString GetTitleFontFace() const { return m_strTitleFont; }
    int GetTitleFontSize() const { return m_nTitleFontSize; }
    CSize GetCheckSize() const { return m_imgCheck.size; }
    HCURSOR GetCursor() const { return m_hCursor; }
    int GetRenderCount() const { return m_nRenderCount; }
    // Paints that drew only changed rows into the kept cache.
    int GetRowRenderCount() const { return m_nRowRenderCount; }
    CSize GetCacheSize() const { return m_sizeDC; }
    const CGridModel& Model() const { return m_model; }
    // Cell controls removed during a dispatch and not yet deleted.
    size_t GetParkedControlCount() const { return m_vecParked.size(); }

protected:
    // An attribute image with its copy for GDI.
    struct SkinImage : GridSkinImage
    {
        CPremultipliedImage copy;
    };
    struct RowStyle;

    int RowWidth() const { return m_rc.Width() - m_nScrollWidth; }
    // The image of a row or cell: a file, else the strip frame's size for an index.
    void TakeImage(const CString& strFile, int nImageIndex, GridImagePtr& image, CSize& size);
    int WriteItem(int nRow, int nColumn, BOOL bLink, const CString& strText, const CString& strSecond,
                  BOOL bUseTitleFont, int nImageIndex, Gdiplus::ARGB clrText, const CString& strImage);
    HRESULT SetImageAttribute(SkinImage& image, int nFrames, const CString& strValue, BOOL bLoading);
    void LoadItemControls(int nRow, int nColumn, pugi::xml_node xmlItem);

    // ---- cell controls --------------------------------------------------------------------------------
    // Makes the control a hidden child of the grid (once).
    void AdoptCellControl(CControlBase* pControl);
    void DetachFromOtherParent(CControlBase* pControl);
    // The one removal routine: the controls (already out of every cell) leave the child list and the
    // shown list, the grid and its window forget them, an open row menu of theirs closes, and they are
    // deleted now or, during a dispatch, after it.
    void DiscardControls(const std::vector<CControlBase*>& vecControls);
    void FreeParkedControls();
    BOOL IsInDispatch() const { return m_nDispatchDepth > 0; }
    void NoteShown(CControlBase* pControl);
    void ForgetShown(CControlBase* pControl);
    // The grid's children that are visible: its own (the bars), then the shown cell controls.
    std::vector<CControlBase*> VisibleChildren() const;
    // Repaint with the update flag; a request while one is pending adds nothing (bulk inserts).
    void Repaint();
    // FALSE when the row cannot be on the screen: below the rows area while the grid shows its top (a
    // changed range moves the rows only when the bar is not at the top).
    BOOL RowMayShow(int nRow) const;
    // A repaint in which the rows stay as they are in the cache: only the bar is drawn again, and not
    // even that while the window shows the bar as it is now.
    void RepaintBar();
    // Rows nFrom..nTo changed (content, or moved by an insert) while everything else in the cache
    // still holds: the next paint draws just them again. Nothing is asked while a whole repaint is
    // pending, which covers them anyway.
    void MarkRowsChanged(int nFrom, int nTo);
    // MarkRowsChanged, and a repaint that draws those rows and the bar again.
    void RepaintRows(int nFrom, int nTo);

    // ---- hit tests (DuiGridCtrlMorvelInput.cpp) ---------------------------------------------------------
    CGridHitTest Hits() const;
    BOOL PtInRow(CPoint point, int nRow) const { return Hits().InRow(point, nRow); }
    BOOL PtInRowCheck(CPoint point, int nRow) const { return Hits().InRowCheck(point, nRow); }
    int HitCell(CPoint point, int nRow) const { return Hits().CellAt(point, nRow); }
    int RowAt(CPoint point) const { return Hits().RowAt(point); }
    int SeparatorAt(CPoint point) const { return Hits().SeparatorAt(point); }
    // The hover row a move to the point would leave: kept while it holds the point, none over the
    // down row, else the row under the point.
    int HoverRowAt(CPoint point) const;
    // A button goes to the row under the pointer now: the hover row becomes HoverRowAt(point).
    void FollowPointer(CPoint point);
    // Steps 4 and 5 of a press: message uMsg for the hover or the down row.
    BOOL PressRow(CPoint point, UINT uMsg, BOOL bRepaint);
    void TipFollowsCell(int nRow, int nColumn);
    void ShowCellTooltip(int nRow, int nColumn, const CString& strText);
    void HideCellTooltip();

    // ---- drawing (DuiGridCtrlMorvelDraw.cpp) -------------------------------------------------------------
    int ImageOffset(int nImageHeight) const;
    void RenderCache(HDC hDC, const GridViewport& vp);
    // Draws the changed rows into the kept cache; FALSE when the cache was laid out for another
    // viewport (a full render is needed).
    BOOL RenderChangedRows(HDC hDC, const GridViewport& vp);
    // The rows' background (white and the washed picture), the header when asked, and rows
    // nFirst..nLast into the cache.
    void RenderRowsBand(HDC hDC, const GridViewport& vp, int nFirst, int nLast, BOOL bHeader, RowStyle& style);
    void UseFonts(RowStyle& style);
    void DrawHeader(CResultRowPainter& painter, RowStyle& style, const GridViewport& vp);
    void DrawRow(CResultRowPainter& painter, RowStyle& style, const GridViewport& vp, int nRow);
    void DrawStripFrame(HDC hdc, int nFrame, int x, int y);
    void DrawOwnImage(CResultRowPainter& painter, const GridImagePtr& pImage, const CRect& rcDest);
    void PlaceCellControl(CControlBase* pControl, const CRect& rcArea, std::vector<CControlBase*>& vecPlaced);
    void HideControlsNotPlaced(std::vector<CControlBase*>& vecPlaced);

    // Members in the order of the grid's description.
    CGridModel m_model;
    CString m_strTitleFont;
    int m_nTitleFontSize = 12;
    int m_nTitleFontStyle = 0;
    UINT m_uHeaderAlign = 0x4000;
    UINT m_uHeaderVAlign = 0x1000;
    Gdiplus::ARGB m_clrHeader = 0xFF202020;
    Gdiplus::ARGB m_clrText = 0xE1404040;
    Gdiplus::ARGB m_clrTextHover = 0xFF800000;
    Gdiplus::ARGB m_clrTextPush = 0xFF0070EB;
    Gdiplus::ARGB m_clrTitle = 0xFF202020;
    Gdiplus::ARGB m_clrSeparator = 0;
    Gdiplus::ARGB m_clrRowHover = 0x00808080;
    int m_nLeftPos = 0;
    int m_nHeaderHeight = 0;
    int m_nBkTransparent = 30;
    BOOL m_bWrap = FALSE;
    BOOL m_bColumnSep = FALSE;
    int m_nHoverRow = 0;  // row 0 until the mouse first moves
    int m_nDownRow = -1;
    BOOL m_bDownRow = FALSE;
    int m_nFirstViewRow = 0;
    int m_nLastViewRow = 0;
    int m_nVOffset = 0;
    int m_nHOffset = 0;
    BOOL m_bGridTip = TRUE;
    int m_nTipRow = -1;
    int m_nTipColumn = -1;
    int m_nTipOffset = 0;
    BOOL m_bModifyColumn = FALSE;
    int m_nShowLeftImage = 1;
    int m_nDragState = 0;  // 0 idle, 1 released over a separator, 2 dragging
    BOOL m_bOverSeparator = FALSE;
    int m_nDragColumn = -1;
    int m_nLeftImageWidth = 0;
    int m_nLeftImageHeight = 0;
    SkinImage m_imgHeader;
    SkinImage m_imgColumnSep;
    SkinImage m_imgRowSep;
    SkinImage m_imgCheck;  // size: one of the six frames

    // Cell controls and dispatch.
    std::vector<CControlBase*> m_vecParked;  // removed during a dispatch, owned
    std::vector<CControlBase*> m_vecShown;   // cell controls that are shown
    int m_nDispatchDepth = 0;
    BOOL m_bPainting = FALSE;
    BOOL m_bRepaintAsked = FALSE;

    // What the vertical bar's column on screen shows. A list filling past the bottom asks for the
    // bar once per row, but once the thumb is down to its least length the bar stays as it is; a
    // frame that drew it anew for each took as long as the rest of that frame.
    struct BarLook
    {
        BOOL bVisible = FALSE;
        BOOL bScrollable = FALSE;
        int nButtonState = 0;
        CRect rcBar;
        CRect rcThumb;
        bool operator==(const BarLook& other) const;
    };
    BarLook CurrentBarLook() const;
    // Called around the bar's draw in a paint: the look is known again once the bar has drawn itself
    // anew over its whole rectangle (or was hidden there), unknown after a partial draw.
    void NoteBarDrawn(BOOL bWasStale, const CRect& rcUpdate);

    // Drawing state.
    BarLook m_barShown;
    bool m_bBarShownKnown = false;
    int m_nSubRowOffset = 0;
    int m_nRenderedVOffset = -1;  // offsets the cache was rendered at
    int m_nRenderedHOffset = -1;
    int m_nRenderCount = 0;
    int m_nRowRenderCount = 0;
    int m_nChangedFrom = -1;  // rows changed since the cache was drawn; -1: none
    int m_nChangedTo = -1;
    GridViewport m_vpRendered;  // the viewport the cache was last drawn for
    int m_nRenderedLeftPos = 0;
    CResultFont m_fontTitle;      // A: header titles
    CResultFont m_fontBody;       // B: one-line texts, contents and the cut test
    CResultFont m_fontTitleBold;  // C: two-line titles
    CPremultipliedImage m_stripCopy;
    CImageCopyCache m_imageCopies;
    CWashedBackground m_washHeader;
    CWashedBackground m_washRows;
};
