/*
 * Implements the shared tree base: node and cell queries over m_store, cell setters that grow a
 * node's item vector up to a column and then fill it, the XML reading of nodes and items, and the
 * bookkeeping of cell controls. A cell control is listed in three places at once: the panel's
 * m_vecControl, m_setCellControls and its cell's vecControl. m_vecShownCells holds those currently
 * shown. Removal goes through DiscardControls, whose callers empty the cells first; while
 * m_nDispatchDepth is above zero it parks controls instead of deleting them. FreeParkedControls
 * then runs at the next outside entry (point adjustment, paint start, timer tick), and the
 * destructor deletes whatever is still parked.
 */
#include "framework/controls/DuiTreeBase.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "framework/DuiSystem.h"
#include "framework/ValueGrammar.h"
#include "framework/controls/Area.h"

namespace {

// Counts a child message as a dispatch for as long as it is being handled.
class DispatchScope
{
public:
    // RAII keeps the count right on every return path. A handler that sends another child message
    // nests to depth 2, and only the outermost exit brings IsInDispatch back to false.
    explicit DispatchScope(int& nDepth) : m_nDepth(nDepth) { ++m_nDepth; }
    ~DispatchScope() { --m_nDepth; }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    int& m_nDepth;
};

// A missing attribute yields pugixml's empty value, so the result is then an empty string.
CString ExpandedAttribute(pugi::xml_node xmlNode, const wchar_t* pszName)
{
    CString strValue = xmlNode.attribute(pszName).value();
    CDuiObject::ExpandStringRefs(strValue);
    return strValue;
}

}  // namespace

CDuiTreeBase::CDuiTreeBase(HWND hWnd, CDuiObject* pParent) : CDuiPanel(hWnd, pParent) {}

CDuiTreeBase::~CDuiTreeBase()
{
    // Only the parked controls are deleted here. They were already unlinked from m_vecControl and
    // from the cells, so no other list holds them.
    for (CControlBase* pControl : m_vecParked)
        delete pControl;
    m_vecParked.clear();
}

// ---- queries ------------------------------------------------------------------------------------------

TreeNodeRecord* CDuiTreeBase::GetNode(int nId)
{
    return m_store.Find(nId);
}

TreeItemRecord* CDuiTreeBase::GetNodeItem(int nId, int nColumn)
{
    TreeNodeRecord* pNode = m_store.Find(nId);
    // Cells are created lazily by PrepareCell, so a node may have fewer items than there are
    // columns. The size check returns null rather than creating a cell.
    if (!pNode || !IsValidColumn(nColumn) || nColumn >= static_cast<int>(pNode->vecItems.size()))
        return nullptr;
    return &pNode->vecItems[static_cast<size_t>(nColumn)];
}

const TreeColumnRecord* CDuiTreeBase::GetColumn(int nColumn) const
{
    return IsValidColumn(nColumn) ? &m_vecColumns[static_cast<size_t>(nColumn)] : nullptr;
}

void CDuiTreeBase::SetNodeCheck(int nId, int nCheck)
{
    if (TreeNodeRecord* pNode = m_store.Find(nId))
        pNode->nCheck = nCheck;
}

int CDuiTreeBase::GetNodeCheck(int nId) const
{
    int nIndex = m_store.FindIndex(nId);
    // A stored check state of -1 cannot be told apart from an unknown id.
    return nIndex >= 0 ? m_store.At(nIndex).nCheck : -1;
}

void CDuiTreeBase::SetNodeTextColor(int nId, Gdiplus::ARGB clrText)
{
    if (TreeNodeRecord* pNode = m_store.Find(nId))
    {
        pNode->bOwnColor = TRUE;
        pNode->clrText = clrText;
    }
}

// ---- images and cells -----------------------------------------------------------------------------------

void CDuiTreeBase::ReadImageValue(const CString& strValue, int& nImageIndex, CString& strFile)
{
    nImageIndex = -1;
    strFile.Empty();
    CString strImage = strValue;
    // Only a value that begins with "skin:" is resolved. A resolution that gives an empty string
    // ends with index -1 and no file.
    if (strImage.Find(L"skin:") == 0)
        strImage = DuiSystem::Instance()->ResolveSkin(strImage);
    if (strImage.IsEmpty())
        return;
    // Any dot makes the value a file. "1.5" is therefore taken as a file name, not as an index,
    // while "3" becomes index 3.
    if (strImage.Find(L'.') >= 0)
        strFile = strImage;
    else
        nImageIndex = ParseDecimalInt(strImage);
}

TreeImagePtr CDuiTreeBase::LoadSharedImage(const CString& strFile) const
{
    if (strFile.IsEmpty())
        return nullptr;
    Gdiplus::Image* pImage = nullptr;
    // An image returned together with a failure result is deleted here so it is not kept; delete
    // of null does nothing.
    if (!DuiSystem::Instance()->LoadImageFile(strFile, m_nImageUseECM, pImage) || !pImage)
    {
        delete pImage;
        return nullptr;
    }
    // SetNodeItemRecord copies this pointer between cells, so one loaded image can serve several
    // cells.
    return TreeImagePtr(pImage);
}

CSize CDuiTreeBase::GetTreeImageFrameSize() const
{
    return GetImage() ? GetImageFrameSize() : CSize(0, 0);
}

void CDuiTreeBase::PlaceCellInColumn(TreeItemRecord& item, int nColumn, const TreeNodeRecord& node) const
{
    const TreeColumnRecord* pColumn = GetColumn(nColumn);
    // A column index with no column gives a zero-width span at x 0. Top and bottom are copied from
    // the row at call time, so they are a snapshot of the row.
    item.rc.left = pColumn ? pColumn->rc.left : 0;
    item.rc.right = pColumn ? pColumn->rc.right : 0;
    item.rc.top = node.rcRow.top;
    item.rc.bottom = node.rcRow.bottom;
}

TreeItemRecord* CDuiTreeBase::PrepareCell(int nIndex, int nColumn, BOOL bTitleFontForNew)
{
    if (!m_store.IsValidIndex(nIndex) || !IsValidColumn(nColumn))
        return nullptr;
    TreeNodeRecord& node = m_store.At(nIndex);
    // Example: a node with 1 item and nColumn 3 gets items 1, 2 and 3 appended. Each has clrText
    // 0, the given title-font flag and the span of its own column. Existing cells keep their own
    // bUseTitleFont.
    while (static_cast<int>(node.vecItems.size()) <= nColumn)
    {
        TreeItemRecord item;
        item.clrText = 0;
        item.bUseTitleFont = bTitleFontForNew;
        PlaceCellInColumn(item, static_cast<int>(node.vecItems.size()), node);
        node.vecItems.push_back(std::move(item));
    }
    // The pointer is taken only after the loop, because push_back may reallocate vecItems.
    return &node.vecItems[static_cast<size_t>(nColumn)];
}

void CDuiTreeBase::ApplyCellImage(TreeItemRecord& item, int nImageIndex, const CString& strFile) const
{
    // The old image is dropped first. A call with no file and index -1 therefore leaves the cell
    // with no image and a size of (0, 0); a file takes precedence over an index.
    item.pImage.reset();
    item.sizeImage = CSize(0, 0);
    if (!strFile.IsEmpty())
    {
        item.pImage = LoadSharedImage(strFile);
        if (item.pImage)
            item.sizeImage = CSize(static_cast<int>(item.pImage->GetWidth()), static_cast<int>(item.pImage->GetHeight()));
    }
    else if (nImageIndex != -1)
    {
        // An index draws from the tree's own strip, so its size is one frame of that strip. The
        // index itself is stored by the caller.
        item.sizeImage = GetTreeImageFrameSize();
    }
}

int CDuiTreeBase::SetCellText(int nId, int nColumn, const CString& strTitle, const CString& strContent,
                              BOOL bTitleFont, int nImageIndex, Gdiplus::ARGB clrText, const CString& strFile)
{
    int nIndex = m_store.FindIndex(nId);
    // An unknown id gives index -1, which PrepareCell rejects, so 0 means a missing node or
    // column.
    TreeItemRecord* pItem = PrepareCell(nIndex, nColumn, bTitleFont);
    if (!pItem)
        return 0;
    pItem->strTitle = strTitle;
    pItem->strContent = strContent;
    pItem->nImageIndex = nImageIndex;
    pItem->clrText = clrText;
    // Placed again because an existing cell keeps the rectangle it got when it was created.
    PlaceCellInColumn(*pItem, nColumn, m_store.At(nIndex));
    ApplyCellImage(*pItem, nImageIndex, strFile);
    return 1;
}

int CDuiTreeBase::SetCellLink(int nId, int nColumn, const CString& strLink, const CString& strLinkAction,
                              int nImageIndex, Gdiplus::ARGB clrText, const CString& strFile)
{
    int nIndex = m_store.FindIndex(nId);
    // A link cell never asks for the title font when it is created. Its strTitle and strContent
    // are left as they were.
    TreeItemRecord* pItem = PrepareCell(nIndex, nColumn, FALSE);
    if (!pItem)
        return 0;
    pItem->strLink = strLink;
    pItem->strLinkAction = strLinkAction;
    pItem->nImageIndex = nImageIndex;
    pItem->clrText = clrText;
    PlaceCellInColumn(*pItem, nColumn, m_store.At(nIndex));
    ApplyCellImage(*pItem, nImageIndex, strFile);
    return 1;
}

int CDuiTreeBase::SetCellStateStrip(int nId, int nColumn, const CString& strFile, int nImageCount)
{
    int nIndex = m_store.FindIndex(nId);
    TreeItemRecord* pItem = PrepareCell(nIndex, nColumn, FALSE);
    if (!pItem)
        return 0;
    // Negative counts are stored as 0. The count is the number of frames across the strip's width.
    pItem->nImageCount = std::max(nImageCount, 0);
    pItem->bStateImage = TRUE;
    PlaceCellInColumn(*pItem, nColumn, m_store.At(nIndex));
    if (!strFile.IsEmpty())
    {
        pItem->pImage = LoadSharedImage(strFile);
        // With no file, the earlier image and size stay. With a file that fails to load, both are
        // cleared.
        pItem->sizeImage = CSize(0, 0);
        if (pItem->pImage)
        {
            if (pItem->nImageCount <= 0)
                pItem->nImageCount = 6;
            // Example: a 96-pixel-wide strip with count 0 becomes 6 frames of 16 pixels each.
            // Integer division drops any remainder.
            pItem->sizeImage = CSize(static_cast<int>(pItem->pImage->GetWidth()) / pItem->nImageCount,
                                     static_cast<int>(pItem->pImage->GetHeight()));
        }
    }
    return 1;
}

int CDuiTreeBase::SetNodeItemRecord(int nId, int nColumn, const TreeItemRecord& item)
{
    TreeItemRecord* pItem = PrepareCell(m_store.FindIndex(nId), nColumn, FALSE);
    if (!pItem)
        return 0;
    pItem->strTitle = item.strTitle;
    pItem->strContent = item.strContent;
    pItem->nImageIndex = item.nImageIndex;
    // The image pointer is copied, so the source cell and the target cell share one image.
    pItem->pImage = item.pImage;
    pItem->sizeImage = item.sizeImage;
    pItem->clrText = item.clrText;
    pItem->strLink = item.strLink;
    pItem->strLinkAction = item.strLinkAction;
    pItem->bNeedTitleTip = item.bNeedTitleTip;
    pItem->bNeedContentTip = item.bNeedContentTip;
    pItem->bUseTitleFont = item.bUseTitleFont;
    pItem->bStateImage = item.bStateImage;
    return 1;
}

int CDuiTreeBase::AddNodeItemControl(int nId, int nColumn, CControlBase* pControl)
{
    TreeItemRecord* pItem = PrepareCell(m_store.FindIndex(nId), nColumn, FALSE);
    if (!pItem)
        return 0;
    // A null control still creates the cell and reports success.
    if (!pControl)
        return 1;
    // Adopted before the duplicate check, so a control already in the cell is re-parented and
    // hidden again but stays listed once.
    AdoptCellControl(pControl);
    if (std::find(pItem->vecControl.begin(), pItem->vecControl.end(), pControl) == pItem->vecControl.end())
        pItem->vecControl.push_back(pControl);
    NoteNodeWithControls(nId);
    RequestRepaint();
    return 1;
}

// ---- XML ------------------------------------------------------------------------------------------------

void CDuiTreeBase::ReadItemXml(pugi::xml_node xmlItem, ItemXml& item)
{
    item.strTitle = ExpandedAttribute(xmlItem, L"title");
    item.strContent = ExpandedAttribute(xmlItem, L"content");
    item.strLink = ExpandedAttribute(xmlItem, L"link");
    item.strLinkAction = ExpandedAttribute(xmlItem, L"linkaction");
    item.clrText = ParseColor(xmlItem.attribute(L"crtext").value(), 0);
    ReadImageValue(xmlItem.attribute(L"image").value(), item.nImageIndex, item.strImageFile);
    item.nImageCount = ParseDecimalInt(xmlItem.attribute(L"img-count").value());
    // Only the exact value "1" turns these flags on; "true" or "yes" leave them off. The
    // "collapse" attribute selects the state-strip cell.
    item.bTitleFont = CString(xmlItem.attribute(L"font-title").value()) == L"1";
    item.bStateImage = CString(xmlItem.attribute(L"collapse").value()) == L"1";
}

void CDuiTreeBase::LoadItemElement(pugi::xml_node xmlItem, int nNodeId, int nColumn)
{
    ItemXml item;
    ReadItemXml(xmlItem, item);
    // A state strip takes precedence over a link, and a link over text. An item with both a link
    // and a title therefore stores only the link.
    if (item.bStateImage)
        SetCellStateStrip(nNodeId, nColumn, item.strImageFile, item.nImageCount);
    else if (!item.strLink.IsEmpty())
        SetCellLink(nNodeId, nColumn, item.strLink, item.strLinkAction, item.nImageIndex, item.clrText,
                    item.strImageFile);
    else
        SetCellText(nNodeId, nColumn, item.strTitle, item.strContent, item.bTitleFont, item.nImageIndex,
                    item.clrText, item.strImageFile);
    // When the setter failed for an unknown node or column, the child elements are never created,
    // so nothing is adopted.
    if (!GetNodeItem(nNodeId, nColumn))
        return;
    for (pugi::xml_node xmlChild = xmlItem.first_child(); xmlChild; xmlChild = xmlChild.next_sibling())
    {
        if (xmlChild.type() != pugi::node_element)
            continue;
        CControlBase* pControl = CreateChildControl(xmlChild.name());
        if (!pControl)
            continue;
        // Loaded before adoption, so the control's own attributes are read first. AdoptCellControl
        // then hides it, whatever visibility the element gave.
        pControl->LoadXmlNode(xmlChild);
        AdoptCellControl(pControl);
        // Looked up again: the records may have moved while the control loaded.
        if (TreeItemRecord* pItem = GetNodeItem(nNodeId, nColumn))
        {
            pItem->vecControl.push_back(pControl);
            NoteNodeWithControls(nNodeId);
        }
    }
}

void CDuiTreeBase::LoadNodeElements(pugi::xml_node xmlParent, int nParentId)
{
    // Skins may nest nodes thousands deep: an explicit stack instead of recursion.
    struct Level
    {
        pugi::xml_node xmlNext;
        int nParentId;
    };
    std::vector<Level> stack;
    // Each level holds the next sibling still to load at its depth, and the id that the nodes of
    // that level attach to.
    stack.push_back({xmlParent.child(L"node"), nParentId});
    while (!stack.empty())
    {
        pugi::xml_node xmlNode = stack.back().xmlNext;
        if (!xmlNode)
        {
            stack.pop_back();
            continue;
        }
        int nParent = stack.back().nParentId;
        // The cursor is advanced before the push below. After push_back, back() names the child
        // level, and references into the stack may no longer be valid.
        stack.back().xmlNext = xmlNode.next_sibling(L"node");
        int nId = LoadNodeElement(xmlNode, nParent);
        // A skipped node (id 0) leaves its child nodes unread. Example: A containing B containing
        // C, followed by D, loads in the order A, B, C, D.
        if (nId != 0)
            stack.push_back({xmlNode.child(L"node"), nId});
    }
}

// ---- cell controls ---------------------------------------------------------------------------------------

void CDuiTreeBase::AdoptCellControl(CControlBase* pControl)
{
    // A control with another parent (or none, as pages make them) cannot be in the child list yet;
    // only one that names the tree already is looked for there. Pages add thousands of new controls:
    // a search of every child for each of them would grow with the square of the tree.
    const bool bListed = pControl->GetParent() == this &&
                         std::find(m_vecControl.begin(), m_vecControl.end(), pControl) != m_vecControl.end();
    // Pages create cell controls without a parent; the base offers no setter for the link.
    pControl->*(&CDuiTreeBase::m_pParent) = this;
    pControl->DoSetVisible(FALSE);
    m_setCellControls.insert(pControl);
    // VisibleChildren rebuilds its cache only when the list size changes. Adopting a control that
    // is already listed keeps the size, so the cache is marked stale explicitly.
    m_nOwnChildrenOf = SIZE_MAX;
    // Hidden until a paint places it, so it must also leave the shown list in case it was shown
    // before.
    ForgetShown(pControl);
    if (!bListed)
        m_vecControl.push_back(pControl);
}

void CDuiTreeBase::RemoveFromCells(const std::vector<CControlBase*>& vecControls)
{
    if (vecControls.empty())
        return;
    // Lookup through a set keeps the sweep linear in the cells' controls. The controls are only
    // unlinked here; they are neither forgotten nor deleted.
    std::unordered_set<CControlBase*> setGone(vecControls.begin(), vecControls.end());
    for (int i = 0; i < m_store.GetCount(); ++i)
    {
        for (TreeItemRecord& item : m_store.At(i).vecItems)
        {
            auto& list = item.vecControl;
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](CControlBase* p) { return setGone.count(p) != 0; }),
                       list.end());
        }
    }
}

void CDuiTreeBase::DiscardControls(const std::vector<CControlBase*>& vecControls)
{
    // Called from outside a dispatch, this first deletes what earlier dispatches parked.
    if (!IsInDispatch())
        FreeParkedControls();
    if (vecControls.empty())
        return;
    std::unordered_set<CControlBase*> setGone(vecControls.begin(), vecControls.end());
    std::vector<CControlBase*> vecFound;
    // Only controls found in the child list are discarded. A pointer that is not among the
    // children is ignored and not deleted.
    for (CControlBase* pControl : m_vecControl)
    {
        if (setGone.count(pControl) != 0)
            vecFound.push_back(pControl);
    }
    // Forgotten first: the current child, and the window's focus and hover, must never point at a
    // control that is about to go.
    for (CControlBase* pControl : vecFound)
        ForgetSubtree(pControl);
    m_vecControl.erase(std::remove_if(m_vecControl.begin(), m_vecControl.end(),
                                      [&](CControlBase* p) { return setGone.count(p) != 0; }),
                       m_vecControl.end());
    for (CControlBase* pControl : vecFound)
    {
        m_setCellControls.erase(pControl);
        m_nOwnChildrenOf = SIZE_MAX;
        ForgetShown(pControl);
        if (IsInDispatch())
        {
            // Its own code may still be running further up the stack.
            pControl->DoSetVisible(FALSE);
            m_vecParked.push_back(pControl);
        }
        else
        {
            // Deleted only after it has left m_vecControl, m_setCellControls and m_vecShownCells,
            // so no list of the tree holds a freed pointer.
            delete pControl;
        }
    }
}

void CDuiTreeBase::DiscardNodeControls(int nIndex)
{
    if (!m_store.IsValidIndex(nIndex))
        return;
    // The cells are emptied before DiscardControls, as it requires. The node's id stays in
    // m_vecNodesWithControls until NoteNodeWithControls prunes it.
    std::vector<CControlBase*> vecControls;
    for (TreeItemRecord& item : m_store.At(nIndex).vecItems)
    {
        vecControls.insert(vecControls.end(), item.vecControl.begin(), item.vecControl.end());
        item.vecControl.clear();
    }
    DiscardControls(vecControls);
}

void CDuiTreeBase::DiscardAllCellControls()
{
    // The id list is cleared outright, since no cell keeps any control afterwards.
    m_vecNodesWithControls.clear();
    std::vector<CControlBase*> vecControls;
    for (int i = 0; i < m_store.GetCount(); ++i)
    {
        for (TreeItemRecord& item : m_store.At(i).vecItems)
        {
            vecControls.insert(vecControls.end(), item.vecControl.begin(), item.vecControl.end());
            item.vecControl.clear();
        }
    }
    DiscardControls(vecControls);
}

void CDuiTreeBase::NoteNodeWithControls(int nId)
{
    // Consecutive notes for the same node, such as an item with several controls, add only one
    // entry.
    if (!m_vecNodesWithControls.empty() && m_vecNodesWithControls.back() == nId)
        return;
    // Ids of deleted nodes pile up over time: dropped once they outnumber the nodes.
    if (m_vecNodesWithControls.size() > 2 * static_cast<size_t>(m_store.GetCount()) + 64)
    {
        std::vector<int> vecKept;
        std::unordered_set<int> setSeen;
        for (int nKnown : m_vecNodesWithControls)
        {
            if (m_store.FindIndex(nKnown) >= 0 && setSeen.insert(nKnown).second)
                vecKept.push_back(nKnown);
        }
        m_vecNodesWithControls.swap(vecKept);
    }
    // The same id can still repeat when the notes are not consecutive; the prune removes those
    // repeats later.
    m_vecNodesWithControls.push_back(nId);
}

void CDuiTreeBase::FreeParkedControls()
{
    // Inside a dispatch, the parked controls may still be running further up the stack, so they
    // wait.
    if (IsInDispatch() || m_vecParked.empty())
        return;
    std::vector<CControlBase*> vecParked;
    // Swapped out first, so the loop walks a local list even if a deleted control's destructor
    // reaches the parked list again.
    vecParked.swap(m_vecParked);
    for (CControlBase* pControl : vecParked)
        delete pControl;
}

// ---- control base -----------------------------------------------------------------------------------------

LRESULT CDuiTreeBase::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Counted for the whole of the base handling, so any discard that this message triggers parks
    // the controls rather than deleting them.
    DispatchScope scope(m_nDispatchDepth);
    return CDuiPanel::OnMessage(uID, uMsg, wParam, lParam);
}

BOOL CDuiTreeBase::AdjustPointByScroll(CPoint&)
{
    FreeParkedControls();
    return FALSE;
}

std::vector<CControlBase*> CDuiTreeBase::VisibleChildren() const
{
    // Thousands of cell controls may be children, nearly all hidden: only the shown ones are looked
    // at, not every child object.
    if (m_nOwnChildrenOf != m_vecControl.size())
    {
        m_vecOwnChildren.clear();
        for (CControlBase* pControl : m_vecControl)
        {
            if (m_setCellControls.count(pControl) == 0)
                m_vecOwnChildren.push_back(pControl);
        }
        m_nOwnChildrenOf = m_vecControl.size();
    }
    std::vector<CControlBase*> vecVisible;
    for (CControlBase* pControl : m_vecOwnChildren)
    {
        if (pControl->GetVisible())
            vecVisible.push_back(pControl);
    }
    // Shown cells come after the tree's own children, so DrawChildren paints them on top.
    for (CControlBase* pControl : m_vecShownCells)
    {
        if (pControl->GetVisible())
            vecVisible.push_back(pControl);
    }
    return vecVisible;
}

BOOL CDuiTreeBase::DrawChildren(HDC hDC, const CRect& rcUpdate)
{
    for (CControlBase* pControl : VisibleChildren())
    {
        // An area that is wholly transparent shows nothing: drawing it would only copy the rows
        // under it into its cache and back.
        auto* pArea = dynamic_cast<CArea*>(pControl);
        if (pArea && pArea->GetBeginTransparent() >= 100 && pArea->GetEndTransparent() >= 100)
            continue;
        pControl->Draw(hDC, rcUpdate);
    }
    return TRUE;
}

BOOL CDuiTreeBase::OnTimerTick()
{
    FreeParkedControls();
    return CDuiPanel::OnTimerTick();
}

void CDuiTreeBase::SetUpdate(BOOL bUpdate, COLORREF clr)
{
    m_bUpdate = bUpdate;
    // Marking stale (TRUE) walks every child, hidden cell controls included. Clearing (FALSE)
    // walks only the visible ones.
    for (CControlBase* pControl : bUpdate ? m_vecControl : VisibleChildren())
        pControl->SetUpdate(bUpdate, clr);
    for (CControlBase* pControl : m_vecArea)
        pControl->SetUpdate(bUpdate, clr);
}

int CDuiTreeBase::OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl)
{
    // A cell control that shows itself (SetVisible) tells its parent: the paint must know it is up.
    if (pControl && pControl->GetVisible() && IsCellControl(pControl))
        NoteShown(pControl);
    if (m_bPainting)
    {
        if (bUpdate && pControl)
            pControl->SetUpdate(FALSE);
        return 0;
    }
    return CDuiPanel::OnControlUpdate(rcUpdate, bUpdate, pControl);
}

void CDuiTreeBase::RequestRepaint()
{
    // Skipped only while the flag is clear and a request is still pending. A SetUpdate(TRUE) from
    // outside lets the next request through.
    if (!m_bUpdate && m_bRepaintAsked)
        return;
    m_bUpdate = FALSE;
    // A hidden tree, a tree without a parent or a tree in mid-paint sends nothing. It leaves
    // m_bRepaintAsked clear, so the next request tries again.
    if (m_bIsVisible && m_pParent && !m_bPainting)
    {
        m_bRepaintAsked = TRUE;
        m_pParent->OnControlUpdate(m_rc, TRUE, this);
    }
}

void CDuiTreeBase::BeginPaint()
{
    // Parked controls are freed before any cell is placed. The pending flag is reset so that
    // requests after this paint can ask again.
    FreeParkedControls();
    m_bPainting = TRUE;
    m_bRepaintAsked = FALSE;
}

void CDuiTreeBase::EndPaint()
{
    m_bPainting = FALSE;
}

void CDuiTreeBase::ShowCellControl(CControlBase* pControl, BOOL bShow)
{
    if (bShow)
        NoteShown(pControl);
    else
        ForgetShown(pControl);
    // The shown list is updated even when the visibility already matches; only a real change
    // touches the control.
    if ((pControl->GetVisible() != FALSE) == (bShow != FALSE))
        return;
    pControl->DoSetVisible(bShow);
    if (bShow)
        pControl->SetUpdate(FALSE);
}

BOOL CDuiTreeBase::IsCellControl(CControlBase* pControl) const
{
    return m_setCellControls.count(pControl) != 0 ? TRUE : FALSE;
}

void CDuiTreeBase::NoteShown(CControlBase* pControl)
{
    // The linear search keeps each control in the list at most once.
    if (std::find(m_vecShownCells.begin(), m_vecShownCells.end(), pControl) == m_vecShownCells.end())
        m_vecShownCells.push_back(pControl);
}

void CDuiTreeBase::ForgetShown(CControlBase* pControl)
{
    // Removes the single entry that NoteShown allows.
    auto it = std::find(m_vecShownCells.begin(), m_vecShownCells.end(), pControl);
    if (it != m_vecShownCells.end())
        m_vecShownCells.erase(it);
}
