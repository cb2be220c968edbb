#pragma once
// The rows a check-up stage adds to the result tree once it has ended, and the summaries of their
// sub-group and group rows: amounts and counts with their deductions marked red. The summaries are
// set by name in the dialog, also when the tree is missing.
//
// The speed group counts the junk and boot rows together, and the advice group the home-page row
// with the optimisation rows: the count runs from the junk stage and starts again after the system
// stage.
#include <windows.h>

#include <functional>
#include <optional>
#include <vector>

#include "face/source/CheckupResultTree.h"
#include "interfaces/TrashClean.h"
#include "platform/String.h"

class CCheckupRun;
class CControlBase;

class CCheckupResultRows
{
public:
    using FindFn = std::function<CControlBase*(const wchar_t* pszName)>;
    explicit CCheckupResultRows(FindFn findFn) : m_findFn(std::move(findFn)) {}

    // A new run.
    void Reset() { m_nRowsCounter = 0; }
    // The rows of a stage that has ended (kStageHomePage: the home-page lock row); vecItems names
    // the junk items.
    void AddStageRows(int nStage, std::optional<CCheckupResultTree> tree, const CCheckupRun& run,
                      const std::vector<TrashCleanItem>& vecItems);
    // A run that stopped early: each group whose stages did not all end says it was not checked,
    // where its summary would otherwise give the figures it started with.
    void MarkGroupsNotChecked(const CCheckupRun& run) const;

private:
    void AddTrashRows(CCheckupResultTree* tree, const CCheckupRun& run, const std::vector<TrashCleanItem>& vecItems);
    void AddBootRows(CCheckupResultTree* tree, const CCheckupRun& run);
    void AddLeakRows(CCheckupResultTree* tree, const CCheckupRun& run);
    void AddSystemRows(CCheckupResultTree* tree, const CCheckupRun& run);
    void AddOptimiseRows(CCheckupResultTree* tree, const CCheckupRun& run);
    void AddHomePageRow(CCheckupResultTree* tree);
    void SetGroupSummary(const wchar_t* pszName, const CString& strText, const CString& strMark) const;

    FindFn m_findFn;
    int m_nRowsCounter = 0;
};
