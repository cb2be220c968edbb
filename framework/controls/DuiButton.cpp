/*
 * Renders the push button as one cached strip: four looks (normal, hover, pressed, disabled)
 * followed by m_nMaxIndex fade steps, and each paint copies out the frame GetShownFrame picks.
 * Mouse and key handlers change m_enButtonState, the focus and the fade index m_nIndex; while
 * m_bRunTime is set OnTimerTick moves m_nIndex one step toward 0 or m_nMaxIndex. Repaint(TRUE)
 * marks the strip stale for changes that alter the drawn pixels, such as focus, whereas state and
 * fade changes only repaint and pick another frame. A skin exactly the button's size with nothing
 * over it but a title takes a premultiplied fast path; anything else draws its frames on demand.
 */
#include "framework/controls/DuiButton.h"

#include <algorithm>
#include <climits>
#include <cwchar>

#include "framework/DrawingRoutines.h"
#include "framework/DuiSystem.h"
#include "framework/ImageLoaders.h"
#include "framework/controls/PremultipliedImage.h"

namespace {

const Gdiplus::ARGB kDisabledText = 0xFF808080;
const Gdiplus::ARGB kFocusFrame = 0xFF808080;
// Border width in pixels kept unstretched by the nine-grid draw of each look.
const int kSkinBorder = 4;

// Draws one skin frame stretched over dest with its alpha scaled by fAlpha.
void DrawFadedFrame(Gdiplus::Graphics& graphics, Gdiplus::Image* pImage, const Gdiplus::Rect& dest,
                    int nFrame, const CSize& sizeFrame, float fAlpha)
{
    // Identity for colour, with alpha scaled: fAlpha 0.25 draws the frame at a quarter of its
    // opacity.
    Gdiplus::ColorMatrix matrix = {{
        {1, 0, 0, 0, 0},
        {0, 1, 0, 0, 0},
        {0, 0, 1, 0, 0},
        {0, 0, 0, fAlpha, 0},
        {0, 0, 0, 0, 1},
    }};
    Gdiplus::ImageAttributes attributes;
    attributes.SetColorMatrix(&matrix);
    // The source is frame nFrame of the skin strip: frame 1 of 60-pixel frames starts at x 60.
    graphics.DrawImage(pImage, dest, nFrame * sizeFrame.cx, 0, sizeFrame.cx, sizeFrame.cy,
                       Gdiplus::UnitPixel, &attributes);
}

}  // namespace

CDuiButton::CDuiButton(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    m_bTabStop = TRUE;
    m_uAlignment = DUI_ALIGN_CENTER;
    m_uVAlignment = DUI_VALIGN_MIDDLE;
}

CDuiButton::CDuiButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle,
                       BOOL bIsVisible, BOOL bIsDisable)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable, TRUE)
{
    m_bTabStop = TRUE;
    m_uAlignment = DUI_ALIGN_CENTER;
    m_uVAlignment = DUI_VALIGN_MIDDLE;
    // Only this constructor sets a text colour; the other keeps the field's default.
    m_clrText = 0xE1404040;
}

CDuiButton::~CDuiButton() = default;

BOOL CDuiButton::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

void CDuiButton::SetShowFocus(BOOL bShowFocus)
{
    // Compares normalised booleans, so 1 and 2 both count as TRUE and an unchanged value repaints
    // nothing.
    if ((m_bShowFocus != FALSE) == (bShowFocus != FALSE))
        return;
    m_bShowFocus = bShowFocus;
    // TRUE because the focus rectangle is drawn into the cached frames.
    Repaint(TRUE);
}

void CDuiButton::Repaint(BOOL bRender)
{
    if (bRender)
        m_bUpdate = FALSE;
    RepaintViaParent(bRender);
}

// ---- attributes ------------------------------------------------------------------------------------

BOOL CDuiButton::SetBtnImageResource(UINT nResourceID, const CString& strType)
{
    // The old icon goes first, so a failed load leaves the button without one.
    m_pImageBtn.reset();
    m_sizeBtnImage = CSize(0, 0);
    Gdiplus::Image* pImage = nullptr;
    if (!LoadImageFromResource(nResourceID, strType, m_nImageUseECM, pImage) || !pImage)
        return FALSE;
    m_pImageBtn.reset(pImage);
    m_sizeBtnImage = CSize(static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()));
    return TRUE;
}

BOOL CDuiButton::SetBtnImageFile(const CString& strFile)
{
    m_pImageBtn.reset();
    m_sizeBtnImage = CSize(0, 0);
    Gdiplus::Image* pImage = nullptr;
    if (!DuiSystem::Instance()->LoadImageFile(strFile, m_nImageUseECM, pImage) || !pImage)
        return FALSE;
    m_pImageBtn.reset(pImage);
    m_sizeBtnImage = CSize(static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()));
    return TRUE;
}

BOOL CDuiButton::SetBtnImage(const CString& strImage)
{
    // Text with a dot is a file name ("icon.png"); anything else is a resource id, tried as PNG
    // and then as BMP.
    if (strImage.Find(L'.') >= 0)
        return SetBtnImageFile(strImage);
    UINT nID = static_cast<UINT>(ParseDecimalInt(strImage));
    return SetBtnImageResource(nID, L"PNG") || SetBtnImageResource(nID, L"BMP");
}

HRESULT CDuiButton::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;

    if (strName == L"crtext")
    {
        // Text with a comma goes through ParseColor with the current colour as fallback; otherwise
        // it is read as hex.
        m_clrText = strValue.Find(L',') >= 0 ? ParseColor(strValue, m_clrText) : ParseHexColor(strValue);
        return 1;
    }
    if (strName == L"animate")
    {
        m_bAnimate = ParseDecimalInt(strValue);
        return 1;
    }
    if (strName == L"maxindex")
    {
        // Stored unchecked; DrawControl and OnTimerTick treat a negative count as no fade steps.
        m_nMaxIndex = ParseDecimalInt(strValue);
        return 1;
    }
    if (strName == L"img-btn")
    {
        if (strValue.IsEmpty())
            return E_FAIL;
        CString strImage = strValue;
        // Only a "skin:" prefix at the very start is resolved, and a skin that resolves to nothing
        // refuses the icon.
        if (strImage.Find(L"skin:") == 0)
        {
            strImage = DuiSystem::Instance()->ResolveSkin(strImage);
            if (strImage.IsEmpty())
                return E_FAIL;
        }
        // 1 while loading, 0 afterwards, E_FAIL when neither a file nor a resource loads.
        return SetBtnImage(strImage) ? (bLoading ? 1 : 0) : E_FAIL;
    }
    if (strName == L"showfocus")
    {
        m_bShowFocus = ParseBoolValue(strValue);
        return 1;
    }
    return E_FAIL;
}

// ---- drawing -----------------------------------------------------------------------------------------

int CDuiButton::GetShownFrame() const
{
    // Fade steps follow the four looks: with "maxindex" 4, fade index 2 shows frame 5. At rest,
    // stopped or not animated, the button state picks one of frames 0 to 3.
    if (m_nIndex != 0 && m_bRunTime && m_bAnimate)
        return 3 + m_nIndex;
    return m_enButtonState;
}

void CDuiButton::RenderTitle(Gdiplus::Graphics& graphics, int xFrame, int nFrame, int nWidth, int nHeight)
{
    TextFontCache& fonts = DuiSystem::Instance()->GetTextFonts();
    std::shared_ptr<const Gdiplus::Font> pFont = fonts.Font(m_strFont, m_nFontWidth, m_fontStyle);
    // Without a font from the shared cache no title is drawn.
    if (!pFont)
        return;
    const Gdiplus::Font& font = *pFont;
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);

    Gdiplus::Size sizeText = fonts.Measure(m_strFont, m_nFontWidth, m_fontStyle, TextFontCache::kButtonTitle, 0,
                                           m_strTitle, [&] {
                                               Gdiplus::Size measured;
                                               return GetTextBounds(measured, font, &format, m_strTitle);
                                           });
    Gdiplus::Point point;
    CalcAlignOffset(point, nWidth, nHeight, sizeText.Width, sizeText.Height, ConvertHAlign(m_uAlignment),
                    ConvertVAlign(m_uVAlignment));
    // With an icon the title moves down by half the icon's height, so the icon sits above it.
    if (m_pImageBtn)
        point.Y += m_sizeBtnImage.cy / 2;
    // The pressed look shifts the title one pixel right and down, as it does the icon.
    int nPressed = nFrame == enBSDown ? 1 : 0;
    // The disabled look always uses grey, whatever "crtext" says.
    Gdiplus::SolidBrush brush(Gdiplus::Color(nFrame == enBSDisable ? kDisabledText : m_clrText));
    // The layout box runs from the aligned x to the frame's right edge and is one text line high;
    // NoWrap keeps the title on that line.
    Gdiplus::RectF rect(static_cast<Gdiplus::REAL>(xFrame + point.X + nPressed),
                        static_cast<Gdiplus::REAL>(point.Y + nPressed),
                        static_cast<Gdiplus::REAL>(nWidth - point.X), static_cast<Gdiplus::REAL>(sizeText.Height));
    graphics.DrawString(m_strTitle, m_strTitle.GetLength(), &font, rect, &format, &brush);
}

BOOL CDuiButton::IsPlainStrip(int nWidth, int nHeight, int nFadeSteps) const
{
    // The fast path needs a skin frame exactly the control's size, no fade steps, no icon and no
    // focus rectangle to draw.
    return m_pImage && m_sizeImage == CSize(nWidth, nHeight) && nFadeSteps == 0 && !m_pImageBtn &&
           !(m_bIsFocus && m_bShowFocus);
}

void CDuiButton::RenderPlainStrip(HDC hDC, int nWidth, int nHeight)
{
    // A skin frame of the button's own size, with at most a title over it: each frame is the skin's
    // frame blended once over the background. Through GDI+ that is nine drawing calls a frame (the
    // nine-grid at 1:1), each converting the image again; a grid of row buttons paid for it at
    // every row it showed, and the home page's titled button 6 ms a frame at the first paint.
    CPremultipliedImage skin;
    // If the premultiplied copy cannot be made, each frame falls back to the nine-grid drawing in
    // RenderFrame.
    const bool bCopied = skin.Create(m_pImage.get()) != FALSE;
    // Only the four looks: this path is chosen only when there are no fade steps.
    for (int nFrame = 0; nFrame < 4; ++nFrame)
    {
        const int xFrame = nFrame * nWidth;
        CopyBackgroundToCache(hDC, xFrame);
        if (!bCopied)
        {
            RenderFrame(nFrame, nWidth, nHeight, 0);
            continue;
        }
        skin.Draw(GetCacheDC(), CRect(xFrame, 0, xFrame + nWidth, nHeight),
                  CRect(nFrame * nWidth, 0, (nFrame + 1) * nWidth, nHeight));
        // Frame by frame, as the nine-grid path: a title running past its frame is covered by the
        // next frame's background.
        if (!m_strTitle.IsEmpty())
        {
            Gdiplus::Graphics graphics(GetCacheDC());
            RenderTitle(graphics, xFrame, nFrame, nWidth, nHeight);
        }
    }
}

void CDuiButton::RenderFrame(int nFrame, int nWidth, int nHeight, int nFadeSteps)
{
    Gdiplus::Graphics graphics(GetCacheDC());
    Gdiplus::Image* pSkin = m_pImage.get();
    CSize sizeFrame = m_sizeImage;
    int xFrame = nFrame * nWidth;
    Gdiplus::Rect dest(xFrame, 0, nWidth, nHeight);
    // Frames 0 to 3 are the looks drawn nine-grid; higher frames are fade steps cross-fading skin
    // frames 0 and 1.
    if (nFrame < 4)
    {
        DrawImageFrameNineGrid(GetCacheDC(), CRect(xFrame, 0, xFrame + nWidth, nHeight), nFrame, kSkinBorder);
        if (m_bIsFocus && m_bShowFocus)
        {
            Gdiplus::Pen pen(Gdiplus::Color(kFocusFrame), 1);
            pen.SetDashStyle(Gdiplus::DashStyleDot);
            // A dotted rectangle inset 3 pixels: an 80x24 button gets one at (3, 3) sized 73x17.
            graphics.DrawRectangle(&pen, xFrame + 3, 3, nWidth - 7, nHeight - 7);
        }
    }
    else if (pSkin && sizeFrame.cx > 0 && sizeFrame.cy > 0)
    {
        // With 4 fade steps, frame 5 is step 2: normal at alpha 0.5 under hover at 0.5; frame 7 is
        // hover at full alpha.
        float fStep = static_cast<float>(nFrame - 3) / static_cast<float>(nFadeSteps);
        DrawFadedFrame(graphics, pSkin, dest, 0, sizeFrame, 1.0f - fStep);
        DrawFadedFrame(graphics, pSkin, dest, 1, sizeFrame, fStep);
    }
    int nPressed = nFrame == enBSDown ? 1 : 0;
    if (m_pImageBtn)
    {
        int x = (nWidth - m_sizeBtnImage.cx) / 2;
        // With a title the icon is centred in the height less 20 pixels: an icon 24 high on a
        // 60-pixel button sits at y 18 alone, at y 8 with a title.
        int y = m_strTitle.IsEmpty() ? (nHeight - m_sizeBtnImage.cy) / 2 : (nHeight - 20 - m_sizeBtnImage.cy) / 2;
        graphics.DrawImage(m_pImageBtn.get(), xFrame + x + nPressed, y + nPressed, m_sizeBtnImage.cx,
                           m_sizeBtnImage.cy);
    }
    if (!m_strTitle.IsEmpty())
        RenderTitle(graphics, xFrame, nFrame, nWidth, nHeight);
}

void CDuiButton::DrawControl(HDC hDC, const CRect&)
{
    int nWidth = m_rc.Width();
    int nHeight = m_rc.Height();
    // A negative "maxindex" counts as no fade steps.
    int nFadeSteps = std::max(m_nMaxIndex, 0);
    // Four looks plus the fade steps, in 64 bits: an 80-pixel button with 4 steps needs a
    // 640-pixel strip.
    long long nStripWidth = static_cast<long long>(nWidth) * (4LL + nFadeSteps);
    if (nWidth <= 0 || nHeight <= 0 || nStripWidth > INT_MAX)
        return;
    // An index past the strip shows its last frame.
    int nFrame = std::min(GetShownFrame(), 3 + nFadeSteps);
    if (IsPlainStrip(nWidth, nHeight, nFadeSteps))
    {
        if (BeginCacheRender(hDC, static_cast<int>(nStripWidth), nHeight))
            RenderPlainStrip(hDC, nWidth, nHeight);
        // Copied whether or not the strip was rendered anew this time.
        CopyCacheToDest(hDC, nFrame * nWidth);
        return;
    }
    // Only the look shown is drawn: the hover, pressed and fade looks when they first show.
    DrawFrameStripOnDemand(hDC, 4 + nFadeSteps, nFrame, [this, nFadeSteps](int nShown, int w, int h) {
        RenderFrame(nShown, w, h, nFadeSteps);
    });
}

// ---- state -------------------------------------------------------------------------------------------

void CDuiButton::DoSetDisable(BOOL bIsDisable)
{
    if ((m_bIsDisable != FALSE) == (bIsDisable != FALSE))
        return;
    m_bIsDisable = bIsDisable;
    // Disabling shows the disabled look; enabling returns to normal even if the pointer is over
    // the button.
    m_enButtonState = bIsDisable ? enBSDisable : enBSNormal;
    // FALSE: the disabled look is already in the strip, only another frame is copied.
    Repaint(FALSE);
}

BOOL CDuiButton::ChangeFocus(BOOL bFocus)
{
    // A hidden or disabled button refuses the focus.
    if (!m_bIsVisible || m_bIsDisable)
        return FALSE;
    m_bIsFocus = bFocus;
    // The focus rectangle is part of the cached frames.
    Repaint(TRUE);
    return TRUE;
}

BOOL CDuiButton::OnMouseMove(UINT, CPoint point)
{
    if (m_bIsDisable || m_enButtonState == enBSDown)
        return FALSE;
    int nState = m_rc.PtInRect(point) ? enBSHover : enBSNormal;
    if (nState == m_enButtonState)
        return FALSE;
    m_enButtonState = nState;
    // A fade starts only from rest (0) or from full (m_nMaxIndex); in mid-fade the new state alone
    // makes OnTimerTick step the other way.
    if (m_bAnimate && (m_nIndex == 0 || m_nIndex == m_nMaxIndex))
    {
        // Entering from rest starts half-way; a fade under way only turns round.
        if (m_nIndex == 0)
            m_nIndex = std::max(m_nMaxIndex, 0) / 2;
        m_bRunTime = TRUE;
    }
    Repaint(FALSE);
    return TRUE;
}

BOOL CDuiButton::OnLButtonDown(UINT, CPoint point)
{
    if (m_bIsDisable || !m_rc.PtInRect(point))
        return FALSE;
    int nOld = m_enButtonState;
    m_enButtonState = enBSDown;
    if (m_bAnimate)
    {
        m_bRunTime = FALSE;
        // A press jumps to the full hover step and stops the fade, so the pressed look shows at
        // once.
        m_nIndex = std::max(m_nMaxIndex, 0);
    }
    // Gaining focus needs a render because the focus rectangle is part of the strip.
    BOOL bRender = !m_bIsFocus;
    m_bIsFocus = TRUE;
    BOOL bChanged = nOld != m_enButtonState;
    if (bChanged || bRender)
        Repaint(bRender);
    // The message goes last: its handler may remove this button.
    SendToParent(MSG_BUTTON_DOWN, 0, 0);
    // Reports whether the look changed, not whether the message was sent.
    return bChanged;
}

BOOL CDuiButton::OnLButtonUp(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    int nOld = m_enButtonState;
    BOOL bClick = FALSE;
    if (m_rc.PtInRect(point))
    {
        m_enButtonState = enBSHover;
        // A click needs the press to have begun on this button and the release inside it.
        bClick = nOld == enBSDown;
    }
    else
    {
        m_enButtonState = enBSNormal;
    }
    // No change of look sends nothing, so a release that was not preceded by a press here is
    // ignored.
    if (nOld == m_enButtonState)
        return FALSE;
    if (m_enButtonState == enBSNormal && m_bAnimate)
    {
        // Released outside: fade out from the full hover look.
        m_nIndex = std::max(m_nMaxIndex, 0);
        m_bRunTime = TRUE;
    }
    Repaint(FALSE);
    if (bClick)
        SendToParent(MSG_BUTTON_UP, 0, 0);
    return TRUE;
}

BOOL CDuiButton::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Space with no key flags sends the down and up pair as a click without changing the look.
    if (m_bIsFocus && nChar == VK_SPACE && nFlags == 0)
    {
        SendToParent(MSG_BUTTON_DOWN, 0, 0);
        SendToParent(MSG_BUTTON_UP, 0, 0);
        return TRUE;
    }
    return CControlBaseFont::OnKeyDown(nChar, nRepCnt, nFlags);
}

BOOL CDuiButton::OnTimerTick()
{
    if (!m_bRunTime)
        return FALSE;
    int nMax = std::max(m_nMaxIndex, 0);
    if (m_enButtonState == enBSNormal)
        m_nIndex = std::max(m_nIndex - 1, 0);
    else if (m_enButtonState == enBSHover)
        m_nIndex = std::min(m_nIndex + 1, nMax);
    // With "maxindex" 4, hover from step 2 goes to 3, then 4, and stops there.
    if (m_nIndex == 0 || m_nIndex == nMax)
        m_bRunTime = FALSE;
    Repaint(FALSE);
    return TRUE;
}
