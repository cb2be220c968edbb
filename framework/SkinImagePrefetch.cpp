#include "framework/SkinImagePrefetch.h"

#include "framework/ImageLoaders.h"

namespace {

// One decode of a skin picture takes milliseconds; a thread that has not ended after this long is
// stuck, and waiting longer would only hang the caller too.
const DWORD kStopBoundMs = 10000;

}  // namespace

SkinImagePrefetch::SkinImagePrefetch(DecodedImageCache& cache) : m_cache(cache) {}

SkinImagePrefetch::~SkinImagePrefetch() { Stop(); }

void SkinImagePrefetch::Start(std::vector<std::wstring> paths, std::wstring strBackground,
                              std::vector<std::wstring> premultiplied)
{
    Stop();
    m_paths = std::move(paths);
    m_premultiplied = std::move(premultiplied);
    m_premultipliedPassed.Reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ::InterlockedExchange(&m_nPremultipliedDone, 0);
    m_strBackground = std::move(strBackground);
    m_strBackgroundAsked =
        m_strBackground.empty() ? std::wstring() : DecodedImageCache::DiskKey(m_strBackground.c_str(), FALSE);
    ::InterlockedExchange(&m_nStop, 0);
    if (!m_thread.Start([this] { Run(); }))
        PassPremultiplied();
    if (!m_strBackgroundAsked.empty())
        m_backgroundThread.Start([this] { RunBackground(); });
}

void SkinImagePrefetch::Stop()
{
    if (!m_thread.HasThread() && !m_backgroundThread.HasThread())
        return;
    ::InterlockedExchange(&m_nStop, 1);
    m_thread.Join(kStopBoundMs);
    m_backgroundThread.Join(kStopBoundMs);
    m_strBackgroundAsked.clear();
    CriticalSectionLock lock(m_lock);
    m_strBackgroundKey.clear();
    m_background = BackgroundPicture();
}

bool SkinImagePrefetch::TakeBackground(const std::wstring& strPath, BackgroundPicture& background)
{
    std::wstring key = DecodedImageCache::DiskKey(strPath.c_str(), FALSE);
    // Decoding it again here would only race the thread that is at it.
    if (!key.empty() && key == m_strBackgroundAsked)
        WaitBackground(kStopBoundMs);
    CriticalSectionLock lock(m_lock);
    if (key.empty() || key != m_strBackgroundKey || !m_background.HasPicture())
        return false;
    background = std::move(m_background);
    m_background = BackgroundPicture();
    m_strBackgroundKey.clear();
    return true;
}

bool SkinImagePrefetch::WaitDone(DWORD dwMs) const
{
    DWORD dwStart = ::GetTickCount();
    if (!m_thread.Wait(dwMs))
        return false;
    DWORD dwSpent = ::GetTickCount() - dwStart;
    return WaitBackground(dwSpent < dwMs ? dwMs - dwSpent : 0);
}

bool SkinImagePrefetch::WaitPremultiplied(DWORD dwMs) const
{
    if (m_nPremultipliedDone || !m_premultipliedPassed.IsValid())
        return true;
    return ::WaitForSingleObject(m_premultipliedPassed.Get(), dwMs) == WAIT_OBJECT_0;
}

void SkinImagePrefetch::PassPremultiplied()
{
    ::InterlockedExchange(&m_nPremultipliedDone, 1);
    if (m_premultipliedPassed.IsValid())
        ::SetEvent(m_premultipliedPassed.Get());
}

bool SkinImagePrefetch::WaitBackground(DWORD dwMs) const { return m_backgroundThread.Wait(dwMs); }

void SkinImagePrefetch::Run()
{
    PrimeAll(m_premultiplied, true);
    PassPremultiplied();
    PrimeAll(m_paths, false);
}

void SkinImagePrefetch::PrimeAll(const std::vector<std::wstring>& paths, bool bPremultiplied)
{
    for (const std::wstring& path : paths)
    {
        if (m_nStop)
            break;
        std::wstring key = DecodedImageCache::DiskKey(path.c_str(), FALSE);
        if (key.empty())
            continue;
        auto decode = [&path]() {
            Gdiplus::Image* decoded = nullptr;
            return LoadImageFromFile(path.c_str(), FALSE, decoded) ? decoded : nullptr;
        };
        if (bPremultiplied)
            m_cache.PrimePremultiplied(key, decode);
        else
            m_cache.Prime(key, decode);
    }
}

void SkinImagePrefetch::RunBackground()
{
    if (m_nStop)
        return;
    // The key is taken before the decode: a file rewritten meanwhile no longer matches it.
    std::wstring key = DecodedImageCache::DiskKey(m_strBackground.c_str(), FALSE);
    CBitmap bitmap;
    SIZE size = {0, 0};
    if (key.empty() || !LoadBitmapFromFile(m_strBackground.c_str(), bitmap, size))
        return;
    BackgroundPicture background;
    background.SetPicture(bitmap, size);
    // Without fades, as a window no larger than its picture lays it (the skin's picture is the main
    // window's size). The fallback colour is never handed over: a picture whose average could not
    // be had is composed again by the window, with the window's own colour.
    if (!m_nStop)
        background.Compose(0, 0, 0);
    if (!m_nStop)
        background.PrepareSpare();
    CriticalSectionLock lock(m_lock);
    m_background = std::move(background);
    m_strBackgroundKey = key;
}
