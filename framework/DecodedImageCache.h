#pragma once
// Skin images decoded once per process. Many controls name the same picture (check marks, button
// strips, tab icons): the first load decodes the file, every later one takes a copy of the decoded
// image, which costs a memory copy instead of a file read and a PNG decode. Each caller owns its
// copy, as it owned the image it decoded itself before; a caller that only ever draws the image
// shares the kept one instead and saves the copy too.
#include <windows.h>

#include <gdiplus.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/Bitmap.h"
#include "platform/CriticalSection.h"

class DecodedImageCache
{
public:
    DecodedImageCache() = default;
    DecodedImageCache(const DecodedImageCache&) = delete;
    DecodedImageCache& operator=(const DecodedImageCache&) = delete;

    // A new copy of the image kept under key; the first call for a key runs decode and keeps its
    // result. A failed decode keeps nothing (a later call tries again) and returns null.
    Gdiplus::Image* Copy(const std::wstring& key, const std::function<Gdiplus::Image*()>& decode);
    // The image kept under key itself, decoded as Copy does. The sharers must only draw it, and only
    // on the window thread (GDI+ images are not safe to use from two threads), and let go of it
    // before GDI+ shuts down; a later version of the file replaces it in the cache, not in them.
    std::shared_ptr<Gdiplus::Image> Share(const std::wstring& key, const std::function<Gdiplus::Image*()>& decode);
    // Keeps decode's result under key unless the key is kept already. The decode runs outside the
    // lock, so a thread that fills the cache ahead holds up no caller of Copy for other keys.
    void Prime(const std::wstring& key, const std::function<Gdiplus::Image*()>& decode);
    // As Prime, and when this decode is the one kept, its premultiplied copy (PremultipliedBitmap)
    // is made before the image is shared and kept beside it, for TakePremultiplied.
    void PrimePremultiplied(const std::wstring& key, const std::function<Gdiplus::Image*()>& decode);
    // Hands over, once, the premultiplied copy made of the kept image pImage itself; false when none
    // was made of it (or it was handed over already, or pImage is no longer kept).
    bool TakePremultiplied(const Gdiplus::Image* pImage, CBitmap& bitmap);
    // Drops every kept image and copy; must run before GDI+ shuts down.
    void Clear();
    size_t Size();

    // The key of a file on disk: its path with its size and last write time, so a file rewritten
    // while the program runs is decoded again, and its earlier image is dropped (pages rewrite their
    // icon files on every scan). Empty when the file cannot be examined.
    static std::wstring DiskKey(const wchar_t* path, BOOL useEcm);
    // The key of a skin-archive item: the archive's content does not change while it is open.
    static std::wstring ArchiveKey(const wchar_t* item, BOOL useEcm);

private:
    // Keeps an image under key, in place of the image of an earlier version of the same file; the
    // lock is held.
    std::shared_ptr<Gdiplus::Image>& Keep(const std::wstring& key, std::unique_ptr<Gdiplus::Image> decoded);
    // The kept image, decoding it first when the key has none; null when that decode fails. The lock
    // is held.
    std::shared_ptr<Gdiplus::Image> Find(const std::wstring& key, const std::function<Gdiplus::Image*()>& decode);
    // A disk key without its stamp (one file, whatever its version); empty for other keys.
    static std::wstring FileOf(const std::wstring& key);
    // A copy of a kept image; null when GDI+ cannot make one.
    static Gdiplus::Image* CloneOf(Gdiplus::Image& image);

    // Prime's work; with bPremultiply, the copy is made too.
    void PrimeKept(const std::wstring& key, const std::function<Gdiplus::Image*()>& decode, bool bPremultiply);

    CriticalSection m_lock;
    std::unordered_map<std::wstring, std::shared_ptr<Gdiplus::Image>> m_images;
    std::unordered_map<std::wstring, std::wstring> m_fileVersions;  // file -> the key of its kept version
    // Copies made ahead, by the kept image they were made of; an image dropped drops its copy, so an
    // address is never met again while its entry lives.
    std::unordered_map<const Gdiplus::Image*, CBitmap> m_premultiplied;
};
