#pragma once
// The system tool-tip window of one owner window. The tool-tip window is owned by that window; the
// holder destroys it when asked or when it goes, whichever comes first.
#include <windows.h>

class CToolTipCtrl
{
public:
    CToolTipCtrl() = default;
    ~CToolTipCtrl() { DestroyWindow(); }
    CToolTipCtrl(const CToolTipCtrl&) = delete;
    CToolTipCtrl& operator=(const CToolTipCtrl&) = delete;

    // FALSE when the window could not be created (a second Create keeps the first window).
    BOOL Create(HWND hWndOwner, DWORD dwStyle = 0);
    void DestroyWindow();
    HWND GetSafeHwnd() const { return m_hWnd; }

    // A tool for a rectangle of the owner's client area.
    BOOL AddTool(UINT nIDTool, LPCWSTR lpszText, const RECT& rcTool);
    void DelTool(UINT nIDTool);
    void Activate(BOOL bActivate);
    int SetMaxTipWidth(int nWidth);
    // Mouse messages of the owner, so the tool tip knows when to show itself.
    void RelayEvent(const MSG* pMsg);

private:
    HWND m_hWnd = nullptr;
    HWND m_hWndOwner = nullptr;
};
