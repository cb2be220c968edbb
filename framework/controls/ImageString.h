#pragma once
// Image string ("imgstr"): the title shown as a row of pictures cut from one image strip. The
// "mask" lists the characters the strip's frames show, in frame order; each title character draws
// the frame of its first position in the mask, a character the mask lacks leaves a gap of one
// frame. A typical use is a number drawn in the skin's own digit images. No input of its own.
#include <windows.h>

#include "framework/ControlBaseFont.h"

class CImageString : public CControlBaseFont
{
public:
    static constexpr const wchar_t* kClassTag = L"imgstr";

    CImageString(HWND hWnd, CDuiObject* pParent);
    ~CImageString() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    void DrawControl(HDC hDC, const CRect& rcUpdate) override;
    // A strip that arrives after the mask is cut by the mask's length.
    BOOL SetImageFromFile(const CString& strFile) override;
    BOOL SetImageFromResource(UINT nResourceID, const CString& strType) override;

    // An empty mask is refused (E_FAIL) and changes nothing. Otherwise the mask sets the frame count
    // and, when a strip is loaded, the frame size; S_OK.
    HRESULT SetMask(const CString& strMask, BOOL bLoading);
    CString GetMask() const { return m_strMask; }

private:
    // Frame size from the strip and the mask; nothing without a strip or a mask.
    void DeriveFrameSize();

    CString m_strMask;
};
