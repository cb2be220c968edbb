#pragma once
// The optimise scan page "tab.youhuajiashuyijianshaomiao" (index 7 of "tabctrl.vertical"): what
// g_pOptimiseRunopt finds (requests 14 to 17) in the result tree "YouhuajiashuTreectrl", one header
// row per category with its estimated gain and every item under its top ancestor's header, and the
// acceleration of the checked rows on the accelerate thread (request 19).
//
// Rows are named by node ids, never by tree indexes: an ignore (request 18, posted) and each
// accelerated row carry the node id and the scan generation they belong to. A scan starts only
// while no accelerate thread runs and no pass of an earlier scan is out, and every start (the
// landing page's too) begins with nothing of the earlier scan.
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "face/source/AccelerateWorker.h"
#include "face/source/DuiPageHandler.h"
#include "face/source/OptimiseScanModel.h"

class CDuiTreeCtrlMorvel;
class CControlBase;
class CDuiText;

class CDuiHandlerYouhuajiashuyijianshaomiao : public CDuiPageHandler
{
public:
    static const wchar_t kPanel[];  // "tab.youhuajiashuyijianshaomiao"
    static const wchar_t kTree[];   // "YouhuajiashuTreectrl"

    CDuiHandlerYouhuajiashuyijianshaomiao();
    explicit CDuiHandlerYouhuajiashuyijianshaomiao(CDlgBase* pDlg);
    // Stops a running accelerate thread (bounded) and takes back the exit routine's stop.
    ~CDuiHandlerYouhuajiashuyijianshaomiao() override;

    void OnInit() override;

    // A new scan with the categories given (boot, system, network, disk): the earlier scan's rows,
    // items and counts go and the optimisation client starts. FALSE (nothing changes) while the
    // accelerate thread runs or passes of an earlier scan are still out.
    BOOL BeginScan(const INT32* pFlags);

    // ---- routes -------------------------------------------------------------------------------------
    LRESULT OnOptimiseItem(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnBootRunItem(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnScanStarted(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnScanEnd(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnIgnoreRequest(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnAccelerated(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnCancelButton(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnAccelerateButton(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnRescanButton(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnNothing(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnTreeClick(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);
    LRESULT OnIgnoreButton(UINT uID, const CString& strName, UINT uMsg, WPARAM wParam, LPARAM lParam);

    // ---- operations -----------------------------------------------------------------------------------
    void AddOptimiseRows(const OptimiseItemRecord& item);
    // One row (a node id) or every row (-1).
    void UpdateRowStates(int nNodeId);
    void UpdateStatusTexts();
    void ShowButtonsForState();
    void UpdateProgress();
    // The status tip as the user reads it at the end of a scan or an acceleration, into the log.
    void LogTip() const;
    int CountSelectedItems();
    void NormaliseChecks();
    void CancelScan();
    BOOL Rescan();
    // The ignore button uID: its row goes once the click has been handled (request 18).
    BOOL OnIgnoreClick(UINT uID);
    BOOL StartAccelerate();
    // The checked item rows that are not already optimal, in row order, with what the thread needs.
    std::vector<AccelerateWorkItem> TakeAccelerateWork();

    // ---- state and seams ------------------------------------------------------------------------------
    const COptimiseScanModel& Model() const { return m_model; }
    CAccelerateWorker& Worker() { return m_worker; }
    // The draw of r for the gain texts (0 to 19).
    void SetGainDraw(std::function<int()> fnDraw) { m_fnDrawGain = std::move(fnDraw); }
    void SetAccelerateEngine(std::shared_ptr<IAccelerateEngine> engine) { m_engine = std::move(engine); }
    void SetRowPause(DWORD dwPauseMs) { m_dwRowPauseMs = dwPauseMs; }

protected:
    const RouteTable& Routes() const override;

private:
    // The controls of a row's first cell, by position (names follow the items' names).
    struct RowControls
    {
        CDuiText* pName = nullptr;
        CControlBase* pIgnore = nullptr;
        CDuiText* pState = nullptr;
        CDuiText* pGain = nullptr;  // header rows
    };

    CDuiTreeCtrlMorvel* FindTree() const;
    RowControls ControlsOf(CDuiTreeCtrlMorvel* pTree, int nNodeId) const;
    void AddHeaderRow(CDuiTreeCtrlMorvel* pTree, const OptimiseItemRecord& item);
    void AddItemRow(CDuiTreeCtrlMorvel* pTree, const OptimiseItemRecord& item, int nTop);
    CControlBase* CreateCellControl(const wchar_t* pszTag, const CString& strName, const wchar_t* pszPos) const;
    // After requests 14 and 15.
    void ItemTail();
    // The node whose first cell holds the control of that id, 0 for none.
    int NodeOfCellControl(UINT uID) const;
    static bool IsItemRow(CDuiTreeCtrlMorvel* pTree, int nNodeId);
    static void SetText(CDuiText* pText, const CString& strText);
    static void SetTextColor(CDuiText* pText, UINT32 argb);
    static void SetSubShow(CControlBase* pControl, BOOL bShow);
    static BOOL StopForExit(void* pContext, DWORD dwBoundMs);

    COptimiseScanModel m_model;
    CAccelerateWorker m_worker;
    std::function<int()> m_fnDrawGain;
    std::shared_ptr<IAccelerateEngine> m_engine;
    DWORD m_dwRowPauseMs = CAccelerateWorker::kRowPauseMs;
};
