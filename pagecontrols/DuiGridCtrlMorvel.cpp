// Result grid: construction, attributes, XML content, the operations the pages call, the removal of
// cell controls and the layout. The drawing is in DuiGridCtrlMorvelDraw.cpp, the mouse in
// DuiGridCtrlMorvelInput.cpp.
#include "pagecontrols/DuiGridCtrlMorvel.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <unordered_set>

#include "framework/DlgPopup.h"
#include "framework/DuiDialogHost.h"
#include "framework/DuiFontInfo.h"
#include "framework/DuiSystem.h"
#include "framework/ValueGrammar.h"
#include "framework/controls/ControlTextDrawing.h"
#include "framework/controls/DuiScrollHorizontal.h"
#include "framework/controls/DuiScrollVertical.h"

namespace {

HRESULT LoadingResult(BOOL bLoading)
{
    return bLoading ? 1 : 0;
}

CString Expanded(pugi::xml_node xmlNode, const wchar_t* pszName)
{
    CString strText = xmlNode.attribute(pszName).value();
    CDuiObject::ExpandStringRefs(strText);
    return strText;
}

// A colour attribute of an element; 0 when absent.
Gdiplus::ARGB ElementColor(pugi::xml_node xmlNode, const wchar_t* pszName)
{
    return ParseColor(xmlNode.attribute(pszName).value(), 0);
}

}  // namespace

// What the grid needs of the control model for its cell controls: a control a page made gets the
// grid as its parent, a control taken from another container leaves that container's child list,
// and the row menu a control still has open is detached from it before the control goes.
struct GridCellControlAccess : CControlBase
{
    static void SetParent(CControlBase* pControl, CDuiObject* pParent)
    {
        pControl->*(&GridCellControlAccess::m_pParent) = pParent;
    }
    static std::vector<CControlBase*>& ChildList(CControlBase* pContainer)
    {
        return pContainer->*(&GridCellControlAccess::m_vecControl);
    }
    static void Forget(CControlBase* pContainer, CControlBase* pControl)
    {
        (pContainer->*(&GridCellControlAccess::ForgetSubtree))(pControl);
    }
    // The popup the control opened, while its window exists (the object lives as long as that).
    static CDuiDialogHost* OpenPopup(CControlBase* pControl)
    {
        HWND hPopup = pControl->*(&GridCellControlAccess::m_hPopupWnd);
        return (hPopup && ::IsWindow(hPopup)) ? pControl->*(&GridCellControlAccess::m_pPopup) : nullptr;
    }
};

CDuiGridCtrlMorvel::CDuiGridCtrlMorvel(HWND hWnd, CDuiObject* pParent)
    : CDuiPanel(hWnd, pParent),
      m_strTitleFont(DuiSystem::Instance()->ChooseDefaultFont(CString()))
{
}

CDuiGridCtrlMorvel::~CDuiGridCtrlMorvel()
{
    for (CControlBase* pControl : m_vecParked)
        delete pControl;
    m_vecParked.clear();
}

BOOL CDuiGridCtrlMorvel::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && (wcscmp(lpszName, kClassTag) == 0 || wcscmp(lpszName, CDuiPanel::kClassTag) == 0)) ? TRUE
                                                                                                           : FALSE;
}

// ---- attributes ---------------------------------------------------------------------------------------------

HRESULT CDuiGridCtrlMorvel::SetImageAttribute(SkinImage& image, int nFrames, const CString& strValue, BOOL bLoading)
{
    if (strValue.IsEmpty())
        return E_FAIL;
    // The old image goes first: a value that does not load leaves the grid without one.
    image.copy.Reset();
    image.image.reset();
    image.size = CSize(0, 0);
    if (!CGridModel::LoadAttributeImage(strValue, nFrames, GetImageEcm(), image))
        return E_FAIL;
    image.copy.Create(image.image.get());
    return LoadingResult(bLoading);
}

HRESULT CDuiGridCtrlMorvel::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CDuiPanel::SetAttribute(strName, strValue, bLoading);
    if (hr >= 0)
        return hr;

    if (strName == L"valign-header" || strName == L"align-header")
    {
        const BOOL bVertical = strName == L"valign-header";
        UINT uValue = bVertical ? CGridModel::ParseVAlignWord(strValue) : CGridModel::ParseAlignWord(strValue);
        if (uValue == 0xFFFF)
            return E_FAIL;
        (bVertical ? m_uHeaderVAlign : m_uHeaderAlign) = uValue;
        return 0;
    }
    struct ImageAttribute
    {
        const wchar_t* pszName;
        SkinImage CDuiGridCtrlMorvel::*pImage;
        int nFrames;
    };
    static const ImageAttribute kImages[] = {
        {L"img-header", &CDuiGridCtrlMorvel::m_imgHeader, 1},
        {L"img-colsep", &CDuiGridCtrlMorvel::m_imgColumnSep, 1},
        {L"img-sep", &CDuiGridCtrlMorvel::m_imgRowSep, 1},
        {L"img-check", &CDuiGridCtrlMorvel::m_imgCheck, 6},
    };
    for (const ImageAttribute& image : kImages)
    {
        if (strName == image.pszName)
            return SetImageAttribute(this->*image.pImage, image.nFrames, strValue, bLoading);
    }
    if (strName == L"font-title")
        return LookupFontValue(strValue, m_strTitleFont, m_nTitleFontSize, m_nTitleFontStyle)
                   ? LoadingResult(bLoading)
                   : E_FAIL;

    struct ColourAttribute
    {
        const wchar_t* pszName;
        Gdiplus::ARGB CDuiGridCtrlMorvel::*pColour;
        Gdiplus::ARGB clrDefault;
    };
    static const ColourAttribute kColours[] = {
        {L"crheader", &CDuiGridCtrlMorvel::m_clrHeader, 0xFF202020},
        {L"crtext", &CDuiGridCtrlMorvel::m_clrText, 0xE1404040},
        {L"crhover", &CDuiGridCtrlMorvel::m_clrTextHover, 0xFF800000},
        {L"crpush", &CDuiGridCtrlMorvel::m_clrTextPush, 0xFF0070EB},
        {L"crtitle", &CDuiGridCtrlMorvel::m_clrTitle, 0xFF202020},
        {L"crsep", &CDuiGridCtrlMorvel::m_clrSeparator, 0},
        {L"crrowhover", &CDuiGridCtrlMorvel::m_clrRowHover, 0x00808080},
    };
    for (const ColourAttribute& colour : kColours)
    {
        if (strName == colour.pszName)
        {
            this->*colour.pColour = ParseColor(strValue, colour.clrDefault);
            return 1;
        }
    }

    if (strName == L"row-height")
    {
        // Rows are placed and found by dividing by the height, and their tops must stay inside
        // int32: a height below 1, or one the rows held would pass INT_MAX with, is refused.
        if (!m_model.SetRowHeight(ParseDecimalInt(strValue)))
            return E_FAIL;
        m_model.LayoutColumns(m_rc.Width());
        LayoutRows(0);
        return 1;
    }
    if (strName == L"header-height")
    {
        int nHeight = ParseDecimalInt(strValue);
        if (nHeight < 0)
            return E_FAIL;
        m_nHeaderHeight = nHeight;
        SetRectOnly(m_rc);
        return 1;
    }
    struct IntAttribute
    {
        const wchar_t* pszName;
        int CDuiGridCtrlMorvel::*pValue;
        BOOL bFlag;
        HRESULT hrResult;
    };
    static const IntAttribute kInts[] = {
        {L"left-pos", &CDuiGridCtrlMorvel::m_nLeftPos, FALSE, 1},
        {L"bk-transparent", &CDuiGridCtrlMorvel::m_nBkTransparent, FALSE, 1},
        {L"wrap", &CDuiGridCtrlMorvel::m_bWrap, TRUE, 1},
        {L"down-row", &CDuiGridCtrlMorvel::m_bDownRow, TRUE, 1},
        {L"grid-tip", &CDuiGridCtrlMorvel::m_bGridTip, TRUE, 1},
        {L"column-sep", &CDuiGridCtrlMorvel::m_bColumnSep, TRUE, 0},
        {L"modify-column-width", &CDuiGridCtrlMorvel::m_bModifyColumn, TRUE, 0},
        {L"show-left-image", &CDuiGridCtrlMorvel::m_nShowLeftImage, FALSE, 0},
        {L"left-image-width", &CDuiGridCtrlMorvel::m_nLeftImageWidth, FALSE, 0},
        {L"left-image-height", &CDuiGridCtrlMorvel::m_nLeftImageHeight, FALSE, 0},
    };
    for (const IntAttribute& attribute : kInts)
    {
        if (strName == attribute.pszName)
        {
            this->*attribute.pValue = attribute.bFlag ? ParseBoolValue(strValue) : ParseDecimalInt(strValue);
            return attribute.hrResult;
        }
    }
    return E_FAIL;
}

// ---- XML content ----------------------------------------------------------------------------------------------

BOOL CDuiGridCtrlMorvel::LoadXmlNode(pugi::xml_node xmlNode)
{
    if (!CDuiPanel::LoadXmlNode(xmlNode))
        return FALSE;
    // Controls written straight under the grid must not switch the panel's own scrolling on.
    m_nVirtualHeight = 0;
    m_nVirtualWidth = 0;

    for (pugi::xml_node xmlColumn = xmlNode.child(L"column"); xmlColumn; xmlColumn = xmlColumn.next_sibling(L"column"))
    {
        pugi::xml_attribute attrWidth = xmlColumn.attribute(L"width");
        InsertColumn(-1, Expanded(xmlColumn, L"title"), attrWidth.empty() ? -1 : ParseDecimalInt(attrWidth.value()),
                     ElementColor(xmlColumn, L"crtext"),
                     CGridModel::ParseAlignWord(xmlColumn.attribute(L"align").value()),
                     CGridModel::ParseVAlignWord(xmlColumn.attribute(L"valign").value()));
    }
    for (pugi::xml_node xmlRow = xmlNode.child(L"row"); xmlRow; xmlRow = xmlRow.next_sibling(L"row"))
    {
        int nImageIndex = -1, nRightIndex = -1;
        CString strImage, strRightImage;
        CGridModel::ParseImageValue(xmlRow.attribute(L"image").value(), nImageIndex, strImage);
        CGridModel::ParseImageValue(xmlRow.attribute(L"right-img").value(), nRightIndex, strRightImage);
        pugi::xml_attribute attrCheck = xmlRow.attribute(L"check");
        int nRow = InsertRow(-1, xmlRow.attribute(L"id").value(), nImageIndex, ElementColor(xmlRow, L"crtext"),
                             strImage, nRightIndex, strRightImage,
                             attrCheck.empty() ? -1 : ParseDecimalInt(attrCheck.value()), ElementColor(xmlRow, L"crback"));
        if (nRow < 0)
            continue;
        int nColumn = 0;
        for (pugi::xml_node xmlItem = xmlRow.child(L"item"); xmlItem;
             xmlItem = xmlItem.next_sibling(L"item"), ++nColumn)
        {
            int nItemImage = -1;
            CString strItemImage;
            CGridModel::ParseImageValue(xmlItem.attribute(L"image").value(), nItemImage, strItemImage);
            Gdiplus::ARGB clrText = ElementColor(xmlItem, L"crtext");
            CString strLink = Expanded(xmlItem, L"link");
            if (!strLink.IsEmpty())
                SetRowItemLink(nRow, nColumn, strLink, Expanded(xmlItem, L"linkaction"), nItemImage, clrText,
                               strItemImage);
            else
                SetRowItem(nRow, nColumn, Expanded(xmlItem, L"title"), Expanded(xmlItem, L"content"),
                           wcscmp(xmlItem.attribute(L"font-title").value(), L"1") == 0, nItemImage, clrText,
                           strItemImage);
            // An item past the last column made no cell and brings no controls.
            if (GetItem(nRow, nColumn))
                LoadItemControls(nRow, nColumn, xmlItem);
        }
    }
    UpdateHorizontalScroll();
    LayoutRows(0);
    return TRUE;
}

void CDuiGridCtrlMorvel::LoadItemControls(int nRow, int nColumn, pugi::xml_node xmlItem)
{
    for (pugi::xml_node xmlChild = xmlItem.first_child(); xmlChild; xmlChild = xmlChild.next_sibling())
    {
        if (xmlChild.type() != pugi::node_element)
            continue;
        CControlBase* pControl = CreateChildControl(xmlChild.name());
        if (!pControl)
            continue;
        pControl->LoadXmlNode(xmlChild);
        AdoptCellControl(pControl);
        m_model.LinkControl(nRow, nColumn, pControl);
    }
}

// ---- rows, cells and columns ---------------------------------------------------------------------------------

void CDuiGridCtrlMorvel::TakeImage(const CString& strFile, int nImageIndex, GridImagePtr& image, CSize& size)
{
    CGridModel::TakeImage(strFile, nImageIndex, GetImageEcm(), m_pImage.get(), m_sizeImage, image, size);
}

int CDuiGridCtrlMorvel::InsertRow(int nRow, const CString& strId, int nImageIndex, Gdiplus::ARGB clrText,
                                  const CString& strImage, int nRightImageIndex, const CString& strRightImage,
                                  int nCheck, Gdiplus::ARGB clrBack)
{
    if (!CGridModel::RowsFit(static_cast<long long>(m_model.GetRowCount()) + 1, m_model.GetRowHeight()))
        return -1;
    GridRowRecord row;
    row.id = strId;
    row.check = nCheck;
    row.imageIndex = nImageIndex;
    row.rightImageIndex = nRightImageIndex;
    row.hasTextColor = clrText != 0;
    row.clrText = clrText;
    row.hasBackColor = clrBack != 0;
    row.clrBack = clrBack;
    row.hotItem = -1;
    row.userState = 1;
    row.userFlag = 0;
    row.userData = 0;
    TakeImage(strImage, nImageIndex, row.image, row.sizeImage);
    // Row icons from files are drawn at one size when the skin gives both sides.
    if (row.image && m_nLeftImageWidth != 0 && m_nLeftImageHeight != 0)
        row.sizeImage = CSize(m_nLeftImageWidth, m_nLeftImageHeight);
    TakeImage(strRightImage, nRightImageIndex, row.rightImage, row.sizeRightImage);

    const int nCheckBefore = nCheck;
    int nIndex = m_model.InsertRow(nRow, std::move(row));
    if (nIndex < 0)
        return -1;
    // Rows before the new one keep their places.
    LayoutRows(nIndex);
    // A first box anywhere moves every row's text when the left offset follows the boxes.
    const BOOL bMovesText = m_nShowLeftImage == 0 && (nCheckBefore == 0 || nCheckBefore == 1) && m_nLeftPos != 30;
    if (bMovesText)
        Repaint();
    else if (RowMayShow(nIndex))
        RepaintRows(nIndex, m_model.GetRowCount() - 1);  // the new row and every row it moved down
    else
        RepaintBar();
    return nIndex;
}

int CDuiGridCtrlMorvel::WriteItem(int nRow, int nColumn, BOOL bLink, const CString& strText, const CString& strSecond,
                                  BOOL bUseTitleFont, int nImageIndex, Gdiplus::ARGB clrText, const CString& strImage)
{
    GridItemRecord* pItem =
        m_model.WriteItem(nRow, nColumn, bLink, strText, strSecond, bUseTitleFont, nImageIndex, clrText);
    if (!pItem)
        return 0;
    TakeImage(strImage, nImageIndex, pItem->image, pItem->sizeImage);
    // No repaint of its own (a page writes a row's cells in a row), but whatever paint comes next
    // must not keep the old cell.
    MarkRowsChanged(nRow, nRow);
    return 1;
}

int CDuiGridCtrlMorvel::SetRowItem(int nRow, int nColumn, const CString& strTitle, const CString& strContent,
                                   BOOL bUseTitleFont, int nImageIndex, Gdiplus::ARGB clrText, const CString& strImage)
{
    return WriteItem(nRow, nColumn, FALSE, strTitle, strContent, bUseTitleFont, nImageIndex, clrText, strImage);
}

int CDuiGridCtrlMorvel::SetRowItemLink(int nRow, int nColumn, const CString& strLink, const CString& strLinkAction,
                                       int nImageIndex, Gdiplus::ARGB clrText, const CString& strImage)
{
    return WriteItem(nRow, nColumn, TRUE, strLink, strLinkAction, FALSE, nImageIndex, clrText, strImage);
}

int CDuiGridCtrlMorvel::InsertColumn(int nColumn, const CString& strTitle, int nWidth, Gdiplus::ARGB clrText,
                                     UINT uAlignment, UINT uVAlignment)
{
    m_model.InsertColumn(nColumn, GridColumnRecord(strTitle, nWidth, clrText, uAlignment, uVAlignment));
    m_model.LayoutColumns(m_rc.Width());
    UpdateHorizontalScroll();
    Repaint();
    return 1;
}

int CDuiGridCtrlMorvel::SetRowCheck(int nRow, int nCheck)
{
    if (nRow < 0)
        return 0;
    if (nRow >= m_model.GetRowCount())
        return m_model.GetRowCount();
    m_model.Rows()[static_cast<size_t>(nRow)].check = nCheck;
    MarkRowsChanged(nRow, nRow);
    return nCheck;
}

int CDuiGridCtrlMorvel::GetRowCheck(int nRow) const
{
    return m_model.GetRowCheck(nRow);
}

int CDuiGridCtrlMorvel::SetRowUserState(int nRow, int nValue)
{
    if (nRow < 0)
        return 0;
    if (nRow >= m_model.GetRowCount())
        return m_model.GetRowCount();
    m_model.Rows()[static_cast<size_t>(nRow)].userState = nValue;
    return nValue;
}

void CDuiGridCtrlMorvel::SetRowUserData(int nRow, int nValue)
{
    if (GridRowRecord* pRow = m_model.GetRow(nRow))
        pRow->userData = nValue;
}

void CDuiGridCtrlMorvel::SetRowUserFlag(int nRow, int nValue)
{
    if (GridRowRecord* pRow = m_model.GetRow(nRow))
        pRow->userFlag = nValue;
}

void CDuiGridCtrlMorvel::SetRowTextColor(int nRow, Gdiplus::ARGB clrText)
{
    m_model.SetRowTextColor(nRow, clrText);
    MarkRowsChanged(nRow, nRow);
}

void CDuiGridCtrlMorvel::SetRowBackColor(int nRow, Gdiplus::ARGB clrBack)
{
    m_model.SetRowBackColor(nRow, clrBack);
    MarkRowsChanged(nRow, nRow);
}

int CDuiGridCtrlMorvel::EnsureRowVisible(int nRow)
{
    if (!m_model.IsRow(nRow))
        return 0;
    if (nRow >= m_nFirstViewRow && nRow <= m_nLastViewRow)
        return 1;
    const long long rh = m_model.GetRowHeight();
    long long nPos;
    if (nRow < m_nFirstViewRow)
    {
        nPos = nRow * rh;
    }
    else
    {
        long long nVisible = (static_cast<long long>(m_rc.Height()) - m_nHeaderHeight) / rh;
        nPos = std::max<long long>(0, nRow + 2 - nVisible) * rh;
    }
    CDuiScrollVertical* pBar = GetVScrollBar();
    nPos = std::max<long long>(0, std::min<long long>(nPos, pBar->GetScrollMaxRange()));
    pBar->SetScrollCurrentPos(static_cast<int>(nPos));
    Repaint();
    return 1;
}

// ---- cell controls -------------------------------------------------------------------------------------------

void CDuiGridCtrlMorvel::DetachFromOtherParent(CControlBase* pControl)
{
    auto* pOther = dynamic_cast<CControlBase*>(pControl->GetParent());
    if (!pOther || pOther == this)
        return;
    std::vector<CControlBase*>& list = GridCellControlAccess::ChildList(pOther);
    auto it = std::find(list.begin(), list.end(), pControl);
    if (it == list.end())
        return;
    // Its old container must not keep it as its current child, nor its window as focus or hover.
    GridCellControlAccess::Forget(pOther, pControl);
    list.erase(it);
}

void CDuiGridCtrlMorvel::AdoptCellControl(CControlBase* pControl)
{
    // A control with another parent (or none, as pages make them) cannot be in the child list yet;
    // only one that names the grid already is looked for there.
    const BOOL bMaybeListed = pControl->GetParent() == this;
    GridCellControlAccess::SetParent(pControl, this);
    pControl->DoSetVisible(FALSE);
    ForgetShown(pControl);
    if (!bMaybeListed || std::find(m_vecControl.begin(), m_vecControl.end(), pControl) == m_vecControl.end())
        m_vecControl.push_back(pControl);
}

int CDuiGridCtrlMorvel::AddRowItemControl(int nRow, int nColumn, CControlBase* pControl)
{
    if (!m_model.IsRow(nRow) || nColumn < 0 || nColumn >= m_model.GetColumnCount())
        return 0;
    if (pControl == this || pControl == GetVScrollBar() || pControl == static_cast<CControlBase*>(GetHScrollBar()))
        return 0;
    if (!GetItem(nRow, nColumn))
        SetRowItem(nRow, nColumn, CString(), CString(), FALSE, -1, 0, CString());
    if (!pControl)
        return 1;
    DetachFromOtherParent(pControl);
    AdoptCellControl(pControl);
    m_model.LinkControl(nRow, nColumn, pControl);
    // The control starts hidden: a row out of sight shows nothing new.
    if (RowMayShow(nRow))
        RepaintRows(nRow, nRow);
    else
        RepaintBar();
    return 1;
}

void CDuiGridCtrlMorvel::DiscardControls(const std::vector<CControlBase*>& vecControls)
{
    if (!IsInDispatch())
        FreeParkedControls();
    std::unordered_set<CControlBase*> setSeen;
    CDuiDialogHost* pHost = FindHostWindow();
    for (CControlBase* pControl : vecControls)
    {
        if (!pControl || !setSeen.insert(pControl).second || pControl == GetVScrollBar() ||
            pControl == static_cast<CControlBase*>(GetHScrollBar()))
            continue;
        auto it = std::find(m_vecControl.begin(), m_vecControl.end(), pControl);
        if (it == m_vecControl.end())
            continue;
        // A row menu opened from a cell button may be the very popup whose item is being handled
        // now: it closes, and it must not keep a pointer to its opener once the opener is gone.
        std::vector<CControlBase*> vecPending{pControl};
        for (size_t i = 0; i < vecPending.size() && i < 4096; ++i)
        {
            CControlBase* pNext = vecPending[i];
            if (auto* pPopup = dynamic_cast<CDlgPopup*>(GridCellControlAccess::OpenPopup(pNext)))
                pPopup->SetOwnerControl(nullptr);
            pNext->ClosePopup();
            vecPending.insert(vecPending.end(), pNext->GetControls().begin(), pNext->GetControls().end());
            vecPending.insert(vecPending.end(), pNext->GetAreas().begin(), pNext->GetAreas().end());
        }
        // Nothing may point at it any more: the current child, the window's focus and hover, the tip.
        ForgetSubtree(pControl);
        if (pHost && pControl->GetID() != 0 && pHost->GetTooltipOwner() == pControl->GetID())
        {
            pHost->ClearTooltip();
            pHost->SetTooltipOwner(0);
        }
        m_vecControl.erase(std::find(m_vecControl.begin(), m_vecControl.end(), pControl));
        ForgetShown(pControl);
        if (IsInDispatch())
        {
            // Its own code may still be running further up the stack: deleted after the dispatch.
            pControl->DoSetVisible(FALSE);
            m_vecParked.push_back(pControl);
        }
        else
        {
            delete pControl;
        }
    }
}

void CDuiGridCtrlMorvel::FreeParkedControls()
{
    if (IsInDispatch() || m_vecParked.empty())
        return;
    std::vector<CControlBase*> vecParked;
    vecParked.swap(m_vecParked);
    for (CControlBase* pControl : vecParked)
        delete pControl;
}

void CDuiGridCtrlMorvel::NoteShown(CControlBase* pControl)
{
    if (std::find(m_vecShown.begin(), m_vecShown.end(), pControl) == m_vecShown.end())
        m_vecShown.push_back(pControl);
}

void CDuiGridCtrlMorvel::ForgetShown(CControlBase* pControl)
{
    auto it = std::find(m_vecShown.begin(), m_vecShown.end(), pControl);
    if (it != m_vecShown.end())
        m_vecShown.erase(it);
}

std::vector<CControlBase*> CDuiGridCtrlMorvel::VisibleChildren() const
{
    // Thousands of cell controls may be children, nearly all hidden: only the grid's own children and
    // the shown cell controls are looked at. Cell controls are appended, so the grid's own children
    // lead the child list and the walk ends once it has met as many of them as there are.
    std::vector<CControlBase*> vecVisible;
    const std::vector<CControlBase*>& list = m_vecControl;
    const size_t nCells = m_model.CellControls().size();
    const size_t nOwn = list.size() >= nCells ? list.size() - nCells : list.size();
    size_t nFound = 0;
    for (CControlBase* pControl : list)
    {
        if (nFound >= nOwn)
            break;
        if (m_model.IsCellControl(pControl))
            continue;
        ++nFound;
        if (pControl->GetVisible())
            vecVisible.push_back(pControl);
    }
    for (CControlBase* pControl : m_vecShown)
    {
        if (pControl->GetVisible())
            vecVisible.push_back(pControl);
    }
    return vecVisible;
}

BOOL CDuiGridCtrlMorvel::RemoveControl(CControlBase* pControl)
{
    if (!pControl || pControl == GetVScrollBar() || pControl == static_cast<CControlBase*>(GetHScrollBar()) ||
        std::find(m_vecControl.begin(), m_vecControl.end(), pControl) == m_vecControl.end())
        return FALSE;
    m_model.UnlinkControl(pControl);
    DiscardControls({pControl});
    Repaint();
    return TRUE;
}

BOOL CDuiGridCtrlMorvel::RemoveControlByName(UINT uID, const CString& strName)
{
    for (CControlBase* pControl : m_vecControl)
    {
        if (pControl != GetVScrollBar() && pControl != static_cast<CControlBase*>(GetHScrollBar()) &&
            pControl->MatchesIdOrName(uID, strName))
            return RemoveControl(pControl);
    }
    return FALSE;
}

void CDuiGridCtrlMorvel::ClearRows()
{
    std::vector<CControlBase*> vecOrphans;
    m_model.ClearRows(vecOrphans);
    DiscardControls(vecOrphans);
    // Nothing is left to scroll through: the bar goes back to the top with the rows.
    LayoutRows(0);
    Repaint();
}

int CDuiGridCtrlMorvel::DeleteRow(int nRow)
{
    if (!m_model.IsRow(nRow))
        return 0;
    std::vector<CControlBase*> vecOrphans;
    m_model.DeleteRow(nRow, vecOrphans);
    DiscardControls(vecOrphans);
    LayoutRows(nRow);
    Repaint();
    return 1;
}

// ---- dispatch and repaint ----------------------------------------------------------------------------------------

LRESULT CDuiGridCtrlMorvel::OnMessage(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    ++m_nDispatchDepth;
    LRESULT lResult = CDuiPanel::OnMessage(uID, uMsg, wParam, lParam);
    --m_nDispatchDepth;
    return lResult;
}

BOOL CDuiGridCtrlMorvel::AdjustPointByScroll(CPoint&)
{
    FreeParkedControls();
    return FALSE;
}

BOOL CDuiGridCtrlMorvel::OnTimerTick()
{
    FreeParkedControls();
    return CDuiPanel::OnTimerTick();
}

int CDuiGridCtrlMorvel::OnControlUpdate(CRect rcUpdate, BOOL bUpdate, CControlBase* pControl)
{
    // A cell control that shows itself (SetVisible) tells its parent: the paint must know it is up.
    if (pControl && pControl->GetVisible() && m_model.IsCellControl(pControl))
        NoteShown(pControl);
    if (m_bPainting)
    {
        if (bUpdate && pControl)
            pControl->SetUpdate(FALSE);
        return 0;
    }
    return CDuiPanel::OnControlUpdate(rcUpdate, bUpdate, pControl);
}

void CDuiGridCtrlMorvel::SetUpdate(BOOL bUpdate, COLORREF clr)
{
    m_bUpdate = bUpdate;
    for (CControlBase* pControl : bUpdate ? m_vecControl : VisibleChildren())
        pControl->SetUpdate(bUpdate, clr);
    for (CControlBase* pControl : m_vecArea)
        pControl->SetUpdate(bUpdate, clr);
}

void CDuiGridCtrlMorvel::Repaint()
{
    if (!m_bUpdate && m_bRepaintAsked)
        return;
    m_bUpdate = FALSE;
    if (m_bIsVisible && m_pParent && !m_bPainting)
    {
        m_bRepaintAsked = TRUE;
        m_pParent->OnControlUpdate(m_rc, TRUE, this);
    }
}

BOOL CDuiGridCtrlMorvel::RowMayShow(int nRow) const
{
    if (GetVScrollBar()->GetScrollCurrentPos() != 0)
        return TRUE;
    return static_cast<long long>(nRow) * m_model.GetRowHeight() < static_cast<long long>(m_rc.Height()) - m_nHeaderHeight;
}

void CDuiGridCtrlMorvel::RepaintBar()
{
    // The bar's range or visibility changed and nothing on screen moved: only the bar's column is
    // composed again. A list filling past the bottom asks for this once per row, and composing the
    // whole grid for each held the window thread for most of every frame.
    CDuiScrollVertical* pBar = GetVScrollBar();
    if (m_bBarShownKnown && m_barShown == CurrentBarLook())
        return;
    pBar->SetUpdate(FALSE);
    if (m_bIsVisible && m_pParent && !m_bPainting)
        m_pParent->OnControlUpdate(pBar->GetRect(), FALSE, this);
}

bool CDuiGridCtrlMorvel::BarLook::operator==(const BarLook& other) const
{
    return bVisible == other.bVisible && bScrollable == other.bScrollable && nButtonState == other.nButtonState &&
           rcBar == other.rcBar && rcThumb == other.rcThumb;
}

CDuiGridCtrlMorvel::BarLook CDuiGridCtrlMorvel::CurrentBarLook() const
{
    const CDuiScrollVertical* pBar = GetVScrollBar();
    BarLook look;
    look.bVisible = pBar->GetVisible();
    look.bScrollable = pBar->IsScrollable();
    look.nButtonState = pBar->GetButtonState();
    look.rcBar = pBar->GetRect();
    look.rcThumb = pBar->GetThumbRect();
    return look;
}

void CDuiGridCtrlMorvel::NoteBarDrawn(BOOL bWasStale, const CRect& rcUpdate)
{
    const CDuiScrollVertical* pBar = GetVScrollBar();
    const CRect rcBar = pBar->GetRect();
    CRect rcMeet;
    if (!rcMeet.IntersectRect(rcBar, rcUpdate))
        return;
    if (pBar->GetVisible())
    {
        // Copied from a cache kept from before: the screen shows what it showed.
        if (!bWasStale)
            return;
        // A bar that could not draw itself shows nothing the next request could keep.
        if (!pBar->IsCacheValid())
        {
            m_bBarShownKnown = false;
            return;
        }
    }
    m_bBarShownKnown = rcMeet == rcBar;
    if (m_bBarShownKnown)
        m_barShown = CurrentBarLook();
}

void CDuiGridCtrlMorvel::MarkRowsChanged(int nFrom, int nTo)
{
    // Without a valid cache the next paint draws every row anyway.
    if (!m_bUpdate || nFrom > nTo)
        return;
    if (m_nChangedFrom < 0)
    {
        m_nChangedFrom = nFrom;
        m_nChangedTo = nTo;
        return;
    }
    m_nChangedFrom = std::min(m_nChangedFrom, nFrom);
    m_nChangedTo = std::max(m_nChangedTo, nTo);
}

void CDuiGridCtrlMorvel::RepaintRows(int nFrom, int nTo)
{
    if (!m_bUpdate)
    {
        Repaint();
        return;
    }
    MarkRowsChanged(nFrom, nTo);
    // The bar's range moves with the rows; the cache stays and the paint draws the marked rows in it,
    // which it does only when it composes the whole rows area.
    GetVScrollBar()->SetUpdate(FALSE);
    if (m_bIsVisible && m_pParent && !m_bPainting)
        m_pParent->OnControlUpdate(m_rc, FALSE, this);
}

BOOL CDuiGridCtrlMorvel::DrawChildren(HDC hDC, const CRect& rcUpdate)
{
    const BOOL bBarStale = !GetVScrollBar()->IsCacheValid();
    for (CControlBase* pControl : VisibleChildren())
        pControl->Draw(hDC, rcUpdate);
    NoteBarDrawn(bBarStale, rcUpdate);
    return TRUE;
}

// ---- layout ---------------------------------------------------------------------------------------------------

void CDuiGridCtrlMorvel::UpdateHorizontalScroll()
{
    const int nTotal = GetColumnsWidth();
    CDuiScrollHorizontal* pBar = GetHScrollBar();
    const BOOL bShow = m_rc.Width() < nTotal;
    pBar->DoSetVisible(bShow);
    if (pBar->GetScrollMaxRange() != nTotal)
        pBar->SetScrollMaxRange(nTotal);
    int nPos = pBar->GetScrollCurrentPos();
    int nClamped = std::max(0, std::min(nPos, std::max(nTotal, 0)));
    if (nClamped != nPos)
        pBar->SetScrollCurrentPos(nClamped);
    if (bShow)
        pBar->SetRect(CRect(m_rc.left, m_rc.bottom - m_nScrollWidth, m_rc.right - m_nScrollWidth, m_rc.bottom));
}

void CDuiGridCtrlMorvel::LayoutRows(int nFrom)
{
    m_model.LayoutRows(nFrom, RowWidth());
    const long long nExtent = m_model.RowsExtent();
    const int nRange = static_cast<int>(std::min<long long>(nExtent, INT_MAX));
    CDuiScrollVertical* pBar = GetVScrollBar();
    pBar->DoSetVisible(static_cast<long long>(m_rc.Height()) - m_nHeaderHeight < nExtent);
    if (pBar->GetScrollMaxRange() != nRange)
        pBar->SetScrollMaxRange(nRange);
    // Rows deleted or cleared while scrolled to the end leave the position past the new range.
    int nPos = pBar->GetScrollCurrentPos();
    int nClamped = std::max(0, std::min(nPos, nRange));
    if (nClamped != nPos)
        pBar->SetScrollCurrentPos(nClamped);
}

void CDuiGridCtrlMorvel::SetRectOnly(const CRect& rc)
{
    const int nTotal = GetColumnsWidth();
    m_rc = rc;
    const int nHeader = std::min(m_nHeaderHeight, std::max(rc.Height(), 0));
    GetVScrollBar()->SetRect(CRect(rc.right - m_nScrollWidth, rc.top + nHeader, rc.right, rc.bottom));
    if (rc.Width() < nTotal)
        GetHScrollBar()->SetRect(CRect(rc.left, rc.bottom - m_nScrollWidth, rc.right - m_nScrollWidth, rc.bottom));
    UpdateHorizontalScroll();
    LayoutRows(0);
}

int CDuiGridCtrlMorvel::SetColumnWidth(int nColumn, int nWidth, int nNextWidth)
{
    GridColumnRecord* pColumn = m_model.GetColumn(nColumn);
    if (!pColumn)
        return 0;
    pColumn->width = nWidth;
    if (nNextWidth != -1)
    {
        if (GridColumnRecord* pNext = m_model.GetColumn(nColumn + 1))
            pNext->width = nNextWidth;
    }
    m_model.LayoutColumns(m_rc.Width());
    UpdateHorizontalScroll();
    LayoutRows(0);
    Repaint();
    return m_model.Columns()[static_cast<size_t>(nColumn)].rc.Width();
}

void CDuiGridCtrlMorvel::MoveColumnEdge(int nColumn, int x)
{
    const GridColumnRecord* pColumn = m_model.GetColumn(nColumn);
    if (!pColumn)
        return;
    long long nOld = pColumn->width;
    if (pColumn->width == -1)
    {
        nOld = static_cast<long long>(m_rc.Width()) - pColumn->rc.right;
        if (nOld < 0)
            nOld = 100;
    }
    long long nNew = nOld + x - pColumn->rc.right;
    if (nNew < 0 || nNew > INT_MAX)
        return;
    const GridColumnRecord* pNext = m_model.GetColumn(nColumn + 1);
    SetColumnWidth(nColumn, static_cast<int>(nNew), pNext ? pNext->width : -1);
}
