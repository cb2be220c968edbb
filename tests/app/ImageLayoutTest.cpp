// The images the program loads before its first paint, as they lie in the program folder: every
// section starts on a page boundary in the file, so that Wine maps the section from the file
// instead of reading and copying all of it when the image loads.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProgramCopy.h"
#include "platform/HandleOwners.h"

namespace {

struct ImageLayout
{
    bool bRead = false;
    DWORD dwFileAlignment = 0;
    std::vector<DWORD> sectionOffsets;  // PointerToRawData of every section with data in the file
};

ImageLayout ReadLayout(const std::wstring& path)
{
    ImageLayout layout;
    CKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    std::vector<char> head(4096);
    DWORD dwRead = 0;
    if (!file.IsValid() || !::ReadFile(file.Get(), head.data(), static_cast<DWORD>(head.size()), &dwRead, nullptr) ||
        dwRead != head.size())
        return layout;
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(head.data());
    if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew <= 0 ||
        static_cast<size_t>(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS64) > head.size())
        return layout;
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(head.data() + dos->e_lfanew);
    if (nt->Signature != IMAGE_NT_SIGNATURE || nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
        return layout;
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    const char* end = head.data() + head.size();
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section)
    {
        if (reinterpret_cast<const char*>(section + 1) > end)
            return layout;
        if (section->SizeOfRawData != 0)
            layout.sectionOffsets.push_back(section->PointerToRawData);
    }
    layout.dwFileAlignment = nt->OptionalHeader.FileAlignment;
    layout.bRead = true;
    return layout;
}

class StartImageLayout : public ::testing::TestWithParam<const wchar_t*>
{
};

TEST_P(StartImageLayout, SectionsStartOnPagesInTheFile)
{
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    const DWORD dwPage = info.dwPageSize;
    ImageLayout layout = ReadLayout(mt_app::ModuleFolder() + GetParam());
    ASSERT_TRUE(layout.bRead) << "not a 64-bit image";
    EXPECT_EQ(0u, layout.dwFileAlignment % dwPage) << "file alignment " << layout.dwFileAlignment;
    ASSERT_FALSE(layout.sectionOffsets.empty());
    for (DWORD dwOffset : layout.sectionOffsets)
        EXPECT_EQ(0u, dwOffset % dwPage) << "a section at file offset " << dwOffset;
}

INSTANTIATE_TEST_SUITE_P(ProgramFolder, StartImageLayout,
                         ::testing::Values(L"MorvelTavrin.exe", L"libstdc++-6.dll", L"libgcc_s_seh-1.dll",
                                           L"libwinpthread-1.dll", L"OxLog.dll", L"MVOptimize.dll", L"DIVode.exe"));

}  // namespace
