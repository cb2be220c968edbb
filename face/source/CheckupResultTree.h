#pragma once
// The check-up's result tree "treectrl_morveltavrin" as the page fills and reads it: the four group
// rows with their icons and summaries, the sub-groups and finding rows, the stage animation and the
// rules over the rows a repair takes.
//
// A view over the tree for one message: the page makes one where it needs the tree, from the tree it
// has just looked up, and drops it before the message returns (the tree and its cells come and go
// with the skin and with the rows).
#include <windows.h>

#include <initializer_list>
#include <vector>

#include "platform/String.h"

class CControlBase;
class CDuiText;
class CDuiTreeCtrlMorvel;

class CCheckupResultTree
{
public:
    // hHost: the window the cells are created for.
    CCheckupResultTree(CDuiTreeCtrlMorvel& tree, HWND hHost);

    // Clears the tree and puts the four group rows in, their icons still.
    void BuildGroups();
    // A sub-group under the named group row with its summary text (named pszTextName); 0 when the
    // group is missing.
    int AddSubGroup(const wchar_t* pszGroup, const wchar_t* pszName, const wchar_t* pszTextName,
                    const CString& strSummary);
    // A finding row under nParent; a wide row carries a ticked box. 0 without a parent.
    int AddItemRow(int nParent, const CString& strName, const CString& strText, const wchar_t* pszPos, bool bWide);
    // The home-page lock row under the advice group; false when that group is missing.
    bool AddHomePageRow();
    // The group row of a stage (1 to 6) animates, the others show their icons; 0 stops it.
    void ShowStageAnimation(int nStage);
    // Every row below the node counts as ignored.
    void MarkSubtreeIgnored(int nNodeId);
    // The text cell of a row, or null.
    CDuiText* RowText(int nNodeId) const;
    // A row a repair takes: not ignored, not handled, ticked or without a box.
    bool IsRepairable(int nNodeId) const;
    std::vector<int> RepairableChildren(int nNodeId) const;
    // The numbers in the names of the rows a repair of the node takes: its repairable children for
    // a group, else the row itself.
    std::vector<INT32> RowNumbers(int nNodeId, bool bGroup) const;
    // The ids of the named rows that exist, in the order given.
    std::vector<int> FindRows(std::initializer_list<const wchar_t*> names) const;

    CDuiTreeCtrlMorvel& Tree() const { return m_tree; }

    // The group row a stage animates (null for none).
    static const wchar_t* StageGroup(int nStage);

private:
    CControlBase* NewCellControl(const wchar_t* pszTag, const CString& strName, const wchar_t* pszPos) const;
    CControlBase* NewCellText(const CString& strName, const wchar_t* pszPos, const CString& strTitle,
                              const wchar_t* pszFont, UINT32 clrText) const;

    CDuiTreeCtrlMorvel& m_tree;
    HWND m_hHost;
};
