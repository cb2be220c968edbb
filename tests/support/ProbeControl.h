// A control that counts how often it renders into its drawing cache, remembers the cache bitmap it
// rendered into, fills itself with one colour and records the input and messages it gets.
#pragma once

#include <windows.h>

#include <vector>

#include "framework/ControlBase.h"

namespace mt_test {

class ProbeControl : public CControlBase
{
public:
    static constexpr const wchar_t* kClassTag = L"probe";

    ProbeControl(HWND hWnd, CDuiObject* pParent, UINT uID, const CRect& rc, COLORREF clrFill = RGB(0, 0, 255));

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL ChangeFocus(BOOL bFocus) override;
    // Children's messages (a probe can be a container) are recorded.
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

    void SetFill(COLORREF clr) { m_clrFill = clr; }
    // Makes the probe claim the double-click flag (a container that handles double clicks).
    void SetDblClk(BOOL bDblClk) { m_bDblClk = bDblClk; }
    void SetRespondsToMove(BOOL bResponds) { m_bMoveResult = bResponds; }
    // Puts a child into the first list (owned).
    template <class T>
    T* Adopt(T* pChild)
    {
        m_vecControl.push_back(pChild);
        return pChild;
    }
    // Puts a control into the second list (owned).
    template <class T>
    T* AdoptArea(T* pArea)
    {
        m_vecArea.push_back(pArea);
        return pArea;
    }

    int renders = 0;
    HBITMAP lastCacheBitmap = nullptr;
    int lButtonDowns = 0;
    int lButtonUps = 0;
    int mouseMoves = 0;
    int focusGained = 0;
    int focusLost = 0;
    struct Message
    {
        UINT uID;
        UINT uMsg;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Message> messages;

private:
    COLORREF m_clrFill;
    BOOL m_bMoveResult = FALSE;
};

}  // namespace mt_test
