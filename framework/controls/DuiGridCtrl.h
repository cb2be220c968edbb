#pragma once
// Grid ("gridctrl"): a header of columns over rows of cells. A row can carry a check box, images
// at its left and right end and colours of its own; a cell a title, a second line, an image, a link
// with an action and child controls of any tag that the grid keeps placed inside the cell. It
// scrolls with the panel's two bars, lets the user drag column separators, shows the full text of a
// cut cell as a tool tip and reports presses, double clicks, check toggles and right-button presses
// to its parent.
//
// The panel's own scrolling stays off (its content extent is kept at 0): the grid draws only the
// visible rows into its cache and its hit tests apply the scroll offsets of the last paint
// themselves. Everything here runs on the window thread.
#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "framework/controls/DuiPanel.h"
#include "framework/controls/GridHitTest.h"
#include "framework/controls/GridModel.h"
#include "framework/controls/MeasuredFont.h"
#include "framework/controls/TextStampCache.h"

class CDuiGridCtrl : public CDuiPanel
{
public:
    static constexpr const wchar_t* kClassTag = L"gridctrl";

    CDuiGridCtrl(HWND hWnd, CDuiObject* pParent);
    ~CDuiGridCtrl() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return CDuiPanel::kClassTag; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    BOOL LoadXmlNode(pugi::xml_node xmlNode) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    // A stale mark from outside also means that what lies under the grid may have changed.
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

    // ---- columns and rows ----------------------------------------------------------------------
    // Before nColumn (appends for an index outside the columns); 1.
    int InsertColumn(int nColumn, const CString& strTitle, int nWidth = -1, Gdiplus::ARGB clrText = 0,
                     UINT uAlignment = 0xFFFF, UINT uVAlignment = 0xFFFF);
    // Before nRow (appends for an index outside the rows); the row's index, or -1 when one more row
    // would put a row top past INT_MAX.
    int InsertRow(int nRow, const CString& strId, int nImageIndex = -1, Gdiplus::ARGB clrText = 0,
                  const CString& strImage = CString(), int nRightImageIndex = -1,
                  const CString& strRightImage = CString(), int nCheck = -1, Gdiplus::ARGB clrBack = 0);
    // 1, or 0 for a missing row or a column at or past the column count. No repaint.
    BOOL SetRowItem(int nRow, int nItem, const CString& strTitle, const CString& strContent = CString(),
                    BOOL bUseTitleFont = FALSE, int nImageIndex = -1, Gdiplus::ARGB clrText = 0,
                    const CString& strImage = CString());
    BOOL SetRowItemLink(int nRow, int nItem, const CString& strLink, const CString& strLinkAction = CString(),
                        int nImageIndex = -1, Gdiplus::ARGB clrText = 0, const CString& strImage = CString());
    // Makes the control a hidden child of the grid placed in the cell. A control is listed once
    // however often it is added.
    BOOL AddRowItemControl(int nRow, int nItem, CControlBase* pControl);
    GridRowRecord* GetRow(int nRow) { return m_model.GetRow(nRow); }
    GridItemRecord* GetItem(int nRow, int nItem) { return m_model.GetItem(nRow, nItem); }
    int GetRowCount() const { return m_model.GetRowCount(); }
    int GetColumnCount() const { return m_model.GetColumnCount(); }
    const GridColumnRecord* GetColumn(int nColumn) const;
    void SetRowCheck(int nRow, int nCheck);
    int GetRowCheck(int nRow) const;
    void SetRowTextColor(int nRow, Gdiplus::ARGB clrText);
    void SetRowBackColor(int nRow, Gdiplus::ARGB clrBack);
    // The column's resolved width after the change; 0 for a missing column.
    int SetColumnWidth(int nColumn, int nWidth, int nNextWidth = -1);
    // The row's cell controls are deleted with it.
    BOOL DeleteRow(int nRow);
    void ClearRows();
    // Unlinks the control from every cell and deletes it; 0 for null, a scroll bar or a control
    // that is not the grid's.
    BOOL RemoveItemControl(CControlBase* pControl);
    // The first child matching both id and name (the control model's rule) goes, from its cells too.
    BOOL RemoveItemControlByName(const CString& strName, UINT uID);
    // The control model's removal of a child, which also takes it out of every cell that lists it:
    // no cell may keep a deleted control.
    BOOL RemoveControl(CControlBase* pControl);
    BOOL RemoveControlByName(UINT uID, const CString& strName);
    // Scrolls so that the row shows; 0 for a missing row.
    BOOL EnsureRowVisible(int nRow);
    int TotalColumnWidth() const;

    // ---- state -----------------------------------------------------------------------------------
    int GetHoverRow() const { return m_nHoverRow; }
    int GetDownRow() const { return m_nDownRow; }
    int GetFirstViewRow() const { return m_nFirstViewRow; }
    int GetLastViewRow() const { return m_nLastViewRow; }
    int GetVOffset() const { return m_nVOffset; }
    int GetHOffset() const { return m_nHOffset; }
    int GetTipRow() const { return m_nTipRow; }
    int GetTipItem() const { return m_nTipItem; }
    int GetColumnDragState() const { return m_nDragState; }
    BOOL IsOverSeparator() const { return m_bOverSeparator; }
    int GetDraggedColumn() const { return m_nDragColumn; }
    HCURSOR GetCursor() const { return m_hCursor; }
    int GetRowHeight() const { return m_model.GetRowHeight(); }
    int GetHeaderHeight() const { return m_nHeaderHeight; }
    int GetLeftPos() const { return m_nLeftPos; }
    int GetBkTransparent() const { return m_nBkTransparent; }
    UINT GetHeaderAlign() const { return m_uHeaderAlign; }
    UINT GetHeaderVAlign() const { return m_uHeaderVAlign; }
    CString GetTitleFontFace() const { return m_strTitleFont; }
    int GetTitleFontSize() const { return m_nTitleFontSize; }
    int GetTitleFontStyle() const { return m_nTitleFontStyle; }
    BOOL IsWrap() const { return m_bWrap; }
    BOOL IsDownRowKept() const { return m_bDownRow; }
    BOOL HasGridTip() const { return m_bGridTip; }
    BOOL HasColumnSeparators() const { return m_bColumnSep; }
    BOOL IsColumnResizable() const { return m_bModifyColumn; }
    // The colours by attribute name ("crtext", "crhover", ...); 0 for another name.
    Gdiplus::ARGB GetColor(const CString& strAttribute) const;
    Gdiplus::Image* GetCheckImage() const { return m_imgCheck.image.get(); }
    CSize GetCheckSize() const { return m_imgCheck.size; }
    Gdiplus::Image* GetHeaderImage() const { return m_imgHeader.image.get(); }
    Gdiplus::Image* GetColumnSepImage() const { return m_imgColumnSep.image.get(); }
    Gdiplus::Image* GetRowSepImage() const { return m_imgRowSep.image.get(); }
    // Full renders of the cache so far (a warm paint only copies).
    int GetRenderCount() const { return m_nRenderCount; }
    // Height of the drawing cache of the last full render.
    int GetCacheHeight() const { return m_sizeDC.cy; }
    const CGridModel& Model() const { return m_model; }

protected:
    // ---- layout -----------------------------------------------------------------------------------
    int GridWidth() const { return m_rc.Width(); }
    int RowWidth() const { return m_rc.Width() - m_nScrollWidth; }
    void UpdateHorizontalScroll();
    // Rows from nFrom on, then the vertical bar's visibility, range and a position inside it.
    void LayoutRows(int nFrom = 0);
    // The grid's own repaint: its rows changed, not what lies under it.
    void Repaint();

    // ---- records ------------------------------------------------------------------------------------
    // The file image of a row or cell, or the strip frame's size for an index.
    void TakeImage(const CString& strFile, int nImageIndex, GridImagePtr& image, CSize& size);
    BOOL WriteItem(int nRow, int nItem, BOOL bLink, const CString& strText, const CString& strSecond,
                   BOOL bUseTitleFont, int nImageIndex, Gdiplus::ARGB clrText, const CString& strImage);
    // Makes pControl a hidden first-list child of the grid (once).
    void AdoptControl(CControlBase* pControl);
    // Deletes cell controls that left their cells: a popup a control still has open (a row menu
    // whose item is being handled) is closed before the control goes.
    void DeleteControls(const std::vector<CControlBase*>& vecControls);
    void LoadItemControls(int nRow, int nItem, pugi::xml_node xmlItem);
    // The colour member of a colour attribute name and its default; null for another name.
    Gdiplus::ARGB* FindColor(const CString& strName, Gdiplus::ARGB* pDefault);

    // ---- hit tests (window coordinates, offsets of the last paint) ------------------------------------
    CPoint RowOrigin() const { return CPoint(m_rc.left, m_rc.top + m_nHeaderHeight - m_nVOffset); }
    CGridHitTest Hits() const;
    BOOL HitRow(CPoint point, int nRow) const { return Hits().InRow(point, nRow); }
    BOOL HitRowCheck(CPoint point, int nRow) const { return Hits().InRowCheck(point, nRow); }
    int HitItem(CPoint point, int nRow) const { return Hits().CellAt(point, nRow); }
    int RowAt(CPoint point) const { return Hits().RowAt(point); }
    int SeparatorAt(CPoint point) const { return Hits().SeparatorAt(point); }

    // ---- input helpers ------------------------------------------------------------------------------
    // The press of steps common to both buttons: message uMsg for the hover or the pushed row.
    BOOL PressRow(CPoint point, UINT uMsg);
    void ResizeColumn(int nColumn, CPoint point);
    void FollowTip(int nRow, int nItem);
    void ShowItemTip(int nRow, int nItem, const CString& strTip);
    void ClearItemTip();

    // ---- drawing -------------------------------------------------------------------------------------
    int Place(int nHeight) const;
    void RenderCache(HDC hDC, const GridViewport& vp);
    void DrawHeader(Gdiplus::Graphics& graphics, const GridViewport& vp);
    void DrawRow(Gdiplus::Graphics& graphics, const GridViewport& vp, int nRow,
                 std::vector<CControlBase*>& vecPlaced);
    void PrepareBackground(HDC hDC, const GridViewport& vp);
    void DrawCellText(Gdiplus::Graphics& graphics, const CString& strText, CMeasuredFont& font,
                      const Gdiplus::RectF& rc, const Gdiplus::StringFormat* pFormat, int nFormatKey,
                      Gdiplus::ARGB clr);
    void PlaceCellControl(CControlBase* pControl, const CRect& rcCell);
    void HideUnplacedControls(std::vector<CControlBase*>& vecPlaced);
    void DrawStripFrame(Gdiplus::Graphics& graphics, int nFrame, int x, int y);

    CGridModel m_model;
    CString m_strTitleFont;
    int m_nTitleFontSize = 12;
    int m_nTitleFontStyle = 0;
    UINT m_uHeaderAlign = 0x4000;
    UINT m_uHeaderVAlign = 0x1000;
    Gdiplus::ARGB m_clrHeader = 0xFF202020;
    Gdiplus::ARGB m_clrText = 0xE1404040;
    Gdiplus::ARGB m_clrTextHover = 0xFF800000;
    Gdiplus::ARGB m_clrTextDown = 0xFF0070EB;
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
    int m_nTipItem = -1;
    int m_nTipVOffset = 0;
    BOOL m_bModifyColumn = FALSE;
    int m_nDragState = 0;  // 0 idle, 1 released over a separator, 2 dragging
    BOOL m_bOverSeparator = FALSE;
    int m_nDragColumn = -1;
    GridSkinImage m_imgHeader;
    GridSkinImage m_imgColumnSep;
    GridSkinImage m_imgRowSep;
    GridSkinImage m_imgCheck;  // size: one of the six frames
    CMeasuredFont m_fontTitle;
    CMeasuredFont m_fontRow;
    std::vector<std::unique_ptr<Gdiplus::StringFormat>> m_vecCellFormats;  // per column, this render
    std::vector<int> m_vecCellFormatKeys;
    CTextStampCache m_stamps;
    // What lies under the grid blended into white, at the grid's place (V x height).
    CBitmap m_bgBitmap;  // declared before the DC that selects it
    CMemoryDC m_bgDC;
    CSize m_sizeBackground;
    BOOL m_bBackgroundValid = FALSE;
    BOOL m_bOwnRepaint = FALSE;
    int m_nSubRowOffset = 0;
    int m_nRenderedHOffset = 0;  // offsets the cache was rendered at
    int m_nRenderedVOffset = 0;
    int m_nRenderCount = 0;
};
