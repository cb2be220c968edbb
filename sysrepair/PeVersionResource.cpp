#include "sysrepair/PeVersionResource.h"

#include <cstddef>
#include <cstring>

#include "platform/HandleOwners.h"

namespace {

// A version resource is a few kilobytes; anything this large is left to the loader.
constexpr DWORD kMaxBlockBytes = 1u << 20;
// More sections than a sane image has.
constexpr WORD kMaxSections = 96;

bool ReadAt(HANDLE file, ULONGLONG offset, void* buffer, DWORD bytes)
{
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD read = 0;
    return ReadFile(file, buffer, bytes, &read, &at) && read == bytes;
}

class PeFile
{
public:
    explicit PeFile(HANDLE file) : m_file(file) {}

    // Reads the headers and the section table; false for anything but a PE image with a resource
    // directory.
    bool Open()
    {
        IMAGE_DOS_HEADER dos = {};
        if (!ReadAt(m_file, 0, &dos, sizeof(dos)) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew <= 0)
            return false;
        DWORD signature = 0;
        IMAGE_FILE_HEADER header = {};
        const ULONGLONG headerAt = static_cast<ULONGLONG>(dos.e_lfanew);
        if (!ReadAt(m_file, headerAt, &signature, sizeof(signature)) || signature != IMAGE_NT_SIGNATURE ||
            !ReadAt(m_file, headerAt + sizeof(signature), &header, sizeof(header)))
            return false;
        const ULONGLONG optionalAt = headerAt + sizeof(signature) + sizeof(header);
        WORD magic = 0;
        if (!ReadAt(m_file, optionalAt, &magic, sizeof(magic)))
            return false;
        std::size_t directoriesAt;
        DWORD directoryCount = 0;
        if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        {
            directoriesAt = offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory);
            if (!ReadAt(m_file, optionalAt + offsetof(IMAGE_OPTIONAL_HEADER32, NumberOfRvaAndSizes), &directoryCount,
                        sizeof(directoryCount)))
                return false;
        }
        else if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        {
            directoriesAt = offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory);
            if (!ReadAt(m_file, optionalAt + offsetof(IMAGE_OPTIONAL_HEADER64, NumberOfRvaAndSizes), &directoryCount,
                        sizeof(directoryCount)))
                return false;
        }
        else
        {
            return false;
        }
        const std::size_t resourceEntry = directoriesAt + IMAGE_DIRECTORY_ENTRY_RESOURCE * sizeof(IMAGE_DATA_DIRECTORY);
        if (directoryCount <= IMAGE_DIRECTORY_ENTRY_RESOURCE ||
            resourceEntry + sizeof(IMAGE_DATA_DIRECTORY) > header.SizeOfOptionalHeader)
            return false;
        IMAGE_DATA_DIRECTORY resources = {};
        if (!ReadAt(m_file, optionalAt + resourceEntry, &resources, sizeof(resources)) || resources.VirtualAddress == 0 ||
            resources.Size == 0)
            return false;
        if (header.NumberOfSections == 0 || header.NumberOfSections > kMaxSections)
            return false;
        m_sections.resize(header.NumberOfSections);
        if (!ReadAt(m_file, optionalAt + header.SizeOfOptionalHeader, m_sections.data(),
                    static_cast<DWORD>(m_sections.size() * sizeof(IMAGE_SECTION_HEADER))))
            return false;
        m_resourceRva = resources.VirtualAddress;
        return true;
    }

    // Reads `bytes` at `rva` when they lie wholly within one section's data in the file.
    bool ReadRva(DWORD rva, void* buffer, DWORD bytes) const
    {
        for (const IMAGE_SECTION_HEADER& section : m_sections)
        {
            const ULONGLONG start = section.VirtualAddress;
            const ULONGLONG inFile = section.SizeOfRawData;
            if (rva < start || static_cast<ULONGLONG>(rva) + bytes > start + inFile)
                continue;
            return ReadAt(m_file, static_cast<ULONGLONG>(section.PointerToRawData) + (rva - start), buffer, bytes);
        }
        return false;
    }

    // The entries of the resource directory at `offset` (from the resource root).
    bool ReadDirectory(DWORD offset, std::vector<IMAGE_RESOURCE_DIRECTORY_ENTRY>& entries) const
    {
        IMAGE_RESOURCE_DIRECTORY directory = {};
        if (!ReadRva(m_resourceRva + offset, &directory, sizeof(directory)))
            return false;
        const DWORD count = DWORD(directory.NumberOfNamedEntries) + directory.NumberOfIdEntries;
        entries.resize(count);
        return count == 0 || ReadRva(m_resourceRva + offset + sizeof(directory), entries.data(),
                                     static_cast<DWORD>(count * sizeof(IMAGE_RESOURCE_DIRECTORY_ENTRY)));
    }

    DWORD ResourceRva() const { return m_resourceRva; }

private:
    HANDLE m_file;
    std::vector<IMAGE_SECTION_HEADER> m_sections;
    DWORD m_resourceRva = 0;
};

// The subdirectory of the entry with numeric id `id`; false when there is none.
bool FindIdDirectory(const PeFile& pe, DWORD offset, WORD id, DWORD& subdirectory)
{
    std::vector<IMAGE_RESOURCE_DIRECTORY_ENTRY> entries;
    if (!pe.ReadDirectory(offset, entries))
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
    if (!file.IsValid())
        return false;
    PeFile pe(file.Get());
    DWORD types = 0;
    DWORD names = 0;
    if (!pe.Open() || !FindIdDirectory(pe, types, static_cast<WORD>(reinterpret_cast<ULONG_PTR>(RT_VERSION)), names))
        return false;
    DWORD languages = 0;
    if (!FindIdDirectory(pe, names, VS_VERSION_INFO, languages))
        return false;
    // With several languages the loader picks one by the user's settings: left to it.
    std::vector<IMAGE_RESOURCE_DIRECTORY_ENTRY> entries;
    if (!pe.ReadDirectory(languages, entries) || entries.size() != 1 || entries[0].DataIsDirectory)
        return false;
    IMAGE_RESOURCE_DATA_ENTRY data = {};
    if (!pe.ReadRva(pe.ResourceRva() + entries[0].OffsetToData, &data, sizeof(data)) || data.Size == 0 ||
        data.Size > kMaxBlockBytes)
        return false;
    block.assign(data.Size, 0);
    return pe.ReadRva(data.OffsetToData, block.data(), data.Size);
}
