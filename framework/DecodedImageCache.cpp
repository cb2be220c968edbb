#include "framework/DecodedImageCache.h"

#include <cwchar>

Gdiplus::Image* DecodedImageCache::Copy(const std::wstring& key, const std::function<Gdiplus::Image*()>& decode)
{
    CriticalSectionLock lock(m_lock);
    auto it = m_images.find(key);
    if (it == m_images.end())
    {
        std::unique_ptr<Gdiplus::Image> decoded(decode());
        if (!decoded || decoded->GetLastStatus() != Gdiplus::Ok)
            return nullptr;
        it = m_images.emplace(key, std::move(decoded)).first;
    }
    Gdiplus::Image* copy = it->second->Clone();
    if (copy && copy->GetLastStatus() != Gdiplus::Ok)
    {
        delete copy;
        copy = nullptr;
    }
    return copy;
}

void DecodedImageCache::Prime(const std::wstring& key, const std::function<Gdiplus::Image*()>& decode)
{
    {
        CriticalSectionLock lock(m_lock);
        if (m_images.count(key))
            return;
    }
    std::unique_ptr<Gdiplus::Image> decoded(decode());
    if (!decoded || decoded->GetLastStatus() != Gdiplus::Ok)
        return;
    CriticalSectionLock lock(m_lock);
    if (!m_images.count(key))
        m_images.emplace(key, std::move(decoded));
}

void DecodedImageCache::Clear()
{
    CriticalSectionLock lock(m_lock);
    m_images.clear();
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
    wchar_t stamp[80];
    swprintf(stamp, 80, L"disk|%d|%08lx%08lx|%08lx%08lx|", useEcm ? 1 : 0, data.nFileSizeHigh, data.nFileSizeLow,
             data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
    return stamp + std::wstring(path);
}

std::wstring DecodedImageCache::ArchiveKey(const wchar_t* item, BOOL useEcm)
{
    return std::wstring(useEcm ? L"zip|1|" : L"zip|0|") + (item ? item : L"");
}
