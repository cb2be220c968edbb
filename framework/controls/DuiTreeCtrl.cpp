// Tree control: data, attributes, XML loading, node and cell operations and the row layout.
#include "framework/controls/DuiTreeCtrl.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwchar>
#include <utility>

#include "framework/DuiActionServices.h"
#include "framework/DuiSystem.h"
#include "framework/ImageLoaders.h"
#include "framework/ValueGrammar.h"
#include "framework/controls/Area.h"
#include "framework/controls/ControlTextDrawing.h"
#include "framework/controls/DuiScrollVertical.h"

namespace {

// Saturates a 64-bit value into the int range instead of wrapping. For example, 3,000,000,000
// becomes INT_MAX, and the layout code relies on this for coordinates past the int range.
int ClampToInt(long long v)
{
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

// Handled-attribute result: 1 while loading, 0 afterwards. Both differ from E_FAIL, so
// SetAttribute treats either one as handled.
HRESULT LoadingResult(BOOL bLoading)
{
    return bLoading ? 1 : 0;
}

}  // namespace

CDuiTreeCtrl::CDuiTreeCtrl(HWND hWnd, CDuiObject* pParent)
    : CDuiTreeBase(hWnd, pParent),
      m_strFontTitle(DuiSystem::Instance()->ChooseDefaultFont(CString()))
{
    // Frame counts must be set before any image is loaded, because AdoptTreeImage divides the
    // strip width by them. For example, a 120-pixel-wide check strip gives 20-pixel frames.
    m_imageSeperator.nFrames = 1;
    m_imageCheck.nFrames = 6;
    m_imageCollapse.nFrames = 8;
    m_imageToggle.nFrames = 6;
    // The area goes into m_vecControl, and RemoveControl and RemoveControlByName refuse to remove
    // it.
    m_pArea = new CArea(hWnd, this, 3, 0, 0, 0, 0, 100, 100, RGB(255, 255, 255), TRUE);
    m_vecControl.push_back(m_pArea);
}

CDuiTreeCtrl::~CDuiTreeCtrl() = default;

BOOL CDuiTreeCtrl::IsClass(LPCWSTR lpszName) const
{
    // A null name never matches. The panel's tag also matches, so the tree answers as a panel too.
    return (lpszName && (wcscmp(lpszName, kClassTag) == 0 || wcscmp(lpszName, CDuiPanel::kClassTag) == 0)) ? TRUE
                                                                                                           : FALSE;
}

// ---- images ------------------------------------------------------------------------------------------------

void CDuiTreeCtrl::AdoptTreeImage(TreeImage& image, Gdiplus::Image* pImage)
{
    // Takes ownership of pImage and builds the GDI copy from it. The frame count is raised to at
    // least 1 so the width division never divides by zero.
    image.pImage.reset(pImage);
    image.copy.Create(pImage);
    int nFrames = std::max(image.nFrames, 1);
    image.sizeFrame = CSize(static_cast<int>(pImage->GetWidth()) / nFrames, static_cast<int>(pImage->GetHeight()));
}

BOOL CDuiTreeCtrl::LoadTreeImageFile(TreeImage& image, const CString& strFile)
{
    // The old image is released before loading, so a failed load leaves the image empty (HasImage
    // is false) rather than keeping the previous one.
    image.copy.Reset();
    image.pImage.reset();
    image.sizeFrame = CSize(0, 0);
    // Toggle and check frame sizes feed the indent and the check box rectangles, so any image
    // change makes the layout due.
    InvalidateLayout();
    Gdiplus::Image* pImage = nullptr;
    if (!DuiSystem::Instance()->LoadImageFile(strFile, m_nImageUseECM, pImage) || !pImage)
    {
        delete pImage;
        return FALSE;
    }
    AdoptTreeImage(image, pImage);
    return TRUE;
}

BOOL CDuiTreeCtrl::LoadTreeImageResource(TreeImage& image, UINT nResourceID, const CString& strType)
{
    image.copy.Reset();
    image.pImage.reset();
    image.sizeFrame = CSize(0, 0);
    InvalidateLayout();
    Gdiplus::Image* pImage = nullptr;
    if (!LoadImageFromResource(nResourceID, strType, m_nImageUseECM, pImage) || !pImage)
    {
        delete pImage;
        return FALSE;
    }
    AdoptTreeImage(image, pImage);
    return TRUE;
}

BOOL CDuiTreeCtrl::SetSeparatorImageFromFile(const CString& strFile)
{
    return LoadTreeImageFile(m_imageSeperator, strFile);
}

BOOL CDuiTreeCtrl::SetSeparatorImageFromResource(UINT nResourceID, const CString& strType)
{
    return LoadTreeImageResource(m_imageSeperator, nResourceID, strType);
}

BOOL CDuiTreeCtrl::SetCheckImageFromFile(const CString& strFile)
{
    return LoadTreeImageFile(m_imageCheck, strFile);
}

BOOL CDuiTreeCtrl::SetCheckImageFromResource(UINT nResourceID, const CString& strType)
{
    return LoadTreeImageResource(m_imageCheck, nResourceID, strType);
}

BOOL CDuiTreeCtrl::SetCollapseImageFromFile(const CString& strFile)
{
    return LoadTreeImageFile(m_imageCollapse, strFile);
}

BOOL CDuiTreeCtrl::SetCollapseImageFromResource(UINT nResourceID, const CString& strType)
{
    return LoadTreeImageResource(m_imageCollapse, nResourceID, strType);
}

BOOL CDuiTreeCtrl::SetToggleImageFromFile(const CString& strFile)
{
    return LoadTreeImageFile(m_imageToggle, strFile);
}

BOOL CDuiTreeCtrl::SetToggleImageFromResource(UINT nResourceID, const CString& strType)
{
    return LoadTreeImageResource(m_imageToggle, nResourceID, strType);
}

HRESULT CDuiTreeCtrl::SetImageAttribute(TreeImage& image, const CString& strValue, BOOL bLoading)
{
    // An empty value is refused. Otherwise a "skin:" value is resolved first.
    if (strValue.IsEmpty())
        return E_FAIL;
    CString strImage = strValue;
    if (strImage.Find(L"skin:") == 0)
    {
        // An unknown skin name fails before anything is freed.
        strImage = DuiSystem::Instance()->ResolveSkin(strImage);
        if (strImage.IsEmpty())
            return E_FAIL;
    }
    BOOL bLoaded = FALSE;
    // A value containing a dot is taken as a file path. Anything else is read as a decimal
    // resource id, tried as PNG first and then as BMP.
    if (strImage.Find(L'.') >= 0)
    {
        bLoaded = LoadTreeImageFile(image, strImage);
    }
    else
    {
        UINT nID = static_cast<UINT>(ParseDecimalInt(strImage));
        bLoaded = LoadTreeImageResource(image, nID, L"PNG") || LoadTreeImageResource(image, nID, L"BMP");
    }
    return bLoaded ? LoadingResult(bLoading) : E_FAIL;
}

// ---- attributes ----------------------------------------------------------------------------------------------

HRESULT CDuiTreeCtrl::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base class gets the first look at every name. The tree's own names are checked only when
    // the base returns E_FAIL, so a name the base handles never reaches this code.
    HRESULT hr = CDuiTreeBase::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;

    if (strName == L"img-sep")
        return SetImageAttribute(m_imageSeperator, strValue, bLoading);
    if (strName == L"img-check")
        return SetImageAttribute(m_imageCheck, strValue, bLoading);
    if (strName == L"img-collapse")
        return SetImageAttribute(m_imageCollapse, strValue, bLoading);
    if (strName == L"img-toggle")
        return SetImageAttribute(m_imageToggle, strValue, bLoading);
    if (strName == L"font-title")
        return LookupFontValue(strValue, m_strFontTitle, m_nFontTitleWidth, m_nFontTitleStyle)
                   ? LoadingResult(bLoading)
                   : E_FAIL;

    // Colour names are mapped to pointers-to-member so one loop can set any of them. The current
    // colour is passed to ParseColor as its second argument.
    struct ColourAttribute
    {
        const wchar_t* pszName;
        Gdiplus::ARGB CDuiTreeCtrl::*pColour;
    };
    static const ColourAttribute kColours[] = {
        {L"crtext", &CDuiTreeCtrl::m_clrText},
        {L"crhover", &CDuiTreeCtrl::m_clrTextHover},
        {L"crpush", &CDuiTreeCtrl::m_clrTextPush},
        {L"crtitle", &CDuiTreeCtrl::m_clrTitle},
        {L"crsep", &CDuiTreeCtrl::m_clrSeperator},
        {L"crrowhover", &CDuiTreeCtrl::m_clrRowHover},
    };
    for (const ColourAttribute& colour : kColours)
    {
        if (strName == colour.pszName)
        {
            this->*colour.pColour = ParseColor(strValue, this->*colour.pColour);
            // Colours return 1 whether loading or not, and they do not mark the layout due.
            return 1;
        }
    }

    if (strName == L"row-height")
    {
        // Rows are laid out and hit-tested by dividing by the height: below 1 it is refused.
        int nRowHeight = ParseDecimalInt(strValue);
        // For example, "0" or a negative value returns E_FAIL and leaves m_nRowHeight unchanged.
        if (nRowHeight < 1)
            return E_FAIL;
        m_nRowHeight = nRowHeight;
        InvalidateLayout();
        return 1;
    }
    // BOOL is an int, so the BOOL flags can share this table of int members. Any change here marks
    // the layout due.
    struct IntAttribute
    {
        const wchar_t* pszName;
        int CDuiTreeCtrl::*pValue;
    };
    static const IntAttribute kInts[] = {
        {L"left-pos", &CDuiTreeCtrl::m_nLeftPos},
        {L"wrap", &CDuiTreeCtrl::m_bWrap},
        {L"down-row", &CDuiTreeCtrl::m_bEnableDownRow},
        {L"bk-transparent", &CDuiTreeCtrl::m_nBkTransparent},
        {L"grid-tip", &CDuiTreeCtrl::m_bGridTooltip},
    };
    for (const IntAttribute& attribute : kInts)
    {
        if (strName == attribute.pszName)
        {
            this->*attribute.pValue = ParseDecimalInt(strValue);
            InvalidateLayout();
            return 1;
        }
    }
    return E_FAIL;
}

// ---- XML --------------------------------------------------------------------------------------------------------

BOOL CDuiTreeCtrl::LoadXmlNode(pugi::xml_node xmlNode)
{
    // If the base class fails to load, nothing else is read and FALSE is returned.
    if (!CDuiTreeBase::LoadXmlNode(xmlNode))
        return FALSE;
    for (pugi::xml_node xmlColumn = xmlNode.child(L"column"); xmlColumn; xmlColumn = xmlColumn.next_sibling(L"column"))
    {
        CString strWidth = xmlColumn.attribute(L"width").value();
        CString strTitle = xmlColumn.attribute(L"title").value();
        ExpandStringRefs(strTitle);
        // Columns are appended in document order. A column without a width gets -1, which
        // LayoutColumns stretches to the right edge of the control.
        InsertColumn(-1, strTitle, strWidth.IsEmpty() ? -1 : ParseDecimalInt(strWidth),
                     ParseColor(xmlColumn.attribute(L"crtext").value(), 0));
    }
    // Nodes are loaded under parent id 0, the top level.
    LoadNodeElements(xmlNode, 0);
    return TRUE;
}

int CDuiTreeCtrl::LoadNodeElement(pugi::xml_node xmlNode, int nParentId)
{
    // A node without a "check" attribute gets -1, which LayoutRows treats as "no check box".
    CString strCheck = xmlNode.attribute(L"check").value();
    int nImageIndex = -1, nRightImageIndex = -1;
    CString strImageFile, strRightImageFile;
    ReadImageValue(xmlNode.attribute(L"image").value(), nImageIndex, strImageFile);
    ReadImageValue(xmlNode.attribute(L"right-img").value(), nRightImageIndex, strRightImageFile);
    // Only a "collapse" value of exactly "1" collapses the node. Any other value, or no attribute,
    // leaves it expanded.
    TreeNodeRecord record = BuildNodeRecord(
        nParentId, xmlNode.attribute(L"id").value(), CString(xmlNode.attribute(L"collapse").value()) == L"1",
        nImageIndex, ParseColor(xmlNode.attribute(L"crtext").value(), 0), strImageFile, nRightImageIndex,
        strRightImageFile, strCheck.IsEmpty() ? -1 : ParseDecimalInt(strCheck));
    int nId = AddNodeRecord(nParentId, std::move(record));
    int nColumn = 0;
    // Each "item" child fills the next column, numbered from 0 in document order.
    for (pugi::xml_node xmlItem = xmlNode.child(L"item"); xmlItem; xmlItem = xmlItem.next_sibling(L"item"))
        LoadItemElement(xmlItem, nId, nColumn++);
    return nId;
}

// ---- nodes -----------------------------------------------------------------------------------------------------

TreeNodeRecord CDuiTreeCtrl::BuildNodeRecord(int nParentId, const CString& strName, BOOL bCollapse, int nImageIndex,
                                             Gdiplus::ARGB clrText, const CString& strImageFile,
                                             int nRightImageIndex, const CString& strRightImageFile,
                                             int nCheck) const
{
    TreeNodeRecord record;
    record.nParentId = nParentId;
    record.strName = strName;
    record.nCheck = nCheck;
    record.bCollapse = bCollapse;
    record.nImageIndex = nImageIndex;
    record.nRightImageIndex = nRightImageIndex;
    record.clrText = clrText;
    // A text colour of 0 marks the node as having no colour of its own.
    record.bOwnColor = clrText != 0;
    record.nHoverItem = -1;
    record.bHide = FALSE;
    // Size lambda; it is only called once the image pointer has been checked as non-null.
    auto sizeOf = [](const TreeImagePtr& pImage) {
        return CSize(static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()));
    };
    // An image file takes precedence over an image index. If the file fails to load, pImage stays
    // empty and sizeImage keeps its default.
    if (!strImageFile.IsEmpty())
    {
        record.pImage = LoadSharedImage(strImageFile);
        if (record.pImage)
            record.sizeImage = sizeOf(record.pImage);
    }
    else if (nImageIndex != -1)
    {
        record.sizeImage = GetTreeImageFrameSize();
    }
    if (!strRightImageFile.IsEmpty())
    {
        record.pRightImage = LoadSharedImage(strRightImageFile);
        if (record.pRightImage)
            record.sizeRightImage = sizeOf(record.pRightImage);
    }
    else if (nRightImageIndex != -1)
    {
        record.sizeRightImage = GetTreeImageFrameSize();
    }
    return record;
}

int CDuiTreeCtrl::InsertNode(int nParentId, const CString& strName, const CString& strTitle, BOOL bCollapse,
                             int nImageIndex, Gdiplus::ARGB clrText, const CString& strImageFile,
                             int nRightImageIndex, const CString& strRightImageFile, int nCheck)
{
    // The title, when given, becomes the text of column 0.
    int nId = AddNodeRecord(nParentId, BuildNodeRecord(nParentId, strName, bCollapse, nImageIndex, clrText,
                                                       strImageFile, nRightImageIndex, strRightImageFile, nCheck));
    if (!strTitle.IsEmpty())
        SetNodeItem(nId, 0, strTitle, CString(), FALSE, -1, 0, CString());
    return nId;
}

int CDuiTreeCtrl::AddNodeRecord(int nParentId, TreeNodeRecord record)
{
    // Only marks the layout due, so adding many nodes costs one layout, done when the rows are
    // next needed.
    int nId = m_store.Add(nParentId, std::move(record));
    InvalidateLayout();
    return nId;
}

int CDuiTreeCtrl::GetParentId(int nId) const
{
    int nIndex = m_store.FindIndex(nId);
    // An unknown id returns 0, the same value as a top-level parent.
    return nIndex >= 0 ? m_store.At(nIndex).nParentId : 0;
}

int CDuiTreeCtrl::GetOtherChild(int nId, int nParentId) const
{
    // For example, if the parent's children are 5 and 7, GetOtherChild(5, parent) returns 7. A
    // parent whose only child is nId returns 0.
    for (int nChild : m_store.GetChildren(nParentId))
    {
        if (nChild != nId)
            return nChild;
    }
    return 0;
}

int CDuiTreeCtrl::GetNodeLevel(int nId)
{
    int nIndex = m_store.FindIndex(nId);
    return nIndex >= 0 ? m_store.GetShape().vecDepth[static_cast<size_t>(nIndex)] : 0;
}

void CDuiTreeCtrl::ToggleNodeCollapse(int nId)
{
    TreeNodeRecord* pNode = m_store.Find(nId);
    // Unknown ids and leaves are ignored, so the collapse flag only ever flips on nodes with
    // children.
    if (!pNode || !m_store.HasChildren(nId))
        return;
    pNode->bCollapse = !pNode->bCollapse;
    LayoutRows();
}

void CDuiTreeCtrl::ExpandNode(int nId, BOOL bExpand)
{
    int nIndex = m_store.FindIndex(nId);
    if (nIndex < 0)
        return;
    // Expanding also opens every ancestor so the node's row can be seen. Collapsing leaves the
    // ancestors as they are.
    if (bExpand)
    {
        const CTreeNodeStore::Shape& shape = m_store.GetShape();
        // The shape's parent links never loop, so the walk ends within the node count.
        for (int p = shape.vecParent[static_cast<size_t>(nIndex)]; p >= 0; p = shape.vecParent[static_cast<size_t>(p)])
            m_store.At(p).bCollapse = FALSE;
    }
    // The flag is set only on nodes with children, so a leaf never records a collapsed state.
    if (m_store.HasChildren(nId))
        m_store.At(nIndex).bCollapse = !bExpand;
    LayoutRows();
}

int CDuiTreeCtrl::EnsureNodeVisible(int nId)
{
    int nIndex = m_store.FindIndex(nId);
    // Returns 0 for an unknown id and 1 otherwise, whether or not scrolling was needed.
    if (nIndex < 0)
        return 0;
    const CTreeNodeStore::Shape& shape = m_store.GetShape();
    for (int p = shape.vecParent[static_cast<size_t>(nIndex)]; p >= 0; p = shape.vecParent[static_cast<size_t>(p)])
        m_store.At(p).bCollapse = FALSE;
    if (m_store.HasChildren(nId))
        m_store.At(nIndex).bCollapse = FALSE;
    LayoutRows();

    // Compared in rows on the screen: the node's number among the rows that are not hidden.
    int nRow = m_vecRowOfIndex[static_cast<size_t>(nIndex)];
    if (nRow < 0)
        return 1;
    int nFirst = ComputeScrollOffset() / m_nRowHeight;
    int nPerPage = m_rc.Height() / m_nRowHeight;
    if (nRow < nFirst || nRow >= nFirst + nPerPage)
    {
        // The bar's position is not a pixel offset: the offset is (content - height) x position
        // / range. The position is chosen so that the wanted top row lands at the top.
        long long nWanted = static_cast<long long>(m_nRowHeight) * (nRow < nFirst ? nRow : std::max(0, nRow + 2 - nPerPage));
        long long nSpan = static_cast<long long>(ContentHeight()) - m_rc.Height();
        CDuiScrollVertical* pBar = GetVScrollBar();
        long long nMax = pBar->GetScrollMaxRange();
        long long nPos = 0;
        if (nSpan > 0 && nMax > 0)
            nPos = std::min((nWanted * nMax + nSpan - 1) / nSpan, nMax);
        pBar->SetScrollCurrentPos(ClampToInt(nPos));
        RequestRepaint();
    }
    return 1;
}

int CDuiTreeCtrl::DeleteNode(int nId)
{
    int nIndex = m_store.FindIndex(nId);
    if (nIndex < 0)
        return 0;
    // Cell controls are discarded while the record still exists, because they are found through
    // it.
    DiscardNodeControls(nIndex);
    m_store.RemoveAt(nIndex);
    LayoutRows();
    return 1;
}

void CDuiTreeCtrl::ClearNodes()
{
    // Cell controls go first, while the records that hold them still exist.
    DiscardAllCellControls();
    m_store.Clear();
    CDuiScrollVertical* pBar = GetVScrollBar();
    pBar->DoSetVisible(FALSE);
    // Nothing is left to scroll through: an old position would scroll the next rows out of sight.
    pBar->SetScrollMaxRange(0);
    pBar->SetScrollCurrentPos(0);
    m_vecRows.clear();
    m_vecRowOfIndex.clear();
    m_nVisibleRowCount = 0;
    InvalidateLayout();
}

BOOL CDuiTreeCtrl::RemoveControl(CControlBase* pControl)
{
    // Null pointers and the tree's own area and bars are refused with FALSE. Anything else is
    // removed and TRUE is returned.
    if (!pControl || pControl == m_pArea || pControl == GetVScrollBar() ||
        pControl == static_cast<CControlBase*>(GetHScrollBar()))
        return FALSE;
    std::vector<CControlBase*> vecGone{pControl};
    RemoveFromCells(vecGone);
    DiscardControls(vecGone);
    RequestRepaint();
    return TRUE;
}

BOOL CDuiTreeCtrl::RemoveControlByName(UINT uID, const CString& strName)
{
    std::vector<CControlBase*> vecMatches;
    // Every matching cell control in every node is collected, and all of them are dropped from the
    // cells.
    for (int i = 0; i < m_store.GetCount(); ++i)
    {
        for (const TreeItemRecord& item : m_store.At(i).vecItems)
        {
            for (CControlBase* pControl : item.vecControl)
            {
                if (pControl->MatchesIdOrName(uID, strName))
                    vecMatches.push_back(pControl);
            }
        }
    }
    RemoveFromCells(vecMatches);
    // Only the first matching child in m_vecControl (other than the area and the bars) is
    // discarded, with TRUE returned. If there is none, FALSE is returned.
    for (CControlBase* pControl : m_vecControl)
    {
        if (pControl != m_pArea && pControl != GetVScrollBar() && pControl != static_cast<CControlBase*>(GetHScrollBar()) &&
            pControl->MatchesIdOrName(uID, strName))
        {
            DiscardControls({pControl});
            RequestRepaint();
            return TRUE;
        }
    }
    return FALSE;
}

// ---- columns and cells ----------------------------------------------------------------------------------

void CDuiTreeCtrl::LayoutColumns()
{
    // For example, widths 100, -1 and 80 in a 400-pixel control give the rectangles 0–100, 100–400
    // and 99–179. Each column rectangle is one row high.
    long long x = 0;
    for (TreeColumnRecord& column : m_vecColumns)
    {
        long long w = column.nWidth == -1 ? static_cast<long long>(m_rc.Width()) - x : column.nWidth;
        column.rc = CRect(ClampToInt(x), 0, ClampToInt(x + w), m_nRowHeight);
        // The stored width moves x on, so a column after a -1 column starts one pixel to the left.
        x += column.nWidth;
    }
}

int CDuiTreeCtrl::InsertColumn(int nColumn, const CString& strTitle, int nWidth, Gdiplus::ARGB clrText)
{
    TreeColumnRecord column;
    column.strTitle = strTitle;
    column.clrText = clrText;
    column.nWidth = nWidth;
    // Any index out of range, including -1, appends the column.
    if (nColumn < 0 || nColumn >= GetColumnCount())
        m_vecColumns.push_back(column);
    else
        m_vecColumns.insert(m_vecColumns.begin() + nColumn, column);
    LayoutColumns();
    RequestRepaint();
    return 1;
}

int CDuiTreeCtrl::SetNodeItem(int nId, int nColumn, const CString& strTitle, const CString& strContent,
                              BOOL bUseTitleFont, int nImageIndex, Gdiplus::ARGB clrText, const CString& strImageFile)
{
    // Repaints only when the cell was set (a nonzero result), and passes that result on.
    int nResult = SetCellText(nId, nColumn, strTitle, strContent, bUseTitleFont, nImageIndex, clrText, strImageFile);
    if (nResult)
        RequestRepaint();
    return nResult;
}

int CDuiTreeCtrl::SetNodeItemLink(int nId, int nColumn, const CString& strLink, const CString& strLinkAction,
                                  int nImageIndex, Gdiplus::ARGB clrText, const CString& strImageFile)
{
    int nResult = SetCellLink(nId, nColumn, strLink, strLinkAction, nImageIndex, clrText, strImageFile);
    if (nResult)
        RequestRepaint();
    return nResult;
}

int CDuiTreeCtrl::SetNodeItemStateImage(int nId, int nColumn, const CString& strImageFile, int nImageCount)
{
    int nResult = SetCellStateStrip(nId, nColumn, strImageFile, nImageCount);
    if (nResult)
        RequestRepaint();
    return nResult;
}

// ---- layout ------------------------------------------------------------------------------------------------

void CDuiTreeCtrl::SetRectOnly(const CRect& rc)
{
    m_rc = rc;
    // The bar takes the rightmost m_nScrollWidth pixels and the area takes the rest.
    int nBar = m_nScrollWidth;
    GetVScrollBar()->SetRect(CRect(rc.right - nBar, rc.top, rc.right, rc.bottom));
    m_pArea->SetRect(CRect(rc.left, rc.top, rc.right - nBar, rc.bottom));
    LayoutRows();
}

void CDuiTreeCtrl::InvalidateLayout()
{
    // Layout is deferred: EnsureLayout or the next LayoutRows call does the work.
    m_bLayoutDue = TRUE;
    RequestRepaint();
}

void CDuiTreeCtrl::EnsureLayout()
{
    if (m_bLayoutDue)
        LayoutRows();
}

int CDuiTreeCtrl::GetVisibleRowCount()
{
    // Lays out first so that the count reflects nodes added since the last layout.
    EnsureLayout();
    return m_nVisibleRowCount;
}

int CDuiTreeCtrl::ContentHeight() const
{
    // Saturates: for example, 50,000,000 rows 50 pixels high would overflow int.
    return ClampToInt(static_cast<long long>(m_nVisibleRowCount) * m_nRowHeight);
}

int CDuiTreeCtrl::CheckOffset(int nItemHeight) const
{
    // For example, with 30-pixel rows and a 20-pixel item, 30 < 40 gives (30−20)/2+1 = 6. With
    // 50-pixel rows the offset is 3, unless the alignment is middle, which gives 16.
    if (m_nRowHeight < 2 * nItemHeight || m_uVAlignment == DUI_VALIGN_MIDDLE)
        return (m_nRowHeight - nItemHeight) / 2 + 1;
    return 3;
}

void CDuiTreeCtrl::LayoutRows()
{
    m_bLayoutDue = FALSE;
    const CTreeNodeStore::Shape& shape = m_store.GetShape();
    const int n = m_store.GetCount();

    // Hidden: some ancestor is collapsed. Parents come first in the shape's order.
    for (int i : shape.vecOrder)
    {
        int p = shape.vecParent[static_cast<size_t>(i)];
        const TreeNodeRecord* pParent = p >= 0 ? &m_store.At(p) : nullptr;
        // A node is hidden when its parent is collapsed or itself hidden. This works in one pass
        // because each parent's flag is already final when its children are visited.
        m_store.At(i).bHide = pParent && (pParent->bCollapse || pParent->bHide);
    }

    // The controls of rows a collapse hid go out of sight with them.
    for (int nId : GetNodesWithControls())
    {
        TreeNodeRecord* pNode = m_store.Find(nId);
        if (!pNode || !pNode->bHide)
            continue;
        for (TreeItemRecord& item : pNode->vecItems)
        {
            for (CControlBase* pControl : item.vecControl)
                ShowCellControl(pControl, FALSE);
        }
    }

    m_vecLevel.assign(static_cast<size_t>(n), 0);
    m_vecRowOfIndex.assign(static_cast<size_t>(n), -1);
    m_vecHasChildren.assign(static_cast<size_t>(n), 0);
    m_vecRows.clear();
    m_nVisibleRowCount = 0;
    // Rows exclude the bar's width.
    const int nRowWidth = m_rc.Width() - m_nScrollWidth;
    const BOOL bToggle = HasImage(m_imageToggle);
    const int nToggleWidth = m_imageToggle.sizeFrame.cx;
    const BOOL bCheck = HasImage(m_imageCheck);
    long long y = 0;
    // Rows are numbered and stacked in store index order. Hidden nodes still get their level and
    // child flag, but they get no row and keep -1 in m_vecRowOfIndex.
    for (int i = 0; i < n; ++i)
    {
        TreeNodeRecord& node = m_store.At(i);
        int nLevel = shape.vecDepth[static_cast<size_t>(i)];
        BOOL bHasChildren = m_store.HasChildren(node.nId);
        m_vecLevel[static_cast<size_t>(i)] = nLevel;
        m_vecHasChildren[static_cast<size_t>(i)] = static_cast<char>(bHasChildren);
        if (node.bHide)
            continue;
        int nTop = ClampToInt(y);
        node.rcRow = CRect(0, nTop, nRowWidth, ClampToInt(y + m_nRowHeight));
        // The indent is given in toggle frame widths. For example, with a 16-pixel toggle, a
        // level-2 node with children starts at 48 and a level-2 leaf at 32. Without a toggle image
        // every node starts at 0.
        long long nIndent = bToggle ? static_cast<long long>(nToggleWidth) * nLevel + (bHasChildren ? nToggleWidth : 0) : 0;
        if (node.nCheck != -1 && bCheck)
        {
            const CSize& box = m_imageCheck.sizeFrame;
            int nOffset = CheckOffset(box.cy);
            node.rcCheck = CRect(ClampToInt(nIndent), nTop + nOffset, ClampToInt(nIndent + box.cx), nTop + nOffset + box.cy);
        }
        for (TreeItemRecord& item : node.vecItems)
        {
            item.rc.top = node.rcRow.top;
            item.rc.bottom = node.rcRow.bottom;
        }
        if (bToggle && bHasChildren && !node.vecItems.empty())
            node.vecItems[0].rc.left = ClampToInt(static_cast<long long>(nLevel + 1) * nToggleWidth);
        m_vecRowOfIndex[static_cast<size_t>(i)] = static_cast<int>(m_vecRows.size());
        m_vecRows.push_back(i);
        ++m_nVisibleRowCount;
        y += m_nRowHeight;
    }

    CDuiScrollVertical* pBar = GetVScrollBar();
    int nContent = ContentHeight();
    // The bar is shown only when the content is taller than the control. Its range is the content
    // height in pixels.
    pBar->DoSetVisible(nContent > m_rc.Height());
    pBar->SetScrollMaxRange(nContent);
    // Fewer rows than before (a collapse, a deletion) must not leave the position past them.
    int nPos = pBar->GetScrollCurrentPos();
    // For example, a position of 1000 after the content shrank to 400 pixels becomes 400.
    int nClamped = std::max(0, std::min(nPos, std::max(nContent, 0)));
    if (nClamped != nPos)
        pBar->SetScrollCurrentPos(nClamped);
    RequestRepaint();
}

int CDuiTreeCtrl::ComputeScrollOffset()
{
    CDuiScrollVertical* pBar = GetVScrollBar();
    int nMax = pBar->GetScrollMaxRange();
    int nPos = pBar->GetScrollCurrentPos();
    // The position is clamped to 0..range before use.
    int nClamped = std::max(0, std::min(nPos, std::max(nMax, 0)));
    int nOffset = 0;
    if (nMax >= 1)
    {
        // top + content − bottom equals content height minus control height. The offset is that
        // span × position / range, truncated. For example, 1000-pixel content in a 200-pixel view
        // at position 500 of 1000 gives 400.
        double fSpan = static_cast<double>(m_rc.top) + static_cast<double>(ContentHeight()) - m_rc.bottom;
        double fOffset = std::trunc(fSpan * nClamped / nMax);
        nOffset = static_cast<int>(std::max<double>(INT_MIN, std::min<double>(INT_MAX, fOffset)));
    }
    // When the content fits the view, the span is negative. The offset and position are then both
    // forced to 0.
    if (nOffset < 0)
    {
        nOffset = 0;
        nClamped = 0;
    }
    // Stored back, so that the bar shows where the rows really are.
    if (nClamped != nPos)
        pBar->SetScrollCurrentPos(nClamped);
    return nOffset;
}

CDuiTreeCtrl::PaintFrame CDuiTreeCtrl::ComputePaintFrame()
{
    PaintFrame frame;
    int nOffset = ComputeScrollOffset();
    // Stored for the getters and the hit tests, which map points through this offset.
    m_nVirtualTop = nOffset;
    // For example, an offset of 425 with 50-pixel rows gives first row 8 and a row offset of 25.
    m_nFirstViewRow = nOffset / m_nRowHeight;
    // One extra row covers the partial rows at the top and bottom. For example, a 200-pixel view
    // with 50-pixel rows draws 5 rows.
    frame.nRowsToDraw = std::max(m_rc.Height(), 0) / m_nRowHeight + 1;
    long long nCacheHeight = static_cast<long long>(m_nRowHeight) * frame.nRowsToDraw;
    // A cache taller than INT_MAX gets a height of 0 instead.
    frame.nCacheHeight = nCacheHeight > INT_MAX ? 0 : static_cast<int>(nCacheHeight);
    frame.nRowOffset = std::max(0, nOffset - m_nRowHeight * m_nFirstViewRow);
    frame.nCacheWidth = m_rc.Width() - m_nScrollWidth;
    return frame;
}

// ---- messages ----------------------------------------------------------------------------------------------

LRESULT CDuiTreeCtrl::RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // A scroll change from id 1 only repaints. Every message still reaches the base class below.
    if (uID == 1 && uMsg == MSG_SCROLL_CHANGE)
        RequestRepaint();
    // For the tree's own press on a cell, wParam carries the node id and lParam the item index. An
    // lParam of -1 means no cell.
    if (uID == GetID() && uMsg == MSG_BUTTON_DOWN && static_cast<int>(lParam) != -1)
    {
        TreeItemRecord* pItem = GetNodeItem(static_cast<int>(wParam), static_cast<int>(lParam));
        IDuiActionServices* pServices = GetDuiActionServices();
        if (pItem && !pItem->strLinkAction.IsEmpty() && pServices)
            pServices->QueueActionTask(uID, MSG_BUTTON_UP, wParam, lParam, GetName(), pItem->strLinkAction, m_pParent);
    }
    return CDuiTreeBase::RunAction(uID, uMsg, wParam, lParam);
}
