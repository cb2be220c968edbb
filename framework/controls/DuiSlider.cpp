/*
 * Horizontal slider that maps a value in 0..m_nMaxValue onto its width. It is drawn from optional
 * back, fill and four-frame thumb images, with the control's own two-frame image as the fallback
 * bar. Drawing renders four stacked bands into a cache bitmap, one per thumb state, each over a
 * copy of the background, and then blits the band that matches m_nThumbState. The mouse handlers
 * change the thumb state and the value, and SetValueFromPoint is where the parent gets
 * MSG_SCROLL_CHANGE. PlaceThumb has to follow each value or rectangle change so that hit tests
 * match the drawn thumb.
 */
#include "framework/controls/DuiSlider.h"

#include <algorithm>
#include <climits>
#include <cwchar>

#include "framework/DrawingRoutines.h"
#include "framework/ValueGrammar.h"
#include "framework/controls/ControlTextDrawing.h"
#include "framework/controls/ControlImageValue.h"

namespace {

// One cache band and one thumb image frame for each thumb state; the thumb image is cut into this
// many frames laid side by side.
const int kBands = 4;
// No wrapping, no clipping, trailing spaces measured.
const INT kTextFormatFlags = 0x4800;

}  // namespace

CDuiSlider::CDuiSlider(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    Init();
}

CDuiSlider::CDuiSlider(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, int nValue,
                       BOOL bIsVisible, BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, CString(), bIsVisible, bIsDisable)
{
    Init();
    // A value of 0 or one above the maximum is ignored here and the default is kept.
    if (nValue >= 1 && nValue <= m_nMaxValue)
        m_nValue = nValue;
}

CDuiSlider::~CDuiSlider() = default;

void CDuiSlider::Init()
{
    // The control's own image is the fallback bar: frame 0 back, frame 1 filled.
    m_nImagePicCount = 2;
    // Centred alignment for the optional value text, which RenderBand lays out over the whole
    // band.
    m_uAlignment = DUI_ALIGN_CENTER;
    m_uVAlignment = DUI_VALIGN_MIDDLE;
}

BOOL CDuiSlider::IsClass(LPCWSTR lpszName) const
{
    // Only the slider's own tag matches; no base tag is accepted.
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

// ---- value and thumb ------------------------------------------------------------------------------

int CDuiSlider::FillWidth(int nWidth, int nValue, int nMaxValue)
{
    if (nMaxValue <= 0 || nWidth <= 0)
        return 0;
    // The product is taken in 64 bits so large widths cannot overflow, and the result is clamped
    // to 0..nWidth. For example, width 200, value 30 and maximum 100 give 60, while a value of 150
    // clamps to 200.
    long long nFill = static_cast<long long>(nWidth) * nValue / nMaxValue;
    return static_cast<int>(std::max<long long>(0, std::min<long long>(nFill, nWidth)));
}

int CDuiSlider::ThumbOffset() const
{
    // Centres the thumb on the value's pixel. With width 200, thumb 20 and maximum 100, a value of
    // 50 gives 100-10 = 90; value 0 gives -10, clamped to 0; value 100 gives 190, clamped to 180.
    int nWidth = m_rc.Width();
    // A maximum at or below 0 has no scale: the thumb stays at the left end.
    long long x = m_nMaxValue > 0 ? static_cast<long long>(nWidth) * m_nValue / m_nMaxValue : 0;
    x -= m_nThumbWidth / 2;
    x = std::max<long long>(x, 0);
    // The right clamp is applied last, so a thumb wider than the bar gets a negative offset.
    x = std::min<long long>(x, static_cast<long long>(nWidth) - m_nThumbWidth);
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(x, INT_MAX)));
}

void CDuiSlider::PlaceThumb()
{
    int x = ThumbOffset();
    // Built at the control's origin and then moved into host coordinates so it can be compared
    // with mouse points; its top is the control's top, not m_nThumbTop.
    m_rcThumb = CRect(x, 0, x + m_nThumbWidth, m_nThumbHeight);
    m_rcThumb.OffsetRect(m_rc.left, m_rc.top);
}

void CDuiSlider::Repaint()
{
    // A cleared m_bUpdate marks the control as needing to be drawn again; OnMouseMove keeps
    // repainting while it stays clear.
    m_bUpdate = FALSE;
    RepaintViaParent(TRUE);
}

int CDuiSlider::SetSliderValue(int nValue)
{
    if (m_bIsDisable)
        return m_nValue;
    // With maximum 100, a value of 150 is stored as 100 and -5 leaves the value unchanged. Unlike
    // SetValueFromPoint, this path sends nothing to the parent.
    if (nValue > m_nMaxValue)
        nValue = m_nMaxValue;
    if (nValue >= 0 && nValue <= m_nMaxValue && nValue != m_nValue)
    {
        m_nValue = nValue;
        // The thumb is hit-tested where it is drawn.
        PlaceThumb();
        if (m_bIsVisible)
            Repaint();
    }
    return m_nValue;
}

int CDuiSlider::SetValueFromPoint(int x)
{
    int nWidth = m_rc.Width();
    int nValue = 0;
    if (m_nMaxValue > 0 && nWidth > 0)
    {
        // Linear map from the offset to the left edge: with left 10, width 200 and maximum 100, x
        // = 110 gives 100*100/200 = 50. Points left of the bar give 0 and points right of it give
        // the maximum.
        long long v = (static_cast<long long>(x) - m_rc.left) * m_nMaxValue / nWidth;
        nValue = static_cast<int>(std::max<long long>(0, std::min<long long>(v, m_nMaxValue)));
    }
    // When the value does not change there is no repaint and no notification, so moves within one
    // step stay quiet.
    if (nValue == m_nValue)
        return m_nValue;
    m_nValue = nValue;
    PlaceThumb();
    Repaint();
    SendToParent(MSG_SCROLL_CHANGE, static_cast<WPARAM>(m_nValue), 0);
    return m_nValue;
}

void CDuiSlider::SetRectOnly(const CRect& rc)
{
    m_rc = rc;
    // Only zero sizes are filled, from the rectangle and the thumb image, so a size set once is
    // kept on later resizes.
    if (m_nSliderHeight == 0)
        m_nSliderHeight = rc.Height() - m_nThumbTop;
    if (m_nThumbWidth == 0)
        m_nThumbWidth = m_sizeThumb.cx;
    if (m_nThumbHeight == 0)
        m_nThumbHeight = m_sizeThumb.cy;
    PlaceThumb();
}

CString CDuiSlider::GetDisplayText() const
{
    CString strText;
    // With title "Vol " and value 40 this gives "Vol 40" when the maximum is 200 and "Vol 40%"
    // when it is 100.
    strText.Format(L"%s%d%s", m_strTitle.GetString(), m_nValue, m_nMaxValue == 100 ? L"%" : L"");
    return strText;
}

// ---- attributes ----------------------------------------------------------------------------------------

HRESULT CDuiSlider::LoadImageAttribute(const CString& strValue, BOOL bLoading, std::unique_ptr<Gdiplus::Image>& pImage,
                                       CSize& sizeImage, int nFrames)
{
    // An empty value returns E_FAIL and keeps the current image.
    if (strValue.IsEmpty())
        return E_FAIL;
    // The old image goes first: a value that does not load leaves none.
    pImage.reset();
    sizeImage = CSize(0, 0);
    pImage = LoadControlImage(strValue, m_nImageUseECM);
    if (!pImage)
        return E_FAIL;
    // The frame width is the image width divided evenly; a 160-wide thumb strip with 4 frames
    // gives 40 per frame.
    sizeImage = CSize(static_cast<int>(pImage->GetWidth()) / nFrames, static_cast<int>(pImage->GetHeight()));
    m_bUpdate = FALSE;
    // Both 1 and 0 differ from E_FAIL, so SetAttribute reports the name as handled.
    return bLoading ? 1 : 0;
}

HRESULT CDuiSlider::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base handles its own names first, and E_FAIL from it means the name is left for this
    // class.
    HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;

    struct IntField
    {
        const wchar_t* pszName;
        // A pointer to member lets one loop assign whichever listed int field matches the name.
        int CDuiSlider::*pField;
    };
    // "value" is stored as written: drawing keeps fill and thumb inside the bar.
    static const IntField kIntFields[] = {
        {L"value", &CDuiSlider::m_nValue},
        {L"max-value", &CDuiSlider::m_nMaxValue},
        {L"slider-height", &CDuiSlider::m_nSliderHeight},
        {L"thumb-width", &CDuiSlider::m_nThumbWidth},
        {L"thumb-height", &CDuiSlider::m_nThumbHeight},
        {L"thumb-top", &CDuiSlider::m_nThumbTop},
        {L"head-len", &CDuiSlider::m_nHeadLength},
    };
    for (const IntField& field : kIntFields)
    {
        if (strName == field.pszName)
        {
            this->*field.pField = ParseDecimalInt(strValue);
            return 1;
        }
    }
    if (strName == L"img-back")
        return LoadImageAttribute(strValue, bLoading, m_pImageBack, m_sizeBack, 1);
    if (strName == L"img-fore")
        return LoadImageAttribute(strValue, bLoading, m_pImageFore, m_sizeFore, 1);
    if (strName == L"img-thumb")
        return LoadImageAttribute(strValue, bLoading, m_pImageThumb, m_sizeThumb, kBands);
    if (strName == L"crtext")
    {
        // A comma selects the component form read by ParseColor; any other text is read as hex.
        m_clrText = strValue.Find(L',') >= 0 ? ParseColor(strValue, 0) : ParseHexColor(strValue);
        return 1;
    }
    if (strName == L"show-text")
    {
        m_bShowText = ParseBoolValue(strValue);
        return 0;
    }
    return E_FAIL;
}

// ---- mouse -----------------------------------------------------------------------------------------------

BOOL CDuiSlider::OnMouseMove(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    // While dragging, each move sets the value from x, even outside the bar, since
    // SetValueFromPoint clamps it.
    if (m_nThumbState == kThumbDragging)
    {
        SetValueFromPoint(point.x);
        return TRUE;
    }
    BOOL bChanged = FALSE;
    // While m_bMouseDown is set, the hover and thumb states are left as they are.
    if (!m_bMouseDown)
    {
        BOOL bHover = m_rc.PtInRect(point);
        int nState = m_rcThumb.PtInRect(point) ? kThumbHover : kThumbNormal;
        bChanged = (bHover != m_bHover) || (nState != m_nThumbState);
        m_bHover = bHover;
        m_nThumbState = nState;
    }
    // Repaints when the hover or thumb state changed, or while m_bUpdate is still clear.
    if (!bChanged && m_bUpdate)
        return FALSE;
    Repaint();
    return TRUE;
}

BOOL CDuiSlider::OnLButtonDown(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    int nOldState = m_nThumbState;
    // Only a press on the thumb starts a drag; button up then returns the state to hover or
    // normal.
    if (m_rcThumb.PtInRect(point))
        m_nThumbState = kThumbDragging;
    // A press on the bar makes the value jump there without starting a drag.
    SetValueFromPoint(point.x);
    // The return reports a thumb-state change only; a value jump has already repainted inside
    // SetValueFromPoint.
    if (m_nThumbState == nOldState)
        return FALSE;
    Repaint();
    return TRUE;
}

BOOL CDuiSlider::OnLButtonUp(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    // Ends any drag by hit-testing the thumb again; while dragging, the thumb has followed the
    // value set from the pointer.
    int nState = m_rcThumb.PtInRect(point) ? kThumbHover : kThumbNormal;
    if (nState == m_nThumbState)
        return FALSE;
    m_nThumbState = nState;
    Repaint();
    return TRUE;
}

// ---- drawing ---------------------------------------------------------------------------------------------

void CDuiSlider::RenderBand(Gdiplus::Graphics& graphics, int nBand, int nWidth, int nHeight)
{
    // The bands are stacked vertically, so band 1 of a 24-high control starts at y 24.
    int nTop = nBand * nHeight;
    int nFill = FillWidth(nWidth, m_nValue, m_nMaxValue);
    // The bar is m_nSliderHeight tall and starts m_nThumbTop below the band top; the fill shares
    // its height, cut to the value's width.
    CRect rcBar(0, nTop + m_nThumbTop, nWidth, nTop + m_nThumbTop + m_nSliderHeight);
    CRect rcFill(0, rcBar.top, nFill, rcBar.bottom);
    // The back and fill images are used only when a fill image exists; otherwise the control's own
    // image draws frame 0 across the bar and frame 1 over the fill.
    if (m_pImageFore)
    {
        if (m_pImageBack)
            DrawNineGridImageBorders(&graphics, m_pImageBack.get(), rcBar, 0, 0, m_sizeBack.cx, m_sizeBack.cy,
                                     m_nHeadLength, 0, m_nHeadLength, 0);
        if (m_nValue != 0 && nFill > 0)
            DrawNineGridImageBorders(&graphics, m_pImageFore.get(), rcFill, 0, 0, m_sizeFore.cx, m_sizeFore.cy,
                                     m_nHeadLength, 0, m_nHeadLength, 0);
    }
    else if (m_pImage)
    {
        int nFrameWidth = FrameWidthOf(static_cast<int>(m_pImage->GetWidth()));
        int nFrameHeight = static_cast<int>(m_pImage->GetHeight());
        DrawNineGridImage(&graphics, m_pImage.get(), rcBar, 0, 0, nFrameWidth, nFrameHeight, 2);
        if (m_nValue != 0 && nFill > 0)
            DrawNineGridImage(&graphics, m_pImage.get(), rcFill, nFrameWidth, 0, nFrameWidth, nFrameHeight, 2);
    }
    if (m_pImageThumb)
    {
        // The thumb uses the frame matching the band's state, at the same offset in every band; it
        // starts at the band top, so m_nThumbTop moves only the bar.
        Gdiplus::Rect rcDest(ThumbOffset(), nTop, m_nThumbWidth, m_nThumbHeight);
        graphics.DrawImage(m_pImageThumb.get(), rcDest, nBand * m_sizeThumb.cx, 0, m_sizeThumb.cx, m_sizeThumb.cy,
                           Gdiplus::UnitPixel);
    }
    if (m_bShowText)
    {
        CString strText = GetDisplayText();
        Gdiplus::FontFamily family(m_strFont);
        // Falls back to the generic sans-serif family when the named family fails; the size is
        // m_nFontWidth in pixels.
        Gdiplus::Font font(family.GetLastStatus() == Gdiplus::Ok ? &family : Gdiplus::FontFamily::GenericSansSerif(),
                           static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle, Gdiplus::UnitPixel);
        Gdiplus::StringFormat format;
        SetAlignedFormat(format, m_uAlignment, m_uVAlignment, kTextFormatFlags);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        Gdiplus::SolidBrush brush{Gdiplus::Color(m_clrText)};
        Gdiplus::RectF layout(0, static_cast<Gdiplus::REAL>(nTop), static_cast<Gdiplus::REAL>(nWidth),
                              static_cast<Gdiplus::REAL>(nHeight));
        graphics.DrawString(strText, strText.GetLength(), &font, layout, &format, &brush);
    }
}

void CDuiSlider::DrawControl(HDC hDC, const CRect&)
{
    int nWidth = m_rc.Width();
    int nHeight = m_rc.Height();
    // Skips empty controls and heights whose four stacked bands would overflow an int.
    if (nWidth <= 0 || nHeight <= 0 || nHeight > INT_MAX / kBands)
        return;
    if (BeginCacheRender(hDC, nWidth, nHeight * kBands))
    {
        HDC hCache = GetCacheDC();
        for (int nBand = 0; nBand < kBands; ++nBand)
            ::BitBlt(hCache, 0, nBand * nHeight, nWidth, nHeight, hDC, m_rc.left, m_rc.top, SRCCOPY);
        Gdiplus::Graphics graphics(hCache);
        for (int nBand = 0; nBand < kBands; ++nBand)
            RenderBand(graphics, nBand, nWidth, nHeight);
    }
    if (!m_bUpdate || !GetCacheDC())
        return;
    // The state is clamped to 0..3 so that any value picks a band; with a height of 24, band 2 is
    // read from y 48 of the cache.
    int nBand = std::max(0, std::min(m_nThumbState, kBands - 1));
    ::BitBlt(hDC, m_rc.left, m_rc.top, nWidth, nHeight, GetCacheDC(), 0, nBand * nHeight, SRCCOPY);
}
