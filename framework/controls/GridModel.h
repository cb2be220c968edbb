#pragma once
// What the grid controls share besides their drawing and input: the column and row arrays, the
// column and row layout, the cell writers, the bookkeeping of cell controls, the scroll geometry of
// one paint and the value forms of their XML. The standard grid and the product's result grid each
// keep one model and add their own look and messages around it.
//
// Row tops are i x row height in int32, so the model never holds more rows than fit under
// INT_MAX at the current row height: an insert that would cross it is refused.
#include <windows.h>
#include <gdiplus.h>

#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/controls/GridRecords.h"
#include "platform/Geometry.h"
#include "platform/String.h"

class CControlBase;

// The rows live in fixed blocks that never move: appending never copies the rows already held.
// In one array, each doubling moved every row into a new block big enough to come straight from
// fresh pages, and under Wine touching those pages first cost more than the inserts themselves
// (a 10,000-row fill spent about a quarter of its time in those moves).
using GridRowList = std::deque<GridRowRecord>;

// Where the rows of one paint come from, computed from the scroll bars. Offsets are clamped into
// the content, so a position left beyond the range (rows deleted while scrolled) never shows
// empty space or makes the first row pass the last.
struct GridViewport
{
    int contentWidth = 0;  // C: the wider of the columns and the visible width
    int visibleWidth = 0;  // V: the grid's width less the vertical bar
    int hOffset = 0;       // pixels scrolled to the right
    int vOffset = 0;       // pixels scrolled down
    int firstRow = 0;
    int lastRow = -1;        // below firstRow when there are no rows to draw
    int subRowOffset = 0;    // s: how far the first row is scrolled out of view
    int rowsHeight = 0;      // height of the visible rows' band
    int headerHeight = 0;    // the header band drawn and copied: never taller than the control
    int cacheHeight = 0;     // the drawing cache: the height plus the most the first row can be scrolled out
    BOOL resetVPos = FALSE;  // the vertical position gave a negative offset: put the bar back to 0

    int RowCount() const { return lastRow >= firstRow ? lastRow - firstRow + 1 : 0; }
};

// An image a grid or list owns for one of its attributes ("img-check", "img-sep", ...).
struct GridSkinImage
{
    std::unique_ptr<Gdiplus::Image> image;
    CSize size;  // one frame of the image: its width / frame count, its height
};

struct GridViewportInput
{
    int totalColumnWidth = 0;  // T
    int visibleWidth = 0;      // V
    int rowCount = 0;
    int rowHeight = 1;
    int headerHeight = 0;
    int height = 0;            // bottom - top of the control
    int hPos = 0, hRange = 0;  // horizontal bar
    int vPos = 0, vRange = 0;  // vertical bar
};

// A colour attribute of a grid or list: its name, the member it sets and the default an empty value
// gives.
template <class Owner>
struct GridColorAttribute
{
    const wchar_t* pszName;
    Gdiplus::ARGB Owner::*pMember;
    Gdiplus::ARGB clrDefault;
};

class CGridModel
{
public:
    CGridModel() = default;

    // ---- geometry -------------------------------------------------------------------------------
    int GetRowHeight() const { return m_nRowHeight; }
    // FALSE (and unchanged) below 1 or when the rows held would no longer fit under INT_MAX.
    BOOL SetRowHeight(int nRowHeight);
    // TRUE when nRows rows of nRowHeight keep every row bottom inside int32.
    static BOOL RowsFit(long long nRows, int nRowHeight);

    // ---- columns --------------------------------------------------------------------------------
    std::vector<GridColumnRecord>& Columns() { return m_vecColumns; }
    const std::vector<GridColumnRecord>& Columns() const { return m_vecColumns; }
    int GetColumnCount() const { return static_cast<int>(m_vecColumns.size()); }
    GridColumnRecord* GetColumn(int nColumn);
    // Inserts before nIndex, or appends for an index outside the columns; returns the new index.
    int InsertColumn(int nIndex, const GridColumnRecord& column);
    // The width a column takes: -1 is the rest of nGridWidth after the columns before it (100 when
    // nothing is left), any other negative width is 0.
    static int ResolveWidth(int nStoredWidth, long long nX, int nGridWidth);
    // Resolved widths of every column.
    std::vector<int> ResolvedWidths(int nGridWidth) const;
    int TotalColumnWidth(int nGridWidth) const;
    // Column rectangles (x, 0, x + resolved width, row height).
    void LayoutColumns(int nGridWidth);

    // ---- rows -----------------------------------------------------------------------------------
    GridRowList& Rows() { return m_vecRows; }
    const GridRowList& Rows() const { return m_vecRows; }
    int GetRowCount() const { return static_cast<int>(m_vecRows.size()); }
    BOOL IsRow(int nRow) const { return nRow >= 0 && nRow < GetRowCount(); }
    GridRowRecord* GetRow(int nRow);
    const GridRowRecord* GetRow(int nRow) const;
    // Null when the row or column does not exist or the row has no cell there yet.
    GridItemRecord* GetItem(int nRow, int nColumn);
    // Inserts before nIndex (appends for an index outside the rows); the new row's index, or -1 when
    // one more row would not fit. Nothing is laid out.
    int InsertRow(int nIndex, GridRowRecord row);
    // The cell at (nRow, nColumn), appending empty cells with bUseTitleFont (colour 0, image index
    // -1) up to it. Null for a missing row or a column at or past the column count.
    GridItemRecord* EnsureItem(int nRow, int nColumn, BOOL bUseTitleFont);
    // Row colours that override the grid's; nothing for a missing row.
    void SetRowTextColor(int nRow, Gdiplus::ARGB clrText);
    void SetRowBackColor(int nRow, Gdiplus::ARGB clrBack);
    // The row's check state, -1 for a missing row.
    int GetRowCheck(int nRow) const;
    // Writes a cell's texts (a link and its action when bLink, else the title and the second line),
    // image index and colour, and places it in its column and row; the image is the caller's. The
    // cut flags belong to the old texts and are cleared until the next paint measures the new ones.
    // Null for a missing row or a column at or past the column count.
    GridItemRecord* WriteItem(int nRow, int nColumn, BOOL bLink, const CString& strText, const CString& strSecond,
                              BOOL bUseTitleFont, int nImageIndex, Gdiplus::ARGB clrText);
    // Removes a row; the controls of its cells (each once) are appended to vecOrphans and unlinked
    // from every other cell. The caller deletes them.
    BOOL DeleteRow(int nRow, std::vector<CControlBase*>& vecOrphans);
    // Removes every row; every cell control (each once) goes to vecOrphans.
    void ClearRows(std::vector<CControlBase*>& vecOrphans);
    // Row, check and cell rectangles from row nFrom to the end; rows are nRowWidth wide.
    void LayoutRows(int nFrom, int nRowWidth);
    // Content height of the rows (row count x row height).
    long long RowsExtent() const { return static_cast<long long>(m_vecRows.size()) * m_nRowHeight; }

    // ---- cell controls --------------------------------------------------------------------------
    // Lists the control in the cell (once) and remembers it as a cell control. FALSE for a missing
    // cell or a null control.
    BOOL LinkControl(int nRow, int nColumn, CControlBase* pControl);
    // Takes the control out of every cell that lists it; TRUE when it was listed anywhere.
    BOOL UnlinkControl(CControlBase* pControl);
    BOOL IsCellControl(CControlBase* pControl) const { return m_setCellControls.count(pControl) != 0; }
    // Every control listed in some cell, each once (in no particular order).
    const std::unordered_set<CControlBase*>& CellControls() const { return m_setCellControls; }

    // ---- indexes kept by the controls (hover row, pushed row, tip row) ---------------------------
    // After a row was inserted at nInserted: an index at or after it moves down one.
    static void ShiftForInsert(int& nIndex, int nInserted);
    // After row nDeleted went away: that index becomes -1, later ones move up one.
    static void ShiftForDelete(int& nIndex, int nDeleted);

    // ---- one paint --------------------------------------------------------------------------------
    static GridViewport ComputeViewport(const GridViewportInput& in);

    // ---- value forms of the XML --------------------------------------------------------------------
    // A column's "align" and "valign" words as alignment values: "left" 0, "center" 0x4000, "right"
    // 0x8000; "top" 0, "middle" 0x1000, "bottom" 0x2000; any other word 0xFFFF.
    static UINT ParseAlignWord(const wchar_t* pszValue);
    static UINT ParseVAlignWord(const wchar_t* pszValue);
    // A colour: with a comma ParseColor, else six hex digits; empty gives clrDefault.
    static Gdiplus::ARGB ParseColorValue(const CString& strValue, Gdiplus::ARGB clrDefault);
    // A row or cell image value: "skin:" names resolve through the skin table; a name with "." is a
    // file (index -1), any other non-empty value a strip frame index, empty (or an unknown skin) no
    // image.
    static void ParseImageValue(const CString& strValue, int& nIndex, CString& strFile);
    // An image attribute: "skin:" names resolve through the skin table, a name with "." is a file,
    // anything else a resource id tried as "PNG" and then "BMP". FALSE (and the old image kept) for
    // an empty value or one that does not load.
    static BOOL LoadAttributeImage(const CString& strValue, int nFrames, BOOL bUseEcm, GridSkinImage& slot);
    // The member of the owner that a colour attribute name sets (and its default), null for a name
    // not in the table.
    template <class Owner, size_t N>
    static Gdiplus::ARGB* FindColorAttribute(Owner& owner, const GridColorAttribute<Owner> (&table)[N],
                                             const CString& strName, Gdiplus::ARGB* pDefault)
    {
        for (const GridColorAttribute<Owner>& color : table)
        {
            if (strName == color.pszName)
            {
                if (pDefault)
                    *pDefault = color.clrDefault;
                return &(owner.*color.pMember);
            }
        }
        return nullptr;
    }
    // A row or cell image: a file when one is named, else a frame of the control's own strip, whose
    // frame size it takes while the strip is loaded (index -1: no image, size 0).
    static void TakeImage(const CString& strFile, int nImageIndex, BOOL bUseEcm, const Gdiplus::Image* pStrip,
                          CSize sizeFrame, GridImagePtr& image, CSize& size);
    // Loads an image file through the framework; FALSE leaves no image and a size of 0.
    static BOOL LoadImageFile(const CString& strFile, BOOL bUseEcm, GridImagePtr& image, CSize& size);

private:
    // Takes the control out of the cells that list it until nListings are gone.
    void UnlinkFromCells(CControlBase* pControl, int nListings);

    std::vector<GridColumnRecord> m_vecColumns;
    GridRowList m_vecRows;
    std::unordered_set<CControlBase*> m_setCellControls;  // not owned
    // How many cells list each cell control: a row that goes away takes its controls out of the
    // other rows only when they are listed there too, and an unlink stops once every listing is gone.
    std::unordered_map<CControlBase*, int> m_mapListings;
    int m_nRowHeight = 50;
};
