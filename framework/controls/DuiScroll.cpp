/*
 * Scroll bar along one axis, vertical or horizontal by m_bVertical. It keeps a model of maximum
 * range, current position, page range and row range, and maps it onto a thumb rectangle
 * (m_rcBlock) between two arrow buttons. UpdateThumbOnAxis derives the thumb and the arrow
 * rectangles from the model. MoveThumbOnAxis goes the other way: it turns a pixel move into a
 * position, repaints, and reports MSG_SCROLL_CHANGE to the parent. Mouse handlers track hover,
 * press (state 2) and the drag anchor m_nDownTop. Drawing cuts one four-frame image into caps and
 * a stretched middle, with frame 0 for the track and frames 1 to 3 for the thumb.
 */
#include "framework/controls/DuiScroll.h"

#include <gdiplus.h>

#include <algorithm>
#include <climits>
#include <cwchar>

#include "framework/DrawingRoutines.h"
#include "framework/controls/ImageButton.h"

namespace {

// Arrow length in pixels, set once an arrow image is accepted.
const int kArrowImageLength = 20;
// Border width for the nine-grid drawing of each cap, so its corners are not stretched.
const int kCapBorder = 2;

int ClampToInt(long long v)
{
    // Example: 3,000,000,000 becomes INT_MAX; the 64-bit results of position arithmetic end here.
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

}  // namespace

CDuiScroll::CDuiScroll(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent) {}

CDuiScroll::CDuiScroll(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, BOOL bIsVisible)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, CString(), bIsVisible, FALSE, TRUE)
{
}

CDuiScroll::~CDuiScroll() = default;

BOOL CDuiScroll::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

void CDuiScroll::CreateArrows(UINT uBackID, UINT uForwardID)
{
    // Both arrows are child controls with empty rectangles; UpdateThumbOnAxis lays them out.
    // OnMessage tells their clicks apart by these IDs.
    m_pControlUpImage = new CImageButton(m_hWnd, this, uBackID, CRect(), TRUE);
    m_pControlUpImage->SetTabStop(FALSE);
    m_vecControl.push_back(m_pControlUpImage);
    m_pControlDownImage = new CImageButton(m_hWnd, this, uForwardID, CRect(), TRUE);
    m_pControlDownImage->SetTabStop(FALSE);
    m_vecControl.push_back(m_pControlDownImage);
}

// ---- model ------------------------------------------------------------------------------------------

int CDuiScroll::MoveThumb(int)
{
    return 0;
}

int CDuiScroll::UpdateThumb()
{
    return 0;
}

int CDuiScroll::SetScrollMaxRange(int nMaxRange)
{
    m_nMaxRange = nMaxRange;
    // Under automatic page range, clearing it makes the next layout derive it again from the new
    // maximum.
    if (m_bAutoCalcRange)
        m_nPageRange = 0;
    UpdateThumb();
    return 1;
}

int CDuiScroll::SetScrollCurrentPos(int nCurrentPos)
{
    m_nCurrentPos = nCurrentPos;
    UpdateThumb();
    return 1;
}

BOOL CDuiScroll::ScrollRows(int nRows)
{
    // 64-bit, so a large row count times the row range cannot overflow. Example: position 90, 3
    // rows of 10, maximum 100: 120 is clamped to 100, and TRUE is returned.
    long long nPos = static_cast<long long>(m_nCurrentPos) + static_cast<long long>(nRows) * m_nRowRange;
    nPos = std::min<long long>(nPos, std::max(m_nMaxRange, 0));
    nPos = std::max<long long>(nPos, 0);
    BOOL bChanged = nPos != m_nCurrentPos;
    m_nCurrentPos = static_cast<int>(nPos);
    UpdateThumb();
    return bChanged;
}

int CDuiScroll::SetScrollPageRange(int nPageRange, int nRowRange)
{
    // Zero leaves a value unchanged. An explicit page range also stops it being derived
    // automatically.
    if (nPageRange != 0)
    {
        m_nPageRange = nPageRange;
        m_bAutoCalcRange = FALSE;
    }
    if (nRowRange != 0)
        m_nRowRange = nRowRange;
    UpdateThumb();
    return 1;
}

int CDuiScroll::SetScrollInfo(int nMaxRange, int nCurrentPos, int nPageRange, int nRowRange)
{
    m_nMaxRange = nMaxRange;
    m_nCurrentPos = nCurrentPos;
    // Sets range and position directly, then lets SetScrollPageRange make the single UpdateThumb
    // call.
    return SetScrollPageRange(nPageRange, nRowRange);
}

// ---- geometry along the axis ------------------------------------------------------------------------

int CDuiScroll::ThumbLength() const
{
    int nTrack = TrackLength();
    if (m_nMaxRange <= 0 || nTrack <= 0)
        return 0;
    // Example: page 100, maximum 1000, track 400 gives 40. Anything under 100 becomes min(400 -
    // 50, 100) = 100. With a 120-pixel track it becomes 70.
    double t = static_cast<double>(m_nPageRange) / m_nMaxRange * nTrack;
    t = std::max(t, static_cast<double>(m_nArrowLen / 2));
    if (t < 100.0)
        t = std::min(nTrack - 50, 100);
    // A short track would give a negative thumb: keep it inside the track.
    t = std::max(0.0, std::min(t, static_cast<double>(nTrack)));
    return static_cast<int>(t);
}

void CDuiScroll::SetThumb(int nStart, int nLength)
{
    // Only the span along the axis changes; across it the thumb fills the bar.
    if (m_bVertical)
        m_rcBlock.SetRect(m_rc.left, nStart, m_rc.right, nStart + nLength);
    else
        m_rcBlock.SetRect(nStart, m_rc.top, nStart + nLength, m_rc.bottom);
}

int CDuiScroll::UpdateThumbOnAxis()
{
    int nLength = AxisEnd() - AxisStart();
    if (m_nPageRange == 0)
    {
        // Automatic page range is the bar's length, or a tenth of the maximum when that exceeds
        // ten lengths. Example: length 200, maximum 5000 gives 500.
        m_nPageRange = nLength;
        if (static_cast<long long>(m_nMaxRange) > 10LL * nLength)
            m_nPageRange = m_nMaxRange / 10;
        m_bAutoCalcRange = TRUE;
    }
    int nTrack = TrackLength();
    m_bShowScroll = m_nPageRange < m_nMaxRange;
    if (m_nMaxRange <= 0 || nTrack <= 0)
    {
        // Nothing to scroll through: no thumb and no division by the range or the track.
        m_bShowScroll = FALSE;
        m_rcBlock.SetRectEmpty();
    }
    else
    {
        int t = ThumbLength();
        int nFirst = AxisStart() + m_nArrowLen;
        // Example: position 250, maximum 1000, track 400, thumb 100: offset 0.25 × 300 = 75 pixels
        // past the first arrow.
        double fOffset = static_cast<double>(m_nCurrentPos) / m_nMaxRange * (nTrack - t);
        long long nTop = nFirst + static_cast<long long>(std::max(-1e12, std::min(1e12, fOffset)));
        // A position beyond the range puts the thumb at its last place inside the track.
        long long nLast = std::min<long long>(AxisEnd() - m_nArrowLen - m_nArrowLen / 2,
                                              AxisEnd() - m_nArrowLen - t);
        nTop = std::max<long long>(nFirst, std::min(nTop, nLast));
        SetThumb(static_cast<int>(nTop), t);
    }

    // The arrows cover the ends of the bar and show only while there is something to scroll.
    CRect rcBack, rcForward;
    if (m_bVertical)
    {
        rcBack.SetRect(m_rc.left, m_rc.top, m_rc.right, m_rc.top + m_nArrowLen);
        rcForward.SetRect(m_rc.left, m_rc.bottom - m_nArrowLen, m_rc.right, m_rc.bottom);
    }
    else
    {
        rcBack.SetRect(m_rc.left, m_rc.top, m_rc.left + m_nArrowLen, m_rc.bottom);
        rcForward.SetRect(m_rc.right - m_nArrowLen, m_rc.top, m_rc.right, m_rc.bottom);
    }
    // Both arrows share the bar's visibility; a missing arrow is skipped.
    for (CImageButton* pArrow : {m_pControlUpImage, m_pControlDownImage})
    {
        if (!pArrow)
            continue;
        pArrow->DoSetVisible(m_bShowScroll);
        pArrow->SetRectOnly(pArrow == m_pControlUpImage ? rcBack : rcForward);
    }
    return m_nCurrentPos;
}

int CDuiScroll::MoveThumbOnAxis(int nPixels)
{
    if (nPixels == 0 || !m_bShowScroll)
        return 0;
    int nFirst = AxisStart() + m_nArrowLen;
    int nLast = AxisEnd() - m_nArrowLen;
    long long d = nPixels;
    // The move is cut so the thumb stays between the inner edges of the two arrows.
    if (d < 0 && ThumbStart() + d < nFirst)
        d = nFirst - ThumbStart();
    else if (d > 0 && ThumbEnd() + d > nLast)
        d = nLast - ThumbEnd();
    int t = ThumbEnd() - ThumbStart();
    int nRoom = TrackLength() - t;
    if (d == 0 || nRoom <= 0)
        return 0;
    SetThumb(ThumbStart() + static_cast<int>(d), t);
    // 64-bit product: long content times a long track overflows 32 bits.
    m_nCurrentPos = ClampToInt(static_cast<long long>(m_nMaxRange) * (ThumbStart() - nFirst) / nRoom);
    m_bUpdate = FALSE;
    RepaintViaParent(TRUE);
    NotifyPosition();
    // Returns the pixels actually moved, so a drag's anchor stops where the thumb stops.
    return static_cast<int>(d);
}

void CDuiScroll::NotifyPosition()
{
    SendToParent(MSG_SCROLL_CHANGE, static_cast<WPARAM>(m_nCurrentPos), 0);
}

// ---- mouse ------------------------------------------------------------------------------------------------

BOOL CDuiScroll::MouseMoveOnAxis(CPoint point)
{
    if (!m_bShowScroll || m_bIsDisable)
        return FALSE;
    // Dragging: the thumb follows the pointer, and the anchor moves only by what the thumb moved,
    // so pulling past an end does not build up an offset.
    if (m_enButtonState == 2 && m_nDownTop != -1)
    {
        int nMoved = MoveThumbOnAxis(AxisOf(point) - m_nDownTop);
        m_nDownTop += nMoved;
        return TRUE;
    }
    int nOldState = m_enButtonState;
    BOOL bOldHover = m_bHover;
    // Hover and thumb state are only re-read while the mouse is not held down.
    if (!m_bMouseDown)
    {
        m_bHover = m_rc.PtInRect(point);
        m_enButtonState = m_rcBlock.PtInRect(point) ? 1 : 0;
    }
    // Repaints only when something changed, or when m_bUpdate is FALSE.
    if (nOldState == m_enButtonState && bOldHover == m_bHover && m_bUpdate)
        return FALSE;
    m_bUpdate = FALSE;
    RepaintViaParent(TRUE);
    return TRUE;
}

BOOL CDuiScroll::LButtonDownOnAxis(CPoint point)
{
    if (!m_bShowScroll || m_bIsDisable)
        return FALSE;
    int nOldState = m_enButtonState;
    if (m_rcBlock.PtInRect(point))
    {
        m_enButtonState = 2;
        m_nDownTop = AxisOf(point);
    }
    else
    {
        // One page towards the point.
        long long nPage = static_cast<long long>(TrackLength()) * m_nPageRange / m_nMaxRange;
        int d = ClampToInt(std::max<long long>(nPage, 0));
        MoveThumbOnAxis(AxisOf(point) < ThumbStart() ? -d : d);
    }
    if (nOldState == m_enButtonState)
        return FALSE;
    m_bUpdate = FALSE;
    RepaintViaParent(TRUE);
    return TRUE;
}

BOOL CDuiScroll::LButtonUpOnAxis(CPoint point)
{
    if (!m_bShowScroll || m_bIsDisable)
        return FALSE;
    // Ends any drag before the state is re-read.
    m_nDownTop = -1;
    int nOldState = m_enButtonState;
    m_enButtonState = m_rcBlock.PtInRect(point) ? 1 : 0;
    if (nOldState == m_enButtonState)
        return FALSE;
    m_bUpdate = FALSE;
    RepaintViaParent(TRUE);
    return TRUE;
}

LRESULT CDuiScroll::OnMessage(UINT uID, UINT uMsg, WPARAM, LPARAM)
{
    // The arrow buttons report a click as code 2: the thumb moves by the row range in pixels, as a
    // drag of that length would (MoveThumb repaints and reports the new position).
    if (uMsg != MSG_BUTTON_UP)
        return 0;
    if (m_pControlUpImage && uID == m_pControlUpImage->GetID())
        MoveThumb(-m_nRowRange);
    else if (m_pControlDownImage && uID == m_pControlDownImage->GetID())
        MoveThumb(m_nRowRange);
    return 0;
}

int CDuiScroll::OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl)
{
    if (!pControl)
        return 0;
    // The child's own update flag is cleared, and the bar's area is passed up as this control's
    // update, only while the bar is visible.
    if (bUpdate)
        pControl->SetUpdate(FALSE);
    if (m_bIsVisible && m_pParent)
        m_pParent->OnControlUpdate(rcUpdate, FALSE, this);
    return 0;
}

void CDuiScroll::SetRectOnly(const CRect& rc)
{
    m_rc = rc;
    // A new rectangle changes the track, so the thumb is laid out again.
    UpdateThumb();
}

// ---- drawing ------------------------------------------------------------------------------------------------

void CDuiScroll::DrawPiece(Gdiplus::Graphics* pGraphics, int nFrame, const CRect& rcDest)
{
    Gdiplus::Image* pImage = m_pImage.get();
    if (!pImage || rcDest.IsRectEmpty())
        return;
    int nImageWidth = static_cast<int>(pImage->GetWidth());
    int nImageHeight = static_cast<int>(pImage->GetHeight());
    if (m_bVertical)
    {
        // Vertical image: four frames side by side, each cut into three equal slices top to
        // bottom. Example: an 80×60 image gives 20×20 pieces, and frame 2 starts at x = 40.
        int fw = nImageWidth / 4, sh = nImageHeight / 3;
        if (fw <= 0 || sh <= 0)
            return;
        int x = nFrame * fw;
        CRect rcFirst(rcDest.left, rcDest.top, rcDest.right, rcDest.top + sh);
        CRect rcLast(rcDest.left, rcDest.bottom - sh, rcDest.right, rcDest.bottom);
        DrawNineGridImage(pGraphics, pImage, rcFirst, x, 0, fw, sh, kCapBorder);
        // The middle slice is stretched only when the destination is taller than the two caps; a
        // short one shows caps alone.
        if (rcDest.Height() > 2 * sh)
            pGraphics->DrawImage(pImage, Gdiplus::Rect(rcDest.left, rcDest.top + sh, rcDest.Width(), rcDest.Height() - 2 * sh),
                                 x, sh, fw, sh, Gdiplus::UnitPixel);
        DrawNineGridImage(pGraphics, pImage, rcLast, x, 2 * sh, fw, sh, kCapBorder);
    }
    else
    {
        // Horizontal image: four frames stacked, each cut into three slices left to right.
        int fh = nImageHeight / 4, sw = nImageWidth / 3;
        if (fh <= 0 || sw <= 0)
            return;
        int y = nFrame * fh;
        CRect rcFirst(rcDest.left, rcDest.top, rcDest.left + sw, rcDest.bottom);
        CRect rcLast(rcDest.right - sw, rcDest.top, rcDest.right, rcDest.bottom);
        DrawNineGridImage(pGraphics, pImage, rcFirst, 0, y, sw, fh, kCapBorder);
        if (rcDest.Width() > 2 * sw)
            pGraphics->DrawImage(pImage, Gdiplus::Rect(rcDest.left + sw, rcDest.top, rcDest.Width() - 2 * sw, rcDest.Height()),
                                 sw, y, sw, fh, Gdiplus::UnitPixel);
        DrawNineGridImage(pGraphics, pImage, rcLast, 2 * sw, y, sw, fh, kCapBorder);
    }
}

void CDuiScroll::DrawOnAxis(HDC hDC)
{
    int nWidth = m_rc.Width();
    int nHeight = m_rc.Height();
    if (BeginCacheRender(hDC, nWidth, nHeight))
    {
        CopyBackgroundToCache(hDC);
        if (m_bShowScroll && m_pImage)
        {
            Gdiplus::Graphics graphics(GetCacheDC());
            // Drawing is in cache coordinates, so the track starts at the arrow length from 0.
            int a = m_nArrowLen;
            if (m_bHover)
            {
                CRect rcTrack = m_bVertical ? CRect(0, a, nWidth, nHeight - a) : CRect(a, 0, nWidth - a, nHeight);
                DrawPiece(&graphics, 0, rcTrack);
            }
            CRect rcThumb = m_rcBlock;
            // m_rcBlock is in the owner's coordinates and is moved into the cache's.
            rcThumb.OffsetRect(-m_rc.left, -m_rc.top);
            // Button states 0 to 2 select thumb frames 1 to 3; out-of-range states are clamped.
            DrawPiece(&graphics, 1 + std::min(std::max(m_enButtonState, 0), 2), rcThumb);
        }
    }
    // Called whether or not BeginCacheRender started a fresh render.
    CopyCacheToDest(hDC);
}

// ---- attributes -----------------------------------------------------------------------------------------------

HRESULT CDuiScroll::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    // Only E_FAIL from the base means the name is unknown there; any other answer ends here.
    if (hr != E_FAIL)
        return hr;
    int* pField = nullptr;
    if (strName == L"maxrange")
        pField = &m_nMaxRange;
    else if (strName == L"curpos")
        pField = &m_nCurrentPos;
    else if (strName == L"pagerange")
        pField = &m_nPageRange;
    else if (strName == L"rowrange")
        pField = &m_nRowRange;
    // An unknown name or an empty value is reported as E_FAIL and changes nothing.
    if (!pField || strValue.IsEmpty())
        return E_FAIL;
    *pField = ParseDecimalInt(strValue);
    UpdateThumb();
    // 1 while loading and 0 otherwise, after the thumb is laid out with the new value.
    return bLoading ? 1 : 0;
}

HRESULT CDuiScroll::SetArrowImage(CImageButton* pArrow, const CString& strValue, BOOL bLoading)
{
    if (!pArrow)
        return E_FAIL;
    // The arrow parses the image attribute itself; any failure becomes E_FAIL.
    HRESULT hr = pArrow->SetAttribute(L"image", strValue, bLoading);
    if (FAILED(hr))
        return E_FAIL;
    // The arrows take their length at the next layout.
    m_nArrowLen = kArrowImageLength;
    return hr;
}
