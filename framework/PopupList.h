#pragma once
// The drop-down list of the combo box: a popup with a vertical list of rows (a name, an optional
// second line, an optional image with a head frame and, on the current row, an optional delete
// button). The current row follows the mouse and the Up and Down keys; in a two-line list it is
// drawn taller, and so are its neighbours. A click on the current row or Enter reports (11, row),
// the delete button (12, row), both through the popup's notification to its owner with the message
// the list was opened with. The list neither closes itself (except Up on the first row) nor changes
// the combo box; with a fixed "height" smaller than its rows it shows a vertical scroll bar.
//
// Only the rows in view are drawn, so a list of thousands of rows repaints as fast as a short one.
#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "framework/DlgPopup.h"
#include "framework/controls/ComboDropList.h"

class CDuiScrollVertical;

// One row. Move-only: the row owns its image, so growing or shrinking the list never frees one twice.
struct PopupListItem
{
    int nImageIndex = 0;
    CString strImageFile;
    std::unique_ptr<Gdiplus::Image> pImage;
    CSize sizeImage;
    CString strName;
    CString strDesc;
    CString strValue;
    CRect rcItem;  // content coordinates
    Gdiplus::ARGB clrText = 0xFF000000;
    Gdiplus::ARGB clrDesc = 0xFF000000;
};

class CPopupList : public CDlgPopup, public IComboDropList
{
public:
    static constexpr WPARAM kNotifyChoice = 11;
    static constexpr WPARAM kNotifyDelete = 12;
    static constexpr int kRowHeight = 24;

    CPopupList();
    ~CPopupList() override;

    // ---- CDuiObject / CDlgPopup ---------------------------------------------------------------------
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // The popup's load (always as loading), then a row per "item" child.
    BOOL LoadXmlNode(pugi::xml_node xmlNode) override;
    void OnInitPopup(const CRect& rcClient) override;
    void DrawContent(HDC hDC, const CRect& rcClient) override;
    void DrawTopLayer(HDC hDC, const CRect& rcClient) override;
    BOOL OnMouseMoveHook(CPoint point) override;
    BOOL OnLButtonDownHook(CPoint point) override;
    BOOL OnLButtonUpHook(CPoint point) override;
    BOOL OnKeyDownHook(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    // The scroll bar's position reports repaint the rows; they are nobody else's business.
    LRESULT ForwardToControl(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // ---- rows ---------------------------------------------------------------------------------------
    int AddItem(const CString& strName, const CString& strDesc, const CString& strValue, int nImageIndex,
                const CString& strImageFile, Gdiplus::ARGB clrText, Gdiplus::ARGB clrDesc) override;
    // FALSE and no change for an index outside the rows (negative ones too).
    BOOL DeleteItem(int nIndex) override;
    void SelectItemByValue(const CString& strValue) override;
    void SetCurrentItem(int nIndex);
    BOOL GetItemName(int nIndex, CString& strName) override;
    BOOL GetItemDesc(int nIndex, CString& strDesc);
    BOOL GetItemValue(int nIndex, CString& strValue) override;
    BOOL GetItemImage(int nIndex, int& nImageIndex, CString& strImageFile);
    int GetItemCount() const { return static_cast<int>(m_vecItem.size()); }
    int GetCurrentItem() const { return m_nCurItem; }
    // The row's rectangle in content coordinates; empty for an index outside the rows.
    CRect GetItemRect(int nIndex) const;
    int GetContentHeight() const { return m_nVirtualHeight; }
    BOOL IsSingleLine() const { return m_bSingleLine; }
    CRect GetDeleteButtonRect() const { return m_rcDelete; }
    int GetDeleteState() const { return m_nDeleteState; }
    CDuiScrollVertical* GetScrollBar() const { return m_pScroll; }
    // (content height - client height) x position / range.
    int GetScrollOffset() const;
    // The row under a client point (the scroll offset added), -1 for none.
    int HitTest(CPoint point) const;

    // ---- look ---------------------------------------------------------------------------------------
    void SetFont(const CString& strFace, int nSize, int nStyle) override;
    void SetHoverColor(Gdiplus::ARGB clrHover) override;
    BOOL SetHeadImageResource(UINT nResourceID, const CString& strType) override;
    BOOL SetHeadImageFile(const CString& strFile) override;
    BOOL SetDeleteImageResource(UINT nResourceID, const CString& strType) override;
    BOOL SetDeleteImageFile(const CString& strFile) override;
    // Image values: "skin:" name, file with ".", or resource id ("PNG", then "BMP"); E_FAIL when empty or
    // nothing loads.
    HRESULT SetHeadImage(const CString& strImage);
    HRESULT SetDeleteImage(const CString& strImage);
    void SetScrollImage(const CString& strImage) override;

    // ---- IComboDropList -----------------------------------------------------------------------------
    CDlgPopup* GetPopup() override { return this; }
    void SetListSize(int nWidth, int nHeight) override;
    BOOL LoadXmlFile(const CString& strFile) override { return CDlgPopup::LoadXmlFile(strFile); }

    // Lays the rows out again, sizes the window and places the scroll bar.
    void LayoutItems() { LayoutRows(0); }

    // Rows drawn by the last paint (the ones in view).
    int GetLastDrawnRowCount() const { return m_nLastDrawnRows; }

protected:
    // The wheel scrolls the rows by its delta in scroll positions (the popup base's wheel is not used).
    LRESULT WindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // Draws rows [nFirst, nLast] (content order) into the DC; the shipped paint passes the rows in view.
    void DrawRows(HDC hDC, const CRect& rcClient, int nFirst, int nLast);
    // The first and last row that meet the client area at the current offset; FALSE when none does.
    BOOL VisibleRows(const CRect& rcClient, int& nFirst, int& nLast) const;

private:
    // The layout from row nFrom on: rows before it keep their places when nothing they depend on
    // changed (a row appended to a one-line list), so filling a list row by row stays linear.
    void LayoutRows(int nFrom);
    BOOL LoadRowImage(PopupListItem& item, BOOL bUseECM) const;
    static BOOL LoadImageValue(const CString& strImage, BOOL bUseECM, std::unique_ptr<Gdiplus::Image>& pImage);
    void AdoptHeadImage(Gdiplus::Image* pImage);
    void AdoptDeleteImage(Gdiplus::Image* pImage);
    int ClientHeight() const;
    void ApplyWindowSize();
    void Repaint();
    void NotifyChoice(WPARAM wParam);
    // The row's top and height in the current layout (content coordinates).
    BOOL IsDeleteButtonAt(const CPoint& ptContent) const;

    CRect m_rcDelete;
    int m_nDeleteState = 0;
    std::vector<PopupListItem> m_vecItem;
    int m_nCurItem = -1;
    int m_nListWidth = 191;
    int m_nListHeight = 0;
    CString m_strFont;
    int m_nFontWidth = 12;
    int m_nFontStyle = 0;
    Gdiplus::ARGB m_clrHover = 0xE10093D1;
    BOOL m_bSingleLine = TRUE;
    int m_nDescRows = 0;  // rows with a second line
    BOOL m_bLaidSingleLine = TRUE;
    int m_nLaidRight = -1;  // right edge of the rows as last laid out
    CSize m_sizeWanted;     // window size the rows need
    CSize m_sizeAsked;      // window size last asked for
    int m_nVirtualHeight = 0;
    CDuiScrollVertical* m_pScroll = nullptr;  // owned by the body list
    int m_nScrollWidth = 8;
    std::unique_ptr<Gdiplus::Image> m_pHeadImage;
    CSize m_sizeHeadImage;  // frame width, height
    std::unique_ptr<Gdiplus::Image> m_pDeleteImage;
    CSize m_sizeDeleteImage;  // frame width, height
    int m_nLastDrawnRows = 0;
};
