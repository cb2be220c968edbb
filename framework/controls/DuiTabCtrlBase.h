#pragma once
// The tab control both tab classes are made of ("tabctrl" and the product's "tabctrlmorvel"): a strip
// of tabs along the top or the left side and one page ("div") per tab, of which only the current
// tab's page is shown. Tabs and pages load from the control's XML element; selecting a tab notifies
// the parent with code 1 before the pages change, and pages may slide on the dialog's tick.
//
// The strip is rendered into the control's cache as three full copies (normal, hot, current) plus a
// clean copy of those without tab buttons; hover, selection and slide ticks only block-copy cells out
// of it. The cache is rendered again only when it is marked stale (layout, insertion, size change).
//
// The class has no tag of its own: CDuiTabCtrl and CDuiTabCtrlMorvel derive from it and answer their
// own tag only, so that a panel, which passes its visibility on to "tabctrl" children only, tells the
// two apart. Window thread only.
#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "framework/ControlBaseFont.h"
#include "framework/controls/MeasuredFont.h"
#include "framework/controls/PremultipliedImage.h"
#include "framework/controls/TabItemRecord.h"
#include "platform/Bitmap.h"
#include "platform/MemoryDC.h"

class CDuiPanel;

class CDuiTabCtrlBase : public CControlBaseFont
{
public:
    // "tabxml" files that name each other are loaded this deep at most.
    static constexpr int kMaxTabXmlDepth = 8;

    enum TabType
    {
        enTabHorizontal = 0,
        enTabVertical = 1,
    };
    enum TabImageMode
    {
        enTabImageNormal = 0,
        enTabImageExtrude = 1,
        enTabImageMid = 2,
    };

    CDuiTabCtrlBase(HWND hWnd, CDuiObject* pParent);
    CDuiTabCtrlBase(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, const CString& strTitle,
                    BOOL bIsVisible, BOOL bIsDisable, BOOL bRresponse, const CString& strFont, int nFontWidth,
                    int nFontStyle);
    ~CDuiTabCtrlBase() override;

    // ---- CDuiObject / CControlBase ------------------------------------------------------------------
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // Attributes, then the "tab" children with their pages; the final pass shows the current page.
    BOOL LoadXmlNode(pugi::xml_node xmlNode) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    // While a slide runs: the old page moving out and the new one moving in.
    BOOL DrawChildren(HDC hDC, const CRect& rcUpdate) override;
    // The rectangle, the item size from the settings, then the layout.
    void SetRectOnly(const CRect& rc) override;
    // The own flag; the current page follows it, every other page is hidden.
    void DoSetVisible(BOOL bIsVisible) override;
    BOOL CanRespond(UINT nFlags, CPoint point) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    // One slide step; TRUE when the control changed.
    BOOL OnTimerTick() override;

    // ---- tabs -----------------------------------------------------------------------------------------
    // Makes the tab current and notifies the parent (code 1) before the pages change; a link tab only
    // notifies. The current, a negative or an out-of-range index does nothing. Returns the index that
    // was current.
    virtual int SelectTab(int nItem);
    int GetCurrentTab() const { return m_currentTab; }
    int GetTabCount() const { return static_cast<int>(m_tabs.size()); }
    TabItemRecord* GetTabItem(int nItem);
    int GetTabIndexByName(const CString& strName) const;
    void SetTabVisible(int nItem, BOOL bVisible);
    BOOL GetTabVisible(int nItem) const;
    void SetTabVisibleByName(const CString& strName, BOOL bVisible);
    BOOL GetTabVisibleByName(const CString& strName) const;

    // A frame count of -1 means 3; each returns 1.
    int InsertTabWithResourceImage(int nItem, int nItemID, const CString& strName, const CString& strText,
                                   const CString& strAction, UINT nResourceID, CDuiPanel* pPage, int nImageCount,
                                   BOOL bOutLink, int nItemWidth, const CString& strType = L"PNG");
    int InsertTabWithImageIndex(int nItem, int nItemID, const CString& strName, const CString& strText,
                                const CString& strAction, int nImageIndex, CDuiPanel* pPage, BOOL bOutLink,
                                int nItemWidth);
    // Inserts a copy at nItem (appends for a negative or out-of-range index) and lays the strip out
    // again; returns 1.
    int InsertTabRecord(int nItem, const TabItemRecord& itemInfo);
    void DeleteTab(int nItem);
    void DeleteTabByName(const CString& strName);

    void SetItemWidth(int nTabItemWidth, int nTabItemMinWidth, BOOL bRefresh);
    void SetItemHeight(int nTabItemHeight, int nTabItemMinHeight, BOOL bRefresh);
    void LayoutTabs();
    // Appends the tabs of another file whose top-level element carries this control's tag; returns 1.
    int LoadTabXml(const CString& strFileName);
    CControlBase* CreateChildControl(LPCWSTR lpszTag);

    // ---- state read by pages, the benchmark and the tests -----------------------------------------------
    int GetHoverTab() const { return m_hoverTab; }
    int GetPreviousTab() const { return m_previousTab; }
    int GetTooltipTab() const { return m_tooltipTab; }
    int GetTabType() const { return m_tabType; }
    int GetItemWidth() const { return m_itemWidth; }
    int GetItemHeight() const { return m_itemHeight; }
    int GetTabHeight() const { return m_tabHeight; }
    int GetTabWidth() const { return m_tabWidth; }
    const std::vector<CRect>& GetSeparatorRects() const { return m_separatorRects; }
    BOOL IsSliding() const { return m_bRunTime; }
    int GetSlideOffsetX() const { return m_slideOffsetX; }
    int GetSlideOffsetY() const { return m_slideOffsetY; }
    // How often the three state copies were rendered: hover, selection and slide ticks add nothing.
    int GetStripRenderCount() const { return m_nStripRenders; }

    void ShowTabTooltip(int nItem, const CString& strTooltip);
    void ClearTabTooltip();

protected:
    // The product bar keeps "show-icon-num" of its file-image tabs and draws a vertical selection on
    // the named tab; the standard control ignores the value.
    virtual BOOL KeepsShowIconNum() const { return FALSE; }

    int InsertTabFromFile(int nItem, int nItemID, const CString& strName, const CString& strText,
                          const CString& strAction, const CString& strImage, CDuiPanel* pPage, int nImageCount,
                          BOOL bOutLink, int nItemWidth, int nShowIconNum);

private:
    void InitDefaults();
    BOOL LoadTabsFromNode(pugi::xml_node xmlNode, BOOL bFinal);
    void LoadOneTab(pugi::xml_node xmlTab, int nItem, BOOL& bAllVisible);
    CDuiPanel* CreatePage(pugi::xml_node xmlTab, const CString& strName, BOOL bScroll, const CString& strDivFile);
    // An image attribute: "skin:" name, file (contains "."), or resource id tried as "PNG" then "BMP".
    HRESULT LoadImageAttribute(const CString& strValue, BOOL bLoading, std::unique_ptr<Gdiplus::Image>& pImage,
                               CSize& sizeFrame, int nFrames);
    // Places every tab as the layout does; bSkipHidden gives hidden tabs empty rectangles.
    void PositionTabs(BOOL bSkipHidden);
    // A tab's size along the strip: the setting, or the even share of nSpan among all tabs when that
    // is smaller, but never below a minimum above 0.
    int CellSizeAlongStrip(int nSetting, int nMin, int nSpan) const;
    void PlaceTabButton(TabItemRecord& item) const;
    // The current page shown (with the focus to the host window when bFocus), the others hidden.
    void ShowCurrentPage(BOOL bRepaintPages, BOOL bFocus);
    // Selection shared by SelectTab and a click: previous/current, code 1, pages, slide.
    void ActivateTab(int nItem);
    void StartSlide(int nBeforeMessage, int nSelected);
    void StopSlide();
    BOOL SlidePagesReady() const;
    BOOL IsValidTab(int nItem) const { return nItem >= 0 && nItem < GetTabCount(); }
    BOOL IsPointInTabButton(const TabItemRecord& item, CPoint point) const;
    void HandleTabTooltip(int nItem);

    // Painting (DuiTabCtrlBasePaint.cpp).
    void DrawStrip(HDC hDC, BOOL bVertical);
    void RenderStateCopies(HDC hDC, BOOL bVertical, int nCell);
    // One state's copy and its clean twin, over the background kept at the last full render.
    void RenderStateCopy(int nState, BOOL bVertical, int nCell);
    // One tab's cell of a state's copy, over the same background; separators and the clean twin
    // stay as they are.
    void RenderCell(int nState, BOOL bVertical, int nCell, int nItem);
    // The tab whose cell the strip takes from the current copy.
    int CurrentCellTab(BOOL bVertical) const;
    void RenderTab(Gdiplus::Graphics& graphics, const Gdiplus::Font* pFont, const Gdiplus::StringFormat& format,
                   TabItemRecord& item, int nItem, int nState, int x, int y, BOOL bVertical);
    void DrawTabButtons(BOOL bVertical, int nCell);
    void ComposeStrip(HDC hDC, BOOL bVertical, int nCell);
    void CopyCell(HDC hDC, const CRect& rcCell, int nState, BOOL bVertical, int nCell);
    BOOL DrawSlide(HDC hDC, const CRect& rcUpdate);
    BOOL PrepareSlideScratch(HDC hDC, int nWidth, int nHeight);

protected:
    int m_tabType = enTabHorizontal;
    std::vector<TabItemRecord> m_tabs;
    std::vector<CRect> m_separatorRects;
    Gdiplus::ARGB m_textColor = 0xE1FFFFFF;
    Gdiplus::ARGB m_hoverTextColor = 0;
    Gdiplus::ARGB m_pushTextColor = 0;
    int m_itemWidth = 0;
    int m_itemWidthSetting = 0;
    int m_itemWidthMin = 0;
    int m_tabHeight = 0;
    int m_itemHeight = 0;
    int m_itemHeightSetting = 0;
    int m_itemHeightMin = 0;
    int m_tabWidth = 0;
    int m_hoverTab = 0;
    int m_currentTab = 0;
    int m_animate = 0;
    int m_previousTab = -1;
    int m_animateCount = 10;
    int m_slideOffsetX = 0;
    int m_slideOffsetY = 0;
    int m_leftInset = 0;
    int m_rightInset = 0;
    int m_topInset = 0;
    int m_bottomInset = 0;
    int m_buttonPosCount = 0;
    PosItem m_buttonPos[4];
    int m_tabImageMode = enTabImageNormal;
    int m_cornerLeftTopWidth = 0;
    int m_cornerLeftTopHeight = 0;
    int m_cornerRightBottomWidth = 0;
    int m_cornerRightBottomHeight = 0;
    int m_tabTip = 1;
    int m_tooltipTab = -1;
    std::unique_ptr<Gdiplus::Image> m_separatorImage;
    CSize m_separatorSize;
    std::unique_ptr<Gdiplus::Image> m_hoverImage;
    CPremultipliedImage m_hoverImageCopy;  // made at the first drawing of the image above
    CSize m_hoverFrameSize;
    std::unique_ptr<Gdiplus::Image> m_buttonImage;
    CSize m_buttonFrameSize;

    BOOL m_bRunTime = FALSE;  // a slide is running
    int m_nTabXmlDepth = 0;   // "tabxml" files being loaded right now
    int m_nStripRenders = 0;
    // The hot copy is only seen under the pointer: it is rendered at the first hover after a render.
    BOOL m_bHotCopyRendered = FALSE;
    // Which tabs' cells the current copy holds since the last full render (all of them when whole).
    std::vector<char> m_currentCells;
    BOOL m_bWholeCurrentCopy = FALSE;
    // The hot and current tabs at the last full render, whose colours the current copy carries.
    int m_nRenderHoverTab = -1;
    int m_nRenderCurrentTab = -1;
    CMeasuredFont m_font;  // the caption font with the widths measured in it

    // Scratch pair of the slide, kept between ticks (R x B of the control's far corner).
    CSize m_sizeSlide;
    CBitmap m_slideBitmapOld;  // bitmaps before the DCs that select them
    CBitmap m_slideBitmapNew;
    CMemoryDC m_slideDCOld;
    CMemoryDC m_slideDCNew;
};
