#pragma once
// Slider ("slider"): a horizontal bar filled up to the current value, a thumb the user drags or that
// jumps to a click, and an optional text of the title, the value and a per-cent sign. Every change
// made with the mouse goes to the parent as control message 5 (wParam = the new value).
//
// The drawing cache holds four pictures of the slider stacked vertically, one per thumb frame, so a
// change of the thumb state only copies another band. Window thread only.
#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "framework/ControlBaseFont.h"

class CDuiSlider : public CControlBaseFont
{
public:
    static constexpr const wchar_t* kClassTag = L"slider";

    // Thumb states, which are also the bands of the cache and the frames of the thumb image.
    enum ThumbState
    {
        kThumbNormal = 0,
        kThumbHover = 1,
        kThumbDragging = 2,
        kThumbHidden = 3,
    };

    CDuiSlider(HWND hWnd, CDuiObject* pParent);
    // Code-built form: the value is taken when it lies within [1, maximum].
    CDuiSlider(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, int nValue = 0,
               BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);
    ~CDuiSlider() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    void SetRectOnly(const CRect& rc) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonDown(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;

    // An enabled slider takes a value from 0 to the maximum (above it: the maximum; negative values
    // are ignored) and moves its thumb there; returns the current value.
    int SetSliderValue(int nValue);
    // The value under window x; a change is stored, drawn and sent to the parent (code 5).
    int SetValueFromPoint(int x);

    int GetSliderValue() const { return m_nValue; }
    int GetMaxValue() const { return m_nMaxValue; }
    int GetThumbState() const { return m_nThumbState; }
    CRect GetThumbRect() const { return m_rcThumb; }
    CString GetDisplayText() const;

    // Width of the filled part of a bar w pixels wide: w * value / maximum in 64 bits, kept within
    // [0, w]; 0 for a maximum at or below 0.
    static int FillWidth(int nWidth, int nValue, int nMaxValue);

private:
    void Init();
    // Left edge of the thumb inside the control for the current value.
    int ThumbOffset() const;
    void PlaceThumb();
    void Repaint();
    HRESULT LoadImageAttribute(const CString& strValue, BOOL bLoading, std::unique_ptr<Gdiplus::Image>& pImage,
                               CSize& sizeImage, int nFrames);
    void RenderBand(Gdiplus::Graphics& graphics, int nBand, int nWidth, int nHeight);

    int m_nThumbState = kThumbNormal;
    BOOL m_bHover = FALSE;  // pointer over the control
    int m_nValue = 0;
    int m_nMaxValue = 100;
    int m_nSliderHeight = 0;  // 0: the control's height less the thumb top
    int m_nThumbWidth = 0;    // 0: the thumb image's frame width
    int m_nThumbHeight = 0;   // 0: the thumb image's height
    int m_nThumbTop = 0;
    int m_nHeadLength = 0;
    CRect m_rcThumb;  // window coordinates, for hit testing
    Gdiplus::ARGB m_clrText = 0xFE808080;
    BOOL m_bShowText = FALSE;
    std::unique_ptr<Gdiplus::Image> m_pImageBack;
    CSize m_sizeBack;
    std::unique_ptr<Gdiplus::Image> m_pImageFore;
    CSize m_sizeFore;
    std::unique_ptr<Gdiplus::Image> m_pImageThumb;
    CSize m_sizeThumb;  // frame width (image width / 4), image height
};
