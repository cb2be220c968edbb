#include "pagecontrols/ImageCopyCache.h"

BOOL CImageCopyCache::Draw(HDC hdc, const std::shared_ptr<Gdiplus::Image>& pImage, const CRect& rcDest,
                           const CRect& rcSource)
{
    if (!pImage)
        return FALSE;
    auto it = m_map.find(pImage.get());
    if (it != m_map.end() && it->second.source.lock() != pImage)
    {
        // The image this copy was made of is gone and a new one lives at its address.
        m_map.erase(it);
        it = m_map.end();
    }
    if (it == m_map.end())
    {
        if (m_map.size() >= kPruneAt)
            Prune();
        Entry entry;
        entry.source = pImage;
        entry.copy = std::make_unique<CPremultipliedImage>();
        if (!entry.copy->Create(pImage.get()))
            return FALSE;
        it = m_map.emplace(pImage.get(), std::move(entry)).first;
    }
    it->second.copy->Draw(hdc, rcDest, rcSource);
    return TRUE;
}

void CImageCopyCache::Prune()
{
    for (auto it = m_map.begin(); it != m_map.end();)
    {
        if (it->second.source.expired())
            it = m_map.erase(it);
        else
            ++it;
    }
    // Still full of live images: a list of thousands of distinct icons keeps only the latest ones.
    if (m_map.size() >= kPruneAt)
        m_map.clear();
}
