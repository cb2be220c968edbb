#include "framework/KeptPicture.h"

namespace {

void Unite(CRect& rcInto, const CRect& rcArea)
{
    if (rcInto.IsRectEmpty())
        rcInto = rcArea;
    else
        rcInto.UnionRect(rcInto, rcArea);
}

}  // namespace

HDC CKeptPicture::Prepare(HDC hDC, const CSize& size)
{
    if (m_memDC.IsNull() || m_size.cx != size.cx || m_size.cy != size.cy)
    {
        Release();
        if (!m_bitmap.CreateCompatibleBitmap(hDC, size.cx, size.cy) || !m_memDC.CreateCompatibleDC(hDC) ||
            !m_memDC.SelectObject(m_bitmap))
        {
            Release();
            return nullptr;
        }
        m_size = size;
        m_rcStale = CRect(0, 0, size.cx, size.cy);
    }
    return m_memDC.GetSafeHdc();
}

void CKeptPicture::Release()
{
    m_memDC.DeleteDC();
    m_bitmap.DeleteObject();
    m_size = CSize(0, 0);
}

void CKeptPicture::MarkStale(const CRect& rcArea)
{
    if (!rcArea.IsRectEmpty())
        Unite(m_rcStale, rcArea);
}

BOOL CKeptPicture::TakeStale(const CRect& rcClient, CRect& rcCompose)
{
    const BOOL bAny = rcCompose.IntersectRect(m_rcStale, rcClient);
    m_rcStale.SetRectEmpty();
    return bAny;
}

BOOL CKeptPicture::Defer(HWND hWnd, const CRect& rcArea)
{
    // Only requests from other threads are held: code on the window thread that invalidates and
    // then calls UpdateWindow expects the paint at once.
    if (rcArea.IsRectEmpty() || !::InSendMessage())
        return FALSE;
    const DWORD dwElapsed = ::GetTickCount() - m_dwLastPaint;
    if (dwElapsed >= kFrameMs && !m_bTimer)
        return FALSE;
    if (!m_bTimer)
    {
        // Should the timer fail, the invalidation goes out now rather than never.
        if (!::SetTimer(hWnd, kTimerId, kFrameMs - dwElapsed, nullptr))
            return FALSE;
        m_bTimer = true;
    }
    Unite(m_rcDeferred, rcArea);
    return TRUE;
}

void CKeptPicture::Flush(HWND hWnd)
{
    if (m_bTimer && hWnd)
        ::KillTimer(hWnd, kTimerId);
    m_bTimer = false;
    if (!m_rcDeferred.IsRectEmpty() && hWnd)
        ::InvalidateRect(hWnd, &m_rcDeferred, FALSE);
    m_rcDeferred.SetRectEmpty();
}

void CKeptPicture::ForgetDeferred(HWND hWnd)
{
    ::KillTimer(hWnd, kTimerId);
    m_bTimer = false;
    m_rcDeferred.SetRectEmpty();
}
