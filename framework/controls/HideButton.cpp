#include "framework/controls/HideButton.h"

#include <climits>
#include <cwchar>

#include "framework/ValueGrammar.h"
#include "framework/controls/ControlTextDrawing.h"

namespace {

const int kFrames = 5;
const int kDisabledFrame = 4;
const int kTitleGap = 10;

}  // namespace

CHideButton::CHideButton(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent) {}

CHideButton::CHideButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strText,
                         CString strTitle, Gdiplus::Color clrTip, Gdiplus::Color clrTextNormal,
                         Gdiplus::Color clrTextHover, Gdiplus::Color clrTextDown, Gdiplus::Color clrTextDisable,
                         BOOL bIsVisible, BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable, TRUE),
      m_clrTextNormal(clrTextNormal.GetValue()), m_clrTextHover(clrTextHover.GetValue()),
      m_clrTextDown(clrTextDown.GetValue()), m_clrTextDisable(clrTextDisable.GetValue()),
      m_clrTip(clrTip.GetValue()), m_strText(strText)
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
    if (hr != E_FAIL)
        return hr;
    struct ColorName
    {
        const wchar_t* pszName;
        Gdiplus::ARGB CHideButton::*pColor;
    };
    static const ColorName kColors[] = {
        {L"crtext", &CHideButton::m_clrTextNormal},   {L"crhover", &CHideButton::m_clrTextHover},
        {L"crpush", &CHideButton::m_clrTextDown},     {L"crdisable", &CHideButton::m_clrTextDisable},
        {L"crtip", &CHideButton::m_clrTip},
    };
    for (const ColorName& color : kColors)
    {
        if (strName == color.pszName)
        {
            this->*color.pColor = ParseColor(strValue, this->*color.pColor);
            return 1;
        }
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
    return m_bMouseInside ? m_enButtonState + 1 : 0;
}

void CHideButton::RenderStrip(HDC hDC, int nWidth, int nHeight)
{
    Gdiplus::Graphics graphics(GetCacheDC());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    for (int nFrame = 0; nFrame < kFrames; ++nFrame)
        CopyBackgroundToCache(hDC, nFrame * nWidth);
    std::unique_ptr<Gdiplus::Font> pFont = MakeControlFont(m_strFont, m_nFontWidth, m_fontStyle);
    if (!pFont)
        return;
    Gdiplus::StringFormat format;
    SetAlignedNoWrapFormat(format, m_uAlignment, m_uVAlignment);
    Gdiplus::Size sizeLead = MeasureControlText(*pFont, format, m_strText);
    Gdiplus::Size sizeTitle = MeasureControlText(*pFont, format, m_strTitle);
    int xTitle = sizeLead.Width + kTitleGap;
    m_rcText = CRect(m_rc.left + xTitle, m_rc.top, m_rc.left + xTitle + sizeTitle.Width, m_rc.top + sizeTitle.Height);
    const Gdiplus::ARGB kTitleColors[kFrames] = {0, m_clrTextNormal, m_clrTextHover, m_clrTextDown, m_clrTextDisable};
    for (int nFrame = 0; nFrame < kFrames; ++nFrame)
    {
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
    int nWidth = m_rc.Width();
    int nHeight = m_rc.Height();
    long long nStripWidth = static_cast<long long>(nWidth) * kFrames;
    if (nWidth <= 0 || nHeight <= 0 || nStripWidth > INT_MAX)
        return;
    if (BeginCacheRender(hDC, static_cast<int>(nStripWidth), nHeight))
        RenderStrip(hDC, nWidth, nHeight);
    CopyCacheToDest(hDC, GetShownFrame() * nWidth);
}

BOOL CHideButton::OnMouseMove(UINT, CPoint point)
{
    if (m_bIsDisable || m_enButtonState == 2)
        return FALSE;
    BOOL bInside = m_rc.PtInRect(point);
    int nState = (bInside && m_rcText.PtInRect(point)) ? 1 : 0;
    if ((bInside != FALSE) == (m_bMouseInside != FALSE) && nState == m_enButtonState)
        return FALSE;
    m_bMouseInside = bInside;
    m_enButtonState = nState;
    RepaintViaParent(FALSE);
    return TRUE;
}

BOOL CHideButton::OnLButtonDown(UINT, CPoint point)
{
    if (m_bIsDisable || !m_rcText.PtInRect(point))
        return FALSE;
    BOOL bChanged = m_enButtonState != 2;
    m_enButtonState = 2;
    if (bChanged)
        RepaintViaParent(FALSE);
    SendToParent(MSG_BUTTON_DOWN, 0, 0);
    return bChanged;
}

BOOL CHideButton::OnLButtonUp(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    int nOld = m_enButtonState;
    BOOL bClick = FALSE;
    if (m_rcText.PtInRect(point))
    {
        bClick = nOld == 2;
        m_enButtonState = 1;
    }
    else
    {
        m_enButtonState = 0;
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
