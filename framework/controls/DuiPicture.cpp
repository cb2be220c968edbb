/*
 * Draws one image into the control's rectangle in one of five modes: natural size with alignment,
 * tiled, stretched, or a nine-grid with one even frame or four separate borders. The mode and
 * border sizes come from attributes or from SetShowMode and SetMidMode, which drop the cached
 * picture and ask the parent to repaint. Drawing goes through the control's cache: DrawControl
 * refills it with the background and RenderPicture's output, then copies it to the target.
 */
#include "framework/controls/DuiPicture.h"

#include <gdiplus.h>

#include <algorithm>
#include <cwchar>

#include "framework/DrawingRoutines.h"

CDuiPicture::CDuiPicture(HWND hWnd, CDuiObject* pParent) : CControlBaseFont(hWnd, pParent)
{
    m_nImagePicCount = 1;
}

CDuiPicture::CDuiPicture(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc, BOOL bIsVisible)
    : CControlBaseFont(hWnd, pParent, uControlID, rc, CString(), bIsVisible, FALSE, TRUE, CString(), 12, 0)
{
    m_nImagePicCount = 1;
}

CDuiPicture::~CDuiPicture() = default;

BOOL CDuiPicture::IsClass(LPCWSTR lpszName) const
{
    return (lpszName && wcscmp(lpszName, kClassTag) == 0) ? TRUE : FALSE;
}

int CDuiPicture::SetShowMode(int nShowMode, int nFrameSize)
{
    // When the mode is unchanged, nothing happens and 0 is returned, unless frame mode is kept
    // with a different frame size. Otherwise the cache is dropped, the parent repaints and 1 is
    // returned.
    if (nShowMode == m_nShowMode && (nShowMode != enSMFrame || nFrameSize == m_nFrameSize))
        return 0;
    m_nFrameSize = nFrameSize;
    m_nShowMode = nShowMode;
    m_bUpdate = FALSE;
    RepaintViaParent(TRUE);
    return 1;
}

int CDuiPicture::SetMidMode(int nWLT, int nHLT, int nWRB, int nHRB)
{
    // Setting the four borders always switches to mid mode and repaints, even when the values are
    // the same.
    m_nWLT = nWLT;
    m_nHLT = nHLT;
    m_nWRB = nWRB;
    m_nHRB = nHRB;
    m_nShowMode = enSMMID;
    m_bUpdate = FALSE;
    RepaintViaParent(TRUE);
    return 1;
}

HRESULT CDuiPicture::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    HRESULT hr = CControlBaseFont::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;
    struct IntField
    {
        const wchar_t* pszName;
        int CDuiPicture::*pField;
    };
    // Each numeric attribute maps to its field through a pointer to member; a match stores the
    // parsed number and returns 1.
    static const IntField kFields[] = {
        {L"framesize", &CDuiPicture::m_nFrameSize},
        {L"width-lt", &CDuiPicture::m_nWLT},
        {L"height-lt", &CDuiPicture::m_nHLT},
        {L"width-rb", &CDuiPicture::m_nWRB},
        {L"height-rb", &CDuiPicture::m_nHRB},
    };
    for (const IntField& field : kFields)
    {
        if (strName == field.pszName)
        {
            this->*field.pField = ParseDecimalInt(strValue);
            return 1;
        }
    }
    if (strName == L"mode")
    {
        static const wchar_t* const kModes[] = {L"normal", L"tile", L"extrude", L"frame", L"mid"};
        // The name's position in the list, normal 0 through mid 4, becomes the mode. An unknown
        // name gives E_FAIL and leaves the mode unchanged.
        for (int i = 0; i < 5; ++i)
        {
            if (strValue == kModes[i])
            {
                m_nShowMode = i;
                return 0;
            }
        }
        return E_FAIL;
    }
    return E_FAIL;
}

void CDuiPicture::RenderPicture(HDC hdcCache, int w, int h)
{
    Gdiplus::Image* pImage = m_pImage.get();
    int fw = m_sizeImage.cx;
    int fh = m_sizeImage.cy;
    // Without an image, or with an empty image size, nothing is drawn and the cache keeps only the
    // background.
    if (!pImage || fw <= 0 || fh <= 0)
        return;
    Gdiplus::Graphics graphics(hdcCache);
    switch (m_nShowMode)
    {
    case enSMNormal:
    {
        // The image keeps its natural size. Centred, a 40-pixel image in 100 pixels starts at 30,
        // and an image larger than the control gets a negative start and is cut on both sides.
        int x = m_uAlignment == DUI_ALIGN_LEFT ? 0 : m_uAlignment == DUI_ALIGN_RIGHT ? w - fw
                                                                                     : (w - fw) / 2;
        int y = m_uVAlignment == DUI_VALIGN_TOP ? 0 : m_uVAlignment == DUI_VALIGN_BOTTOM ? h - fh
                                                                                         : (h - fh) / 2;
        graphics.DrawImage(pImage, Gdiplus::Rect(x, y, fw, fh), 0, 0, fw, fh, Gdiplus::UnitPixel);
        break;
    }
    case enSMTile:
        // Tiles are cut, not scaled: the last column and row show the top-left part of the frame.
        for (int j = 0; j <= w / fw; ++j)
        {
            // For a width of 100 and 40-pixel frames the columns are 40, 40 and 20 wide. A width
            // of exactly 80 makes a third column of width 0, which the check below skips.
            int nTileWidth = std::min(fw, w - j * fw);
            for (int i = 0; i <= h / fh; ++i)
            {
                int nTileHeight = std::min(fh, h - i * fh);
                if (nTileWidth <= 0 || nTileHeight <= 0)
                    continue;
                graphics.DrawImage(pImage, Gdiplus::Rect(j * fw, i * fh, nTileWidth, nTileHeight), 0, 0,
                                   nTileWidth, nTileHeight, Gdiplus::UnitPixel);
            }
        }
        break;
    case enSMExtrude:
        // The whole image is scaled to fill the control, ignoring its proportions.
        graphics.DrawImage(pImage, Gdiplus::Rect(0, 0, w, h), 0, 0, fw, fh, Gdiplus::UnitPixel);
        break;
    case enSMFrame:
        // The nine-grid keeps an even border of m_nFrameSize around the stretched middle.
        DrawNineGridImage(&graphics, pImage, CRect(0, 0, w, h), 0, 0, fw, fh, m_nFrameSize);
        break;
    case enSMMID:
        // The nine-grid keeps the four separately set border sizes around the stretched middle.
        DrawNineGridImageBorders(&graphics, pImage, CRect(0, 0, w, h), 0, 0, fw, fh, m_nWLT, m_nHLT, m_nWRB,
                                 m_nHRB);
        break;
    default:
        break;
    }
}

void CDuiPicture::DrawControl(HDC hDC, const CRect&)
{
    int nWidth = m_rc.Width();
    int nHeight = m_rc.Height();
    // The cache is refilled only when BeginCacheRender returns TRUE, background first and then the
    // picture. It is copied to the target on every call, and the update rectangle is not used.
    if (BeginCacheRender(hDC, nWidth, nHeight))
    {
        CopyBackgroundToCache(hDC);
        RenderPicture(GetCacheDC(), nWidth, nHeight);
    }
    CopyCacheToDest(hDC);
}
