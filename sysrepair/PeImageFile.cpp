#include "sysrepair/PeImageFile.h"

#include <cstddef>
#include <cstring>

namespace {

// The headers and the section table of a module sit in its first page or two.
constexpr DWORD kHeaderBytes = 8192;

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

}  // namespace

bool PeImageFile::Open(DWORD nDirectory, DWORD nMaxSectionBytes)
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
    const std::size_t entryAt = directoriesAt + nDirectory * sizeof(IMAGE_DATA_DIRECTORY);
    if (!Take(headers, optionalAt + countAt, directoryCount) || directoryCount <= nDirectory ||
        entryAt + sizeof(IMAGE_DATA_DIRECTORY) > header.SizeOfOptionalHeader ||
        !Take(headers, optionalAt + entryAt, m_directory) || m_directory.VirtualAddress == 0 || m_directory.Size == 0)
        return false;
    m_machine = header.Machine;
    const std::size_t sectionsAt = optionalAt + header.SizeOfOptionalHeader;
    for (WORD index = 0; index < header.NumberOfSections; ++index)
    {
        IMAGE_SECTION_HEADER section = {};
        if (!Take(headers, sectionsAt + index * sizeof(section), section))
            return false;
        if (m_directory.VirtualAddress >= section.VirtualAddress &&
            m_directory.VirtualAddress - section.VirtualAddress < section.SizeOfRawData)
            return ReadSection(section, nMaxSectionBytes);
    }
    return false;
}

bool PeImageFile::ReadRva(DWORD rva, void* buffer, DWORD bytes) const
{
    if (rva < m_sectionRva || rva - m_sectionRva > m_section.size() || m_section.size() - (rva - m_sectionRva) < bytes)
        return false;
    std::memcpy(buffer, m_section.data() + (rva - m_sectionRva), bytes);
    return true;
}

const char* PeImageFile::TextAt(DWORD rva) const
{
    if (rva < m_sectionRva || rva - m_sectionRva >= m_section.size())
        return nullptr;
    const BYTE* pText = m_section.data() + (rva - m_sectionRva);
    const std::size_t nLeft = m_section.size() - (rva - m_sectionRva);
    return std::memchr(pText, 0, nLeft) ? reinterpret_cast<const char*>(pText) : nullptr;
}

bool PeImageFile::ReadSection(const IMAGE_SECTION_HEADER& section, DWORD nMaxBytes)
{
    if (section.SizeOfRawData > nMaxBytes)
        return false;
    m_section.resize(section.SizeOfRawData);
    m_sectionRva = section.VirtualAddress;
    return ReadAt(m_file, section.PointerToRawData, m_section.data(), section.SizeOfRawData);
}
