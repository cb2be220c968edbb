#include "framework/controls/Circle.h"

#include <climits>
#include <cwchar>

#include "framework/ValueGrammar.h"
#include "platform/Bitmap.h"
#include "platform/MemoryDC.h"

namespace {

// Samples per pixel along each axis: at most four, fewer for a large circle so that the drawing
// stays within a few million samples.
int SamplesPerPixel(int nWidth, int nHeight)
{
    long long nArea = static_cast<long long>(nWidth) * nHeight;
    int n = 4;
    while (n > 1 && nArea * n * n > 4000000)
        --n;
    return n;
}

}  // namespace

CCircle::CCircle(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}

CCircle::CCircle(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, Gdiplus::ARGB clr,
                 BOOL bIsVisible)
    : CControlBase(hWnd, pParent, uControlID, rc, bIsVisible),
      m_clr(clr)
{
}

CCircle::~CCircle() = default;

BOOL CCircle::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

HRESULT CCircle::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CControlBase::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    if (strName == L"color")
    {
        m_clr = ParseColor(strValue, m_clr);
        return 1;
    }
    return E_FAIL;
}

void CCircle::SetColor(Gdiplus::ARGB clr)
{
    m_clr = clr;
    m_bUpdate = FALSE;
    if (m_bIsVisible && m_pParent)
        m_pParent->OnControlUpdate(PictureRect(), TRUE, this);
}

void CCircle::DoSetVisible(BOOL bIsVisible)
{
    const bool bChanged = (m_bIsVisible != FALSE) != (bIsVisible != FALSE);
    CControlBase::DoSetVisible(bIsVisible);
    if (bChanged && m_pParent && !m_rc.IsRectEmpty())
        m_pParent->OnControlUpdate(PictureRect(), TRUE, this);
}

void CCircle::DrawControl(HDC hDC, const CRect&)
{
    // The ellipse spans 0 .. width and 0 .. height: one pixel more than the rectangle each way.
    const long long nWidth = static_cast<long long>(m_rc.Width()) + 1;
    const long long nHeight = static_cast<long long>(m_rc.Height()) + 1;
    if (m_rc.Width() <= 0 || m_rc.Height() <= 0 || nWidth > INT_MAX || nHeight > INT_MAX)
        return;
    const int w = static_cast<int>(nWidth);
    const int h = static_cast<int>(nHeight);
    if (BeginCacheRender(hDC, w, h))
    {
        ::BitBlt(GetCacheDC(), 0, 0, w, h, hDC, m_rc.left, m_rc.top, SRCCOPY);
        RenderEllipse(w, h);
    }
    if (IsCacheValid())
        ::BitBlt(hDC, m_rc.left, m_rc.top, w, h, GetCacheDC(), 0, 0, SRCCOPY);
}

void CCircle::RenderEllipse(int w, int h)
{
    // Smoothing differs between GDI+ builds (some leave every edge pixel all or nothing): the
    // ellipse is drawn at a multiple of its size and averaged down, so that each edge pixel gets
    // the share of it that the ellipse covers.
    const int n = SamplesPerPixel(w, h);
    Gdiplus::Bitmap samples(w * n, h * n, PixelFormat32bppARGB);
    if (samples.GetLastStatus() != Gdiplus::Ok)
        return;
    {
        Gdiplus::Graphics graphics(&samples);
        graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        Gdiplus::SolidBrush brush{Gdiplus::Color(255, 255, 255, 255)};
        // Pixel x covers x - 0.5 .. x + 0.5: the ellipse from 0 to the width reaches into the
        // edge pixels by half.
        graphics.FillEllipse(&brush, Gdiplus::RectF(0.5f * n, 0.5f * n, static_cast<Gdiplus::REAL>(m_rc.Width()) * n,
                                                    static_cast<Gdiplus::REAL>(m_rc.Height()) * n));
    }
    Gdiplus::BitmapData data;
    Gdiplus::Rect rcAll(0, 0, w * n, h * n);
    if (samples.LockBits(&rcAll, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
        return;

    CBitmap coverage;
    void* pBits = nullptr;
    CMemoryDC dcCoverage;
    if (coverage.CreateDIBSection32(w, h, &pBits) && dcCoverage.CreateCompatibleDC(nullptr))
    {
        dcCoverage.SelectObject(coverage);
        const Gdiplus::Color colour(m_clr);
        auto* pOut = static_cast<DWORD*>(pBits);
        for (int y = 0; y < h; ++y)
        {
            for (int x = 0; x < w; ++x)
            {
                unsigned nSum = 0;
                for (int sy = 0; sy < n; ++sy)
                {
                    const auto* pRow = reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(data.Scan0) +
                                                                      static_cast<size_t>(y * n + sy) * data.Stride);
                    for (int sx = 0; sx < n; ++sx)
                        nSum += pRow[x * n + sx] >> 24;
                }
                unsigned a = nSum * colour.GetA() / (255u * n * n);
                pOut[static_cast<size_t>(y) * w + x] = (a << 24) | ((colour.GetR() * a / 255) << 16) |
                                                       ((colour.GetG() * a / 255) << 8) | (colour.GetB() * a / 255);
            }
        }
        BLENDFUNCTION bf = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::AlphaBlend(GetCacheDC(), 0, 0, w, h, dcCoverage, 0, 0, w, h, bf);
    }
    samples.UnlockBits(&data);
}
