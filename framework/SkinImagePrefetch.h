#pragma once
// Decodes skin pictures into the decoded-image cache on a thread of its own. The start-up hands it
// the pictures of its first dialogs while the window thread is still busy elsewhere (starting the
// companion programs, loading libraries); the window thread then takes copies from the cache
// instead of decoding every picture itself. A picture the thread has not reached yet is decoded by
// whoever needs it first; either way the cache keeps one decode of it. The background picture has
// a thread of its own: behind the dialogs' pictures it was not ready when the first window wanted
// it, and was decoded twice. That thread also composes it as a window would, so that the first
// window only selects it.
#include <windows.h>

#include <string>
#include <vector>

#include "framework/BackgroundPicture.h"
#include "framework/DecodedImageCache.h"
#include "platform/CriticalSection.h"
#include "platform/HandleOwners.h"
#include "platform/WorkerThread.h"

class SkinImagePrefetch
{
public:
    explicit SkinImagePrefetch(DecodedImageCache& cache);
    ~SkinImagePrefetch();
    SkinImagePrefetch(const SkinImagePrefetch&) = delete;
    SkinImagePrefetch& operator=(const SkinImagePrefetch&) = delete;

    // Starts decoding the files (full paths) in this order, as LoadImageFile would without ECM,
    // and beside them the background picture (full path; none when empty) as LoadBitmapFile would.
    // The files of premultiplied go first, each with its premultiplied copy kept beside it (see
    // DecodedImageCache::PrimePremultiplied). A prefetch still running is stopped first.
    void Start(std::vector<std::wstring> paths, std::wstring strBackground = std::wstring(),
               std::vector<std::wstring> premultiplied = std::vector<std::wstring>());
    // Hands the decoded background (composed without fades when that could be done) over when it is
    // the file at strPath as it is now on disk; once. While that file is still being decoded and
    // composed, waits for it (bounded: one decode).
    bool TakeBackground(const std::wstring& strPath, BackgroundPicture& background);
    // Lets the threads finish the picture they are decoding, then waits for them (bounded: one
    // decode).
    void Stop();
    // Waits up to dwMs for the threads to go through their whole work; true when they have (or none
    // ran).
    bool WaitDone(DWORD dwMs) const;
    // Waits up to dwMs for the background's thread alone; true when it has ended (or none ran).
    bool WaitBackground(DWORD dwMs) const;
    // Waits up to dwMs until the thread has gone past the files whose premultiplied copies it makes;
    // true when it has (or none ran). Drawing one of their images before would race the thread.
    bool WaitPremultiplied(DWORD dwMs) const;

private:
    void Run();
    void RunBackground();
    void PrimeAll(const std::vector<std::wstring>& paths, bool bPremultiplied);
    void PassPremultiplied();

    DecodedImageCache& m_cache;
    std::vector<std::wstring> m_paths;          // read by the thread only while it runs
    std::vector<std::wstring> m_premultiplied;  // likewise
    std::wstring m_strBackground;               // read by the background's thread only while it runs
    std::wstring m_strBackgroundAsked;          // the key of m_strBackground, taken at the start
    CriticalSection m_lock;                     // over the decoded background below
    std::wstring m_strBackgroundKey;
    BackgroundPicture m_background;
    CWorkerThread m_thread;
    CWorkerThread m_backgroundThread;
    CKernelHandle m_premultipliedPassed;     // set by the thread past its premultiplied files
    volatile LONG m_nPremultipliedDone = 1;  // likewise, read without a wait once set
    volatile LONG m_nStop = 0;
};
