#pragma once
// Tab control ("tabctrl"): the framework's strip of tabs with one page per tab.
#include "framework/controls/DuiTabCtrlBase.h"

class CDuiTabCtrl : public CDuiTabCtrlBase
{
public:
    static constexpr const wchar_t* kClassTag = L"tabctrl";

    CDuiTabCtrl(HWND hWnd, CDuiObject* pParent);
    CDuiTabCtrl(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, const CString& strTitle = CString(),
                BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE, BOOL bRresponse = TRUE,
                const CString& strFont = CString(), int nFontWidth = 12, int nFontStyle = 0);
    ~CDuiTabCtrl() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }

    // A frame count of -1 means 3; an empty path gives a tab without an image. Returns 1.
    int InsertTabWithImageFile(int nItem, int nItemID, const CString& strName, const CString& strText,
                               const CString& strAction, const CString& strImage, CDuiPanel* pPage,
                               int nImageCount, BOOL bOutLink, int nItemWidth);
};
