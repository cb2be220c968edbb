#include "framework/controls/ChildWindowPlacer.h"

#include <algorithm>
#include <climits>

#include "framework/ControlBase.h"
#include "framework/controls/DuiPanel.h"
#include "framework/controls/DuiScrollHorizontal.h"
#include "framework/controls/DuiScrollVertical.h"
#include "platform/Rgn.h"

namespace {

// Bound on the upward walk, as the control base bounds its own.
const int kMaxWalk = 4096;

// The part of the panel's rectangle its content shows (the scroll bars cut it).
CRect ContentViewOf(const CDuiPanel* pPanel)
{
    CRect rcView = pPanel->GetRect();
    if (pPanel->GetVScrollBar() && pPanel->GetVScrollBar()->GetVisible())
        rcView.right = std::min<LONG>(rcView.right, pPanel->GetVScrollBar()->GetRect().left);
    if (pPanel->GetHScrollBar() && pPanel->GetHScrollBar()->GetVisible())
        rcView.bottom = std::min<LONG>(rcView.bottom, pPanel->GetHScrollBar()->GetRect().top);
    return rcView;
}

}  // namespace

CChildWindowPlacer::Place CChildWindowPlacer::Compute(const CControlBase* pControl, const CRect& rcContent)
{
    Place place;
    place.rcWindow = rcContent;
    // No panel above: nothing cuts the window.
    CRect rcClip(INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2);
    CDuiObject* pObject = pControl ? pControl->GetParent() : nullptr;
    for (int i = 0; pObject && i < kMaxWalk; ++i)
    {
        auto* pParent = dynamic_cast<CControlBase*>(pObject);
        if (!pParent)
            break;
        auto* pPanel = dynamic_cast<CDuiPanel*>(pParent);
        if (pPanel && pPanel->IsClass(L"div"))
        {
            // Below here everything is in the panel's content coordinates.
            CSize offset = pPanel->GetScrollOffset();
            place.rcWindow.OffsetRect(-offset.cx, -offset.cy);
            rcClip.OffsetRect(-offset.cx, -offset.cy);
            rcClip &= ContentViewOf(pPanel);
        }
        pObject = pParent->GetParent();
    }
    CRect rcVisible = place.rcWindow & rcClip;
    place.rcVisible = rcVisible.IsRectEmpty() ? CRect() : rcVisible;
    return place;
}

void CChildWindowPlacer::Reset()
{
    m_hWnd = nullptr;
    m_bValid = FALSE;
    m_bShown = FALSE;
}

void CChildWindowPlacer::Apply(HWND hWnd, const CControlBase* pControl, const CRect& rcContent, BOOL bShow)
{
    if (!hWnd || !::IsWindow(hWnd))
        return;
    Place place = Compute(pControl, rcContent);
    BOOL bVisible = bShow && pControl->IsVisibleEffective() && !place.rcVisible.IsRectEmpty();
    if (m_bValid && m_hWnd == hWnd && m_bShown == bVisible && m_last.rcWindow == place.rcWindow &&
        m_last.rcVisible == place.rcVisible)
        return;
    BOOL bMoved = !m_bValid || m_hWnd != hWnd || m_last.rcWindow != place.rcWindow;
    BOOL bCut = !m_bValid || m_hWnd != hWnd || m_last.rcVisible != place.rcVisible;
    m_hWnd = hWnd;
    m_last = place;
    m_bShown = bVisible;
    m_bValid = TRUE;

    // The window's own flag: IsWindowVisible also answers FALSE while the host is hidden.
    BOOL bShownNow = (::GetWindowLongW(hWnd, GWL_STYLE) & WS_VISIBLE) ? TRUE : FALSE;
    if (!bVisible && bShownNow)
        ::ShowWindow(hWnd, SW_HIDE);
    // A hidden window is placed all the same, so it shows in the right place later.
    if (bMoved)
        ::MoveWindow(hWnd, place.rcWindow.left, place.rcWindow.top, place.rcWindow.Width(), place.rcWindow.Height(),
                     TRUE);
    if (bCut && !place.rcVisible.IsRectEmpty())
    {
        if (place.rcVisible == place.rcWindow)
        {
            ::SetWindowRgn(hWnd, nullptr, TRUE);
        }
        else
        {
            CRect rcRegion = place.rcVisible;
            rcRegion.OffsetRect(-place.rcWindow.left, -place.rcWindow.top);
            CRgn rgn;
            // The system owns a region once the window has it.
            if (rgn.CreateRectRgn(rcRegion.left, rcRegion.top, rcRegion.right, rcRegion.bottom) &&
                ::SetWindowRgn(hWnd, rgn, TRUE))
                rgn.Detach();
        }
    }
    if (bVisible && !bShownNow)
        ::ShowWindow(hWnd, SW_SHOW);
}
