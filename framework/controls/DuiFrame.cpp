/*
 * Draws a rectangular outline with a GDI+ pen whose colour, width and dash style come from the
 * skin attributes. SetAttribute fills the members after the base control's attributes are tried.
 * DrawControl redraws into the base class's cache only when BeginCacheRender asks for a render,
 * and copies the cache to the target on every paint. The "color" and transparency attributes are
 * stored but not drawn.
 */
#include "framework/controls/DuiFrame.h"

#include <cwchar>

#include "framework/ValueGrammar.h"

namespace {

Gdiplus::ARGB ReadColor(const CString& strValue, Gdiplus::ARGB clrDefault)
{
    // A value containing a comma goes to ParseColor with the current colour as its default; any
    // other value is read as hex with no default.
    return strValue.Find(L',') >= 0 ? ParseColor(strValue, clrDefault) : ParseHexColor(strValue);
}

}  // namespace

CDuiFrame::CDuiFrame(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}

CDuiFrame::~CDuiFrame() = default;

BOOL CDuiFrame::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

HRESULT CDuiFrame::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CControlBase::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    if (strName == L"crframe")
    {
        m_clrFrame = ReadColor(strValue, m_clrFrame);
        return 1;
    }
    if (strName == L"dashstyle")
    {
        // Each word's index is its GDI+ DashStyle value: "dot" gives 2 (DashStyleDot) and "dotdot"
        // gives 4 (DashStyleDashDotDot). An unknown word returns E_FAIL and keeps the old style.
        static const wchar_t* const kStyles[] = {L"solid", L"dash", L"dot", L"dashdot", L"dotdot", L"custom"};
        for (int i = 0; i < 6; ++i)
        {
            if (strValue == kStyles[i])
            {
                m_nDashStyle = i;
                return 1;
            }
        }
        return E_FAIL;
    }
    if (strName == L"frame-width")
    {
        // Not range-checked; the value becomes the pen width as a float.
        m_nFrameWidth = ParseDecimalInt(strValue);
        return 1;
    }
    if (strName == L"color")
    {
        m_clr = ReadColor(strValue, m_clr);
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

void CDuiFrame::DrawControl(HDC hDC, const CRect&)
{
    int nWidth = m_rc.Width();
    int nHeight = m_rc.Height();
    // A false result means the cache still holds this size's drawing, so only the copy below runs.
    if (BeginCacheRender(hDC, nWidth, nHeight))
    {
        CopyBackgroundToCache(hDC);
        Gdiplus::Graphics graphics(GetCacheDC());
        Gdiplus::Pen pen(Gdiplus::Color(m_clrFrame), static_cast<Gdiplus::REAL>(m_nFrameWidth));
        pen.SetDashStyle(static_cast<Gdiplus::DashStyle>(m_nDashStyle));
        // Width and height less one keep the right and bottom strokes inside the cache, because
        // GDI+ outlines span x through x+width.
        graphics.DrawRectangle(&pen, 0, 0, nWidth - 1, nHeight - 1);
    }
    CopyCacheToDest(hDC);
}
