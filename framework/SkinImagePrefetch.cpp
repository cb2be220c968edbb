#include "framework/SkinImagePrefetch.h"

#include "framework/ImageLoaders.h"

namespace {

// One decode of a skin picture takes milliseconds; a thread that has not ended after this long is
// stuck, and waiting longer would only hang the caller too.
const DWORD kStopBoundMs = 10000;

}  // namespace

SkinImagePrefetch::SkinImagePrefetch(DecodedImageCache& cache) : m_cache(cache) {}

SkinImagePrefetch::~SkinImagePrefetch() { Stop(); }

void SkinImagePrefetch::Start(std::vector<std::wstring> paths)
{
    Stop();
    m_paths = std::move(paths);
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
    return 0;
}
