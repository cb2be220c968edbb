#pragma once
// List ("listctrl"): a vertical list of rows, each with an optional check box, images at its left
// and right end, a title in the title font, an optional second line, a time text and up to two links
// with actions at the right end. It scrolls with the panel's vertical bar, highlights the row under
// the mouse, can keep a pressed row pushed, shows a cut title or content as a tool tip and reports
// presses, double clicks and check toggles to its parent; a pressed link queues its action.
//
// Like the grid it keeps the panel's own scrolling off and draws only the visible rows into its
// cache. Everything here runs on the window thread.
#include <windows.h>
#include <gdiplus.h>

#include <vector>

#include "framework/controls/DuiPanel.h"
#include "framework/controls/GridModel.h"
#include "framework/controls/ListRowRecord.h"
#include "framework/controls/MeasuredFont.h"

class CArea;

class CDuiListCtrl : public CDuiPanel
{
public:
    static constexpr const wchar_t* kClassTag = L"listctrl";

    CDuiListCtrl(HWND hWnd, CDuiObject* pParent);
    ~CDuiListCtrl() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return CDuiPanel::kClassTag; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    BOOL LoadXmlNode(pugi::xml_node xmlNode) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    void SetRectOnly(const CRect& rc) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    // A bar's new position repaints; the list's own press on a link queues the link's action.
    LRESULT RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // ---- rows ----------------------------------------------------------------------------------
    // Before nRow (appends for an index outside the rows); the row's index, or -1 when one more row
    // would put a row top past INT_MAX.
    int InsertRow(int nRow, const CString& strId, const CString& strTitle, const CString& strContent,
                  const CString& strTime, int nImageIndex, Gdiplus::ARGB clrText, const CString& strImage,
                  int nRightImageIndex, const CString& strRightImage, const CString& strLink1,
                  const CString& strLinkAction1, const CString& strLink2, const CString& strLinkAction2,
                  int nCheck);
    int InsertRow(int nRow, const CString& strTitle, int nCheck = -1, Gdiplus::ARGB clrText = 0,
                  int nImageIndex = -1, const CString& strLink1 = CString(), const CString& strLinkAction1 = CString(),
                  const CString& strLink2 = CString(), const CString& strLinkAction2 = CString());
    ListRowRecord* GetRow(int nRow);
    int GetRowCount() const { return static_cast<int>(m_vecRows.size()); }
    void SetRowCheck(int nRow, int nCheck);
    int GetRowCheck(int nRow) const;
    void SetRowTextColor(int nRow, Gdiplus::ARGB clrText);
    BOOL DeleteRow(int nRow);
    void ClearRows();
    // Scrolls so that the row shows; 0 for a missing row.
    BOOL EnsureRowVisible(int nRow);

    // ---- state -----------------------------------------------------------------------------------
    int GetHoverRow() const { return m_nHoverRow; }
    int GetDownRow() const { return m_nDownRow; }
    int GetFirstViewRow() const { return m_nFirstViewRow; }
    int GetLastViewRow() const { return m_nLastViewRow; }
    int GetVOffset() const { return m_nVOffset; }
    int GetTipRow() const { return m_nTipRow; }
    int GetRowHeight() const { return m_nRowHeight; }
    int GetBkTransparent() const { return m_nBkTransparent; }
    BOOL IsSingleLine() const { return m_bSingleLine; }
    int GetWrap() const { return m_nWrap; }
    int GetDownRowFlag() const { return m_nDownRowFlag; }
    int GetRowTip() const { return m_nRowTip; }
    CString GetTitleFontFace() const { return m_strTitleFont; }
    int GetTitleFontSize() const { return m_nTitleFontSize; }
    int GetTitleFontStyle() const { return m_nTitleFontStyle; }
    Gdiplus::ARGB GetColor(const CString& strAttribute) const;
    CArea* GetArea() const { return m_pArea; }
    Gdiplus::Image* GetCheckImage() const { return m_imgCheck.image.get(); }
    CSize GetCheckSize() const { return m_imgCheck.size; }
    int GetRenderCount() const { return m_nRenderCount; }
    int GetCacheHeight() const { return m_sizeDC.cy; }

protected:
    int VisibleWidth() const { return m_rc.Width() - m_nScrollWidth; }
    void LayoutRows(int nFrom, BOOL bKeepHitRects);
    void UpdateVerticalBar();
    void Repaint() { RepaintViaParent(TRUE); }
    Gdiplus::ARGB* FindColor(const CString& strName, Gdiplus::ARGB* pDefault);
    void TakeImage(const CString& strFile, int nImageIndex, std::shared_ptr<Gdiplus::Image>& image, CSize& size);

    // ---- hit tests (window coordinates, offset of the last paint) -------------------------------------
    BOOL HitRow(CPoint point, int nRow) const;
    BOOL HitRowCheck(CPoint point, int nRow) const;
    int HitLink(CPoint point, int nRow) const;
    int RowAt(CPoint point) const;

    void FollowTip(int nRow);
    void ShowRowTip(int nRow, const CString& strTip);
    void ClearRowTip();

    void RenderCache(HDC hDC, const GridViewport& vp);
    void DrawRow(Gdiplus::Graphics& graphics, const GridViewport& vp, int nRow,
                 const Gdiplus::StringFormat& titleFormat, const Gdiplus::StringFormat& sideFormat);

    std::vector<ListRowRecord> m_vecRows;
    CArea* m_pArea = nullptr;  // owned by the first child list
    CString m_strTitleFont;
    int m_nTitleFontSize = 12;
    int m_nTitleFontStyle = 0;
    Gdiplus::ARGB m_clrText = 0xE1404040;
    Gdiplus::ARGB m_clrTextHover = 0xFF800000;
    Gdiplus::ARGB m_clrTextDown = 0xFF0070EB;
    Gdiplus::ARGB m_clrTitle = 0xFF202020;
    Gdiplus::ARGB m_clrSeparator = 0;
    Gdiplus::ARGB m_clrRowHover = 0x00808080;
    int m_nRowHeight = 50;
    int m_nBkTransparent = 30;
    BOOL m_bSingleLine = TRUE;  // ends for good with the first row that has content
    int m_nWrap = 0;
    int m_nHoverRow = 0;  // row 0 until the mouse first moves
    int m_nDownRow = -1;
    int m_nDownRowFlag = 0;
    int m_nFirstViewRow = 0;
    int m_nLastViewRow = 0;
    int m_nVOffset = 0;
    int m_nRowTip = 1;
    int m_nTipRow = -1;
    int m_nTipVOffset = 0;
    GridSkinImage m_imgSep;
    GridSkinImage m_imgCheck;  // size: one of the six frames
    CMeasuredFont m_fontTitle;
    CMeasuredFont m_fontRow;
    int m_nSubRowOffset = 0;
    int m_nRenderedVOffset = 0;  // offset the cache was rendered at
    int m_nRenderCount = 0;
};
