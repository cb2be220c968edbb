#pragma once
// Animated image ("animateimg"): plays a horizontal strip of frames, one after another, driven by
// the window's animation tick (TickAll). It has no timer of its own and registers nowhere, so a
// deleted animation simply stops being ticked.
#include <windows.h>

#include "framework/ControlBaseFont.h"

class CDuiAnimateImage : public CControlBaseFont
{
public:
    static constexpr const wchar_t* kClassTag = L"animateimg";

    CDuiAnimateImage(HWND hWnd, CDuiObject* pParent);
    CDuiAnimateImage(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, const CString& strTitle,
                     BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE, BOOL bRresponse = TRUE);
    ~CDuiAnimateImage() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    // Every "timer-count" ticks while running and visible: the next frame (wrapping to 0), a repaint
    // without the update flag, TRUE.
    BOOL OnTimerTick() override;

    // The frame count; refused (E_FAIL, nothing changed) without an image, for an empty text or a
    // count below 1, since the frame width is the image width divided by it.
    HRESULT SetMaxIndex(const CString& strMaxIndex);
    // "run": only the exact text "true" runs the animation; disabled, nothing changes.
    HRESULT SetRunAttribute(const CString& strRun);
    // Disabled: 0 and nothing changes. The frame is taken only when it lies in [0, frame count).
    BOOL SetRun(BOOL bRun, int nIndex = -1);

    BOOL IsRunning() const { return m_bRunTime; }
    int GetIndex() const { return m_nIndex; }
    int GetMaxIndex() const { return m_nMaxIndex; }
    int GetTimerCount() const { return m_nTimerCount; }
    // The frame a paint shows: the current one, or 0 while "index" is out of range.
    int GetShownFrame() const;

protected:
    void Construct();

    BOOL m_bRunTime = FALSE;
    int m_nIndex = 0;
    int m_nMaxIndex = 10;
    int m_nCount = 0;
    int m_nTimerCount = 5;
};
