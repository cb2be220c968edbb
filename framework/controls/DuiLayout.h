#pragma once
// Split layout ("layout"): its rectangle divided into panes ("layout-div" children, each a panel
// holding that element's content) stacked from top to bottom ("horizontal") or placed from left
// to right ("vertical"), separated by bars that the user drags. A pane sized -1 follows its
// "div-pos" (a percentage keeps its share when the layout is resized) until a drag or SetPaneSize
// fixes it. The last pane reaches the far edge and has no bar. The layout sends no messages.
//
// Sizes never invert the panes: negative widths and limits read as 0, and every pane lies within
// the layout. A drag measures the pointer from the start of the dragged pane, so the bar of any
// pane follows the pointer.
#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "framework/ControlBaseFont.h"
#include "framework/controls/LayoutPaneRecord.h"

class CDuiLayout : public CControlBaseFont
{
public:
    static constexpr const wchar_t* kClassTag = L"layout";

    enum LayoutType
    {
        enLayoutHorizontal = 0,  // panes top to bottom, bars lying horizontally
        enLayoutVertical = 1,    // panes left to right
    };

    CDuiLayout(HWND hWnd, CDuiObject* pParent);
    CDuiLayout(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bIsVisible = TRUE,
               BOOL bIsDisable = FALSE);
    ~CDuiLayout() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    BOOL LoadXmlNode(pugi::xml_node xmlNode) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    void SetRectOnly(const CRect& rc) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;

    const LayoutPaneRecord* GetPane(int nIndex) const;
    int GetPaneCount() const { return static_cast<int>(m_vecPanes.size()); }
    // The fixed size, or "div-pos" resolved on the span, within 0 .. span.
    int GetPaneSize(const LayoutPaneRecord* pPane) const;
    // Fixes the pane's size at the offset (measured from the pane's start), limited to the rest of
    // the span and then by "min-pos" and "max-pos"; lays out again. Disabled or out of range: the
    // offset comes back unchanged.
    int SetPaneSize(int nIndex, int nOffset);
    // The point measured from the pane's start goes to SetPaneSize; returns that offset.
    int MoveSplit(int nIndex, int x, int y);

    BOOL SetSplitImageResource(UINT nResourceID, const CString& strType);
    BOOL SetSplitImageFile(const CString& strFile);
    BOOL SetThumbImageResource(UINT nResourceID, const CString& strType);
    BOOL SetThumbImageFile(const CString& strFile);
    BOOL SetSplitImage(const CString& strImage);
    BOOL SetThumbImage(const CString& strImage);

    int GetLayoutType() const { return m_nLayoutType; }
    int GetSplitWidth() const { return m_nSplitWidth; }
    BOOL IsImmediate() const { return m_bSplitImm; }
    int GetDragState() const { return m_enButtonState; }
    int GetDraggedPane() const { return m_nCurSplit; }
    BOOL IsHover() const { return m_bHover; }
    BOOL IsLoaded() const { return m_bInit; }

private:
    struct ImageSlot
    {
        std::unique_ptr<Gdiplus::Image> pImage;
        CSize size;
    };
    BOOL LoadSlotFile(ImageSlot& slot, const CString& strFile);
    BOOL LoadSlotResource(ImageSlot& slot, UINT nResourceID, const CString& strType);
    BOOL LoadSlotValue(ImageSlot& slot, const CString& strValue);

    int Span() const;
    int FarEdge() const;
    // The point's coordinate along the layout's direction.
    int Coordinate(CPoint point) const;
    // The pane (but the last) whose bar or thumb holds the point, or -1.
    int HitSplit(CPoint point) const;
    void UpdateCursor(BOOL bOverBar);

    int m_nLayoutType = enLayoutHorizontal;
    std::vector<LayoutPaneRecord> m_vecPanes;
    BOOL m_bInit = FALSE;
    int m_enButtonState = 0;  // 2 dragging; 1 over a thumb (or released on a bar); else 0
    BOOL m_bHover = FALSE;
    int m_nCurSplit = -1;
    int m_nSplitWidth = 0;
    BOOL m_bSplitImm = TRUE;
    ImageSlot m_split;
    ImageSlot m_thumb;
};
