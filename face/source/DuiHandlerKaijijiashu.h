#pragma once
// The boot speed-up page "tab.kaijijiashu" (index 6 of "tabctrl.vertical"): startup items,
// scheduled tasks and services of g_pBootRun's enumeration in the grids of "tabctrl_kaijijiashu",
// with their icons, and per row: disable or restore the start, delete the start entry, open the
// folder of the item's file.
//
// Rows are found by what the user touched, never by where the mouse last was: a row button acts on
// the row whose cell 4 holds it, and the row menu on the item whose settings button opened it (its
// number is taken at every opening, the button reporting each press before its menu opens). A
// row's id text is its item's number, by which every action finds the item. Every change goes to
// the run engine first; only a change the engine made shows on the row and in the stored item.
#include <windows.h>

#include "face/source/BootItemStore.h"
#include "face/source/DuiPageHandler.h"
#include "face/source/ImagePathCache.h"
#include "face/source/ItemFolderOpener.h"

class CDuiGridCtrlMorvel;
class CControlBase;

class CDuiHandlerKaijijiashu : public CDuiPageHandler
{
public:
    static constexpr int kGridCount = 3;
    // The grids that list items, by kind (1 startup, 2 scheduled task, 3 service).
    struct KindGrid
    {
        int nKind;
        const wchar_t* pszGrid;
        const wchar_t* pszCountText;
        const wchar_t* pszCountFormat;
    };
    static const KindGrid kKindGrids[kGridCount];
    static const wchar_t* const kTabGrids[5];  // the grid of each list tab
    static const wchar_t kMenuName[];          // "menu_qidongxiang"
    static const wchar_t kEnabledImage[];      // the row buttons' pictures, below the program folder
    static const wchar_t kDisabledImage[];
    static const wchar_t kSettingsImage[];
    static constexpr int kIconSize = 24;

    CDuiHandlerKaijijiashu();
    explicit CDuiHandlerKaijijiashu(CDlgBase* pDlg);
    ~CDuiHandlerKaijijiashu() override;

    void OnInit() override;

    // ---- routes -------------------------------------------------------------------------------------
    // Request 21: the record on the heap is the page's from now on.
    LRESULT OnRunItem(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnRunEnd(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnListTab(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnRunStateAction(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnDeleteAction(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnFolderAction(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // "Start when idle" has no action.
    LRESULT OnIdleStartAction(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnSettingsButton(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnFilterButton(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnGridHover(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // ---- operations -----------------------------------------------------------------------------------
    // Counts the item in its kind's tab and adds its row; other kinds are only stored.
    void AddRunItemRow(const RunItemRecord& item);
    // "jinzhiqidong" / "huifuqidong" (the row of the button uID) or "item_jinzhiqidong" (the menu's
    // item): disables an enabled item or, from the buttons only, restores a disabled one.
    BOOL SetRunItemState(const CString& strName, UINT uID);
    BOOL DeleteRunItem();
    BOOL OpenItemFolder();
    // The settings button uID is pressed: its row's item is the one the menu acts on.
    BOOL ShowRowMenu(UINT uID);
    void SwitchListTab(const CString& strName);
    void TrackHoverRow();
    void ApplyEnabledFilter(BOOL bOnlyEnabled);
    void RefillGrid(const CString& strGrid);

    // ---- state and seams ----------------------------------------------------------------------------
    const CBootItemStore& Store() const { return m_store; }
    int GetMenuItemNumber() const { return m_nMenuItem; }
    int GetHoverRow() const { return m_nHoverRow; }
    BOOL IsListComplete() const { return m_bListComplete; }
    int GetCount(int nKind) const;
    CImagePathCache& Pictures() { return m_pictures; }
    void SetFolderLauncher(CItemFolderOpener::Launch pfnLaunch) { m_pfnLaunch = pfnLaunch; }

protected:
    const RouteTable& Routes() const override;

private:
    struct RowRef
    {
        CDuiGridCtrlMorvel* pGrid = nullptr;
        int nRow = -1;
        RunItemRecord* pItem = nullptr;
    };

    static const KindGrid* KindGridOf(int nKind);
    static const KindGrid* KindGridNamed(const CString& strGrid);
    CDuiGridCtrlMorvel* FindGrid(const wchar_t* pszGrid) const;
    // The grid row whose id text is the item's number.
    RowRef RowOfItem(int nNumber);
    // The row whose cell 4 holds the control of that id.
    RowRef RowOfCellControl(UINT uID);
    void WriteCountText(const KindGrid& kind) const;
    void FillGrid(const KindGrid& kind, bool bOnlyEnabled);
    bool FilterChecked() const;
    CControlBase* CreateRowButton(const wchar_t* pszName, const wchar_t* pszImage, const wchar_t* pszPos);
    CImagePathCache::Picture Picture(const wchar_t* pszRelative);
    void ShowStartState(const RowRef& ref, bool bEnabled);
    // Log lines carry the item's display name as an argument, cut to a sane length.
    void LogItemFailure(int nLine, const char* pszFormat, const RunItemRecord& item) const;

    CBootItemStore m_store;
    CImagePathCache m_pictures;
    int m_counts[kGridCount] = {0, 0, 0};
    int m_nHoverRow = -1;
    int m_nMenuItem = 0;  // number of the item whose row menu was opened last; 0 none
    BOOL m_bListComplete = FALSE;
    CItemFolderOpener::Launch m_pfnLaunch;
};
