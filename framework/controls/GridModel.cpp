/*
 * Holds the grid's columns and rows and computes their rectangles. Column widths resolve left to
 * right, a -1 width taking what is left of the grid, and rows stack at i × row height. Every count
 * and product that could pass INT_MAX is either refused (RowsFit) or computed in 64 bits and
 * clamped. Cell controls are tracked twice: a set of every linked control and a per-control
 * listing count. DeleteRow and UnlinkControl use the count to stop scanning once every listing is
 * removed. ComputeViewport and the value parsers are static helpers that share no state with the
 * arrays.
 */
#include "framework/controls/GridModel.h"

#include <algorithm>
#include <climits>
#include <cwchar>
#include <type_traits>

#include "framework/DuiSystem.h"
#include "framework/ImageLoaders.h"
#include "framework/ValueGrammar.h"

// Rows move, never copy, when the array grows: a copy would duplicate every cell of every row.
static_assert(std::is_nothrow_move_constructible<GridRowRecord>::value, "rows must move cheaply");
static_assert(std::is_nothrow_move_constructible<GridItemRecord>::value, "cells must move cheaply");

namespace {

int ClampToInt(long long v)
{
    // Saturates rather than wraps: 3,000,000,000 becomes INT_MAX.
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
}

}  // namespace

// ---- geometry ------------------------------------------------------------------------------------------

BOOL CGridModel::RowsFit(long long nRows, int nRowHeight)
{
    // The product runs in 64 bits; at the default height of 50, at most 42,949,672 rows fit.
    return nRowHeight >= 1 && nRows >= 0 && nRows * nRowHeight <= INT_MAX;
}

BOOL CGridModel::SetRowHeight(int nRowHeight)
{
    // Checked against the rows already held, so a taller row height is refused when the existing
    // rows would no longer fit.
    if (!RowsFit(GetRowCount(), nRowHeight))
        return FALSE;
    m_nRowHeight = nRowHeight;
    return TRUE;
}

// ---- columns -------------------------------------------------------------------------------------------

GridColumnRecord* CGridModel::GetColumn(int nColumn)
{
    return (nColumn >= 0 && nColumn < GetColumnCount()) ? &m_vecColumns[nColumn] : nullptr;
}

int CGridModel::InsertColumn(int nIndex, const GridColumnRecord& column)
{
    // An index equal to the count, or a negative one, falls through to the append.
    if (nIndex >= 0 && nIndex < GetColumnCount())
    {
        m_vecColumns.insert(m_vecColumns.begin() + nIndex, column);
        return nIndex;
    }
    m_vecColumns.push_back(column);
    return GetColumnCount() - 1;
}

int CGridModel::ResolveWidth(int nStoredWidth, long long nX, int nGridWidth)
{
    // Example: a 500-pixel grid with 350 pixels of earlier columns gives 150; with 600 pixels
    // already taken, the rest is negative and the column gets 100.
    if (nStoredWidth == -1)
    {
        long long nRest = static_cast<long long>(nGridWidth) - nX;
        return nRest < 0 ? 100 : ClampToInt(nRest);
    }
    return std::max(nStoredWidth, 0);
}

std::vector<int> CGridModel::ResolvedWidths(int nGridWidth) const
{
    std::vector<int> vecWidths;
    vecWidths.reserve(m_vecColumns.size());
    // x sums in 64 bits, so many wide columns cannot overflow the running position.
    long long x = 0;
    for (const GridColumnRecord& column : m_vecColumns)
    {
        int w = ResolveWidth(column.width, x, nGridWidth);
        vecWidths.push_back(w);
        x += w;
    }
    return vecWidths;
}

int CGridModel::TotalColumnWidth(int nGridWidth) const
{
    long long nTotal = 0;
    for (const GridColumnRecord& column : m_vecColumns)
        nTotal += ResolveWidth(column.width, nTotal, nGridWidth);
    return ClampToInt(nTotal);
}

void CGridModel::LayoutColumns(int nGridWidth)
{
    long long x = 0;
    for (GridColumnRecord& column : m_vecColumns)
    {
        int w = ResolveWidth(column.width, x, nGridWidth);
        // Columns get the row height with top 0; LayoutRows and EnsureItem copy only their left
        // and right.
        column.rc = CRect(ClampToInt(x), 0, ClampToInt(x + w), m_nRowHeight);
        x += w;
    }
}

// ---- rows ----------------------------------------------------------------------------------------------

GridRowRecord* CGridModel::GetRow(int nRow)
{
    return IsRow(nRow) ? &m_vecRows[nRow] : nullptr;
}

const GridRowRecord* CGridModel::GetRow(int nRow) const
{
    return IsRow(nRow) ? &m_vecRows[nRow] : nullptr;
}

GridItemRecord* CGridModel::GetItem(int nRow, int nColumn)
{
    GridRowRecord* pRow = GetRow(nRow);
    // Both limits apply: a row may hold fewer cells than there are columns, and cells past the
    // column count are not reachable.
    if (!pRow || nColumn < 0 || nColumn >= GetColumnCount() || nColumn >= static_cast<int>(pRow->items.size()))
        return nullptr;
    return &pRow->items[nColumn];
}

int CGridModel::InsertRow(int nIndex, GridRowRecord row)
{
    // Refused before any change, so a failed insert leaves the rows untouched.
    if (!RowsFit(static_cast<long long>(m_vecRows.size()) + 1, m_nRowHeight))
        return -1;
    if (nIndex >= 0 && nIndex < GetRowCount())
    {
        m_vecRows.insert(m_vecRows.begin() + nIndex, std::move(row));
        return nIndex;
    }
    m_vecRows.push_back(std::move(row));
    return GetRowCount() - 1;
}

GridItemRecord* CGridModel::EnsureItem(int nRow, int nColumn, BOOL bUseTitleFont)
{
    GridRowRecord* pRow = GetRow(nRow);
    if (!pRow || nColumn < 0 || nColumn >= GetColumnCount())
        return nullptr;
    // A row takes one cell per column at most: one allocation for all of them.
    if (pRow->items.capacity() < m_vecColumns.size())
        pRow->items.reserve(m_vecColumns.size());
    // Fills every gap up to nColumn, so asking for column 3 on an empty row creates cells 0 to 3,
    // each spanning its column within the row's band.
    while (static_cast<int>(pRow->items.size()) <= nColumn)
    {
        const GridColumnRecord& column = m_vecColumns[pRow->items.size()];
        GridItemRecord item;
        item.clrText = 0;
        item.useTitleFont = bUseTitleFont;
        item.rc = CRect(column.rc.left, pRow->rc.top, column.rc.right, pRow->rc.bottom);
        pRow->items.push_back(std::move(item));
    }
    return &pRow->items[nColumn];
}

void CGridModel::SetRowTextColor(int nRow, Gdiplus::ARGB clrText)
{
    if (GridRowRecord* pRow = GetRow(nRow))
    {
        pRow->hasTextColor = TRUE;
        pRow->clrText = clrText;
    }
}

void CGridModel::SetRowBackColor(int nRow, Gdiplus::ARGB clrBack)
{
    if (GridRowRecord* pRow = GetRow(nRow))
    {
        pRow->hasBackColor = TRUE;
        pRow->clrBack = clrBack;
    }
}

int CGridModel::GetRowCheck(int nRow) const
{
    const GridRowRecord* pRow = GetRow(nRow);
    return pRow ? pRow->check : -1;
}

GridItemRecord* CGridModel::WriteItem(int nRow, int nColumn, BOOL bLink, const CString& strText,
                                      const CString& strSecond, BOOL bUseTitleFont, int nImageIndex,
                                      Gdiplus::ARGB clrText)
{
    // A cell created for a link never gets the title font; an existing cell keeps whatever font
    // flag it had.
    GridItemRecord* pItem = EnsureItem(nRow, nColumn, bLink ? FALSE : bUseTitleFont);
    if (!pItem)
        return nullptr;
    if (bLink)
    {
        pItem->link = strText;
        pItem->linkAction = strSecond;
    }
    else
    {
        pItem->title = strText;
        pItem->content = strSecond;
    }
    pItem->imageIndex = nImageIndex;
    pItem->clrText = clrText;
    pItem->titleCut = FALSE;
    pItem->contentCut = FALSE;
    // EnsureItem succeeded, so the row and column indexes are known to be valid here.
    const GridRowRecord& row = m_vecRows[static_cast<size_t>(nRow)];
    const CRect& rcColumn = m_vecColumns[static_cast<size_t>(nColumn)].rc;
    pItem->rc = CRect(rcColumn.left, row.rc.top, rcColumn.right, row.rc.bottom);
    return pItem;
}

BOOL CGridModel::DeleteRow(int nRow, std::vector<CControlBase*>& vecOrphans)
{
    if (!IsRow(nRow))
        return FALSE;
    // Only orphans appended by this call are searched for duplicates; entries the caller already
    // had are left alone.
    size_t nFirstOrphan = vecOrphans.size();
    for (GridItemRecord& item : m_vecRows[nRow].items)
    {
        for (CControlBase* pControl : item.controls)
        {
            if (std::find(vecOrphans.begin() + nFirstOrphan, vecOrphans.end(), pControl) == vecOrphans.end())
                vecOrphans.push_back(pControl);
            // After the loop, a control's count is the number of listings in other rows.
            --m_mapListings[pControl];
        }
    }
    // The row goes first, so UnlinkFromCells below scans only the rows that remain.
    m_vecRows.erase(m_vecRows.begin() + nRow);
    // A control listed in this row and in another one is deleted with this row: no cell may keep it.
    for (size_t i = nFirstOrphan; i < vecOrphans.size(); ++i)
    {
        CControlBase* pControl = vecOrphans[i];
        auto it = m_mapListings.find(pControl);
        // Example: a control listed twice in this row and once elsewhere has a count of 3, which
        // drops to 1; the single listing left in another row is then removed.
        const int nElsewhere = it != m_mapListings.end() ? it->second : 0;
        m_mapListings.erase(pControl);
        m_setCellControls.erase(pControl);
        if (nElsewhere > 0)
            UnlinkFromCells(pControl, nElsewhere);
    }
    return TRUE;
}

void CGridModel::ClearRows(std::vector<CControlBase*>& vecOrphans)
{
    // Every cell control goes to the caller at once, so no per-row walk is needed.
    vecOrphans.insert(vecOrphans.end(), m_setCellControls.begin(), m_setCellControls.end());
    m_setCellControls.clear();
    m_mapListings.clear();
    m_vecRows.clear();
}

void CGridModel::LayoutRows(int nFrom, int nRowWidth)
{
    int nCount = GetRowCount();
    int nColumns = GetColumnCount();
    for (int i = std::max(nFrom, 0); i < nCount; ++i)
    {
        GridRowRecord& row = m_vecRows[i];
        int nTop = i * m_nRowHeight;  // fits: rows are refused beyond INT_MAX
        row.rc = CRect(0, nTop, nRowWidth, nTop + m_nRowHeight);
        row.rcCheck.SetRectEmpty();
        // Cells past the column count keep their old rectangles.
        int nCells = std::min(static_cast<int>(row.items.size()), nColumns);
        for (int j = 0; j < nCells; ++j)
        {
            const CRect& rcColumn = m_vecColumns[j].rc;
            row.items[j].rc = CRect(rcColumn.left, row.rc.top, rcColumn.right, row.rc.bottom);
        }
    }
}

// ---- cell controls -------------------------------------------------------------------------------------

BOOL CGridModel::LinkControl(int nRow, int nColumn, CControlBase* pControl)
{
    GridItemRecord* pItem = GetItem(nRow, nColumn);
    if (!pItem || !pControl)
        return FALSE;
    // Linking the same control to the same cell again adds no listing, so the count stays equal to
    // the number of cells that list it.
    if (std::find(pItem->controls.begin(), pItem->controls.end(), pControl) == pItem->controls.end())
    {
        pItem->controls.push_back(pControl);
        ++m_mapListings[pControl];
    }
    m_setCellControls.insert(pControl);
    return TRUE;
}

BOOL CGridModel::UnlinkControl(CControlBase* pControl)
{
    // A control that was never linked returns FALSE without touching any row.
    if (!m_setCellControls.erase(pControl))
        return FALSE;
    auto it = m_mapListings.find(pControl);
    const int nListings = it != m_mapListings.end() ? it->second : 0;
    m_mapListings.erase(pControl);
    UnlinkFromCells(pControl, nListings);
    return TRUE;
}

void CGridModel::UnlinkFromCells(CControlBase* pControl, int nListings)
{
    for (GridRowRecord& row : m_vecRows)
    {
        for (GridItemRecord& item : row.items)
        {
            // Checked before each cell, so the scan stops as soon as the last listing is removed
            // instead of visiting every row.
            if (nListings <= 0)
                return;
            auto it = std::find(item.controls.begin(), item.controls.end(), pControl);
            if (it != item.controls.end())
            {
                item.controls.erase(it);
                --nListings;
            }
        }
    }
}

// ---- indexes -------------------------------------------------------------------------------------------

void CGridModel::ShiftForInsert(int& nIndex, int nInserted)
{
    // -1 (no row) stays -1; after an insert at 3, index 3 becomes 4 and index 2 stays.
    if (nIndex >= 0 && nIndex >= nInserted)
        ++nIndex;
}

void CGridModel::ShiftForDelete(int& nIndex, int nDeleted)
{
    // After deleting row 3, index 3 becomes -1 and 5 becomes 4, while -1 and 2 stay.
    if (nIndex == nDeleted)
        nIndex = -1;
    else if (nIndex > nDeleted)
        --nIndex;
}

// ---- one paint -----------------------------------------------------------------------------------------

GridViewport CGridModel::ComputeViewport(const GridViewportInput& in)
{
    GridViewport vp;
    // The row height is kept at least 1 so the divisions below are defined, and negative header
    // heights and control heights count as 0.
    int rh = std::max(in.rowHeight, 1);
    int hh = std::max(in.headerHeight, 0);
    int nHeight = std::max(in.height, 0);
    vp.visibleWidth = in.visibleWidth;
    // The content is never narrower than the visible width, so the horizontal span is never
    // negative.
    vp.contentWidth = std::max(in.totalColumnWidth, in.visibleWidth);

    // Span x position / range, in 64 bits: 10,000 rows of 24 pixels times a position of the same
    // size is past int32.
    long long nHSpan = static_cast<long long>(vp.contentWidth) - vp.visibleWidth;
    // Example: content 800 and visible 500 give a span of 300; position 50 of range 100 gives an
    // offset of 150.
    long long nH = in.hRange < 1 ? 0 : nHSpan * in.hPos / in.hRange;
    vp.hOffset = ClampToInt(std::max<long long>(0, std::min<long long>(nH, std::max<long long>(nHSpan, 0))));

    // Example: header 24 plus 100 rows of 20 in a 224-pixel control leaves a span of 1800.
    long long nVSpan = hh + static_cast<long long>(in.rowCount) * rh - nHeight;
    long long nV = in.vRange < 1 ? 0 : nVSpan * in.vPos / in.vRange;
    // A negative position, or rows that all fit (negative span) with a positive position, gives a
    // negative offset, which is clamped to 0 and reported.
    if (nV < 0)
    {
        nV = 0;
        vp.resetVPos = TRUE;
    }
    vp.vOffset = ClampToInt(std::min<long long>(nV, std::max<long long>(nVSpan, 0)));

    vp.headerHeight = std::min(hh, nHeight);
    // No rows, or a header that covers the whole control: only the header and the background.
    if (in.rowCount > 0 && nHeight - hh > 0)
    {
        // With vOffset 1810 and rows of 20, the first row is 90 with 10 pixels hidden; the last is
        // (224 + 1810 − 24) / 20 = 100, clamped to 99, so rowsHeight is 10 × 20 = 200.
        vp.firstRow = std::min(vp.vOffset / rh, in.rowCount - 1);
        long long nLast = (static_cast<long long>(nHeight) + vp.vOffset - hh) / rh;
        vp.lastRow = static_cast<int>(std::max<long long>(vp.firstRow, std::min<long long>(nLast, in.rowCount - 1)));
        vp.subRowOffset = std::max(0, vp.vOffset - vp.firstRow * rh);
        vp.rowsHeight = vp.RowCount() * rh;
    }
    // The copy reads the header band and (height - header) rows from hh + s, so height + s rows are
    // enough; the largest s the content allows keeps the size, and so the bitmap, the same while the
    // grid scrolls.
    long long nMaxSub = std::min<long long>(rh - 1, std::max<long long>(nVSpan, 0));
    // In the example above, nMaxSub is min(19, 1800) = 19, so the cache is 243 pixels tall; a
    // 24-pixel header in a 10-pixel control gives max(10 + s, 10).
    vp.cacheHeight = ClampToInt(std::max<long long>(static_cast<long long>(nHeight) + nMaxSub, vp.headerHeight));
    return vp;
}

// ---- value forms ---------------------------------------------------------------------------------------

void CGridModel::TakeImage(const CString& strFile, int nImageIndex, BOOL bUseEcm, const Gdiplus::Image* pStrip,
                           CSize sizeFrame, GridImagePtr& image, CSize& size)
{
    // A named file wins over any index and replaces the image, or clears it if loading fails.
    if (!strFile.IsEmpty())
    {
        LoadImageFile(strFile, bUseEcm, image, size);
        return;
    }
    image.reset();
    size = CSize(0, 0);
    // A strip frame sets only the size; image stays empty, and nothing is sized unless an index is
    // given and the strip reports Ok.
    if (nImageIndex != -1 && pStrip && const_cast<Gdiplus::Image*>(pStrip)->GetLastStatus() == Gdiplus::Ok)
        size = sizeFrame;
}

UINT CGridModel::ParseAlignWord(const wchar_t* pszValue)
{
    // The comparisons are exact, so "Left" or " center" yields 0xFFFF.
    if (wcscmp(pszValue, L"left") == 0)
        return 0;
    if (wcscmp(pszValue, L"center") == 0)
        return 0x4000;
    if (wcscmp(pszValue, L"right") == 0)
        return 0x8000;
    return 0xFFFF;
}

UINT CGridModel::ParseVAlignWord(const wchar_t* pszValue)
{
    if (wcscmp(pszValue, L"top") == 0)
        return 0;
    if (wcscmp(pszValue, L"middle") == 0)
        return 0x1000;
    if (wcscmp(pszValue, L"bottom") == 0)
        return 0x2000;
    return 0xFFFF;
}

Gdiplus::ARGB CGridModel::ParseColorValue(const CString& strValue, Gdiplus::ARGB clrDefault)
{
    if (strValue.IsEmpty())
        return clrDefault;
    // The comma form passes the default on to ParseColor; anything else goes to ParseHexColor,
    // which takes no default.
    if (strValue.Find(L',') >= 0)
        return ParseColor(strValue, clrDefault);
    return ParseHexColor(strValue);
}

void CGridModel::ParseImageValue(const CString& strValue, int& nIndex, CString& strFile)
{
    nIndex = -1;
    strFile.Empty();
    CString strImage = strValue;
    // Find returning 0 means the value starts with "skin:"; the resolved name may be empty, which
    // gives no image.
    if (strImage.Find(L"skin:") == 0)
        strImage = DuiSystem::Instance()->ResolveSkin(strImage);
    if (strImage.IsEmpty())
        return;
    // "row.png" becomes a file, "3" becomes frame index 3.
    if (strImage.Find(L'.') >= 0)
        strFile = strImage;
    else
        nIndex = ParseDecimalInt(strImage);
}

BOOL CGridModel::LoadImageFile(const CString& strFile, BOOL bUseEcm, GridImagePtr& image, CSize& size)
{
    image.reset();
    size = CSize(0, 0);
    Gdiplus::Image* pImage = nullptr;
    if (strFile.IsEmpty() || !DuiSystem::Instance()->LoadImageFile(strFile, bUseEcm, pImage) || !pImage)
        return FALSE;
    // The unique pointer takes ownership of the loaded image.
    image.reset(pImage);
    size = CSize(static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()));
    return TRUE;
}

BOOL CGridModel::LoadAttributeImage(const CString& strValue, int nFrames, BOOL bUseEcm, GridSkinImage& slot)
{
    CString strImage = strValue;
    if (strImage.Find(L"skin:") == 0)
        strImage = DuiSystem::Instance()->ResolveSkin(strImage);
    if (strImage.IsEmpty())
        return FALSE;
    Gdiplus::Image* pImage = nullptr;
    BOOL bLoaded = FALSE;
    if (strImage.Find(L'.') >= 0)
    {
        bLoaded = DuiSystem::Instance()->LoadImageFile(strImage, bUseEcm, pImage);
    }
    else
    {
        // Without a dot, the value is read as a number and tried as a resource id.
        UINT nID = static_cast<UINT>(ParseDecimalInt(strImage));
        bLoaded = LoadImageFromResource(nID, L"PNG", bUseEcm, pImage) ||
                  LoadImageFromResource(nID, L"BMP", bUseEcm, pImage);
    }
    if (!bLoaded || !pImage)
        return FALSE;
    slot.image.reset(pImage);
    // nFrames below 1 counts as 1; an 80-pixel image with 4 frames gives 20-pixel frames.
    slot.size = CSize(static_cast<int>(pImage->GetWidth()) / std::max(nFrames, 1), static_cast<int>(pImage->GetHeight()));
    return TRUE;
}
