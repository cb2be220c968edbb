/*
 * Draws a hide button from a cached strip of five frames and tracks the mouse against two boxes:
 * the whole control decides whether the title shows, and the title box decides hover, press and
 * click. RenderStrip paints all frames and records the title box that the mouse handlers test;
 * GetShownFrame picks the frame DrawControl copies out.
 */
#include "framework/controls/HideButton.h"

#include <cwchar>

#include "framework/ValueGrammar.h"
#include "framework/controls/ControlTextDrawing.h"

namespace {

const CTextStateButton::StateColors kDefaultColors = {0xFF2786E6, 0xFF5DA9F2, 0xFF1570EB, 0xFF808080};
const int kFrames = 5;
const int kDisabledFrame = 4;
const int kTitleGap = 10;

}  // namespace

CHideButton::CHideButton(HWND hWnd, CDuiObject* pParent) : CTextStateButton(hWnd, pParent, kDefaultColors) {}

CHideButton::CHideButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strText,
                         CString strTitle, Gdiplus::Color clrTip, Gdiplus::Color clrTextNormal,
                         Gdiplus::Color clrTextHover, Gdiplus::Color clrTextDown, Gdiplus::Color clrTextDisable,
                         BOOL bIsVisible, BOOL bIsDisable)
    : CTextStateButton(hWnd, pParent, uControlID, rc, strTitle,
                       {clrTextNormal.GetValue(), clrTextHover.GetValue(), clrTextDown.GetValue(),
                        clrTextDisable.GetValue()},
                       bIsVisible, bIsDisable),
      m_clrTip(clrTip.GetValue()),
      m_strText(strText)
{
}

CHideButton::~CHideButton() = default;

BOOL CHideButton::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

HRESULT CHideButton::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    // Font and common attributes are tried first, then the four state colours; only names neither
    // of them handles reach crtip and text, which answer 1 when handled.
    if (hr != E_FAIL)
        return hr;
    hr = SetStateColor(strName, strValue);
    if (hr != E_FAIL)
        return hr;
    if (strName == L"crtip")
    {
        m_clrTip = ParseColor(strValue, m_clrTip);
        return 1;
    }
    if (strName == L"text")
    {
        m_strText = strValue;
        ExpandStringRefs(m_strText);
        return 1;
    }
    return E_FAIL;
}

int CHideButton::GetShownFrame() const
{
    if (m_bIsDisable)
        return kDisabledFrame;
    // Outside the control only frame 0, the lead text alone, shows; inside, button state 0, 1 or 2
    // selects frame 1, 2 or 3.
    return m_bMouseInside ? m_enButtonState + 1 : 0;
}

void CHideButton::RenderStrip(HDC hDC, int nWidth, int nHeight)
{
    Gdiplus::Graphics graphics(GetCacheDC());
    std::unique_ptr<Gdiplus::Font> pFont = PrepareFrames(graphics, hDC, kFrames, nWidth);
    if (!pFont)
        return;
    Gdiplus::StringFormat format;
    SetAlignedNoWrapFormat(format, m_uAlignment, m_uVAlignment);
    Gdiplus::Size sizeLead = MeasureControlText(*pFont, format, m_strText);
    Gdiplus::Size sizeTitle = MeasureControlText(*pFont, format, m_strTitle);
    // Example: a lead text 40 pixels wide puts the title at 50, so m_rcText spans from m_rc.left +
    // 50 to that plus the title width, in window coordinates, while the frames are drawn in cache
    // coordinates.
    int xTitle = sizeLead.Width + kTitleGap;
    m_rcText = CRect(m_rc.left + xTitle, m_rc.top, m_rc.left + xTitle + sizeTitle.Width, m_rc.top + sizeTitle.Height);
    const Gdiplus::ARGB kTitleColors[kFrames] = {0, m_clrTextNormal, m_clrTextHover, m_clrTextDown, m_clrTextDisable};
    for (int nFrame = 0; nFrame < kFrames; ++nFrame)
    {
        // Frame n starts at cache x n * nWidth, so with nWidth 100 frame 3 starts at 300; the lead
        // text goes into every frame in the tip colour.
        int xFrame = nFrame * nWidth;
        Gdiplus::RectF rcLead(static_cast<Gdiplus::REAL>(xFrame), 0, static_cast<Gdiplus::REAL>(xTitle),
                              static_cast<Gdiplus::REAL>(sizeLead.Height));
        DrawControlText(graphics, m_strText, *pFont, rcLead, format, m_clrTip);
        if (nFrame == 0)
            continue;
        Gdiplus::RectF rcTitle(static_cast<Gdiplus::REAL>(xFrame + xTitle), 0,
                               static_cast<Gdiplus::REAL>(nWidth - xTitle), static_cast<Gdiplus::REAL>(sizeTitle.Height));
        DrawControlText(graphics, m_strTitle, *pFont, rcTitle, format, kTitleColors[nFrame]);
    }
}

void CHideButton::DrawControl(HDC hDC, const CRect&)
{
    DrawFrameStrip(hDC, kFrames, GetShownFrame(),
                   [this](HDC hdc, int nWidth, int nHeight) { RenderStrip(hdc, nWidth, nHeight); });
}

BOOL CHideButton::OnMouseMove(UINT, CPoint point)
{
    // While pressed the state is held, so dragging off and back does not drop the press before the
    // release.
    if (m_bIsDisable || m_enButtonState == 2)
        return FALSE;
    BOOL bInside = m_rc.PtInRect(point);
    int nState = (bInside && m_rcText.PtInRect(point)) ? 1 : 0;
    // TRUE is returned only when the inside flag or the hover state changed and a repaint was
    // requested.
    if ((bInside != FALSE) == (m_bMouseInside != FALSE) && nState == m_enButtonState)
        return FALSE;
    m_bMouseInside = bInside;
    m_enButtonState = nState;
    RepaintViaParent(FALSE);
    return TRUE;
}

BOOL CHideButton::OnLButtonDown(UINT, CPoint point)
{
    return PressIn(m_rcText, point);
}

BOOL CHideButton::OnLButtonUp(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    int nOld = m_enButtonState;
    BOOL bClick = FALSE;
    if (m_rcText.PtInRect(point))
    {
        // A click needs the pressed state 2; a release in the title without a press there only
        // restores hover.
        bClick = nOld == 2;
        m_enButtonState = 1;
    }
    else
    {
        m_enButtonState = 0;
        // Released outside the whole control, the title is hidden again at the next paint.
        if (!m_rc.PtInRect(point))
            m_bMouseInside = FALSE;
    }
    BOOL bChanged = nOld != m_enButtonState;
    if (bChanged)
        RepaintViaParent(FALSE);
    // Last: the handler may remove this control.
    if (bClick)
        SendToParent(MSG_BUTTON_UP, 0, 0);
    return bChanged;
}
