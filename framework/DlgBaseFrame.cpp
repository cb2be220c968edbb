// The non-client frame: borders and hit test, size limits, region, layered attributes and the
// controls' positions after a size change.
#include "framework/DlgBase.h"

#include "framework/ControlBase.h"
#include "platform/Rgn.h"

// DefWindowProc runs, and then its result is overwritten with the proposed rectangle. When a
// window position comes with the message, the rectangle is rebuilt from that position's x, y, cx
// and cy.
void CDlgBase::OnNcCalcSize(WPARAM wParam, LPARAM lParam)
{
    // No non-client area: the client rectangle is the whole window.
    if (wParam)
    {
        auto* pParams = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
        RECT rcProposed = pParams->rgrc[0];
        DefWindowProc(WM_NCCALCSIZE, wParam, lParam);
        if (pParams->lppos)
            rcProposed = RECT{pParams->lppos->x, pParams->lppos->y, pParams->lppos->x + pParams->lppos->cx,
                              pParams->lppos->y + pParams->lppos->cy};
        pParams->rgrc[0] = rcProposed;
    }
    else
    {
        auto* pRect = reinterpret_cast<RECT*>(lParam);
        RECT rcProposed = *pRect;
        DefWindowProc(WM_NCCALCSIZE, wParam, lParam);
        *pRect = rcProposed;
    }
}

LRESULT CDlgBase::OnNcHitTest(LPARAM lParam)
{
    if (!m_bResize)
        return HTCLIENT;
    // The casts to short keep negative screen coordinates, as on a monitor left of or above the
    // primary one. Because the client area is the whole window, the converted point is relative to
    // the window's corner.
    POINT pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    ::ScreenToClient(m_hWnd, &pt);
    RECT rc;
    GetWindowRect(&rc);
    const int W = rc.right - rc.left;
    const int H = rc.bottom - rc.top;
    const int bw = m_nResizeBorderWidth;
    const int bh = m_nResizeBorderHeight;
    const int x = pt.x;
    const int y = pt.y;
    // For example, in a 400x300 window with 3-pixel borders, (1,298) gives HTBOTTOMLEFT, (200,1)
    // gives HTTOP and (200,150) gives HTCLIENT.
    if (x < bw && y < bh)
        return HTTOPLEFT;
    if (x <= bw && y >= H - bh)
        return HTBOTTOMLEFT;
    if (x > W - bw && y < bh)
        return HTTOPRIGHT;
    if (x >= W - bw && y >= H - bh)
        return HTBOTTOMRIGHT;
    if (x < bw)
        return HTLEFT;
    if (x >= W - bw)
        return HTRIGHT;
    if (y < bh)
        return HTTOP;
    if (y > H - bh)
        return HTBOTTOM;
    return HTCLIENT;
}

void CDlgBase::OnGetMinMaxInfo(MINMAXINFO* pInfo)
{
    // The size from the dialog file is the smallest the user can drag to. A maximized window fills
    // the work area, not the whole screen.
    pInfo->ptMinTrackSize.x = m_nWidth;
    pInfo->ptMinTrackSize.y = m_nHeight;
    RECT rcWork = WorkArea();
    pInfo->ptMaxPosition.x = rcWork.left;
    pInfo->ptMaxPosition.y = rcWork.top;
    pInfo->ptMaxSize.x = rcWork.right - rcWork.left;
    pInfo->ptMaxSize.y = rcWork.bottom - rcWork.top;
}

void CDlgBase::OnWindowPosChanging(WINDOWPOS* pPos)
{
    // With SWP_NOSIZE the cx and cy fields are not used, so only real size changes are raised to
    // the minimum.
    if (pPos->flags & SWP_NOSIZE)
        return;
    if (pPos->cx < m_nWidth)
        pPos->cx = m_nWidth;
    if (pPos->cy < m_nHeight)
        pPos->cy = m_nHeight;
}

void CDlgBase::OnNcActivate(BOOL bActive)
{
    m_bActive = bActive;
    if (!bActive)
        DropPointer();
    // The whole window is invalidated so its drawing follows the new m_bActive.
    InvalidateArea(nullptr, TRUE);
}

// Each row i clears c pixels at both ends of row i and of row H-1-i by XOR inside the full
// rectangle. For example, cuts {3,1} remove 3 pixels at every corner of the outer row and 1 pixel
// on the next row. With a null list the region is the plain window rectangle.
void CDlgBase::SetWindowRegion(const int* pCutWidths, int nRows)
{
    if (!m_hWnd)
        return;
    RECT rc;
    GetWindowRect(&rc);
    const int W = rc.right - rc.left;
    const int H = rc.bottom - rc.top;
    CRgn rgn;
    if (!rgn.CreateRectRgn(0, 0, W, H))
        return;
    for (int i = 0; pCutWidths && i < nRows; ++i)
    {
        int c = pCutWidths[i];
        rgn.CombineRect(0, i, c, i + 1, RGN_XOR);
        rgn.CombineRect(W - c, i, W, i + 1, RGN_XOR);
        rgn.CombineRect(0, H - i - 1, c, H - i, RGN_XOR);
        rgn.CombineRect(W - c, H - i - 1, W, H - i, RGN_XOR);
    }
    // Once the system has the region it is the system's: the holder deletes it only when it was
    // not taken.
    if (::SetWindowRgn(m_hWnd, rgn, TRUE))
        rgn.Detach();
}

void CDlgBase::ApplyLayeredAttributes()
{
    // Translucency takes precedence over the colour key. With both defaults (255 and 0xFFFFFF) the
    // extended style is not touched.
    if (m_nTranslucent != 255)
    {
        ModifyStyleEx(0, WS_EX_LAYERED);
        ::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(m_nTranslucent), LWA_ALPHA);
    }
    else if (m_crlTransparent != 0xFFFFFF)
    {
        ModifyStyleEx(0, WS_EX_LAYERED);
        ::SetLayeredWindowAttributes(m_hWnd, m_crlTransparent, 255, LWA_COLORKEY);
    }
}

void CDlgBase::OnSize(UINT nType)
{
    if (nType != SIZE_MINIMIZED)
    {
        // A window being built takes its region once, at the size it shows with: each region given
        // costs a frame change and a new shape for the window on the display.
        if (m_bInit || ::IsWindowVisible(m_hWnd))
            SetWindowRegion(nullptr, 0);
        else
            m_bRegionDue = TRUE;
        // A maximized window has no edge to drag, so its resize border is 0.
        const int nBorder = (nType == SIZE_MAXIMIZED) ? 0 : 3;
        m_nResizeBorderWidth = nBorder;
        m_nResizeBorderHeight = nBorder;
        ApplyLayeredAttributes();
        // The frame picture control is hidden while maximized, but only when no left-top frame
        // width is set.
        if (m_nFrameWLT == 0)
        {
            if (CControlBase* pFrame = FindByIdIn(m_vecBaseArea, kFramePictureId, false))
                pFrame->SetVisible(nType != SIZE_MAXIMIZED);
        }
    }
    // These steps also run when minimized, so SetRect and OnClientResized always see the current
    // client rectangle.
    CRect rcClient;
    GetClientRect(&rcClient);
    SetRect(rcClient);
    OnClientResized(rcClient);
    if (m_bResize && nType != SIZE_MINIMIZED)
    {
        // Positions are reapplied in this order: base areas, base controls, body areas, body
        // controls. The hover is refreshed after each control.
        for (const std::vector<CControlBase*>* pList : {&m_vecBaseArea, &m_vecBaseControl, &m_vecArea, &m_vecControl})
        {
            for (CControlBase* pControl : *pList)
            {
                pControl->ReapplyPos();
                RefreshHover();
            }
        }
    }
    InvalidateArea(nullptr, TRUE);
}

void CDlgBase::OnClientResized(const CRect&) {}

void CDlgBase::ApplyWindowPos(const WINDOWPOS& pos)
{
    ::SetWindowPos(m_hWnd, nullptr, pos.x, pos.y, pos.cx, pos.cy, 0x433);
    ::SendMessageW(m_hWnd, WM_MOVE, 0, MAKELPARAM(pos.x, pos.y));
    ::SendMessageW(m_hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(pos.cx, pos.cy));
}

RECT CDlgBase::WorkArea()
{
    RECT rc = {0, 0, 1024, 768};
    if (!::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rc, 0))
        rc = RECT{0, 0, 1024, 768};
    return rc;
}
