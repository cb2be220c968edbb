/*
 * Draws a text link from a cached strip of four frames, one per state colour, and opens its target
 * through the shell on a click. RenderStrip measures the title and records its box, which alone is
 * the hover and click area; the mouse handlers move the button state between 0, 1 and 2 and
 * repaint through the parent.
 */
#include "framework/controls/LinkButton.h"

#include <cwchar>

#include "framework/DrawingRoutines.h"
#include "framework/ValueGrammar.h"
#include "framework/controls/ControlTextDrawing.h"
#include "framework/controls/ShellOpen.h"

namespace {

const CTextStateButton::StateColors kDefaultColors = {0xFF2786E6, 0xFF1570EB, 0xFF1570EB, 0xFF808080};
const int kFrames = 4;

}  // namespace

CLinkButton::CLinkButton(HWND hWnd, CDuiObject* pParent) : CTextStateButton(hWnd, pParent, kDefaultColors) {}

CLinkButton::CLinkButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle,
                         CString strLink, Gdiplus::Color clrTextNormal, Gdiplus::Color clrTextHover,
                         Gdiplus::Color clrTextDown, Gdiplus::Color clrTextDisable, BOOL bIsVisible,
                         BOOL bIsDisable)
    : CTextStateButton(hWnd, pParent, uControlID, rc, strTitle,
                       {clrTextNormal.GetValue(), clrTextHover.GetValue(), clrTextDown.GetValue(),
                        clrTextDisable.GetValue()},
                       bIsVisible, bIsDisable),
      m_strLink(strLink)
{
}

CLinkButton::~CLinkButton() = default;

BOOL CLinkButton::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

HRESULT CLinkButton::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // Base attributes come first, then the state colours, then href, which is passed through
    // ExpandStringRefs and answered with 1.
    HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    hr = SetStateColor(strName, strValue);
    if (hr != E_FAIL)
        return hr;
    if (strName == L"href")
    {
        m_strLink = strValue;
        ExpandStringRefs(m_strLink);
        return 1;
    }
    return E_FAIL;
}

void CLinkButton::RenderStrip(HDC hDC, int nWidth, int nHeight)
{
    Gdiplus::Graphics graphics(GetCacheDC());
    std::unique_ptr<Gdiplus::Font> pFont = PrepareFrames(graphics, hDC, kFrames, nWidth);
    if (!pFont)
        return;
    Gdiplus::StringFormat format;
    SetNoWrapFormat(format);
    Gdiplus::Size sizeText = MeasureControlText(*pFont, format, m_strTitle);
    Gdiplus::Point offset;
    // The alignment offset is computed over the whole frame, but the recorded box keeps the
    // measured text size, so it covers only the text and not the rest of the control.
    CalcAlignOffset(offset, nWidth, nHeight, sizeText.Width, sizeText.Height, ConvertHAlign(m_uAlignment),
                    ConvertVAlign(m_uVAlignment));
    // Always from the left edge: only the vertical offset is used.
    m_rcText = CRect(m_rc.left, m_rc.top + offset.Y, m_rc.left + sizeText.Width, m_rc.top + offset.Y + sizeText.Height);
    const Gdiplus::ARGB kColors[kFrames] = {m_clrTextNormal, m_clrTextHover, m_clrTextDown, m_clrTextDisable};
    for (int nFrame = 0; nFrame < kFrames; ++nFrame)
    {
        // Frame n starts at n * nWidth in the cache; each frame's text box spans the full frame
        // width at the same vertical offset as the hit box.
        Gdiplus::RectF rcText(static_cast<Gdiplus::REAL>(nFrame * nWidth), static_cast<Gdiplus::REAL>(offset.Y),
                              static_cast<Gdiplus::REAL>(nWidth), static_cast<Gdiplus::REAL>(sizeText.Height));
        DrawControlText(graphics, m_strTitle, *pFont, rcText, format, kColors[nFrame]);
    }
}

void CLinkButton::DrawControl(HDC hDC, const CRect&)
{
    DrawFrameStrip(hDC, kFrames, GetShownFrame(),
                   [this](HDC hdc, int nWidth, int nHeight) { RenderStrip(hdc, nWidth, nHeight); });
}

BOOL CLinkButton::OnMouseMove(UINT, CPoint point)
{
    // The pressed state 2 holds until the release, whatever the mouse does in between.
    if (m_bIsDisable || m_enButtonState == 2)
        return FALSE;
    // Hover is judged on the text box only, so empty space in the control beside the text never
    // highlights.
    int nState = m_rcText.PtInRect(point) ? 1 : 0;
    if (nState == m_enButtonState)
        return FALSE;
    m_enButtonState = nState;
    RepaintViaParent(FALSE);
    return TRUE;
}

BOOL CLinkButton::OnLButtonDown(UINT, CPoint point)
{
    return PressIn(m_rcText, point);
}

BOOL CLinkButton::OnLButtonUp(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    int nOld = m_enButtonState;
    BOOL bClick = FALSE;
    if (m_rcText.PtInRect(point))
    {
        // Only a release in the text after a press in it opens the link; the shell call runs
        // before the repaint and the parent message.
        if (nOld == 2)
        {
            // The whole target is the file argument; nothing is put into a command line.
            DuiShellOpen(m_strLink);
            bClick = TRUE;
        }
        m_enButtonState = 1;
    }
    else
    {
        m_enButtonState = 0;
    }
    // Example: a release in the text while the state is already 1, with no press, changes nothing
    // and returns FALSE without a repaint.
    if (nOld == m_enButtonState)
        return FALSE;
    RepaintViaParent(FALSE);
    if (bClick)
        SendToParent(MSG_BUTTON_UP, 0, 0);
    return TRUE;
}
