#pragma once
// Image button ("imgbtn"): the push button with the fade switched on and ten fade steps. The scroll
// bars build their arrow buttons from it.
#include "framework/controls/DuiButton.h"

class CImageButton : public CDuiButton
{
public:
    static constexpr const wchar_t* kClassTag = L"imgbtn";

    CImageButton(HWND hWnd, CDuiObject* pParent);
    CImageButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, BOOL bAnimate = TRUE,
                 CString strTitle = CString(), BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return CDuiButton::kClassTag; }
};
