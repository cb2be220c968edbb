// The program folder comes from the process's image name, the path the program was started by, and
// from the program's module name only when the system cannot tell the image name. The system call
// is replaced in this program's import table, so each case gets the answer it names.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <string>

#include "ImportHook.h"
#include "platform/ProgramFolder.h"

namespace {

// What the replaced QueryFullProcessImageNameW answers: this name, or the failure below when empty.
const wchar_t* g_pszImageName = L"";
DWORD g_dwImageError = ERROR_ACCESS_DENIED;

BOOL WINAPI AnsweringImageName(HANDLE, DWORD, LPWSTR pszName, PDWORD pnChars)
{
    const size_t nLength = std::wcslen(g_pszImageName);
    if (nLength == 0 || nLength >= *pnChars)
    {
        ::SetLastError(nLength == 0 ? g_dwImageError : ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::wcscpy(pszName, g_pszImageName);
    *pnChars = static_cast<DWORD>(nLength);
    return TRUE;
}

struct Case
{
    const char* what;
    const wchar_t* imageName;  // empty: the call fails with imageError
    DWORD imageError;
    const wchar_t* path;    // null: the module's own name
    const wchar_t* folder;  // null: the module's own folder
};

TEST(ProgramFolder, ComesFromTheImageNameElseFromTheModuleName)
{
    const CString strModuleName = ModuleFileName(nullptr);
    const CString strModuleFolder = ModuleFolder(nullptr);
    ASSERT_FALSE(strModuleFolder.IsEmpty());
    const Case cases[] = {
        // Under Wine a start through a host folder's \\?\unix\ path: the module name is relative.
        {"an image name without a drive", L"\\\\?\\unix\\opt\\mt\\MorvelTavrin.exe", 0,
         L"\\\\?\\unix\\opt\\mt\\MorvelTavrin.exe", L"\\\\?\\unix\\opt\\mt\\"},
        {"an image name on a drive", L"D:\\程序\\MorvelTavrin.exe", 0, L"D:\\程序\\MorvelTavrin.exe", L"D:\\程序\\"},
        {"the system refuses the image name", L"", ERROR_ACCESS_DENIED, nullptr, nullptr},
        {"the image name fails for another reason", L"", ERROR_INVALID_HANDLE, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        g_pszImageName = c.imageName;
        g_dwImageError = c.imageError;
        mt_test::ImportHook hook("kernel32.dll", "QueryFullProcessImageNameW",
                                 reinterpret_cast<void*>(&AnsweringImageName));
        ASSERT_TRUE(hook.Installed());
        EXPECT_EQ(ProgramPath(), c.path ? CString(c.path) : strModuleName);
        EXPECT_EQ(ProgramFolder(), c.folder ? CString(c.folder) : strModuleFolder);
    }
}

// Without a replacement: this program was started by its full path, which both names give.
TEST(ProgramFolder, IsThisProgramsFolder)
{
    EXPECT_EQ(ProgramPath(), CString(ProcessImageName(::GetCurrentProcess()).c_str()));
    EXPECT_EQ(ProgramFolder(), ModuleFolder(nullptr));
}

}  // namespace
