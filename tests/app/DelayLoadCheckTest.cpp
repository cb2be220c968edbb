// The start's stand-in for the loader's check of the program's own delay-loaded libraries, over a
// folder that holds copies of them: every one there with its exports, one missing, one cut short,
// one without the exports the program calls.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "TempDir.h"
#include "app/DelayLoadedLibraries.h"
#include "platform/ProgramFolder.h"

namespace {

// A copy of `from` (in the program folder) as `to` in the folder; a copy cut after nBytes when
// given.
bool CopyLibrary(const mt_test::TempDir& folder, const wchar_t* from, const wchar_t* to, DWORD nBytes = 0)
{
    const std::wstring target = folder.File(to);
    if (!::CopyFileW((ProgramFolder() + from).GetString(), target.c_str(), FALSE))
        return false;
    if (!nBytes)
        return true;
    HANDLE hFile = ::CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    LARGE_INTEGER at = {};
    at.QuadPart = nBytes;
    const bool bCut = hFile != INVALID_HANDLE_VALUE && ::SetFilePointerEx(hFile, at, nullptr, FILE_BEGIN) &&
                      ::SetEndOfFile(hFile);
    if (hFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(hFile);
    return bCut;
}

struct Case
{
    const char* what;
    std::function<bool(const mt_test::TempDir&)> fill;
    const char* library;  // null: nothing missing
    const char* missingExport;
};

TEST(DelayLoadCheck, FindsTheFirstLibraryOrExportALateCallWouldMiss)
{
    auto both = [](const mt_test::TempDir& d) {
        return CopyLibrary(d, L"SQLiteDB.dll", L"SQLiteDB.dll") && CopyLibrary(d, L"MVBrowerLock.dll", L"MVBrowerLock.dll");
    };
    const Case cases[] = {
        {"both beside the program", both, nullptr, ""},
        {"the database library missing",
         [](const mt_test::TempDir& d) { return CopyLibrary(d, L"MVBrowerLock.dll", L"MVBrowerLock.dll"); },
         "SQLiteDB.dll", ""},
        {"the database library cut after its headers",
         [](const mt_test::TempDir& d) {
             return CopyLibrary(d, L"SQLiteDB.dll", L"SQLiteDB.dll", 4096) &&
                    CopyLibrary(d, L"MVBrowerLock.dll", L"MVBrowerLock.dll");
         },
         "SQLiteDB.dll", ""},
        {"another library in the browser lock's place",
         [](const mt_test::TempDir& d) {
             return CopyLibrary(d, L"SQLiteDB.dll", L"SQLiteDB.dll") && CopyLibrary(d, L"OxLog.dll", L"MVBrowerLock.dll");
         },
         "MVBrowerLock.dll", "BrLibClear"},  // the first name of the table, which is sorted
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mt_test::TempDir folder;
        ASSERT_TRUE(c.fill(folder));
        std::optional<CDelayLoadCheck::Missing> missing = CDelayLoadCheck::Find(DelayLoadedLibraries(), folder.Path());
        if (!c.library)
        {
            EXPECT_FALSE(missing.has_value()) << missing->strLibrary << " " << missing->strExport;
            continue;
        }
        ASSERT_TRUE(missing.has_value());
        EXPECT_EQ(missing->strLibrary, c.library);
        EXPECT_EQ(missing->strExport, c.missingExport);
    }
}

}  // namespace
