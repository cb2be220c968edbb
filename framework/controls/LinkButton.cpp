#include "framework/controls/LinkButton.h"

#include <climits>
#include <cwchar>

#include "framework/DrawingRoutines.h"
#include "framework/ValueGrammar.h"
#include "framework/controls/ControlTextDrawing.h"
#include "framework/controls/ShellOpen.h"

namespace {

const int kFrames = 4;

}  // namespace

CLinkButton::CLinkButton(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent) {}

CLinkButton::CLinkButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle,
                         CString strLink, Gdiplus::Color clrTextNormal, Gdiplus::Color clrTextHover,
                         Gdiplus::Color clrTextDown, Gdiplus::Color clrTextDisable, BOOL bIsVisible,
                         BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable, TRUE),
      m_clrTextNormal(clrTextNormal.GetValue()), m_clrTextHover(clrTextHover.GetValue()),
      m_clrTextDown(clrTextDown.GetValue()), m_clrTextDisable(clrTextDisable.GetValue()), m_strLink(strLink)
{
}

CLinkButton::~CLinkButton() = default;

BOOL CLinkButton::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

HRESULT CLinkButton::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    struct ColorName
    {
        const wchar_t* pszName;
        Gdiplus::ARGB CLinkButton::*pColor;
    };
    static const ColorName kColors[] = {
        {L"crtext", &CLinkButton::m_clrTextNormal},
        {L"crhover", &CLinkButton::m_clrTextHover},
        {L"crpush", &CLinkButton::m_clrTextDown},
        {L"crdisable", &CLinkButton::m_clrTextDisable},
    };
    for (const ColorName& color : kColors)
    {
        if (strName == color.pszName)
        {
            this->*color.pColor = ParseColor(strValue, this->*color.pColor);
            return 1;
        }
    }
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
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    for (int nFrame = 0; nFrame < kFrames; ++nFrame)
        CopyBackgroundToCache(hDC, nFrame * nWidth);
    std::unique_ptr<Gdiplus::Font> pFont = MakeControlFont(m_strFont, m_nFontWidth, m_fontStyle);
    if (!pFont)
        return;
    Gdiplus::StringFormat format;
    SetNoWrapFormat(format);
    Gdiplus::Size sizeText = MeasureControlText(*pFont, format, m_strTitle);
    Gdiplus::Point offset;
    CalcAlignOffset(offset, nWidth, nHeight, sizeText.Width, sizeText.Height, ConvertHAlign(m_uAlignment),
                    ConvertVAlign(m_uVAlignment));
    // Always from the left edge: only the vertical offset is used.
    m_rcText = CRect(m_rc.left, m_rc.top + offset.Y, m_rc.left + sizeText.Width, m_rc.top + offset.Y + sizeText.Height);
    const Gdiplus::ARGB kColors[kFrames] = {m_clrTextNormal, m_clrTextHover, m_clrTextDown, m_clrTextDisable};
    for (int nFrame = 0; nFrame < kFrames; ++nFrame)
    {
        Gdiplus::RectF rcText(static_cast<Gdiplus::REAL>(nFrame * nWidth), static_cast<Gdiplus::REAL>(offset.Y),
                              static_cast<Gdiplus::REAL>(nWidth), static_cast<Gdiplus::REAL>(sizeText.Height));
        DrawControlText(graphics, m_strTitle, *pFont, rcText, format, kColors[nFrame]);
    }
}

void CLinkButton::DrawControl(HDC hDC, const CRect&)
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

BOOL CLinkButton::OnMouseMove(UINT, CPoint point)
{
    if (m_bIsDisable || m_enButtonState == 2)
        return FALSE;
    int nState = m_rcText.PtInRect(point) ? 1 : 0;
    if (nState == m_enButtonState)
        return FALSE;
    m_enButtonState = nState;
    RepaintViaParent(FALSE);
    return TRUE;
}

BOOL CLinkButton::OnLButtonDown(UINT, CPoint point)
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

BOOL CLinkButton::OnLButtonUp(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    int nOld = m_enButtonState;
    BOOL bClick = FALSE;
    if (m_rcText.PtInRect(point))
    {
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
    if (nOld == m_enButtonState)
        return FALSE;
    RepaintViaParent(FALSE);
    if (bClick)
        SendToParent(MSG_BUTTON_UP, 0, 0);
    return TRUE;
}
