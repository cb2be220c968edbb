#include "framework/SkinImagePrefetch.h"

#include "framework/ImageLoaders.h"

namespace {

// One decode of a skin picture takes milliseconds; a thread that has not ended after this long is
// stuck, and waiting longer would only hang the caller too.
const DWORD kStopBoundMs = 10000;

}  // namespace

SkinImagePrefetch::SkinImagePrefetch(DecodedImageCache& cache) : m_cache(cache) {}

SkinImagePrefetch::~SkinImagePrefetch() { Stop(); }

void SkinImagePrefetch::Start(std::vector<std::wstring> paths, std::wstring strBackground)
{
    Stop();
    m_paths = std::move(paths);
    m_strBackground = std::move(strBackground);
    ::InterlockedExchange(&m_nStop, 0);
    m_thread.Reset(::CreateThread(nullptr, 0, &SkinImagePrefetch::Run, this, 0, nullptr));
}

void SkinImagePrefetch::Stop()
{
    if (!m_thread.IsValid())
        return;
    ::InterlockedExchange(&m_nStop, 1);
    ::WaitForSingleObject(m_thread.Get(), kStopBoundMs);
    m_thread.Reset();
    CriticalSectionLock lock(m_lock);
    m_strBackgroundKey.clear();
    m_background.DeleteObject();
}

bool SkinImagePrefetch::TakeBackground(const std::wstring& strPath, CBitmap& bitmap, SIZE& size)
{
    std::wstring key = DecodedImageCache::DiskKey(strPath.c_str(), FALSE);
    CriticalSectionLock lock(m_lock);
    if (key.empty() || key != m_strBackgroundKey || m_background.IsNull())
        return false;
    bitmap.Attach(m_background.Detach());
    size = m_backgroundSize;
    m_strBackgroundKey.clear();
    return true;
}

bool SkinImagePrefetch::WaitDone(DWORD dwMs) const
{
    return !m_thread.IsValid() || ::WaitForSingleObject(m_thread.Get(), dwMs) == WAIT_OBJECT_0;
}

DWORD WINAPI SkinImagePrefetch::Run(LPVOID pSelf)
{
    auto* self = static_cast<SkinImagePrefetch*>(pSelf);
    for (const std::wstring& path : self->m_paths)
    {
        if (self->m_nStop)
            break;
        std::wstring key = DecodedImageCache::DiskKey(path.c_str(), FALSE);
        if (key.empty())
            continue;
        self->m_cache.Prime(key, [&path]() {
            Gdiplus::Image* decoded = nullptr;
            return LoadImageFromFile(path.c_str(), FALSE, decoded) ? decoded : nullptr;
        });
    }
    if (self->m_nStop || self->m_strBackground.empty())
        return 0;
    // The key is taken before the decode: a file rewritten meanwhile no longer matches it.
    std::wstring key = DecodedImageCache::DiskKey(self->m_strBackground.c_str(), FALSE);
    CBitmap bitmap;
    SIZE size = {0, 0};
    if (key.empty() || !LoadBitmapFromFile(self->m_strBackground.c_str(), bitmap, size))
        return 0;
    CriticalSectionLock lock(self->m_lock);
    self->m_background.Attach(bitmap.Detach());
    self->m_backgroundSize = size;
    self->m_strBackgroundKey = key;
    return 0;
}
