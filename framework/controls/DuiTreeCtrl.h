#pragma once
// Tree control ("treectrl"): nodes shown as rows, divided into cells by columns, with an optional
// expand/collapse toggle, check box, images, texts, links and child controls placed in cells. It
// scrolls by itself with its own vertical bar (pixel offset, rows drawn from the first visible one)
// and reports presses (1), double clicks (3) and check changes (4) to its parent.
//
// Cost: adding a node costs no relayout (the rows are laid out once before they are next used),
// the layout is linear in the node count, and a paint draws only the rows that can be seen, into a
// cache no taller than those rows that is rebuilt only when stale.
#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "framework/controls/DuiTreeBase.h"
#include "framework/controls/PremultipliedImage.h"
#include "framework/controls/WashedBackground.h"
#include "platform/Font.h"

class CArea;

class CDuiTreeCtrl : public CDuiTreeBase
{
public:
    static constexpr const wchar_t* kClassTag = L"treectrl";

    CDuiTreeCtrl(HWND hWnd, CDuiObject* pParent);
    ~CDuiTreeCtrl() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return CDuiPanel::kClassTag; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // The panel's loading, then the "column" and "node" elements.
    BOOL LoadXmlNode(pugi::xml_node xmlNode) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    // Places the vertical bar and the area, then lays the rows out.
    void SetRectOnly(const CRect& rc) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDblClk(UINT nFlags, CPoint point) override;
    BOOL OnScroll(BOOL bVertical, UINT nFlags, CPoint point) override;
    // Repaints when the bar moved; queues a pressed link cell's action with code 2.
    LRESULT RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    // ---- nodes -------------------------------------------------------------------------------
    int InsertNode(int nParentId, const CString& strName, const CString& strTitle, BOOL bCollapse,
                   int nImageIndex, Gdiplus::ARGB clrText, const CString& strImageFile,
                   int nRightImageIndex, const CString& strRightImageFile, int nCheck);
    // Gives the record the next id, places it after its parent's subtree and returns the id.
    int AddNodeRecord(int nParentId, TreeNodeRecord record);
    int GetParentId(int nId) const;
    // First node with that parent other than the node itself, 0 when none.
    int GetOtherChild(int nId, int nParentId) const;
    // Ancestors that exist (0 for a top-level node, an orphan or an unknown id).
    int GetNodeLevel(int nId);
    int GetLastDescendantIndex(int nId) const { return m_store.LastDescendantIndex(nId); }
    void ToggleNodeCollapse(int nId);
    void ExpandNode(int nId, BOOL bExpand);
    int EnsureNodeVisible(int nId);
    int DeleteNode(int nId);
    void ClearNodes();
    // Removes a cell control from every cell and from the tree, then deletes it. The tree's own
    // bars and area are not removed (0).
    BOOL RemoveControl(CControlBase* pControl);
    BOOL RemoveControlByName(UINT uID, const CString& strName);

    // ---- columns and cells ------------------------------------------------------------------
    int InsertColumn(int nColumn, const CString& strTitle, int nWidth, Gdiplus::ARGB clrText);
    int SetNodeItem(int nId, int nColumn, const CString& strTitle, const CString& strContent,
                    BOOL bUseTitleFont, int nImageIndex, Gdiplus::ARGB clrText, const CString& strImageFile);
    int SetNodeItemLink(int nId, int nColumn, const CString& strLink, const CString& strLinkAction,
                        int nImageIndex, Gdiplus::ARGB clrText, const CString& strImageFile);
    // A state strip of nImageCount frames (0 or below: 6) whose frame follows collapse and hover.
    int SetNodeItemStateImage(int nId, int nColumn, const CString& strImageFile, int nImageCount);

    // ---- images -------------------------------------------------------------------------------
    BOOL SetSeparatorImageFromFile(const CString& strFile);
    BOOL SetSeparatorImageFromResource(UINT nResourceID, const CString& strType);
    BOOL SetCheckImageFromFile(const CString& strFile);
    BOOL SetCheckImageFromResource(UINT nResourceID, const CString& strType);
    BOOL SetCollapseImageFromFile(const CString& strFile);
    BOOL SetCollapseImageFromResource(UINT nResourceID, const CString& strType);
    BOOL SetToggleImageFromFile(const CString& strFile);
    BOOL SetToggleImageFromResource(UINT nResourceID, const CString& strType);

    // ---- layout and state -------------------------------------------------------------------
    // Hidden flags, rows, check boxes, cell rows, the visible row count and the bar's range.
    void LayoutRows();
    int GetRowHeight() const { return m_nRowHeight; }
    int GetHoverRow() const { return m_nHoverRow; }
    int GetDownRow() const { return m_nDownRow; }
    int GetScrollOffset() const { return m_nVirtualTop; }
    int GetFirstViewRow() const { return m_nFirstViewRow; }
    int GetVisibleRowCount();
    CSize GetCacheSize() const { return m_sizeDC; }
    CArea* GetArea() const { return m_pArea; }

protected:
    // One of the four tree images with the frame size its kind uses, and its copy for GDI.
    struct TreeImage
    {
        std::unique_ptr<Gdiplus::Image> pImage;
        CPremultipliedImage copy;
        CSize sizeFrame;
        int nFrames = 1;
    };
    // A GDI font kept while face, size and style stay the same.
    struct FontCache
    {
        CString strFace;
        int nSize = 0;
        int nStyle = -1;
        CFont font;
    };
    // What one paint works from.
    struct PaintFrame
    {
        int nCacheWidth = 0;
        int nCacheHeight = 0;
        int nRowsToDraw = 0;
        int nRowOffset = 0;
    };
    struct TextStyle;

    int LoadNodeElement(pugi::xml_node xmlNode, int nParentId) override;
    TreeNodeRecord BuildNodeRecord(int nParentId, const CString& strName, BOOL bCollapse, int nImageIndex,
                                   Gdiplus::ARGB clrText, const CString& strImageFile, int nRightImageIndex,
                                   const CString& strRightImageFile, int nCheck) const;
    void LayoutColumns();
    HRESULT SetImageAttribute(TreeImage& image, const CString& strValue, BOOL bLoading);
    BOOL LoadTreeImageFile(TreeImage& image, const CString& strFile);
    BOOL LoadTreeImageResource(TreeImage& image, UINT nResourceID, const CString& strType);
    static void AdoptTreeImage(TreeImage& image, Gdiplus::Image* pImage);
    BOOL HasImage(const TreeImage& image) const { return image.pImage && image.sizeFrame.cx > 0; }

    // Layout before use: adding nodes only marks it due.
    void EnsureLayout();
    void InvalidateLayout();
    int ContentHeight() const;
    // Clamps the bar's position to its range (stored back) and computes the scroll offset.
    int ComputeScrollOffset();
    PaintFrame ComputePaintFrame();
    int CheckOffset(int nItemHeight) const;

    // ---- drawing (DuiTreeCtrlDraw.cpp) --------------------------------------------------------
    void RenderRows(HDC hDC, const PaintFrame& frame);
    void RenderRow(HDC hdcCache, TextStyle& style, int nIndex, int nRowTop, int nCacheWidth, int nRowOffset);
    static void DrawFrame(HDC hdcCache, const TreeImage& image, int nFrame, int x, int y);
    void DrawTreeImageFrame(HDC hdcCache, int nFrame, int x, int y);
    // The node's or cell's own image, at its full size.
    static void DrawOwnImage(TextStyle& style, Gdiplus::Image* pImage, const CRect& rcDest, const CRect& rcSource);
    void PlaceCellControls(TreeItemRecord& item, const CRect& rcPlace);
    // Hides the shown cell controls that this paint did not place.
    void HideUndrawnControls();
    void HideAllCellControls();
    static HFONT GetFont(FontCache& cache, const CString& strFace, int nSize, int nStyle);

    // ---- hit tests and input ------------------------------------------------------------------
    CRect RowOnScreen(const TreeNodeRecord& node) const;
    BOOL HitTestRow(int nIndex, CPoint point) const;
    BOOL HitTestCheckBox(int nIndex, CPoint point) const;
    int HitTestItem(int nIndex, CPoint point) const;
    BOOL HitTestToggle(int nIndex, CPoint point);
    // Index of the drawn row under the point, -1 for none.
    int RowIndexAt(CPoint point);
    void UpdateCellTooltip(int nIndex);
    void ShowCellTooltip(int nId, int nItem, const CString& strText);
    void ClearRowTooltip();

    CArea* m_pArea = nullptr;  // owned by the first child list
    CString m_strFontTitle;
    int m_nFontTitleWidth = 12;
    int m_nFontTitleStyle = 0;
    Gdiplus::ARGB m_clrText = 0xE1404040;
    Gdiplus::ARGB m_clrTextHover = 0xFF800000;
    Gdiplus::ARGB m_clrTextPush = 0xFF0070EB;
    Gdiplus::ARGB m_clrTitle = 0xFF202020;
    Gdiplus::ARGB m_clrSeperator = 0x00000000;
    Gdiplus::ARGB m_clrRowHover = 0x00808080;
    int m_nLeftPos = 0;
    int m_nRowHeight = 50;
    int m_nBkTransparent = 30;
    BOOL m_bWrap = FALSE;
    int m_nHoverRow = 0;  // row 0 shows as hovered until the mouse first moves
    int m_nDownRow = -1;
    BOOL m_bEnableDownRow = FALSE;
    int m_nFirstViewRow = 0;
    int m_nVirtualTop = 0;  // scroll offset in pixels
    int m_nVisibleRowCount = 0;
    BOOL m_bGridTooltip = TRUE;
    int m_nTipNodeId = 0;
    int m_nTipItem = -1;
    int m_nTipVirtualTop = 0;
    TreeImage m_imageSeperator;
    TreeImage m_imageCheck;
    TreeImage m_imageCollapse;
    TreeImage m_imageToggle;

    // Layout products.
    BOOL m_bLayoutDue = FALSE;
    std::vector<int> m_vecRows;              // indices of the rows that are not hidden, in order
    std::vector<int> m_vecRowOfIndex;        // per node index: its number in m_vecRows, -1 when hidden
    std::vector<CControlBase*> m_vecPlaced;  // cell controls the current paint placed
    std::vector<int> m_vecLevel;             // level per node index
    std::vector<char> m_vecHasChildren;
    FontCache m_fontNormal;
    FontCache m_fontTitle;
    CPremultipliedImage m_stripCopy;  // the tree's own image strip ("image"), for GDI
    CWashedBackground m_washedBackground;
};
