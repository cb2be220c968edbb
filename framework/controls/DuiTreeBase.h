#pragma once
// What the standard tree ("treectrl") and the product's result tree have in common below their
// layouts: the node store with its id counter and id table, the columns, cell creation and cell
// images, the reading of "item" elements with the controls they hold, the adoption of cell controls,
// and their safe removal.
//
// Removal: a cell control can be removed while it is on the call stack (a button in a cell whose
// click clears the tree). A removed control is forgotten by the tree and its window at once (current
// child, focus, hover) and unlinked from the child list; while a message from a child is being
// handled it is only hidden and parked, and deleted at the next entry into the tree from outside
// (the next input dispatch, paint or tick) or with the tree.
//
// Painting: cell controls are placed and shown by the trees' paint. Their repaint requests during a
// paint only mark their drawing caches stale, so a paint never asks for another paint.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "pugixml.hpp"

#include "framework/controls/DuiPanel.h"
#include "framework/controls/TreeNodeStore.h"
#include "framework/controls/TreeRecords.h"

class CDuiTreeBase : public CDuiPanel
{
public:
    CDuiTreeBase(HWND hWnd, CDuiObject* pParent);
    ~CDuiTreeBase() override;

    // ---- queries shared by both trees --------------------------------------------------------
    TreeNodeRecord* GetNode(int nId);
    // The cell, null for an unknown id, a column outside 0 .. count-1 or a missing cell.
    TreeItemRecord* GetNodeItem(int nId, int nColumn);
    int FindNodeIndex(int nId) const { return m_store.FindIndex(nId); }
    int FindNodeByName(const CString& strName) const { return m_store.FindByName(strName); }
    int HasChildren(int nId) const { return m_store.HasChildren(nId) ? 1 : 0; }
    int GetFirstChild(int nId) const { return m_store.GetFirstChild(nId); }
    int GetChildCount(int nId) const { return m_store.GetChildCount(nId); }
    int GetNodeCount() const { return m_store.GetCount(); }
    // The id the next added node receives.
    int GetNextNodeId() const { return m_store.GetNextId(); }
    int GetColumnCount() const { return static_cast<int>(m_vecColumns.size()); }
    const TreeColumnRecord* GetColumn(int nColumn) const;
    BOOL IsValidColumn(int nColumn) const { return nColumn >= 0 && nColumn < GetColumnCount(); }
    // Stores the state without repaint or message.
    void SetNodeCheck(int nId, int nCheck);
    // -1 for an unknown id.
    int GetNodeCheck(int nId) const;
    void SetNodeTextColor(int nId, Gdiplus::ARGB clrText);

    // ---- cells ---------------------------------------------------------------------------------
    // Creates the cell when missing (empty texts, image index -1); a non-null control gets the tree
    // as parent, is hidden and joins the tree's children and the cell's controls. 0 for an unknown
    // id or column, else 1.
    int AddNodeItemControl(int nId, int nColumn, CControlBase* pControl);
    // Copies title, content, image index, image, image size, colour, link, link action, the two
    // does-not-fit flags, the title-font flag and the state-image flag into the cell (created when
    // missing); not the rectangle, the frame count or the controls. 0 when not found.
    int SetNodeItemRecord(int nId, int nColumn, const TreeItemRecord& item);

    // ---- control base --------------------------------------------------------------------------
    // Child messages are counted as a dispatch: removals meanwhile are deferred.
    LRESULT OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // The trees scroll by themselves: the panel's scrolled child model stays off. The start of
    // every input dispatch into the tree also frees the controls parked by an earlier one.
    BOOL AdjustPointByScroll(CPoint& point) override;
    BOOL DrawChildren(HDC hDC, const CRect& rcUpdate) override;
    BOOL OnTimerTick() override;
    // Stale marking reaches the visible children only: hidden cell controls are marked when the
    // paint shows them again, so a repaint costs the same with ten or ten thousand cell controls.
    void SetUpdate(BOOL bUpdate, COLORREF clr = 0) override;
    // During the tree's own paint a child's request only marks its cache.
    int OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl) override;

    // Controls removed during a dispatch and not yet deleted (tests watch it drain).
    size_t GetParkedControlCount() const { return m_vecParked.size(); }

protected:
    // What an "item" element says, before the tree stores it.
    struct ItemXml
    {
        CString strTitle, strContent, strLink, strLinkAction;
        Gdiplus::ARGB clrText = 0;
        int nImageIndex = -1;
        CString strImageFile;
        int nImageCount = 0;
        BOOL bTitleFont = FALSE;
        BOOL bStateImage = FALSE;
    };

    // An image value of a node or item: "skin:" names resolved, a value with "." is a file, any
    // other non-empty value an image index, empty gives -1 and no file.
    static void ReadImageValue(const CString& strValue, int& nImageIndex, CString& strFile);
    static void ReadItemXml(pugi::xml_node xmlItem, ItemXml& item);

    // Loads the image through the framework's loader (with "img-ecm"); null when it does not load.
    TreeImagePtr LoadSharedImage(const CString& strFile) const;
    // Frame size of the tree's own image strip, (0, 0) when it has none.
    CSize GetTreeImageFrameSize() const;

    // The cell of the node at the index for the column, appending empty cells up to it (new cells
    // take bTitleFontForNew and the column's span on the node's row). Null for a bad index or column.
    TreeItemRecord* PrepareCell(int nIndex, int nColumn, BOOL bTitleFontForNew);
    void PlaceCellInColumn(TreeItemRecord& item, int nColumn, const TreeNodeRecord& node) const;
    // The image part shared by the cell setters: a file is loaded (size = the whole image), without
    // one the tree image's frame size applies to an image index other than -1.
    void ApplyCellImage(TreeItemRecord& item, int nImageIndex, const CString& strFile) const;
    // Text cell, link cell and state strip. 0 when not found, else 1.
    int SetCellText(int nId, int nColumn, const CString& strTitle, const CString& strContent,
                    BOOL bTitleFont, int nImageIndex, Gdiplus::ARGB clrText, const CString& strFile);
    int SetCellLink(int nId, int nColumn, const CString& strLink, const CString& strLinkAction,
                    int nImageIndex, Gdiplus::ARGB clrText, const CString& strFile);
    // A count of 0 or below becomes 6 once the image loads.
    int SetCellStateStrip(int nId, int nColumn, const CString& strFile, int nImageCount);

    // Stores one "item" element as the cell of the column and creates the controls it holds.
    void LoadItemElement(pugi::xml_node xmlItem, int nNodeId, int nColumn);
    // Walks the "node" elements below xmlParent, depth first in document order, without recursion:
    // LoadNodeElement adds one node (and its cells) and returns its id, 0 to skip it with its content.
    void LoadNodeElements(pugi::xml_node xmlParent, int nParentId);
    virtual int LoadNodeElement(pugi::xml_node xmlNode, int nParentId) = 0;

    // Gives the control this tree as its parent, hides it and appends it to the children.
    void AdoptCellControl(CControlBase* pControl);
    // Unlinks controls from the children, forgets them, and deletes them now or, in a dispatch, after
    // it; the callers take them out of the cells.
    void DiscardControls(const std::vector<CControlBase*>& vecControls);
    void DiscardNodeControls(int nIndex);
    void DiscardAllCellControls();
    void RemoveFromCells(const std::vector<CControlBase*>& vecControls);
    void FreeParkedControls();
    // Ids of the nodes that were given cell controls (some may be gone or have none left): walks over
    // the cell controls of many nodes visit these instead of every node.
    const std::vector<int>& GetNodesWithControls() const { return m_vecNodesWithControls; }
    // The cell controls that are shown now: placed and shown by a paint, or shown by their own
    // SetVisible. Hiding the controls of the rows a paint did not draw only has to look at these.
    std::vector<CControlBase*> GetShownCellControls() const { return m_vecShownCells; }
    BOOL IsCellControl(CControlBase* pControl) const;
    // The children that are visible: the tree's own, then the shown cell controls.
    std::vector<CControlBase*> VisibleChildren() const;
    BOOL IsInDispatch() const { return m_nDispatchDepth > 0; }

    // Repaint with the update flag; a second request before the paint that answers the first adds
    // nothing and is skipped (bulk inserts ask once).
    void RequestRepaint();
    // Brackets the trees' paint (see OnControlUpdate).
    void BeginPaint();
    void EndPaint();
    // Shows or hides a cell control during a paint or a layout; showing marks its cache stale.
    void ShowCellControl(CControlBase* pControl, BOOL bShow);

    CTreeNodeStore m_store;
    std::vector<TreeColumnRecord> m_vecColumns;

private:
    std::vector<CControlBase*> m_vecParked;               // removed during a dispatch, owned
    std::unordered_set<CControlBase*> m_setCellControls;  // every control adopted into a cell
    std::vector<CControlBase*> m_vecShownCells;
    std::vector<int> m_vecNodesWithControls;
    // The children that are not cell controls, as of a child list of m_nOwnChildrenOf entries.
    mutable std::vector<CControlBase*> m_vecOwnChildren;
    mutable size_t m_nOwnChildrenOf = SIZE_MAX;
    int m_nDispatchDepth = 0;
    BOOL m_bPainting = FALSE;
    BOOL m_bRepaintAsked = FALSE;

    void NoteNodeWithControls(int nId);
    void NoteShown(CControlBase* pControl);
    void ForgetShown(CControlBase* pControl);
};
