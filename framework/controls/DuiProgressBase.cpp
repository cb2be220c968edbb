/*
 * Implements the shared progress bar. The setters, the "run" attribute and OnTimerTick keep a
 * value, a maximum and a running flag, and DrawControl turns them into a cached bitmap through
 * RenderBar and RenderText. RenderBar picks one of three looks, in this order: colour mode, the
 * back and fore image pair when a fore image is loaded, or the two frames of the control's own
 * strip. Every fill width comes from FillWidth, so values that attributes store out of range still
 * draw inside the bar.
 */
#include "framework/controls/DuiProgressBase.h"

#include <algorithm>

#include "framework/DrawingRoutines.h"
#include "framework/DuiSystem.h"
#include "framework/ImageLoaders.h"
#include "framework/ValueGrammar.h"
#include "framework/controls/ControlImageValue.h"
#include "framework/controls/ControlTextDrawing.h"

namespace {

// No wrapping, no clipping, trailing spaces measured.
const INT kTextFormatFlags = 0x4800;

}  // namespace

// Centred text and a two-frame strip: RenderBar's fallback draws the back from the first frame and
// the filled part from the second.
CDuiProgressBase::CDuiProgressBase(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    m_uAlignment = DUI_ALIGN_CENTER;
    m_uVAlignment = DUI_VALIGN_MIDDLE;
    m_nImagePicCount = 2;
}

CDuiProgressBase::CDuiProgressBase(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc,
                                   int nProgress, BOOL bIsVisible, BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, CString(), bIsVisible, bIsDisable, TRUE, CString(), 12, 0)
{
    m_uAlignment = DUI_ALIGN_CENTER;
    m_uVAlignment = DUI_VALIGN_MIDDLE;
    m_nImagePicCount = 2;
    if (nProgress > 0)
        SetProgress(nProgress);
}

CDuiProgressBase::~CDuiProgressBase() = default;

void CDuiProgressBase::Repaint()
{
    // m_bUpdate is cleared on every picture change, here and after an image load, before the
    // parent repaints.
    m_bUpdate = FALSE;
    RepaintViaParent(TRUE);
}

int CDuiProgressBase::SetProgress(int nProgress)
{
    if (m_bIsDisable)
        return m_nProgress;
    // Example with maximum 100: 150 is stored as 100, and -5 fails the range test below so the
    // value stays. Asking for the current value again stores nothing and does not repaint.
    if (nProgress > m_nMaxProgress)
        nProgress = m_nMaxProgress;
    if (nProgress >= 0 && nProgress <= m_nMaxProgress && nProgress != m_nProgress)
    {
        m_nProgress = nProgress;
        if (m_bIsVisible)
            Repaint();
    }
    return m_nProgress;
}

BOOL CDuiProgressBase::SetRun(BOOL bRun, int nIndex)
{
    if (m_bIsDisable)
        return m_bRunTime;
    // Flags compare as truth values, so TRUE against another non-zero BOOL is no change and causes
    // no repaint.
    BOOL bChanged = (m_bRunTime != FALSE) != (bRun != FALSE);
    m_bRunTime = bRun;
    if (nIndex >= 0 && nIndex <= m_nMaxProgress && nIndex != m_nProgress)
    {
        m_nProgress = nIndex;
        bChanged = TRUE;
    }
    if (bChanged && m_bIsVisible)
        Repaint();
    return m_bRunTime;
}

BOOL CDuiProgressBase::OnTimerTick()
{
    if (!m_bRunTime || !m_bIsVisible)
        return FALSE;
    // With the default 3 the value steps on every third tick; a count of 1 or less steps on each
    // tick.
    if (++m_nCount < m_nTimerCount)
        return FALSE;
    m_nCount = 0;
    // Reaching the maximum wraps to 0: with maximum 100 the value runs 99, then 0, so a running
    // bar never shows a full fill.
    if (++m_nProgress >= m_nMaxProgress)
        m_nProgress = 0;
    Repaint();
    return TRUE;
}

HRESULT CDuiProgressBase::LoadImageAttribute(const CString& strValue, BOOL bLoading,
                                             std::unique_ptr<Gdiplus::Image>& pImage, CSize& sizeImage)
{
    // A skin name that is not in the table changes nothing.
    if (strValue.IsEmpty() || ResolveImageValue(strValue).IsEmpty())
        return E_FAIL;
    // The old image goes first: a value that does not load leaves none.
    pImage.reset();
    sizeImage = CSize(0, 0);
    pImage = LoadControlImage(strValue, m_nImageUseECM);
    if (!pImage)
        return E_FAIL;
    sizeImage = CSize(static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()));
    m_bUpdate = FALSE;
    return bLoading ? 1 : 0;
}

HRESULT CDuiProgressBase::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    // The font base parses first; only names it rejects with E_FAIL reach the code below.
    if (hr != E_FAIL)
        return hr;

    // One row of member pointers per integer attribute. None is clamped or repainted here, so a
    // "max-value" of 0 leaves the bar unfilled.
    struct IntField
    {
        const wchar_t* pszName;
        int CDuiProgressBase::*pField;
    };
    // "value" is stored as written: drawing keeps the filled part inside the bar.
    static const IntField kIntFields[] = {
        {L"value", &CDuiProgressBase::m_nProgress},
        {L"max-value", &CDuiProgressBase::m_nMaxProgress},
        {L"timer-count", &CDuiProgressBase::m_nTimerCount},
        {L"head-len", &CDuiProgressBase::m_nHeadLength},
    };
    for (const IntField& field : kIntFields)
    {
        if (strName == field.pszName)
        {
            this->*field.pField = ParseDecimalInt(strValue);
            return 1;
        }
    }
    if (strName == L"run")
    {
        // Any non-empty value other than "true" stops the bar; a disabled bar keeps its flag but
        // still reports success.
        if (strValue.IsEmpty())
            return E_FAIL;
        if (!m_bIsDisable)
        {
            BOOL bRun = strValue == L"true";
            if ((bRun != FALSE) != (m_bRunTime != FALSE))
            {
                m_bRunTime = bRun;
                if (m_bIsVisible)
                    Repaint();
            }
        }
        return bLoading ? 1 : 0;
    }
    if (strName == L"img-back")
        return LoadImageAttribute(strValue, bLoading, m_pImageBack, m_sizeBack);
    if (strName == L"img-fore")
        return LoadImageAttribute(strValue, bLoading, m_pImageFore, m_sizeFore);
    if (strName == L"crtext")
    {
        m_clrText = strValue.Find(L',') >= 0 ? ParseColor(strValue, 0) : ParseHexColor(strValue);
        return 1;
    }
    if (strName == L"show-text")
    {
        m_bShowText = ParseBoolValue(strValue) ? 1 : 0;
        return 0;
    }
    return E_FAIL;
}

int CDuiProgressBase::FillWidth(int nWidth, int nProgress, int nMaxProgress)
{
    if (nMaxProgress <= 0 || nWidth <= 0)
        return 0;
    // Example: width 200, value 30 and maximum 120 give 6000 / 120 = 50 pixels. Value 150 with
    // maximum 100 gives 300, clamped to 200, and a negative value clamps to 0.
    long long nFill = static_cast<long long>(nWidth) * nProgress / nMaxProgress;
    return static_cast<int>(std::max<long long>(0, std::min<long long>(nFill, nWidth)));
}

// The looks are exclusive and checked in order; outside colour mode the back image is drawn only
// together with a fore image.
void CDuiProgressBase::RenderBar(Gdiplus::Graphics& graphics, int nWidth, int nHeight)
{
    int nFill = FillWidth(nWidth, m_nProgress, m_nMaxProgress);
    CRect rcBar(0, 0, nWidth, nHeight);
    CRect rcFill(0, 0, nFill, nHeight);
    auto drawImage = [&](Gdiplus::Image* pImage, const CSize& size, const CRect& rc) {
        // Left and right borders of m_nHeadLength pixels stay unstretched; with top and bottom
        // borders at 0, the height stretches whole.
        DrawNineGridImageBorders(&graphics, pImage, rc, 0, 0, size.cx, size.cy, m_nHeadLength, 0, m_nHeadLength, 0);
    };
    if (m_nDrawByColor == 1)
    {
        Gdiplus::SolidBrush brushBack{Gdiplus::Color(m_clrBack)};
        graphics.FillRectangle(&brushBack, 0, 0, nWidth, nHeight);
        if (m_pImageBack)
            drawImage(m_pImageBack.get(), m_sizeBack, rcBar);
        if (nFill > 0)
        {
            Gdiplus::SolidBrush brushFore{Gdiplus::Color(m_clrFore)};
            graphics.FillRectangle(&brushFore, 0, 0, nFill, nHeight);
            if (m_pImageFore)
                drawImage(m_pImageFore.get(), m_sizeFore, rcFill);
        }
        return;
    }
    if (m_pImageFore)
    {
        if (m_pImageBack)
            drawImage(m_pImageBack.get(), m_sizeBack, rcBar);
        if (nFill > 0)
            drawImage(m_pImageFore.get(), m_sizeFore, rcFill);
        return;
    }
    if (m_pImage)
    {
        int nFrameWidth = FrameWidthOf(static_cast<int>(m_pImage->GetWidth()));
        int nFrameHeight = static_cast<int>(m_pImage->GetHeight());
        DrawNineGridImage(&graphics, m_pImage.get(), rcBar, 0, 0, nFrameWidth, nFrameHeight, 2);
        if (nFill > 0)
            DrawNineGridImage(&graphics, m_pImage.get(), rcFill, nFrameWidth, 0, nFrameWidth, nFrameHeight, 2);
    }
}

void CDuiProgressBase::RenderText(Gdiplus::Graphics& graphics, int nWidth, int nHeight)
{
    CString strText;
    // Example: title "Load " and value 40 give "Load 40%" with maximum 100, and "Load 40" with
    // maximum 200.
    strText.Format(L"%s%d%s", m_strTitle.GetString(), m_nProgress, m_nMaxProgress == 100 ? L"%" : L"");
    Gdiplus::FontFamily family(m_strFont);
    // A family that fails to build falls back to generic sans serif; m_nFontWidth is used as the
    // pixel size.
    Gdiplus::Font font(family.GetLastStatus() == Gdiplus::Ok ? &family : Gdiplus::FontFamily::GenericSansSerif(),
                       static_cast<Gdiplus::REAL>(m_nFontWidth), m_fontStyle, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    SetAlignedFormat(format, m_uAlignment, m_uVAlignment, kTextFormatFlags);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::SolidBrush brush{Gdiplus::Color(m_clrText)};
    Gdiplus::RectF layout(0, 0, static_cast<Gdiplus::REAL>(nWidth), static_cast<Gdiplus::REAL>(nHeight));
    graphics.DrawString(strText, strText.GetLength(), &font, layout, &format, &brush);
}

void CDuiProgressBase::DrawControl(HDC hDC, const CRect&)
{
    int nWidth = m_rc.Width();
    int nHeight = m_rc.Height();
    // Without a new render the previous cached bitmap is copied as it is; the background goes in
    // first so the parent shows through.
    if (BeginCacheRender(hDC, nWidth, nHeight))
    {
        CopyBackgroundToCache(hDC);
        Gdiplus::Graphics graphics(GetCacheDC());
        RenderBar(graphics, nWidth, nHeight);
        if (m_bShowText)
            RenderText(graphics, nWidth, nHeight);
    }
    CopyCacheToDest(hDC);
}
