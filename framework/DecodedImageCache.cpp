/*
 * Keeps decoded GDI+ images by key in one map guarded by a single critical section. Copy and Share
 * both go through Find, which decodes on a miss and stores the result through Keep. Keep allows
 * one key per disk file, so a newer stamped version drops the older image and its premultiplied
 * copy. Prime decodes outside the lock and checks the key before and after. TakePremultiplied
 * hands each ahead-made bitmap out once.
 */
#include "framework/DecodedImageCache.h"

#include <cwchar>

#include "framework/PremultipliedBitmap.h"

Gdiplus::Image* DecodedImageCache::Copy(const std::wstring& key, const std::function<Gdiplus::Image*()>& decode)
{
    CriticalSectionLock lock(m_lock);
    // Decode runs with the lock held, so a second caller for the same key waits and then finds the
    // kept image instead of decoding again.
    std::shared_ptr<Gdiplus::Image> kept = Find(key, decode);
    return kept ? CloneOf(*kept) : nullptr;
}

std::shared_ptr<Gdiplus::Image> DecodedImageCache::Share(const std::wstring& key,
                                                         const std::function<Gdiplus::Image*()>& decode)
{
    CriticalSectionLock lock(m_lock);
    return Find(key, decode);
}

std::shared_ptr<Gdiplus::Image> DecodedImageCache::Find(const std::wstring& key,
                                                        const std::function<Gdiplus::Image*()>& decode)
{
    auto it = m_images.find(key);
    if (it != m_images.end())
        return it->second;
    std::unique_ptr<Gdiplus::Image> decoded(decode());
    // A failed decode is deleted by the unique_ptr and nothing is stored, so a later call tries
    // again.
    if (!decoded || decoded->GetLastStatus() != Gdiplus::Ok)
        return nullptr;
    return Keep(key, std::move(decoded));
}

std::shared_ptr<Gdiplus::Image>& DecodedImageCache::Keep(const std::wstring& key,
                                                         std::unique_ptr<Gdiplus::Image> decoded)
{
    std::wstring file = FileOf(key);
    if (!file.empty())
    {
        std::wstring& kept = m_fileVersions[file];
        // For kept key "disk|0|p|s1" and new key "disk|0|p|s2", the s1 image is erased from the
        // map; sharers holding it keep their own reference.
        if (!kept.empty() && kept != key)
        {
            auto old = m_images.find(kept);
            if (old != m_images.end())
            {
                // The copy is dropped before its image, so no entry outlives the address it is
                // keyed by.
                m_premultiplied.erase(old->second.get());
                m_images.erase(old);
            }
        }
        kept = key;
    }
    // operator[] creates or replaces the entry; the reference returned stays valid across later
    // inserts.
    std::shared_ptr<Gdiplus::Image>& slot = m_images[key];
    slot = std::move(decoded);
    return slot;
}

std::wstring DecodedImageCache::FileOf(const std::wstring& key)
{
    // "disk|<ecm>|<path>|<stamp>": a path holds no '|'.
    if (key.compare(0, 5, L"disk|") != 0)
        return std::wstring();
    // For "disk|1|p|s", the last '|' is at 8, giving "disk|1|p". The ECM digit stays, so both
    // modes of one path count as separate files.
    size_t end = key.rfind(L'|');
    return end > 5 ? key.substr(0, end) : std::wstring();
}

Gdiplus::Image* DecodedImageCache::CloneOf(Gdiplus::Image& image)
{
    // Clone may fail with an error status; such a copy is deleted and null returned.
    Gdiplus::Image* copy = image.Clone();
    if (copy && copy->GetLastStatus() != Gdiplus::Ok)
    {
        delete copy;
        copy = nullptr;
    }
    return copy;
}

void DecodedImageCache::Prime(const std::wstring& key, const std::function<Gdiplus::Image*()>& decode)
{
    PrimeKept(key, decode, false);
}

void DecodedImageCache::PrimePremultiplied(const std::wstring& key, const std::function<Gdiplus::Image*()>& decode)
{
    PrimeKept(key, decode, true);
}

void DecodedImageCache::PrimeKept(const std::wstring& key, const std::function<Gdiplus::Image*()>& decode,
                                  bool bPremultiply)
{
    {
        CriticalSectionLock lock(m_lock);
        if (m_images.count(key))
            return;
    }
    std::unique_ptr<Gdiplus::Image> decoded(decode());
    if (!decoded || decoded->GetLastStatus() != Gdiplus::Ok)
        return;
    // Made while the image is still this thread's alone: once kept, the window thread may draw it.
    CBitmap copy;
    bool bCopy = bPremultiply && PremultipliedBitmap::Make(decoded.get(), copy);
    CriticalSectionLock lock(m_lock);
    // Checked again, since another thread may have kept the key during the decode; this decode is
    // then dropped.
    if (m_images.count(key))
        return;
    const Gdiplus::Image* pKept = Keep(key, std::move(decoded)).get();
    if (bCopy)
        m_premultiplied[pKept] = std::move(copy);
}

bool DecodedImageCache::TakePremultiplied(const Gdiplus::Image* pImage, CBitmap& bitmap)
{
    CriticalSectionLock lock(m_lock);
    auto it = m_premultiplied.find(pImage);
    if (it == m_premultiplied.end())
        return false;
    // Moved out and erased, so each copy is handed over once.
    bitmap = std::move(it->second);
    m_premultiplied.erase(it);
    return !bitmap.IsNull();
}

void DecodedImageCache::Clear()
{
    CriticalSectionLock lock(m_lock);
    // Cleared first, since its keys are addresses of images in m_images.
    m_premultiplied.clear();
    m_images.clear();
    m_fileVersions.clear();
}

size_t DecodedImageCache::Size()
{
    CriticalSectionLock lock(m_lock);
    return m_images.size();
}

std::wstring DecodedImageCache::DiskKey(const wchar_t* path, BOOL useEcm)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!path || !::GetFileAttributesExW(path, GetFileExInfoStandard, &data))
        return std::wstring();
    wchar_t stamp[64];
    // The stamp holds size and last write time in hex, 35 characters, so any change to either
    // gives a new key.
    swprintf(stamp, 64, L"|%08lx%08lx.%08lx%08lx", data.nFileSizeHigh, data.nFileSizeLow,
             data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
    return std::wstring(useEcm ? L"disk|1|" : L"disk|0|") + path + stamp;
}

std::wstring DecodedImageCache::ArchiveKey(const wchar_t* item, BOOL useEcm)
{
    // Archive keys carry no stamp, and FileOf returns empty for them, so no version ever replaces
    // them.
    return std::wstring(useEcm ? L"zip|1|" : L"zip|0|") + (item ? item : L"");
}
