#pragma once
// The system's edit control as a window object: a Unicode "EDIT" child window created through
// CreateWindowExW and bound to the object for its whole life (subclassed with SetWindowLongPtrW, so
// it needs no common-controls manifest). Text moves only through the wide calls: the narrow ones
// would pass through the ANSI code page and lose every character outside it.
//
// A window destroyed by someone else (its parent going away) still hands its text over: the text is
// read at WM_DESTROY, kept in the object and passed to the destroy callback; at WM_NCDESTROY the
// object forgets the handle (CWnd does), so a stale handle is never used again.
#include <windows.h>

#include <functional>

#include "platform/String.h"
#include "platform/Wnd.h"

class CEdit : public CWnd
{
public:
    CEdit() = default;
    ~CEdit() override;

    // A child of hParent at rc (the parent's client coordinates) with the child id nID. FALSE when
    // no window was made.
    BOOL Create(DWORD dwStyle, const RECT& rc, HWND hParent, UINT nID);

    void SetFont(HFONT hFont, BOOL bRedraw = TRUE);
    void SetWindowText(const CString& strText);
    // The live text while the window exists; afterwards the text it had when it was destroyed.
    CString GetWindowText() const;
    void SetPasswordChar(wchar_t ch);
    wchar_t GetPasswordChar() const;
    // Maximum number of characters the user may type (0: the system's maximum).
    void LimitText(int nMaxChars);
    void SetSel(int nStart, int nEnd, BOOL bNoScroll = FALSE);
    void GetSel(int& nStart, int& nEnd) const;
    void ScrollCaret();

    // Called once, while the window is being destroyed, with its last text.
    void SetDestroyCallback(std::function<void(const CString&)> fnDestroyed) { m_fnDestroyed = std::move(fnDestroyed); }
    // TRUE once the window this object made has been destroyed (by anyone).
    BOOL WasDestroyed() const { return m_bDestroyed; }

protected:
    LRESULT WindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

private:
    CString ReadLiveText() const;

    CString m_strFinalText;
    BOOL m_bDestroyed = FALSE;
    std::function<void(const CString&)> m_fnDestroyed;
};
