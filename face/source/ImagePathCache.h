#pragma once
// Decoded pictures by full path. The boot page's rows and row buttons show the same few pictures
// hundreds of times and are rebuilt by every filter and refill: each file is decoded once (a file
// that does not load is remembered as such) and then shared. Window thread only.
#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/String.h"

class CImagePathCache
{
public:
    using Picture = std::shared_ptr<Gdiplus::Image>;
    // Decodes one file; null when it does not load. The cache owns what it returns.
    using Loader = std::function<Gdiplus::Image*(const CString& strPath)>;

    // Decodes through the framework's image loader into a plain 32-bit bitmap, so that copies and
    // draws never go back to a stream.
    CImagePathCache();
    explicit CImagePathCache(Loader loader);
    CImagePathCache(const CImagePathCache&) = delete;
    CImagePathCache& operator=(const CImagePathCache&) = delete;

    // The picture of the file (paths compared without case); null when it does not load.
    Picture Get(const CString& strPath);
    // Files decoded so far (loads tried, failed ones included).
    int GetDecodeCount() const { return m_nDecodes; }
    size_t GetCount() const { return m_map.size(); }
    void Clear() { m_map.clear(); }

    static Gdiplus::Image* LoadDecoded(const CString& strPath);

private:
    Loader m_loader;
    std::unordered_map<std::wstring, Picture> m_map;
    int m_nDecodes = 0;
};
