// Painting: composing the window's controls into its kept picture and copying that to the screen.
#include "framework/DlgBase.h"

#include "framework/ControlBase.h"

void CDlgBase::ComposeStale(HDC hMemDC, const CRect& rcClient)
{
    std::vector<CRect> vecCompose;
    if (!m_picture.TakeStale(rcClient, vecCompose))
        return;
    // Controls copy their whole rectangles; outside the stale part the picture already holds what
    // lies on top, which must not be overdrawn by a control lower in the order.
    for (const CRect& rcCompose : vecCompose)
    {
        ::IntersectClipRect(hMemDC, rcCompose.left, rcCompose.top, rcCompose.right, rcCompose.bottom);
        DrawWindow(hMemDC, rcClient, rcCompose);
        ::SelectClipRgn(hMemDC, nullptr);
    }
}

void CDlgBase::InvalidateArea(const RECT* pRect, BOOL bErase)
{
    CRect rcArea;
    if (pRect)
        rcArea = *pRect;
    else if (m_hWnd)
        GetClientRect(&rcArea);
    else
        rcArea = CRect(CPoint(0, 0), m_picture.GetSize());
    m_picture.MarkStale(rcArea);
    // While the dialog builds its controls its window is hidden, and showing it invalidates the
    // whole window: each control placed need not ask the window server for an update region.
    if (!m_hWnd || (!m_bInit && !::IsWindowVisible(m_hWnd)))
        return;
    if (!m_picture.Defer(m_hWnd, rcArea))
        CDialog::InvalidateRect(pRect, bErase);
}

BOOL CDlgBase::IsPaintPending() const
{
    if (!m_hWnd)
        return FALSE;
    return (m_picture.HasDeferred() || ::GetUpdateRect(m_hWnd, nullptr, FALSE)) ? TRUE : FALSE;
}

void CDlgBase::OnPaint()
{
    if (::IsIconic(m_hWnd))
    {
        PAINTSTRUCT ps;
        ::BeginPaint(m_hWnd, &ps);
        ::EndPaint(m_hWnd, &ps);
        return;
    }
    CRect rcClient;
    GetClientRect(&rcClient);
    PAINTSTRUCT ps;
    HDC hDC = ::BeginPaint(m_hWnd, &ps);
    if (hDC && rcClient.Width() > 0 && rcClient.Height() > 0)
    {
        // Composed off screen, then copied once: the screen changes only inside the update
        // rectangle, and only once per paint. Only what changed since the last paint is composed.
        if (HDC hMemDC = m_picture.Prepare(hDC, CSize(rcClient.Width(), rcClient.Height())))
        {
            ComposeStale(hMemDC, rcClient);
            const RECT& rcUpdate = ps.rcPaint;
            ::BitBlt(hDC, rcUpdate.left, rcUpdate.top, rcUpdate.right - rcUpdate.left, rcUpdate.bottom - rcUpdate.top,
                     hMemDC, rcUpdate.left, rcUpdate.top, SRCCOPY);
        }
    }
    m_picture.Painted();
    ::EndPaint(m_hWnd, &ps);
}

BOOL CDlgBase::FrameCovers(const CRect& rcUpdate) const
{
    // The frame picture holds, in its valid cache, everything drawn under it (background and body
    // areas) and copies that cache opaquely over the whole client area.
    if (m_vecBaseArea.empty())
        return FALSE;
    CControlBase* pFrame = m_vecBaseArea.front();
    if (pFrame->GetID() != kFramePictureId || !pFrame->GetVisible() || !pFrame->IsCacheValid())
        return FALSE;
    CRect rcFrame = pFrame->GetRect();
    CRect rcMeet;
    return rcMeet.IntersectRect(rcFrame, rcUpdate) && rcMeet == rcUpdate;
}

void CDlgBase::FillUncovered(HDC hDC, const CRect& rcUpdate, const CRect& rcCovered)
{
    CRect rcMeet;
    if (!rcMeet.IntersectRect(rcUpdate, rcCovered))
        rcMeet = CRect(rcUpdate.left, rcUpdate.top, rcUpdate.left, rcUpdate.top);
    const RECT parts[4] = {
        {rcUpdate.left, rcUpdate.top, rcUpdate.right, rcMeet.top},
        {rcUpdate.left, rcMeet.bottom, rcUpdate.right, rcUpdate.bottom},
        {rcUpdate.left, rcMeet.top, rcMeet.left, rcMeet.bottom},
        {rcMeet.right, rcMeet.top, rcUpdate.right, rcMeet.bottom},
    };
    ::SetDCBrushColor(hDC, m_crlBack);
    HBRUSH hBrush = static_cast<HBRUSH>(::GetStockObject(DC_BRUSH));
    for (const RECT& part : parts)
    {
        if (part.right > part.left && part.bottom > part.top)
            ::FillRect(hDC, &part, hBrush);
    }
}

void CDlgBase::DrawWindow(HDC hDC, const CRect&, const CRect& rcUpdate)
{
    if (FrameCovers(rcUpdate))
    {
        for (const std::vector<CControlBase*>* pList : {&m_vecBaseArea, &m_vecControl, &m_vecBaseControl})
        {
            for (CControlBase* pControl : *pList)
                pControl->Draw(hDC, rcUpdate);
        }
        return;
    }
    // The fill colour shows only where the background picture does not.
    CRect rcBk(1, 1, m_sizeBKImage.cx + 1, m_sizeBKImage.cy + 1);
    bool bPicture = m_bDrawImage && !m_memDCBk.IsNull();
    FillUncovered(hDC, rcUpdate, bPicture ? rcBk : CRect(0, 0, 0, 0));
    if (bPicture)
    {
        CRect rcDraw;
        if (rcDraw.IntersectRect(rcUpdate, rcBk))
            ::BitBlt(hDC, rcDraw.left, rcDraw.top, rcDraw.Width(), rcDraw.Height(), m_memDCBk, rcDraw.left,
                     rcDraw.top, SRCCOPY);
    }
    PaintControls(hDC, rcUpdate);
}

void CDlgBase::PaintControls(HDC hDC, const CRect& rcUpdate)
{
    for (const std::vector<CControlBase*>* pList : {&m_vecArea, &m_vecBaseArea, &m_vecControl, &m_vecBaseControl})
    {
        for (CControlBase* pControl : *pList)
            pControl->Draw(hDC, rcUpdate);
    }
}

int CDlgBase::OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl)
{
    if (!pControl)
        return 0;
    if (bUpdate)
        pControl->SetUpdate(FALSE, m_crlBack);
    CRect rcAll = rcUpdate;
    if (m_bInit)
        StaleLaterOverlaps({&m_vecArea, &m_vecBaseArea, &m_vecControl, &m_vecBaseControl}, pControl, rcUpdate, m_crlBack,
                           rcAll);
    InvalidateArea(&rcAll, TRUE);
    return 0;
}

void CDlgBase::RefreshAll()
{
    for (const std::vector<CControlBase*>* pList : {&m_vecBaseControl, &m_vecBaseArea, &m_vecControl, &m_vecArea})
    {
        for (CControlBase* pControl : *pList)
            pControl->SetUpdate(FALSE, m_crlBack);
    }
    InvalidateArea(nullptr, TRUE);
}
