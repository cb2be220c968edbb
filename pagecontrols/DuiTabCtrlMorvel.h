#pragma once
// Product tab bar ("tabctrlmorvel"): the main window's page bar "tabctrl.vertical" and the pages'
// sub-page bars. The framework's tab control under its own tag, with three additions: SelectTab
// logs the requested index, a file-image tab may name another tab ("show-icon-num") whose cell
// shows the selection while it is current, and a vertical bar draws the selection there.
//
// It answers only its own tag, not "tabctrl": a panel around it therefore only notifies it of its
// visibility, and the bar and its pages keep their own flags.
#include "framework/controls/DuiTabCtrlBase.h"

class CDuiTabCtrlMorvel : public CDuiTabCtrlBase
{
public:
    static constexpr const wchar_t* kClassTag = L"tabctrlmorvel";

    CDuiTabCtrlMorvel(HWND hWnd, CDuiObject* pParent);
    ~CDuiTabCtrlMorvel() override;

    BOOL IsClass(LPCWSTR lpszName) const override;
    LPCWSTR GetClassName() const override { return kClassTag; }
    LPCWSTR GetBaseClassName() const override { return nullptr; }

    // Writes "Tab Number:%d" at level 2 first, also for an index that is then ignored.
    int SelectTab(int nItem) override;

    // nShowIconNum: the tab whose cell shows the selection while this tab is current (0 none).
    int InsertTabWithImageFile(int nItem, int nItemID, const CString& strName, const CString& strText,
                               const CString& strAction, const CString& strImage, CDuiPanel* pPage,
                               int nImageCount, BOOL bOutLink, int nItemWidth, int nShowIconNum);

protected:
    BOOL KeepsShowIconNum() const override { return TRUE; }
};
