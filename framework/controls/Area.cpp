/*
 * Draws a solid colour whose opacity changes row by row over whatever lies beneath, through a
 * cache. When BeginCacheRender asks for a new render, the background is copied into the cache. A
 * scratch bitmap of the control's size is then filled with the colour and blended onto the cache
 * with the begin and end transparency. Every pass copies the cache to the target DC. The
 * attributes set the colour and the two percentages.
 */
#include "framework/controls/Area.h"

#include <cwchar>

#include "framework/DrawingRoutines.h"
#include "platform/Bitmap.h"
#include "platform/MemoryDC.h"

CArea::CArea(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}

CArea::CArea(HWND hWnd, CDuiObject* pParent, UINT uControlID, int nLeft, int nTop, int nRight, int nBottom,
             int nBeginTransparent, int nEndTransparent, COLORREF clr, BOOL bIsVisible)
    : CControlBase(hWnd, pParent, uControlID, CRect(nLeft, nTop, nRight, nBottom), bIsVisible, FALSE, FALSE),
      m_nBeginTransparent(nBeginTransparent),
      m_nEndTransparent(nEndTransparent),
      m_clr(clr)
{
}

CArea::~CArea() = default;

BOOL CArea::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

HRESULT CArea::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CControlBase::SetAttribute(strName, strValue, bLoading);
    // Names the base class knows are handled there; only E_FAIL means it did not recognise the
    // name.
    if (hr != E_FAIL)
        return hr;
    if (strName == L"color")
    {
        // Six hex digits only: the comma form is not read here.
        m_clr = ParseHexColorRef(strValue);
        return 1;
    }
    if (strName == L"begin-transparent")
    {
        m_nBeginTransparent = ParseDecimalInt(strValue);
        return 1;
    }
    if (strName == L"end-transparent")
    {
        m_nEndTransparent = ParseDecimalInt(strValue);
        return 1;
    }
    return E_FAIL;
}

void CArea::DrawControl(HDC hDC, const CRect&)
{
    int nWidth = m_rc.Width();
    int nHeight = m_rc.Height();
    if (BeginCacheRender(hDC, nWidth, nHeight))
    {
        CopyBackgroundToCache(hDC);
        // The scratch DC lets go of its bitmap before the bitmap is deleted (declaration order).
        CBitmap scratchBitmap;
        CMemoryDC scratchDC;
        // If either creation fails, the cache keeps only the copied background, and that is what
        // gets shown.
        if (scratchDC.CreateCompatibleDC(hDC) && scratchBitmap.CreateCompatibleBitmap(hDC, nWidth, nHeight))
        {
            scratchDC.SelectObject(scratchBitmap);
            RECT rcFill = {0, 0, nWidth, nHeight};
            ::SetDCBrushColor(scratchDC, m_clr);
            ::FillRect(scratchDC, &rcFill, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
            AlphaBlendGradient(GetCacheDC(), scratchDC, rcFill, POINT{0, 0}, m_nBeginTransparent,
                               m_nEndTransparent);
        }
    }
    CopyCacheToDest(hDC);
}
