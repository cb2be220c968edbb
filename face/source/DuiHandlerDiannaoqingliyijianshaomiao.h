#pragma once
// The one-click scan-and-clean page "tab.diannaoqingliyijianshaomiao" (index 8 of
// "tabctrl.vertical"). The landing page starts it with request 10: the page starts its clean pump,
// sets up the trash-clean engine with "mvclean.xml", scans every item the engine lists and builds
// its result tree "DiannaoqingliYijiansaomiaoTreectrl" (a header row per category, a row per item
// with files). The user unticks rows, cleans everything ticked ("DiannaoqingliYijianqingli") or one
// row (its "qingli" button), cancels or scans again. A row's own clean that leaves files in use
// says so on its row; a clean of the page that does names them in its final texts. The engine's notifications arrive through the
// pump as worker requests with the engine's notification types as codes.
//
// States: 0 scanning, 1 scanned, 2 cleaning, 3 cleaned. The figures and decisions live in
// CCleanSession; this class draws them into the page's controls.
#include <vector>

#include "face/source/CleanEngineLink.h"
#include "face/source/CleanSession.h"
#include "face/source/DuiPageHandler.h"

class CControlBase;
class CDuiTreeCtrlMorvel;

class CDuiHandlerDiannaoqingliyijianshaomiao : public CDuiPageHandler
{
public:
    CDuiHandlerDiannaoqingliyijianshaomiao();
    explicit CDuiHandlerDiannaoqingliyijianshaomiao(CDlgBase* pDlg);
    // Stops the pump and a task still held, before the queue they use goes.
    ~CDuiHandlerDiannaoqingliyijianshaomiao() override;

    void OnInit() override;

    LRESULT OnRowClean(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnCancelScan(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnCleanNow(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnRescan(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnTreeClick(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // ---- worker requests: one member per code; lParam the block -----------------------------------
    // The landing page's start: pump, engine, scan and tree. Its category flags are not read.
    LRESULT OnStartRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // The engine's records through the pump; one without data is taken and dropped.
    LRESULT OnItemScannedRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnScanFinishedRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnItemCleanedRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnFileCleanedRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnCleanFinishedRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    // Engine types the page takes and does nothing with.
    LRESULT OnIgnoredRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

    const CCleanSession& Session() const { return m_session; }

protected:
    const RouteTable& Routes() const override;
    // Ends the pump (flag and event; the exit thread waits for it, never the window thread).
    void StopForClose() override;

private:
    void StartPage();
    // The record's data to the member that takes it; 1 also when there is none.
    LRESULT TakeEngineRecord(LPARAM lParam, void (CDuiHandlerDiannaoqingliyijianshaomiao::*pfnTake)(
                                                const TrashCleanEventData&));
    bool SetupTrashTask();
    void StartScan();
    void BuildResultTree();
    void AddResultRow(int nResult);
    // The summary of an item's row, with the files its own clean left in use.
    void ShowItemSummary(int nItemId);
    // The row of an item (a header may carry the same number); 0 when none.
    int ItemRow(int nItemId) const;
    void UpdateCategoryHeader(int nCategoryId);
    void RefreshRowControls();
    void UpdateStatusTexts();
    void UpdateButtons();
    void UpdateProgressBar();
    void ShowProgress();
    // The state-3 texts into the operation log: what the user was told the clean achieved.
    void LogCleanResult() const;

    void OnItemScanned(const TrashCleanEventData& data);
    void OnScanFinished(const TrashCleanEventData& data);
    void OnItemCleaned(const TrashCleanEventData& data);
    void OnFileCleaned(const TrashCleanEventData& data);
    void OnCleanFinished(const TrashCleanEventData& data);

    // The node whose cells hold the control with that id; 0 when none does.
    static int NodeHoldingControl(CDuiTreeCtrlMorvel* pTree, UINT uControlId);
    // The item ids of the ticked item rows, in row order.
    std::vector<INT32> TickedItemIds() const;
    CDuiTreeCtrlMorvel* Tree() const;
    // A control made by tag for a cell of the tree, named and placed; null when the tag is unknown.
    CControlBase* NewCellControl(CDuiTreeCtrlMorvel* pTree, const wchar_t* pszTag, const CString& strName,
                                 const CString& strPos) const;
    void ShowControl(const wchar_t* pszName, BOOL bShow) const;
    void SetTextWithColor(const wchar_t* pszName, const CString& strText, UINT32 argb) const;

    CCleanSession m_session;
    CCleanEngineLink m_link;
};
