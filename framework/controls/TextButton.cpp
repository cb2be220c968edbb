/*
 * Draws the title into a strip of four cached frames, one per state colour, and copies out the
 * frame for the shown state. Mouse moves switch between normal and hover, a press goes through the
 * shared PressIn, and a release inside after a press sends the button-up message; each state
 * change repaints through the parent.
 */
#include "framework/controls/TextButton.h"

#include <cwchar>

#include "framework/ValueGrammar.h"
#include "framework/controls/ControlTextDrawing.h"

namespace {

// The order is normal, hover, pressed, disabled, which matches StateColors and the frame indices
// RenderFrame reads.
const CTextStateButton::StateColors kDefaultColors = {0xFF2786E6, 0xFF5DA9F2, 0xFF1570EB, 0xFF808080};
const int kFrames = 4;

}  // namespace

CTextButton::CTextButton(HWND hWnd, CDuiObject* pParent) : CTextStateButton(hWnd, pParent, kDefaultColors) {}

CTextButton::CTextButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle,
                         Gdiplus::Color clrTextNormal, Gdiplus::Color clrTextHover, Gdiplus::Color clrTextDown,
                         Gdiplus::Color clrTextDisable, BOOL bIsVisible, BOOL bIsDisable)
    : CTextStateButton(hWnd, pParent, uControlID, rc, strTitle,
                       {clrTextNormal.GetValue(), clrTextHover.GetValue(), clrTextDown.GetValue(),
                        clrTextDisable.GetValue()},
                       bIsVisible, bIsDisable)
{
}

CTextButton::~CTextButton() = default;

BOOL CTextButton::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

// Font attributes are tried first, and only a name they reject with E_FAIL is tried as one of the
// four state colours.
HRESULT CTextButton::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    hr = SetStateColor(strName, strValue);
    if (hr != E_FAIL)
        return hr;
    return E_FAIL;
}

void CTextButton::RenderFrame(int nFrame, int nWidth, int nHeight)
{
    const Gdiplus::Font* pFont = m_font.Use(m_strFont, m_nFontWidth, m_fontStyle);
    if (!pFont)
        return;
    Gdiplus::Graphics graphics(GetCacheDC());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    SetAlignedNoWrapFormat(format, m_uAlignment, m_uVAlignment);
    // Indexed by nFrame, so frame 3 is the disabled colour, the one GetShownFrame picks while the
    // button is disabled.
    const Gdiplus::ARGB kColors[kFrames] = {m_clrTextNormal, m_clrTextHover, m_clrTextDown, m_clrTextDisable};
    // Frames lie side by side in the cache: with a 60-pixel-wide control, frame 2 covers x 120 to
    // 180.
    Gdiplus::RectF rcFrame(static_cast<Gdiplus::REAL>(nFrame * nWidth), 0, static_cast<Gdiplus::REAL>(nWidth),
                           static_cast<Gdiplus::REAL>(nHeight));
    DrawControlText(graphics, m_strTitle, *pFont, rcFrame, format, kColors[nFrame]);
}

void CTextButton::DrawControl(HDC hDC, const CRect&)
{
    if (!m_bSubShow)
        return;
    DrawFrameStripOnDemand(hDC, kFrames, GetShownFrame(), [this](int nFrame, int nWidth, int nHeight) {
        RenderFrame(nFrame, nWidth, nHeight);
    });
}

BOOL CTextButton::OnMouseMove(UINT, CPoint point)
{
    // While the button is pressed, the hover state is frozen, so moving out and back keeps the
    // press; the release settles the state.
    if (m_bIsDisable || m_enButtonState == 2)
        return FALSE;
    int nState = m_rc.PtInRect(point) ? 1 : 0;
    if (nState == m_enButtonState)
        return FALSE;
    m_enButtonState = nState;
    RepaintViaParent(FALSE);
    return TRUE;
}

BOOL CTextButton::OnLButtonDown(UINT, CPoint point)
{
    return PressIn(m_rc, point);
}

BOOL CTextButton::OnLButtonUp(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    int nOld = m_enButtonState;
    // A click needs a press that started on this button (state 2) and a release inside it; a
    // release after dragging out only clears the state.
    BOOL bClick = m_rc.PtInRect(point) && nOld == 2;
    m_enButtonState = m_rc.PtInRect(point) ? 1 : 0;
    if (nOld == m_enButtonState)
        return FALSE;
    RepaintViaParent(FALSE);
    // Last: the handler may remove this control.
    if (bClick)
        SendToParent(MSG_BUTTON_UP, 0, 0);
    return TRUE;
}
