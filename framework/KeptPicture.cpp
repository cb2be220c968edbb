#include "framework/KeptPicture.h"

namespace {

void Unite(CRect& rcInto, const CRect& rcArea)
{
    if (rcInto.IsRectEmpty())
        rcInto = rcArea;
    else
        rcInto.UnionRect(rcInto, rcArea);
}

long long Area(const CRect& rc)
{
    return static_cast<long long>(rc.Width()) * rc.Height();
}

// What composing both as one rectangle costs beyond composing what they cover.
long long JoinWaste(const CRect& rcA, const CRect& rcB)
{
    CRect rcBoth, rcMeet;
    rcBoth.UnionRect(rcA, rcB);
    const long long nShared = rcMeet.IntersectRect(rcA, rcB) ? Area(rcMeet) : 0;
    return Area(rcBoth) - Area(rcA) - Area(rcB) + nShared;
}

// Parts never overlap, and areas that fill their common rectangle are composed as one.
bool WorthJoining(const CRect& rcA, const CRect& rcB)
{
    CRect rcMeet;
    return rcMeet.IntersectRect(rcA, rcB) || JoinWaste(rcA, rcB) <= 0;
}

}  // namespace

HDC CKeptPicture::Prepare(HDC hDC, const CSize& size)
{
    if (m_memDC.IsNull() || m_size.cx != size.cx || m_size.cy != size.cy)
    {
        Release();
        if (!m_spare.IsNull() && m_sizeSpare.cx == size.cx && m_sizeSpare.cy == size.cy)
            m_bitmap.Attach(m_spare.Detach());
        if ((m_bitmap.IsNull() && !m_bitmap.CreateCompatibleBitmap(hDC, size.cx, size.cy)) ||
            !m_memDC.CreateCompatibleDC(hDC) || !m_memDC.SelectObject(m_bitmap))
        {
            Release();
            return nullptr;
        }
        m_size = size;
        m_vecStale.assign(1, CRect(0, 0, size.cx, size.cy));
    }
    return m_memDC.GetSafeHdc();
}

void CKeptPicture::OfferSpare(HBITMAP hBitmap, const CSize& size)
{
    m_spare.DeleteObject();
    m_spare.Attach(hBitmap);
    m_sizeSpare = size;
}

void CKeptPicture::Release()
{
    m_memDC.DeleteDC();
    m_bitmap.DeleteObject();
    m_size = CSize(0, 0);
}

void CKeptPicture::MarkStale(const CRect& rcArea)
{
    if (rcArea.IsRectEmpty())
        return;
    CRect rcPart = rcArea;
    // A joined part may now reach others: join until none is worth joining.
    for (size_t i = 0; i < m_vecStale.size();)
    {
        if (WorthJoining(m_vecStale[i], rcPart))
        {
            rcPart.UnionRect(rcPart, m_vecStale[i]);
            m_vecStale.erase(m_vecStale.begin() + static_cast<std::ptrdiff_t>(i));
            i = 0;
        }
        else
        {
            ++i;
        }
    }
    if (m_vecStale.size() < kMaxStaleParts)
    {
        m_vecStale.push_back(rcPart);
        return;
    }
    size_t nBest = 0;
    for (size_t i = 1; i < m_vecStale.size(); ++i)
    {
        if (JoinWaste(m_vecStale[i], rcPart) < JoinWaste(m_vecStale[nBest], rcPart))
            nBest = i;
    }
    CRect rcJoined;
    rcJoined.UnionRect(m_vecStale[nBest], rcPart);
    m_vecStale.erase(m_vecStale.begin() + static_cast<std::ptrdiff_t>(nBest));
    // The larger part may now overlap another one.
    MarkStale(rcJoined);
}

BOOL CKeptPicture::TakeStale(const CRect& rcClient, std::vector<CRect>& vecCompose)
{
    vecCompose.clear();
    for (const CRect& rcPart : m_vecStale)
    {
        CRect rcCompose;
        if (rcCompose.IntersectRect(rcPart, rcClient))
            vecCompose.push_back(rcCompose);
    }
    m_vecStale.clear();
    return vecCompose.empty() ? FALSE : TRUE;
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
