/*
 * Builds title, font, alignment and image-strip handling on the control base. SetTitle, SetAlign,
 * SetFont and ShareImage store their values, then ask the parent to repaint the control's
 * rectangle when the control is visible and has a parent. An image comes from a file, as a decoded
 * copy shared with other controls, or from a numbered resource. Either way it is held by a shared
 * pointer, and m_sizeImage keeps the size of one frame of the strip. SetAttribute handles title,
 * font, alignment and image attributes only when the base returns E_FAIL for them. ConvertHAlign
 * and ConvertVAlign turn the stored alignment into drawing codes.
 */
#include "framework/ControlBaseFont.h"

#include "framework/DrawingRoutines.h"
#include "framework/DuiFontInfo.h"
#include "framework/DuiSystem.h"
#include "framework/ImageLoaders.h"

namespace {

// Every font face this class stores from a constructor or SetFont goes through the system's
// default-font chooser, not the raw name.
CString DefaultFontFace(const CString& strFace)
{
    return DuiSystem::Instance()->ChooseDefaultFont(strFace);
}

// Gives 1 while markup is loading and 0 for a later change; "font", "image" and "skin" return
// this, the other attributes here return a fixed 1 or 0.
HRESULT LoadingResult(BOOL bLoading)
{
    return bLoading ? 1 : 0;
}

}  // namespace

// The factory form starts with an empty title and the face the chooser gives for an empty name.
CControlBaseFont::CControlBaseFont(HWND hWnd, CDuiObject* pParent)
    : CControlBase(hWnd, pParent),
      m_strFont(DefaultFontFace(CString()))
{
}

CControlBaseFont::CControlBaseFont(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc,
                                   const CString& strTitle, BOOL bIsVisible, BOOL bIsDisable,
                                   BOOL bRresponse, const CString& strFont, int nFontWidth,
                                   int nFontStyle)
    : CControlBase(hWnd, pParent, uControlID, rc, bIsVisible, bIsDisable, bRresponse),
      m_strTitle(strTitle),
      m_strFont(DefaultFontFace(strFont)),
      m_nFontWidth(nFontWidth),
      m_fontStyle(nFontStyle)
{
}

CControlBaseFont::~CControlBaseFont() = default;

void CControlBaseFont::DoSetTitle(const CString& strTitle)
{
    m_strTitle = strTitle;
}

CString CControlBaseFont::GetTitle() const
{
    return m_strTitle;
}

void CControlBaseFont::SetTitle(const CString& strTitle)
{
    DoSetTitle(strTitle);
    // Pages title cell controls before they have a parent; those repaint once they are placed.
    if (m_bIsVisible && m_pParent)
        m_pParent->OnControlUpdate(m_rc, TRUE, this);
}

void CControlBaseFont::SetAlign(UINT uAlignment, UINT uVAlignment)
{
    // An unchanged pair returns early, so no repaint is requested.
    if (uAlignment == m_uAlignment && uVAlignment == m_uVAlignment)
        return;
    m_uAlignment = uAlignment;
    m_uVAlignment = uVAlignment;
    if (m_bIsVisible && m_pParent)
        m_pParent->OnControlUpdate(m_rc, TRUE, this);
}

void CControlBaseFont::SetHAlign(UINT uAlignment)
{
    SetAlign(uAlignment, m_uVAlignment);
}

void CControlBaseFont::SetVAlign(UINT uVAlignment)
{
    SetAlign(m_uAlignment, uVAlignment);
}

void CControlBaseFont::SetFont(const CString& strFont, int nFontWidth, int nFontStyle)
{
    // The name is compared with the stored face, which is the chooser's result and not the name
    // last passed in.
    if (strFont == m_strFont && nFontWidth == m_nFontWidth && nFontStyle == m_fontStyle)
        return;
    m_strFont = DefaultFontFace(strFont);
    m_nFontWidth = nFontWidth;
    m_fontStyle = nFontStyle;
    if (m_bIsVisible && m_pParent)
        m_pParent->OnControlUpdate(m_rc, TRUE, this);
}

// The strip's width is split into img-count frames, and a count at or below 0 counts as 1: 300
// pixels with count 3 gives 100, with count 0 gives 300.
int CControlBaseFont::FrameWidthOf(int nImageWidth) const
{
    return nImageWidth / (m_nImagePicCount > 0 ? m_nImagePicCount : 1);
}

void CControlBaseFont::AdoptImage(Gdiplus::Image* pImage)
{
    // The shared pointer takes ownership, so the caller must not delete pImage; it is deleted when
    // the last holder lets it go.
    ShareImage(std::shared_ptr<Gdiplus::Image>(pImage));
}

void CControlBaseFont::ShareImage(std::shared_ptr<Gdiplus::Image> pImage)
{
    m_pImage = std::move(pImage);
    // Clearing the image zeroes the size and asks for no repaint.
    if (!m_pImage)
    {
        m_sizeImage = CSize(0, 0);
        return;
    }
    // The frame width is worked out only here, so "img-count" must be set before the image for it
    // to count; a later change leaves m_sizeImage as it was.
    m_sizeImage.cx = FrameWidthOf(static_cast<int>(m_pImage->GetWidth()));
    m_sizeImage.cy = static_cast<int>(m_pImage->GetHeight());
    if (m_bIsVisible && m_pParent)
        m_pParent->OnControlUpdate(m_rc, TRUE, this);
}

void CControlBaseFont::DrawImageFrameNineGrid(HDC hDC, const CRect& rcDest, int nFrame, int nBorder) const
{
    if (!m_pImage)
        return;
    // Frame nFrame starts at nFrame frame widths across the strip, such as x = 200 for frame 2 of
    // 100-pixel frames, and the same border is kept on all four sides.
    const ScaledLookCache::NineGrid grid = {nFrame * m_sizeImage.cx, 0, m_sizeImage.cx, m_sizeImage.cy,
                                            nBorder, nBorder, nBorder, nBorder};
    DuiSystem::Instance()->GetScaledLooks().DrawNineGrid(hDC, m_pImage, rcDest, grid);
}

BOOL CControlBaseFont::SetImageFromFile(const CString& strFile)
{
    // The old image is dropped first, so a failed load leaves the control with no image at all.
    m_pImage.reset();
    m_sizeImage = CSize(0, 0);
    // Many controls name the same strip: they draw the one decoded image instead of a copy each.
    std::shared_ptr<Gdiplus::Image> pImage;
    if (!DuiSystem::Instance()->LoadSharedImage(strFile, m_nImageUseECM, pImage))
        return FALSE;
    ShareImage(std::move(pImage));
    return TRUE;
}

BOOL CControlBaseFont::SetImageFromResource(UINT nResourceID, const CString& strType)
{
    m_pImage.reset();
    m_sizeImage = CSize(0, 0);
    Gdiplus::Image* pImage = nullptr;
    // A loader that reports success but gives back a null image also counts as a failure.
    if (!LoadImageFromResource(nResourceID, strType, m_nImageUseECM, pImage) || !pImage)
        return FALSE;
    AdoptImage(pImage);
    return TRUE;
}

BOOL CControlBaseFont::SetImage(const CString& strImage)
{
    // A dot marks a file name ("logo.png"); anything else is read as a decimal resource id
    // ("130"), tried as PNG and then as BMP.
    if (strImage.Find(L'.') >= 0)
        return SetImageFromFile(strImage);
    UINT nID = static_cast<UINT>(ParseDecimalInt(strImage));
    if (SetImageFromResource(nID, L"PNG"))
        return TRUE;
    return SetImageFromResource(nID, L"BMP");
}

int CControlBaseFont::ConvertHAlign(UINT uAlignment)
{
    // Any value other than center or right gives near alignment.
    switch (uAlignment)
    {
    case DUI_ALIGN_CENTER:
        return Gdiplus::StringAlignmentCenter;
    case DUI_ALIGN_RIGHT:
        return Gdiplus::StringAlignmentFar;
    default:
        return Gdiplus::StringAlignmentNear;
    }
}

UINT CControlBaseFont::ConvertVAlign(UINT uVAlignment)
{
    // Any value other than middle or bottom gives the top code.
    switch (uVAlignment)
    {
    case DUI_VALIGN_MIDDLE:
        return kAlignMiddle;
    case DUI_VALIGN_BOTTOM:
        return kAlignBottom;
    default:
        return kAlignTop;
    }
}

HRESULT CControlBaseFont::SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading)
{
    // The base handles its attributes first; only the names it rejects with E_FAIL are tried
    // below.
    HRESULT hr = CControlBase::SetAttribute(strName, strValue, bLoading);
    if (hr != E_FAIL)
        return hr;

    if (strName == L"title")
    {
        m_strTitle = strValue;
        ExpandStringRefs(m_strTitle);
        return 1;
    }
    if (strName == L"font")
    {
        DuiFontInfo info;
        // An empty or unknown font name fails and leaves the stored face, size and style
        // unchanged.
        if (strValue.IsEmpty() || !DuiSystem::Instance()->LookupFont(strValue, info))
            return E_FAIL;
        m_strFont = info.strFont;
        m_nFontWidth = info.nFontSize;
        m_fontStyle = info.nFontStyle;
        return LoadingResult(bLoading);
    }
    if (strName == L"fontname")
    {
        m_strFont = strValue;
        ExpandStringRefs(m_strFont);
        return 1;
    }
    if (strName == L"fontwidth")
    {
        m_nFontWidth = ParseDecimalInt(strValue);
        return 1;
    }
    if (strName == L"valign")
    {
        // An unknown word returns E_FAIL and keeps the previous alignment; no repaint is requested
        // here.
        if (strValue == L"top")
            m_uVAlignment = DUI_VALIGN_TOP;
        else if (strValue == L"middle")
            m_uVAlignment = DUI_VALIGN_MIDDLE;
        else if (strValue == L"bottom")
            m_uVAlignment = DUI_VALIGN_BOTTOM;
        else
            return E_FAIL;
        return 0;
    }
    if (strName == L"align")
    {
        if (strValue == L"left")
            m_uAlignment = DUI_ALIGN_LEFT;
        else if (strValue == L"center")
            m_uAlignment = DUI_ALIGN_CENTER;
        else if (strValue == L"right")
            m_uAlignment = DUI_ALIGN_RIGHT;
        else
            return E_FAIL;
        return 0;
    }
    if (strName == L"image")
    {
        if (strValue.IsEmpty())
            return E_FAIL;
        CString strImage = strValue;
        if (strImage.Find(L"skin:") == 0)
        {
            // An unknown skin name fails before anything is deleted: the old image stays.
            strImage = DuiSystem::Instance()->ResolveSkin(strImage);
            if (strImage.IsEmpty())
                return E_FAIL;
        }
        // Once a name is resolved, SetImage drops the old image before loading, so a failed load
        // leaves none.
        return SetImage(strImage) ? LoadingResult(bLoading) : E_FAIL;
    }
    if (strName == L"skin")
    {
        CString strFile = DuiSystem::Instance()->ResolveSkin(strValue);
        if (strFile.IsEmpty())
            return E_FAIL;
        return SetImage(strFile) ? LoadingResult(bLoading) : E_FAIL;
    }
    if (strName == L"img-count")
    {
        // The count is only stored; it affects the frame width of the next image that is set.
        m_nImagePicCount = ParseDecimalInt(strValue);
        return 1;
    }
    return E_FAIL;
}
