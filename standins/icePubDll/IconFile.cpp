/*
 * Copies a program's icon into an .ico file. ReadProgramIcon loads the program as data, takes the
 * first icon-group resource and follows each group entry's id to its icon image, keeping only
 * uncompressed bitmap images. WriteIconFile lays these images out as a header, a directory of
 * 16-byte entries and the image bytes, then publishes the file through a rename. A successful read
 * supplies the input of the write, and both report through IconResult.
 */
#include "standins/icePubDll/IconFile.h"

#include <cstring>

#include "platform/HandleOwners.h"

namespace icepub {

namespace {

#pragma pack(push, 1)
// The six-byte header has the same layout in the resource group and in the .ico file, so one type
// serves both: reserved, type (1 for icons) and entry count.
struct GroupIconHeader
{
    WORD reserved, type, count;
};
// A group entry names its image by resource id, where a file entry holds the image's byte offset
// instead.
struct GroupIconEntry
{
    BYTE width, height, colors, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
struct IconFileEntry
{
    BYTE width, height, colors, reserved;
    WORD planes, bitCount;
    DWORD bytes, offset;
};
#pragma pack(pop)
static_assert(sizeof(GroupIconEntry) == 14, "resource group entry");
static_assert(sizeof(IconFileEntry) == 16, "icon file entry");

// The program loaded as data only (its code never runs); null when it cannot be loaded.
HMODULE LoadAsData(const std::wstring& path)
{
    HMODULE module =
        LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    // When the first load fails, it is retried with the data-file flag alone.
    return module ? module : LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

// The first group's name: an integer id or a copied string.
struct GroupName
{
    bool found = false;
    ULONG_PTR id = 0;
    std::wstring text;
    LPCWSTR Get() const { return text.empty() ? MAKEINTRESOURCEW(id) : text.c_str(); }
};

BOOL CALLBACK FirstGroup(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param)
{
    auto* out = reinterpret_cast<GroupName*>(param);
    out->found = true;
    if (IS_INTRESOURCE(name)) out->id = (ULONG_PTR)name;
    else out->text = name;
    // Returning FALSE ends the enumeration after the first name, so only the first group is ever
    // read.
    return FALSE;
}

bool Resource(HMODULE module, LPCWSTR name, LPCWSTR type, const BYTE*& data, DWORD& size)
{
    HRSRC res = FindResourceW(module, name, type);
    if (!res) return false;
    size = SizeofResource(module, res);
    HGLOBAL loaded = LoadResource(module, res);
    data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    // Fails for a missing resource, and for one that loads or locks to nothing or has zero size.
    return data && size > 0;
}

bool IsPng(const BYTE* data, DWORD size)
{
    static const BYTE kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return size >= sizeof(kSignature) && std::memcmp(data, kSignature, sizeof(kSignature)) == 0;
}

bool IsDib(const BYTE* data, DWORD size)
{
    if (size < sizeof(BITMAPINFOHEADER)) return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, data, sizeof(h));
    // The header must fit inside the resource and both dimensions must be positive, so truncated
    // and top-down images are skipped.
    return h.biSize >= sizeof(BITMAPINFOHEADER) && h.biSize <= size && h.biWidth > 0 && h.biHeight > 0 &&
           h.biPlanes == 1;
}

}  // namespace

IconResult ReadProgramIcon(const std::wstring& programPath, std::vector<IconImage>& images)
{
    images.clear();
    DWORD attributes = GetFileAttributesW(programPath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return kIconNoProgram;
    CLibraryHandle module(LoadAsData(programPath));
    if (!module.Get()) return kIconNotLoadable;
    GroupName group;
    EnumResourceNamesW(module.Get(), MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, FirstGroup, (LONG_PTR)&group);
    if (!group.found) return kIconNoIcon;
    const BYTE* dir = nullptr;
    DWORD dirSize = 0;
    if (!Resource(module.Get(), group.Get(), MAKEINTRESOURCEW(14), dir, dirSize)) return kIconBadResource;
    GroupIconHeader header;
    if (dirSize < sizeof(header)) return kIconBadResource;
    std::memcpy(&header, dir, sizeof(header));
    // Refuses anything but an icon group, an empty group, and a directory shorter than its count
    // claims: three entries need 6 + 3 * 14 = 48 bytes.
    if (header.type != 1 || header.count == 0 || dirSize < sizeof(header) + header.count * sizeof(GroupIconEntry))
        return kIconBadResource;
    for (WORD i = 0; i < header.count; ++i)
    {
        GroupIconEntry entry;
        std::memcpy(&entry, dir + sizeof(header) + i * sizeof(GroupIconEntry), sizeof(entry));
        const BYTE* data = nullptr;
        DWORD size = 0;
        if (!Resource(module.Get(), MAKEINTRESOURCEW(entry.id), MAKEINTRESOURCEW(3) /* RT_ICON */, data, size))
            continue;
        // Compressed images are left out: the file holds device-independent bitmaps only.
        if (IsPng(data, size) || !IsDib(data, size)) continue;
        IconImage image;
        image.width = entry.width;
        image.height = entry.height;
        image.colors = entry.colors;
        image.planes = entry.planes ? entry.planes : 1;
        image.bitCount = entry.bitCount;
        image.data.assign(data, data + size);
        images.push_back(std::move(image));
    }
    // When every image of the group is missing or compressed, the group counts as a bad resource,
    // so a successful read never returns an empty list.
    return images.empty() ? kIconBadResource : kIconOk;
}

IconResult WriteIconFile(const std::wstring& iconPath, const std::vector<IconImage>& images)
{
    // The count must fit the header's 16-bit field.
    if (images.empty() || images.size() > 0xFFFF) return kIconBadArgument;
    std::vector<BYTE> file(sizeof(GroupIconHeader) + images.size() * sizeof(IconFileEntry));
    GroupIconHeader header = {0, 1, (WORD)images.size()};
    std::memcpy(file.data(), &header, sizeof(header));
    for (size_t i = 0; i < images.size(); ++i)
    {
        const IconImage& im = images[i];
        IconFileEntry e = {im.width, im.height, im.colors, 0, im.planes, im.bitCount, (DWORD)im.data.size(),
                           (DWORD)file.size()};
        std::memcpy(file.data() + sizeof(header) + i * sizeof(e), &e, sizeof(e));
        file.insert(file.end(), im.data.begin(), im.data.end());
    }
    // A reader never sees half a file: write beside the target, then rename over it.
    wchar_t suffix[48];
    // The process and thread ids in the name keep concurrent writers apart, each with its own
    // temporary file.
    wsprintfW(suffix, L".%lu.%lu.tmp", GetCurrentProcessId(), GetCurrentThreadId());
    std::wstring temp = iconPath + suffix;
    CKernelHandle out(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.IsValid()) return kIconWriteFailed;
    DWORD written = 0;
    bool ok = WriteFile(out.Get(), file.data(), (DWORD)file.size(), &written, nullptr) && written == file.size();
    // The handle is closed before the rename. A failed close fails the write even when every byte
    // was written.
    ok = out.Close() && ok;
    if (ok) ok = MoveFileExW(temp.c_str(), iconPath.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
    if (!ok)
    {
        // Any failure removes the temporary file.
        DeleteFileW(temp.c_str());
        return kIconWriteFailed;
    }
    return kIconOk;
}

}  // namespace icepub
