/*
 * Holds the four state colours for the subclasses, fills them from named attributes, prepares the
 * cached frames before text is drawn into them, and handles the press that begins a click.
 */
#include "framework/controls/TextStateButton.h"

#include "framework/ValueGrammar.h"
#include "framework/controls/ControlTextDrawing.h"

CTextStateButton::CTextStateButton(HWND hWnd, CDuiObject* pParent, const StateColors& colors)
    : CControlBaseFont(hWnd, pParent),
      m_clrTextNormal(colors.normal),
      m_clrTextHover(colors.hover),
      m_clrTextDown(colors.down),
      m_clrTextDisable(colors.disable)
{
}

CTextStateButton::CTextStateButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle,
                                   const StateColors& colors, BOOL bIsVisible, BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable, TRUE),
      m_clrTextNormal(colors.normal),
      m_clrTextHover(colors.hover),
      m_clrTextDown(colors.down),
      m_clrTextDisable(colors.disable)
{
}

HRESULT CTextStateButton::SetStateColor(const CString& strName, const CString& strValue)
{
    struct ColorName
    {
        const wchar_t* pszName;
        Gdiplus::ARGB CTextStateButton::*pColor;
    };
    // Each name points at the member it sets, so one loop serves all four attributes; the current
    // value goes to ParseColor as the fallback.
    static const ColorName kColors[] = {
        {L"crtext", &CTextStateButton::m_clrTextNormal},
        {L"crhover", &CTextStateButton::m_clrTextHover},
        {L"crpush", &CTextStateButton::m_clrTextDown},
        {L"crdisable", &CTextStateButton::m_clrTextDisable},
    };
    for (const ColorName& color : kColors)
    {
        if (strName == color.pszName)
        {
            this->*color.pColor = ParseColor(strValue, this->*color.pColor);
            return 1;
        }
    }
    return E_FAIL;
}

std::unique_ptr<Gdiplus::Font> CTextStateButton::PrepareFrames(Gdiplus::Graphics& graphics, HDC hDC, int nFrames,
                                                               int nWidth)
{
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    // Each frame starts from the background at its own offset: 4 frames of width 60 take it at x
    // 0, 60, 120 and 180.
    for (int nFrame = 0; nFrame < nFrames; ++nFrame)
        CopyBackgroundToCache(hDC, nFrame * nWidth);
    return MakeControlFont(m_strFont, m_nFontWidth, m_fontStyle);
}

BOOL CTextStateButton::PressIn(const CRect& rcHit, CPoint point)
{
    if (m_bIsDisable || !rcHit.PtInRect(point))
        return FALSE;
    // Only a change of state repaints, but the down message is sent for every press inside, and
    // the return tells the caller whether anything changed.
    BOOL bChanged = m_enButtonState != 2;
    m_enButtonState = 2;
    if (bChanged)
        RepaintViaParent(FALSE);
    SendToParent(MSG_BUTTON_DOWN, 0, 0);
    return bChanged;
}
