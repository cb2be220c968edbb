#pragma once
// Product progress bar ("progressMorvel", capital M as the skins write it): the scan and repair
// progress of the pages. The framework's progress bar under its own tag, with a colour mode
// ("draw-by-color" 1: back and filled part are colour fills, images drawn over them) and mouse moves
// and left-button releases answered as handled.
#include "framework/controls/DuiProgressBase.h"

class CDuiProgressMorvel : public CDuiProgressBase
{
public:
    static constexpr const wchar_t* kClassTag = L"progressMorvel";

    CDuiProgressMorvel(HWND hWnd, CDuiObject* pParent);
    CDuiProgressMorvel(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, int nProgress = 0,
                       BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);
    ~CDuiProgressMorvel() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;
    BOOL OnMouseMove(UINT nFlags, CPoint point) override;
    BOOL OnLButtonUp(UINT nFlags, CPoint point) override;

    // 1 sets the fore colour, 2 the back colour, anything else neither; repaints in every case.
    void SetColor(int nWhich, Gdiplus::ARGB clr);
};
