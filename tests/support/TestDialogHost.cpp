/*
 * Stands in for a top-level dialog. Controls sit in two owned lists: areas are drawn first, then
 * ordinary controls, and both paint into an off-screen 32-bit DIB selected into a memory DC. The
 * input methods share three pieces of state: a hover control, a focus control and a held-button
 * flag. Because of that, Move must come before Down and Up for a press to reach a control, and
 * Click runs them in that order. Repaint requests, control messages and tooltip calls are appended
 * to the public record members. The optional window provides the real update region and message
 * queue that PendingUpdate and TakePosted read.
 */
#include "TestDialogHost.h"

#include <algorithm>
#include <cwchar>

#include "framework/DuiSystem.h"

namespace mt_test {

namespace {

const wchar_t kWindowClass[] = L"MtTestDialogHost";
const int kOffScreen = -30000;

// Registers the class at most once per process; its procedure is the default one, so the window
// does nothing beyond keeping an update region and a queue.
void RegisterHostClass()
{
    static bool bRegistered = false;
    if (bRegistered)
        return;
    WNDCLASSW wc = {};
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = kWindowClass;
    ::RegisterClassW(&wc);
    bRegistered = true;
}

bool Contains(const std::vector<CControlBase*>& list, const CControlBase* pControl)
{
    return std::find(list.begin(), list.end(), pControl) != list.end();
}

// Access to the bound-handler field for tests, through the derived-class naming rule.
struct HandlerField : CDuiObject
{
    // The member pointer is named through the derived class but has type CDuiHandler*
    // CDuiObject::*, so SetHandlerForTest can apply it to any CDuiObject.
    static CDuiHandler* CDuiObject::*Member() { return &HandlerField::m_pDuiHandler; }
};

}  // namespace

void SetHandlerForTest(CDuiObject* pObject, CDuiHandler* pHandler)
{
    // Assigns through the member pointer, so no CDuiObject method runs.
    pObject->*HandlerField::Member() = pHandler;
}

void TestDialogHost::EnsureFramework()
{
    // The returned pointer is discarded; the call is made only so the singleton exists.
    DuiSystem::Instance();
}

TestDialogHost::TestDialogHost(bool bWithWindow, const CRect& rcClient)
{
    EnsureFramework();
    m_rc = rcClient;
    if (bWithWindow)
    {
        RegisterHostClass();
        // Shown but far off the screen: a window that is not shown keeps no update region, and
        // the repaint tests read that region.
        m_hWnd = ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kWindowClass, L"", WS_POPUP | WS_VISIBLE,
                                   kOffScreen, kOffScreen, rcClient.right, rcClient.bottom, nullptr, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
        // A newly shown window has its whole client area pending; validating it leaves
        // PendingUpdate reporting only what controls request afterwards.
        ValidateAll();
    }
    // The canvas is at least 1x1, so CRect(0,0,0,0) still yields a bitmap to draw into; its size
    // comes from right and bottom, so it reaches the client rectangle's far edge.
    m_canvas.CreateDIBSection32(std::max<int>(rcClient.right, 1), std::max<int>(rcClient.bottom, 1));
    m_canvasDC.CreateCompatibleDC(nullptr);
    // The bitmap stays selected for the host's life; Paint, Pixel and CanvasDC all go through this
    // DC.
    m_canvasDC.SelectObject(m_canvas);
}

TestDialogHost::~TestDialogHost()
{
    // The host owns every control in both lists; hover and focus are cleared after the deletes
    // because they can point into them.
    for (CControlBase* pControl : m_vecControls)
        delete pControl;
    for (CControlBase* pControl : m_vecAreas)
        delete pControl;
    m_pFocusControl = nullptr;
    m_pHoverControl = nullptr;
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
}

BOOL TestDialogHost::IsClass(LPCWSTR lpszName) const
{
    // Controls ask their parent's class by name; only "dlg" answers TRUE, and a null name answers
    // FALSE without reaching wcscmp.
    return (lpszName && wcscmp(lpszName, L"dlg") == 0) ? TRUE : FALSE;
}

// ---- controls ------------------------------------------------------------------------------------

void TestDialogHost::AddControl(CControlBase* pControl)
{
    if (!pControl)
        return;
    // A control answering "area" or "frame" is painted in the first pass and never gets mouse, key
    // or message dispatch, which walk only m_vecControls.
    if (pControl->IsClass(L"area") || pControl->IsClass(L"frame"))
        m_vecAreas.push_back(pControl);
    else
        m_vecControls.push_back(pControl);
}

CControlBase* TestDialogHost::AddFromXml(const wchar_t* pszXml)
{
    pugi::xml_document doc;
    // Text that does not parse returns null with nothing created.
    if (!doc.load_string(pszXml))
        return nullptr;
    pugi::xml_node xmlNode = doc.first_child();
    // Only the first element is used. It gets the host window (null without one) and this host as
    // parent before its attributes load.
    CControlBase* pControl = DuiSystem::Instance()->CreateControlFromTag(xmlNode.name(), m_hWnd, this);
    if (!pControl)
        return nullptr;
    pControl->LoadXmlNode(xmlNode);
    AddControl(pControl);
    return pControl;
}

void TestDialogHost::RemoveControl(CControlBase* pControl)
{
    // The controls list is searched before the areas. The first match is erased, forgotten while
    // still alive, then deleted. A pointer in neither list is not deleted.
    for (std::vector<CControlBase*>* pList : {&m_vecControls, &m_vecAreas})
    {
        auto it = std::find(pList->begin(), pList->end(), pControl);
        if (it == pList->end())
            continue;
        pList->erase(it);
        ForgetControl(pControl);
        delete pControl;
        return;
    }
}

// ---- window side ---------------------------------------------------------------------------------

LRESULT TestDialogHost::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Every message is recorded, even with no matching ID. Each top-level control with that ID
    // runs its action, so duplicate IDs all receive it.
    messages.push_back({uID, uMsg, wParam, lParam});
    // As the window forwards a top-level control's message to that control's action.
    for (CControlBase* pControl : m_vecControls)
    {
        if (pControl->GetID() == uID)
            pControl->RunAction(uID, uMsg, wParam, lParam);
    }
    return 0;
}

int TestDialogHost::OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl)
{
    // Recorded before the null check, so a request without a control is logged and changes nothing
    // else.
    updates.push_back({rcUpdate, bUpdate, pControl});
    if (!pControl)
        return 0;
    // SetUpdate(FALSE) marks a control stale, as RefreshAll does; the requester itself is marked
    // only when bUpdate is TRUE.
    if (bUpdate)
        pControl->SetUpdate(FALSE);
    // Entries drawn after the requesting one and over the request hold stale pixels in their caches.
    CRect rcAll = rcUpdate;
    bool bFound = false;
    // Walks in Paint's order and starts marking only after the requester is passed. Example: area
    // A, controls B then C, request from B over C's rectangle: A is skipped, C is marked stale and
    // its rectangle joins rcAll. Hidden entries are skipped.
    for (const std::vector<CControlBase*>* pList : {&m_vecAreas, &m_vecControls})
    {
        for (CControlBase* pEntry : *pList)
        {
            if (!bFound)
            {
                bFound = pEntry == pControl;
                continue;
            }
            CRect rcEntry = pEntry->GetRect();
            CRect rcMeet;
            if (pEntry->GetVisible() && ::IntersectRect(&rcMeet, &rcEntry, &rcUpdate))
            {
                pEntry->SetUpdate(FALSE);
                ::UnionRect(&rcAll, &rcAll, &rcEntry);
            }
        }
    }
    // Without a window the request only lands in the records. With one, the union becomes the
    // pending region that PendingUpdate reads.
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, &rcAll, TRUE);
    return 0;
}

// bWidthFromRect and nTipWidth are ignored; the owner ID is set only when a control is given.
void TestDialogHost::ShowTooltip(CControlBase* pControl, const CString& strTip, const CRect& rc, BOOL, int)
{
    ++tooltipShows;
    tooltipText.assign(strTip.GetString(), strTip.GetLength());
    tooltipRect = rc;
    if (pControl)
        SetTooltipOwner(pControl->GetID());
}

void TestDialogHost::ClearTooltip()
{
    // tooltipRect and the owner are left as they were.
    ++tooltipClears;
    tooltipText.clear();
}

// ---- painting ------------------------------------------------------------------------------------

void TestDialogHost::Paint()
{
    Paint(m_rc);
}

void TestDialogHost::Paint(const CRect& rcUpdate)
{
    ::SetDCBrushColor(m_canvasDC, m_clrBackground);
    ::FillRect(m_canvasDC, &rcUpdate, static_cast<HBRUSH>(::GetStockObject(DC_BRUSH)));
    // Areas come first so controls cover them. GdiFlush afterwards makes batched drawing reach the
    // DIB before Pixel reads it.
    for (CControlBase* pArea : m_vecAreas)
        pArea->Draw(m_canvasDC, rcUpdate);
    for (CControlBase* pControl : m_vecControls)
        pControl->Draw(m_canvasDC, rcUpdate);
    ::GdiFlush();
}

COLORREF TestDialogHost::Pixel(int x, int y) const
{
    // Canvas coordinates; outside the bitmap GetPixel gives CLR_INVALID.
    return ::GetPixel(m_canvasDC, x, y);
}

void TestDialogHost::RefreshAll()
{
    for (CControlBase* pArea : m_vecAreas)
        pArea->SetUpdate(FALSE, m_clrBackground);
    for (CControlBase* pControl : m_vecControls)
        pControl->SetUpdate(FALSE, m_clrBackground);
}

// ---- input ---------------------------------------------------------------------------------------

void TestDialogHost::Move(int x, int y, UINT nFlags)
{
    CPoint point(x, y);
    CControlBase* pHover = m_pHoverControl;
    // While a button is held, the hover control keeps every move, even outside itself, so a drag
    // stays with the pressed control. Otherwise it keeps moves only while the point is inside and
    // it can respond.
    if (pHover && ((pHover->PtInControl(point) && pHover->CanRespond(nFlags, point)) || m_bButtonHeld))
    {
        pHover->DispatchMouseMove(nFlags, point);
        return;
    }
    // A press that found no hover control swallows moves until release.
    if (!pHover && m_bButtonHeld)
        return;
    CControlBase* pNewHover = nullptr;
    // Every control sees the move, so one the pointer left can reset itself. The last responsive
    // control containing the point becomes hover, so among overlapping controls the later one
    // wins.
    for (CControlBase* pControl : m_vecControls)
    {
        pControl->DispatchMouseMove(nFlags, point);
        if (pControl->GetResponse() && pControl->PtInControl(point))
            pNewHover = pControl;
    }
    m_pHoverControl = pNewHover;
}

void TestDialogHost::Down(int x, int y, UINT nFlags)
{
    CPoint point(x, y);
    // Focus is dropped first when the press is not on the focused control, even if the press then
    // hits nothing.
    if (m_pFocusControl && m_pFocusControl != m_pHoverControl)
    {
        m_pFocusControl->ChangeFocus(FALSE);
        m_pFocusControl = nullptr;
    }
    CControlBase* pHover = m_pHoverControl;
    // With no hover control, every control gets the press and no hold starts.
    if (!pHover)
    {
        for (CControlBase* pControl : m_vecControls)
            pControl->DispatchLButtonDown(nFlags, point);
        return;
    }
    // A press outside the hover control, or on a hidden or unresponsive one, does nothing.
    if (pHover->GetVisible() && pHover->GetResponse() && pHover->PtInControl(point) &&
        pHover->CanRespond(nFlags, point))
    {
        m_bButtonHeld = true;
        m_pFocusControl = pHover;
        pHover->DispatchLButtonDown(nFlags, point);
    }
}

void TestDialogHost::Up(int x, int y, UINT nFlags)
{
    CPoint point(x, y);
    // Release always ends the hold, even with no hover control.
    m_bButtonHeld = false;
    CControlBase* pHover = m_pHoverControl;
    if (!pHover)
        return;
    if (pHover->GetVisible() && pHover->GetResponse())
    {
        pHover->DispatchLButtonUp(nFlags, point);
        // The dispatch may change m_pHoverControl, so it is read again; hover is dropped when the
        // release falls outside the control's rectangle.
        if (m_pHoverControl && !m_pHoverControl->GetRect().PtInRect(point))
            m_pHoverControl = nullptr;
    }
    else
    {
        m_pHoverControl = nullptr;
    }
}

void TestDialogHost::DblClick(int x, int y, UINT nFlags)
{
    CPoint point(x, y);
    CControlBase* pHover = m_pHoverControl;
    if (!pHover)
        return;
    if (!pHover->GetVisible() || !pHover->GetResponse())
    {
        m_pHoverControl = nullptr;
        return;
    }
    pHover->DispatchLButtonDblClk(nFlags, point);
    if (m_pHoverControl && !m_pHoverControl->GetRect().PtInRect(point))
        m_pHoverControl = nullptr;
}

void TestDialogHost::Click(int x, int y)
{
    // Move sets hover first; without it Down would not start a hold or set focus.
    Move(x, y);
    Down(x, y);
    Up(x, y);
}

BOOL TestDialogHost::Wheel(int x, int y, bool bDown)
{
    CPoint point(x, y);
    // 1 is toward the user. The hover control is asked first, then each control in order until one
    // handles it.
    UINT nDown = bDown ? 1 : 0;
    if (m_pHoverControl && m_pHoverControl->DispatchScroll(TRUE, nDown, point))
        return TRUE;
    for (CControlBase* pControl : m_vecControls)
    {
        if (pControl->DispatchScroll(TRUE, nDown, point))
            return TRUE;
    }
    return FALSE;
}

UINT TestDialogHost::ModifierCode(bool bCtrl, bool bShift, bool bAlt)
{
    // Alt outranks Shift, and Ctrl is ORed in: Ctrl+Shift gives 0x10|0x11 = 0x11, Ctrl+Alt gives
    // 0x12|0x11 = 0x13.
    UINT nCode = bAlt ? 0x12 : (bShift ? 0x10 : 0);
    if (bCtrl)
        nCode |= 0x11;
    return nCode;
}

BOOL TestDialogHost::Key(UINT nVirtualKey, bool bCtrl, bool bShift, bool bAlt)
{
    UINT nModifier = ModifierCode(bCtrl, bShift, bAlt);
    // Repeat count 1; same order as Wheel, and FALSE means no control handled the key.
    if (m_pHoverControl && m_pHoverControl->DispatchKeyDown(nVirtualKey, 1, nModifier))
        return TRUE;
    for (CControlBase* pControl : m_vecControls)
    {
        if (pControl->DispatchKeyDown(nVirtualKey, 1, nModifier))
            return TRUE;
    }
    return FALSE;
}

void TestDialogHost::Leave()
{
    // During a drag hover stays. Otherwise the hover control gets a move at (-1,-1), a point
    // outside the client area, so it can reset before hover is cleared.
    if (!m_bButtonHeld && m_pHoverControl)
    {
        m_pHoverControl->DispatchMouseMove(0, CPoint(-1, -1));
        m_pHoverControl = nullptr;
    }
}

// ---- hidden window -------------------------------------------------------------------------------

std::vector<MSG> TestDialogHost::TakePosted(UINT uMsg)
{
    std::vector<MSG> found;
    MSG msg;
    // WM_QUIT may be taken off the queue without its window: look at the whole thread's queue.
    HWND hFilter = uMsg == WM_QUIT ? nullptr : m_hWnd;
    // With uMsg as both bounds, only that message is drained, in queue order; without a hidden
    // window the filter is null as well.
    while (::PeekMessageW(&msg, hFilter, uMsg, uMsg, PM_REMOVE))
        found.push_back(msg);
    return found;
}

CRect TestDialogHost::PendingUpdate() const
{
    CRect rc;
    // GetUpdateRect returns FALSE for an empty region.
    if (!m_hWnd || !::GetUpdateRect(m_hWnd, &rc, FALSE))
        return CRect();
    return rc;
}

void TestDialogHost::ValidateAll()
{
    // A null rectangle validates the whole client area.
    if (m_hWnd)
        ::ValidateRect(m_hWnd, nullptr);
}

}  // namespace mt_test
