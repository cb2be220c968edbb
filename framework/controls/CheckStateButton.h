#pragma once
// What the check box ("chkbtn") and the radio button ("radiobtn") share: a six-frame image at the
// left with the title beside it, a dotted focus rectangle, the check flag and the button state that
// picks the frame, the mouse and key handling, disabling and focus. All six looks are rendered once
// into one cached strip; a state change only copies another frame.
//
// A click changes the flag before message 2 goes to the parent, so a handler reading GetCheck sees
// the new value. Space, the shortcut, SetCheck and the "check" attribute change it silently.
#include <windows.h>
#include <gdiplus.h>

#include "framework/ControlBaseFont.h"

class CCheckStateButton : public CControlBaseFont
{
public:
    // Frames of the strip, which are also the button states.
    enum CheckState
    {
        enUnchecked = 0,
        enUncheckedHover = 1,
        enChecked = 2,
        enUncheckedDisabled = 3,
        enCheckedHover = 4,
        enCheckedDisabled = 5,
    };
    static constexpr int kFrameCount = 6;

    CCheckStateButton(HWND hWnd, CDuiObject* pParent);
    CCheckStateButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, const CString& strTitle,
                      BOOL bIsVisible, BOOL bIsDisable);
    ~CCheckStateButton() override;

    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    void DoSetDisable(BOOL bIsDisable) override;
    BOOL ChangeFocus(BOOL bFocus) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;

    BOOL GetCheck() const { return m_bCheck; }
    // Ignored while disabled; otherwise the flag takes the value and the state becomes 2 or 0.
    // Returns the resulting flag.
    virtual BOOL SetCheck(BOOL bCheck);

    int GetButtonState() const { return m_enButtonState; }
    BOOL IsFocused() const { return m_bIsFocus; }
    Gdiplus::ARGB GetTextColor() const { return m_clrText; }

protected:
    // A mouse click released over the control after a press (the flag changes here).
    virtual void ApplyClick() = 0;
    // Space on the focused control or the shortcut; TRUE when the key is taken.
    virtual BOOL ApplyKeyToggle() = 0;

    // Stores the flag and the resting state; TRUE when the flag changed.
    BOOL StoreCheck(BOOL bCheck);
    BOOL IsCountingKey(UINT nChar, UINT nFlags) const;
    int RestingState() const { return m_bCheck ? enChecked : enUnchecked; }
    int HoverState() const { return m_bCheck ? enCheckedHover : enUncheckedHover; }
    // Repaints through the parent; bRender also marks the cached strip stale.
    void Repaint(BOOL bRender);

    int m_enButtonState = enUnchecked;
    BOOL m_bCheck = FALSE;
    BOOL m_bDown = FALSE;  // pressed on the control and not released yet
    BOOL m_bIsFocus = FALSE;
    BOOL m_bShowFocus = TRUE;
    Gdiplus::ARGB m_clrText = 0xFE000000;

private:
    // Frame nFrame (one state) over the background already in its place in the cache.
    void RenderFrame(int nFrame, int nWidth, int nHeight);
};
