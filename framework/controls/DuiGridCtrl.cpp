// Grid control: attributes, XML content, layout and the operations that fill and change it. The
// drawing is in DuiGridCtrlDraw.cpp, the mouse in DuiGridCtrlInput.cpp.
#include "framework/controls/DuiGridCtrl.h"

#include <algorithm>
#include <climits>
#include <cwchar>

#include "framework/DlgPopup.h"
#include "framework/DuiFontInfo.h"
#include "framework/DuiSystem.h"
#include "framework/ValueGrammar.h"
#include "framework/controls/ControlTextDrawing.h"
#include "framework/controls/DuiScrollHorizontal.h"
#include "framework/controls/DuiScrollVertical.h"

namespace {

// Image and font attributes return 1 while the skin is loading and 0 when set later.
HRESULT LoadingResult(BOOL bLoading)
{
    return bLoading ? 1 : 0;
}

// Copies the value and replaces string references in it through ExpandStringRefs.
CString Expanded(const wchar_t* pszValue)
{
    CString strText = pszValue;
    CDuiObject::ExpandStringRefs(strText);
    return strText;
}

// A colour attribute of an XML element; 0 when absent.
Gdiplus::ARGB ElementColor(pugi::xml_node xmlNode, const wchar_t* pszName)
{
    // A 0 from here is read by InsertRow and the item writers as "no colour of its own".
    pugi::xml_attribute attr = xmlNode.attribute(pszName);
    return attr.empty() ? 0 : CGridModel::ParseColorValue(attr.value(), 0);
}

}  // namespace

// What the grid needs of a cell control that the control model keeps protected: a control a page
// made for a cell gets the grid as its parent, and the popup a control still has open (a row menu)
// is detached from it before the control is deleted.
struct CellControlAccess : CControlBase
{
    static void SetParent(CControlBase* pControl, CDuiObject* pParent)
    {
        // The pointer to member is formed through the derived struct, which may name the protected
        // member, and is then applied to any CControlBase.
        pControl->*(&CellControlAccess::m_pParent) = pParent;
    }
    // The popup the control opened, while its window exists (the object lives as long as that).
    static CDuiDialogHost* OpenPopup(CControlBase* pControl)
    {
        HWND hPopup = pControl->*(&CellControlAccess::m_hPopupWnd);
        return (hPopup && ::IsWindow(hPopup)) ? pControl->*(&CellControlAccess::m_pPopup) : nullptr;
    }
};

// The title font starts as the system default chosen for an empty face name.
CDuiGridCtrl::CDuiGridCtrl(HWND hWnd, CDuiObject* pParent)
    : CDuiPanel(hWnd, pParent),
      m_strTitleFont(DuiSystem::Instance()->ChooseDefaultFont(CString()))
{
    // The grid asks for double clicks, which it reports to its parent.
    m_bDblClk = TRUE;
}

CDuiGridCtrl::~CDuiGridCtrl() = default;

BOOL CDuiGridCtrl::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && (wcscmp(lpszName, kClassTag) == 0 || wcscmp(lpszName, CDuiPanel::kClassTag) == 0)) ? TRUE
                                                                                                           : FALSE;
}

const GridColumnRecord* CDuiGridCtrl::GetColumn(int nColumn) const
{
    // Null for a negative index or one at or past the column count.
    return (nColumn >= 0 && nColumn < m_model.GetColumnCount()) ? &m_model.Columns()[nColumn] : nullptr;
}

// ---- attributes ------------------------------------------------------------------------------------------

Gdiplus::ARGB* CDuiGridCtrl::FindColor(const CString& strName, Gdiplus::ARGB* pDefault)
{
    // Each entry gives the attribute name, the member it sets and the default value that
    // FindColorAttribute hands out through pDefault.
    static const GridColorAttribute<CDuiGridCtrl> kColors[] = {
        {L"crheader", &CDuiGridCtrl::m_clrHeader, 0xFF202020},
        {L"crtext", &CDuiGridCtrl::m_clrText, 0xE1404040},
        {L"crhover", &CDuiGridCtrl::m_clrTextHover, 0xFF800000},
        {L"crpush", &CDuiGridCtrl::m_clrTextDown, 0xFF0070EB},
        {L"crtitle", &CDuiGridCtrl::m_clrTitle, 0xFF202020},
        {L"crsep", &CDuiGridCtrl::m_clrSeparator, 0},
        {L"crrowhover", &CDuiGridCtrl::m_clrRowHover, 0x00808080},
    };
    return CGridModel::FindColorAttribute(*this, kColors, strName, pDefault);
}

Gdiplus::ARGB CDuiGridCtrl::GetColor(const CString& strAttribute) const
{
    // FindColor is not const but only looks members up here; a null pDefault asks for no default.
    const Gdiplus::ARGB* pColor = const_cast<CDuiGridCtrl*>(this)->FindColor(strAttribute, nullptr);
    return pColor ? *pColor : 0;
}

HRESULT CDuiGridCtrl::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CDuiPanel::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;

    if (strName == L"valign-header" || strName == L"align-header")
    {
        // 0xFFFF marks an unrecognised word: E_FAIL is returned and the old alignment stays. A
        // recognised one returns 0.
        UINT uValue = strName == L"valign-header" ? CGridModel::ParseVAlignWord(strValue)
                                                  : CGridModel::ParseAlignWord(strValue);
        if (uValue == 0xFFFF)
            return E_FAIL;
        (strName == L"valign-header" ? m_uHeaderVAlign : m_uHeaderAlign) = uValue;
        return 0;
    }
    // The number is the count of frames in the image; "img-check" is a strip of six.
    if (strName == L"img-header")
        return CGridModel::LoadAttributeImage(strValue, 1, GetImageEcm(), m_imgHeader) ? LoadingResult(bLoading) : E_FAIL;
    if (strName == L"img-colsep")
        return CGridModel::LoadAttributeImage(strValue, 1, GetImageEcm(), m_imgColumnSep) ? LoadingResult(bLoading) : E_FAIL;
    if (strName == L"img-sep")
        return CGridModel::LoadAttributeImage(strValue, 1, GetImageEcm(), m_imgRowSep) ? LoadingResult(bLoading) : E_FAIL;
    if (strName == L"img-check")
        return CGridModel::LoadAttributeImage(strValue, 6, GetImageEcm(), m_imgCheck) ? LoadingResult(bLoading) : E_FAIL;
    if (strName == L"font-title")
        return LookupFontValue(strValue, m_strTitleFont, m_nTitleFontSize, m_nTitleFontStyle) ? LoadingResult(bLoading)
                                                                                              : E_FAIL;
    Gdiplus::ARGB clrDefault = 0;
    // clrDefault receives the entry's default, which ParseColorValue uses when the value cannot be
    // read.
    if (Gdiplus::ARGB* pColor = FindColor(strName, &clrDefault))
    {
        *pColor = CGridModel::ParseColorValue(strValue, clrDefault);
        return 1;
    }
    if (strName == L"row-height")
    {
        // Rows are laid out and drawn by dividing by the row height, and their tops must stay
        // inside int32.
        if (!m_model.SetRowHeight(ParseDecimalInt(strValue)))
            return E_FAIL;
        // Re-laying out with the same rectangle recomputes the columns, both bars and all rows for
        // the new height.
        SetRectOnly(m_rc);
        return 1;
    }
    if (strName == L"header-height")
    {
        int nHeight = ParseDecimalInt(strValue);
        // Negative heights are refused; 0 is allowed and means no header.
        if (nHeight < 0)
            return E_FAIL;
        m_nHeaderHeight = nHeight;
        SetRectOnly(m_rc);
        return 1;
    }
    if (strName == L"left-pos")
    {
        m_nLeftPos = ParseDecimalInt(strValue);
        return 1;
    }
    if (strName == L"bk-transparent")
    {
        m_nBkTransparent = ParseDecimalInt(strValue);
        return 1;
    }
    // Boolean attributes share one parse; each entry also carries the result the attribute
    // returns.
    struct Flag
    {
        const wchar_t* pszName;
        BOOL CDuiGridCtrl::*pMember;
        HRESULT hrResult;
    };
    static const Flag kFlags[] = {
        {L"wrap", &CDuiGridCtrl::m_bWrap, 1},
        {L"down-row", &CDuiGridCtrl::m_bDownRow, 1},
        {L"grid-tip", &CDuiGridCtrl::m_bGridTip, 1},
        {L"column-sep", &CDuiGridCtrl::m_bColumnSep, 0},
        {L"modify-column-width", &CDuiGridCtrl::m_bModifyColumn, 0},
    };
    for (const Flag& flag : kFlags)
    {
        if (strName == flag.pszName)
        {
            this->*flag.pMember = ParseBoolValue(strValue);
            return flag.hrResult;
        }
    }
    return E_FAIL;
}

// ---- XML content -------------------------------------------------------------------------------------------

BOOL CDuiGridCtrl::LoadXmlNode(pugi::xml_node xmlNode)
{
    // The panel loads its attributes and any child controls first.
    if (!CDuiPanel::LoadXmlNode(xmlNode))
        return FALSE;
    // Controls written straight under the grid must not switch the panel's own scrolling on: the
    // grid scrolls its rows itself.
    m_nVirtualHeight = 0;
    m_nVirtualWidth = 0;

    // Columns are appended in document order; a missing width is passed as -1.
    for (pugi::xml_node xmlColumn = xmlNode.child(L"column"); xmlColumn; xmlColumn = xmlColumn.next_sibling(L"column"))
    {
        pugi::xml_attribute attrWidth = xmlColumn.attribute(L"width");
        InsertColumn(-1, Expanded(xmlColumn.attribute(L"title").value()),
                     attrWidth.empty() ? -1 : ParseDecimalInt(attrWidth.value()), ElementColor(xmlColumn, L"crtext"),
                     CGridModel::ParseAlignWord(xmlColumn.attribute(L"align").value()),
                     CGridModel::ParseVAlignWord(xmlColumn.attribute(L"valign").value()));
    }

    for (pugi::xml_node xmlRow = xmlNode.child(L"row"); xmlRow; xmlRow = xmlRow.next_sibling(L"row"))
    {
        int nImageIndex = -1, nRightIndex = -1;
        CString strImage, strRightImage;
        // ParseImageValue fills either an index into the grid's image strip or a file name.
        CGridModel::ParseImageValue(xmlRow.attribute(L"image").value(), nImageIndex, strImage);
        CGridModel::ParseImageValue(xmlRow.attribute(L"right-img").value(), nRightIndex, strRightImage);
        pugi::xml_attribute attrCheck = xmlRow.attribute(L"check");
        // The check attribute is -1 when absent; a colour attribute is 0 when absent.
        int nRow = InsertRow(-1, xmlRow.attribute(L"id").value(), nImageIndex, ElementColor(xmlRow, L"crtext"),
                             strImage, nRightIndex, strRightImage,
                             attrCheck.empty() ? -1 : ParseDecimalInt(attrCheck.value()), ElementColor(xmlRow, L"crback"));
        // A row refused because one more would not fit loses all its items.
        if (nRow < 0)
            continue;
        int nItem = 0;
        // The counter advances for skipped items too, so an item's position always names its
        // column.
        for (pugi::xml_node xmlItem = xmlRow.child(L"item"); xmlItem; xmlItem = xmlItem.next_sibling(L"item"), ++nItem)
        {
            // An item past the last column is skipped with everything inside it.
            if (nItem >= m_model.GetColumnCount())
                continue;
            int nItemImage = -1;
            CString strItemImage;
            CGridModel::ParseImageValue(xmlItem.attribute(L"image").value(), nItemImage, strItemImage);
            Gdiplus::ARGB clrText = ElementColor(xmlItem, L"crtext");
            CString strLink = Expanded(xmlItem.attribute(L"link").value());
            // A non-empty link makes a link cell, with the action as its second text; otherwise
            // title and content are used, and the title font only for the exact value "1".
            if (!strLink.IsEmpty())
                SetRowItemLink(nRow, nItem, strLink, Expanded(xmlItem.attribute(L"linkaction").value()), nItemImage,
                               clrText, strItemImage);
            else
                SetRowItem(nRow, nItem, Expanded(xmlItem.attribute(L"title").value()),
                           Expanded(xmlItem.attribute(L"content").value()),
                           wcscmp(xmlItem.attribute(L"font-title").value(), L"1") == 0, nItemImage, clrText,
                           strItemImage);
            // Controls are loaded only into a cell whose record was written.
            if (GetItem(nRow, nItem))
                LoadItemControls(nRow, nItem, xmlItem);
        }
    }
    // Scroll bars and row positions are computed once after all columns and rows are in, not per
    // row.
    UpdateHorizontalScroll();
    LayoutRows(0);
    return TRUE;
}

void CDuiGridCtrl::LoadItemControls(int nRow, int nItem, pugi::xml_node xmlItem)
{
    for (pugi::xml_node xmlChild = xmlItem.first_child(); xmlChild; xmlChild = xmlChild.next_sibling())
    {
        // Text, comments and other non-element nodes are skipped.
        if (xmlChild.type() != pugi::node_element)
            continue;
        // A tag the factory does not know gives null and is skipped.
        CControlBase* pControl = CreateChildControl(xmlChild.name());
        if (!pControl)
            continue;
        pControl->LoadXmlNode(xmlChild);
        // The control must be a listed child before the cell links it.
        AdoptControl(pControl);
        m_model.LinkControl(nRow, nItem, pControl);
    }
}

// ---- layout --------------------------------------------------------------------------------------------------

void CDuiGridCtrl::UpdateHorizontalScroll()
{
    int nTotal = TotalColumnWidth();
    // The bar shows only when the columns are wider than the grid.
    BOOL bShow = GridWidth() < nTotal;
    m_pHScrollBar->DoSetVisible(bShow);
    m_pHScrollBar->SetScrollMaxRange(nTotal);
    int nPos = m_pHScrollBar->GetScrollCurrentPos();
    // A position outside 0..total is pulled back in: with a total that shrank to 500 and a
    // position of 700, the position becomes 500.
    if (nPos < 0 || nPos > std::max(nTotal, 0))
        m_pHScrollBar->SetScrollCurrentPos(std::max(0, std::min(nPos, nTotal)));
    if (bShow)
        m_pHScrollBar->SetRect(
            CRect(m_rc.left, m_rc.bottom - m_nScrollWidth, m_rc.right - m_nScrollWidth, m_rc.bottom));
}

void CDuiGridCtrl::LayoutRows(int nFrom)
{
    // Row width always leaves room for the vertical bar, shown or not.
    m_model.LayoutRows(nFrom, RowWidth());
    long long nExtent = m_model.RowsExtent();
    // The extent is a long long; the bar's range is capped at INT_MAX.
    int nRange = static_cast<int>(std::min<long long>(nExtent, INT_MAX));
    // Example: height 300 and header 30 leave 270 for rows; an extent of 280 shows the bar.
    m_pVScrollBar->DoSetVisible(static_cast<long long>(m_rc.Height()) - m_nHeaderHeight < nExtent);
    // The range is set only when it changes.
    if (m_pVScrollBar->GetScrollMaxRange() != nRange)
        m_pVScrollBar->SetScrollMaxRange(nRange);
    // Rows deleted while scrolled to the end leave the position past the new range.
    int nPos = m_pVScrollBar->GetScrollCurrentPos();
    if (nPos < 0 || nPos > nRange)
        m_pVScrollBar->SetScrollCurrentPos(std::max(0, std::min(nPos, nRange)));
}

void CDuiGridCtrl::SetRectOnly(const CRect& rc)
{
    m_rc = rc;
    // The header is clamped between 0 and the grid's height: a 20-pixel grid with a 30-pixel
    // header puts the bar's top at 20, not below the bottom.
    int nHeader = std::min(m_nHeaderHeight, std::max(rc.Height(), 0));
    m_pVScrollBar->SetRect(CRect(rc.right - m_nScrollWidth, rc.top + nHeader, rc.right, rc.bottom));
    // The horizontal bar's place matters only when it will be shown.
    if (GridWidth() < TotalColumnWidth())
        m_pHScrollBar->SetRect(CRect(rc.left, rc.bottom - m_nScrollWidth, rc.right - m_nScrollWidth, rc.bottom));
    // A column that takes the rest of the width follows the grid's new width.
    m_model.LayoutColumns(GridWidth());
    UpdateHorizontalScroll();
    LayoutRows(0);
}

int CDuiGridCtrl::TotalColumnWidth() const
{
    return m_model.TotalColumnWidth(GridWidth());
}

// ---- columns and rows ---------------------------------------------------------------------------------------

int CDuiGridCtrl::InsertColumn(int nColumn, const CString& strTitle, int nWidth, Gdiplus::ARGB clrText,
                               UINT uAlignment, UINT uVAlignment)
{
    // The column is laid out at once so its width can depend on the grid width.
    m_model.InsertColumn(nColumn, GridColumnRecord(strTitle, nWidth, clrText, uAlignment, uVAlignment));
    m_model.LayoutColumns(GridWidth());
    UpdateHorizontalScroll();
    Repaint();
    return 1;
}

void CDuiGridCtrl::TakeImage(const CString& strFile, int nImageIndex, GridImagePtr& image, CSize& size)
{
    CGridModel::TakeImage(strFile, nImageIndex, GetImageEcm(), m_pImage.get(), m_sizeImage, image, size);
}

int CDuiGridCtrl::InsertRow(int nRow, const CString& strId, int nImageIndex, Gdiplus::ARGB clrText,
                            const CString& strImage, int nRightImageIndex, const CString& strRightImage, int nCheck,
                            Gdiplus::ARGB clrBack)
{
    // Checked before any work is done: the count plus one row must still fit at the current row
    // height.
    if (!CGridModel::RowsFit(static_cast<long long>(m_model.GetRowCount()) + 1, m_model.GetRowHeight()))
        return -1;
    GridRowRecord row;
    row.id = strId;
    row.check = nCheck;
    row.imageIndex = nImageIndex;
    row.rightImageIndex = nRightImageIndex;
    // A colour of 0 means none, so fully transparent black cannot be given as a row colour.
    row.hasTextColor = clrText != 0;
    if (row.hasTextColor)
        row.clrText = clrText;
    row.hasBackColor = clrBack != 0;
    if (row.hasBackColor)
        row.clrBack = clrBack;
    row.hotItem = -1;
    // Each image is either a file or a frame of the grid's own strip, chosen by TakeImage.
    TakeImage(strImage, nImageIndex, row.image, row.sizeImage);
    TakeImage(strRightImage, nRightImageIndex, row.rightImage, row.sizeRightImage);

    int nCount = m_model.GetRowCount();
    int nIndex = m_model.InsertRow(nRow, std::move(row));
    if (nIndex < 0)
        return -1;
    // Appending at the end moves no existing row, so nothing remembered shifts.
    if (nIndex < nCount)
    {
        // The rows from here on moved down one: the remembered ones follow them.
        CGridModel::ShiftForInsert(m_nHoverRow, nIndex);
        CGridModel::ShiftForInsert(m_nDownRow, nIndex);
        CGridModel::ShiftForInsert(m_nTipRow, nIndex);
    }
    // Rows before the new one keep their places and their check rectangles.
    LayoutRows(nIndex);
    Repaint();
    return nIndex;
}

BOOL CDuiGridCtrl::WriteItem(int nRow, int nItem, BOOL bLink, const CString& strText, const CString& strSecond,
                             BOOL bUseTitleFont, int nImageIndex, Gdiplus::ARGB clrText, const CString& strImage)
{
    // Null for a missing row or a column out of range; the image is taken only for a written item.
    GridItemRecord* pItem =
        m_model.WriteItem(nRow, nItem, bLink, strText, strSecond, bUseTitleFont, nImageIndex, clrText);
    if (!pItem)
        return FALSE;
    TakeImage(strImage, nImageIndex, pItem->image, pItem->sizeImage);
    return TRUE;
}

BOOL CDuiGridCtrl::SetRowItem(int nRow, int nItem, const CString& strTitle, const CString& strContent,
                              BOOL bUseTitleFont, int nImageIndex, Gdiplus::ARGB clrText, const CString& strImage)
{
    return WriteItem(nRow, nItem, FALSE, strTitle, strContent, bUseTitleFont, nImageIndex, clrText, strImage);
}

BOOL CDuiGridCtrl::SetRowItemLink(int nRow, int nItem, const CString& strLink, const CString& strLinkAction,
                                  int nImageIndex, Gdiplus::ARGB clrText, const CString& strImage)
{
    // The link is stored as the text and its action as the second text; links never use the title
    // font.
    return WriteItem(nRow, nItem, TRUE, strLink, strLinkAction, FALSE, nImageIndex, clrText, strImage);
}

void CDuiGridCtrl::AdoptControl(CControlBase* pControl)
{
    // A cell control is a child already. A control with another parent (or none, as pages make them)
    // cannot be in the child list yet; only one that names the grid and is in no cell is looked for
    // there, so filling thousands of rows with controls does not search thousands of children each.
    BOOL bListed = m_model.IsCellControl(pControl);
    if (!bListed && pControl->GetParent() == this)
        bListed = std::find(m_vecControl.begin(), m_vecControl.end(), pControl) != m_vecControl.end();
    // The parent is set even for a listed control, so one made by a page ends up under the grid.
    CellControlAccess::SetParent(pControl, this);
    // Every adopted control starts hidden.
    pControl->DoSetVisible(FALSE);
    if (!bListed)
        m_vecControl.push_back(pControl);
}

BOOL CDuiGridCtrl::AddRowItemControl(int nRow, int nItem, CControlBase* pControl)
{
    if (!m_model.IsRow(nRow) || nItem < 0 || nItem >= m_model.GetColumnCount())
        return FALSE;
    // The cell gets an empty item record first, so a control always has an item to belong to; a
    // null control just creates that record.
    if (!GetItem(nRow, nItem))
        SetRowItem(nRow, nItem, CString(), CString(), FALSE, -1, 0, CString());
    if (!pControl)
        return TRUE;
    // The grid itself and its own bars cannot become cell controls.
    if (pControl == this || pControl == m_pVScrollBar || pControl == m_pHScrollBar)
        return FALSE;
    AdoptControl(pControl);
    m_model.LinkControl(nRow, nItem, pControl);
    Repaint();
    return TRUE;
}

void CDuiGridCtrl::SetRowCheck(int nRow, int nCheck)
{
    // A missing row is ignored.
    if (GridRowRecord* pRow = m_model.GetRow(nRow))
        pRow->check = nCheck;
}

int CDuiGridCtrl::GetRowCheck(int nRow) const
{
    return m_model.GetRowCheck(nRow);
}

void CDuiGridCtrl::SetRowTextColor(int nRow, Gdiplus::ARGB clrText)
{
    m_model.SetRowTextColor(nRow, clrText);
}

void CDuiGridCtrl::SetRowBackColor(int nRow, Gdiplus::ARGB clrBack)
{
    m_model.SetRowBackColor(nRow, clrBack);
}

int CDuiGridCtrl::SetColumnWidth(int nColumn, int nWidth, int nNextWidth)
{
    GridColumnRecord* pColumn = m_model.GetColumn(nColumn);
    if (!pColumn)
        return 0;
    pColumn->width = nWidth;
    // -1 leaves the next column alone; for the last column there is no next and nNextWidth is
    // dropped.
    if (nNextWidth != -1)
    {
        if (GridColumnRecord* pNext = m_model.GetColumn(nColumn + 1))
            pNext->width = nNextWidth;
    }
    m_model.LayoutColumns(GridWidth());
    UpdateHorizontalScroll();
    LayoutRows(0);
    Repaint();
    // The width after layout can differ from nWidth, as for a column that takes the rest of the
    // grid.
    return m_model.Columns()[nColumn].rc.Width();
}

// ---- removing rows and controls -----------------------------------------------------------------------------

void CDuiGridCtrl::DeleteControls(const std::vector<CControlBase*>& vecControls)
{
    for (CControlBase* pControl : vecControls)
    {
        // Nulls and the grid's scroll bars are never deleted here.
        if (!pControl || pControl == m_pVScrollBar || pControl == m_pHScrollBar)
            continue;
        // A row menu opened from a cell button may be the very popup whose item is being handled
        // now: it closes, and it must not keep a pointer to its opener once the opener is deleted.
        std::vector<CControlBase*> vecPending{pControl};
        // Walks the control and every descendant, both child controls and areas, breadth first,
        // stopping after 4096 entries.
        for (size_t i = 0; i < vecPending.size() && i < 4096; ++i)
        {
            CControlBase* pNext = vecPending[i];
            if (auto* pPopup = dynamic_cast<CDlgPopup*>(CellControlAccess::OpenPopup(pNext)))
                pPopup->SetOwnerControl(nullptr);
            pNext->ClosePopup();
            vecPending.insert(vecPending.end(), pNext->GetControls().begin(), pNext->GetControls().end());
            vecPending.insert(vecPending.end(), pNext->GetAreas().begin(), pNext->GetAreas().end());
        }
        // The base removal is called directly so the grid's own override, which would search and
        // unlink again, is not reentered.
        CControlBase::RemoveControl(pControl);
    }
}

BOOL CDuiGridCtrl::RemoveControl(CControlBase* pControl)
{
    if (pControl == m_pVScrollBar || pControl == m_pHScrollBar)
        return FALSE;
    // Only the grid's own children are removed.
    if (std::find(m_vecControl.begin(), m_vecControl.end(), pControl) == m_vecControl.end())
        return FALSE;
    // The control is unlinked from every cell before deletion, so no cell keeps a pointer to it.
    m_model.UnlinkControl(pControl);
    DeleteControls({pControl});
    return TRUE;
}

BOOL CDuiGridCtrl::RemoveControlByName(UINT uID, const CString& strName)
{
    for (CControlBase* pControl : m_vecControl)
    {
        // The first match is removed and its result returned; later matches stay.
        if (pControl != m_pVScrollBar && pControl != m_pHScrollBar && pControl->MatchesIdOrName(uID, strName))
            return RemoveControl(pControl);
    }
    return FALSE;
}

BOOL CDuiGridCtrl::DeleteRow(int nRow)
{
    if (!m_model.IsRow(nRow))
        return FALSE;
    std::vector<CControlBase*> vecOrphans;
    // The model hands back the controls that belonged only to the deleted row.
    m_model.DeleteRow(nRow, vecOrphans);
    CGridModel::ShiftForDelete(m_nHoverRow, nRow);
    CGridModel::ShiftForDelete(m_nDownRow, nRow);
    // A tip on the deleted row is taken down; a tip on a later row moves up one.
    if (m_nTipRow == nRow)
        ClearItemTip();
    else
        CGridModel::ShiftForDelete(m_nTipRow, nRow);
    // Controls are deleted only after the model and remembered rows no longer refer to the row.
    DeleteControls(vecOrphans);
    // Rows before the deleted one keep their positions, so layout starts at its index.
    LayoutRows(nRow);
    Repaint();
    return TRUE;
}

void CDuiGridCtrl::ClearRows()
{
    std::vector<CControlBase*> vecOrphans;
    m_model.ClearRows(vecOrphans);
    m_nHoverRow = -1;
    m_nDownRow = -1;
    ClearItemTip();
    DeleteControls(vecOrphans);
    // With no rows left the bar is reset directly instead of through LayoutRows.
    m_pVScrollBar->DoSetVisible(FALSE);
    m_pVScrollBar->SetScrollMaxRange(0);
    m_pVScrollBar->SetScrollCurrentPos(0);
    Repaint();
}

BOOL CDuiGridCtrl::RemoveItemControl(CControlBase* pControl)
{
    if (!pControl || !RemoveControl(pControl))
        return FALSE;
    Repaint();
    return TRUE;
}

BOOL CDuiGridCtrl::RemoveItemControlByName(const CString& strName, UINT uID)
{
    if (!RemoveControlByName(uID, strName))
        return FALSE;
    Repaint();
    return TRUE;
}

BOOL CDuiGridCtrl::EnsureRowVisible(int nRow)
{
    if (!m_model.IsRow(nRow))
        return FALSE;
    // The view range is the one of the last paint.
    if (nRow >= m_nFirstViewRow && nRow <= m_nLastViewRow)
        return TRUE;
    long long rh = m_model.GetRowHeight();
    long long nPos;
    if (nRow < m_nFirstViewRow)
    {
        // Scrolls the row to the top: row 3 at height 20 gives 60.
        nPos = nRow * rh;
    }
    else
    {
        // Scrolls the row near the bottom: height 230, header 30 and rows of 20 give 10 visible
        // rows, so row 15 gives (15 + 2 - 10) * 20 = 140.
        long long nVisible = (static_cast<long long>(m_rc.Height()) - m_nHeaderHeight) / rh;
        nPos = std::max<long long>(0, nRow + 2 - nVisible) * rh;
    }
    // The position never exceeds the bar's range, and a negative range gives 0.
    nPos = std::min<long long>(nPos, m_pVScrollBar->GetScrollMaxRange());
    m_pVScrollBar->SetScrollCurrentPos(static_cast<int>(std::max<long long>(nPos, 0)));
    Repaint();
    return TRUE;
}
