/*
 * Shows an image cut into a horizontal strip of equal frames and steps through them on the
 * animation tick. Attributes set the frame count, the frame shown, how many ticks each frame lasts
 * and whether it runs; SetMaxIndex derives the frame size from the loaded image. DrawControl
 * renders every frame side by side into one cache, the control's width times the frame count, and
 * each paint copies only the current frame's slice out. A tick or a run change therefore repaints
 * without marking the cache stale; only a new frame count does.
 */
#include "framework/controls/DuiAnimateImage.h"

#include <climits>
#include <cwchar>

#include "framework/DrawingRoutines.h"
#include "framework/ValueGrammar.h"

namespace {

// Result for an attribute that changed the look: 1 while the layout is loading, 0 for a change
// made afterwards.
HRESULT LoadingResult(BOOL bLoading)
{
    return bLoading ? 1 : 0;
}

}  // namespace

CDuiAnimateImage::CDuiAnimateImage(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    Construct();
}

CDuiAnimateImage::CDuiAnimateImage(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc,
                                   const CString& strTitle, BOOL bIsVisible, BOOL bIsDisable, BOOL bRresponse)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, strTitle, bIsVisible, bIsDisable, bRresponse)
{
    Construct();
}

void CDuiAnimateImage::Construct()
{
    // An image loaded before "maxindex" is cut into ten frames.
    m_nImagePicCount = 10;
}

CDuiAnimateImage::~CDuiAnimateImage() = default;

BOOL CDuiAnimateImage::IsClass(LPCWSTR lpszName) const
{
    // A null name never matches.
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

HRESULT CDuiAnimateImage::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base class takes its own attributes first; only its E_FAIL ("not mine") falls through to
    // the names below.
    HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    if (strName == L"index")
    {
        // Stored unchecked: GetShownFrame and OnTimerTick cope with a value outside the frames.
        m_nIndex = ParseDecimalInt(strValue);
        return 1;
    }
    if (strName == L"maxindex")
    {
        hr = SetMaxIndex(strValue);
        // A refused count passes E_FAIL up unchanged.
        return SUCCEEDED(hr) ? LoadingResult(bLoading) : hr;
    }
    if (strName == L"timer-count")
    {
        m_nTimerCount = ParseDecimalInt(strValue);
        return 1;
    }
    if (strName == L"run")
    {
        hr = SetRunAttribute(strValue);
        return SUCCEEDED(hr) ? LoadingResult(bLoading) : hr;
    }
    return E_FAIL;
}

HRESULT CDuiAnimateImage::SetMaxIndex(const CString& strMaxIndex)
{
    if (strMaxIndex.IsEmpty() || !m_pImage)
        return E_FAIL;
    int nMaxIndex = ParseDecimalInt(strMaxIndex);
    if (nMaxIndex < 1)
        return E_FAIL;
    m_nMaxIndex = nMaxIndex;
    m_nImagePicCount = nMaxIndex;
    // Integer division drops the remainder: a 405-pixel image with "maxindex" 8 gives 50-pixel
    // frames, and the last 5 columns are never shown.
    m_sizeImage = CSize(static_cast<int>(m_pImage->GetWidth() / static_cast<UINT>(nMaxIndex)),
                        static_cast<int>(m_pImage->GetHeight()));
    // Marks the cache stale so it is rebuilt with the new frame count and frame size.
    m_bUpdate = FALSE;
    RepaintViaParent(TRUE);
    return 0;
}

HRESULT CDuiAnimateImage::SetRunAttribute(const CString& strRun)
{
    if (strRun.IsEmpty())
        return E_FAIL;
    if (m_bIsDisable)
        return 0;
    // Exact, case-sensitive match: "True" or "1" stop the animation.
    BOOL bRun = strRun == L"true";
    BOOL bChanged = bRun != m_bRunTime;
    m_bRunTime = bRun;
    if (m_bIsVisible && bChanged)
        RepaintViaParent(FALSE);
    return 0;
}

BOOL CDuiAnimateImage::SetRun(BOOL bRun, int nIndex)
{
    if (m_bIsDisable)
        return FALSE;
    bRun = bRun ? TRUE : FALSE;
    BOOL bChanged = bRun != m_bRunTime;
    m_bRunTime = bRun;
    // The default -1 keeps the current frame; an out-of-range index is ignored but the run state
    // still changes.
    if (nIndex >= 0 && nIndex < m_nMaxIndex && nIndex != m_nIndex)
    {
        m_nIndex = nIndex;
        bChanged = TRUE;
    }
    if (m_bIsVisible && bChanged)
        RepaintViaParent(FALSE);
    return m_bRunTime;
}

BOOL CDuiAnimateImage::OnTimerTick()
{
    if (!m_bRunTime || !m_bIsVisible)
        return FALSE;
    // With "timer-count" 5, ticks 1 to 4 return FALSE and the fifth advances the frame; a count of
    // 1 or less advances on every tick.
    if (++m_nCount < m_nTimerCount)
        return FALSE;
    m_nCount = 0;
    ++m_nIndex;
    // Also pulls a negative "index" from the attributes back to frame 0.
    if (m_nIndex >= m_nMaxIndex || m_nIndex < 0)
        m_nIndex = 0;
    // Every frame is in the cache already: only the copy changes.
    RepaintViaParent(FALSE);
    return TRUE;
}

int CDuiAnimateImage::GetShownFrame() const
{
    // An "index" outside the frames has no picture in the cache.
    return (m_nIndex >= 0 && m_nIndex < m_nMaxIndex) ? m_nIndex : 0;
}

void CDuiAnimateImage::DrawControl(HDC hDC, const CRect&)
{
    if (!m_bSubShow)
        return;
    const int nWidth = m_rc.Width();
    const int nHeight = m_rc.Height();
    // Computed in 64 bits so a wide control with many frames cannot overflow; 300 pixels by 10
    // frames is a 3000-pixel cache.
    const long long nCacheWidth = static_cast<long long>(nWidth) * m_nMaxIndex;
    if (nWidth <= 0 || nHeight <= 0 || m_nMaxIndex < 1 || nCacheWidth > INT_MAX)
        return;
    // Frames are drawn only when the cache begins a render; otherwise the copy below reuses what
    // the cache already holds.
    if (BeginCacheRender(hDC, static_cast<int>(nCacheWidth), nHeight))
    {
        Gdiplus::Graphics graphics(GetCacheDC());
        for (int e = 0; e < m_nMaxIndex; ++e)
        {
            int xFrame = e * nWidth;
            // Each frame starts from the background at its own offset, so transparent image pixels
            // show what lies behind the control.
            CopyBackgroundToCache(hDC, xFrame);
            if (!m_pImage || m_sizeImage.cx <= 0)
                continue;
            Gdiplus::Point offset;
            CalcAlignOffset(offset, nWidth, nHeight, m_sizeImage.cx, m_sizeImage.cy, ConvertHAlign(m_uAlignment),
                            ConvertVAlign(m_uVAlignment));
            // The source x is frame e times the frame width: frame 3 of 50-pixel frames starts at
            // x 150.
            graphics.DrawImage(m_pImage.get(),
                               Gdiplus::Rect(xFrame + offset.X, offset.Y, m_sizeImage.cx, m_sizeImage.cy),
                               static_cast<int>(static_cast<long long>(e) * m_sizeImage.cx), 0, m_sizeImage.cx,
                               m_sizeImage.cy, Gdiplus::UnitPixel);
        }
    }
    // Frame 3 of a 40-pixel-wide control is copied from x 120 of the cache.
    CopyCacheToDest(hDC, GetShownFrame() * nWidth);
}
