#include "framework/controls/Circle.h"

#include <climits>
#include <cwchar>

#include "framework/ValueGrammar.h"

CCircle::CCircle(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}

CCircle::CCircle(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, Gdiplus::ARGB clr,
                 BOOL bIsVisible)
    : CControlBase(hWnd, pParent, uControlID, rc, bIsVisible), m_clr(clr)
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
    RepaintViaParent(TRUE);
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
        Gdiplus::Graphics graphics(GetCacheDC());
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        Gdiplus::SolidBrush brush{Gdiplus::Color(m_clr)};
        graphics.FillEllipse(&brush, 0, 0, m_rc.Width(), m_rc.Height());
    }
    if (IsCacheValid())
        ::BitBlt(hDC, m_rc.left, m_rc.top, w, h, GetCacheDC(), 0, 0, SRCCOPY);
}
