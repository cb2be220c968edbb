#pragma once
// What the hide, link and text buttons share: a text whose colour follows the button state (normal,
// hover, pressed, disabled), frames of the control's size cached side by side in the drawing cache
// and rebuilt only when the cache is stale, and the press that starts a click.
#include <windows.h>
#include <gdiplus.h>

#include <climits>
#include <memory>

#include "framework/ControlBaseFont.h"

class CTextStateButton : public CControlBaseFont
{
public:
    struct StateColors
    {
        Gdiplus::ARGB normal;
        Gdiplus::ARGB hover;
        Gdiplus::ARGB down;
        Gdiplus::ARGB disable;
    };

    // 0 normal, 1 hover, 2 pressed.
    int GetButtonState() const { return m_enButtonState; }

protected:
    CTextStateButton(HWND hWnd, CDuiObject* pParent, const StateColors& colors);
    CTextStateButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle,
                     const StateColors& colors, BOOL bIsVisible, BOOL bIsDisable);

    // "crtext", "crhover", "crpush" and "crdisable" (a value that does not parse keeps the colour);
    // E_FAIL for any other name.
    HRESULT SetStateColor(const CString& strName, const CString& strValue);

    // Copies frame nShown of a strip of nFrames frames to the parent's DC; render(hDC, width, height)
    // builds the strip first when the cache is stale. Nothing for an empty control or a strip wider
    // than a DIB can be.
    template <class Render>
    void DrawFrameStrip(HDC hDC, int nFrames, int nShown, Render render)
    {
        int nWidth = m_rc.Width();
        int nHeight = m_rc.Height();
        long long nStripWidth = static_cast<long long>(nWidth) * nFrames;
        if (nWidth <= 0 || nHeight <= 0 || nStripWidth > INT_MAX)
            return;
        if (BeginCacheRender(hDC, static_cast<int>(nStripWidth), nHeight))
            render(hDC, nWidth, nHeight);
        CopyCacheToDest(hDC, nShown * nWidth);
    }

    // Every frame starts as the parent's pixels under the control; the graphics draws ClearType text
    // into the cache. The control's font, null when none can be made.
    std::unique_ptr<Gdiplus::Font> PrepareFrames(Gdiplus::Graphics& graphics, HDC hDC, int nFrames, int nWidth);

    // A press inside rcHit pushes the button (repainting when that changed) and sends message 1.
    BOOL PressIn(const CRect& rcHit, CPoint point);

    Gdiplus::ARGB m_clrTextNormal;
    Gdiplus::ARGB m_clrTextHover;
    Gdiplus::ARGB m_clrTextDown;
    Gdiplus::ARGB m_clrTextDisable;
    int m_enButtonState = 0;
};
