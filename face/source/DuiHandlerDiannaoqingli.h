#pragma once
// The computer clean-up page "tab.diannaoqingli" (index 4 of "tabctrl.vertical"): six clean
// categories the user ticks or unticks (a ticked and an unticked image per category, exactly one of
// them shown), a tip with the number ticked, and the one-click button that switches to the one-click
// scan-and-clean page (index 8) and starts it.
//
// The six flags travel with the start request, but the one-click page scans every item the engine
// lists: the categories here do not narrow the scan.
#include "face/source/DuiPageHandler.h"

class CDuiHandlerDiannaoqingli : public CDuiPageHandler
{
public:
    enum
    {
        kCategoryCount = 6
    };
    struct Category
    {
        const wchar_t* pszButton;
        const wchar_t* pszTicked;
        const wchar_t* pszUnticked;
    };
    // In flag order: junk, traces, registry, plug-ins, software, cookies.
    static const Category kCategories[kCategoryCount];

    CDuiHandlerDiannaoqingli();
    explicit CDuiHandlerDiannaoqingli(CDlgBase* pDlg);
    ~CDuiHandlerDiannaoqingli() override;

    void OnInit() override;

    // A category button: swaps the pair of images and counts the ticked categories into the tip.
    LRESULT OnToggleCategory(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // The one-click button: page 8, the started flag, the flags from the images, request 10.
    LRESULT OnStartOneClickScan(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

    const int* Flags() const { return m_nFlags; }

protected:
    const RouteTable& Routes() const override;

private:
    void ToggleCategory(int nCategory);
    void UpdateSelectionTip();

    int m_nFlags[kCategoryCount] = {1, 1, 1, 1, 1, 1};
};
