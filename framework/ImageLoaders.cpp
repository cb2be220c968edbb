#include "framework/ImageLoaders.h"

#include <objidl.h>
#include <shellapi.h>

#include <cstring>
#include <new>

#include "framework/PlainPngDecoder.h"
#include "platform/HandleOwners.h"

namespace {

// A movable global block until a stream takes it over.
class GlobalBlock
{
public:
    explicit GlobalBlock(SIZE_T nSize) : m_h(nSize ? GlobalAlloc(GMEM_MOVEABLE, nSize) : nullptr) {}
    ~GlobalBlock()
    {
        if (m_h)
            GlobalFree(m_h);
    }
    GlobalBlock(const GlobalBlock&) = delete;
    GlobalBlock& operator=(const GlobalBlock&) = delete;
    HGLOBAL Get() const { return m_h; }
    HGLOBAL Release()
    {
        HGLOBAL h = m_h;
        m_h = nullptr;
        return h;
    }

private:
    HGLOBAL m_h;
};

// Locks a global block for the life of a scope.
class GlobalLockScope
{
public:
    explicit GlobalLockScope(HGLOBAL h) : m_h(h),
                                          m_p(h ? GlobalLock(h) : nullptr) {}
    ~GlobalLockScope()
    {
        if (m_p)
            GlobalUnlock(m_h);
    }
    GlobalLockScope(const GlobalLockScope&) = delete;
    GlobalLockScope& operator=(const GlobalLockScope&) = delete;
    void* Get() const { return m_p; }

private:
    HGLOBAL m_h;
    void* m_p;
};

// One reference to a stream.
class StreamRef
{
public:
    StreamRef() = default;
    ~StreamRef() { Reset(); }
    StreamRef(const StreamRef&) = delete;
    StreamRef& operator=(const StreamRef&) = delete;
    IStream* Get() const { return m_p; }
    IStream** Out()
    {
        Reset();
        return &m_p;
    }
    void Reset()
    {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }

private:
    IStream* m_p = nullptr;
};

// Holds one reference to the stream an image was decoded from. It is a base listed before the image
// so that it is released only after the GDI+ image has been disposed.
struct StreamKeeper
{
    explicit StreamKeeper(IStream* pStream) : m_pStream(pStream) { m_pStream->AddRef(); }
    ~StreamKeeper() { m_pStream->Release(); }
    StreamKeeper(const StreamKeeper&) = delete;
    StreamKeeper& operator=(const StreamKeeper&) = delete;
    IStream* m_pStream;
};

// A GDI+ image that owns its source stream for its whole life: GDI+ may read the stream lazily.
class StreamImage : private StreamKeeper, public Gdiplus::Image
{
public:
    StreamImage(IStream* pStream, BOOL bUseECM) : StreamKeeper(pStream),
                                                  Gdiplus::Image(pStream, bUseECM) {}
};

// A stream over a movable copy of the bytes; the stream owns (and frees) the copy.
bool CreateStreamOnCopy(const void* pData, SIZE_T nSize, StreamRef& stream)
{
    if (!pData || nSize == 0)
        return false;
    GlobalBlock block(nSize);
    if (!block.Get())
        return false;
    {
        GlobalLockScope locked(block.Get());
        if (!locked.Get())
            return false;
        memcpy(locked.Get(), pData, nSize);
    }
    if (FAILED(CreateStreamOnHGlobal(block.Get(), TRUE, stream.Out())) || !stream.Get())
        return false;
    block.Release();
    return true;
}

// A stream over the whole file, read into a movable block that the stream owns.
bool CreateStreamOnFile(LPCWSTR lpszPath, StreamRef& stream)
{
    if (!lpszPath || !*lpszPath)
        return false;
    CKernelHandle file(CreateFileW(lpszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
        return false;
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 || size.QuadPart > 0x7FFFFFFF)
        return false;
    DWORD dwSize = static_cast<DWORD>(size.QuadPart);
    GlobalBlock block(dwSize);
    if (!block.Get())
        return false;
    {
        GlobalLockScope locked(block.Get());
        if (!locked.Get())
            return false;
        DWORD dwRead = 0;
        if (!ReadFile(file.Get(), locked.Get(), dwSize, &dwRead, nullptr) || dwRead != dwSize)
            return false;
    }
    if (FAILED(CreateStreamOnHGlobal(block.Get(), TRUE, stream.Out())) || !stream.Get())
        return false;
    block.Release();
    return true;
}

bool FindResourceBytes(UINT nID, LPCWSTR lpszType, HMODULE hModule, const void*& pData, DWORD& dwSize)
{
    if (!lpszType)
        return false;
    if (!hModule)
        hModule = GetModuleHandleW(nullptr);
    HRSRC hRes = FindResourceW(hModule, MAKEINTRESOURCEW(nID), lpszType);
    if (!hRes)
        return false;
    dwSize = SizeofResource(hModule, hRes);
    HGLOBAL hLoaded = LoadResource(hModule, hRes);  // module memory: nothing to free
    pData = hLoaded ? LockResource(hLoaded) : nullptr;
    return pData != nullptr && dwSize != 0;
}

// A plain PNG (see PlainPngDecoder.h) in the stream's memory block, decoded without GDI+'s codecs;
// null for anything else. Every stream here is one over a memory block of our own.
Gdiplus::Image* DecodePlainPng(IStream* pStream)
{
    HGLOBAL hBlock = nullptr;
    STATSTG stat = {};
    if (FAILED(GetHGlobalFromStream(pStream, &hBlock)) || FAILED(pStream->Stat(&stat, STATFLAG_NONAME)) ||
        stat.cbSize.QuadPart > GlobalSize(hBlock))
        return nullptr;
    GlobalLockScope locked(hBlock);
    if (!locked.Get())
        return nullptr;
    return PlainPngDecoder::Decode(static_cast<const BYTE*>(locked.Get()), static_cast<size_t>(stat.cbSize.QuadPart));
}

BOOL ImageFromStream(IStream* pStream, BOOL bUseECM, Gdiplus::Image*& pImage)
{
    // Such a PNG has no colour data that embedded colour management could apply.
    if (Gdiplus::Image* pPlain = DecodePlainPng(pStream))
    {
        pImage = pPlain;
        return TRUE;
    }
    // GDI+ objects come from the GDI+ heap, whose allocator answers null rather than throwing.
    StreamImage* pNew = new StreamImage(pStream, bUseECM);
    if (!pNew)
        return FALSE;
    if (pNew->GetLastStatus() != Gdiplus::Ok || pNew->GetWidth() == 0 || pNew->GetHeight() == 0)
    {
        delete pNew;
        return FALSE;
    }
    pImage = pNew;
    return TRUE;
}

BOOL BitmapFromStream(IStream* pStream, CBitmap& bitmap, SIZE& size)
{
    HBITMAP hBitmap = nullptr;
    {
        Gdiplus::Bitmap decoded(pStream);
        if (decoded.GetLastStatus() != Gdiplus::Ok ||
            decoded.GetHBITMAP(Gdiplus::Color(0xFF000000), &hBitmap) != Gdiplus::Ok || !hBitmap)
            return FALSE;
    }
    CBitmap fresh(hBitmap);
    BITMAP bm = {};
    if (!fresh.GetBitmap(&bm))
        return FALSE;
    bitmap.Attach(fresh.Detach());
    size.cx = bm.bmWidth;
    size.cy = bm.bmHeight;
    return TRUE;
}

}  // namespace

BOOL LoadImageFromResource(UINT nID, LPCWSTR lpszType, BOOL bUseECM, Gdiplus::Image*& pImage, HMODULE hModule)
{
    pImage = nullptr;
    const void* pData = nullptr;
    DWORD dwSize = 0;
    if (!FindResourceBytes(nID, lpszType, hModule, pData, dwSize))
        return FALSE;
    // The copy belongs to the stream and the stream to the image: one load, one block, freed with
    // the image.
    StreamRef stream;
    if (!CreateStreamOnCopy(pData, dwSize, stream))
        return FALSE;
    return ImageFromStream(stream.Get(), bUseECM, pImage);
}

BOOL LoadImageFromMemory(const void* pData, DWORD dwSize, BOOL bUseECM, Gdiplus::Image*& pImage)
{
    pImage = nullptr;
    StreamRef stream;
    if (!CreateStreamOnCopy(pData, dwSize, stream))
        return FALSE;
    return ImageFromStream(stream.Get(), bUseECM, pImage);
}

BOOL LoadImageFromFile(LPCWSTR lpszPath, BOOL bUseECM, Gdiplus::Image*& pImage)
{
    pImage = nullptr;
    StreamRef stream;
    if (!CreateStreamOnFile(lpszPath, stream))
        return FALSE;
    return ImageFromStream(stream.Get(), bUseECM, pImage);
}

BOOL LoadBitmapFromResource(UINT nID, LPCWSTR lpszType, CBitmap& bitmap, SIZE& size, HMODULE hModule)
{
    const void* pData = nullptr;
    DWORD dwSize = 0;
    if (!FindResourceBytes(nID, lpszType, hModule, pData, dwSize))
        return FALSE;
    StreamRef stream;
    if (!CreateStreamOnCopy(pData, dwSize, stream))
        return FALSE;
    return BitmapFromStream(stream.Get(), bitmap, size);
}

BOOL LoadBitmapFromMemory(const void* pData, DWORD dwSize, CBitmap& bitmap, SIZE& size)
{
    StreamRef stream;
    if (!CreateStreamOnCopy(pData, dwSize, stream))
        return FALSE;
    return BitmapFromStream(stream.Get(), bitmap, size);
}

BOOL LoadBitmapFromFile(LPCWSTR lpszPath, CBitmap& bitmap, SIZE& size)
{
    StreamRef stream;
    if (!CreateStreamOnFile(lpszPath, stream))
        return FALSE;
    return BitmapFromStream(stream.Get(), bitmap, size);
}

BOOL LoadIconFromMemory(const void* pData, DWORD dwSize, HICON& hIcon)
{
    StreamRef stream;
    if (!CreateStreamOnCopy(pData, dwSize, stream))
        return FALSE;
    Gdiplus::Bitmap decoded(stream.Get());
    if (decoded.GetLastStatus() != Gdiplus::Ok)
        return FALSE;
    HICON hNew = nullptr;
    if (decoded.GetHICON(&hNew) != Gdiplus::Ok || !hNew)
        return FALSE;
    hIcon = hNew;
    return TRUE;
}

BOOL LoadFileIcon(LPCWSTR lpszPath, HICON& hIcon)
{
    // The lookup may write the icon's source path into its buffer: give it a writable copy of
    // MAX_PATH characters, and refuse what does not fit.
    if (!lpszPath)
        return FALSE;
    size_t nLen = wcslen(lpszPath);
    if (nLen == 0 || nLen >= MAX_PATH)
        return FALSE;
    WCHAR szPath[MAX_PATH] = {};
    memcpy(szPath, lpszPath, nLen * sizeof(WCHAR));
    WORD wIndex = 0;
    HICON hNew = ExtractAssociatedIconW(GetModuleHandleW(nullptr), szPath, &wIndex);
    if (!hNew)
        return FALSE;
    hIcon = hNew;
    return TRUE;
}

BOOL LoadIconResource(UINT nID, HICON& hIcon)
{
    HICON hNew = LoadIconResource(nID);
    if (!hNew)
        return FALSE;
    hIcon = hNew;
    return TRUE;
}

HICON LoadIconResource(UINT nID)
{
    return LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(nID));
}

BOOL GetBitmapSize(const CBitmap& bitmap, SIZE& size)
{
    BITMAP bm = {};
    if (!bitmap.GetBitmap(&bm))
        return FALSE;
    size.cx = bm.bmWidth;
    size.cy = bm.bmHeight;
    return TRUE;
}
