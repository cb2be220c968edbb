// Result tree: construction, attributes, XML loading and the operations the pages call. The row
// layout is in DuiTreeCtrlMorvelLayout.cpp, the drawing in DuiTreeCtrlMorvelDraw.cpp, the mouse in
// DuiTreeCtrlMorvelInput.cpp.
#include "pagecontrols/DuiTreeCtrlMorvel.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <utility>

#include "framework/DuiDialogHost.h"
#include "framework/DuiFontInfo.h"
#include "framework/DuiSystem.h"
#include "framework/ImageLoaders.h"
#include "framework/ValueGrammar.h"
#include "framework/controls/Area.h"
#include "framework/controls/ControlTextDrawing.h"
#include "framework/controls/DuiScrollVertical.h"

namespace {

// Success value of the image and font attributes: 1 while the skin is loading, 0 for a later
// change. Both differ from E_FAIL.
HRESULT LoadingResult(BOOL bLoading)
{
    return bLoading ? 1 : 0;
}

// Saturates a 64-bit value to the int range. For example, a column edge at 3,000,000,000 becomes
// INT_MAX instead of wrapping to a negative number.
int ClampToInt(long long v)
{
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

// pugixml gives an empty string for an absent attribute, so a missing title comes back empty after
// ExpandStringRefs has rewritten any references.
CString Expanded(pugi::xml_node xmlNode, const wchar_t* pszName)
{
    CString strValue = xmlNode.attribute(pszName).value();
    CDuiObject::ExpandStringRefs(strValue);
    return strValue;
}

// A decimal attribute of a node element, nAbsent when it is absent or empty.
int DecimalOr(pugi::xml_node xmlNode, const wchar_t* pszName, int nAbsent)
{
    const wchar_t* pszValue = xmlNode.attribute(pszName).value();
    // Any non-empty text, even one that is not a number, is handed to ParseDecimalInt; only the
    // empty string falls back to nAbsent.
    return (pszValue && *pszValue) ? ParseDecimalInt(pszValue) : nAbsent;
}

// A node element's "image" or "right-img": an image index, never a file (a node element's files are
// not loaded).
int NodeImageIndex(pugi::xml_node xmlNode, const wchar_t* pszName)
{
    CString strValue = xmlNode.attribute(pszName).value();
    // The skin reference is resolved first, so the value it names decides whether this is an index
    // or a file.
    if (strValue.Find(L"skin:") == 0)
        strValue = DuiSystem::Instance()->ResolveSkin(strValue);
    // A dot marks a file name. For example, "icon.png" gives -1 while "3" gives 3; an empty or
    // empty-resolving value also gives -1.
    if (strValue.IsEmpty() || strValue.Find(L'.') >= 0)
        return -1;
    return ParseDecimalInt(strValue);
}

}  // namespace

// What the tree needs of the control model for a cell control that sits in another container: the
// container's child list, and its forgetting of the control, before the tree adopts it.
struct TreeCellControlAccess : CControlBase
{
    // Deriving from CControlBase lets a pointer to its protected members be formed here and
    // applied to any CControlBase, which reaches another container's child list and its
    // ForgetSubtree.
    static std::vector<CControlBase*>& ChildList(CControlBase* pContainer)
    {
        return pContainer->*(&TreeCellControlAccess::m_vecControl);
    }
    static void Forget(CControlBase* pContainer, CControlBase* pControl)
    {
        (pContainer->*(&TreeCellControlAccess::ForgetSubtree))(pControl);
    }
};

CDuiTreeCtrlMorvel::CDuiTreeCtrlMorvel(HWND hWnd, CDuiObject* pParent)
    : CDuiTreeBase(hWnd, pParent),
      m_strFontTitle(DuiSystem::Instance()->ChooseDefaultFont(CString()))
{
    // Frame counts are set before any image loads, because LoadTreeImage divides each image's
    // width by them. For example, a 96-pixel check strip over 6 frames gives 16-pixel frames.
    m_bDblClk = TRUE;
    m_imageSeparator.nFrames = 1;
    m_imageCheck.nFrames = 6;
    m_imageCheckSmall.nFrames = 6;
    m_imageCollapse.nFrames = 8;
    m_imageToggle.nFrames = 6;
    // The background area is created with the control's window and is the first child. It
    // therefore comes ahead of every appended cell control, which ShownChildren relies on.
    m_pArea = new CArea(hWnd, this, 3, 0, 0, 0, 0, 100, 100, RGB(255, 255, 255), TRUE);
    m_vecControl.push_back(m_pArea);
}

CDuiTreeCtrlMorvel::~CDuiTreeCtrlMorvel() = default;

BOOL CDuiTreeCtrlMorvel::IsClass(LPCWSTR lpszName) const
{
    // The control also answers the panel tag, so a search for a panel finds the tree; a null name
    // matches nothing.
    return (lpszName && (wcscmp(lpszName, kClassTag) == 0 || wcscmp(lpszName, CDuiPanel::kClassTag) == 0)) ? TRUE
                                                                                                           : FALSE;
}

// ---- images -----------------------------------------------------------------------------------------------

BOOL CDuiTreeCtrlMorvel::LoadTreeImage(TreeImage& image, const CString& strImage)
{
    // The old image goes first: a value that does not load leaves the tree without that image.
    image.copy.Reset();
    image.pImage.reset();
    image.sizeFrame = CSize(0, 0);
    Gdiplus::Image* pImage = nullptr;
    BOOL bLoaded = FALSE;
    // A dot marks a file path loaded through DuiSystem. Anything else is taken as a resource id
    // and tried as PNG, then as BMP.
    if (strImage.Find(L'.') >= 0)
    {
        bLoaded = DuiSystem::Instance()->LoadImageFile(strImage, m_nImageUseECM, pImage);
    }
    else
    {
        UINT nID = static_cast<UINT>(ParseDecimalInt(strImage));
        bLoaded = LoadImageFromResource(nID, L"PNG", m_nImageUseECM, pImage) ||
                  LoadImageFromResource(nID, L"BMP", m_nImageUseECM, pImage);
    }
    if (!bLoaded || !pImage)
    {
        // Whatever a loader may have produced is deleted on failure, leaving the slot empty with a
        // zero frame size.
        delete pImage;
        return FALSE;
    }
    image.pImage.reset(pImage);
    image.copy.Create(pImage);
    // Frame width is the strip width divided by the frame count, with a count of at least 1 so an
    // unset count cannot divide by zero. For example, 48 pixels over 8 collapse frames give 6.
    image.sizeFrame = CSize(static_cast<int>(pImage->GetWidth()) / std::max(image.nFrames, 1),
                            static_cast<int>(pImage->GetHeight()));
    return TRUE;
}

HRESULT CDuiTreeCtrlMorvel::SetImageAttribute(TreeImage& image, const CString& strValue, BOOL bLoading)
{
    // An empty value is refused and keeps the current image. A skin reference that resolves to
    // empty instead clears the slot below.
    if (strValue.IsEmpty())
        return E_FAIL;
    CString strImage = strValue;
    if (strImage.Find(L"skin:") == 0)
        strImage = DuiSystem::Instance()->ResolveSkin(strImage);
    BOOL bLoaded = !strImage.IsEmpty() && LoadTreeImage(image, strImage);
    if (strImage.IsEmpty())
    {
        image.copy.Reset();
        image.pImage.reset();
        image.sizeFrame = CSize(0, 0);
    }
    // Check boxes and toggles change the check rectangles and the first cells.
    if (&image != &m_imageSeparator && &image != &m_imageCollapse)
        LayoutRows();
    // A cleared slot still reports E_FAIL because nothing was loaded, even though the image is now
    // gone.
    return bLoaded ? LoadingResult(bLoading) : E_FAIL;
}

int CDuiTreeCtrlMorvel::SetCollapseImageFile(const CString& strImage)
{
    if (strImage.IsEmpty())
        return 0;
    CString strFile = strImage;
    if (strFile.Find(L"skin:") == 0)
        strFile = DuiSystem::Instance()->ResolveSkin(strFile);
    BOOL bLoaded = FALSE;
    if (!strFile.IsEmpty())
    {
        bLoaded = LoadTreeImage(m_imageCollapse, strFile);
    }
    else
    {
        m_imageCollapse.copy.Reset();
        m_imageCollapse.pImage.reset();
        m_imageCollapse.sizeFrame = CSize(0, 0);
    }
    return bLoaded ? 1 : 0;
}

// ---- attributes -------------------------------------------------------------------------------------------

HRESULT CDuiTreeCtrlMorvel::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base class handles its own attributes first. Names it refuses are tried against the
    // tables below in this order: images, title font, colours, heights, integers.
    HRESULT hr = CDuiTreeBase::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;

    // Each table pairs a name with a pointer to a member, so one loop sets whichever field the
    // name selects.
    struct ImageAttribute
    {
        const wchar_t* pszName;
        TreeImage CDuiTreeCtrlMorvel::*pImage;
    };
    static const ImageAttribute kImages[] = {
        {L"img-sep", &CDuiTreeCtrlMorvel::m_imageSeparator},
        {L"img-check", &CDuiTreeCtrlMorvel::m_imageCheck},
        {L"img-check-small", &CDuiTreeCtrlMorvel::m_imageCheckSmall},
        {L"img-collapse", &CDuiTreeCtrlMorvel::m_imageCollapse},
        {L"img-toggle", &CDuiTreeCtrlMorvel::m_imageToggle},
    };
    for (const ImageAttribute& image : kImages)
    {
        if (strName == image.pszName)
            return SetImageAttribute(this->*image.pImage, strValue, bLoading);
    }
    // LookupFontValue fills the title font's name, size and style together; E_FAIL is returned
    // when it fails.
    if (strName == L"font-title")
        return LookupFontValue(strValue, m_strFontTitle, m_nFontTitleSize, m_nFontTitleStyle)
                   ? LoadingResult(bLoading)
                   : E_FAIL;

    struct ColourAttribute
    {
        const wchar_t* pszName;
        Gdiplus::ARGB CDuiTreeCtrlMorvel::*pColour;
        Gdiplus::ARGB clrDefault;
    };
    static const ColourAttribute kColours[] = {
        {L"crtext", &CDuiTreeCtrlMorvel::m_clrText, 0xE1404040},
        {L"crhover", &CDuiTreeCtrlMorvel::m_clrTextHover, 0xFF800000},
        {L"crpush", &CDuiTreeCtrlMorvel::m_clrTextPush, 0xFF0070EB},
        {L"crtitle", &CDuiTreeCtrlMorvel::m_clrTitle, 0xFF202020},
        {L"crsep", &CDuiTreeCtrlMorvel::m_clrSeparator, 0},
        {L"crrowhover", &CDuiTreeCtrlMorvel::m_clrRowHover, 0x00808080},
    };
    for (const ColourAttribute& colour : kColours)
    {
        if (strName == colour.pszName)
        {
            // A colour name always returns 1. The table's third value is passed to ParseColor
            // along with the text; for example, "crsep" passes 0.
            this->*colour.pColour = ParseColor(strValue, colour.clrDefault);
            return 1;
        }
    }

    struct HeightAttribute
    {
        const wchar_t* pszName;
        int CDuiTreeCtrlMorvel::*pHeight;
    };
    static const HeightAttribute kHeights[] = {
        {L"row-height", &CDuiTreeCtrlMorvel::m_nRowHeight},
        {L"level1-row-height", &CDuiTreeCtrlMorvel::m_nLevel1RowHeight},
        {L"level2-row-height", &CDuiTreeCtrlMorvel::m_nLevel2RowHeight},
    };
    for (const HeightAttribute& height : kHeights)
    {
        if (strName == height.pszName)
        {
            // Rows are found and scrolled by their heights: a row without height is refused.
            int nHeight = ParseDecimalInt(strValue);
            // For example, "0" or "-5" is refused and the old height kept, while "24" is stored
            // and every row is laid out again.
            if (nHeight < 1)
                return E_FAIL;
            this->*height.pHeight = nHeight;
            LayoutRows();
            return 1;
        }
    }

    struct IntAttribute
    {
        const wchar_t* pszName;
        int CDuiTreeCtrlMorvel::*pValue;
    };
    static const IntAttribute kInts[] = {
        {L"tab-num", &CDuiTreeCtrlMorvel::m_nTabNum},
        {L"left-pos", &CDuiTreeCtrlMorvel::m_nLeftPos},
        {L"wrap", &CDuiTreeCtrlMorvel::m_nWrap},
        {L"down-row", &CDuiTreeCtrlMorvel::m_nDownRow},
        {L"bk-transparent", &CDuiTreeCtrlMorvel::m_nBkTransparent},
        {L"grid-tip", &CDuiTreeCtrlMorvel::m_nGridTip},
        {L"tree-status", &CDuiTreeCtrlMorvel::m_nTreeStatus},
        {L"suojin", &CDuiTreeCtrlMorvel::m_nSuojin},
    };
    for (const IntAttribute& attribute : kInts)
    {
        if (strName == attribute.pszName)
        {
            // These integers are stored as parsed, with no range check, no relayout and no
            // repaint.
            this->*attribute.pValue = ParseDecimalInt(strValue);
            return 1;
        }
    }
    // A name no table knows falls through to E_FAIL, the same answer the base class gave.
    return E_FAIL;
}

// ---- XML ----------------------------------------------------------------------------------------------------

BOOL CDuiTreeCtrlMorvel::LoadXmlNode(pugi::xml_node xmlNode)
{
    // If the base load fails, this returns before any column or node is added.
    if (!CDuiTreeBase::LoadXmlNode(xmlNode))
        return FALSE;
    // Each column child is appended in document order. A column without a width gets -1, which
    // LayoutColumns reads as taking the rest of the control's width.
    for (pugi::xml_node xmlColumn = xmlNode.child(L"column"); xmlColumn; xmlColumn = xmlColumn.next_sibling(L"column"))
    {
        InsertColumn(-1, Expanded(xmlColumn, L"title"), DecimalOr(xmlColumn, L"width", -1),
                     ParseColor(xmlColumn.attribute(L"crtext").value(), 0));
    }
    // Node elements are read with parent id 0, the id that names no node, so they become top-level
    // rows.
    LoadNodeElements(xmlNode, 0);
    return TRUE;
}

int CDuiTreeCtrlMorvel::LoadNodeElement(pugi::xml_node xmlNode, int nParentId)
{
    // The record is built from the node element's attributes, with -1 wherever an x position is
    // absent. It is added before its item children so they have an id to attach to.
    TreeNodeRecord record;
    record.nParentId = nParentId;
    record.strName = xmlNode.attribute(L"id").value();
    record.nCheck = DecimalOr(xmlNode, L"check", -1);
    // Only the exact text "1" collapses the node; "true" or "2" leave it expanded.
    record.bCollapse = wcscmp(xmlNode.attribute(L"collapse").value(), L"1") == 0;
    record.nImageIndex = NodeImageIndex(xmlNode, L"image");
    record.nRightImageIndex = NodeImageIndex(xmlNode, L"right-img");
    record.clrText = ParseColor(xmlNode.attribute(L"crtext").value(), 0);
    // A node loaded from XML never marks its colour as its own, unlike BuildNodeRecord, where any
    // non-zero colour does.
    record.bOwnColor = FALSE;
    record.nImageLeftShow = DecimalOr(xmlNode, L"image-left-show", 0);
    record.nLeftImagePosX = DecimalOr(xmlNode, L"leftimage-pos-x", -1);
    record.nTogglePosX = DecimalOr(xmlNode, L"toggle-pos-x", -1);
    record.nCheckBoxPosX = DecimalOr(xmlNode, L"checkbox-pos-x", -1);
    record.nWordPosX = DecimalOr(xmlNode, L"word-pos-x", -1);
    record.nCollapsePosX = DecimalOr(xmlNode, L"collapse-pos-x", -1);
    record.nHoverColorPosX = DecimalOr(xmlNode, L"hovercolor-pos-x", -1);
    record.nHoverColorWidth = DecimalOr(xmlNode, L"hovercolor-width", -1);
    record.nHoverItem = -1;
    int nId = AddNodeRecord(nParentId, std::move(record));
    int nColumn = 0;
    // Items take columns 0, 1, 2 and so on in document order.
    for (pugi::xml_node xmlItem = xmlNode.child(L"item"); xmlItem; xmlItem = xmlItem.next_sibling(L"item"))
        LoadItemElement(xmlItem, nId, nColumn++);
    // The row is laid out again once all its cells exist, because AddNodeRecord placed it before
    // any item was set.
    RelayoutNodeRow(nId);
    return nId;
}

// ---- nodes --------------------------------------------------------------------------------------------------

TreeNodeRecord CDuiTreeCtrlMorvel::BuildNodeRecord(int nParentId, const CString& strName, BOOL bCollapse,
                                                   int nImageIndex, Gdiplus::ARGB clrText,
                                                   const CString& strImageFile, int nRightImageIndex,
                                                   const CString& strRightImageFile, int nCheck) const
{
    TreeNodeRecord record;
    record.nParentId = nParentId;
    record.strName = strName;
    record.nCheck = nCheck;
    record.bCollapse = bCollapse;
    record.nImageIndex = nImageIndex;
    record.nRightImageIndex = nRightImageIndex;
    record.clrText = clrText;
    // A colour of 0 means the node has no colour of its own. For example, opaque black 0xFF000000
    // counts as its own, but 0 does not.
    record.bOwnColor = clrText != 0;
    record.nHoverItem = -1;
    // For each image a file wins over an index: a loaded file gives its own pixel size, and an
    // index alone takes the tree image's frame size. A file that fails to load leaves the pointer
    // null and the size unchanged.
    auto load = [this](const CString& strFile, int nIndex, TreeImagePtr& pImage, CSize& size) {
        if (!strFile.IsEmpty())
        {
            pImage = LoadSharedImage(strFile);
            if (pImage)
                size = CSize(static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()));
        }
        else if (nIndex != -1)
        {
            size = GetTreeImageFrameSize();
        }
    };
    load(strImageFile, nImageIndex, record.pImage, record.sizeImage);
    load(strRightImageFile, nRightImageIndex, record.pRightImage, record.sizeRightImage);
    return record;
}

int CDuiTreeCtrlMorvel::InsertNode(int nParentId, const CString& strName, const CString& strTitle, BOOL bCollapse,
                                   int nImageIndex, Gdiplus::ARGB clrText, const CString& strImageFile,
                                   int nRightImageIndex, const CString& strRightImageFile, int nCheck)
{
    int nId = AddNodeRecord(nParentId, BuildNodeRecord(nParentId, strName, bCollapse, nImageIndex, clrText,
                                                       strImageFile, nRightImageIndex, strRightImageFile, nCheck));
    // An empty title adds no cell, so the row has no item until SetNodeItem is called.
    if (!strTitle.IsEmpty())
        SetNodeItem(nId, 0, strTitle, CString(), FALSE, -1, 0, CString());
    return nId;
}

int CDuiTreeCtrlMorvel::AddNodeRecord(int nParentId, TreeNodeRecord record)
{
    int nId = m_store.Add(nParentId, std::move(record));
    int nIndex = m_store.FindIndex(nId);
    // The new id is listed under its name before any layout runs, so FindNodeByName finds it at
    // once.
    NameAdded(m_store.At(nIndex));
    // Nodes added earlier may have named this id as their parent: their levels and hidden flags
    // change with it, and their parent links may now close a loop.
    if (m_store.HasChildren(nId))
        LayoutRows();
    else if (!LayoutInsertedNode(nIndex))
        RequestBarRepaint();
    else
        RequestRepaint();
    return nId;
}

void CDuiTreeCtrlMorvel::NameAdded(const TreeNodeRecord& node)
{
    // Each name maps to the ids added under it, in insertion order. Duplicate names, including
    // empty ones, simply list several ids.
    m_mapNames[std::wstring(static_cast<LPCWSTR>(node.strName))].push_back(node.nId);
}

void CDuiTreeCtrlMorvel::NameRemoved(const TreeNodeRecord& node)
{
    auto it = m_mapNames.find(std::wstring(static_cast<LPCWSTR>(node.strName)));
    if (it == m_mapNames.end())
        return;
    std::vector<int>& ids = it->second;
    // Only this id is dropped, and the name's entry is erased once its list is empty, so the map
    // never holds an empty list.
    ids.erase(std::remove(ids.begin(), ids.end(), node.nId), ids.end());
    if (ids.empty())
        m_mapNames.erase(it);
}

int CDuiTreeCtrlMorvel::FindNodeByName(const CString& strName) const
{
    auto it = m_mapNames.find(std::wstring(static_cast<LPCWSTR>(strName)));
    if (it == m_mapNames.end())
        return 0;
    // Names are kept as the nodes were added; a node whose record was renamed since is skipped.
    int nBestIndex = INT_MAX, nBestId = 0;
    for (int nId : it->second)
    {
        int nIndex = m_store.FindIndex(nId);
        // Among the matching nodes, the one with the lowest store index wins. For example, id 9 at
        // index 5 and id 4 at index 2 give 4.
        if (nIndex >= 0 && nIndex < nBestIndex && m_store.At(nIndex).strName == strName)
        {
            nBestIndex = nIndex;
            nBestId = nId;
        }
    }
    return nBestId;
}

int CDuiTreeCtrlMorvel::GetNodeIdByRow(int nRow) const
{
    // A stale or -1 hover index names no node: 0 is no id, so nothing is deleted by mistake.
    return m_store.IsValidIndex(nRow) ? m_store.At(nRow).nId : 0;
}

int CDuiTreeCtrlMorvel::GetHoverRowTop() const
{
    // Hover row 0, and any index the store does not hold, give 0.
    if (m_nHoverRow == 0 || !m_store.IsValidIndex(m_nHoverRow))
        return 0;
    // The heights of indices 0 through m_nHoverRow - 1 are summed and the scroll offset is taken
    // off. For example, a sum of 48 with offset 10 gives 38.
    return SumVisibleHeights(0, m_nHoverRow - 1) - m_nScrollOffset;
}

RECT& CDuiTreeCtrlMorvel::GetScrollBarRect(RECT& rc) const
{
    // Copies the vertical bar's rectangle into the caller's RECT and returns that same reference.
    rc = GetVScrollBar()->GetRect();
    return rc;
}

int CDuiTreeCtrlMorvel::GetNextSibling(int nId) const
{
    int nIndex = m_store.FindIndex(nId);
    // An unknown id gives 0, and so does the last sibling, through nBestId below.
    if (nIndex < 0)
        return 0;
    const std::vector<int>& siblings = m_store.GetChildren(m_store.At(nIndex).nParentId);
    // Siblings are ranked by store index, not by list order: the smallest index above this node's
    // wins. For example, siblings at 3, 7 and 5 after a node at 4 give the one at 5.
    int nBestIndex = INT_MAX, nBestId = 0;
    for (int nSibling : siblings)
    {
        int nSiblingIndex = m_store.FindIndex(nSibling);
        if (nSiblingIndex > nIndex && nSiblingIndex < nBestIndex)
        {
            nBestIndex = nSiblingIndex;
            nBestId = nSibling;
        }
    }
    return nBestId;
}

int CDuiTreeCtrlMorvel::GetNodeParent(int nId) const
{
    int nIndex = m_store.FindIndex(nId);
    // 0 both for an unknown id and for a node added under parent 0.
    return nIndex >= 0 ? m_store.At(nIndex).nParentId : 0;
}

int CDuiTreeCtrlMorvel::GetNodeLevel(int nId) const
{
    int nIndex = m_store.FindIndex(nId);
    // An index past the end of m_vecLevel gives level 0, as an unknown id does.
    return (nIndex >= 0 && static_cast<size_t>(nIndex) < m_vecLevel.size()) ? m_vecLevel[static_cast<size_t>(nIndex)]
                                                                            : 0;
}

int CDuiTreeCtrlMorvel::SetNodeHandled(int nId, int nValue)
{
    TreeNodeRecord* pNode = m_store.Find(nId);
    // Returns -1 for an unknown id, otherwise the value it stored; nothing is repainted.
    if (!pNode)
        return -1;
    pNode->nHandled = nValue;
    return nValue;
}

void CDuiTreeCtrlMorvel::SetNodeIgnored(int nId, int nValue)
{
    // An unknown id is ignored; the flag changes only the record and nothing is repainted.
    if (TreeNodeRecord* pNode = m_store.Find(nId))
        pNode->nIgnored = nValue;
}

void CDuiTreeCtrlMorvel::SetNodeUserData(int nId, int nValue)
{
    if (TreeNodeRecord* pNode = m_store.Find(nId))
        pNode->nUserData = nValue;
}

int CDuiTreeCtrlMorvel::GetNodeUserData(int nId) const
{
    int nIndex = m_store.FindIndex(nId);
    // -1 for an unknown id.
    return nIndex >= 0 ? m_store.At(nIndex).nUserData : -1;
}

void CDuiTreeCtrlMorvel::SetNodeCheckBoxPosX(int nId, int x)
{
    if (TreeNodeRecord* pNode = m_store.Find(nId))
    {
        pNode->nCheckBoxPosX = x;
        int nIndex = m_store.FindIndex(nId);
        // A node without a shown row has row -1, and only its record changes.
        int nRow = m_vecRowOfIndex[static_cast<size_t>(nIndex)];
        // The level-0 check rectangle starts at this x.
        if (nRow >= 0)
            LayoutNodeRow(nIndex, m_vecRowTop[static_cast<size_t>(nRow)]);
    }
}

void CDuiTreeCtrlMorvel::SetNodeTogglePosX(int nId, int x)
{
    // Unlike SetNodeCheckBoxPosX, this and the two hover setters below lay out no row and repaint
    // nothing.
    if (TreeNodeRecord* pNode = m_store.Find(nId))
        pNode->nTogglePosX = x;
}

void CDuiTreeCtrlMorvel::SetNodeHoverColorPosX(int nId, int x)
{
    if (TreeNodeRecord* pNode = m_store.Find(nId))
        pNode->nHoverColorPosX = x;
}

void CDuiTreeCtrlMorvel::SetNodeHoverColorWidth(int nId, int nWidth)
{
    if (TreeNodeRecord* pNode = m_store.Find(nId))
        pNode->nHoverColorWidth = nWidth;
}

int CDuiTreeCtrlMorvel::SetNodeCollapsePosX(int nId, int, int x)
{
    // The unnamed second argument is ignored. The result is 1 once the record is found and 0
    // otherwise.
    TreeNodeRecord* pNode = m_store.Find(nId);
    if (!pNode)
        return 0;
    pNode->nCollapsePosX = x;
    return 1;
}

void CDuiTreeCtrlMorvel::ToggleNodeCollapse(int nId)
{
    TreeNodeRecord* pNode = m_store.Find(nId);
    // A leaf or unknown id is left alone, so a leaf never gets a flipped collapse flag here.
    if (!pNode || !m_store.HasChildren(nId))
        return;
    pNode->bCollapse = !pNode->bCollapse;
    // A full layout is needed because every descendant row appears or disappears.
    LayoutRows();
}

void CDuiTreeCtrlMorvel::ExpandNode(int nId, BOOL bExpand)
{
    int nIndex = m_store.FindIndex(nId);
    if (nIndex < 0)
        return;
    // Expanding first opens the node's ancestors; collapsing leaves the ancestors as they are.
    if (bExpand)
        ExpandAncestors(nIndex);
    // Only a node with children takes the flag, but layout runs for a leaf too, since its
    // ancestors may just have opened.
    if (m_store.HasChildren(nId))
        m_store.At(nIndex).bCollapse = !bExpand;
    LayoutRows();
}

int CDuiTreeCtrlMorvel::EnsureNodeVisible(int nId)
{
    int nIndex = m_store.FindIndex(nId);
    if (nIndex < 0)
        return 0;
    ExpandAncestors(nIndex);
    // The node itself is also marked expanded, even when it has no children, unlike ExpandNode.
    m_store.At(nIndex).bCollapse = FALSE;
    LayoutRows();
    int nRow = m_vecRowOfIndex[static_cast<size_t>(nIndex)];
    if (nRow >= 0)
    {
        // 64-bit arithmetic keeps the top plus the height from overflowing before the offset is
        // clamped.
        long long nTop = m_vecRowTop[static_cast<size_t>(nRow)];
        long long nBottom = nTop + RowHeightOfLevel(m_vecLevel[static_cast<size_t>(nIndex)]);
        long long nHeight = m_rc.Height();
        long long nOffset = m_nScrollOffset;
        // The view scrolls the least amount: a row above it moves to the top, a row below it to
        // the bottom. For example, top 300, row height 24, view 200 and offset 0 give offset 124.
        if (nTop < nOffset)
            nOffset = nTop;
        else if (nBottom > nOffset + nHeight)
            nOffset = nBottom - nHeight;
        if (nOffset != m_nScrollOffset)
        {
            // The bar follows at the next paint, from this offset.
            m_nScrollOffset = ClampToInt(std::max<long long>(0, nOffset));
            m_bScrollSync = TRUE;
        }
    }
    RequestRepaint();
    // Returns 1 whenever the id exists, even when the node's row stays hidden.
    return 1;
}

int CDuiTreeCtrlMorvel::DeleteNode(int nId)
{
    int nIndex = m_store.FindIndex(nId);
    if (nIndex < 0)
        return 0;
    // The controls of every cell of this node are gathered, so the cells, the tooltip and the
    // child list all let go of them together.
    std::vector<CControlBase*> vecGone;
    for (const TreeItemRecord& item : m_store.At(nIndex).vecItems)
        vecGone.insert(vecGone.end(), item.vecControl.begin(), item.vecControl.end());
    // A control listed in this node and in another one goes with this node: no cell may keep it.
    RemoveFromCells(vecGone);
    // The order matters: the cells and the tooltip drop the controls before DiscardControls runs.
    // The name is dropped while the record still exists to read it from.
    ForgetTipOwner(vecGone);
    DiscardControls(vecGone);
    NameRemoved(m_store.At(nIndex));
    m_store.RemoveAt(nIndex);
    LayoutRows();
    return 1;
}

void CDuiTreeCtrlMorvel::ClearNodes()
{
    // The controls are gathered only so the tooltip can let go of them; DiscardAllCellControls
    // then takes every cell control at once.
    std::vector<CControlBase*> vecGone;
    for (int i = 0; i < m_store.GetCount(); ++i)
    {
        for (const TreeItemRecord& item : m_store.At(i).vecItems)
            vecGone.insert(vecGone.end(), item.vecControl.begin(), item.vecControl.end());
    }
    ForgetTipOwner(vecGone);
    DiscardAllCellControls();
    m_store.Clear();
    m_mapNames.clear();
    // The image copies go too, since no node is left to draw them.
    m_imageCopies.Clear();
    // Nothing is left to scroll through: the bar goes back to the top with the rows.
    LayoutRows();
    // The bar is hidden after the layout has run, whatever that layout decided for it.
    GetVScrollBar()->DoSetVisible(FALSE);
    RequestRepaint();
}

int CDuiTreeCtrlMorvel::RemoveNodeItemControl(CControlBase* pControl)
{
    // This refuses null, the tree's own area and scroll bars, and any control that is not one of
    // the tree's children. It returns 0 for those and 1 once the control is removed.
    if (!pControl || pControl == m_pArea || pControl == GetVScrollBar() ||
        pControl == static_cast<CControlBase*>(GetHScrollBar()) ||
        std::find(m_vecControl.begin(), m_vecControl.end(), pControl) == m_vecControl.end())
        return 0;
    std::vector<CControlBase*> vecGone{pControl};
    RemoveFromCells(vecGone);
    ForgetTipOwner(vecGone);
    DiscardControls(vecGone);
    RequestRepaint();
    return 1;
}

void CDuiTreeCtrlMorvel::ForgetTipOwner(const std::vector<CControlBase*>& vecGone)
{
    CDuiDialogHost* pHost = FindHostWindow();
    // Tooltip owners are compared by control id. A missing host or an owner of 0 means there is
    // nothing to check.
    const UINT uOwner = pHost ? pHost->GetTooltipOwner() : 0;
    if (uOwner == 0)
        return;
    for (CControlBase* pControl : vecGone)
    {
        if (pControl && pControl->GetID() == uOwner)
        {
            pHost->ClearTooltip();
            // This stops at the first match, since the host keeps a single owner.
            pHost->SetTooltipOwner(0);
            return;
        }
    }
}

// ---- columns and cells ------------------------------------------------------------------------------------

void CDuiTreeCtrlMorvel::LayoutColumns()
{
    long long x = 0;
    for (TreeColumnRecord& column : m_vecColumns)
    {
        // A width of -1 takes whatever is left of the control's width. For example, widths 100 and
        // -1 in a 350-wide tree span 0 to 100 and 100 to 350; every column is m_nRowHeight tall.
        long long w = column.nWidth == -1 ? static_cast<long long>(m_rc.Width()) - x : column.nWidth;
        column.rc = CRect(ClampToInt(x), 0, ClampToInt(x + w), m_nRowHeight);
        x += w;
    }
}

int CDuiTreeCtrlMorvel::InsertColumn(int nColumn, const CString& strTitle, int nWidth, Gdiplus::ARGB clrText)
{
    TreeColumnRecord column;
    column.strTitle = strTitle;
    column.clrText = clrText;
    column.nWidth = nWidth;
    // Any index outside 0 to count-1, such as the -1 from LoadXmlNode, appends. Otherwise the
    // column goes before the one at that index.
    if (nColumn < 0 || nColumn >= GetColumnCount())
        m_vecColumns.push_back(column);
    else
        m_vecColumns.insert(m_vecColumns.begin() + nColumn, column);
    // Every column rectangle is recomputed, since an insertion shifts the x of all later columns.
    LayoutColumns();
    RequestRepaint();
    return 1;
}

void CDuiTreeCtrlMorvel::RelayoutNodeRow(int nId)
{
    // A cell written anew takes its column's span; the row's layout (the first cell indented past
    // the toggle) is applied again so that it stays what a full layout gives.
    int nIndex = m_store.FindIndex(nId);
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_vecRowOfIndex.size())
        return;
    int nRow = m_vecRowOfIndex[static_cast<size_t>(nIndex)];
    // A node whose row is -1, not shown, is skipped.
    if (nRow >= 0)
        LayoutNodeRow(nIndex, m_vecRowTop[static_cast<size_t>(nRow)]);
}

int CDuiTreeCtrlMorvel::SetNodeItem(int nId, int nColumn, const CString& strTitle, const CString& strContent,
                                    BOOL bUseTitleFont, int nImageIndex, Gdiplus::ARGB clrText,
                                    const CString& strImageFile)
{
    // The row is laid out again only when the cell write succeeds, so a failed write changes no
    // layout; the link and strip setters below follow the same pattern.
    int nResult = SetCellText(nId, nColumn, strTitle, strContent, bUseTitleFont, nImageIndex, clrText, strImageFile);
    if (nResult)
        RelayoutNodeRow(nId);
    return nResult;
}

int CDuiTreeCtrlMorvel::SetNodeItemLink(int nId, int nColumn, const CString& strLink, const CString& strLinkAction,
                                        int nImageIndex, Gdiplus::ARGB clrText, const CString& strImageFile)
{
    int nResult = SetCellLink(nId, nColumn, strLink, strLinkAction, nImageIndex, clrText, strImageFile);
    if (nResult)
        RelayoutNodeRow(nId);
    return nResult;
}

int CDuiTreeCtrlMorvel::SetNodeItemStateStrip(int nId, int nColumn, const CString& strImageFile, int nImageCount)
{
    int nResult = SetCellStateStrip(nId, nColumn, strImageFile, nImageCount);
    if (nResult)
        RelayoutNodeRow(nId);
    return nResult;
}

int CDuiTreeCtrlMorvel::SetNodeItemStateImage(int nId, int nColumn, BOOL bStateImage)
{
    int nIndex = m_store.FindIndex(nId);
    TreeItemRecord* pItem = GetNodeItem(nId, nColumn);
    if (!pItem)
        return 0;
    pItem->bStateImage = bStateImage;
    // The state-image flag changes where the cell sits in its column, so the cell is placed again
    // before the whole row is.
    PlaceCellInColumn(*pItem, nColumn, m_store.At(nIndex));
    RelayoutNodeRow(nId);
    return 1;
}

void CDuiTreeCtrlMorvel::DetachFromOtherParent(CControlBase* pControl)
{
    // A parent that is not a CControlBase, or is the tree itself, is left alone.
    auto* pOther = dynamic_cast<CControlBase*>(pControl->GetParent());
    if (!pOther || pOther == this)
        return;
    std::vector<CControlBase*>& list = TreeCellControlAccess::ChildList(pOther);
    auto it = std::find(list.begin(), list.end(), pControl);
    // A control its parent does not list is not touched.
    if (it == list.end())
        return;
    // Its old container must not keep it as its current child, nor its window as focus or hover.
    TreeCellControlAccess::Forget(pOther, pControl);
    list.erase(it);
}

int CDuiTreeCtrlMorvel::AddNodeItemControl(int nId, int nColumn, CControlBase* pControl)
{
    // The tree itself, its area and its scroll bars can never become cell controls; 0 is returned
    // for them.
    if (pControl == this || pControl == m_pArea || pControl == GetVScrollBar() ||
        pControl == static_cast<CControlBase*>(GetHScrollBar()))
        return 0;
    // A missing cell is first created empty; if even that fails, the control is not taken.
    if (!GetNodeItem(nId, nColumn) && !SetNodeItem(nId, nColumn, CString(), CString(), FALSE, -1, 0, CString()))
        return 0;
    // A null control only makes sure the cell exists, and returns 1.
    if (!pControl)
        return 1;
    // The control leaves its old container before the tree adopts it, so no two child lists hold
    // it.
    DetachFromOtherParent(pControl);
    AdoptCellControl(pControl);
    TreeItemRecord* pItem = GetNodeItem(nId, nColumn);
    // Adding the same control twice to one cell lists it only once.
    if (std::find(pItem->vecControl.begin(), pItem->vecControl.end(), pControl) == pItem->vecControl.end())
        pItem->vecControl.push_back(pControl);
    // The control starts hidden: a row out of sight shows nothing new.
    if (NodeRowMayShow(m_store.FindIndex(nId)))
        RequestRepaint();
    else
        RequestBarRepaint();
    return 1;
}

BOOL CDuiTreeCtrlMorvel::NodeRowMayShow(int nIndex) const
{
    // An index the layout has no entry for yet is assumed to show, so the caller repaints rather
    // than skipping it.
    if (!m_store.IsValidIndex(nIndex) || static_cast<size_t>(nIndex) >= m_vecRowOfIndex.size())
        return TRUE;
    const int nRow = m_vecRowOfIndex[static_cast<size_t>(nIndex)];
    if (nRow < 0)
        return FALSE;
    // Once the view is scrolled, every shown row counts. Unscrolled, a row shows only if its top
    // is above the control's height; for example, top 180 in a 200-high tree shows, but top 200
    // does not.
    if (GetVScrollBar()->GetScrollCurrentPos() != 0)
        return TRUE;
    return m_vecRowTop[static_cast<size_t>(nRow)] < m_rc.Height();
}

void CDuiTreeCtrlMorvel::RequestBarRepaint()
{
    // The bar's range or visibility changed; its thumb is drawn again, the rows are only copied.
    GetVScrollBar()->SetUpdate(FALSE);
    // A hidden tree, or one without a parent, notifies nobody.
    if (m_bIsVisible && m_pParent)
        m_pParent->OnControlUpdate(m_rc, FALSE, this);
}

std::vector<CControlBase*> CDuiTreeCtrlMorvel::ShownChildren() const
{
    // Thousands of cell controls may be children, nearly all hidden. Cell controls are appended to
    // the child list, so the tree's own children lead it: they are taken up to the first cell
    // control, and the whole list is looked through only when a child that is no cell control was
    // appended after the cell controls.
    std::vector<CControlBase*> vecVisible;
    // For example, area, cell, cell stops at the first cell, while area, cell, cell, button skips
    // the cells and still reaches the button.
    const BOOL bOwnAtEnd = !m_vecControl.empty() && !IsCellControl(m_vecControl.back());
    for (CControlBase* pControl : m_vecControl)
    {
        if (IsCellControl(pControl))
        {
            if (!bOwnAtEnd)
                break;
            continue;
        }
        if (pControl->GetVisible())
            vecVisible.push_back(pControl);
    }
    // Cell controls come from GetShownCellControls instead, and are still filtered by their own
    // visibility.
    for (CControlBase* pControl : GetShownCellControls())
    {
        if (pControl->GetVisible())
            vecVisible.push_back(pControl);
    }
    return vecVisible;
}

BOOL CDuiTreeCtrlMorvel::DrawChildren(HDC hDC, const CRect& rcUpdate)
{
    // Children are drawn in list order, the tree's own children before cell controls, so cells are
    // drawn over the background area.
    for (CControlBase* pControl : ShownChildren())
    {
        // The background area is wholly transparent unless a skin says otherwise: drawing it would
        // only copy the rows under it into its cache and back.
        if (pControl == m_pArea && m_pArea->GetBeginTransparent() >= 100 && m_pArea->GetEndTransparent() >= 100)
            continue;
        pControl->Draw(hDC, rcUpdate);
    }
    // Always reports TRUE.
    return TRUE;
}

void CDuiTreeCtrlMorvel::SetUpdate(BOOL bUpdate, COLORREF clr)
{
    // TRUE goes to the base class unchanged. FALSE is handled here so that only the shown children
    // and the areas are reset, not every hidden cell control.
    if (bUpdate)
    {
        CDuiTreeBase::SetUpdate(bUpdate, clr);
        return;
    }
    m_bUpdate = FALSE;
    for (CControlBase* pControl : ShownChildren())
        pControl->SetUpdate(FALSE, clr);
    // The areas in m_vecArea are reset as well, whether or not they are among the shown children.
    for (CControlBase* pControl : m_vecArea)
        pControl->SetUpdate(FALSE, clr);
}
