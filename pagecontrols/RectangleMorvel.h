#pragma once
// Product rectangle ("rectmorvel"): the framework's filled rectangle under its own tag, whose colour
// a page changes at run time (the check-up page fades its score bands by stepping the alpha byte).
#include "framework/controls/Rectangle.h"

class CRectangleMorvel : public CRectangle
{
public:
    static constexpr const wchar_t* kClassTag = L"rectmorvel";

    CRectangleMorvel(HWND hWnd, CDuiObject* pParent);
    ~CRectangleMorvel() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }

    // Stores the colour and repaints from the background under the control; while the control is
    // hidden only the colour is kept, and it shows when the control is shown.
    void SetColor(Gdiplus::ARGB clr);
};
