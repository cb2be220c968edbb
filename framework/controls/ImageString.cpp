/*
 * Draws the title as pictures cut from one strip: the mask's length divides the strip into equal
 * frames, recomputed whenever the mask or the strip changes, and DrawControl lays the title's
 * characters side by side in the control's cache with the set alignment.
 */
#include "framework/controls/ImageString.h"

#include <algorithm>
#include <climits>
#include <cwchar>

namespace {

int ClampToInt(long long v)
{
    // Keeps long long positions inside the int range before they reach GDI+ rectangles.
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

}  // namespace

CImageString::CImageString(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    // A fresh control shows the digit zero. The title is set without a repaint: the parent may
    // still be building its lists.
    CString strZero;
    strZero.Format(L"%d", 0);
    DoSetTitle(strZero);
}

CImageString::~CImageString() = default;

BOOL CImageString::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

void CImageString::DeriveFrameSize()
{
    if (!m_pImage || m_strMask.IsEmpty())
        return;
    m_nImagePicCount = m_strMask.GetLength();
    // Integer division: a 100-pixel strip with the mask "0123456789" gives frames 10 wide, as tall
    // as the strip.
    m_sizeImage.cx = static_cast<int>(m_pImage->GetWidth()) / m_strMask.GetLength();
    m_sizeImage.cy = static_cast<int>(m_pImage->GetHeight());
}

HRESULT CImageString::SetMask(const CString& strMask, BOOL)
{
    if (strMask.IsEmpty())
        return E_FAIL;
    m_strMask = strMask;
    m_nImagePicCount = strMask.GetLength();
    // Without a strip yet the frame size stays as it is; the strip brings it.
    DeriveFrameSize();
    m_bUpdate = FALSE;
    RepaintViaParent(TRUE);
    return S_OK;
}

BOOL CImageString::SetImageFromFile(const CString& strFile)
{
    BOOL bLoaded = CControlBaseFont::SetImageFromFile(strFile);
    DeriveFrameSize();
    return bLoaded;
}

BOOL CImageString::SetImageFromResource(UINT nResourceID, const CString& strType)
{
    BOOL bLoaded = CControlBaseFont::SetImageFromResource(nResourceID, strType);
    DeriveFrameSize();
    return bLoaded;
}

HRESULT CImageString::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    if (strName == L"mask")
        return SetMask(strValue, bLoading);
    return E_FAIL;
}

void CImageString::DrawControl(HDC hDC, const CRect&)
{
    int nWidth = m_rc.Width();
    int nHeight = m_rc.Height();
    if (BeginCacheRender(hDC, nWidth, nHeight))
    {
        CopyBackgroundToCache(hDC);
        int fw = m_sizeImage.cx;
        int fh = m_sizeImage.cy;
        // A mask longer than the strip is wide leaves frames of width 0: nothing to draw.
        if (m_pImage && fw > 0 && fh > 0 && !m_strMask.IsEmpty())
        {
            Gdiplus::Graphics graphics(GetCacheDC());
            // The row width is long long so that a frame width times a long title cannot overflow;
            // example: frames 10 wide and the title "123" in a 50-pixel control give 30, so
            // centring starts at 10 and right alignment at 20.
            long long nRow = static_cast<long long>(fw) * m_strTitle.GetLength();
            long long x = 0;
            long long y = 0;
            if (m_uAlignment == DUI_ALIGN_CENTER)
                x = (nWidth - nRow) / 2;
            else if (m_uAlignment == DUI_ALIGN_RIGHT)
                x = nWidth - nRow;
            if (m_uVAlignment == DUI_VALIGN_MIDDLE)
                y = (nHeight - fh) / 2;
            else if (m_uVAlignment == DUI_VALIGN_BOTTOM)
                y = nHeight - fh;
            // x still advances past characters the mask lacks, which leaves their gap; the loop
            // stops at the first frame starting at or beyond the right edge, and frames lying
            // wholly left of zero are skipped.
            for (int i = 0; i < m_strTitle.GetLength() && x < nWidth; ++i, x += fw)
            {
                // Find returns the first position, so a character repeated in the mask always uses
                // its first frame.
                int j = m_strMask.Find(m_strTitle[i]);
                if (j < 0 || x + fw <= 0)
                    continue;
                Gdiplus::Rect rcDest(ClampToInt(x), ClampToInt(y), fw, fh);
                graphics.DrawImage(m_pImage.get(), rcDest, ClampToInt(static_cast<long long>(j) * fw), 0, fw, fh,
                                   Gdiplus::UnitPixel);
            }
        }
    }
    CopyCacheToDest(hDC);
}
