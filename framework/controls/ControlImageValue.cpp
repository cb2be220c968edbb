/*
 * Turns an image attribute value into a loaded GDI+ image. The value is first resolved through the
 * skin table, then a text with a dot is loaded as a file and anything else as a program resource
 * id. The caller owns the result.
 */
#include "framework/controls/ControlImageValue.h"

#include "framework/DuiSystem.h"
#include "framework/ImageLoaders.h"
#include "framework/ValueGrammar.h"

CString ResolveImageValue(const CString& strValue)
{
    if (strValue.Find(L"skin:") == 0)
        return DuiSystem::Instance()->ResolveSkin(strValue);
    return strValue;
}

std::unique_ptr<Gdiplus::Image> LoadControlImage(const CString& strValue, BOOL bUseEcm)
{
    CString strImage = ResolveImageValue(strValue);
    if (strImage.IsEmpty())
        return nullptr;
    Gdiplus::Image* pImage = nullptr;
    BOOL bLoaded = FALSE;
    if (strImage.Find(L'.') >= 0)
    {
        bLoaded = DuiSystem::Instance()->LoadImageFile(strImage, bUseEcm, pImage);
    }
    else
    {
        // A value without a dot is read as a decimal resource id; for example "131" is tried as a
        // "PNG" resource and, only if that fails, as a "BMP" one.
        UINT nID = static_cast<UINT>(ParseDecimalInt(strImage));
        bLoaded = LoadImageFromResource(nID, L"PNG", bUseEcm, pImage) ||
                  LoadImageFromResource(nID, L"BMP", bUseEcm, pImage);
    }
    // Ownership is taken before the result is checked, so an image a failed loader still handed
    // back is deleted here.
    std::unique_ptr<Gdiplus::Image> pLoaded(pImage);
    if (!bLoaded)
        pLoaded.reset();
    return pLoaded;
}
