/*
 * Wraps a native window in a C++ object. Create registers either a fresh class or a superclass of
 * an existing class, then creates the window with the object as creation data; Subclass instead
 * takes over a window that already exists. WndProc and ControlProc recover the object on
 * WM_NCCREATE, keep it in the window's user data or in a window property, and forward each later
 * message to the virtual HandleMessage. HandleMessage tries a small table of virtual handlers and
 * otherwise passes the message on to m_OldWndProc. On WM_NCDESTROY, FinalMessage detaches the
 * object from the handle before OnFinalMessage runs, where a derived class may delete itself.
 */
#include "framework/WindowWnd.h"

#include "framework/DuiSystem.h"

namespace {

// ControlProc stores the object pointer under this property name instead of in the user data slot
// that WndProc uses.
const wchar_t kObjectProperty[] = L"WndX";

}  // namespace

// Starts with the default procedure, so HandleMessage's fall-through works for windows of a plain
// class, where nothing else replaces it.
CWindowWnd::CWindowWnd() : m_OldWndProc(::DefWindowProcW) {}

CWindowWnd::~CWindowWnd() = default;

HINSTANCE CWindowWnd::GetModuleInstance()
{
    // DuiSystem is asked only when it exists, and a null instance from it also falls back to the
    // executable's handle below.
    HINSTANCE hInst = DuiSystem::HasInstance() ? DuiSystem::Instance()->GetInstance() : nullptr;
    return hInst ? hInst : ::GetModuleHandleW(nullptr);
}

LPCWSTR CWindowWnd::GetWindowClassName() const
{
    return nullptr;
}

LPCWSTR CWindowWnd::GetSuperClassName() const
{
    return nullptr;
}

UINT CWindowWnd::GetClassStyle() const
{
    return 0;
}

// Registers a plain class whose procedure is WndProc. A name that is already registered counts as
// success, so every object of the same class can call this on each Create.
BOOL CWindowWnd::RegisterWindowClass()
{
    LPCWSTR lpszName = GetWindowClassName();
    if (!lpszName)
        return FALSE;
    WNDCLASSW wc = {};
    wc.style = GetClassStyle();
    wc.lpfnWndProc = &CWindowWnd::WndProc;
    wc.hInstance = GetModuleInstance();
    wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
    wc.lpszClassName = lpszName;
    ATOM atom = ::RegisterClassW(&wc);
    // GetLastError is read only when registration returned zero, so a stale error code cannot turn
    // a success into a failure.
    return (atom != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS) ? TRUE : FALSE;
}

// Copies an existing class's description, swaps in ControlProc and this class's name, and
// registers the result. The system classes are searched first (null instance), then the module's
// own classes.
BOOL CWindowWnd::RegisterSuperclass()
{
    LPCWSTR lpszName = GetWindowClassName();
    LPCWSTR lpszSuper = GetSuperClassName();
    if (!lpszName || !lpszSuper)
        return FALSE;
    HINSTANCE hInst = GetModuleInstance();
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    if (!::GetClassInfoExW(nullptr, lpszSuper, &wc))
    {
        wc.cbSize = sizeof(wc);
        if (!::GetClassInfoExW(hInst, lpszSuper, &wc))
            return FALSE;
    }
    // Every object of the superclass calls the original class procedure.
    m_OldWndProc = wc.lpfnWndProc;
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &CWindowWnd::ControlProc;
    wc.hInstance = hInst;
    wc.lpszClassName = lpszName;
    ATOM atom = ::RegisterClassExW(&wc);
    return (atom != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS) ? TRUE : FALSE;
}

HWND CWindowWnd::Create(HWND hwndParent, LPCWSTR pstrName, DWORD dwStyle, DWORD dwExStyle, int x, int y, int cx,
                        int cy, HMENU hMenu)
{
    // A class that names a superclass gets ControlProc and a property-held pointer; any other
    // class gets WndProc and the user data slot.
    BOOL bRegistered = GetSuperClassName() ? RegisterSuperclass() : RegisterWindowClass();
    if (!bRegistered)
        return nullptr;
    // this travels as the creation parameter. The procedures read it on WM_NCCREATE and set m_hWnd
    // there, before CreateWindowExW returns, so messages from WM_NCCREATE on reach HandleMessage,
    // while earlier ones go to DefWindowProcW.
    m_hWnd = ::CreateWindowExW(dwExStyle, GetWindowClassName(), pstrName, dwStyle, x, y, cx, cy, hwndParent, hMenu,
                               GetModuleInstance(), this);
    return m_hWnd;
}

HWND CWindowWnd::Create(HWND hwndParent, LPCWSTR pstrName, DWORD dwStyle, DWORD dwExStyle, const RECT& rc,
                        HMENU hMenu)
{
    // Converts the rectangle to an origin and a size; e.g. {10,20,110,70} gives x 10, y 20, cx
    // 100, cy 50.
    return Create(hwndParent, pstrName, dwStyle, dwExStyle, rc.left, rc.top, rc.right - rc.left,
                  rc.bottom - rc.top, hMenu);
}

// The pointer goes into user data before the procedure is swapped, so WndProc can find the object
// on the very first message it receives.
HWND CWindowWnd::Subclass(HWND hWnd)
{
    if (!::IsWindow(hWnd))
        return nullptr;
    ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetLastError(0);
    // SetWindowLongPtrW returns the previous value, which is zero on failure but could also be
    // zero on success. Clearing the error beforehand lets the check below tell the two apart.
    LONG_PTR pOld = ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWindowWnd::WndProc));
    if (pOld == 0 && ::GetLastError() != 0)
    {
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
        return nullptr;
    }
    m_OldWndProc = reinterpret_cast<WNDPROC>(pOld);
    m_bSubclassed = TRUE;
    m_hWnd = hWnd;
    return m_hWnd;
}

// Reverts only a procedure that this object installed through Subclass. The user data slot and
// m_hWnd keep their values afterwards.
void CWindowWnd::Unsubclass()
{
    if (!::IsWindow(m_hWnd) || !m_bSubclassed)
        return;
    ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_OldWndProc));
    // Later fall-throughs in HandleMessage go to the default procedure rather than to the restored
    // one.
    m_OldWndProc = ::DefWindowProcW;
    m_bSubclassed = FALSE;
}

void CWindowWnd::ShowWindow(bool bShow, bool bTakeFocus)
{
    if (!::IsWindow(m_hWnd))
        return;
    ::ShowWindow(m_hWnd, bShow ? (bTakeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE) : SW_HIDE);
}

// m_hWnd must be a valid window. Its owner, if any, stays disabled for as long as the loop runs.
BOOL CWindowWnd::ShowModal()
{
    HWND hWndOwner = ::GetWindow(m_hWnd, GW_OWNER);
    ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    if (hWndOwner)
        ::EnableWindow(hWndOwner, FALSE);
    MSG msg = {};
    while (::IsWindow(m_hWnd) && ::GetMessageW(&msg, nullptr, 0, 0))
    {
        // The owner is re-enabled before the close is dispatched, so it is already enabled when
        // this window is destroyed and activation can move back to it.
        if (msg.message == WM_CLOSE && msg.hwnd == m_hWnd && hWndOwner)
        {
            ::EnableWindow(hWndOwner, TRUE);
            ::SetFocus(hWndOwner);
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    if (hWndOwner)
    {
        ::EnableWindow(hWndOwner, TRUE);
        ::SetFocus(hWndOwner);
    }
    // A WM_QUIT taken by this loop is posted again with its exit code, so the outer message loop
    // ends as well.
    if (msg.message == WM_QUIT)
        ::PostQuitMessage(static_cast<int>(msg.wParam));
    return TRUE;
}

// Posts rather than sends, so the close runs later from the message loop and the caller returns
// first.
void CWindowWnd::Close()
{
    if (::IsWindow(m_hWnd))
        ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CWindowWnd::Destroy()
{
    if (::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd);
}

void CWindowWnd::CenterWindow()
{
    if (!::IsWindow(m_hWnd))
        return;
    // Centres the window over its owner when there is one, otherwise over the nearest monitor's
    // work area, then clamps it into that work area. E.g. work area 0..1920, owner 1700..2100 and
    // width 400: the centre of 1900 gives x 1700, and because 1700+400 > 1920, x moves to 1520.
    RECT rcWnd;
    ::GetWindowRect(m_hWnd, &rcWnd);
    int w = rcWnd.right - rcWnd.left;
    int h = rcWnd.bottom - rcWnd.top;

    RECT rcWork = {0, 0, 0, 0};
    MONITORINFO mi = {};
    mi.cbSize = sizeof(mi);
    if (::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi))
        rcWork = mi.rcWork;
    else
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcWork, 0);

    RECT rcRef = rcWork;
    if (HWND hOwner = ::GetWindow(m_hWnd, GW_OWNER))
        ::GetWindowRect(hOwner, &rcRef);

    int x = (rcRef.left + rcRef.right) / 2 - w / 2;
    int y = (rcRef.top + rcRef.bottom) / 2 - h / 2;
    if (x < rcWork.left)
        x = rcWork.left;
    else if (x + w > rcWork.right)
        x = rcWork.right - w;
    if (y < rcWork.top)
        y = rcWork.top;
    else if (y + h > rcWork.bottom)
        y = rcWork.bottom - h;
    ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWindowWnd::SetIcon(UINT nRes)
{
    if (!::IsWindow(m_hWnd))
        return;
    // Shared icons belong to the module: nothing to destroy when the window goes.
    HINSTANCE hInst = GetModuleInstance();
    HANDLE hBig = ::LoadImageW(hInst, MAKEINTRESOURCEW(nRes), IMAGE_ICON, ::GetSystemMetrics(SM_CXICON),
                               ::GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR | LR_SHARED);
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hBig));
    HANDLE hSmall = ::LoadImageW(hInst, MAKEINTRESOURCEW(nRes), IMAGE_ICON, ::GetSystemMetrics(SM_CXSMICON),
                                 ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR | LR_SHARED);
    ::SendMessageW(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(hSmall));
}

LRESULT CWindowWnd::SendMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWindowWnd::PostMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageW(m_hWnd, uMsg, wParam, lParam);
}

// Sizes the window so that its client area becomes cx by cy, where -1 keeps the current client
// width or height. AdjustWindowRectEx adds the frame, the caption and any menu bar; e.g. a frame
// of 8 per side plus a 31-pixel caption turns 300x200 into 316x247.
void CWindowWnd::ResizeClient(int cx, int cy)
{
    if (!::IsWindow(m_hWnd))
        return;
    RECT rc = {0, 0, 0, 0};
    if (!::GetClientRect(m_hWnd, &rc))
        return;
    if (cx != -1)
        rc.right = cx;
    if (cy != -1)
        rc.bottom = cy;
    DWORD dwStyle = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
    DWORD dwExStyle = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE));
    // For a child window, GetMenu returns its identifier rather than a menu, so it must not count
    // as a menu bar.
    BOOL bMenu = (!(dwStyle & WS_CHILD) && ::GetMenu(m_hWnd) != nullptr) ? TRUE : FALSE;
    if (!::AdjustWindowRectEx(&rc, dwStyle, bMenu, dwExStyle))
        return;
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top,
                   SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}

// Looks the message up in a fixed table of virtual handlers. Each handler runs with bHandled
// preset to TRUE: if the handler leaves it TRUE, its result is returned; if it sets it FALSE, the
// message goes on to m_OldWndProc, like any message not in the table. The base handlers all return
// 0 and leave bHandled TRUE, so by default these five messages are swallowed.
LRESULT CWindowWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    using Slot = LRESULT (CWindowWnd::*)(UINT, WPARAM, LPARAM, BOOL&);
    struct Entry
    {
        UINT uMsg;
        Slot pfn;
    };
    // The table is built once. Its member pointers dispatch virtually, so overrides in derived
    // classes are reached.
    static const Entry kSlots[] = {
        {WM_SETFOCUS, &CWindowWnd::OnSetFocus},
        {WM_KILLFOCUS, &CWindowWnd::OnKillFocus},
        {WM_PAINT, &CWindowWnd::OnPaint},
        {WM_ERASEBKGND, &CWindowWnd::OnEraseBkgnd},
        {WM_MOUSEACTIVATE, &CWindowWnd::OnMouseActivate},
    };
    for (const Entry& e : kSlots)
    {
        if (e.uMsg != uMsg)
            continue;
        BOOL bHandled = TRUE;
        LRESULT lRes = (this->*e.pfn)(uMsg, wParam, lParam, bHandled);
        if (bHandled)
            return lRes;
        // Each message appears only once in the table, so the search stops at the first match.
        break;
    }
    return ::CallWindowProcW(m_OldWndProc, m_hWnd, uMsg, wParam, lParam);
}

// Does nothing by default, so the object outlives its window unless a derived class deletes it
// here.
void CWindowWnd::OnFinalMessage(HWND) {}

LRESULT CWindowWnd::OnMouseActivate(UINT, WPARAM, LPARAM, BOOL&)
{
    return 0;
}

LRESULT CWindowWnd::OnSetFocus(UINT, WPARAM, LPARAM, BOOL&)
{
    return 0;
}

LRESULT CWindowWnd::OnKillFocus(UINT, WPARAM, LPARAM, BOOL&)
{
    return 0;
}

LRESULT CWindowWnd::OnEraseBkgnd(UINT, WPARAM, LPARAM, BOOL&)
{
    return 0;
}

LRESULT CWindowWnd::OnPaint(UINT, WPARAM, LPARAM, BOOL&)
{
    return 0;
}

// Runs the previous procedure on WM_NCDESTROY first, so it still sees a fully attached window. It
// then removes the stored pointer (the property for ControlProc windows, user data otherwise),
// restores a subclassed procedure and clears m_hWnd. OnFinalMessage comes last because it may
// delete pThis, and nothing touches pThis after it.
LRESULT CWindowWnd::FinalMessage(CWindowWnd* pThis, HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam,
                                 bool bProperty)
{
    // m_OldWndProc is read here, before Unsubclass resets it.
    LRESULT lRes = ::CallWindowProcW(pThis->m_OldWndProc, hWnd, uMsg, wParam, lParam);
    if (bProperty)
        ::RemovePropW(hWnd, kObjectProperty);
    else
        ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0);
    if (pThis->m_bSubclassed)
        pThis->Unsubclass();
    pThis->m_hWnd = nullptr;
    // Last: the object may delete itself here.
    pThis->OnFinalMessage(hWnd);
    return lRes;
}

// Procedure for plain classes and for subclassed windows. The object arrives through the creation
// parameters on WM_NCCREATE and is kept in the user data slot, where every later message looks it
// up. Windows without an object go to DefWindowProcW.
LRESULT CALLBACK CWindowWnd::WndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CWindowWnd* pThis = nullptr;
    if (uMsg == WM_NCCREATE)
    {
        auto* lpcs = reinterpret_cast<LPCREATESTRUCTW>(lParam);
        pThis = static_cast<CWindowWnd*>(lpcs->lpCreateParams);
        // A null creation parameter, for instance from a window of this class created elsewhere,
        // leaves the window unattached.
        if (pThis)
        {
            pThis->m_hWnd = hWnd;
            ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pThis));
        }
    }
    else
    {
        pThis = reinterpret_cast<CWindowWnd*>(::GetWindowLongPtrW(hWnd, GWLP_USERDATA));
        if (uMsg == WM_NCDESTROY && pThis)
            return FinalMessage(pThis, hWnd, uMsg, wParam, lParam, false);
    }
    if (pThis)
        return pThis->HandleMessage(uMsg, wParam, lParam);
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// Applies the same routing as WndProc to superclassed windows, but keeps the object pointer in a
// window property, leaving the user data slot to the original class procedure.
LRESULT CALLBACK CWindowWnd::ControlProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CWindowWnd* pThis = nullptr;
    if (uMsg == WM_NCCREATE)
    {
        auto* lpcs = reinterpret_cast<LPCREATESTRUCTW>(lParam);
        pThis = static_cast<CWindowWnd*>(lpcs->lpCreateParams);
        if (pThis)
        {
            ::SetPropW(hWnd, kObjectProperty, pThis);
            pThis->m_hWnd = hWnd;
        }
    }
    else
    {
        pThis = static_cast<CWindowWnd*>(::GetPropW(hWnd, kObjectProperty));
        if (uMsg == WM_NCDESTROY && pThis)
            return FinalMessage(pThis, hWnd, uMsg, wParam, lParam, true);
    }
    if (pThis)
        return pThis->HandleMessage(uMsg, wParam, lParam);
    return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
}
