#pragma once
// Premultiplied copies of the images that rows and cells loaded from files, kept while the images
// live, so that a row image costs one AlphaBlend per paint instead of a GDI+ conversion. The cache
// holds no image alive: it watches each through a weak reference, and a copy whose image is gone is
// never drawn (its address may be taken by a new image).
#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <unordered_map>

#include "framework/controls/PremultipliedImage.h"
#include "platform/Geometry.h"

class CImageCopyCache
{
public:
    CImageCopyCache() = default;
    CImageCopyCache(const CImageCopyCache&) = delete;
    CImageCopyCache& operator=(const CImageCopyCache&) = delete;

    // Blends the source part of the image onto hdc at rcDest; FALSE when no copy could be made (the
    // caller may then draw the image itself).
    BOOL Draw(HDC hdc, const std::shared_ptr<Gdiplus::Image>& pImage, const CRect& rcDest, const CRect& rcSource);
    void Clear() { m_map.clear(); }
    size_t GetCount() const { return m_map.size(); }

private:
    struct Entry
    {
        std::weak_ptr<Gdiplus::Image> source;
        std::unique_ptr<CPremultipliedImage> copy;
    };
    void Prune();

    static constexpr size_t kPruneAt = 256;
    std::unordered_map<const Gdiplus::Image*, Entry> m_map;
};
