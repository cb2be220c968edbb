/*
 * Fills the control with one ARGB colour. The fill is drawn into the control's cache over a copy
 * of the background only when the cache needs it, and the cache is copied to the destination on
 * every paint.
 */
#include "framework/controls/Rectangle.h"

#include <cwchar>

#include "framework/ValueGrammar.h"

CRectangle::CRectangle(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}

CRectangle::CRectangle(HWND hWnd, CDuiObject* pParent, UINT uControlID, int nLeft, int nTop, int nRight,
                       int nBottom, Gdiplus::ARGB clr, BOOL bIsVisible)
    : CControlBase(hWnd, pParent, uControlID, CRect(nLeft, nTop, nRight, nBottom), bIsVisible, FALSE, FALSE),
      m_clr(clr)
{
}

CRectangle::~CRectangle() = default;

BOOL CRectangle::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

HRESULT CRectangle::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CControlBase::SetAttribute(strName, strValue, bLoading);
    // Only names for which the base returns E_FAIL are tried here; every other result from the
    // base is passed straight through.
    if (hr != E_FAIL)
        return hr;
    if (strName == L"color")
    {
        // A value containing a comma goes to ParseColor, with the current colour as its default;
        // any other value is read by ParseHexColor.
        m_clr = strValue.Find(L',') >= 0 ? ParseColor(strValue, m_clr) : ParseHexColor(strValue);
        return 1;
    }
    return E_FAIL;
}

void CRectangle::DrawControl(HDC hDC, const CRect&)
{
    int nWidth = m_rc.Width();
    int nHeight = m_rc.Height();
    // The background copy and the fill are repeated only when BeginCacheRender asks for a new
    // render; otherwise the cached fill is reused as it is.
    if (BeginCacheRender(hDC, nWidth, nHeight))
    {
        CopyBackgroundToCache(hDC);
        Gdiplus::Graphics graphics(GetCacheDC());
        Gdiplus::SolidBrush brush{Gdiplus::Color(m_clr)};
        graphics.FillRectangle(&brush, 0, 0, nWidth, nHeight);
    }
    CopyCacheToDest(hDC);
}
