/*
 * Implements the probe's behaviour. Drawing fills the control's cache with one colour and counts
 * each fill. Each input handler bumps its own public counter. Child messages are appended to a
 * list for tests to read.
 */
#include "ProbeControl.h"

#include <cwchar>

namespace mt_test {

ProbeControl::ProbeControl(HWND hWnd, CDuiObject* pParent, UINT uID, const CRect& rc, COLORREF clrFill)
    : CControlBase(hWnd, pParent),
      m_clrFill(clrFill)
{
    // Set after the base constructor, which takes only the window and the parent.
    m_uID = uID;
    m_rc = rc;
}

BOOL ProbeControl::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

void ProbeControl::DrawControl(HDC hDC, const CRect&)
{
    int nWidth = m_rc.Width();
    int nHeight = m_rc.Height();
    // The cache is filled and counted only when BeginCacheRender returns true, while
    // CopyCacheToDest runs either way, so renders counts fills, not paints.
    if (BeginCacheRender(hDC, nWidth, nHeight))
    {
        ++renders;
        lastCacheBitmap = static_cast<HBITMAP>(::GetCurrentObject(GetCacheDC(), OBJ_BITMAP));
        RECT rc = {0, 0, nWidth, nHeight};
        ::SetDCBrushColor(GetCacheDC(), m_clrFill);
        ::FillRect(GetCacheDC(), &rc, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
    }
    CopyCacheToDest(hDC);
}

BOOL ProbeControl::OnLButtonDown(UINT, CPoint)
{
    ++lButtonDowns;
    return TRUE;
}

BOOL ProbeControl::OnLButtonUp(UINT, CPoint)
{
    ++lButtonUps;
    return TRUE;
}

BOOL ProbeControl::OnMouseMove(UINT, CPoint)
{
    ++mouseMoves;
    // Answers with the flag set by SetRespondsToMove, which is FALSE unless a test changes it.
    return m_bMoveResult;
}

BOOL ProbeControl::ChangeFocus(BOOL bFocus)
{
    if (bFocus)
        ++focusGained;
    else
        ++focusLost;
    return TRUE;
}

LRESULT ProbeControl::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    messages.push_back({uID, uMsg, wParam, lParam});
    return 0;
}

}  // namespace mt_test
