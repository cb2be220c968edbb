// A PE file read straight from the file, without mapping it: under Wine a data mapping costs
// several times a few plain reads. What is read is the headers and the one section that holds a
// given data directory; a file whose layout puts the directory anywhere else is not read.
#pragma once

#include <windows.h>

#include <vector>

class PeImageFile
{
public:
    // A handle open for reading; the reads here move its file pointer.
    explicit PeImageFile(HANDLE file) : m_file(file) {}

    // Reads the headers, the section table and the section holding the data directory
    // (IMAGE_DIRECTORY_ENTRY_...); false for anything but a PE image with that directory in a
    // section of at most nMaxSectionBytes.
    bool Open(DWORD nDirectory, DWORD nMaxSectionBytes);

    // Copies `bytes` at `rva` when they lie wholly within the section read.
    bool ReadRva(DWORD rva, void* buffer, DWORD bytes) const;
    // The text at `rva` when it ends within the section read; null otherwise.
    const char* TextAt(DWORD rva) const;

    WORD Machine() const { return m_machine; }
    DWORD DirectoryRva() const { return m_directory.VirtualAddress; }
    DWORD DirectorySize() const { return m_directory.Size; }

private:
    bool ReadSection(const IMAGE_SECTION_HEADER& section, DWORD nMaxBytes);

    HANDLE m_file;
    WORD m_machine = 0;
    IMAGE_DATA_DIRECTORY m_directory = {};
    std::vector<BYTE> m_section;  // the raw data of the section holding the directory
    DWORD m_sectionRva = 0;
};
