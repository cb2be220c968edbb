#include "sysrepair/PeVersionResource.h"

#include "platform/HandleOwners.h"
#include "sysrepair/PeImageFile.h"

namespace {

// A version resource is a few kilobytes; anything this large is left to the loader.
constexpr DWORD kMaxBlockBytes = 1u << 20;
// The resource section is read whole, in one read; a larger one is left to the loader.
constexpr DWORD kMaxResourceSectionBytes = 4u << 20;

// The entries of the resource directory at `offset` (from the resource root).
bool ReadDirectory(const PeImageFile& pe, DWORD offset, std::vector<IMAGE_RESOURCE_DIRECTORY_ENTRY>& entries)
{
    IMAGE_RESOURCE_DIRECTORY directory = {};
    if (!pe.ReadRva(pe.DirectoryRva() + offset, &directory, sizeof(directory)))
        return false;
    const DWORD count = DWORD(directory.NumberOfNamedEntries) + directory.NumberOfIdEntries;
    entries.resize(count);
    return count == 0 || pe.ReadRva(pe.DirectoryRva() + offset + sizeof(directory), entries.data(),
                                    static_cast<DWORD>(count * sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY)));
}

// The subdirectory of the entry with numeric id `id`; false when there is none.
bool FindIdDirectory(const PeImageFile& pe, DWORD offset, WORD id, DWORD& subdirectory)
{
    std::vector<IMAGE_RESOURCE_DIRECTORY_ENTRY> entries;
    if (!ReadDirectory(pe, offset, entries))
        return false;
    for (const IMAGE_RESOURCE_DIRECTORY_ENTRY& entry : entries)
    {
        if (entry.NameIsString || entry.Id != id)
            continue;
        if (!entry.DataIsDirectory)
            return false;
        subdirectory = entry.OffsetToDirectory;
        return true;
    }
    return false;
}

}  // namespace

bool ReadPeVersionResource(const wchar_t* path, std::vector<BYTE>& block)
{
    CKernelHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    return file.IsValid() && ReadPeVersionResource(file.Get(), block);
}

bool ReadPeVersionResource(HANDLE file, std::vector<BYTE>& block)
{
    PeImageFile pe(file);
    DWORD types = 0;
    DWORD names = 0;
    if (!pe.Open(IMAGE_DIRECTORY_ENTRY_RESOURCE, kMaxResourceSectionBytes) || !FindIdDirectory(pe, types, static_cast<WORD>(reinterpret_cast<ULONG_PTR>(RT_VERSION)), names))
        return false;
    DWORD languages = 0;
    if (!FindIdDirectory(pe, names, VS_VERSION_INFO, languages))
        return false;
    // With several languages the loader picks one by the user's settings: left to it.
    std::vector<IMAGE_RESOURCE_DIRECTORY_ENTRY> entries;
    if (!ReadDirectory(pe, languages, entries) || entries.size() != 1 || entries[0].DataIsDirectory)
        return false;
    IMAGE_RESOURCE_DATA_ENTRY data = {};
    if (!pe.ReadRva(pe.DirectoryRva() + entries[0].OffsetToData, &data, sizeof(data)) || data.Size == 0 ||
        data.Size > kMaxBlockBytes)
        return false;
    block.assign(data.Size, 0);
    return pe.ReadRva(data.OffsetToData, block.data(), data.Size);
}
