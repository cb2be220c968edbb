#pragma once
// The optimisation landing page "tab.youhuajiashu" (index 3 of "tabctrl.vertical"): four categories
// (boot, system, network and disk speed-up) chosen by their marks, and the one-click scan, which the
// scan page runs ("tab.youhuajiashuyijianshaomiao", index 7).
#include <windows.h>

#include "face/source/DuiPageHandler.h"

class CDuiHandlerYouhuajiashu : public CDuiPageHandler
{
public:
    struct Category
    {
        const wchar_t* pszButton;
        const wchar_t* pszChecked;  // visible: the category is selected
        const wchar_t* pszUnchecked;
    };
    static const Category kCategories[4];  // boot, system, network, disk

    CDuiHandlerYouhuajiashu();
    explicit CDuiHandlerYouhuajiashu(CDlgBase* pDlg);
    ~CDuiHandlerYouhuajiashu() override;

    void OnInit() override;

    LRESULT OnOneClickButton(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnOneClickRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnCategoryButton(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // Flips both marks of the category whose button that is.
    void ToggleCategory(const CString& strButton);
    // Shows the scan page and starts its scan with the selected categories.
    void OneClickScan();
    const INT32* Flags() const { return m_flags; }

protected:
    const RouteTable& Routes() const override;

private:
    // A category whose checked mark is missing keeps its flag: every category is scanned by default.
    INT32 m_flags[4] = {1, 1, 1, 1};
};
