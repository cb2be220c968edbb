// Counts the hides asked of one window while it is shown: a WM_WINDOWPOSCHANGING with SWP_HIDEWINDOW
// or a WM_SHOWWINDOW that hides, seen by a hook on this thread's sent messages. Such a hide reaches
// the display driver, which under X11 waits for the desktop's window manager to confirm it (two
// seconds when there is none) with the window still on the screen. One watch at a time.
#pragma once

#include <windows.h>

namespace mt_test {

class HideWatch
{
public:
    HideWatch()
    {
        s_watched = nullptr;
        s_hides = 0;
        m_hHook = ::SetWindowsHookExW(WH_CALLWNDPROC, &HideWatch::Count, nullptr, ::GetCurrentThreadId());
    }
    ~HideWatch()
    {
        if (m_hHook)
            ::UnhookWindowsHookEx(m_hHook);
        s_watched = nullptr;
    }
    HideWatch(const HideWatch&) = delete;
    HideWatch& operator=(const HideWatch&) = delete;

    bool Hooked() const { return m_hHook != nullptr; }
    // Watches hWnd from now on, with no hides counted yet.
    void Watch(HWND hWnd)
    {
        s_watched = hWnd;
        s_hides = 0;
    }
    HWND Watched() const { return s_watched; }
    int Hides() const { return s_hides; }

private:
    static LRESULT CALLBACK Count(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && cwp->hwnd == s_watched && ::IsWindowVisible(cwp->hwnd))
        {
            if (cwp->message == WM_WINDOWPOSCHANGING &&
                (reinterpret_cast<const WINDOWPOS*>(cwp->lParam)->flags & SWP_HIDEWINDOW))
                ++s_hides;
            if (cwp->message == WM_SHOWWINDOW && !cwp->wParam)
                ++s_hides;
        }
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }

    HHOOK m_hHook = nullptr;
    static inline HWND s_watched = nullptr;
    static inline int s_hides = 0;
};

}  // namespace mt_test
