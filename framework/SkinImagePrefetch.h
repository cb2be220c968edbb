#pragma once
// Decodes skin pictures into the decoded-image cache on a thread of its own. The start-up hands it
// the pictures of its first dialogs while the window thread is still busy elsewhere (starting the
// companion programs, loading libraries); the window thread then takes copies from the cache
// instead of decoding every picture itself. A picture the thread has not reached yet is decoded by
// whoever needs it first; either way the cache keeps one decode of it.
#include <windows.h>

#include <string>
#include <vector>

#include "framework/DecodedImageCache.h"
#include "platform/Bitmap.h"
#include "platform/CriticalSection.h"
#include "platform/HandleOwners.h"

class SkinImagePrefetch
{
public:
    explicit SkinImagePrefetch(DecodedImageCache& cache);
    ~SkinImagePrefetch();
    SkinImagePrefetch(const SkinImagePrefetch&) = delete;
    SkinImagePrefetch& operator=(const SkinImagePrefetch&) = delete;

    // Starts decoding the files (full paths) in this order, as LoadImageFile would without ECM,
    // then the background picture (full path; none when empty) as LoadBitmapFile would. A prefetch
    // still running is stopped first.
    void Start(std::vector<std::wstring> paths, std::wstring strBackground = std::wstring());
    // Hands the decoded background over when it is the file at strPath as it is now on disk; once.
    bool TakeBackground(const std::wstring& strPath, CBitmap& bitmap, SIZE& size);
    // Lets the thread finish the picture it is decoding, then waits for it (bounded: one decode).
    void Stop();
    // Waits up to dwMs for the thread to go through its whole list; true when it has (or none ran).
    bool WaitDone(DWORD dwMs) const;

private:
    static DWORD WINAPI Run(LPVOID pSelf);

    DecodedImageCache& m_cache;
    std::vector<std::wstring> m_paths;  // read by the thread only while it runs
    std::wstring m_strBackground;       // likewise
    CriticalSection m_lock;             // over the decoded background below
    std::wstring m_strBackgroundKey;
    CBitmap m_background;
    SIZE m_backgroundSize = {0, 0};
    CKernelHandle m_thread;
    volatile LONG m_nStop = 0;
};
