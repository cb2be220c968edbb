// Opening the folder of a run item: the shell gets the existing folder itself, wide, as the file to
// open; anything else runs nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "face/source/ItemFolderOpener.h"

namespace {

// One recorded shell request: its verb and file, and whether any parameters were passed.
struct Launch
{
    std::wstring verb, file;
    bool parameters;
};
// A global, because the launch hook is a plain function with no context; it is cleared before each
// case.
std::vector<Launch> g_launches;

// Records the request and returns success without running anything.
BOOL WINAPI RecordLaunch(SHELLEXECUTEINFOW* pInfo)
{
    g_launches.push_back(Launch{pInfo->lpVerb ? pInfo->lpVerb : L"", pInfo->lpFile ? pInfo->lpFile : L"",
                                pInfo->lpParameters != nullptr});
    return TRUE;
}

TEST(FolderOpener, OpensOnlyAnExistingFolder)
{
    mt_test::TempDir dir;
    // Spaces, an accented and a CJK character in the name check that the path reaches the shell
    // wide and unchanged.
    const std::wstring folder = dir.Path() + L"a b \u00e9 \u4e2d";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring file = dir.Path() + L"plain.txt";
    HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);

    struct Case
    {
        const char* what;
        std::wstring path;
        CItemFolderOpener::Result result;
    };
    // A path with no backslash, or an empty one, has no folder at all. A folder part that is a
    // file, that is missing, or that is a whole command line with quotes and a trailing command is
    // not an existing directory.
    const Case cases[] = {
        {"spaces and accents", folder + L"\\prog.exe", CItemFolderOpener::Result::kOpened},
        {"no backslash", L"prog.exe", CItemFolderOpener::Result::kNoFolder},
        {"empty", L"", CItemFolderOpener::Result::kNoFolder},
        {"folder is a file", file + L"\\x.exe", CItemFolderOpener::Result::kNotADirectory},
        {"missing folder", dir.Path() + L"gone\\x.exe", CItemFolderOpener::Result::kNotADirectory},
        {"command line", L"explorer.exe \"" + folder + L"\" & calc", CItemFolderOpener::Result::kNotADirectory},
    };
    for (const Case& c : cases)
    {
        g_launches.clear();
        EXPECT_EQ(CItemFolderOpener::Open(c.path.c_str(), &RecordLaunch), c.result) << c.what;
        if (c.result == CItemFolderOpener::Result::kOpened)
        {
            ASSERT_EQ(g_launches.size(), 1u) << c.what;
            EXPECT_EQ(g_launches[0].verb, L"open");
            // The shell gets the folder itself, without the program's name.
            EXPECT_EQ(g_launches[0].file, folder);
            EXPECT_FALSE(g_launches[0].parameters);
        }
        else
        {
            EXPECT_TRUE(g_launches.empty()) << c.what;
        }
    }
    // FolderOf keeps the trailing backslash, so a root like "C:\x.exe" gives "C:\".
    EXPECT_EQ(CItemFolderOpener::FolderOf(L"C:\\x.exe"), CString(L"C:\\"));
}

}  // namespace
