#pragma once
// Model of a scrollable range (maximum range, position, page range, row range) with a draggable
// thumb and two arrow buttons, drawn from one skin image. CDuiScroll holds the model and the
// geometry along one axis; CDuiScrollVertical ("scrollv") and CDuiScrollHorizontal ("scrollh") pick
// the axis, the arrow ids and the cut of the image.
//
// Thumb image: 4 frames (track, thumb, thumb under the pointer, thumb dragged), each cut in 3 slices
// along the axis (first cap, middle, last cap); the vertical bar lays its frames side by side and
// stacks the slices, the horizontal bar the other way round.
#include <windows.h>

#include "framework/ControlBaseFont.h"

class CImageButton;

class CDuiScroll : public CControlBaseFont
{
public:
    static constexpr const wchar_t* kClassTag = L"scroll";

    CDuiScroll(HWND hWnd, CDuiObject* pParent);
    CDuiScroll(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, BOOL bIsVisible = TRUE);
    ~CDuiScroll() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    // Places the arrows over the ends of the rectangle and recomputes the thumb.
    void SetRectOnly(const CRect& rc) override;
    // The arrows report here: a click on the back arrow moves the thumb back by the row range in
    // pixels, on the forward arrow forward (MoveThumb), and the new position goes to the bar's
    // parent as message 5.
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // The arrows' repaint requests go on to the bar's parent as the bar's own.
    int OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) override;

    // Moves the thumb by nPixels along the axis (clamped to the track); returns the pixels moved.
    virtual int MoveThumb(int nPixels);
    // Recomputes the page range (when automatic), the thumb and the scrollable state; returns the
    // position.
    virtual int UpdateThumb();

    int SetScrollMaxRange(int nMaxRange);
    int SetScrollCurrentPos(int nCurrentPos);
    BOOL ScrollRows(int nRows);
    int SetScrollPageRange(int nPageRange, int nRowRange);
    int SetScrollInfo(int nMaxRange, int nCurrentPos, int nPageRange, int nRowRange);

    int GetScrollMaxRange() const { return m_nMaxRange; }
    int GetScrollCurrentPos() const { return m_nCurrentPos; }
    int GetScrollPageRange() const { return m_nPageRange; }
    int GetScrollRowRange() const { return m_nRowRange; }
    int GetButtonState() const { return m_enButtonState; }
    BOOL IsScrollable() const { return m_bShowScroll; }
    int GetArrowSize() const { return m_nArrowLen; }
    CRect GetThumbRect() const { return m_rcBlock; }
    CImageButton* GetBackArrow() const { return m_pControlUpImage; }
    CImageButton* GetForwardArrow() const { return m_pControlDownImage; }

protected:
    // The axis-specific bars fill these in their constructors.
    void CreateArrows(UINT uBackID, UINT uForwardID);
    int UpdateThumbOnAxis();
    int MoveThumbOnAxis(int nPixels);
    BOOL MouseMoveOnAxis(CPoint point);
    BOOL LButtonDownOnAxis(CPoint point);
    BOOL LButtonUpOnAxis(CPoint point);
    void DrawOnAxis(HDC hDC);
    // An arrow image attribute: the image value goes to the arrow; on success arrows are 20 long.
    HRESULT SetArrowImage(CImageButton* pArrow, const CString& strValue, BOOL bLoading);

    int AxisStart() const { return m_bVertical ? m_rc.top : m_rc.left; }
    int AxisEnd() const { return m_bVertical ? m_rc.bottom : m_rc.right; }
    int AxisOf(const CPoint& point) const { return m_bVertical ? point.y : point.x; }
    int ThumbStart() const { return m_bVertical ? m_rcBlock.top : m_rcBlock.left; }
    int ThumbEnd() const { return m_bVertical ? m_rcBlock.bottom : m_rcBlock.right; }
    int TrackLength() const { return AxisEnd() - AxisStart() - 2 * m_nArrowLen; }
    int ThumbLength() const;
    void SetThumb(int nStart, int nLength);
    void DrawPiece(Gdiplus::Graphics* pGraphics, int nFrame, const CRect& rcDest);
    void NotifyPosition();

    bool m_bVertical = true;
    int m_enButtonState = 0;     // thumb: 0 normal, 1 under the pointer, 2 dragged
    BOOL m_bHover = FALSE;       // the pointer is over the bar
    BOOL m_bShowScroll = FALSE;  // scrollable: page range below the maximum range
    int m_nArrowLen = 0;
    int m_nMaxRange = 400;
    int m_nCurrentPos = 0;
    int m_nPageRange = 0;  // 0: computed by UpdateThumb
    int m_nRowRange = 10;
    CRect m_rcBlock;  // thumb, host-window coordinates
    BOOL m_bAutoCalcRange = FALSE;
    CImageButton* m_pControlUpImage = nullptr;    // back arrow, owned by the child list
    CImageButton* m_pControlDownImage = nullptr;  // forward arrow, owned by the child list
    int m_nDownTop = -1;                          // drag anchor along the axis, -1 when not dragging
};
