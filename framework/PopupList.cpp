/*
 * A popup window that shows a list of rows, each with a name, an optional description, a value, an
 * optional image and text colours, and tells its owner which row was chosen or deleted. Rows come
 * from XML <item> nodes or from AddItem. LayoutRows stacks them in content coordinates. When no
 * row has a description, every row has one height; otherwise row heights follow the current row.
 * LayoutRows also places the delete button on the current row, sizes the window and shows the
 * vertical scroll bar when a fixed height is smaller than the content. DrawContent paints text and
 * the hover fill, and DrawTopLayer paints row images, head frames and the delete button. Both map
 * content to the client area through GetScrollOffset. The mouse and key hooks move m_nCurItem and
 * report through NotifyChoice, with the row index as lParam.
 */
#include "framework/PopupList.h"

#include <algorithm>

#include "pugixml.hpp"

#include "framework/DrawingRoutines.h"
#include "framework/DuiSystem.h"
#include "framework/ImageLoaders.h"
#include "framework/ValueGrammar.h"
#include "framework/controls/DuiComboBox.h"
#include "framework/controls/DuiScrollVertical.h"

namespace {

// Colours for an XML item that lacks crtext or crdesc; they are also passed to ParseColor as its
// fallback.
const Gdiplus::ARGB kXmlTextDefault = 0xFF001423;
const Gdiplus::ARGB kXmlDescDefault = 0xFFFFFFFF;
// In a list where some row has a description, the current row is 44 high and the rows directly
// above and below it are 33; every other row keeps kRowHeight.
const int kCurrentTwoLineHeight = 44;
const int kNeighbourTwoLineHeight = 33;
// Gap between the delete button's right edge and the list's right edge.
const int kDeleteRightMargin = 9;
// Border width passed to the nine-grid drawing of the head frame around each row image.
const int kHeadBorder = 5;

Gdiplus::RectF RectFrom(int nLeft, int nTop, int nWidth, int nHeight)
{
    return Gdiplus::RectF(static_cast<Gdiplus::REAL>(nLeft), static_cast<Gdiplus::REAL>(nTop),
                          static_cast<Gdiplus::REAL>(nWidth), static_cast<Gdiplus::REAL>(nHeight));
}

// A missing attribute reads as an empty string, which is then expanded like any other value.
CString ExpandedAttribute(const pugi::xml_node& node, const wchar_t* pszName)
{
    CString strValue = node.attribute(pszName).value();
    CDuiObject::ExpandStringRefs(strValue);
    return strValue;
}

}  // namespace

// The default font is taken only when the system object exists; otherwise m_strFont keeps its
// initial value.
CPopupList::CPopupList()
{
    if (DuiSystem::HasInstance())
        m_strFont = DuiSystem::Instance()->ChooseDefaultFont(CString());
    // A body control, so that the popup routes the mouse, the wheel and drawing to it.
    m_pScroll = new CDuiScrollVertical(nullptr, this, 1, CRect(-8, 0, 0, 0), TRUE);
    // m_pScroll is used without a null check everywhere else, so it must be created here before
    // any layout runs.
    m_vecControl.push_back(m_pScroll);
    m_pScroll->DoSetVisible(FALSE);
}

CPopupList::~CPopupList()
{
    // The combo box forgets the list only while this list is the one it holds open: a list that was
    // closed earlier may go after the combo box opened the next one.
    if (auto* pCombo = dynamic_cast<CDuiComboBox*>(GetOwnerControl()))
    {
        if (pCombo->GetOpenList() == static_cast<IComboDropList*>(this))
            pCombo->ForgetPopupList();
    }
}

// ================================================================================================
// Attributes and loading
// ================================================================================================

HRESULT CPopupList::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The list's own size comes first: the popup base would take "width" and "height" for itself.
    if (strName == L"width")
    {
        // The list keeps its own copy, and the popup base still receives the value.
        m_nListWidth = ParseDecimalInt(strValue);
        CDlgPopup::SetAttribute(strName, strValue, bLoading);
        return 1;
    }
    if (strName == L"height")
    {
        // Negative heights clamp to 0, and 0 means no fixed height: ClientHeight then follows the
        // content.
        m_nListHeight = std::max(0, ParseDecimalInt(strValue));
        CDlgPopup::SetAttribute(strName, strValue, bLoading);
        return 1;
    }
    // Every other name goes to the popup base first; the list's own names are tried only when the
    // base answers E_FAIL.
    HRESULT hr = CDlgPopup::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    if (strName == L"img-scroll")
    {
        SetScrollImage(strValue);
        // The result is 1 while loading and 0 afterwards.
        return bLoading ? 1 : 0;
    }
    if (strName == L"scroll-width")
    {
        m_nScrollWidth = ParseDecimalInt(strValue);
        return 1;
    }
    return E_FAIL;
}

BOOL CPopupList::LoadXmlNode(pugi::xml_node xmlNode)
{
    if (!CDlgPopup::LoadXmlNode(xmlNode))
        return FALSE;
    // Each <item> child becomes one row, in document order, through AddItem, so counting and
    // layout match rows added from code.
    for (pugi::xml_node xmlItem = xmlNode.child(L"item"); xmlItem; xmlItem = xmlItem.next_sibling(L"item"))
    {
        Gdiplus::ARGB clrText = kXmlTextDefault;
        Gdiplus::ARGB clrDesc = kXmlDescDefault;
        if (pugi::xml_attribute attr = xmlItem.attribute(L"crtext"))
            clrText = ParseColor(attr.value(), kXmlTextDefault);
        if (pugi::xml_attribute attr = xmlItem.attribute(L"crdesc"))
            clrDesc = ParseColor(attr.value(), kXmlDescDefault);
        CString strImage = xmlItem.attribute(L"image").value();
        if (strImage.Left(5) == L"skin:" && DuiSystem::HasInstance())
            strImage = DuiSystem::Instance()->ResolveSkin(strImage);
        int nImageIndex = 0;
        CString strImageFile;
        // A value containing a dot is a file name, and any other non-empty value is read as a
        // decimal resource index. For example, "a.png" gives a file with index 0, "3" gives index
        // 3 with no file, and an empty value gives neither, so the row has no image.
        if (strImage.Find(L'.') >= 0)
            strImageFile = strImage;
        else if (!strImage.IsEmpty())
            nImageIndex = ParseDecimalInt(strImage);
        AddItem(ExpandedAttribute(xmlItem, L"name"), ExpandedAttribute(xmlItem, L"desc"),
                ExpandedAttribute(xmlItem, L"value"), nImageIndex, strImageFile, clrText, clrDesc);
    }
    return TRUE;
}

void CPopupList::OnInitPopup(const CRect&)
{
    // Rows loaded before the window existed size it now.
    if (!m_vecItem.empty())
        LayoutItems();
}

void CPopupList::SetListSize(int nWidth, int nHeight)
{
    // Both dimensions change at once, followed by a full relayout and a window resize if the list
    // is visible.
    m_nListWidth = nWidth;
    m_nListHeight = std::max(0, nHeight);
    LayoutItems();
}

// ================================================================================================
// Rows
// ================================================================================================

BOOL CPopupList::LoadImageValue(const CString& strImage, BOOL bUseECM, std::unique_ptr<Gdiplus::Image>& pImage)
{
    // Cleared first so that every FALSE return leaves pImage empty.
    pImage.reset();
    if (strImage.IsEmpty() || !DuiSystem::HasInstance())
        return FALSE;
    CString strValue = strImage;
    if (strValue.Left(5) == L"skin:")
    {
        strValue = DuiSystem::Instance()->ResolveSkin(strValue);
        // A skin reference that resolves to nothing fails before any load is tried.
        if (strValue.IsEmpty())
            return FALSE;
    }
    Gdiplus::Image* pLoaded = nullptr;
    // A dotted value loads as a file through the system; any other value is a decimal resource id,
    // tried as a PNG resource and then as a BMP resource.
    if (strValue.Find(L'.') >= 0)
    {
        if (!DuiSystem::Instance()->LoadImageFile(strValue, bUseECM, pLoaded))
            pLoaded = nullptr;
    }
    else
    {
        UINT nID = static_cast<UINT>(ParseDecimalInt(strValue));
        if (!LoadImageFromResource(nID, L"PNG", bUseECM, pLoaded) || !pLoaded)
        {
            // Discards whatever the PNG attempt left before the BMP attempt reuses the pointer.
            delete pLoaded;
            pLoaded = nullptr;
            if (!LoadImageFromResource(nID, L"BMP", bUseECM, pLoaded))
                pLoaded = nullptr;
        }
    }
    pImage.reset(pLoaded);
    return pImage != nullptr;
}

BOOL CPopupList::LoadRowImage(PopupListItem& item, BOOL bUseECM) const
{
    // A file name wins over a resource index. The index is tried only as a PNG resource, with no
    // BMP fallback as in LoadImageValue.
    Gdiplus::Image* pImage = nullptr;
    if (!item.strImageFile.IsEmpty() && DuiSystem::HasInstance() &&
        DuiSystem::Instance()->LoadImageFile(item.strImageFile, bUseECM, pImage) && pImage)
    {
        item.pImage.reset(pImage);
    }
    else if (item.nImageIndex != 0)
    {
        // Frees any object that a failed file load may have left before the pointer is reused.
        delete pImage;
        pImage = nullptr;
        if (LoadImageFromResource(static_cast<UINT>(item.nImageIndex), L"PNG", bUseECM, pImage) && pImage)
            item.pImage.reset(pImage);
        else
            delete pImage;
    }
    else
    {
        delete pImage;
    }
    // A row without an image is still added; DrawRows then uses the narrow text inset, and
    // DrawTopLayer skips the row.
    if (!item.pImage)
        return FALSE;
    item.sizeImage = CSize(static_cast<int>(item.pImage->GetWidth()), static_cast<int>(item.pImage->GetHeight()));
    return TRUE;
}

int CPopupList::AddItem(const CString& strName, const CString& strDesc, const CString& strValue, int nImageIndex,
                        const CString& strImageFile, Gdiplus::ARGB clrText, Gdiplus::ARGB clrDesc)
{
    PopupListItem item;
    item.nImageIndex = nImageIndex;
    item.strImageFile = strImageFile;
    item.strName = strName;
    item.strDesc = strDesc;
    item.strValue = strValue;
    item.clrText = clrText;
    item.clrDesc = clrDesc;
    // The image is loaded once, here, with the current m_nImageUseECM; changing that flag later
    // does not reload the rows.
    LoadRowImage(item, m_nImageUseECM);
    // m_nDescRows decides between single-line and two-line layout, so it must stay in step with
    // the rows: every add or delete of a described row adjusts it.
    if (!item.strDesc.IsEmpty())
        ++m_nDescRows;
    m_vecItem.push_back(std::move(item));
    // The first row added to an empty list becomes the current row.
    if (m_nCurItem < 0)
        m_nCurItem = 0;
    // Only the new row needs a position in a single-line list with an unchanged right edge;
    // otherwise LayoutRows restarts from row 0 on its own.
    LayoutRows(GetItemCount() - 1);
    // Returns the new count, not the new index: the first row added returns 1.
    return static_cast<int>(m_vecItem.size());
}

BOOL CPopupList::DeleteItem(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetItemCount())
        return FALSE;
    if (!m_vecItem[static_cast<size_t>(nIndex)].strDesc.IsEmpty())
        --m_nDescRows;
    m_vecItem.erase(m_vecItem.begin() + nIndex);
    // m_nCurItem keeps its number, so deleting a row above the current one makes the following row
    // current. Deleting the only row leaves -1.
    if (m_nCurItem >= GetItemCount())
        m_nCurItem = GetItemCount() - 1;
    // A full relayout is needed because every row below the deleted one moves up.
    LayoutItems();
    Repaint();
    return TRUE;
}

void CPopupList::SelectItemByValue(const CString& strValue)
{
    // The first row with an equal value becomes current; with no match the current row is left as
    // it is.
    for (int i = 0; i < GetItemCount(); ++i)
    {
        if (m_vecItem[static_cast<size_t>(i)].strValue == strValue)
        {
            SetCurrentItem(i);
            return;
        }
    }
}

void CPopupList::SetCurrentItem(int nIndex)
{
    // An out-of-range index is ignored. A valid one relayouts from the top, because in a two-line
    // list the heights follow the current row.
    if (nIndex < 0 || nIndex >= GetItemCount())
        return;
    m_nCurItem = nIndex;
    LayoutItems();
    Repaint();
}

BOOL CPopupList::GetItemName(int nIndex, CString& strName)
{
    // An out-of-range index returns FALSE and leaves the output untouched; the other getters
    // follow the same rule.
    if (nIndex < 0 || nIndex >= GetItemCount())
        return FALSE;
    strName = m_vecItem[static_cast<size_t>(nIndex)].strName;
    return TRUE;
}

BOOL CPopupList::GetItemDesc(int nIndex, CString& strDesc)
{
    if (nIndex < 0 || nIndex >= GetItemCount())
        return FALSE;
    strDesc = m_vecItem[static_cast<size_t>(nIndex)].strDesc;
    return TRUE;
}

BOOL CPopupList::GetItemValue(int nIndex, CString& strValue)
{
    if (nIndex < 0 || nIndex >= GetItemCount())
        return FALSE;
    strValue = m_vecItem[static_cast<size_t>(nIndex)].strValue;
    return TRUE;
}

BOOL CPopupList::GetItemImage(int nIndex, int& nImageIndex, CString& strImageFile)
{
    if (nIndex < 0 || nIndex >= GetItemCount())
        return FALSE;
    nImageIndex = m_vecItem[static_cast<size_t>(nIndex)].nImageIndex;
    strImageFile = m_vecItem[static_cast<size_t>(nIndex)].strImageFile;
    return TRUE;
}

CRect CPopupList::GetItemRect(int nIndex) const
{
    // The rectangle is in content coordinates; subtract GetScrollOffset to reach client
    // coordinates.
    if (nIndex < 0 || nIndex >= GetItemCount())
        return CRect();
    return m_vecItem[static_cast<size_t>(nIndex)].rcItem;
}

// ================================================================================================
// Layout
// ================================================================================================

int CPopupList::ClientHeight() const
{
    return m_nListHeight > 0 ? m_nListHeight : m_nVirtualHeight;
}

void CPopupList::LayoutRows(int nFrom)
{
    int nCount = GetItemCount();
    m_bSingleLine = m_nDescRows == 0;
    // Content height, for example: three rows with no description give 24*3+4 = 76; three rows
    // with a description give 24*3+24+18 = 114. The sum is done in 64 bits and capped at INT_MAX.
    long long nContent = m_bSingleLine ? 24LL * nCount + 4 : 24LL * nCount + 24 + (nCount > 1 ? 18 : 0);
    m_nVirtualHeight = static_cast<int>(std::min<long long>(nContent, INT_MAX));
    // The scroll bar appears only for a fixed height below the content, for example height 60 with
    // content 76; rows then end before the bar instead of 2 pixels inside the right edge.
    BOOL bScroll = m_nListHeight > 0 && m_nListHeight < m_nVirtualHeight;
    int nRight = bScroll ? m_nListWidth - m_nScrollWidth - 2 : m_nListWidth - 2;

    // Two-line rows change height with the current row; a new right edge moves every row.
    if (!m_bSingleLine || !m_bLaidSingleLine || nRight != m_nLaidRight)
        nFrom = 0;
    nFrom = std::max(0, std::min(nFrom, nCount));
    m_bLaidSingleLine = m_bSingleLine;
    m_nLaidRight = nRight;
    // Rows start at y = 2. A partial layout continues from the bottom of the row before nFrom,
    // which is valid only because the earlier rows were not moved.
    int y = nFrom > 0 ? m_vecItem[static_cast<size_t>(nFrom - 1)].rcItem.bottom : 2;
    for (int i = nFrom; i < nCount; ++i)
    {
        int nHeight = kRowHeight;
        if (!m_bSingleLine)
        {
            if (i == m_nCurItem)
                nHeight = kCurrentTwoLineHeight;
            else if (i == m_nCurItem - 1 || i == m_nCurItem + 1)
                nHeight = kNeighbourTwoLineHeight;
        }
        m_vecItem[static_cast<size_t>(i)].rcItem = CRect(2, y, nRight, y + nHeight);
        y += nHeight;
    }
    m_rcDelete = CRect();
    if (m_nCurItem >= 0 && m_nCurItem < nCount)
    {
        const CRect& rcCur = m_vecItem[static_cast<size_t>(m_nCurItem)].rcItem;
        int nHeight = m_bSingleLine ? kRowHeight : kCurrentTwoLineHeight;
        // The button is centred on the current row's height and moved 1 pixel down, for example a
        // 16-pixel image in a 44-high row gives top + 15. Without a delete image the rectangle has
        // zero size.
        int nTop = rcCur.top + (nHeight - m_sizeDeleteImage.cy) / 2 + 1;
        m_rcDelete = CRect(m_nListWidth - m_sizeDeleteImage.cx - kDeleteRightMargin, nTop,
                           m_nListWidth - kDeleteRightMargin, nTop + m_sizeDeleteImage.cy);
    }

    // The window covers the full width and either the fixed height or the content height.
    // m_sizeWanted is kept for ApplyWindowSize, which may run later on WM_SHOWWINDOW.
    int nWindowHeight = ClientHeight();
    m_nWidth = m_nListWidth;
    m_nHeight = nWindowHeight;
    SetRect(CRect(0, 0, m_nListWidth, nWindowHeight));
    m_sizeWanted = CSize(m_nListWidth, nWindowHeight);
    // A hidden list (the combo box fills it before showing it) is sized once, when it is shown:
    // resizing a window for every row added costs far more than the rows.
    if (m_hWnd && IsWindowVisible())
        ApplyWindowSize();

    if (bScroll)
    {
        // The bar sits inside a 1-pixel border on the right, and its range is the content height,
        // which GetScrollOffset relies on. Each setter runs only when its value differs.
        CRect rcBar(m_nListWidth - m_nScrollWidth - 1, 1, m_nListWidth - 1, m_nListHeight - 1);
        if (m_pScroll->GetRect() != rcBar)
            m_pScroll->SetRect(rcBar);
        if (m_pScroll->GetScrollMaxRange() != m_nVirtualHeight)
            m_pScroll->SetScrollMaxRange(m_nVirtualHeight);
        if (!m_pScroll->GetVisible())
            m_pScroll->SetVisible(TRUE);
    }
    else if (m_pScroll->GetVisible())
    {
        m_pScroll->SetVisible(FALSE);
    }
}

void CPopupList::ApplyWindowSize()
{
    // Rows added one by one keep a fixed-height list the same size: no resize each time (nor when
    // the system keeps the window smaller than asked, as it does beyond the screen).
    if (!m_hWnd || m_sizeWanted == m_sizeAsked)
        return;
    // The size is recorded before the call, so a window that the system keeps smaller is not asked
    // for the same size again.
    m_sizeAsked = m_sizeWanted;
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    // SetWindowPos runs only when the actual window rectangle differs from the wanted size.
    if (rcWindow.Width() != m_sizeWanted.cx || rcWindow.Height() != m_sizeWanted.cy)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, m_sizeWanted.cx, m_sizeWanted.cy,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CPopupList::GetScrollOffset() const
{
    if (!m_pScroll->GetVisible())
        return 0;
    int nRange = m_pScroll->GetScrollMaxRange();
    if (nRange <= 0)
        return 0;
    // Maps the bar position onto the hidden part of the content: with content 200, client 100,
    // range 200 and position 100, the offset is 100*100/200 = 50 pixels.
    long long nOffset = (static_cast<long long>(m_nVirtualHeight) - ClientHeight()) * m_pScroll->GetScrollCurrentPos() /
                        nRange;
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, nOffset)));
}

int CPopupList::HitTest(CPoint point) const
{
    // Client y becomes content y. The binary search depends on LayoutRows having stacked the rows
    // in order.
    int y = point.y + GetScrollOffset();
    // Rows lie top to bottom without gaps: the first whose bottom is below y is the candidate.
    auto it = std::upper_bound(m_vecItem.begin(), m_vecItem.end(), y,
                               [](int nY, const PopupListItem& item) { return nY < item.rcItem.bottom; });
    if (it == m_vecItem.end())
        return -1;
    // The candidate must still contain the point: a y above the first row's top at 2, or an x
    // outside the row's edges, gives -1.
    return it->rcItem.PtInRect(CPoint(point.x, y)) ? static_cast<int>(it - m_vecItem.begin()) : -1;
}

BOOL CPopupList::VisibleRows(const CRect& rcClient, int& nFirst, int& nLast) const
{
    int nOffset = GetScrollOffset();
    int nTop = rcClient.top + nOffset;
    int nBottom = rcClient.bottom + nOffset;
    // The first visible row is the first whose bottom lies below the top edge, and the end is the
    // first row whose top reaches the bottom edge. nLast is inclusive, and FALSE means no row
    // overlaps.
    auto itFirst = std::upper_bound(m_vecItem.begin(), m_vecItem.end(), nTop,
                                    [](int nY, const PopupListItem& item) { return nY < item.rcItem.bottom; });
    auto itEnd = std::lower_bound(m_vecItem.begin(), m_vecItem.end(), nBottom,
                                  [](const PopupListItem& item, int nY) { return item.rcItem.top < nY; });
    if (itFirst >= itEnd)
        return FALSE;
    nFirst = static_cast<int>(itFirst - m_vecItem.begin());
    nLast = static_cast<int>(itEnd - m_vecItem.begin()) - 1;
    return TRUE;
}

// ================================================================================================
// Drawing
// ================================================================================================

void CPopupList::Repaint()
{
    // Without a window this does nothing, so rows can change before the popup exists.
    if (m_hWnd)
        Invalidate(TRUE);
}

void CPopupList::DrawContent(HDC hDC, const CRect& rcClient)
{
    int nFirst = 0;
    int nLast = -1;
    // Reset even when no row is visible, so the count always describes the latest paint.
    m_nLastDrawnRows = 0;
    if (VisibleRows(rcClient, nFirst, nLast))
        DrawRows(hDC, rcClient, nFirst, nLast);
}

void CPopupList::DrawRows(HDC hDC, const CRect&, int nFirst, int nLast)
{
    m_nLastDrawnRows = 0;
    if (nFirst < 0 || nLast >= GetItemCount() || nFirst > nLast)
        return;
    Gdiplus::Graphics graphics(hDC);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::FontFamily family(m_strFont);
    // m_nFontWidth is used as the font size in pixels.
    Gdiplus::Font font(&family, static_cast<Gdiplus::REAL>(m_nFontWidth), m_nFontStyle, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    Gdiplus::SolidBrush brushHover{Gdiplus::Color(m_clrHover)};
    int nOffset = GetScrollOffset();

    for (int i = nFirst; i <= nLast; ++i)
    {
        const PopupListItem& item = m_vecItem[static_cast<size_t>(i)];
        CRect rc = item.rcItem;
        rc.OffsetRect(0, -nOffset);
        // Text starts 5 pixels in for a row without an image, and further in for a row with one,
        // leaving room for the square image that DrawTopLayer paints at the row's left.
        int nInset = !item.pImage ? 5 : (m_bSingleLine ? 25 : 47);
        int nTextWidth = rc.Width() - nInset - 2;
        Gdiplus::SolidBrush brushText{Gdiplus::Color(item.clrText)};
        // Only the current row gets the hover fill. If it has a description, the name goes in the
        // top half and the description in the bottom half: a 44-high row gives two 22-high bands
        // starting at top+1 and top+23. Descriptions of other rows are never drawn.
        if (i == m_nCurItem)
        {
            graphics.FillRectangle(&brushHover, rc.left, rc.top, rc.Width(), rc.Height());
            if (!item.strDesc.IsEmpty())
            {
                int nHalf = rc.Height() / 2;
                Gdiplus::SolidBrush brushDesc{Gdiplus::Color(item.clrDesc)};
                graphics.DrawString(item.strName, item.strName.GetLength(), &font,
                                    RectFrom(rc.left + nInset, rc.top + 1, nTextWidth, nHalf), &format, &brushText);
                graphics.DrawString(item.strDesc, item.strDesc.GetLength(), &font,
                                    RectFrom(rc.left + nInset, rc.top + 1 + nHalf, nTextWidth, nHalf), &format,
                                    &brushDesc);
                ++m_nLastDrawnRows;
                continue;
            }
        }
        // Non-current rows, and a current row without a description, draw the name vertically
        // centred over the whole row.
        graphics.DrawString(item.strName, item.strName.GetLength(), &font,
                            RectFrom(rc.left + nInset, rc.top, nTextWidth, rc.Height()), &format, &brushText);
        ++m_nLastDrawnRows;
    }
}

void CPopupList::DrawTopLayer(HDC hDC, const CRect& rcClient)
{
    int nFirst = 0;
    int nLast = -1;
    if (!VisibleRows(rcClient, nFirst, nLast))
        return;
    int nOffset = GetScrollOffset();
    Gdiplus::Graphics graphics(hDC);
    // The delete image holds four cells side by side. m_nDeleteState picks the cell: 0 when the
    // mouse is elsewhere, 1 over the button, 2 while pressed, as set by the input hooks. The
    // button appears only when the current row is visible.
    if (m_pDeleteImage && m_nCurItem >= nFirst && m_nCurItem <= nLast && m_sizeDeleteImage.cx > 0)
    {
        CRect rc = m_rcDelete;
        rc.OffsetRect(0, -nOffset);
        graphics.DrawImage(m_pDeleteImage.get(), Gdiplus::Rect(rc.left, rc.top, rc.Width(), rc.Height()),
                           m_nDeleteState * m_sizeDeleteImage.cx, 0, m_sizeDeleteImage.cx, m_sizeDeleteImage.cy,
                           Gdiplus::UnitPixel);
    }
    for (int i = nFirst; i <= nLast; ++i)
    {
        const PopupListItem& item = m_vecItem[static_cast<size_t>(i)];
        if (!item.pImage)
            continue;
        CRect rc = item.rcItem;
        rc.OffsetRect(0, -nOffset);
        // The image is a square of the row height minus 4, placed 1 pixel in and 2 pixels down.
        int nSide = rc.Height() - 4;
        graphics.DrawImage(item.pImage.get(), rc.left + 1, rc.top + 2, nSide, nSide);
        if (m_pHeadImage)
        {
            RECT rcHead = {rc.left + 1, rc.top + 2, rc.left + rc.Height() - 3, rc.bottom - 2};
            // The head frame covers the same square; its image has two cells, the right one for
            // the current row and the left one for the others.
            DrawNineGridImage(&graphics, m_pHeadImage.get(), rcHead, i == m_nCurItem ? m_sizeHeadImage.cx : 0, 0,
                              m_sizeHeadImage.cx, m_sizeHeadImage.cy, kHeadBorder);
        }
    }
}

// ================================================================================================
// Look
// ================================================================================================

void CPopupList::SetFont(const CString& strFace, int nSize, int nStyle)
{
    // Font changes take effect at the next paint; no relayout is done.
    m_strFont = strFace;
    m_nFontWidth = nSize;
    m_nFontStyle = nStyle;
}

void CPopupList::SetHoverColor(Gdiplus::ARGB clrHover)
{
    m_clrHover = clrHover;
}

void CPopupList::AdoptHeadImage(Gdiplus::Image* pImage)
{
    m_pHeadImage.reset(pImage);
    // The list takes ownership, and null clears the frame. The width is halved because the image
    // holds two cells.
    m_sizeHeadImage = pImage ? CSize(static_cast<int>(pImage->GetWidth()) / 2, static_cast<int>(pImage->GetHeight()))
                             : CSize();
}

void CPopupList::AdoptDeleteImage(Gdiplus::Image* pImage)
{
    m_pDeleteImage.reset(pImage);
    // Four cells, then a relayout, because m_rcDelete depends on the cell size.
    m_sizeDeleteImage = pImage ? CSize(static_cast<int>(pImage->GetWidth()) / 4, static_cast<int>(pImage->GetHeight()))
                               : CSize();
    LayoutItems();
}

BOOL CPopupList::SetHeadImageResource(UINT nResourceID, const CString& strType)
{
    Gdiplus::Image* pImage = nullptr;
    // On failure any partial object is deleted, and the image in use stays unchanged.
    if (!LoadImageFromResource(nResourceID, strType, m_nImageUseECM, pImage) || !pImage)
    {
        delete pImage;
        return FALSE;
    }
    AdoptHeadImage(pImage);
    return TRUE;
}

BOOL CPopupList::SetHeadImageFile(const CString& strFile)
{
    std::unique_ptr<Gdiplus::Image> pImage;
    // Only a plain file name with a dot is accepted here: skin references and resource numbers are
    // refused, unlike in SetHeadImage.
    if (strFile.Left(5) == L"skin:" || strFile.Find(L'.') < 0 || !LoadImageValue(strFile, m_nImageUseECM, pImage))
        return FALSE;
    AdoptHeadImage(pImage.release());
    return TRUE;
}

BOOL CPopupList::SetDeleteImageResource(UINT nResourceID, const CString& strType)
{
    Gdiplus::Image* pImage = nullptr;
    if (!LoadImageFromResource(nResourceID, strType, m_nImageUseECM, pImage) || !pImage)
    {
        delete pImage;
        return FALSE;
    }
    AdoptDeleteImage(pImage);
    return TRUE;
}

BOOL CPopupList::SetDeleteImageFile(const CString& strFile)
{
    std::unique_ptr<Gdiplus::Image> pImage;
    if (strFile.Left(5) == L"skin:" || strFile.Find(L'.') < 0 || !LoadImageValue(strFile, m_nImageUseECM, pImage))
        return FALSE;
    AdoptDeleteImage(pImage.release());
    return TRUE;
}

HRESULT CPopupList::SetHeadImage(const CString& strImage)
{
    std::unique_ptr<Gdiplus::Image> pImage;
    // Accepts every form that LoadImageValue reads; E_FAIL leaves the current image in place.
    if (!LoadImageValue(strImage, m_nImageUseECM, pImage))
        return E_FAIL;
    AdoptHeadImage(pImage.release());
    return S_OK;
}

HRESULT CPopupList::SetDeleteImage(const CString& strImage)
{
    std::unique_ptr<Gdiplus::Image> pImage;
    if (!LoadImageValue(strImage, m_nImageUseECM, pImage))
        return E_FAIL;
    AdoptDeleteImage(pImage.release());
    return S_OK;
}

void CPopupList::SetScrollImage(const CString& strImage)
{
    // Empty values, and skin references that resolve to nothing, leave the bar's image unchanged.
    if (strImage.IsEmpty())
        return;
    CString strValue = strImage;
    if (strValue.Left(5) == L"skin:")
    {
        strValue = DuiSystem::HasInstance() ? DuiSystem::Instance()->ResolveSkin(strValue) : CString();
        if (strValue.IsEmpty())
            return;
    }
    m_pScroll->SetAttribute(L"image", strValue, FALSE);
}

// ================================================================================================
// Input
// ================================================================================================

BOOL CPopupList::IsDeleteButtonAt(const CPoint& ptContent) const
{
    // Takes content coordinates. m_nCurItem >= 0 keeps an empty list from matching a stale
    // rectangle.
    return m_pDeleteImage && m_nCurItem >= 0 && m_rcDelete.PtInRect(ptContent);
}

void CPopupList::NotifyChoice(WPARAM wParam)
{
    // The owner may close the list (even synchronously) or delete rows inside this call.
    NotifyOwner(GetMessageID(), wParam, static_cast<LPARAM>(m_nCurItem));
}

BOOL CPopupList::OnMouseMoveHook(CPoint point)
{
    CRect rcClient;
    GetClientRect(&rcClient);
    // Leaving the client area drops the delete button's hover or pressed state.
    if (!rcClient.PtInRect(point))
    {
        m_nDeleteState = 0;
        return TRUE;
    }
    CPoint ptContent(point.x, point.y + GetScrollOffset());
    // Inside the current row only the delete state changes. A row is re-picked only when the mouse
    // enters another row.
    if (m_nCurItem >= 0 && m_nCurItem < GetItemCount())
    {
        const CRect& rcCur = m_vecItem[static_cast<size_t>(m_nCurItem)].rcItem;
        if (rcCur.PtInRect(ptContent))
        {
            // A press on the delete button holds while the mouse stays on it, so that the release
            // deletes even when the mouse moved a little in between.
            if (IsDeleteButtonAt(ptContent))
                m_nDeleteState = m_nDeleteState == 2 ? 2 : 1;
            else
                m_nDeleteState = 0;
        }
        else
        {
            int nHit = HitTest(point);
            if (nHit >= 0 && nHit != m_nCurItem)
            {
                m_nCurItem = nHit;
                // Only a two-line list changes row heights with the current row.
                LayoutRows(GetItemCount());
            }
            // The test uses the delete rectangle that the relayout just moved onto the new current
            // row.
            m_nDeleteState = IsDeleteButtonAt(CPoint(point.x, point.y + GetScrollOffset())) ? 1 : 0;
        }
    }
    return TRUE;
}

BOOL CPopupList::OnLButtonDownHook(CPoint)
{
    // A press counts only on the hovered delete button; state 2 then keeps it pressed until the
    // release.
    if (m_nDeleteState != 1)
        return FALSE;
    m_nDeleteState = 2;
    return TRUE;
}

BOOL CPopupList::OnLButtonUpHook(CPoint point)
{
    CPoint ptContent(point.x, point.y + GetScrollOffset());
    // A press that started on the delete button is settled here: a release over the button
    // notifies a delete, and a release anywhere else only cancels the press.
    if (m_nDeleteState == 2)
    {
        if (IsDeleteButtonAt(ptContent) && m_nCurItem < GetItemCount())
        {
            m_nDeleteState = 1;
            NotifyChoice(kNotifyDelete);
            // The owner may have closed the window during the notification; FALSE is then returned
            // because m_hWnd is null.
            return m_hWnd != nullptr;
        }
        m_nDeleteState = 0;
        return TRUE;
    }
    // Any other release inside the current row notifies a choice, and the result is FALSE.
    if (m_nCurItem >= 0 && m_nCurItem < GetItemCount() &&
        m_vecItem[static_cast<size_t>(m_nCurItem)].rcItem.PtInRect(ptContent))
    {
        NotifyChoice(kNotifyChoice);
    }
    return FALSE;
}

BOOL CPopupList::OnKeyDownHook(UINT nChar, UINT, UINT)
{
    int nCount = GetItemCount();
    switch (nChar)
    {
    case VK_UP:
        // With no current row, Up does nothing; Up on the first row closes the list instead of
        // moving.
        if (m_nCurItem < 0)
            return TRUE;
        if (m_nCurItem == 0)
        {
            Close();
            return TRUE;
        }
        --m_nCurItem;
        break;
    case VK_DOWN:
        // Down stops at the last row; from -1 in a non-empty list it moves to row 0.
        if (m_nCurItem >= nCount - 1)
            return TRUE;
        ++m_nCurItem;
        break;
    case VK_RETURN:
        // Without a current row there is nothing to choose.
        if (m_nCurItem >= 0 && m_nCurItem < nCount)
            NotifyChoice(kNotifyChoice);
        return TRUE;
    default:
        return FALSE;
    }
    // Passing the count relayouts only what depends on the current row: the delete button in a
    // single-line list, every row in a two-line list.
    LayoutRows(GetItemCount());
    Repaint();
    return TRUE;
}

LRESULT CPopupList::ForwardToControl(UINT uID, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Scroll bar messages only trigger a repaint, because drawing reads the bar's position through
    // GetScrollOffset; all other controls go to the base.
    if (uID == m_pScroll->GetID())
    {
        Repaint();
        return 0;
    }
    return CDlgPopup::ForwardToControl(uID, uMsg, wParam, lParam);
}

LRESULT CPopupList::WindowProc(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    // Applies the size that LayoutRows left pending while the list was hidden.
    if (uMsg == WM_SHOWWINDOW && wParam)
        ApplyWindowSize();
    if (uMsg == WM_MOUSEWHEEL)
    {
        if (!m_pScroll->GetVisible())
            return DefWindowProc(uMsg, wParam, lParam);
        int nRange = m_pScroll->GetScrollMaxRange();
        // One wheel notch (delta 120) moves the position by 120 units of a range equal to the
        // content height. With content 400 and client 200, that scrolls 200*120/400 = 60 pixels,
        // clamped to the range.
        int nPos = m_pScroll->GetScrollCurrentPos() - GET_WHEEL_DELTA_WPARAM(wParam);
        nPos = std::max(0, std::min(nPos, nRange));
        m_pScroll->SetScrollCurrentPos(nPos);
        m_pScroll->SetUpdate(FALSE);
        Repaint();
        return 0;
    }
    return CDlgPopup::WindowProc(uMsg, wParam, lParam);
}
