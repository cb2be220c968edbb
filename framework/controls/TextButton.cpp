#include "framework/controls/TextButton.h"

#include <climits>
#include <cwchar>

#include "framework/ValueGrammar.h"
#include "framework/controls/ControlTextDrawing.h"

namespace {

const int kFrames = 4;

}  // namespace

CTextButton::CTextButton(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent) {}

CTextButton::CTextButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle,
                         Gdiplus::Color clrTextNormal, Gdiplus::Color clrTextHover, Gdiplus::Color clrTextDown,
                         Gdiplus::Color clrTextDisable, BOOL bIsVisible, BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable, TRUE),
      m_clrTextNormal(clrTextNormal.GetValue()), m_clrTextHover(clrTextHover.GetValue()),
      m_clrTextDown(clrTextDown.GetValue()), m_clrTextDisable(clrTextDisable.GetValue())
{
}

CTextButton::~CTextButton() = default;

BOOL CTextButton::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

HRESULT CTextButton::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    struct ColorName
    {
        const wchar_t* pszName;
        Gdiplus::ARGB CTextButton::*pColor;
    };
    static const ColorName kColors[] = {
        {L"crtext", &CTextButton::m_clrTextNormal},
        {L"crhover", &CTextButton::m_clrTextHover},
        {L"crpush", &CTextButton::m_clrTextDown},
        {L"crdisable", &CTextButton::m_clrTextDisable},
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

void CTextButton::RenderStrip(HDC hDC, int nWidth, int nHeight)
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
    const Gdiplus::ARGB kColors[kFrames] = {m_clrTextNormal, m_clrTextHover, m_clrTextDown, m_clrTextDisable};
    for (int nFrame = 0; nFrame < kFrames; ++nFrame)
    {
        Gdiplus::RectF rcFrame(static_cast<Gdiplus::REAL>(nFrame * nWidth), 0, static_cast<Gdiplus::REAL>(nWidth),
                               static_cast<Gdiplus::REAL>(nHeight));
        DrawControlText(graphics, m_strTitle, *pFont, rcFrame, format, kColors[nFrame]);
    }
}

void CTextButton::DrawControl(HDC hDC, const CRect&)
{
    if (!m_bSubShow)
        return;
    int nWidth = m_rc.Width();
    int nHeight = m_rc.Height();
    long long nStripWidth = static_cast<long long>(nWidth) * kFrames;
    if (nWidth <= 0 || nHeight <= 0 || nStripWidth > INT_MAX)
        return;
    if (BeginCacheRender(hDC, static_cast<int>(nStripWidth), nHeight))
        RenderStrip(hDC, nWidth, nHeight);
    CopyCacheToDest(hDC, GetShownFrame() * nWidth);
}

BOOL CTextButton::OnMouseMove(UINT, CPoint point)
{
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
    if (m_bIsDisable || !m_rc.PtInRect(point))
        return FALSE;
    BOOL bChanged = m_enButtonState != 2;
    m_enButtonState = 2;
    if (bChanged)
        RepaintViaParent(FALSE);
    SendToParent(MSG_BUTTON_DOWN, 0, 0);
    return bChanged;
}

BOOL CTextButton::OnLButtonUp(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    int nOld = m_enButtonState;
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
