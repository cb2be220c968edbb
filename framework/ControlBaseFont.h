#pragma once
// Base of every control that shows a title, uses a font and alignment, or draws from one image strip:
// the title, the font description, the two alignments and an image cut into equal frames side by
// side (one per visual state or animation step). It draws nothing itself.
#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "framework/ControlBase.h"

// Alignments as stored (and as the "align" / "valign" words give them).
enum DuiAlignment : UINT
{
    DUI_ALIGN_LEFT = 0,
    DUI_ALIGN_CENTER = 0x4000,
    DUI_ALIGN_RIGHT = 0x8000,
    DUI_VALIGN_TOP = 0,
    DUI_VALIGN_MIDDLE = 0x1000,
    DUI_VALIGN_BOTTOM = 0x2000,
};

class CControlBaseFont : public CControlBase
{
public:
    CControlBaseFont(HWND hWnd, CDuiObject* pParent);
    CControlBaseFont(HWND hWnd, CDuiObject* pParent, UINT uControlID, const CRect& rc,
                     const CString& strTitle, BOOL bIsVisible = TRUE, BOOL bIsDisable = FALSE,
                     BOOL bRresponse = TRUE, const CString& strFont = CString(), int nFontWidth = 12,
                     int nFontStyle = 0);
    ~CControlBaseFont() override;

    HRESULT SetAttribute(const CString& strName, const CString& strValue, BOOL bLoading) override;

    // ---- virtual operations added here, in order ---------------------------------------------
    virtual void DoSetTitle(const CString& strTitle);
    virtual CString GetTitle() const;
    virtual void SetAlign(UINT uAlignment, UINT uVAlignment);
    virtual void SetHAlign(UINT uAlignment);
    virtual void SetVAlign(UINT uVAlignment);
    virtual void SetFont(const CString& strFont, int nFontWidth, int nFontStyle);
    // Replace the image strip (the old one is deleted first, so a failed load leaves none).
    virtual BOOL SetImageFromFile(const CString& strFile);
    virtual BOOL SetImageFromResource(UINT nResourceID, const CString& strType);

    void SetTitle(const CString& strTitle);
    // An image value: a name with "." is a file, anything else a resource id tried as "PNG", then
    // "BMP".
    BOOL SetImage(const CString& strImage);
    // Stores the frame count only; an image already loaded keeps its frame width.
    void SetImageCount(int nCount) { m_nImagePicCount = nCount; }

    static int ConvertHAlign(UINT uAlignment);
    static UINT ConvertVAlign(UINT uVAlignment);

    CString GetFontFace() const { return m_strFont; }
    int GetFontSize() const { return m_nFontWidth; }
    int GetFontStyle() const { return m_fontStyle; }
    UINT GetHAlign() const { return m_uAlignment; }
    UINT GetVAlign() const { return m_uVAlignment; }
    Gdiplus::Image* GetImage() const { return m_pImage.get(); }
    int GetImageCount() const { return m_nImagePicCount; }
    // Frame width (image width / frame count) and image height; 0 without an image.
    CSize GetImageFrameSize() const { return m_sizeImage; }

protected:
    // Takes a freshly loaded image: sizes the frames and asks for a repaint.
    void AdoptImage(Gdiplus::Image* pImage);
    // The same for a picture other controls show too (rows that name one file hold one decoded
    // copy between them): drawing only ever reads the image, never writes its pixels.
    void ShareImage(std::shared_ptr<Gdiplus::Image> pImage);
    // Frame width for an image of that width, with a frame count below 1 read as 1.
    int FrameWidthOf(int nImageWidth) const;
    // Draws frame nFrame of the image stretched in nine parts with border nBorder over rcDest of hDC,
    // as DrawNineGridImage through a GDI+ graphics of hDC would, from the look kept for that place.
    void DrawImageFrameNineGrid(HDC hDC, const CRect& rcDest, int nFrame, int nBorder) const;

    CString m_strTitle;
    CString m_strFont;
    int m_nFontWidth = 12;
    int m_fontStyle = 0;
    UINT m_uAlignment = DUI_ALIGN_LEFT;
    UINT m_uVAlignment = DUI_VALIGN_TOP;
    std::shared_ptr<Gdiplus::Image> m_pImage;
    CSize m_sizeImage;  // frame width, image height
    int m_nImagePicCount = 4;
};
