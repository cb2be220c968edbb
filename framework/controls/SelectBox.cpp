/*
 * Implements the swatch grid. Attributes, "item" children and the page's calls fill either an
 * image list or a colour list, and appends stop at columns x rows. GetGeometry splits the control
 * into equal cells and centres the grid in the leftover pixels. DrawControl renders three stacked
 * layers into the cache only when they are stale; each paint then copies the normal layer and
 * overlays the selected and hovered cells from their own layers. Mouse moves change only the hover
 * cell and recompose, while content changes re-render. A click turns the hover cell into the
 * selection and sends a SelectBoxChoice to the parent.
 */
#include "framework/controls/SelectBox.h"

#include <algorithm>
#include <climits>
#include <cwchar>

#include "framework/DuiSystem.h"
#include "framework/ImageLoaders.h"
#include "framework/ValueGrammar.h"
#include "framework/controls/ControlImageValue.h"

namespace {

// Layer 0 is normal, layer 1 has every swatch tinted and layer 2 has every cell outlined. The
// cache is kLayers times the control's height.
const int kLayers = 3;
const int kLayerHover = 1;
const int kLayerSelect = 2;

Gdiplus::ARGB ParseSwatchColor(const CString& strValue, Gdiplus::ARGB clrDefault)
{
    return strValue.Find(L',') >= 0 ? ParseColor(strValue, clrDefault) : ParseHexColor(strValue);
}

}  // namespace

// (-1, -1) marks no hovered or selected cell.
const CPoint CSelectBox::kNoCell(-1, -1);

CSelectBox::CSelectBox(HWND hWnd, CDuiObject* pParent)
    : CControlBase(hWnd, pParent),
      m_ptHover(kNoCell),
      m_ptSelect(kNoCell)
{
}

CSelectBox::~CSelectBox() = default;

BOOL CSelectBox::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

long long CSelectBox::GetCapacity() const
{
    return static_cast<long long>(m_nColumns) * m_nRows;
}

CSelectBox::Geometry CSelectBox::GetGeometry() const
{
    Geometry geo{};
    int nWidth = m_rc.Width();
    int nHeight = m_rc.Height();
    if (m_nColumns < 1 || m_nRows < 1 || nWidth <= 0 || nHeight <= 0)
        return geo;
    // Example: width 104 and 3 columns give cw 34; the grid uses 102 pixels, so xo = (104 - 102) /
    // 2 = 1.
    geo.cw = nWidth / m_nColumns;
    geo.ch = nHeight / m_nRows;
    geo.xo = static_cast<int>((nWidth - static_cast<long long>(m_nColumns) * geo.cw) / 2);
    geo.yo = static_cast<int>((nHeight - static_cast<long long>(m_nRows) * geo.ch) / 2);
    return geo;
}

// ---- attributes and items ---------------------------------------------------------------------------

HRESULT CSelectBox::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CControlBase::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    // "image" switches the cells to images; it names no image itself.
    if (strName == L"image")
    {
        // Any non-zero number switches to images; 0 switches back to colours.
        m_bImageMode = ParseDecimalInt(strValue);
        return 1;
    }
    if (strName == L"crframe" || strName == L"crhover" || strName == L"crselect")
    {
        // A reference to the chosen field, so the parse falls back to that field's own current
        // colour.
        Gdiplus::ARGB& clr = strName == L"crframe" ? m_clrFrame : (strName == L"crhover" ? m_clrHover : m_clrSelect);
        clr = ParseSwatchColor(strValue, clr);
        return 1;
    }
    if (strName == L"col" || strName == L"row")
    {
        // The cell size divides by these: a count below 1 is refused and the old one kept.
        int nValue = ParseDecimalInt(strValue);
        // Refusing with E_FAIL gives the same result as an unknown name.
        if (nValue < 1)
            return E_FAIL;
        (strName == L"col" ? m_nColumns : m_nRows) = nValue;
        return 1;
    }
    return E_FAIL;
}

BOOL CSelectBox::LoadXmlNode(pugi::xml_node xmlNode)
{
    if (!CControlBase::LoadXmlNode(xmlNode))
        return FALSE;
    // Each item adds at most one swatch. When an item has both attributes, "image" wins and
    // "color" is ignored.
    for (pugi::xml_node xmlItem = xmlNode.child(L"item"); xmlItem; xmlItem = xmlItem.next_sibling(L"item"))
    {
        CString strImage = xmlItem.attribute(L"image").value();
        CString strColor = xmlItem.attribute(L"color").value();
        if (!strImage.IsEmpty())
        {
            // -1 appends. An image that fails to load, or an item past capacity, adds no swatch.
            SetImage(strImage, -1);
            // The item asked for images: the cells show images even when this one failed.
            m_bImageMode = 1;
        }
        else if (!strColor.IsEmpty())
        {
            // Opaque black is passed as ParseColor's default.
            SetColor(ParseSwatchColor(strColor, 0xFF000000), -1);
        }
    }
    return TRUE;
}

BOOL CSelectBox::PlaceImage(std::unique_ptr<Gdiplus::Image> pImage, int nIndex)
{
    // The size is read before the pointer is moved into the vector.
    CSize size = pImage ? CSize(static_cast<int>(pImage->GetWidth()), static_cast<int>(pImage->GetHeight()))
                        : CSize(0, 0);
    if (nIndex == -1)
    {
        // An append needs a loaded image and a free cell, so a failed append leaves no gap. A
        // replace stores even a null image, which leaves that place blank.
        if (!pImage || !HasRoom(m_vecImages.size()))
            return FALSE;
        m_vecImages.push_back(std::move(pImage));
        m_vecImageSizes.push_back(size);
    }
    else
    {
        if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_vecImages.size())
            return FALSE;
        m_vecImages[nIndex] = std::move(pImage);
        m_vecImageSizes[nIndex] = size;
    }
    // The swatches in the cached layers changed, so the layers are rebuilt.
    Rerender();
    return TRUE;
}

BOOL CSelectBox::SetImage(const CString& strImage, int nIndex)
{
    // The index is checked before loading, so a bad index costs no load.
    if (nIndex != -1 && (nIndex < 0 || static_cast<size_t>(nIndex) >= m_vecImages.size()))
        return FALSE;
    std::unique_ptr<Gdiplus::Image> pImage = LoadControlImage(strImage, m_nImageUseECM);
    BOOL bLoaded = pImage != nullptr;
    // bLoaded is taken before the move. The result is TRUE only when the image both loaded and was
    // placed.
    return PlaceImage(std::move(pImage), nIndex) && bLoaded;
}

BOOL CSelectBox::SetImage(UINT nResourceID, const CString& strType, int nIndex)
{
    if (nIndex != -1 && (nIndex < 0 || static_cast<size_t>(nIndex) >= m_vecImages.size()))
        return FALSE;
    Gdiplus::Image* pLoaded = nullptr;
    std::unique_ptr<Gdiplus::Image> pImage;
    // The loader returns a raw pointer; wrapping it lets PlaceImage take ownership.
    if (LoadImageFromResource(nResourceID, strType, m_nImageUseECM, pLoaded))
        pImage.reset(pLoaded);
    BOOL bLoaded = pImage != nullptr;
    return PlaceImage(std::move(pImage), nIndex) && bLoaded;
}

BOOL CSelectBox::SetColor(Gdiplus::ARGB clr, int nIndex)
{
    if (nIndex == -1)
    {
        // Colours are capped by capacity; for example, a 4 x 2 grid holds at most 8.
        if (!HasRoom(m_vecColors.size()))
            return FALSE;
        m_vecColors.push_back(clr);
    }
    else
    {
        if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_vecColors.size())
            return FALSE;
        m_vecColors[nIndex] = clr;
    }
    Rerender();
    return TRUE;
}

void CSelectBox::SetColors(const Gdiplus::ARGB* pColors, int nCount)
{
    m_vecColors.clear();
    // A negative count becomes 0. For example, 20 colours given to a 4 x 2 grid keep the first 8.
    // A null array leaves the list empty.
    long long nTake = std::min<long long>(std::max(nCount, 0), GetCapacity());
    if (pColors)
        m_vecColors.assign(pColors, pColors + nTake);
    // Unlike SetColor, no repaint is requested here; only m_bUpdate is cleared, as Rerender also
    // does.
    m_bUpdate = FALSE;
}

// ---- mouse -------------------------------------------------------------------------------------------

BOOL CSelectBox::OnMouseMove(UINT, CPoint point)
{
    if (m_bIsDisable)
        return FALSE;
    Geometry geo = GetGeometry();
    CPoint ptHover = kNoCell;
    // Moves the point into grid coordinates: minus the control's origin and the centring offset.
    int x = point.x - m_rc.left - geo.xo;
    int y = point.y - m_rc.top - geo.yo;
    // A zero cell has no area to hover.
    if (geo.cw > 0 && geo.ch > 0 && x >= 0 && y >= 0 && x < static_cast<long long>(m_nColumns) * geo.cw &&
        y < static_cast<long long>(m_nRows) * geo.ch)
    {
        // Example: with cw 34 and xo 1, a point 70 pixels right of the control's left edge gives x
        // = 69, which is column 2.
        ptHover = CPoint(x / geo.cw, y / geo.ch);
        // The selected cell never shows hover, so its outline stays visible.
        if (ptHover == m_ptSelect)
            ptHover = kNoCell;
    }
    // Staying on the same cell requests no repaint and returns FALSE.
    if (ptHover == m_ptHover)
        return FALSE;
    m_ptHover = ptHover;
    // Only the choice of overlaid cells changed, so the cached layers are kept.
    Recompose();
    return TRUE;
}

BOOL CSelectBox::OnLButtonDown(UINT, CPoint point)
{
    // A click acts only on the hover cell, and the selected cell never becomes the hover cell, so
    // clicking the selected cell again does nothing.
    if (m_bIsDisable || !m_rc.PtInRect(point) || m_ptHover == kNoCell)
        return FALSE;
    // Row-major order: cell (2, 1) in a 4-column grid is index 6.
    long long nIndex = m_ptHover.x + static_cast<long long>(m_nColumns) * m_ptHover.y;
    // A colour cell past the last colour has no colour to report: the click is ignored.
    if (!m_bImageMode && nIndex >= static_cast<long long>(m_vecColors.size()))
        return FALSE;
    m_ptSelect = m_ptHover;
    m_ptHover = kNoCell;
    SelectBoxChoice choice{};
    if (m_bImageMode)
    {
        choice.nKind = 0;
        choice.crColor = 0xFF000000;
        // An image choice reports the cell even when it holds no image. The index is clamped
        // because the capacity may exceed the int range.
        choice.nIndex = static_cast<INT32>(std::min<long long>(nIndex, INT_MAX));
    }
    else
    {
        choice.nKind = 1;
        choice.crColor = m_vecColors[static_cast<size_t>(nIndex)];
        choice.nIndex = static_cast<INT32>(nIndex);
    }
    Recompose();
    SendToParent(MSG_BUTTON_DOWN, 0, reinterpret_cast<LPARAM>(&choice));
    return TRUE;
}

// ---- drawing -------------------------------------------------------------------------------------------

void CSelectBox::Recompose()
{
    // Passes FALSE, where Rerender clears m_bUpdate and passes TRUE; that argument is what tells
    // the two repaints apart.
    RepaintViaParent(FALSE);
}

void CSelectBox::Rerender()
{
    m_bUpdate = FALSE;
    RepaintViaParent(TRUE);
}

void CSelectBox::RenderLayers(HDC hDC, int nWidth, int nHeight, const Geometry& geo)
{
    HDC hCache = GetCacheDC();
    ::BitBlt(hCache, 0, 0, nWidth, nHeight, hDC, m_rc.left, m_rc.top, SRCCOPY);
    // With a zero cell, no grid or swatch is drawn, and all three layers are plain copies of the
    // background.
    BOOL bCells = geo.cw > 0 && geo.ch > 0;
    // Swatches held beyond the current capacity, for example after "col" shrank, are not drawn.
    long long nSwatches = std::min<long long>(
        static_cast<long long>(m_bImageMode ? m_vecImages.size() : m_vecColors.size()), GetCapacity());
    // The cell's interior inside its frame lines, shifted down to the given layer. Example: with
    // xo 1 and cw 34, cell 0 starts at x 2 and is 33 wide.
    auto inner = [&](long long i, int nLayerTop) {
        int c = static_cast<int>(i % m_nColumns);
        int r = static_cast<int>(i / m_nColumns);
        return Gdiplus::Rect(geo.xo + c * geo.cw + 1, nLayerTop + geo.yo + r * geo.ch + 1, geo.cw - 1, geo.ch - 1);
    };
    if (bCells)
    {
        Gdiplus::Graphics graphics(hCache);
        Gdiplus::Pen pen{Gdiplus::Color(m_clrFrame), 1.0f};
        // The loops below run from 0 up to and including the count, so both outer edges get a
        // line.
        int nGridRight = geo.xo + m_nColumns * geo.cw;
        int nGridBottom = geo.yo + m_nRows * geo.ch;
        for (int i = 0; i <= m_nRows; ++i)
            graphics.DrawLine(&pen, geo.xo, geo.yo + i * geo.ch, nGridRight, geo.yo + i * geo.ch);
        for (int j = 0; j <= m_nColumns; ++j)
            graphics.DrawLine(&pen, geo.xo + j * geo.cw, geo.yo, geo.xo + j * geo.cw, nGridBottom);
        for (long long i = 0; i < nSwatches; ++i)
        {
            if (m_bImageMode)
            {
                Gdiplus::Image* pImage = m_vecImages[static_cast<size_t>(i)].get();
                const CSize& size = m_vecImageSizes[static_cast<size_t>(i)];
                // A null place, left by a failed replace, stays blank.
                if (pImage)
                    graphics.DrawImage(pImage, inner(i, 0), 0, 0, size.cx, size.cy, Gdiplus::UnitPixel);
            }
            else
            {
                Gdiplus::SolidBrush brush{Gdiplus::Color(m_vecColors[static_cast<size_t>(i)])};
                graphics.FillRectangle(&brush, inner(i, 0));
            }
        }
    }
    // Layer 0, with its grid and swatches, is copied into layers 1 and 2 before their overlays are
    // drawn, so all three share the same base.
    for (int nLayer = 1; nLayer < kLayers; ++nLayer)
        ::BitBlt(hCache, 0, nLayer * nHeight, nWidth, nHeight, hCache, 0, 0, SRCCOPY);
    if (!bCells)
        return;
    Gdiplus::Graphics graphics(hCache);
    Gdiplus::SolidBrush brushHover{Gdiplus::Color(m_clrHover)};
    // The tint covers only cells that hold a swatch; empty cells keep their normal look.
    for (long long i = 0; i < nSwatches; ++i)
        graphics.FillRectangle(&brushHover, inner(i, kLayerHover * nHeight));
    // Image cells get a 2-pixel outline and colour cells a 1-pixel one, each inset by its width so
    // it stays inside the frame lines.
    int pw = m_bImageMode ? 2 : 1;
    Gdiplus::Pen penSelect{Gdiplus::Color(m_clrSelect), static_cast<Gdiplus::REAL>(pw)};
    int nTop = kLayerSelect * nHeight;
    // Every cell is outlined, whether it holds a swatch or not.
    for (int r = 0; r < m_nRows; ++r)
    {
        for (int c = 0; c < m_nColumns; ++c)
            graphics.DrawRectangle(&penSelect, geo.xo + c * geo.cw + pw, nTop + geo.yo + r * geo.ch + pw,
                                   geo.cw - pw - 1, geo.ch - pw - 1);
    }
}

void CSelectBox::CopyCell(HDC hDC, const CPoint& cell, int nLayer, const Geometry& geo)
{
    // Cells outside the current grid, such as ones left over after "col" or "row" shrank, are
    // skipped.
    if (cell == kNoCell || geo.cw <= 0 || geo.ch <= 0 || cell.x >= m_nColumns || cell.y >= m_nRows)
        return;
    int x = geo.xo + cell.x * geo.cw;
    int y = geo.yo + cell.y * geo.ch;
    ::BitBlt(hDC, m_rc.left + x, m_rc.top + y, geo.cw, geo.ch, GetCacheDC(), x, nLayer * m_rc.Height() + y, SRCCOPY);
}

void CSelectBox::DrawControl(HDC hDC, const CRect&)
{
    int nWidth = m_rc.Width();
    int nHeight = m_rc.Height();
    // The cache is three heights tall, so the height times three must fit in an int.
    if (nWidth <= 0 || nHeight <= 0 || nHeight > INT_MAX / kLayers)
        return;
    Geometry geo = GetGeometry();
    if (BeginCacheRender(hDC, nWidth, nHeight * kLayers))
        RenderLayers(hDC, nWidth, nHeight, geo);
    if (!m_bUpdate || !GetCacheDC())
        return;
    ::BitBlt(hDC, m_rc.left, m_rc.top, nWidth, nHeight, GetCacheDC(), 0, 0, SRCCOPY);
    // The selected cell comes from the outline layer and the hovered cell from the tint layer,
    // both drawn over the normal layer copied just above.
    CopyCell(hDC, m_ptSelect, kLayerSelect, geo);
    CopyCell(hDC, m_ptHover, kLayerHover, geo);
}
