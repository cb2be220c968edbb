/*
 * Implements the shared two-state button. The button state is one of six frame indexes derived
 * from the check flag plus hover or disabled, and the mouse and key handlers move between them.
 * DrawControl shows the frame for the current state from a strip rendered frame by frame. Most
 * state changes only repaint through the parent. Focus changes and Repaint(TRUE) mark the strip
 * stale because the focus rectangle is drawn into it. Subclasses decide what a click and a key do.
 */
#include "framework/controls/CheckStateButton.h"

#include <climits>

#include "framework/DrawingRoutines.h"
#include "framework/ValueGrammar.h"
#include "framework/controls/ControlTextDrawing.h"

namespace {

const Gdiplus::ARGB kDisabledText = 0xFF808080;
const Gdiplus::ARGB kFocusFrame = 0xFF808080;
// Gap between the image and the title.
const int kTitleGap = 3;

}  // namespace

CCheckStateButton::CCheckStateButton(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    m_bTabStop = TRUE;
    m_uVAlignment = DUI_VALIGN_MIDDLE;
    // RenderFrame reads frame n from the image at n * m_sizeImage.cx.
    m_nImagePicCount = kFrameCount;
}

CCheckStateButton::CCheckStateButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc,
                                     const CString& strTitle, BOOL bIsVisible, BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable, TRUE)
{
    m_bTabStop = TRUE;
    m_uVAlignment = DUI_VALIGN_MIDDLE;
    m_nImagePicCount = kFrameCount;
    // The state otherwise starts at 0 from the member initializer; a control built disabled starts
    // at 3, since the flag is still FALSE.
    if (bIsDisable)
        m_enButtonState = enUncheckedDisabled;
}

CCheckStateButton::~CCheckStateButton() = default;

void CCheckStateButton::Repaint(BOOL bRender)
{
    // Clearing m_bUpdate marks the cached strip stale, so the next draw renders it again.
    if (bRender)
        m_bUpdate = FALSE;
    RepaintViaParent(bRender);
}

// ---- check flag --------------------------------------------------------------------------------------

BOOL CCheckStateButton::StoreCheck(BOOL bCheck)
{
    // Both sides are normalised, so any nonzero BOOL counts as TRUE: storing 5 over TRUE reports
    // no change.
    BOOL bChanged = (m_bCheck != FALSE) != (bCheck != FALSE);
    m_bCheck = bCheck ? TRUE : FALSE;
    m_enButtonState = RestingState();
    return bChanged;
}

BOOL CCheckStateButton::SetCheck(BOOL bCheck)
{
    // While disabled the flag cannot change, so the disabled frame always matches the flag.
    if (m_bIsDisable)
        return m_bCheck;
    int nOldState = m_enButtonState;
    StoreCheck(bCheck);
    // Comparing states also repaints when only a hover look is dropped, e.g. 4 (checked hover) to
    // 2 with the flag unchanged.
    if (nOldState != m_enButtonState)
        Repaint(FALSE);
    return m_bCheck;
}

// ---- attributes --------------------------------------------------------------------------------------

HRESULT CCheckStateButton::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    if (strName == L"check")
    {
        if (strValue.IsEmpty())
            return E_FAIL;
        // Only the exact word checks: "1", "TRUE" and " true" leave the control unchecked.
        SetCheck(strValue == L"true");
        return bLoading ? 1 : 0;
    }
    if (strName == L"crtext")
    {
        m_clrText = ParseColor(strValue, m_clrText);
        return 1;
    }
    if (strName == L"showfocus")
    {
        m_bShowFocus = ParseBoolValue(strValue);
        return 1;
    }
    return E_FAIL;
}

// ---- drawing -------------------------------------------------------------------------------------------

void CCheckStateButton::RenderFrame(int nFrame, int nWidth, int nHeight)
{
    Gdiplus::Graphics graphics(GetCacheDC());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    CSize sizeFrame = m_sizeImage;
    // Each frame is one control-sized cell of the strip, so frame 3 of a 20-pixel-wide control
    // starts at x = 60.
    const int xFrame = nFrame * nWidth;
    if (m_pImage && sizeFrame.cx > 0 && sizeFrame.cy > 0)
    {
        // The image is centred vertically; e.g. a 13-pixel frame in a 21-pixel row sits at y = 4.
        graphics.DrawImage(m_pImage.get(), Gdiplus::Rect(xFrame, (nHeight - sizeFrame.cy) / 2, sizeFrame.cx, sizeFrame.cy),
                           nFrame * sizeFrame.cx, 0, sizeFrame.cx, sizeFrame.cy, Gdiplus::UnitPixel);
    }
    if (m_strTitle.IsEmpty())
        return;
    std::unique_ptr<Gdiplus::Font> pFont = MakeControlFont(m_strFont, m_nFontWidth, m_fontStyle);
    if (!pFont)
        return;
    Gdiplus::StringFormat format;
    SetNoWrapFormat(format);
    Gdiplus::Size sizeText = MeasureControlText(*pFont, format, m_strTitle);
    Gdiplus::Point offset;
    // Alignment is computed in the room beside the image: the width minus the image width minus
    // the 3-pixel gap.
    CalcAlignOffset(offset, nWidth - sizeFrame.cx - kTitleGap, nHeight, sizeText.Width, sizeText.Height,
                    ConvertHAlign(m_uAlignment), ConvertVAlign(m_uVAlignment));
    int xText = xFrame + offset.X + sizeFrame.cx + kTitleGap;
    Gdiplus::RectF rcText(static_cast<Gdiplus::REAL>(xText), static_cast<Gdiplus::REAL>(offset.Y),
                          static_cast<Gdiplus::REAL>(nWidth - offset.X - sizeFrame.cx - kTitleGap),
                          static_cast<Gdiplus::REAL>(sizeText.Height));
    // Only the unchecked disabled frame greys the text; the checked disabled frame (5) keeps the
    // text colour.
    DrawControlText(graphics, m_strTitle, *pFont, rcText, format, nFrame == enUncheckedDisabled ? kDisabledText : m_clrText);
    if (m_bIsFocus && m_bShowFocus)
    {
        Gdiplus::Pen pen(Gdiplus::Color(kFocusFrame), 1);
        pen.SetDashStyle(Gdiplus::DashStyleDot);
        graphics.DrawRectangle(&pen, xFrame + offset.X, offset.Y, sizeFrame.cx + sizeText.Width + 6, sizeText.Height);
    }
}

void CCheckStateButton::DrawControl(HDC hDC, const CRect&)
{
    // Only the state shown is drawn: the others when they first show.
    DrawFrameStripOnDemand(hDC, kFrameCount, m_enButtonState,
                           [this](int nFrame, int nWidth, int nHeight) { RenderFrame(nFrame, nWidth, nHeight); });
}

// ---- state ---------------------------------------------------------------------------------------------

void CCheckStateButton::DoSetDisable(BOOL bIsDisable)
{
    // Normalised compare: a repeated call with the same value does nothing, not even a repaint.
    if ((m_bIsDisable != FALSE) == (bIsDisable != FALSE))
        return;
    m_bIsDisable = bIsDisable;
    if (bIsDisable)
        m_enButtonState = m_bCheck ? enCheckedDisabled : enUncheckedDisabled;
    else
        m_enButtonState = RestingState();
    Repaint(FALSE);
}

BOOL CCheckStateButton::ChangeFocus(BOOL bFocus)
{
    if (!m_bIsVisible || m_bIsDisable)
        return FALSE;
    m_bIsFocus = bFocus;
    // The focus rectangle is part of the cached frames.
    Repaint(TRUE);
    return TRUE;
}

// ---- mouse and keys ------------------------------------------------------------------------------------

BOOL CCheckStateButton::OnMouseMove(UINT, CPoint point)
{
    if (m_bIsDisable || m_bDown)
        return FALSE;
    int nState = m_rc.PtInRect(point) ? HoverState() : RestingState();
    if (nState == m_enButtonState)
        return FALSE;
    m_enButtonState = nState;
    Repaint(FALSE);
    return TRUE;
}

BOOL CCheckStateButton::OnLButtonDown(UINT, CPoint point)
{
    if (m_bIsDisable || !m_rc.PtInRect(point))
        return FALSE;
    m_bDown = TRUE;
    int nOld = m_enButtonState;
    BOOL bRender = FALSE;
    // Pressing a checked control that lacks focus takes the focus, which forces a re-render
    // because the focus rectangle is in the cached frames; an unchecked one does not.
    if (m_bCheck && !m_bIsFocus)
    {
        m_bIsFocus = TRUE;
        bRender = TRUE;
    }
    m_enButtonState = HoverState();
    if (nOld == m_enButtonState && !bRender)
        return FALSE;
    Repaint(bRender);
    return TRUE;
}

BOOL CCheckStateButton::OnLButtonUp(UINT, CPoint point)
{
    // m_bDown is cleared before the disabled check, so a control disabled between press and
    // release forgets the press.
    BOOL bWasDown = m_bDown;
    m_bDown = FALSE;
    if (m_bIsDisable)
        return FALSE;
    int nOld = m_enButtonState;
    BOOL bClick = FALSE;
    if (m_rc.PtInRect(point))
    {
        // A release without a press on this control (pressed elsewhere, released here) only
        // updates the hover look.
        if (bWasDown)
        {
            ApplyClick();
            bClick = TRUE;
        }
        m_enButtonState = HoverState();
    }
    else
    {
        m_enButtonState = RestingState();
    }
    BOOL bChanged = nOld != m_enButtonState;
    if (bChanged)
        Repaint(FALSE);
    // The message goes last: its handler reads the new flag and may remove this control.
    if (bClick)
        SendToParent(MSG_BUTTON_UP, 0, 0);
    return bChanged || bClick;
}

BOOL CCheckStateButton::IsCountingKey(UINT nChar, UINT nFlags) const
{
    // The shortcut counts whether or not the control has focus, but only with exactly the stored
    // modifier flags; a zero key means no shortcut.
    if (m_nShortcutKey != 0 && nChar == m_nShortcutKey && nFlags == m_nShortcutFlag)
        return TRUE;
    return (m_bIsFocus && nChar == VK_SPACE && nFlags == 0) ? TRUE : FALSE;
}

BOOL CCheckStateButton::OnKeyDown(UINT nChar, UINT, UINT nFlags)
{
    if (!IsCountingKey(nChar, nFlags))
        return FALSE;
    return ApplyKeyToggle();
}
