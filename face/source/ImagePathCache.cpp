/*
 * Caches decoded pictures by lower-cased path: Get looks the key up and, on a miss, calls the
 * loader once, counts the attempt and stores the result, null included, so a failing file is not
 * tried again until Clear.
 */
#include "face/source/ImagePathCache.h"

#include "face/source/IconFileDecoder.h"
#include "framework/DuiSystem.h"

CImagePathCache::CImagePathCache() : m_loader(&CImagePathCache::LoadDecoded) {}

CImagePathCache::CImagePathCache(Loader loader) : m_loader(std::move(loader)) {}

CImagePathCache::Picture CImagePathCache::Get(const CString& strPath)
{
    // An empty path is neither loaded, counted nor stored.
    if (strPath.IsEmpty())
        return Picture();
    CString strKey = strPath;
    strKey.MakeLower();
    std::wstring key(strKey.GetString(), strKey.GetLength());
    auto it = m_map.find(key);
    if (it != m_map.end())
        return it->second;
    ++m_nDecodes;
    Picture picture(m_loader ? m_loader(strPath) : nullptr);
    m_map.emplace(std::move(key), picture);
    return picture;
}

Gdiplus::Image* CImagePathCache::LoadDecoded(const CString& strPath)
{
    Gdiplus::Image* pLoaded = CIconFileDecoder::Decode(strPath);
    // The direct .ico reader is tried first; only when it declines does the framework's loader
    // run.
    if (!pLoaded && (!DuiSystem::Instance()->LoadImageFile(strPath, FALSE, pLoaded) || !pLoaded))
        return nullptr;
    std::unique_ptr<Gdiplus::Image> source(pLoaded);
    const UINT cx = source->GetWidth();
    const UINT cy = source->GetHeight();
    // Zero sizes and sides above 4096 pixels are refused before a bitmap of that size is made.
    if (cx == 0 || cy == 0 || cx > 4096 || cy > 4096)
        return nullptr;
    auto* pBitmap = new Gdiplus::Bitmap(static_cast<INT>(cx), static_cast<INT>(cy), PixelFormat32bppARGB);
    {
        Gdiplus::Graphics graphics(pBitmap);
        graphics.DrawImage(source.get(), 0, 0, static_cast<INT>(cx), static_cast<INT>(cy));
    }
    if (pBitmap->GetLastStatus() != Gdiplus::Ok)
    {
        delete pBitmap;
        return nullptr;
    }
    return pBitmap;
}
