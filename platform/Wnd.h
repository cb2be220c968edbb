#pragma once
// A window object bound to its HWND for the window's whole life. The binding happens while the
// window is being created (a thread-local WH_CBT hook subclasses it before WM_NCCREATE), so the
// object sees WM_NCCREATE and WM_CREATE like any other message. Every message of a bound window
// goes to the virtual WindowProc; DefWindowProc hands it to the procedure the window had before.
//
// After WM_NCDESTROY the object is unbound and PostNcDestroy runs. An object that deletes itself
// there asks for it with DeleteAfterDispatch: the delete then waits until the outermost message of
// this window that is still being handled has returned, so code further up its own stack (a nested
// modal loop run from a click, for example) never runs on freed memory.
#include <windows.h>

class CWnd
{
public:
    CWnd();
    // A window still bound here is unbound first (its old procedure restored), then destroyed, so
    // its last messages never reach a half-destroyed object.
    virtual ~CWnd();

    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return GetSafeHwnd(); }
    BOOL IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }

    // The object bound to hWnd, or null (any thread may ask; only the window thread uses the answer).
    static CWnd* FromHandlePermanent(HWND hWnd);
    // Number of windows currently bound (for leak checks).
    static int GetBoundWindowCount();

    // CreateWindowExW with this object bound from the first message on. FALSE when the window was
    // not created.
    BOOL CreateEx(DWORD dwExStyle, LPCWSTR lpszClassName, LPCWSTR lpszWindowName, DWORD dwStyle,
                  int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu = nullptr,
                  LPVOID lpParam = nullptr);
    // Binds an existing window of this thread; FALSE when it is bound already or not a window.
    BOOL SubclassWindow(HWND hWnd);
    // Restores the window's own procedure and forgets it; returns the handle.
    HWND UnsubclassWindow();
    BOOL DestroyWindow();

    // Registers (once per name) a private window class of this module whose procedure is
    // DefWindowProcW; CreateEx then subclasses each window. Returns the name, null on failure.
    static LPCWSTR RegisterWndClass(LPCWSTR lpszClassName, UINT nClassStyle, HCURSOR hCursor,
                                    HBRUSH hbrBackground);

    // Runs through the message's window and its real parents (child windows only: an owned popup's
    // GetParent is its owner, which must not see the popup's keys), asking each bound object to
    // pre-translate the message. TRUE when one of them consumed it.
    static BOOL WalkPreTranslateTree(MSG* pMsg);

    // Small conveniences over the window handle.
    LRESULT SendMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageW(m_hWnd, uMsg, wParam, lParam);
    }
    BOOL PostMessage(UINT uMsg, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return m_hWnd ? ::PostMessageW(m_hWnd, uMsg, wParam, lParam) : FALSE;
    }
    BOOL ShowWindow(int nCmdShow) const { return m_hWnd ? ::ShowWindow(m_hWnd, nCmdShow) : FALSE; }
    BOOL IsWindowVisible() const { return m_hWnd && ::IsWindowVisible(m_hWnd); }
    DWORD GetStyle() const { return m_hWnd ? static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE)) : 0; }
    DWORD GetExStyle() const { return m_hWnd ? static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE)) : 0; }
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    void GetClientRect(RECT* pRect) const;
    void GetWindowRect(RECT* pRect) const;
    // Invalidation of a window that is gone does nothing (InvalidateRect(NULL) would repaint every
    // window on the desktop).
    void InvalidateRect(const RECT* pRect, BOOL bErase = TRUE) const;
    void Invalidate(BOOL bErase = TRUE) const { InvalidateRect(nullptr, bErase); }

    // The default processing of the message: the window's previous procedure.
    LRESULT DefWindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;

protected:
    // Every message of the bound window; the base gives it to DefWindowProc.
    virtual LRESULT WindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Called by the modal and main loops through WalkPreTranslateTree; FALSE lets the message go on.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Called once the window has been bound (before WM_NCCREATE when created through CreateEx).
    virtual void PreSubclassWindow();
    // After WM_NCDESTROY, with the object already unbound. The base does nothing.
    virtual void PostNcDestroy();

    // From PostNcDestroy: delete this object once no message of its window is being handled.
    void DeleteAfterDispatch();

    // Binds the first window that this thread creates while the scope lives to pWnd (the dialog
    // creation functions use it around CreateDialogIndirectParamW).
    class CreationScope
    {
    public:
        explicit CreationScope(CWnd* pWnd);
        ~CreationScope();
        CreationScope(const CreationScope&) = delete;
        CreationScope& operator=(const CreationScope&) = delete;
        BOOL IsHooked() const { return m_bHooked; }

    private:
        CWnd* m_pOuter;
        HHOOK m_hHook = nullptr;
        BOOL m_bHooked = FALSE;
    };
    // TRUE while a message of this window is being handled further up the stack.
    BOOL IsInDispatch() const { return m_nDispatchDepth > 0; }

private:
    static LRESULT CALLBACK StdWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK CbtHookProc(int nCode, WPARAM wParam, LPARAM lParam);
    BOOL Attach(HWND hWnd);
    void Detach();
    void OnNcDestroyed();

    WNDPROC m_pfnSuper = nullptr;
    int m_nDispatchDepth = 0;
    bool m_bDeletePending = false;
    bool m_bDeleted = false;  // guards against a second delete from a nested dispatch
};
