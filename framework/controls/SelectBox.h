#pragma once
// Select box ("selectbox"): a swatch picker of "col" x "row" cells, each a colour or a small image,
// with a hover tint and a selection outline. A click on a cell reports the choice to the parent as
// control message 1 with lParam pointing to a SelectBoxChoice. Swatches come from "item" children
// ("image" or "color") or from the page's calls.
//
// The cache holds three layers of the control's height, one under the other: normal, every swatch
// tinted, every cell outlined. Hover and selection changes only recompose cells from them.
#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "framework/ControlBase.h"

// The record of message code 1. It lives on the sender's stack and is valid only during the call.
struct SelectBoxChoice
{
    INT32 nKind;     // 0 image, 1 colour
    UINT32 crColor;  // ARGB; 0xFF000000 for an image
    INT32 nIndex;    // cell index (column + columns x row), meaningful for an image
};

class CSelectBox : public CControlBase
{
public:
    static constexpr const wchar_t* kClassTag = L"selectbox";

    CSelectBox(HWND hWnd, CDuiObject* pParent);
    ~CSelectBox() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // The element's attributes, then its "item" children in document order.
    BOOL LoadXmlNode(pugi::xml_node xmlNode) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;

    // Image swatches. nIndex -1 appends while there is room; the index of an existing swatch replaces
    // it (its place stays empty when the new image does not load). TRUE when an image was loaded and
    // kept; FALSE otherwise, and for any other index.
    BOOL SetImage(const CString& strImage, int nIndex = -1);
    BOOL SetImage(UINT nResourceID, const CString& strType, int nIndex = -1);
    // Colour swatches, with the same index rule; TRUE when the colour was stored.
    BOOL SetColor(Gdiplus::ARGB clr, int nIndex = -1);
    // Replaces the colour list by at most columns x rows entries of the array.
    void SetColors(const Gdiplus::ARGB* pColors, int nCount);

    // Cells the grid holds, in 64 bits: "col" x "row" may pass the int range.
    long long GetCapacity() const;
    int GetColumns() const { return m_nColumns; }
    int GetRows() const { return m_nRows; }
    BOOL IsImageMode() const { return m_bImageMode != 0; }
    size_t GetImageCount() const { return m_vecImages.size(); }
    const std::vector<Gdiplus::ARGB>& GetColors() const { return m_vecColors; }
    CPoint GetHoverCell() const { return m_ptHover; }
    CPoint GetSelectedCell() const { return m_ptSelect; }

    // Cell geometry relative to the control: cell width and height and the grid's offset. A zero
    // cell (more columns or rows than pixels) means that no cell can be hit.
    struct Geometry
    {
        int cw;
        int ch;
        int xo;
        int yo;
    };
    Geometry GetGeometry() const;

private:
    static const CPoint kNoCell;

    BOOL HasRoom(size_t nHeld) const { return static_cast<long long>(nHeld) < GetCapacity(); }
    // Stores a loaded image at nIndex (-1 appends); FALSE when there is no room or no such index.
    BOOL PlaceImage(std::unique_ptr<Gdiplus::Image> pImage, int nIndex);
    void RenderLayers(HDC hDC, int nWidth, int nHeight, const Geometry& geo);
    void CopyCell(HDC hDC, const CPoint& cell, int nLayer, const Geometry& geo);
    void Recompose();
    void Rerender();

    int m_bImageMode = 0;
    std::vector<std::unique_ptr<Gdiplus::Image>> m_vecImages;  // null: a place whose image did not load
    std::vector<CSize> m_vecImageSizes;
    std::vector<Gdiplus::ARGB> m_vecColors;
    int m_nColumns = 1;
    int m_nRows = 1;
    Gdiplus::ARGB m_clrFrame = 0xFE000000;
    Gdiplus::ARGB m_clrHover = 0x80000000;
    Gdiplus::ARGB m_clrSelect = 0xFEFFFFFF;
    CPoint m_ptHover;
    CPoint m_ptSelect;
};
