#pragma once
// Check box ("chkbtn"): a click, space on the focused box or its shortcut inverts the check flag.
#include "framework/controls/CheckStateButton.h"

class CCheckButton : public CCheckStateButton
{
public:
    static constexpr const wchar_t* kClassTag = L"chkbtn";

    CCheckButton(HWND hWnd, CDuiObject* pParent);
    CCheckButton(HWND hWnd, CDuiObject* pParent, UINT uControlID, CRect rc, CString strTitle = CString(),
                 BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);
    ~CCheckButton() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }

protected:
    void ApplyClick() override;
    BOOL ApplyKeyToggle() override;
};
