/*
 * Hosts an outside window inside a control. Attach reparents the window under the host window,
 * tags it with a window property pointing at this control, and lets a placer move and show it to
 * match the control's rectangle and visibility. GetAttachedWindow returns the window only while
 * that property still names this control, so placement, key forwarding and destruction act only on
 * a window this control still claims. Rectangle changes, visibility changes, paints and timer
 * ticks all just call Place.
 */
#include "framework/controls/DuiNativeWnd.h"

#include <cwchar>

#include "framework/DuiDialogHost.h"
#include "platform/Wnd.h"

CDuiNativeWnd::CDuiNativeWnd(HWND hWnd, CDuiObject* pParent) : CControlBase(hWnd, pParent) {}

CDuiNativeWnd::~CDuiNativeWnd()
{
    DetachWindow();
}

BOOL CDuiNativeWnd::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

// Returns the control's own window when it has one, else the dialog host's window, else null.
HWND CDuiNativeWnd::HostWindow() const
{
    if (m_hWnd)
        return m_hWnd;
    CDuiDialogHost* pHost = FindHostWindow();
    return pHost ? pHost->GetDialogHwnd() : nullptr;
}

HWND CDuiNativeWnd::GetAttachedWindow() const
{
    HWND hWnd = m_hNativeWnd;
    if (!hWnd || !::IsWindow(hWnd))
        return nullptr;
    return ::GetPropW(hWnd, kHostProperty) == static_cast<HANDLE>(const_cast<CDuiNativeWnd*>(this)) ? hWnd : nullptr;
}

void CDuiNativeWnd::DetachWindow()
{
    if (HWND hWnd = GetAttachedWindow())
    {
        ::RemovePropW(hWnd, kHostProperty);
        ::DestroyWindow(hWnd);
    }
    // These are cleared even when no attached window was found, so no stale handle, placement or
    // owned object outlives a detach.
    m_hNativeWnd = nullptr;
    m_placer.Reset();
    m_pWndObject.reset();
}

BOOL CDuiNativeWnd::Attach(HWND hWnd)
{
    if (!hWnd)
        return FALSE;
    DetachWindow();
    // The handle is stored before the validity check, so an invalid handle stays in m_hNativeWnd
    // while Attach returns FALSE; GetAttachedWindow ignores it.
    m_hNativeWnd = hWnd;
    if (!::IsWindow(hWnd))
        return FALSE;

    HWND hHost = HostWindow();
    if (hHost && ::GetAncestor(hWnd, GA_PARENT) != hHost)
    {
        // The control's rectangle is in the host's client coordinates: only a child lines up.
        LONG lStyle = ::GetWindowLongW(hWnd, GWL_STYLE);
        ::SetWindowLongW(hWnd, GWL_STYLE, (lStyle | WS_CHILD) & ~static_cast<LONG>(WS_POPUP));
        ::SetParent(hWnd, hHost);
    }
    ::SetPropW(hWnd, kHostProperty, static_cast<HANDLE>(this));
    // A freshly attached window starts hidden until SetWindowVisible or DoSetVisible shows it.
    SetWindowVisible(FALSE);
    if (!m_strPos.IsEmpty())
        ApplyPos(m_strPos, FALSE);
    Place();
    return TRUE;
}

BOOL CDuiNativeWnd::AttachWindowObject(CWnd* pWndObject)
{
    if (!pWndObject)
        return FALSE;
    if (!Attach(pWndObject->GetSafeHwnd()))
        return FALSE;
    // Ownership is taken only after a successful attach; on failure the pointer is not stored.
    m_pWndObject.reset(pWndObject);
    return TRUE;
}

void CDuiNativeWnd::SetDelayCreate(BOOL bDelayCreate)
{
    // Only a change of mode resets m_bCreated; setting the same mode again keeps it.
    BYTE bNew = bDelayCreate ? 1 : 0;
    if (bNew != m_bDelayCreate)
        m_bCreated = 0;
    m_bDelayCreate = bNew;
}

HRESULT CDuiNativeWnd::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CControlBase::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    if (strName == L"delaycreate")
    {
        if (strValue.IsEmpty())
            return E_FAIL;
        SetDelayCreate(strValue == L"true");
        // Returns 1 while loading and 0 otherwise; an empty value counts as unhandled.
        return bLoading ? 1 : 0;
    }
    return E_FAIL;
}

void CDuiNativeWnd::Place()
{
    if (HWND hWnd = GetAttachedWindow())
        m_placer.Apply(hWnd, this, m_rc, m_bWindowShown && m_bIsVisible);
}

void CDuiNativeWnd::DrawControl(HDC, const CRect&)
{
    // The window paints itself; a paint only tells that the layout may have moved.
    Place();
}

void CDuiNativeWnd::SetRectOnly(const CRect& rc)
{
    m_rc = rc;
    Place();
}

void CDuiNativeWnd::SetWindowVisible(BOOL bIsVisible)
{
    m_bWindowShown = bIsVisible;
    Place();
}

void CDuiNativeWnd::DoSetVisible(BOOL bIsVisible)
{
    m_bIsVisible = bIsVisible;
    SetWindowVisible(bIsVisible);
}

BOOL CDuiNativeWnd::OnKeyDown(UINT nChar, UINT, UINT nFlags)
{
    if (nChar != VK_RETURN && nChar != VK_ESCAPE)
        return FALSE;
    HWND hWnd = GetAttachedWindow();
    if (!hWnd)
        return FALSE;
    // Enter and Escape are forwarded as WM_CHAR, and count as handled when the window replies
    // non-zero.
    return ::SendMessageW(hWnd, WM_CHAR, nChar, nFlags) != 0 ? TRUE : FALSE;
}

BOOL CDuiNativeWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

BOOL CDuiNativeWnd::OnTimerTick()
{
    Place();
    return FALSE;
}
