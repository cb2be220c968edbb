// Finding and loading skin files: loose under the program folder first, the skin archive last.
#include "framework/DuiSystem.h"

#include <cstring>
#include <cwchar>
#include <new>

#include "framework/ImageLoaders.h"
#include "framework/ValueGrammar.h"
#include "platform/WholeFile.h"

namespace {

// pugixml's default set (CDATA, escapes, attribute whitespace conversion, line ends) for files on
// disk; archive items are parsed minimally.
constexpr unsigned int kDiskParseOptions = 116;
constexpr unsigned int kArchiveParseOptions = 0;

bool FileExists(const CString& path)
{
    if (path.IsEmpty()) return false;
    // Only an existing path that is not a directory counts; an empty path returns false without
    // asking the system.
    DWORD attr = GetFileAttributesW(path);
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

CString ArchiveName(const CString& name)
{
    // Archive item names use forward slashes, so every backslash becomes '/'; case is kept because
    // the archive lookups receive this exact name.
    CString item = name;
    item.Replace(L'\\', L'/');
    return item;
}

std::wstring MemFileKey(const CString& name)
{
    // The memory-file key is the archive name lower-cased, so "Images\\A.png" and "images/a.png"
    // share one cached buffer.
    CString key = ArchiveName(name);
    key.MakeLower();
    return std::wstring(key.GetString(), key.GetLength());
}

}  // namespace

// ---- archive items and memory files ----------------------------------------------------------------

const BYTE* DuiSystem::ReadArchiveItem(const CString& name, DWORD& size)
{
    // size is cleared first so every failure return pairs a null pointer with a size of 0.
    size = 0;
    // Without an open archive nothing is looked up, not even the memory-file cache.
    if (!m_archive.IsOpen()) return nullptr;
    const CString item = ArchiveName(name);
    MemFileInfo cached;
    // An item read before is served from the memory-file cache; the pointer belongs to that cache
    // and stays valid until ClearMemFiles runs or AddMemFile replaces the same key.
    if (GetMemFile(item, cached))
    {
        size = cached.dwSize;
        return cached.pBuffer;
    }
    std::unique_ptr<BYTE[]> data;
    DWORD got = 0;
    // Each result other than Ok is logged with the item name and yields nullptr; only Ok goes on
    // to caching.
    switch (m_archive.ReadItem(item, data, got))
    {
    case SkinArchive::ReadResult::Ok:
        break;
    case SkinArchive::ReadResult::NotFound:
        m_log.Write(DUILOG_ERROR, L"Load zip file %s failed, not found file", item.GetString());
        return nullptr;
    case SkinArchive::ReadResult::Empty:
        m_log.Write(DUILOG_ERROR, L"Load zip file %s failed, file is empty", item.GetString());
        return nullptr;
    case SkinArchive::ReadResult::TooLarge:
        m_log.Write(DUILOG_ERROR, L"Load zip file %s failed, file too large", item.GetString());
        return nullptr;
    case SkinArchive::ReadResult::Failed:
    default:
        m_log.Write(DUILOG_ERROR, L"Load zip file %s failed, could not unzip file", item.GetString());
        return nullptr;
    }
    // The raw pointer is taken before data moves into the cache; moving a unique_ptr keeps the
    // same buffer, so bytes ends up pointing at the cached copy.
    const BYTE* bytes = data.get();
    AddMemFile(item, std::move(data), got);
    size = got;
    return bytes;
}

BOOL DuiSystem::GetMemFile(const CString& name, MemFileInfo& info) const
{
    // Lookup goes through MemFileKey, so neither the case nor the slash direction of name matters.
    auto it = m_memFiles.find(MemFileKey(name));
    if (it == m_memFiles.end()) return FALSE;
    info.pBuffer = it->second.data.get();
    info.dwSize = it->second.size;
    return TRUE;
}

void DuiSystem::AddMemFile(const CString& name, std::unique_ptr<BYTE[]> data, DWORD size)
{
    // operator[] creates the slot when it is missing; an existing entry under the same key is
    // overwritten and its old buffer freed.
    MemFile& slot = m_memFiles[MemFileKey(name)];
    slot.data = std::move(data);
    slot.size = size;
}

// Every cached buffer is freed, so all pointers returned earlier by ReadArchiveItem become
// invalid.
void DuiSystem::ClearMemFiles() { m_memFiles.clear(); }

// ---- XML ---------------------------------------------------------------------------------------------

BOOL DuiSystem::ParseXmlFile(pugi::xml_document& doc, const CString& path)
{
    // Disk files get the full option set, and the encoding is detected from the file itself.
    return doc.load_file(path.GetString(), kDiskParseOptions, pugi::encoding_auto) ? TRUE : FALSE;
}

BOOL DuiSystem::ParseXmlBytes(pugi::xml_document& doc, const BYTE* bytes, DWORD size)
{
    // Archive items carry no terminator: the UTF-8 text is converted with the item's size.
    const char* text = reinterpret_cast<const char*>(bytes);
    size_t length = size;
    // A UTF-8 byte-order mark is skipped so parsing starts at the first character.
    if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
    {
        text += 3;
        length -= 3;
    }
    // An empty item, or one that held only the 3-byte mark, fails without calling the parser.
    if (length == 0) return FALSE;
    return doc.load_buffer(text, length, kArchiveParseOptions, pugi::encoding_utf8) ? TRUE : FALSE;
}

BOOL DuiSystem::LoadArchiveXml(pugi::xml_document& doc, const CString& itemName)
{
    DWORD size = 0;
    // The bytes belong to the memory-file cache; parsing only reads them, so nothing is freed
    // here.
    const BYTE* bytes = ReadArchiveItem(itemName, size);
    return bytes ? ParseXmlBytes(doc, bytes, size) : FALSE;
}

BOOL DuiSystem::LoadXmlFile(pugi::xml_document& doc, const CString& name)
{
    CString file = name;
    // A leading "xml:" marker is stripped; the comparison is case-sensitive.
    if (std::wcsncmp(file.GetString(), L"xml:", 4) == 0) file = file.Mid(4);
    // Only a lower-case ".xml" marks a file name; anything else is a dialog name first.
    if (file.Find(L".xml") < 0)
    {
        // A name found in the xml table is replaced by its file; an unknown name is kept and tried
        // as a file name.
        CString mapped = GetXmlFile(file);
        if (!mapped.IsEmpty()) file = mapped;
    }
    // Disk locations are tried in order: program folder, xml folder, then the name as given. The
    // first existing file is parsed and that result returned, with no fall back to the archive if
    // parsing fails.
    const CString candidates[3] = {GetExePath() + file, GetXmlFolder() + file, file};
    for (const CString& path : candidates)
        if (FileExists(path)) return ParseXmlFile(doc, path);

    if (!m_archive.IsOpen())
    {
        m_log.Write(DUILOG_ERROR, L"DuiSystem::LoadXmlFile %s failed, not found xml file", file.GetString());
        return FALSE;
    }
    // In the archive the name is tried as given, then under the xml folder prefix.
    CString item = ArchiveName(file);
    if (!m_archive.HasItem(item))
    {
        item = L"DARuvuRA/xml/" + item;
        if (!m_archive.HasItem(item))
        {
            m_log.Write(DUILOG_ERROR, L"DuiSystem::LoadXmlFile %s failed, not found xml in zip file", file.GetString());
            return FALSE;
        }
    }
    return LoadArchiveXml(doc, item);
}

// ---- images, bitmaps, icons, raw files ----------------------------------------------------------------

DuiSystem::Found DuiSystem::FindSkinFile(const CString& fileName, CString& diskPath, CString& itemName)
{
    // An empty name finds nothing; on every Nothing result diskPath and itemName are left
    // untouched.
    if (fileName.IsEmpty()) return Found::Nothing;
    // Disk comes first, under the resource root and then as given; only the matching output is
    // written.
    const CString candidates[2] = {GetResourceRoot() + fileName, fileName};
    for (const CString& path : candidates)
    {
        if (FileExists(path))
        {
            diskPath = path;
            return Found::Disk;
        }
    }
    if (!m_archive.IsOpen()) return Found::Nothing;
    CString item = ArchiveName(fileName);
    if (!m_archive.HasItem(item))
    {
        // In the archive the name is tried as given, then under the skins prefix; itemName
        // receives whichever one matched.
        item = L"DARuvuRA/skins/" + item;
        if (!m_archive.HasItem(item)) return Found::Nothing;
    }
    itemName = item;
    return Found::Archive;
}

// Returns a cache key and a deferred decoder instead of an image, so the caller chooses between
// decoding directly and going through m_images; on Nothing both outputs stay as passed.
bool DuiSystem::FindImageSource(const CString& fileName, BOOL imageUseEcm, std::wstring& key,
                                std::function<Gdiplus::Image*()>& decode)
{
    CString path, item;
    switch (FindSkinFile(fileName, path, item))
    {
    case Found::Disk:
        // The disk decoder captures the path and the ECM flag by value and decodes a fresh image
        // on each call.
        decode = [path, imageUseEcm]() {
            Gdiplus::Image* decoded = nullptr;
            return LoadImageFromFile(path, imageUseEcm, decoded) ? decoded : nullptr;
        };
        key = DecodedImageCache::DiskKey(path, imageUseEcm);
        return true;
    case Found::Archive:
        // The archive decoder captures this, so it must run while this object exists; after the
        // first read, ReadArchiveItem serves the bytes from the memory-file cache.
        decode = [this, item, imageUseEcm]() {
            DWORD size = 0;
            const BYTE* bytes = ReadArchiveItem(item, size);
            Gdiplus::Image* decoded = nullptr;
            return bytes && LoadImageFromMemory(bytes, size, imageUseEcm, decoded) ? decoded : nullptr;
        };
        key = DecodedImageCache::ArchiveKey(item, imageUseEcm);
        return true;
    case Found::Nothing:
        break;
    }
    return false;
}

BOOL DuiSystem::LoadImageFile(const CString& fileName, BOOL imageUseEcm, Gdiplus::Image*& image)
{
    image = nullptr;
    std::wstring key;
    std::function<Gdiplus::Image*()> decode;
    if (FindImageSource(fileName, imageUseEcm, key, decode))
        image = key.empty() ? decode() : m_images.Copy(key, decode);
    // A missing image, or one whose GetLastStatus is not Ok, is deleted and nulled, so the caller
    // receives either a usable image it owns or nullptr.
    if (!image || image->GetLastStatus() != Gdiplus::Ok)
    {
        delete image;
        image = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL DuiSystem::LoadSharedImage(const CString& fileName, BOOL imageUseEcm, std::shared_ptr<Gdiplus::Image>& image)
{
    image.reset();
    std::wstring key;
    std::function<Gdiplus::Image*()> decode;
    if (FindImageSource(fileName, imageUseEcm, key, decode))
        image = key.empty() ? std::shared_ptr<Gdiplus::Image>(decode()) : m_images.Share(key, decode);
    if (!image || image->GetLastStatus() != Gdiplus::Ok)
    {
        image.reset();
        return FALSE;
    }
    return TRUE;
}

BOOL DuiSystem::LoadBitmapFile(const CString& fileName, CBitmap& bitmap, SIZE& size)
{
    BackgroundPicture picture;
    // Going through LoadBackgroundPicture lets a prefetched disk background be used when there is
    // one.
    if (!LoadBackgroundPicture(fileName, picture))
        return FALSE;
    // The bitmap handle moves out of the picture into bitmap.
    bitmap.Attach(picture.Picture().Detach());
    size = picture.Size();
    return TRUE;
}

BOOL DuiSystem::LoadBackgroundPicture(const CString& fileName, BackgroundPicture& background)
{
    CString path, item;
    CBitmap bitmap;
    SIZE size = {0, 0};
    BOOL bLoaded = FALSE;
    switch (FindSkinFile(fileName, path, item))
    {
    case Found::Disk:
        // For disk files the prefetch result is offered first; when it supplies the background, no
        // decode happens here.
        if (m_prefetch.TakeBackground(std::wstring(path.GetString()), background))
            return TRUE;
        bLoaded = LoadBitmapFromFile(path, bitmap, size);
        break;
    case Found::Archive:
    {
        DWORD bytesSize = 0;
        const BYTE* bytes = ReadArchiveItem(item, bytesSize);
        // The archive bytes stay in the memory-file cache; they are only read by the decode.
        bLoaded = bytes && LoadBitmapFromMemory(bytes, bytesSize, bitmap, size);
        break;
    }
    case Found::Nothing:
        break;
    }
    if (!bLoaded)
        return FALSE;
    // SetPicture is reached only after a successful decode.
    background.SetPicture(bitmap, size);
    return TRUE;
}

BOOL DuiSystem::LoadIconFile(const CString& fileName, HICON& icon)
{
    // icon is cleared first, so a Nothing result returns with it null.
    icon = nullptr;
    CString path, item;
    switch (FindSkinFile(fileName, path, item))
    {
    case Found::Disk:
        return LoadFileIcon(path, icon);
    case Found::Archive:
    {
        DWORD size = 0;
        const BYTE* bytes = ReadArchiveItem(item, size);
        return bytes && LoadIconFromMemory(bytes, size, icon);
    }
    case Found::Nothing:
        break;
    }
    return FALSE;
}

HICON DuiSystem::GetWindowIcon()
{
    // The tray icon name is resolved through the img table. A value containing a dot is loaded as
    // a file, and any other non-empty value as a decimal resource id, e.g. "128" loads icon
    // resource 128.
    const CString value = ResolveSkin(L"IDB_TRAY_ICON");
    const std::wstring key(value.GetString());
    // Icons are cached under the resolved value and owned by their CIconHandle, so the returned
    // HICON must not be destroyed by the caller. A failed load is not cached and is retried on the
    // next call.
    auto it = m_windowIcons.find(key);
    if (it != m_windowIcons.end()) return it->second->Get();
    HICON icon = nullptr;
    if (value.Find(L'.') >= 0)
        LoadIconFile(value, icon);
    else if (!value.IsEmpty())
        LoadIconResource(static_cast<UINT>(ParseDecimalInt(value)), icon);
    if (icon) m_windowIcons.emplace(key, std::make_unique<CIconHandle>(icon));
    return icon;
}

DWORD DuiSystem::LoadFileData(const CString& fileName, std::unique_ptr<BYTE[]>& data)
{
    // data is reset first, so every failure return leaves it empty.
    data.reset();
    CString path, item;
    switch (FindSkinFile(fileName, path, item))
    {
    case Found::Disk:
    {
        std::optional<WholeFile> file = ReadWholeFile(path);
        if (!file)
            return 0;
        // Ownership of the whole-file buffer moves to the caller.
        data = std::move(file->data);
        return file->size;
    }
    case Found::Archive:
    {
        DWORD size = 0;
        const BYTE* bytes = ReadArchiveItem(item, size);
        if (!bytes) return 0;
        // The archive buffer belongs to the memory-file cache, so the caller gets its own copy;
        // nothrow new turns an allocation failure into a 0 return.
        std::unique_ptr<BYTE[]> copy(new (std::nothrow) BYTE[size]);
        if (!copy) return 0;
        std::memcpy(copy.get(), bytes, size);
        data = std::move(copy);
        return size;
    }
    case Found::Nothing:
        break;
    }
    return 0;
}
