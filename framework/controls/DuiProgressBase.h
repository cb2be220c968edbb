#pragma once
// The progress bar both progress classes are made of ("progress" and the product's "progressMorvel"):
// a value between 0 and a maximum shown as the filled part of a bar drawn from a back and a fore
// image (or from the two frames of the control's own image strip), optionally with the value as
// text, and a running mode that advances the value on the dialog's animation tick. The product bar
// adds a colour mode in which back and filled part are colour fills; the standard bar never enters
// it, since only the product bar reads "draw-by-color".
//
// The class has no tag of its own: CDuiProgress and CDuiProgressMorvel derive from it and answer
// their own tag only. Window thread only.
#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "framework/ControlBaseFont.h"

class CDuiProgressBase : public CControlBaseFont
{
public:
    CDuiProgressBase(HWND hWnd, CDuiObject* pParent);
    CDuiProgressBase(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, int nProgress,
                     BOOL bIsVisible, BOOL bIsDisable);
    ~CDuiProgressBase() override;

    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    BOOL OnTimerTick() override;

    // An enabled bar takes a value from 0 to the maximum (above it: the maximum); returns the value.
    int SetProgress(int nProgress);
    // An enabled bar starts or stops running and takes the value when it lies from 0 to the
    // maximum; returns the running flag.
    BOOL SetRun(BOOL bRun, int nIndex = -1);
    int GetProgress() const { return m_nProgress; }
    int GetMaxProgress() const { return m_nMaxProgress; }
    BOOL IsRunning() const { return m_bRunTime; }

    // Width of the filled part of a bar w pixels wide: w * value / maximum in 64 bits, kept within 0
    // to w; nothing for a maximum at or below 0.
    static int FillWidth(int nWidth, int nProgress, int nMaxProgress);

protected:
    void Repaint();
    HRESULT LoadImageAttribute(const CString& strValue, BOOL bLoading, std::unique_ptr<Gdiplus::Image>& pImage,
                               CSize& sizeImage);
    void RenderBar(Gdiplus::Graphics& graphics, int nWidth, int nHeight);
    void RenderText(Gdiplus::Graphics& graphics, int nWidth, int nHeight);

    int m_nProgress = 0;
    int m_nMaxProgress = 100;
    int m_nCount = 0;       // ticks since the last step
    int m_nTimerCount = 3;  // ticks per step of a running bar
    int m_nHeadLength = 0;  // borders kept unstretched when an image is drawn
    Gdiplus::ARGB m_clrText = 0xFE808080;
    int m_bShowText = 0;
    Gdiplus::ARGB m_clrBack = 0xFF000000;  // colour mode only
    Gdiplus::ARGB m_clrFore = 0xFF000000;
    int m_nDrawByColor = 0;  // 1: colour mode
    std::unique_ptr<Gdiplus::Image> m_pImageBack;
    CSize m_sizeBack;
    std::unique_ptr<Gdiplus::Image> m_pImageFore;
    CSize m_sizeFore;
    BOOL m_bRunTime = FALSE;  // running: the tick advances the value
};
