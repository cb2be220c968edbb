// The UI plug-in loader against real DLLs: the good fixture (by file name and through the "xml"
// table), one without the factory export, one whose factory gives nothing, a text file named .dll,
// a missing file, a DLL that only the current directory holds, and a full path outside the program
// folder, and one built for the other architecture. Each gives its result and its log line, and a failure leaves nothing loaded.
#include <gtest/gtest.h>

#include <string>

#include "MenusFixture.h"
#include "TempDir.h"
#include "interfaces/DuiPlugin.h"
#include "platform/HandleOwners.h"

using namespace mt_menus;

namespace {

std::wstring ExeFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

bool CopyFixture(const std::wstring& dll, const std::wstring& to)
{
    return CopyFileW((ExeFolder() + dll).c_str(), to.c_str(), FALSE) != FALSE;
}

// The good fixture marked as built for the other architecture (32-bit x86 here).
bool WriteOtherArchitecture(const std::wstring& to)
{
    HANDLE h = CreateFileW((ExeFolder() + L"menus_plugin_good.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    std::string bytes(GetFileSize(h, nullptr), '\0');
    DWORD n = 0;
    bool ok = ReadFile(h, &bytes[0], static_cast<DWORD>(bytes.size()), &n, nullptr) && n == bytes.size();
    CloseHandle(h);
    if (!ok || bytes.size() < 0x40)
        return false;
    DWORD peOffset = *reinterpret_cast<const DWORD*>(&bytes[0x3C]);
    if (peOffset + 6 > bytes.size())
        return false;
    *reinterpret_cast<WORD*>(&bytes[peOffset + 4]) = IMAGE_FILE_MACHINE_I386;
    return mt_windows::WriteFileBytes(to, bytes);
}

struct LoaderCase
{
    const char* label;
    const wchar_t* name;    // what the panel would say
    const wchar_t* logged;  // the file name the log lines carry
    bool ok;
    const wchar_t* logLine;  // after "Load UI plugin " / "Create UI plugin "
};

const LoaderCase kCases[] = {
    {"good", L"menus_plugin_good.dll", L"menus_plugin_good.dll", true,
     L"Create UI plugin menus_plugin_good.dll - IDuiPluginPanel object succ"},
    {"xml_mapped", L"goodplugin", L"menus_plugin_good.dll", true, L"Load UI plugin menus_plugin_good.dll succ"},
    {"no_export", L"menus_plugin_noexport.dll", L"menus_plugin_noexport.dll", false,
     L"Load UI plugin menus_plugin_noexport.dll failed, not found CreateObject function"},
    {"null_object", L"menus_plugin_null.dll", L"menus_plugin_null.dll", false,
     L"Create UI plugin menus_plugin_null.dll - IDuiPluginPanel object failed"},
    {"text_file", L"notes.dll", L"notes.dll", false, L"Load UI plugin notes.dll failed, errorcode is 193"},
    {"missing", L"missing.dll", L"missing.dll", false, L"Load UI plugin missing.dll failed, errorcode is 2"},
    {"other_architecture", L"other_arch.dll", L"other_arch.dll", false,
     L"Load UI plugin other_arch.dll failed, errorcode is 193"},
};

class PluginLoaderTest : public ::testing::TestWithParam<LoaderCase>
{
protected:
    static OwnerOptions Options()
    {
        OwnerOptions options;
        options.createOwner = false;
        return options;
    }
    void SetUp() override
    {
        const std::wstring& folder = env.Fw().Folder();
        ASSERT_TRUE(CopyFixture(L"menus_plugin_good.dll", folder + L"menus_plugin_good.dll"));
        ASSERT_TRUE(CopyFixture(L"menus_plugin_noexport.dll", folder + L"menus_plugin_noexport.dll"));
        ASSERT_TRUE(CopyFixture(L"menus_plugin_null.dll", folder + L"menus_plugin_null.dll"));
        ASSERT_TRUE(mt_windows::WriteFileBytes(folder + L"notes.dll", "not a program, only text\r\n"));
        ASSERT_TRUE(WriteOtherArchitecture(folder + L"other_arch.dll"));
        // "goodplugin" names the DLL in the "xml" table.
        std::wstring index = folder + L"plugins.xml";
        ASSERT_TRUE(mt_windows::WriteFileBytes(
            index, "<?xml version=\"1.0\"?><root><res type=\"xml\" name=\"goodplugin\" file=\"menus_plugin_good.dll\"/></root>"));
        env.Fw().Sys()->LoadResourceXml(index.c_str(), CString());
    }

    OwnerDialogTest env{Options()};
};

TEST_P(PluginLoaderTest, ResultLogLineAndNothingLeftOnFailure)
{
    const LoaderCase& c = GetParam();
    HMODULE hModule = reinterpret_cast<HMODULE>(1);
    LPVOID pObject = reinterpret_cast<LPVOID>(1);
    BOOL ok = env.Fw().Sys()->LoadUiPlugin(c.name, DUI_PLUGIN_PANEL_INTERFACE, hModule, pObject);
    EXPECT_EQ(ok != FALSE, c.ok);
    EXPECT_NE(env.Log().find(c.logLine), std::wstring::npos) << "log line missing";
    std::wstring path = env.Fw().Folder() + c.logged;
    if (c.ok)
    {
        ASSERT_NE(hModule, nullptr);
        ASSERT_NE(pObject, nullptr);
        EXPECT_EQ(GetModuleHandleW(path.c_str()), hModule);
        CLibraryHandle module(hModule);
        static_cast<IDuiPluginPanel*>(pObject)->Release();
    }
    else
    {
        EXPECT_EQ(hModule, nullptr);
        EXPECT_EQ(pObject, nullptr);
    }
    EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, PluginLoaderTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LoaderCase>& info) { return info.param.label; });

// A DLL that only the current directory holds is not looked for there, and a full path outside the
// program folder loads that very file.
TEST(PluginLoaderPathTest, CurrentDirectoryIsNeverSearchedAFullPathIsTaken)
{
    OwnerOptions options;
    options.createOwner = false;
    OwnerDialogTest env(options);
    mt_test::TempDir elsewhere;
    std::wstring dir = elsewhere.Path();
    if (dir.back() != L'\\')
        dir += L'\\';
    ASSERT_TRUE(CopyFixture(L"menus_plugin_good.dll", dir + L"cwdonly.dll"));

    wchar_t saved[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, saved);
    SetCurrentDirectoryW(dir.c_str());
    HMODULE hModule = nullptr;
    LPVOID pObject = nullptr;
    BOOL ok = env.Fw().Sys()->LoadUiPlugin(L"cwdonly.dll", DUI_PLUGIN_PANEL_INTERFACE, hModule, pObject);
    SetCurrentDirectoryW(saved);
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetModuleHandleW(L"cwdonly.dll"), nullptr);
    EXPECT_NE(env.Log().find(L"Load UI plugin cwdonly.dll failed, errorcode is 2"), std::wstring::npos);

    std::wstring full = dir + L"cwdonly.dll";
    ok = env.Fw().Sys()->LoadUiPlugin(full.c_str(), DUI_PLUGIN_PANEL_INTERFACE, hModule, pObject);
    ASSERT_TRUE(ok);
    CLibraryHandle module(hModule);
    EXPECT_EQ(GetModuleHandleW(full.c_str()), hModule);
    static_cast<IDuiPluginPanel*>(pObject)->Release();
}

}  // namespace
