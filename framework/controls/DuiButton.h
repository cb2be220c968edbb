#pragma once
// Push button ("button"): a four-state skin strip stretched to the control (normal, hover, pressed,
// disabled), an optional icon and a title over it, a dotted focus rectangle, an optional cross-fade
// between the normal and the hover look, and the space key as a click. Every look, the fade steps
// included, is rendered once into one cached strip; a state change only copies another frame.
#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "framework/ControlBaseFont.h"

class CDuiButton : public CControlBaseFont
{
public:
    static constexpr const wchar_t* kClassTag = L"button";

    enum ButtonState
    {
        enBSNormal = 0,
        enBSHover = 1,
        enBSDown = 2,
        enBSDisable = 3,
    };

    CDuiButton(HWND hWnd, CDuiObject* pParent);
    CDuiButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle = CString(),
               BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);
    ~CDuiButton() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    void DoSetDisable(BOOL bIsDisable) override;
    BOOL ChangeFocus(BOOL bFocus) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;
    BOOL OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
    BOOL OnTimerTick() override;

    // The icon ("img-btn"); the old icon is deleted first, so a failed load leaves none.
    BOOL SetBtnImageResource(UINT nResourceID, const CString& strType);
    BOOL SetBtnImageFile(const CString& strFile);
    BOOL SetBtnImage(const CString& strImage);

    int GetButtonState() const { return m_enButtonState; }
    int GetFadeIndex() const { return m_nIndex; }
    int GetMaxIndex() const { return m_nMaxIndex; }
    BOOL IsFadeRunning() const { return m_bRunTime; }
    BOOL IsFocused() const { return m_bIsFocus; }
    Gdiplus::ARGB GetTextColor() const { return m_clrText; }
    void SetShowFocus(BOOL bShowFocus);
    // Frame of the cached strip that the next paint copies out.
    int GetShownFrame() const;

protected:
    // Repaints through the parent; bRender also marks the cached strip stale.
    void Repaint(BOOL bRender);
    // A skin frame of the button's own size and nothing over it but a title: the four looks are drawn
    // together from one premultiplied copy of the skin.
    BOOL IsPlainStrip(int nWidth, int nHeight, int nFadeSteps) const;
    void RenderPlainStrip(HDC hDC, int nWidth, int nHeight);
    // Frame nFrame (a look, or a fade step) over the background already in its place in the cache.
    void RenderFrame(int nFrame, int nWidth, int nHeight, int nFadeSteps);
    void RenderTitle(Gdiplus::Graphics& graphics, int xFrame, int nFrame, int nWidth, int nHeight);

    int m_enButtonState = enBSNormal;
    Gdiplus::ARGB m_clrText = 0xFF000000;
    int m_nIndex = 0;  // fade step, 0 .. m_nMaxIndex
    int m_nMaxIndex = 0;
    int m_bAnimate = 0;
    BOOL m_bIsFocus = FALSE;
    BOOL m_bShowFocus = TRUE;
    std::unique_ptr<Gdiplus::Image> m_pImageBtn;
    CSize m_sizeBtnImage;
    BOOL m_bRunTime = FALSE;  // the fade runs on the animation tick
};
