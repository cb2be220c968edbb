// The start's stand-in for the loader's check of the program's own delay-loaded libraries, over a
// folder that holds copies of them: every one there with its exports, one missing, one cut short,
// one without the exports the program calls, with a folder that refuses a look before or after it.
// Then the check as the program makes it at its start, in a copy started through a path with no
// drive in it.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "ImportHook.h"
#include "ProgramCopy.h"
#include "TempDir.h"
#include "Waits.h"
#include "app/DelayLoadedLibraries.h"
#include "platform/HandleOwners.h"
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

// Both libraries the program loads at their first call, beside it.
bool CopyBoth(const mt_test::TempDir& d)
{
    return CopyLibrary(d, L"SQLiteDB.dll", L"SQLiteDB.dll") && CopyLibrary(d, L"MVBrowerLock.dll", L"MVBrowerLock.dll");
}

// A folder that refuses every look into it, as a folder on PATH without the right to list it does:
// the system's attribute query answers ERROR_ACCESS_DENIED for every name below it, and passes every
// other name on to the system's own.
std::wstring g_refusedFolder;
using GetFileAttributesFn = DWORD(WINAPI*)(LPCWSTR);
GetFileAttributesFn g_pfnGetFileAttributes = nullptr;

DWORD WINAPI RefusingAttributes(LPCWSTR pszPath)
{
    if (!g_refusedFolder.empty() && std::wstring(pszPath).compare(0, g_refusedFolder.size(), g_refusedFolder) == 0)
    {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_FILE_ATTRIBUTES;
    }
    return g_pfnGetFileAttributes(pszPath);
}

enum class Refusing
{
    kNone,
    kBefore,  // the folder that refuses a look comes before the one with the copies
    kAfter,
};

struct Case
{
    const char* what;
    std::function<bool(const mt_test::TempDir&)> fill;
    Refusing refusing;
    const char* library;  // null: nothing missing
    const char* missingExport;
    CDelayLoadCheck::Missing::Cause cause;
};

TEST(DelayLoadCheck, FindsTheFirstLibraryOrExportALateCallWouldMiss)
{
    using Missing = CDelayLoadCheck::Missing;
    const auto browserLockOnly = [](const mt_test::TempDir& d) {
        return CopyLibrary(d, L"MVBrowerLock.dll", L"MVBrowerLock.dll");
    };
    const Case cases[] = {
        {"both beside the program", CopyBoth, Refusing::kNone, nullptr, "", Missing::kNotFound},
        {"the database library missing", browserLockOnly, Refusing::kNone, "SQLiteDB.dll", "", Missing::kNotFound},
        {"the database library cut after its headers",
         [](const mt_test::TempDir& d) {
             return CopyLibrary(d, L"SQLiteDB.dll", L"SQLiteDB.dll", 4096) &&
                    CopyLibrary(d, L"MVBrowerLock.dll", L"MVBrowerLock.dll");
         },
         Refusing::kNone, "SQLiteDB.dll", "", Missing::kNotFound},
        {"another library in the browser lock's place",
         [](const mt_test::TempDir& d) {
             return CopyLibrary(d, L"SQLiteDB.dll", L"SQLiteDB.dll") && CopyLibrary(d, L"OxLog.dll", L"MVBrowerLock.dll");
         },
         Refusing::kNone, "MVBrowerLock.dll", "BrLibClear", Missing::kNoExport},  // the first name of the sorted table
        // A folder the loader cannot look into holds nothing it could take: it goes on to the next.
        {"both behind a folder that refuses a look", CopyBoth, Refusing::kBefore, nullptr, "", Missing::kNotFound},
        {"the database library missing, and a folder after refuses a look", browserLockOnly, Refusing::kAfter,
         "SQLiteDB.dll", "", Missing::kNotFound},
        {"the database library missing behind a folder that refuses a look", browserLockOnly, Refusing::kBefore,
         "SQLiteDB.dll", "", Missing::kNotFound},
    };
    mt_test::ImportHook hook("kernel32.dll", "GetFileAttributesW", reinterpret_cast<void*>(&RefusingAttributes));
    ASSERT_TRUE(hook.Installed());
    g_pfnGetFileAttributes = reinterpret_cast<GetFileAttributesFn>(hook.Original());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mt_test::TempDir folder;
        const mt_test::TempDir refused;
        ASSERT_TRUE(c.fill(folder));
        g_refusedFolder = refused.Path();
        std::vector<std::wstring> folders = {folder.Path()};
        if (c.refusing == Refusing::kBefore)
            folders.insert(folders.begin(), refused.Path());
        else if (c.refusing == Refusing::kAfter)
            folders.push_back(refused.Path());
        std::optional<Missing> missing = CDelayLoadCheck::Find(DelayLoadedLibraries(), folders);
        g_refusedFolder.clear();
        if (!c.library)
        {
            EXPECT_FALSE(missing.has_value()) << missing->strLibrary << " " << missing->strExport;
            continue;
        }
        ASSERT_TRUE(missing.has_value());
        EXPECT_EQ(missing->strLibrary, c.library);
        EXPECT_EQ(missing->strExport, c.missingExport);
        EXPECT_EQ(missing->cause, c.cause) << mt_test::Narrow(missing->strPath);
    }
}

BOOL WINAPI RefusingImageName(HANDLE, DWORD, LPWSTR, PDWORD)
{
    ::SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
}

// When the system cannot tell the process's image name, the loader's first folder is still the
// program folder, taken from the program's module name, not left out of the search.
TEST(DelayLoadCheck, LooksInTheProgramFolderFirstEvenWithoutTheImageName)
{
    mt_test::ImportHook hook("kernel32.dll", "QueryFullProcessImageNameW", reinterpret_cast<void*>(&RefusingImageName));
    ASSERT_TRUE(hook.Installed());
    const std::vector<std::wstring> folders = CDelayLoadCheck::LoaderFolders();
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(folders.front(), std::wstring(ModuleFolder(nullptr).GetString()));
}

// Runs the check in the program copy of the folder, started through `exeFolder` from a current
// folder that holds nothing (the loader looks there too); its one line.
std::string RunStartCheck(const mt_test::TempDir& folder, const std::wstring& exeFolder)
{
    const mt_test::TempDir current;
    const std::wstring exe = exeFolder + L"app_delayload_probe.exe";
    const std::wstring result = folder.File(L"result.txt");
    std::wstring commandLine = L"\"" + exe + L"\" \"" + result + L"\"";
    STARTUPINFOW si = {sizeof(si)};
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, current.Path().c_str(),
                          &si, &pi))
        return "no start";
    CKernelHandle process(pi.hProcess);
    CKernelHandle thread(pi.hThread);
    DWORD dwCode = STILL_ACTIVE;
    if (::WaitForSingleObject(process.Get(), mt_test::kHangMs) != WAIT_OBJECT_0 ||
        !::GetExitCodeProcess(process.Get(), &dwCode) || dwCode != 0)
        return "no end, code " + std::to_string(dwCode);
    return mt_test::ReadFileBytes(result);
}

struct StartCase
{
    const char* what;
    std::function<bool(const mt_test::TempDir&)> fill;
    bool holdDatabase;     // open without sharing, as a program that keeps it to itself
    const char* expected;  // "%s" is the program's folder as the loader names it
};

// Started through \\?\unix\, the program names itself by a relative "unix\..." path, which is no
// file; the loader still takes its libraries from the program's folder, and so must the check.
TEST(DelayLoadCheck, AtTheStartFindsWhatTheLoaderWouldTakeFromAFolderWithoutADrive)
{
    const StartCase cases[] = {
        {"both beside the program", CopyBoth, false, "none"},
        {"the database library missing",
         [](const mt_test::TempDir& d) { return CopyLibrary(d, L"MVBrowerLock.dll", L"MVBrowerLock.dll"); }, false,
         "not found|SQLiteDB.dll||"},
        {"the database library there but held", CopyBoth, true, "unreadable|SQLiteDB.dll||%sSQLiteDB.dll"},
        {"another library in the browser lock's place",
         [](const mt_test::TempDir& d) {
             return CopyLibrary(d, L"SQLiteDB.dll", L"SQLiteDB.dll") && CopyLibrary(d, L"OxLog.dll", L"MVBrowerLock.dll");
         },
         false, "no export|MVBrowerLock.dll|BrLibClear|%sMVBrowerLock.dll"},
    };
    for (const StartCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        mt_test::TempDir folder;
        // The probe and what it imports at its start.
        for (const wchar_t* file : {L"app_delayload_probe.exe", L"libstdc++-6.dll", L"libgcc_s_seh-1.dll",
                                    L"libwinpthread-1.dll", L"OxLog.dll"})
            ASSERT_TRUE(CopyLibrary(folder, file, file)) << mt_test::Narrow(file);
        ASSERT_TRUE(c.fill(folder));
        const std::wstring exeFolder = mt_app::NameWithoutDrive(folder.Path());
        ASSERT_FALSE(exeFolder.empty());
        CKernelHandle held;
        if (c.holdDatabase)
        {
            held.Reset(::CreateFileW(folder.File(L"SQLiteDB.dll").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                                     nullptr));
            ASSERT_TRUE(held.IsValid());
        }
        std::string expected = c.expected;
        const size_t at = expected.find("%s");
        if (at != std::string::npos)
            expected.replace(at, 2, mt_test::Narrow(exeFolder));
        EXPECT_EQ(RunStartCheck(folder, exeFolder), expected);
    }
}

}  // namespace
