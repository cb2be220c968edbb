#pragma once
// Picture ("img"): the first frame of the image strip at its own size, tiled, stretched, or as a
// nine-part frame with one or four border sizes. The dialog's background picture is one of these.
#include "framework/ControlBaseFont.h"

class CDuiPicture : public CControlBaseFont
{
public:
    static constexpr const wchar_t* kClassTag = L"img";

    enum ShowMode
    {
        enSMNormal = 0,
        enSMTile = 1,
        enSMExtrude = 2,
        enSMFrame = 3,
        enSMMID = 4,
    };

    CDuiPicture(HWND hWnd, CDuiObject* pParent);
    CDuiPicture(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, BOOL bIsVisible = TRUE);
    ~CDuiPicture() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;

    // 0 and no change when the mode is the current one (in frame mode: with the same frame size);
    // otherwise stores both, repaints and returns 1.
    int SetShowMode(int nShowMode, int nFrameSize);
    int SetMidMode(int nWLT, int nHLT, int nWRB, int nHRB);
    int GetShowMode() const { return m_nShowMode; }
    int GetFrameSize() const { return m_nFrameSize; }

protected:
    void RenderPicture(HDC hdcCache, int nWidth, int nHeight);

    int m_nShowMode = enSMNormal;
    int m_nFrameSize = 3;
    int m_nWLT = 0;
    int m_nHLT = 0;
    int m_nWRB = 0;
    int m_nHRB = 0;
};
