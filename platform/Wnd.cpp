/*
 * Binds CWnd objects to window handles through a process-wide map and routes every message of a
 * bound window through StdWndProc to its virtual WindowProc. CreateEx binds its window during
 * creation through a thread-local CBT hook, so the object sees the window's first messages;
 * SubclassWindow binds a window that already exists. Binding replaces the window procedure and
 * keeps the previous one for DefWindowProc. StdWndProc counts nested dispatches, so the unbind on
 * WM_NCDESTROY and any deletion asked for inside a handler take place only once it is safe.
 */
#include "platform/Wnd.h"

#include <unordered_map>

#include "platform/CriticalSection.h"

namespace {

// Every bound window of the process. Looked up on each message; changed only by the window thread
// that binds or unbinds a window.
struct WindowMap
{
    CriticalSection lock;
    std::unordered_map<HWND, CWnd*> map;
};

WindowMap& Windows()
{
    // A function-local static is built on first use, so a lookup made from a global constructor
    // still finds a constructed map.
    static WindowMap windows;
    return windows;
}

// The creation hook of this thread: the object waiting for the next window, and the hook itself.
struct CreationHook
{
    CWnd* pWndInit = nullptr;
    HHOOK hHook = nullptr;
};
// Being thread_local, each thread hooks only the windows it creates itself.
thread_local CreationHook t_creation;

}  // namespace

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    if (m_hWnd)
    {
        HWND hWnd = m_hWnd;
        Detach();
        // Only the thread that owns a window may destroy it; Detach runs first so the
        // destruction's messages no longer reach this object while it is being destroyed.
        if (::IsWindow(hWnd) && ::GetWindowThreadProcessId(hWnd, nullptr) == ::GetCurrentThreadId())
            ::DestroyWindow(hWnd);
    }
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    WindowMap& w = Windows();
    CriticalSectionLock lock(w.lock);
    auto it = w.map.find(hWnd);
    return it == w.map.end() ? nullptr : it->second;
}

int CWnd::GetBoundWindowCount()
{
    WindowMap& w = Windows();
    CriticalSectionLock lock(w.lock);
    return static_cast<int>(w.map.size());
}

BOOL CWnd::Attach(HWND hWnd)
{
    if (!hWnd || m_hWnd)
        return FALSE;
    {
        WindowMap& w = Windows();
        CriticalSectionLock lock(w.lock);
        // A handle already bound to another object is refused, and m_hWnd stays unset.
        if (!w.map.emplace(hWnd, this).second)
            return FALSE;
    }
    m_hWnd = hWnd;
    WNDPROC pfnOld = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::StdWndProc)));
    // When the window already ran StdWndProc there is no earlier procedure to call, so
    // DefWindowProc falls back to DefWindowProcW.
    m_pfnSuper = (pfnOld == &CWnd::StdWndProc) ? nullptr : pfnOld;
    PreSubclassWindow();
    return TRUE;
}

void CWnd::Detach()
{
    if (!m_hWnd)
        return;
    // Only our own procedure is put back: a procedure installed after ours (a shadow that follows
    // the window) keeps calling the one it saved.
    if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) == &CWnd::StdWndProc && m_pfnSuper)
        ::SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    {
        WindowMap& w = Windows();
        CriticalSectionLock lock(w.lock);
        auto it = w.map.find(m_hWnd);
        if (it != w.map.end() && it->second == this)
            w.map.erase(it);
    }
    m_hWnd = nullptr;
}

// Scopes nest: each one saves the outer waiting object, and only the outermost installs the hook,
// which the inner scopes then share.
CWnd::CreationScope::CreationScope(CWnd* pWnd) : m_pOuter(t_creation.pWndInit)
{
    if (!t_creation.hHook)
    {
        m_hHook = ::SetWindowsHookExW(WH_CBT, &CWnd::CbtHookProc, nullptr, ::GetCurrentThreadId());
        t_creation.hHook = m_hHook;
    }
    // True when this thread has a hook, whether this scope or an outer one installed it.
    m_bHooked = t_creation.hHook != nullptr;
    t_creation.pWndInit = pWnd;
}

CWnd::CreationScope::~CreationScope()
{
    // Restores the waiting object exactly as it was when this scope began.
    t_creation.pWndInit = m_pOuter;
    if (m_hHook)
    {
        ::UnhookWindowsHookEx(m_hHook);
        t_creation.hHook = nullptr;
    }
}

LRESULT CALLBACK CWnd::CbtHookProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode == HCBT_CREATEWND && t_creation.pWndInit)
    {
        // Taken by the first window only: windows created while this one initialises (its tool tip,
        // its children) are not ours.
        CWnd* pWnd = t_creation.pWndInit;
        t_creation.pWndInit = nullptr;
        pWnd->Attach(reinterpret_cast<HWND>(wParam));
    }
    return ::CallNextHookEx(t_creation.hHook, nCode, wParam, lParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, LPVOID lpParam)
{
    if (m_hWnd)
        return FALSE;
    HWND hWnd = nullptr;
    {
        CreationScope scope(this);
        if (!scope.IsHooked())
            return FALSE;
        hWnd = ::CreateWindowExW(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, nWidth, nHeight,
                                 hWndParent, hMenu, ::GetModuleHandleW(nullptr), lpParam);
    }
    // TRUE only when the hook bound this object to the very window that was returned.
    return (hWnd && m_hWnd == hWnd) ? TRUE : FALSE;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!hWnd || !::IsWindow(hWnd) || FromHandlePermanent(hWnd))
        return FALSE;
    return Attach(hWnd);
}

HWND CWnd::UnsubclassWindow()
{
    HWND hWnd = m_hWnd;
    Detach();
    return hWnd;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

LPCWSTR CWnd::RegisterWndClass(LPCWSTR lpszClassName, UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground)
{
    HINSTANCE hInst = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof(wc);
    // An existing class of that name in this module is reused as it is, whatever its style, cursor
    // or brush.
    if (::GetClassInfoExW(hInst, lpszClassName, &wc))
        return lpszClassName;
    wc.cbSize = sizeof(wc);
    wc.style = nClassStyle;
    // The class procedure stays DefWindowProcW; CreateEx's hook replaces it with StdWndProc and
    // saves DefWindowProcW as the super procedure.
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = hInst;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = lpszClassName;
    if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return nullptr;
    return lpszClassName;
}

BOOL CWnd::WalkPreTranslateTree(MSG* pMsg)
{
    for (HWND hWnd = pMsg->hwnd; hWnd;)
    {
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        // The walk climbs to the parent only while the window is a child, so a top-level or popup
        // window ends it; a TRUE from any bound window's PreTranslateMessage consumes the message.
        if (!(::GetWindowLongW(hWnd, GWL_STYLE) & WS_CHILD))
            break;
        hWnd = ::GetParent(hWnd);
    }
    return FALSE;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    if (!m_hWnd)
        return FALSE;
    DWORD dwStyle = GetStyle();
    DWORD dwNew = (dwStyle & ~dwRemove) | dwAdd;
    // An unchanged style returns FALSE and skips SetWindowPos.
    if (dwNew == dwStyle)
        return FALSE;
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(dwNew));
    // With nFlags zero the new style is only stored; flags such as SWP_FRAMECHANGED make the
    // window apply it.
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    if (!m_hWnd)
        return FALSE;
    DWORD dwStyle = GetExStyle();
    DWORD dwNew = (dwStyle & ~dwRemove) | dwAdd;
    if (dwNew == dwStyle)
        return FALSE;
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(dwNew));
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

void CWnd::GetClientRect(RECT* pRect) const
{
    // An unbound window or a failed call yields an empty rectangle rather than leaving *pRect
    // unset.
    if (!m_hWnd || !::GetClientRect(m_hWnd, pRect))
        ::SetRectEmpty(pRect);
}

void CWnd::GetWindowRect(RECT* pRect) const
{
    if (!m_hWnd || !::GetWindowRect(m_hWnd, pRect))
        ::SetRectEmpty(pRect);
}

void CWnd::InvalidateRect(const RECT* pRect, BOOL bErase) const
{
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, pRect, bErase);
}

LRESULT CWnd::DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Unhandled messages go to the procedure replaced at Attach, or to DefWindowProcW when there
    // was none.
    if (m_pfnSuper)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, uMsg, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(uMsg, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

void CWnd::PreSubclassWindow() {}

void CWnd::PostNcDestroy() {}

void CWnd::DeleteAfterDispatch()
{
    if (m_bDeleted)
        return;
    // Inside a dispatch StdWndProc still uses the object after WindowProc returns, so the deletion
    // waits until the outermost dispatch unwinds.
    if (m_nDispatchDepth > 0)
    {
        m_bDeletePending = true;
        return;
    }
    m_bDeleted = true;
    delete this;
}

void CWnd::OnNcDestroyed()
{
    // Detach runs before PostNcDestroy, so an override that deletes the object leaves no map entry
    // pointing to it.
    Detach();
    PostNcDestroy();
}

LRESULT CALLBACK CWnd::StdWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = FromHandlePermanent(hWnd);
    // A handle with no bound object gets default processing.
    if (!pWnd)
        return ::DefWindowProcW(hWnd, uMsg, wParam, lParam);
    ++pWnd->m_nDispatchDepth;
    LRESULT lResult = pWnd->WindowProc(uMsg, wParam, lParam);
    // The comparison skips the unbind when the handler already detached the object or bound it to
    // another window.
    if (uMsg == WM_NCDESTROY && pWnd->m_hWnd == hWnd)
        pWnd->OnNcDestroyed();
    // Only the outermost dispatch performs a deletion requested during nested messages, and
    // nothing touches the object after the delete.
    if (--pWnd->m_nDispatchDepth == 0 && pWnd->m_bDeletePending)
    {
        pWnd->m_bDeletePending = false;
        pWnd->m_bDeleted = true;
        delete pWnd;
    }
    return lResult;
}
