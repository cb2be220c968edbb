/*
 * Declares the standard progress bar. Its value, running and drawing behaviour all come from
 * CDuiProgressBase; this class adds only the "progress" tag, which IsClass matches exactly, and
 * reports no base class name.
 */
#pragma once
// Progress bar ("progress").
#include "framework/controls/DuiProgressBase.h"

class CDuiProgress : public CDuiProgressBase
{
public:
    static constexpr const wchar_t* kClassTag = L"progress";

    CDuiProgress(HWND hWnd, CDuiObject* pParent);
    CDuiProgress(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, int nProgress = 0,
                 BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE);
    ~CDuiProgress() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }
};
