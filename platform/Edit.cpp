/*
 * Wraps a system edit window. Create makes the window, and the setters and getters send messages
 * only while a handle exists. WindowProc catches WM_DESTROY to save the final text and call the
 * destroy callback once.
 */
#include "platform/Edit.h"

#include <vector>

CEdit::~CEdit()
{
    // The callback's target may already be half gone: a window still alive here goes silently.
    m_fnDestroyed = nullptr;
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rc, HWND hParent, UINT nID)
{
    // Resets the state left by any earlier window, so the object can make a new one.
    m_bDestroyed = FALSE;
    m_strFinalText.Empty();
    return CreateEx(0, L"EDIT", L"", dwStyle, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, hParent,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)));
}

void CEdit::SetFont(HFONT hFont, BOOL bRedraw)
{
    if (m_hWnd)
        ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(hFont), MAKELPARAM(bRedraw ? 1 : 0, 0));
}

void CEdit::SetWindowText(const CString& strText)
{
    if (m_hWnd)
        ::SetWindowTextW(m_hWnd, strText);
}

CString CEdit::ReadLiveText() const
{
    int nLength = ::GetWindowTextLengthW(m_hWnd);
    if (nLength <= 0)
        return CString();
    // The buffer has one extra slot for the terminator. The count actually read is used, since the
    // text may be shorter than the length reported.
    std::vector<wchar_t> buffer(static_cast<size_t>(nLength) + 1, L'\0');
    int nRead = ::GetWindowTextW(m_hWnd, buffer.data(), nLength + 1);
    return CString(buffer.data(), nRead > 0 ? nRead : 0);
}

CString CEdit::GetWindowText() const
{
    return m_hWnd ? ReadLiveText() : m_strFinalText;
}

void CEdit::SetPasswordChar(wchar_t ch)
{
    if (m_hWnd)
        ::SendMessageW(m_hWnd, EM_SETPASSWORDCHAR, ch, 0);
}

wchar_t CEdit::GetPasswordChar() const
{
    return m_hWnd ? static_cast<wchar_t>(::SendMessageW(m_hWnd, EM_GETPASSWORDCHAR, 0, 0)) : L'\0';
}

void CEdit::LimitText(int nMaxChars)
{
    // A negative limit becomes 0, the system's maximum.
    if (m_hWnd)
        ::SendMessageW(m_hWnd, EM_LIMITTEXT, static_cast<WPARAM>(nMaxChars > 0 ? nMaxChars : 0), 0);
}

void CEdit::SetSel(int nStart, int nEnd, BOOL bNoScroll)
{
    if (!m_hWnd)
        return;
    ::SendMessageW(m_hWnd, EM_SETSEL, static_cast<WPARAM>(nStart), static_cast<LPARAM>(nEnd));
    if (!bNoScroll)
        ScrollCaret();
}

void CEdit::GetSel(int& nStart, int& nEnd) const
{
    // Starts at zero, so a missing window reports an empty selection at 0.
    DWORD dwStart = 0;
    DWORD dwEnd = 0;
    if (m_hWnd)
        ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&dwStart), reinterpret_cast<LPARAM>(&dwEnd));
    nStart = static_cast<int>(dwStart);
    nEnd = static_cast<int>(dwEnd);
}

void CEdit::ScrollCaret()
{
    if (m_hWnd)
        ::SendMessageW(m_hWnd, EM_SCROLLCARET, 0, 0);
}

LRESULT CEdit::WindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // The flag keeps a second WM_DESTROY from overwriting the saved text or calling the callback
    // again.
    if (uMsg == WM_DESTROY && !m_bDestroyed)
    {
        // Read before the system frees the text buffer with the window.
        m_strFinalText = ReadLiveText();
        m_bDestroyed = TRUE;
        if (m_fnDestroyed)
        {
            // A copy is called, so the callback may replace or clear its own slot through
            // SetDestroyCallback while it runs.
            auto fnDestroyed = m_fnDestroyed;
            fnDestroyed(m_strFinalText);
        }
    }
    return CWnd::WindowProc(uMsg, wParam, lParam);
}
