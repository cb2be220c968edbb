/*
 * Implements a text control that wraps, scrolls, cuts to one line with an ellipsis, or highlights
 * a marked substring of its title. Drawing runs through DrawControl: CalcTextHeight re-measures
 * only when title, font, wrap width or ellipsis mode changed, ComputeScrollOffset maps the scroll
 * bar position to a pixel offset, and Render paints into a cache that is rebuilt only when that
 * offset or the update flag changes. Measuring fills m_vecBlocks, which Render then walks, so
 * layout must precede rendering. The owned scroll bar (id 1) and area (id 2) are children whose
 * messages come back through OnMessage and RunAction.
 */
#include "framework/controls/DuiText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>

#include "framework/DrawingRoutines.h"
#include "framework/DuiFontInfo.h"
#include "framework/DuiSystem.h"
#include "framework/ValueGrammar.h"
#include "framework/controls/Area.h"
#include "framework/controls/DuiScrollVertical.h"
#include "platform/MemoryDC.h"

namespace {

// Gives 1 while loading and 0 otherwise, for the attributes that report the loading phase.
HRESULT LoadingResult(BOOL bLoading)
{
    return bLoading ? 1 : 0;
}

// Maps the framework's vertical alignment codes to a GDI+ line alignment; any other code, the top
// one included, falls back to Near.
Gdiplus::StringAlignment ToStringAlignment(UINT uAlign)
{
    switch (uAlign)
    {
    case kAlignMiddle:
        return Gdiplus::StringAlignmentCenter;
    case kAlignBottom:
        return Gdiplus::StringAlignmentFar;
    default:
        return Gdiplus::StringAlignmentNear;
    }
}

// Widens 64-bit layout values to GDI+ floats; callers compute in long long so that offsets and
// sizes cannot overflow int first.
Gdiplus::RectF RectOf(long long x, long long y, long long w, long long h)
{
    return Gdiplus::RectF(static_cast<Gdiplus::REAL>(x), static_cast<Gdiplus::REAL>(y), static_cast<Gdiplus::REAL>(w),
                          static_cast<Gdiplus::REAL>(h));
}

}  // namespace

// Remembers the face, size and style a font was fetched for, so GetDrawingFont can tell when the
// cached font is stale.
struct CDuiText::FontHolder
{
    CString strFace;
    int nSize;
    int nStyle;
    std::shared_ptr<const Gdiplus::Font> pFont;  // the framework's, shared with the other texts
};

// Fetches a new font only when any of face, size or style differs from the holder, so repeated
// draws reuse one lookup.
const Gdiplus::Font* CDuiText::GetDrawingFont()
{
    if (!m_pFont || m_pFont->strFace != m_strFont || m_pFont->nSize != m_nFontWidth || m_pFont->nStyle != m_fontStyle)
        m_pFont.reset(new FontHolder{m_strFont, m_nFontWidth, m_fontStyle,
                                     DuiSystem::Instance()->GetTextFonts().Font(m_strFont, m_nFontWidth, m_fontStyle)});
    return m_pFont->pFont.get();
}

CDuiText::CDuiText(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    Construct();
}

CDuiText::CDuiText(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, const CString& strTitle,
                   BOOL bIsVisible, BOOL bIsDisable, BOOL bRresponse)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable, bRresponse)
{
    Construct();
}

// Both constructors share this; the scroll bar and area get ids 1 and 2, which OnMessage and
// RunAction match on, and joining m_vecControl makes DrawChildren paint them.
void CDuiText::Construct()
{
    m_nImagePicCount = 1;
    m_pVScroll = new CDuiScrollVertical(m_hWnd, this, 1, CRect(0, 0, m_nScrollWidth, 0), TRUE);
    m_vecControl.push_back(m_pVScroll);
    m_pArea = new CArea(m_hWnd, this, 2, 0, 0, 0, 0, 100, 100, RGB(255, 255, 255), TRUE);
    m_vecControl.push_back(m_pArea);
}

CDuiText::~CDuiText() = default;

BOOL CDuiText::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

// ---- attributes --------------------------------------------------------------------------------------------

HRESULT CDuiText::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base class handles its attributes first; only names it rejects with E_FAIL reach the
    // checks below.
    HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;

    if (strName == L"img-scroll")
    {
        // An empty value or a scroll image the bar rejects leaves scrolling off and fails the
        // attribute.
        if (strValue.IsEmpty() || FAILED(m_pVScroll->SetAttribute(L"image", strValue, bLoading)))
            return E_FAIL;
        m_bEnableScroll = TRUE;
        return LoadingResult(bLoading);
    }
    if (strName == L"scroll-width")
    {
        m_nScrollWidth = ParseDecimalInt(strValue);
        return 1;
    }
    if (strName == L"crtext")
    {
        m_clrText = ParseColor(strValue, m_clrText);
        return 1;
    }
    // Each optional colour pairs the colour member with the flag that turns it on, so one loop
    // handles all three names.
    struct OptionalColour
    {
        const wchar_t* pszName;
        Gdiplus::ARGB CDuiText::*pColour;
        BOOL CDuiText::*pSet;
    };
    static const OptionalColour kOptional[] = {
        {L"crhover", &CDuiText::m_clrTextHover, &CDuiText::m_bEnableHover},
        {L"crshadow", &CDuiText::m_clrTextShadow, &CDuiText::m_bEnableShadow},
        {L"crback", &CDuiText::m_clrBack, &CDuiText::m_bBack},
    };
    for (const OptionalColour& colour : kOptional)
    {
        if (strName != colour.pszName)
            continue;
        // An empty value fails without touching the colour or its flag.
        if (strValue.IsEmpty())
            return E_FAIL;
        // The current colour is passed to ParseColor along with the text, and the enabling flag is
        // set only after parsing.
        this->*colour.pColour = ParseColor(strValue, this->*colour.pColour);
        this->*colour.pSet = TRUE;
        return LoadingResult(bLoading);
    }
    if (strName == L"crmark")
    {
        m_clrMark = ParseColor(strValue, m_clrMark);
        return 1;
    }
    if (strName == L"mask")
    {
        m_strMark = strValue;
        // String references in the mark are expanded at load, so Render searches the title for the
        // expanded text.
        ExpandStringRefs(m_strMark);
        return 1;
    }
    if (strName == L"bk-transparent")
    {
        m_nBkTransparent = ParseDecimalInt(strValue);
        return 1;
    }
    if (strName == L"ellipsis")
    {
        m_bEllipsis = ParseDecimalInt(strValue) != 0 ? TRUE : FALSE;
        return 1;
    }
    return E_FAIL;
}

// ---- page operations -----------------------------------------------------------------------------------------

void CDuiText::RepaintIfChanged(bool bChanged)
{
    if (bChanged)
        RepaintViaParent(TRUE);
}

// The change test runs before the assignments; a repaint is requested only if at least one of the
// four values really differs.
void CDuiText::SetMarkText(const CString& strTitle, const CString& strMark, Gdiplus::ARGB clrMark, int nStart)
{
    bool bChanged = strTitle != m_strTitle || strMark != m_strMark || clrMark != m_clrMark || nStart != m_nStart;
    m_strTitle = strTitle;
    m_strMark = strMark;
    m_clrMark = clrMark;
    m_nStart = nStart;
    RepaintIfChanged(bChanged);
}

// Keeps the title, replaces mark, colour and search start.
void CDuiText::SetMarkAndColor(const CString& strMark, Gdiplus::ARGB clrMark, int nStart)
{
    SetMarkText(m_strTitle, strMark, clrMark, nStart);
}

// Keeps the mark colour and start position, replaces title and mark.
void CDuiText::SetTitleAndMark(const CString& strTitle, const CString& strMark)
{
    SetMarkText(strTitle, strMark, m_clrMark, m_nStart);
}

void CDuiText::SetMark(const CString& strMark)
{
    SetMarkText(m_strTitle, strMark, m_clrMark, m_nStart);
}

// Normalises any non-zero value to TRUE so that comparison with the stored flag is exact.
void CDuiText::SetEllipsis(BOOL bEllipsis)
{
    const BOOL bNew = bEllipsis ? TRUE : FALSE;
    const bool bChanged = bNew != m_bEllipsis;
    m_bEllipsis = bNew;
    RepaintIfChanged(bChanged);
}

void CDuiText::SetFontByName(const CString& strFontName)
{
    DuiFontInfo info;
    // An unknown or empty font name leaves the current font untouched and draws nothing again.
    if (strFontName.IsEmpty() || !DuiSystem::Instance()->LookupFont(strFontName, info))
        return;
    m_strFont = info.strFont;
    m_nFontWidth = info.nFontSize;
    m_fontStyle = info.nFontStyle;
    RepaintViaParent(TRUE);
}

// ---- layout and measuring --------------------------------------------------------------------------------------

void CDuiText::SetRectOnly(const CRect& rc)
{
    m_rc = rc;
    // The bar is placed at the right edge only when scrolling was enabled by img-scroll.
    if (m_bEnableScroll)
        m_pVScroll->SetRect(CRect(rc.right - m_nScrollWidth, rc.top, rc.right, rc.bottom));
    m_pArea->SetRect(CRect(rc.left, rc.top, rc.right - m_nScrollWidth, rc.bottom));
}

int CDuiText::TextStart() const
{
    // Text begins 5 pixels right of the image, e.g. a 32-pixel image puts text at x = 37.
    return m_pImage ? m_sizeImage.cx + 5 : 0;
}

int CDuiText::WrapWidth() const
{
    // Measured in the width the text is drawn in; otherwise, with an image or another bar width,
    // the last lines could not be scrolled to.
    return m_rc.Width() - TextStart() - (m_bEnableScroll ? m_nScrollWidth : 0);
}

Gdiplus::StringFormat* CDuiText::MeasureFormat(Gdiplus::StringFormat& format)
{
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    return &format;
}

void CDuiText::SplitIntoBlocks(const Gdiplus::Font& font, int nWidth)
{
    // Text layout costs grow with the square of the length: a long title is laid out in pieces
    // that end at a line break or a space, and each piece starts a line of its own.
    CMemoryDC dc(nullptr);
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    Gdiplus::StringFormat format;
    MeasureFormat(format);
    const wchar_t* pszText = m_strTitle.GetString();
    const int nLength = m_strTitle.GetLength();
    long long nTop = 0;
    for (int nStart = 0; nStart < nLength;)
    {
        // Each block is at most kBlockLength characters; a block that does not reach the end looks
        // back for a newline or space to end on.
        int nEnd = std::min(nStart + kBlockLength, nLength);
        if (nEnd < nLength)
        {
            int nBreak = nEnd;
            // The search stops halfway into the block; with a block length of 1000, say, a break
            // is taken only in the last 500 characters, and without one the block is cut at full
            // length.
            while (nBreak > nStart + kBlockLength / 2 && pszText[nBreak - 1] != L'\n' && pszText[nBreak - 1] != L' ')
                --nBreak;
            if (nBreak > nStart + kBlockLength / 2)
                nEnd = nBreak;
        }
        Gdiplus::RectF bounds;
        // Measured with wrapping in the given width and zero height, so bounds.Height is the
        // wrapped height of this block.
        graphics.MeasureString(pszText + nStart, nEnd - nStart, &font,
                               Gdiplus::RectF(0.0f, 0.0f, static_cast<Gdiplus::REAL>(nWidth), 0.0f), &format, &bounds);
        int nHeight = static_cast<int>(std::ceil(bounds.Height));
        // Blocks are stacked: each nTop is the sum of the heights before it, clamped to INT_MAX,
        // while the running total stays 64-bit.
        m_vecBlocks.push_back({nStart, nEnd - nStart, static_cast<int>(std::min<long long>(nTop, INT_MAX)), nHeight});
        nTop += nHeight;
        nStart = nEnd;
    }
    m_nTextHeight = static_cast<int>(std::min<long long>(nTop, INT_MAX));
}

// No-wrap format used both for measuring the one-line title and for the candidates in CutToWidth.
Gdiplus::StringFormat* CDuiText::OneLineFormat(Gdiplus::StringFormat& format)
{
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsNoClip |
                          Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    return &format;
}

CString CDuiText::CutToWidth(Gdiplus::Graphics& graphics, const Gdiplus::Font& font, const CString& strText,
                             long long nWidth)
{
    Gdiplus::StringFormat format;
    OneLineFormat(format);
    // A candidate length fits when its prefix plus the ellipsis character is no wider than nWidth
    // after rounding up.
    auto fits = [&](int nLength) {
        CString strTry = strText.Left(nLength) + L"\x2026";
        Gdiplus::RectF bounds;
        graphics.MeasureString(strTry, strTry.GetLength(), &font, Gdiplus::PointF(0.0f, 0.0f), &format, &bounds);
        return static_cast<long long>(std::ceil(bounds.Width)) <= nWidth;
    };
    // The longest start that fits, found by halving: a path takes some ten measures, not hundreds.
    int nLow = 0;
    int nHigh = strText.GetLength();
    while (nLow < nHigh)
    {
        // Rounding the middle up keeps nLow moving; with 10 characters where 6 fit and 7 do not,
        // the tries are 5 (fits), 8 (no), 6 (fits), 7 (no), ending at 6. If nothing fits, only the
        // ellipsis is returned.
        const int nMid = (nLow + nHigh + 1) / 2;
        if (fits(nMid))
            nLow = nMid;
        else
            nHigh = nMid - 1;
    }
    // Never half of a surrogate pair.
    if (nLow > 0 && IS_HIGH_SURROGATE(strText[nLow - 1]))
        --nLow;
    return strText.Left(nLow) + L"\x2026";
}

void CDuiText::MeasureOneLine(const Gdiplus::Font& font, int nWidth)
{
    CMemoryDC dc(nullptr);
    Gdiplus::Graphics graphics(dc.GetSafeHdc());
    Gdiplus::StringFormat format;
    Gdiplus::RectF bounds;
    graphics.MeasureString(m_strTitle, m_strTitle.GetLength(), &font, Gdiplus::PointF(0.0f, 0.0f),
                           OneLineFormat(format), &bounds);
    // Height is one unwrapped line; the whole title becomes a single block at top 0.
    m_nTextHeight = static_cast<int>(std::ceil(bounds.Height));
    m_vecBlocks.push_back({0, m_strTitle.GetLength(), 0, m_nTextHeight});
    // The title is cut only if its full width exceeds the box; otherwise m_strOneLine is the title
    // itself, which Render compares against.
    m_bTitleCut = static_cast<int>(std::ceil(bounds.Width)) > nWidth ? TRUE : FALSE;
    m_strOneLine = m_bTitleCut ? CutToWidth(graphics, font, m_strTitle, nWidth) : m_strTitle;
}

void CDuiText::CalcTextHeight()
{
    int nWidth = WrapWidth();
    // Every input of the layout is compared with the snapshot taken at the last measure; equal
    // inputs skip all measuring.
    if (m_strTitle != m_strMeasuredTitle || m_strFont != m_strMeasuredFont || m_nFontWidth != m_nMeasuredSize ||
        m_fontStyle != m_nMeasuredStyle || nWidth != m_nMeasuredWidth || m_bEllipsis != m_bMeasuredEllipsis)
    {
        // Results are reset first, so a missing font or a zero width leaves height 0 and no
        // blocks.
        m_nTextHeight = 0;
        m_vecBlocks.clear();
        m_bTitleCut = FALSE;
        m_strOneLine.Empty();
        const Gdiplus::Font* pFont = GetDrawingFont();
        if (pFont && nWidth > 0)
        {
            // Ellipsis mode wins over length; only titles longer than kBlockLength are split,
            // shorter ones go through the shared measure cache.
            if (m_bEllipsis)
                MeasureOneLine(*pFont, nWidth);
            else if (m_strTitle.GetLength() > kBlockLength)
            {
                SplitIntoBlocks(*pFont, nWidth);
            }
            else
            {
                // The framework's text font cache is keyed by font, wrap mode, width and text; the
                // lambda supplies the wrapped bounds when measuring is needed.
                Gdiplus::Size size = DuiSystem::Instance()->GetTextFonts().Measure(
                    m_strFont, m_nFontWidth, m_fontStyle, TextFontCache::kTextWrapped, nWidth, m_strTitle, [&] {
                        Gdiplus::StringFormat format;
                        Gdiplus::Size measured;
                        return GetTextBoundsInWidth(measured, *pFont, MeasureFormat(format), nWidth, m_strTitle);
                    });
                m_nTextHeight = std::max(size.Height, 0);
                m_vecBlocks.push_back({0, m_strTitle.GetLength(), 0, m_nTextHeight});
            }
        }
        // The snapshot is stored even when nothing could be measured, so the same inputs are not
        // retried on every draw.
        m_strMeasuredTitle = m_strTitle;
        m_strMeasuredFont = m_strFont;
        m_nMeasuredSize = m_nFontWidth;
        m_nMeasuredStyle = m_fontStyle;
        m_nMeasuredWidth = nWidth;
        m_bMeasuredEllipsis = m_bEllipsis;
    }
    // The bar shows only when the text is taller than the control; the range is reset only when
    // the height changed, which keeps the bar's state otherwise.
    m_pVScroll->DoSetVisible(m_rc.Height() < m_nTextHeight);
    if (m_pVScroll->GetScrollMaxRange() != m_nTextHeight)
        m_pVScroll->SetScrollMaxRange(m_nTextHeight);
}

int CDuiText::ComputeScrollOffset() const
{
    int nHeight = m_rc.Height();
    int nMax = m_pVScroll->GetScrollMaxRange();
    // No offset when everything fits or the bar has no range.
    if (nHeight >= m_nTextHeight || nMax <= 0)
        return 0;
    // 64 bits: a long text times a far position overflows 32; a stale position is held in range.
    long long nSpan = static_cast<long long>(m_nTextHeight) - nHeight;
    // The position is scaled to the hidden span: text 1000 high in a 200 box gives a span of 800,
    // and position 50 of 100 gives offset 400.
    long long nOffset = nSpan * m_pVScroll->GetScrollCurrentPos() / nMax;
    return static_cast<int>(std::max<long long>(0, std::min(nOffset, nSpan)));
}

// ---- drawing -----------------------------------------------------------------------------------------------------

void CDuiText::DrawControl(HDC hDC, const CRect&)
{
    // Nothing is measured or drawn while hidden or with an empty rectangle.
    if (!m_bSubShow)
        return;
    int nWidth = m_rc.Width();
    int nHeight = m_rc.Height();
    if (nWidth <= 0 || nHeight <= 0)
        return;
    CalcTextHeight();
    m_nScrollOffset = ComputeScrollOffset();
    // The cache holds the window of the text that is shown; another offset needs another picture.
    if (m_nScrollOffset != m_nRenderedOffset)
        m_bUpdate = FALSE;
    // Render runs only when BeginCacheRender asks for a new picture; the rendered offset is
    // recorded so the next draw can tell if it moved.
    if (BeginCacheRender(hDC, nWidth, nHeight))
    {
        Render(hDC, nWidth, nHeight, m_nScrollOffset);
        m_nRenderedOffset = m_nScrollOffset;
    }
    CopyCacheToDest(hDC);
}

void CDuiText::Render(HDC hDC, int nWidth, int nHeight, int nOffset)
{
    HDC hdcCache = GetCacheDC();
    RECT rcAll = {0, 0, nWidth, nHeight};
    // A set back colour fills the cache outright; otherwise the background comes from what is
    // already drawn at this place on the destination.
    if (m_bBack)
    {
        Gdiplus::Graphics graphics(hdcCache);
        Gdiplus::SolidBrush brush{Gdiplus::Color(m_clrBack)};
        graphics.FillRectangle(&brush, 0, 0, nWidth, nHeight);
    }
    else
    {
        // Without transparency the blend over white is the picture itself: a plain copy.
        if (m_nBkTransparent == 0)
        {
            ::BitBlt(hdcCache, 0, 0, nWidth, nHeight, hDC, m_rc.left, m_rc.top, SRCCOPY);
        }
        else
        {
            ::FillRect(hdcCache, &rcAll, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
            // The area under the control is blended over white with the same transparency at both
            // ends of the gradient.
            AlphaBlendGradient(hdcCache, hDC, rcAll, POINT{m_rc.left, m_rc.top}, m_nBkTransparent, m_nBkTransparent);
        }
    }

    Gdiplus::Graphics graphics(hdcCache);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    int x = 0;
    if (m_pImage)
    {
        // The image is centred vertically in the control and moves with the scroll offset like the
        // text.
        graphics.DrawImage(m_pImage.get(), Gdiplus::Rect(0, (nHeight - m_sizeImage.cy) / 2 - nOffset, m_sizeImage.cx, m_sizeImage.cy),
                           0, 0, m_sizeImage.cx, m_sizeImage.cy, Gdiplus::UnitPixel);
        x = TextStart();
    }
    const Gdiplus::Font* pFont = GetDrawingFont();
    if (!pFont || m_strTitle.IsEmpty())
        return;
    Gdiplus::StringFormat format;
    format.SetAlignment(static_cast<Gdiplus::StringAlignment>(ConvertHAlign(m_uAlignment)));
    format.SetLineAlignment(ToStringAlignment(ConvertVAlign(m_uVAlignment)));
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoClip | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);

    int nMark = -1;
    // The mark is searched only from a start inside the title; a found mark switches to the
    // one-line marked drawing.
    if (!m_strMark.IsEmpty() && m_nStart >= 0 && m_nStart <= m_strTitle.GetLength())
        nMark = m_strTitle.Find(m_strMark, m_nStart);
    if (nMark >= 0)
    {
        DrawMarkedTitle(graphics, *pFont, nMark, x, -nOffset);
        return;
    }
    // The text box excludes the image and, when scrolling is on, the bar width; a box of zero or
    // less draws no text.
    long long nBoxWidth = static_cast<long long>(nWidth) - x - (m_bEnableScroll ? m_nScrollWidth : 0);
    if (nBoxWidth <= 0)
        return;
    // State 1 is hover, set by OnMouseMove; the hover colour is used only when crhover enabled it.
    Gdiplus::ARGB clr = (m_enButtonState == 1 && m_bEnableHover) ? m_clrTextHover : m_clrText;
    Gdiplus::SolidBrush brush{Gdiplus::Color(clr)};
    Gdiplus::SolidBrush shadow{Gdiplus::Color(m_clrTextShadow)};
    if (m_bEllipsis)
    {
        // One line, already cut to the box: nothing of it goes below the line or past the box.
        m_bTitleCut = m_strOneLine != m_strTitle ? TRUE : FALSE;
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsNoClip |
                              Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        // The box is at least as tall as the control so the vertical alignment places the single
        // line within the control.
        const long long nBoxHeight = std::max(m_nTextHeight, nHeight);
        if (m_bEnableShadow)
            graphics.DrawString(m_strOneLine, m_strOneLine.GetLength(), pFont,
                                RectOf(x + 1, 1 - nOffset, nBoxWidth, nBoxHeight), &format, &shadow);
        graphics.DrawString(m_strOneLine, m_strOneLine.GetLength(), pFont, RectOf(x, -nOffset, nBoxWidth, nBoxHeight),
                            &format, &brush);
        return;
    }
    for (const TextBlock& block : m_vecBlocks)
    {
        // Only the blocks that reach into the shown window are laid out and drawn.
        long long nTop = static_cast<long long>(block.nTop) - nOffset;
        // A single block gets the full control height so vertical alignment applies; stacked
        // blocks each keep their measured height and so always start at their own top.
        long long nBoxHeight = m_vecBlocks.size() == 1 ? std::max(m_nTextHeight, nHeight) : block.nHeight;
        // Blocks wholly below the control or wholly above it are skipped; the +1 keeps a block
        // whose shadow still shows.
        if (nTop >= nHeight || nTop + nBoxHeight + 1 < 0)
            continue;
        const wchar_t* pszBlock = m_strTitle.GetString() + block.nStart;
        // The shadow is drawn first, one pixel right and down, so the text covers it.
        if (m_bEnableShadow)
            graphics.DrawString(pszBlock, block.nLength, pFont, RectOf(x + 1, nTop + 1, nBoxWidth, nBoxHeight),
                                &format, &shadow);
        graphics.DrawString(pszBlock, block.nLength, pFont, RectOf(x, nTop, nBoxWidth, nBoxHeight), &format,
                            &brush);
    }
}

void CDuiText::DrawMarkedTitle(Gdiplus::Graphics& graphics, const Gdiplus::Font& font, int nMark, int x, int y)
{
    // One line whatever the width: the pieces are laid end to end from a point, never wrapped.
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsNoClip |
                          Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    // The mark is the text found at nMark; strBefore and strAfter are what surrounds it in the
    // title.
    CString strBefore = m_strTitle.Left(nMark);
    CString strAfter = m_strTitle.Mid(nMark + m_strMark.GetLength());
    auto widthOf = [&](const CString& strPiece) -> long long {
        if (strPiece.GetLength() <= kBlockLength)
        {
            Gdiplus::Size size;
            return GetTextBounds(size, font, &format, strPiece).Width;
        }
        // Glyph outlines of a very long piece take seconds; its laid-out width does as well here.
        Gdiplus::RectF bounds;
        graphics.MeasureString(strPiece, strPiece.GetLength(), &font, Gdiplus::PointF(0.0f, 0.0f), &format, &bounds);
        return static_cast<long long>(std::ceil(bounds.Width));
    };
    // Widths decide where each piece starts; the mark sits 2 pixels after strBefore and strAfter 2
    // more after the mark.
    long long nBefore = widthOf(strBefore);
    long long nMarkWidth = widthOf(m_strMark);
    if (m_bEllipsis)
    {
        // The piece before the mark gives way, so that the mark (a size, a failure) stays in sight.
        const long long nAfter = strAfter.IsEmpty() ? 0 : widthOf(strAfter);
        // Room for the first piece is the control width minus x, the mark, the tail and the 4 gap
        // pixels; e.g. 300 − 0 − 60 − 40 − 4 = 196.
        const long long nRoom = static_cast<long long>(m_rc.Width()) - x - nMarkWidth - nAfter - 4;
        m_bTitleCut = nBefore > nRoom ? TRUE : FALSE;
        if (m_bTitleCut)
        {
            // The cut text is re-measured because its width with the ellipsis differs from the
            // room it was fitted to.
            strBefore = CutToWidth(graphics, font, strBefore, nRoom);
            nBefore = widthOf(strBefore);
        }
    }

    struct Piece
    {
        const CString* pText;
        long long x;
        Gdiplus::ARGB clr;
    };
    const Piece pieces[] = {
        {&strBefore, x, m_clrText},
        {&m_strMark, x + nBefore + 2, m_clrMark},
        {&strAfter, x + nBefore + nMarkWidth + 4, m_clrText},
    };
    for (const Piece& piece : pieces)
    {
        // Empty pieces and pieces starting at or past the right edge are not drawn.
        if (piece.pText->IsEmpty() || piece.x >= m_rc.Width())
            continue;
        Gdiplus::PointF origin(static_cast<Gdiplus::REAL>(piece.x), static_cast<Gdiplus::REAL>(y));
        if (m_bEnableShadow)
        {
            Gdiplus::SolidBrush shadow{Gdiplus::Color(m_clrTextShadow)};
            Gdiplus::PointF shadowOrigin(origin.X + 1.0f, origin.Y + 1.0f);
            graphics.DrawString(*piece.pText, piece.pText->GetLength(), &font, shadowOrigin, &format, &shadow);
        }
        Gdiplus::SolidBrush brush{Gdiplus::Color(piece.clr)};
        graphics.DrawString(*piece.pText, piece.pText->GetLength(), &font, origin, &format, &brush);
    }
}

// ---- input and messages ----------------------------------------------------------------------------------------

BOOL CDuiText::OnMouseMove(UINT, CPoint point)
{
    // While pressed (state 2) moves change nothing; disabled controls ignore the mouse.
    if (m_bIsDisable || m_enButtonState == 2)
        return FALSE;
    // The state is 1 inside the rectangle, 0 outside; nothing happens when it stays the same.
    int nState = m_rc.PtInRect(point) ? 1 : 0;
    if (nState == m_enButtonState)
        return FALSE;
    m_enButtonState = nState;
    // Only a hover colour makes the state visible in the picture.
    RepaintViaParent(m_bEnableHover);
    return TRUE;
}

BOOL CDuiText::OnLButtonDown(UINT, CPoint point)
{
    // A press counts only inside the rectangle and not while already pressed.
    if (m_bIsDisable || !m_rc.PtInRect(point) || m_enButtonState == 2)
        return FALSE;
    m_enButtonState = 2;
    RepaintViaParent(m_bEnableHover);
    return TRUE;
}

BOOL CDuiText::OnLButtonUp(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    // Release returns to hover or normal by where the pointer is, even if the press began
    // elsewhere.
    int nState = m_rc.PtInRect(point) ? 1 : 0;
    if (nState == m_enButtonState)
        return FALSE;
    m_enButtonState = nState;
    RepaintViaParent(m_bEnableHover);
    return TRUE;
}

BOOL CDuiText::OnScroll(BOOL, UINT nFlags, CPoint)
{
    // With no visible bar the wheel is left to others; when the bar is visible the event is
    // consumed even if it could not move.
    if (!m_pVScroll->GetVisible())
        return FALSE;
    // A flag of 1 scrolls one row one way, any other value one row the other; a repaint follows
    // only an actual move.
    if (m_pVScroll->ScrollRows(nFlags == 1 ? 1 : -1))
        RepaintViaParent(TRUE);
    return TRUE;
}

LRESULT CDuiText::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Only messages from the own scroll bar and area are acted on; the result is always 0.
    if (uID == m_pVScroll->GetID() || uID == m_pArea->GetID())
        RunAction(uID, uMsg, wParam, lParam);
    return 0;
}

BOOL CDuiText::DrawChildren(HDC hDC, const CRect& rcUpdate)
{
    for (CControlBase* pControl : m_vecControl)
    {
        // The area is wholly transparent unless changed: it would only copy the text into its cache
        // and back.
        if (!pControl->GetVisible() ||
            (pControl == m_pArea && m_pArea->GetBeginTransparent() >= 100 && m_pArea->GetEndTransparent() >= 100))
            continue;
        pControl->Draw(hDC, rcUpdate);
    }
    return TRUE;
}

int CDuiText::OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl)
{
    // The updating child's flag is cleared so it is redrawn, then the parent is told this control
    // changed.
    if (bUpdate && pControl)
        pControl->SetUpdate(FALSE);
    if (m_bIsVisible && m_pParent)
        m_pParent->OnControlUpdate(rcUpdate, FALSE, this);
    return 0;
}

LRESULT CDuiText::RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // A scroll change from the bar (id 1) repaints, so DrawControl recomputes the offset, before
    // the base class handles the action.
    if (uID == 1 && uMsg == MSG_SCROLL_CHANGE)
        RepaintViaParent(TRUE);
    return CControlBaseFont::RunAction(uID, uMsg, wParam, lParam);
}
