// List control: attributes, XML rows, layout, operations and the mouse. The painting is in
// DuiListCtrlDraw.cpp.
#include "framework/controls/DuiListCtrl.h"

#include <algorithm>
#include <climits>
#include <cwchar>

#include "framework/DuiActionServices.h"
#include "framework/DuiFontInfo.h"
#include "framework/DuiSystem.h"
#include "framework/ValueGrammar.h"
#include "framework/controls/Area.h"
#include "framework/controls/ControlTextDrawing.h"
#include "framework/controls/DuiScrollHorizontal.h"
#include "framework/controls/DuiScrollVertical.h"

namespace {

// Image and font attributes report 1 while bLoading is set and 0 otherwise.
HRESULT LoadingResult(BOOL bLoading)
{
    return bLoading ? 1 : 0;
}

// Copies the attribute text and expands its string references; used for row titles and contents.
CString Expanded(const wchar_t* pszValue)
{
    CString strText = pszValue;
    CDuiObject::ExpandStringRefs(strText);
    return strText;
}

// Same edge rule as CRect::PtInRect (left and top inclusive, right and bottom exclusive), but the
// rectangle is shifted in long long so a large scroll offset cannot overflow.
bool PtInMoved(const CRect& rc, long long dx, long long dy, const CPoint& point)
{
    return point.x >= rc.left + dx && point.x < rc.right + dx && point.y >= rc.top + dy && point.y < rc.bottom + dy;
}

}  // namespace

CDuiListCtrl::CDuiListCtrl(HWND hWnd, CDuiObject* pParent)
    : CDuiPanel(hWnd, pParent),
      m_strTitleFont(DuiSystem::Instance()->ChooseDefaultFont(CString()))
{
    m_bDblClk = TRUE;
    // The area control sits in m_vecControl; SetRectOnly keeps it over the list's rectangle minus
    // the scroll bar.
    m_pArea = new CArea(hWnd, this, 3, 0, 0, 0, 0, 100, 100, RGB(0xFF, 0xFF, 0xFF), TRUE);
    m_vecControl.push_back(m_pArea);
}

CDuiListCtrl::~CDuiListCtrl() = default;

BOOL CDuiListCtrl::IsClass(LPCWSTR lpszName) const
{
    // Answers for the panel tag too, as well as for its own.
    return (lpszName && (wcscmp(lpszName, kClassTag) == 0 || wcscmp(lpszName, CDuiPanel::kClassTag) == 0)) ? TRUE
                                                                                                           : FALSE;
}

// ---- attributes ------------------------------------------------------------------------------------------

Gdiplus::ARGB* CDuiListCtrl::FindColor(const CString& strName, Gdiplus::ARGB* pDefault)
{
    // Each entry ties an attribute name to the colour member it sets and to a default colour.
    static const GridColorAttribute<CDuiListCtrl> kColors[] = {
        {L"crtext", &CDuiListCtrl::m_clrText, 0xE1404040},
        {L"crhover", &CDuiListCtrl::m_clrTextHover, 0xFF800000},
        {L"crpush", &CDuiListCtrl::m_clrTextDown, 0xFF0070EB},
        {L"crtitle", &CDuiListCtrl::m_clrTitle, 0xFF202020},
        {L"crsep", &CDuiListCtrl::m_clrSeparator, 0},
        {L"crrowhover", &CDuiListCtrl::m_clrRowHover, 0x00808080},
    };
    return CGridModel::FindColorAttribute(*this, kColors, strName, pDefault);
}

Gdiplus::ARGB CDuiListCtrl::GetColor(const CString& strAttribute) const
{
    // The const_cast lets this const getter reuse the lookup, which is only read through here; an
    // unknown name gives 0.
    const Gdiplus::ARGB* pColor = const_cast<CDuiListCtrl*>(this)->FindColor(strAttribute, nullptr);
    return pColor ? *pColor : 0;
}

HRESULT CDuiListCtrl::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The panel's attributes take precedence; only names it rejects with E_FAIL reach the code
    // below.
    HRESULT hr = CDuiPanel::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;

    if (strName == L"img-sep")
        return CGridModel::LoadAttributeImage(strValue, 1, GetImageEcm(), m_imgSep) ? LoadingResult(bLoading) : E_FAIL;
    if (strName == L"img-check")
        return CGridModel::LoadAttributeImage(strValue, 6, GetImageEcm(), m_imgCheck) ? LoadingResult(bLoading)
                                                                                      : E_FAIL;
    if (strName == L"font-title")
        return LookupFontValue(strValue, m_strTitleFont, m_nTitleFontSize, m_nTitleFontStyle) ? LoadingResult(bLoading)
                                                                                              : E_FAIL;
    Gdiplus::ARGB clrDefault = 0;
    // Covers every name in the colour table; an unparsable value falls back to that entry's
    // default.
    if (Gdiplus::ARGB* pColor = FindColor(strName, &clrDefault))
    {
        *pColor = CGridModel::ParseColorValue(strValue, clrDefault);
        return 1;
    }
    if (strName == L"row-height")
    {
        // The rows are laid out and drawn by dividing by the row height, and their tops must stay
        // inside int32.
        int nRowHeight = ParseDecimalInt(strValue);
        // A height at which the current rows would not fit is refused, and the old height stays.
        if (!CGridModel::RowsFit(GetRowCount(), nRowHeight))
            return E_FAIL;
        m_nRowHeight = nRowHeight;
        // Every row is laid out again at the new height, and their hit rectangles are cleared.
        LayoutRows(0, FALSE);
        return 1;
    }
    if (strName == L"bk-transparent")
    {
        // Stored as an integer; no code in this file reads it.
        m_nBkTransparent = ParseDecimalInt(strValue);
        return 1;
    }
    // Integers as read: "true" is no number and switches nothing on.
    if (strName == L"wrap")
    {
        // Stored as an integer; no code in this file reads it.
        m_nWrap = ParseDecimalInt(strValue);
        return 1;
    }
    if (strName == L"down-row")
    {
        // Non-zero makes a pressed row become the down row in OnLButtonDown.
        m_nDownRowFlag = ParseDecimalInt(strValue);
        return 1;
    }
    if (strName == L"row-tip")
    {
        // Non-zero makes OnMouseMove show tips for rows whose text is cut.
        m_nRowTip = ParseDecimalInt(strValue);
        return 1;
    }
    return E_FAIL;
}

// ---- XML rows ----------------------------------------------------------------------------------------------

BOOL CDuiListCtrl::LoadXmlNode(pugi::xml_node xmlNode)
{
    // The panel loads the node's attributes and children first.
    if (!CDuiPanel::LoadXmlNode(xmlNode))
        return FALSE;
    // The list scrolls its rows itself; children must not switch the panel's scrolling on.
    m_nVirtualHeight = 0;
    m_nVirtualWidth = 0;
    // Each "row" child is appended in document order.
    for (pugi::xml_node xmlRow = xmlNode.child(L"row"); xmlRow; xmlRow = xmlRow.next_sibling(L"row"))
    {
        int nImageIndex = -1, nRightIndex = -1;
        CString strImage, strRightImage;
        // Fills either an index into the list's shared image or a file name for the row's own
        // image.
        CGridModel::ParseImageValue(xmlRow.attribute(L"image").value(), nImageIndex, strImage);
        CGridModel::ParseImageValue(xmlRow.attribute(L"right-img").value(), nRightIndex, strRightImage);
        pugi::xml_attribute attrCheck = xmlRow.attribute(L"check");
        pugi::xml_attribute attrColor = xmlRow.attribute(L"crtext");
        // The id, time and links are taken as written, while title and content are expanded. A
        // missing "crtext" passes 0, which InsertRow treats as no colour. A missing "check" passes
        // -1, a row without a box.
        InsertRow(-1, xmlRow.attribute(L"id").value(), Expanded(xmlRow.attribute(L"title").value()),
                  Expanded(xmlRow.attribute(L"content").value()), xmlRow.attribute(L"time").value(), nImageIndex,
                  attrColor.empty() ? 0 : ParseColor(attrColor.value(), 0), strImage, nRightIndex, strRightImage,
                  xmlRow.attribute(L"link1").value(), xmlRow.attribute(L"linkaction1").value(),
                  xmlRow.attribute(L"link2").value(), xmlRow.attribute(L"linkaction2").value(),
                  attrCheck.empty() ? -1 : ParseDecimalInt(attrCheck.value()));
    }
    // A final pass over all rows updates the scroll bar.
    LayoutRows(0, FALSE);
    return TRUE;
}

// ---- layout -------------------------------------------------------------------------------------------------

void CDuiListCtrl::UpdateVerticalBar()
{
    // Computed in long long: for example, 1000 rows of 30 give 30000, and the range is capped at
    // INT_MAX.
    long long nExtent = static_cast<long long>(m_vecRows.size()) * m_nRowHeight;
    int nRange = static_cast<int>(std::min<long long>(nExtent, INT_MAX));
    // The bar shows only while the rows are taller than the control.
    m_pVScrollBar->DoSetVisible(m_rc.Height() < nExtent);
    if (m_pVScrollBar->GetScrollMaxRange() != nRange)
        m_pVScrollBar->SetScrollMaxRange(nRange);
    // Rows deleted while scrolled to the end leave the position past the new range.
    int nPos = m_pVScrollBar->GetScrollCurrentPos();
    if (nPos < 0 || nPos > nRange)
        m_pVScrollBar->SetScrollCurrentPos(std::max(0, std::min(nPos, nRange)));
}

void CDuiListCtrl::LayoutRows(int nFrom, BOOL bKeepHitRects)
{
    // Rows are kept in content coordinates starting at 0; the hit tests add m_rc.left and m_rc.top
    // - m_nVOffset.
    int nWidth = VisibleWidth();
    // Rows before nFrom keep their rectangles, since a row's top depends only on its own index.
    for (int i = std::max(nFrom, 0); i < GetRowCount(); ++i)
    {
        ListRowRecord& row = m_vecRows[i];
        int nTop = i * m_nRowHeight;  // fits: rows are refused beyond INT_MAX
        row.rc = CRect(0, nTop, nWidth, nTop + m_nRowHeight);
        if (!bKeepHitRects)
        {
            // Cleared rectangles make HitRowCheck and HitLink find nothing on that row until the
            // rectangles are set again.
            row.rcCheck.SetRectEmpty();
            row.rcLink1.SetRectEmpty();
            row.rcLink2.SetRectEmpty();
        }
    }
    UpdateVerticalBar();
}

void CDuiListCtrl::SetRectOnly(const CRect& rc)
{
    m_rc = rc;
    // The scroll bar takes the rightmost m_nScrollWidth pixels and the area the rest. A resize
    // keeps the hit rectangles.
    m_pVScrollBar->SetRect(CRect(rc.right - m_nScrollWidth, rc.top, rc.right, rc.bottom));
    m_pArea->SetRect(CRect(rc.left, rc.top, rc.right - m_nScrollWidth, rc.bottom));
    LayoutRows(0, TRUE);
}

// ---- rows -------------------------------------------------------------------------------------------------------

void CDuiListCtrl::TakeImage(const CString& strFile, int nImageIndex, std::shared_ptr<Gdiplus::Image>& image,
                             CSize& size)
{
    // Row images are resolved against the list's shared image and its cell size.
    CGridModel::TakeImage(strFile, nImageIndex, GetImageEcm(), m_pImage.get(), m_sizeImage, image, size);
}

int CDuiListCtrl::InsertRow(int nRow, const CString& strId, const CString& strTitle, const CString& strContent,
                            const CString& strTime, int nImageIndex, Gdiplus::ARGB clrText, const CString& strImage,
                            int nRightImageIndex, const CString& strRightImage, const CString& strLink1,
                            const CString& strLinkAction1, const CString& strLink2, const CString& strLinkAction2,
                            int nCheck)
{
    // When one more row would not fit at the current height, nothing changes and -1 is returned.
    if (!CGridModel::RowsFit(static_cast<long long>(m_vecRows.size()) + 1, m_nRowHeight))
        return -1;
    ListRowRecord row;
    row.id = strId;
    row.title = strTitle;
    row.content = strContent;
    row.time = strTime;
    row.check = nCheck;
    row.imageIndex = nImageIndex;
    row.rightImageIndex = nRightImageIndex;
    row.link1 = strLink1;
    row.linkAction1 = strLinkAction1;
    row.link2 = strLink2;
    row.linkAction2 = strLinkAction2;
    // A colour of 0 means the row uses the list's text colour.
    row.hasTextColor = clrText != 0;
    if (row.hasTextColor)
        row.clrText = clrText;
    // -1 means no link of the row is hot.
    row.hotLink = -1;
    if (!strContent.IsEmpty())
        m_bSingleLine = FALSE;
    TakeImage(strImage, nImageIndex, row.image, row.sizeImage);
    TakeImage(strRightImage, nRightImageIndex, row.rightImage, row.sizeRightImage);

    int nCount = GetRowCount();
    int nIndex;
    // A valid index inserts before that row; -1 or any out-of-range index appends. For example,
    // with 5 rows, 2 gives index 2 and 9 gives index 5.
    if (nRow >= 0 && nRow < nCount)
    {
        m_vecRows.insert(m_vecRows.begin() + nRow, std::move(row));
        nIndex = nRow;
        // The rows from here on moved down one: the remembered ones follow them.
        CGridModel::ShiftForInsert(m_nHoverRow, nIndex);
        CGridModel::ShiftForInsert(m_nDownRow, nIndex);
        CGridModel::ShiftForInsert(m_nTipRow, nIndex);
    }
    else
    {
        m_vecRows.push_back(std::move(row));
        nIndex = nCount;
    }
    // Only rows from the new one down are laid out again, and their hit rectangles are cleared.
    LayoutRows(nIndex, FALSE);
    Repaint();
    return nIndex;
}

int CDuiListCtrl::InsertRow(int nRow, const CString& strTitle, int nCheck, Gdiplus::ARGB clrText, int nImageIndex,
                            const CString& strLink1, const CString& strLinkAction1, const CString& strLink2,
                            const CString& strLinkAction2)
{
    // The short form has no id, content, time or image files, and no right image.
    return InsertRow(nRow, CString(), strTitle, CString(), CString(), nImageIndex, clrText, CString(), -1, CString(),
                     strLink1, strLinkAction1, strLink2, strLinkAction2, nCheck);
}

ListRowRecord* CDuiListCtrl::GetRow(int nRow)
{
    return (nRow >= 0 && nRow < GetRowCount()) ? &m_vecRows[nRow] : nullptr;
}

void CDuiListCtrl::SetRowCheck(int nRow, int nCheck)
{
    if (ListRowRecord* pRow = GetRow(nRow))
        pRow->check = nCheck;
}

int CDuiListCtrl::GetRowCheck(int nRow) const
{
    // An out-of-range row reads as -1, the same as a row without a box.
    return (nRow >= 0 && nRow < GetRowCount()) ? m_vecRows[nRow].check : -1;
}

void CDuiListCtrl::SetRowTextColor(int nRow, Gdiplus::ARGB clrText)
{
    if (ListRowRecord* pRow = GetRow(nRow))
    {
        // Unlike InsertRow, a colour of 0 is set here as an explicit colour.
        pRow->hasTextColor = TRUE;
        pRow->clrText = clrText;
    }
}

BOOL CDuiListCtrl::DeleteRow(int nRow)
{
    if (!GetRow(nRow))
        return FALSE;
    m_vecRows.erase(m_vecRows.begin() + nRow);
    CGridModel::ShiftForDelete(m_nHoverRow, nRow);
    CGridModel::ShiftForDelete(m_nDownRow, nRow);
    // A tip showing for the deleted row is taken down; a tip on a later row has its index shifted
    // instead.
    if (m_nTipRow == nRow)
        ClearRowTip();
    else
        CGridModel::ShiftForDelete(m_nTipRow, nRow);
    // Rows after the gap move up, and the scroll range shrinks.
    LayoutRows(nRow, FALSE);
    Repaint();
    return TRUE;
}

void CDuiListCtrl::ClearRows()
{
    m_vecRows.clear();
    m_nHoverRow = -1;
    m_nDownRow = -1;
    ClearRowTip();
    // The scroll bar is reset directly, since there are no rows to lay out.
    m_pVScrollBar->DoSetVisible(FALSE);
    m_pVScrollBar->SetScrollMaxRange(0);
    m_pVScrollBar->SetScrollCurrentPos(0);
    Repaint();
}

BOOL CDuiListCtrl::EnsureRowVisible(int nRow)
{
    if (!GetRow(nRow))
        return FALSE;
    // Rows already inside the range from m_nFirstViewRow to m_nLastViewRow do not scroll.
    if (nRow >= m_nFirstViewRow && nRow <= m_nLastViewRow)
        return TRUE;
    long long rh = m_nRowHeight;
    long long nPos;
    // A row above the view is scrolled to the top. A row below it is placed near the bottom: with
    // a height of 30 and 300 visible pixels, row 20 gives (22 - 10) * 30 = 360.
    if (nRow < m_nFirstViewRow)
        nPos = nRow * rh;
    else
        nPos = std::max<long long>(0, nRow + 2 - m_rc.Height() / rh) * rh;
    // The position stays within the scroll bar's range and is never negative.
    nPos = std::min<long long>(nPos, m_pVScrollBar->GetScrollMaxRange());
    m_pVScrollBar->SetScrollCurrentPos(static_cast<int>(std::max<long long>(nPos, 0)));
    Repaint();
    return TRUE;
}

// ---- hit tests ------------------------------------------------------------------------------------------------

BOOL CDuiListCtrl::HitRow(CPoint point, int nRow) const
{
    if (nRow < 0 || nRow >= GetRowCount())
        return FALSE;
    // The row is shifted to window coordinates, with the scroll offset taken off its top.
    return PtInMoved(m_vecRows[nRow].rc, m_rc.left, static_cast<long long>(m_rc.top) - m_nVOffset, point);
}

BOOL CDuiListCtrl::HitRowCheck(CPoint point, int nRow) const
{
    // A row with an empty check rectangle never hits.
    if (nRow < 0 || nRow >= GetRowCount() || m_vecRows[nRow].rcCheck.IsRectEmpty())
        return FALSE;
    return PtInMoved(m_vecRows[nRow].rcCheck, m_rc.left, static_cast<long long>(m_rc.top) - m_nVOffset, point);
}

int CDuiListCtrl::HitLink(CPoint point, int nRow) const
{
    if (nRow < 0 || nRow >= GetRowCount())
        return -1;
    const ListRowRecord& row = m_vecRows[nRow];
    long long dy = static_cast<long long>(m_rc.top) - m_nVOffset;
    // Link 1 is tested before link 2. The results 0 and 1 are the lParam values that RunAction
    // maps to the link actions.
    if (!row.rcLink1.IsRectEmpty() && PtInMoved(row.rcLink1, m_rc.left, dy, point))
        return 0;
    if (!row.rcLink2.IsRectEmpty() && PtInMoved(row.rcLink2, m_rc.left, dy, point))
        return 1;
    return -1;
}

int CDuiListCtrl::RowAt(CPoint point) const
{
    // For example, with a top of 100, an offset of 60 and point.y = 250, y is 210, which at a row
    // height of 30 is row 7.
    long long y = static_cast<long long>(point.y) - (static_cast<long long>(m_rc.top) - m_nVOffset);
    if (y < 0 || m_vecRows.empty())
        return -1;
    long long nRow = y / m_nRowHeight;
    if (nRow >= GetRowCount())
        return -1;
    // HitRow then also checks the horizontal position.
    return HitRow(point, static_cast<int>(nRow)) ? static_cast<int>(nRow) : -1;
}

// ---- tool tips ------------------------------------------------------------------------------------------------

void CDuiListCtrl::FollowTip(int nRow)
{
    // Callers pass a row that has already passed HitRow. A cut title takes precedence over cut
    // content.
    const ListRowRecord& row = m_vecRows[nRow];
    if (row.titleCut)
        ShowRowTip(nRow, row.title);
    else if (row.contentCut)
        ShowRowTip(nRow, row.content);
    else
        ClearRowTip();
}

void CDuiListCtrl::ShowRowTip(int nRow, const CString& strTip)
{
    // The same row at the same scroll offset is not shown again on every move; after a scroll the
    // tip is put up at the row's new place.
    if (nRow < 0 || nRow >= GetRowCount() || (nRow == m_nTipRow && m_nVOffset == m_nTipVOffset))
        return;
    const ListRowRecord& row = m_vecRows[nRow];
    // Rows whose title and content both fit show no tip.
    if (!row.titleCut && !row.contentCut)
        return;
    CRect rc = row.rc;
    // The tip's rectangle is the row in window coordinates.
    rc.OffsetRect(m_rc.left, m_rc.top - m_nVOffset);
    ShowTooltip(this, strTip, rc, TRUE, 0);
    m_nTipRow = nRow;
    m_nTipVOffset = m_nVOffset;
}

void CDuiListCtrl::ClearRowTip()
{
    // Only a tip this list put up is taken down.
    if (m_nTipRow != -1)
        ClearTooltip();
    m_nTipRow = -1;
    m_nTipVOffset = 0;
}

// ---- mouse --------------------------------------------------------------------------------------------------------

BOOL CDuiListCtrl::OnMouseMove(UINT, CPoint point)
{
    // With no rows, the hover row is left as it is.
    if (m_vecRows.empty())
        return FALSE;
    const int nOldHover = m_nHoverRow;
    BOOL bLinkChanged = FALSE;
    if (!m_rc.PtInRect(point))
    {
        // Leaving the control drops the hover, and the list repaints below if that changed it.
        m_nHoverRow = -1;
    }
    else if (HitRow(point, m_nHoverRow))
    {
        // The pointer is still on the hovered row: only the tip and the hot link are updated.
        // FALSE comes back even when a repaint was needed.
        if (m_nRowTip)
            FollowTip(m_nHoverRow);
        ListRowRecord& row = m_vecRows[m_nHoverRow];
        int nLink = HitLink(point, m_nHoverRow);
        if (nLink != row.hotLink)
        {
            row.hotLink = nLink;
            Repaint();
        }
        return FALSE;
    }
    else
    {
        m_nHoverRow = -1;
        // The down row loses its hover state while it is pressed, but its tip and links still
        // follow the pointer.
        if (HitRow(point, m_nDownRow))
        {
            if (m_nRowTip)
                FollowTip(m_nDownRow);
            ListRowRecord& row = m_vecRows[m_nDownRow];
            int nLink = HitLink(point, m_nDownRow);
            bLinkChanged = nLink != row.hotLink;
            row.hotLink = nLink;
        }
        else
        {
            // Otherwise the row under the pointer becomes the new hover row.
            int nRow = RowAt(point);
            if (nRow >= 0)
            {
                m_nHoverRow = nRow;
                int nLink = HitLink(point, nRow);
                bLinkChanged = nLink != m_vecRows[nRow].hotLink;
                m_vecRows[nRow].hotLink = nLink;
            }
        }
    }
    if (m_nHoverRow != nOldHover || bLinkChanged)
    {
        Repaint();
        return TRUE;
    }
    return FALSE;
}

BOOL CDuiListCtrl::OnLButtonDown(UINT, CPoint point)
{
    if (m_vecRows.empty())
        return FALSE;
    // The host window gets the focus even when the press hits no row.
    FocusHostWindow();
    if (m_nHoverRow >= 0 && m_nHoverRow < GetRowCount())
    {
        // Presses on a check box are left to OnLButtonUp.
        if (!HitRow(point, m_nHoverRow) || HitRowCheck(point, m_nHoverRow))
            return FALSE;
        int nRow = m_nHoverRow;
        int nLink = HitLink(point, nRow);
        m_vecRows[nRow].hotLink = nLink;
        // Pressing the current down row again sends nothing.
        if (m_nDownRow == nRow)
            return FALSE;
        if (m_nDownRowFlag)
        {
            // With "down-row" set, the pressed row becomes the down row and stops being the hover
            // row.
            m_nDownRow = nRow;
            m_nHoverRow = -1;
        }
        // The handler may delete rows: nothing of the row is touched after the message.
        SendToParent(MSG_BUTTON_DOWN, static_cast<WPARAM>(nRow), nLink);
        Repaint();
        return TRUE;
    }
    // A press on the down row, which is not the hover row, sends the message again without
    // repainting.
    if (HitRow(point, m_nDownRow) && !HitRowCheck(point, m_nDownRow))
    {
        int nRow = m_nDownRow;
        int nLink = HitLink(point, nRow);
        m_vecRows[nRow].hotLink = nLink;
        SendToParent(MSG_BUTTON_DOWN, static_cast<WPARAM>(nRow), nLink);
        return TRUE;
    }
    return FALSE;
}

BOOL CDuiListCtrl::OnLButtonUp(UINT, CPoint point)
{
    if (m_vecRows.empty())
        return FALSE;
    // The hover row is preferred over the down row.
    int nRow = GetRow(m_nHoverRow) ? m_nHoverRow : (GetRow(m_nDownRow) ? m_nDownRow : -1);
    // Only a release on that row's check box toggles.
    if (nRow < 0 || !HitRow(point, nRow) || !HitRowCheck(point, nRow))
        return FALSE;
    ListRowRecord& row = m_vecRows[nRow];
    // A row without a box never toggles, whatever rectangle an older paint left.
    if (row.check == -1)
        return FALSE;
    // 1 becomes 0, and any other value becomes 1: for example, 2 gives 1. The message carries the
    // new state.
    int nCheck = row.check == 1 ? 0 : 1;
    row.check = nCheck;
    SendToParent(MSG_CHECK_TOGGLED, static_cast<WPARAM>(nRow), nCheck);
    Repaint();
    return TRUE;
}

BOOL CDuiListCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    if (m_vecRows.empty() || !m_rc.PtInRect(point))
        return FALSE;
    int nRow = RowAt(point);
    if (nRow < 0)
        return FALSE;
    // A lParam of -1 marks a double click, not a link.
    SendToParent(MSG_BUTTON_DBLCLK, static_cast<WPARAM>(nRow), -1);
    return TRUE;
}

BOOL CDuiListCtrl::OnScroll(BOOL, UINT nFlags, CPoint)
{
    // When all rows fit, the wheel is left to others.
    if (static_cast<long long>(m_rc.Height()) >= static_cast<long long>(m_vecRows.size()) * m_nRowHeight)
        return FALSE;
    // An nFlags of 1 scrolls one step one way and any other value one step the other way. The list
    // repaints only when the bar moved.
    if (m_pVScrollBar->ScrollRows(nFlags == 1 ? 1 : -1))
        Repaint();
    return TRUE;
}

LRESULT CDuiListCtrl::RunAction(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == MSG_SCROLL_CHANGE && uID == m_pVScrollBar->GetID())
    {
        // Scroll position changes from the list's own bar repaint the rows at the new offset.
        Repaint();
    }
    else if (uID == GetID() && uMsg == MSG_BUTTON_DOWN && (lParam == 0 || lParam == 1) && wParam <= INT_MAX)
    {
        // The row may be gone by the time the message comes back.
        const ListRowRecord* pRow = GetRow(static_cast<int>(wParam));
        IDuiActionServices* pServices = GetDuiActionServices();
        if (pRow && pServices)
        {
            // lParam 0 selects the first link's action and 1 the second; an empty action queues
            // nothing.
            const CString& strAction = lParam == 0 ? pRow->linkAction1 : pRow->linkAction2;
            if (!strAction.IsEmpty())
                pServices->QueueActionTask(GetID(), MSG_BUTTON_UP, wParam, lParam, GetName(), strAction, m_pParent);
        }
    }
    // Every message then also goes to the panel.
    return CDuiPanel::RunAction(uID, uMsg, wParam, lParam);
}
