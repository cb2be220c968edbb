#include "sysrepair/PeVersionResource.h"

#include <cstddef>
#include <cstring>

#include "platform/HandleOwners.h"

namespace {

// A version resource is a few kilobytes; anything this large is left to the loader.
constexpr DWORD kMaxBlockBytes = 1u << 20;
// The headers and the section table of a module sit in its first page or two.
constexpr DWORD kHeaderBytes = 8192;
// The resource section is read whole, in one read; a larger one is left to the loader.
constexpr DWORD kMaxResourceSectionBytes = 4u << 20;

// Every read is a round trip to the platform: the file is read in as few pieces as its layout allows.
// The offset is set by moving the file pointer: under Wine a read that names its offset in an
// OVERLAPPED costs one more round trip, for a completion nobody waits for.
bool ReadAt(HANDLE file, ULONGLONG offset, void* buffer, DWORD bytes, DWORD* got = nullptr)
{
    LARGE_INTEGER at = {};
    at.QuadPart = static_cast<LONGLONG>(offset);
    DWORD read = 0;
    if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) || !ReadFile(file, buffer, bytes, &read, nullptr))
        return false;
    if (got)
        *got = read;
    return got || read == bytes;
}

template <typename T>
bool Take(const std::vector<BYTE>& bytes, std::size_t offset, T& value)
{
    if (offset > bytes.size() || bytes.size() - offset < sizeof(T))
        return false;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return true;
}

class PeFile
{
public:
    explicit PeFile(HANDLE file) : m_file(file) {}

    // Reads the headers, the section table and the section holding the resource directory; false
    // for anything but a PE image with a resource directory in a section of plain size.
    bool Open()
    {
        std::vector<BYTE> headers(kHeaderBytes);
        DWORD got = 0;
        if (!ReadAt(m_file, 0, headers.data(), kHeaderBytes, &got))
            return false;
        headers.resize(got);
        IMAGE_DOS_HEADER dos = {};
        if (!Take(headers, 0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew <= 0)
            return false;
        const std::size_t headerAt = static_cast<std::size_t>(dos.e_lfanew);
        DWORD signature = 0;
        IMAGE_FILE_HEADER header = {};
        WORD magic = 0;
        const std::size_t optionalAt = headerAt + sizeof(signature) + sizeof(header);
        if (!Take(headers, headerAt, signature) || signature != IMAGE_NT_SIGNATURE ||
            !Take(headers, headerAt + sizeof(signature), header) || !Take(headers, optionalAt, magic))
            return false;
        std::size_t directoriesAt;
        std::size_t countAt;
        if (magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        {
            directoriesAt = offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory);
            countAt = offsetof(IMAGE_OPTIONAL_HEADER32, NumberOfRvaAndSizes);
        }
        else if (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        {
            directoriesAt = offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory);
            countAt = offsetof(IMAGE_OPTIONAL_HEADER64, NumberOfRvaAndSizes);
        }
        else
        {
            return false;
        }
        DWORD directoryCount = 0;
        const std::size_t resourceEntry = directoriesAt + IMAGE_DIRECTORY_ENTRY_RESOURCE * sizeof(IMAGE_DATA_DIRECTORY);
        IMAGE_DATA_DIRECTORY resources = {};
        if (!Take(headers, optionalAt + countAt, directoryCount) || directoryCount <= IMAGE_DIRECTORY_ENTRY_RESOURCE ||
            resourceEntry + sizeof(IMAGE_DATA_DIRECTORY) > header.SizeOfOptionalHeader ||
            !Take(headers, optionalAt + resourceEntry, resources) || resources.VirtualAddress == 0 || resources.Size == 0)
            return false;
        const std::size_t sectionsAt = optionalAt + header.SizeOfOptionalHeader;
        for (WORD index = 0; index < header.NumberOfSections; ++index)
        {
            IMAGE_SECTION_HEADER section = {};
            if (!Take(headers, sectionsAt + index * sizeof(section), section))
                return false;
            if (resources.VirtualAddress >= section.VirtualAddress &&
                resources.VirtualAddress - section.VirtualAddress < section.SizeOfRawData)
                return ReadSection(section, resources.VirtualAddress);
        }
        return false;
    }

    // Copies `bytes` at `rva` when they lie wholly within the section read.
    bool ReadRva(DWORD rva, void* buffer, DWORD bytes) const
    {
        if (rva < m_sectionRva || rva - m_sectionRva > m_section.size() || m_section.size() - (rva - m_sectionRva) < bytes)
            return false;
        std::memcpy(buffer, m_section.data() + (rva - m_sectionRva), bytes);
        return true;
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
    bool ReadSection(const IMAGE_SECTION_HEADER& section, DWORD resourceRva)
    {
        if (section.SizeOfRawData > kMaxResourceSectionBytes)
            return false;
        m_section.resize(section.SizeOfRawData);
        m_sectionRva = section.VirtualAddress;
        m_resourceRva = resourceRva;
        return ReadAt(m_file, section.PointerToRawData, m_section.data(), section.SizeOfRawData);
    }

    HANDLE m_file;
    std::vector<BYTE> m_section;  // the raw data of the section holding the resource directory
    DWORD m_sectionRva = 0;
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
    return file.IsValid() && ReadPeVersionResource(file.Get(), block);
}

bool ReadPeVersionResource(HANDLE file, std::vector<BYTE>& block)
{
    PeFile pe(file);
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
