// The singleton's life: construction defaults, program folder, language, start and end banners,
// and releasing only what the start obtained.
#include <gtest/gtest.h>
#include <objbase.h>

#include <thread>

#include "SkinFixture.h"
#include "framework/OsVersion.h"

namespace {

using fwsys::SingletonGuard;
using fwsys::SkinFolder;
using fwsys::StartSystem;
using fwsys::W;

// Runs first in this executable: nothing has set the default template id yet.
TEST(DuiSystemSingleton, DefaultTemplateIdKeepsItsFirstValue)
{
    SkinFolder skin;
    SingletonGuard guard;
    // Asserted, not expected: if an earlier set had already happened, nothing after this line
    // would test anything.
    ASSERT_EQ(0, DuiSystem::GetDefaultTemplateId());
    // Setting 0 does not take the one chance: the later call with 5 still takes effect.
    DuiSystem::SetDefaultTemplateIdOnce(0);
    EXPECT_EQ(0, DuiSystem::GetDefaultTemplateId());
    DuiSystem::SetDefaultTemplateIdOnce(5);
    // Constructing a system after the id is set leaves it at 5.
    new DuiSystem(nullptr, 0, CString(), 0, 102, CString());
    EXPECT_EQ(5, DuiSystem::GetDefaultTemplateId());
}

TEST(DuiSystemSingleton, InstanceAndRelease)
{
    SkinFolder skin;
    // Releasing with no instance is allowed, even twice in a row.
    DuiSystem::ReleaseInstance();
    EXPECT_FALSE(DuiSystem::HasInstance());
    DuiSystem::ReleaseInstance();
    EXPECT_FALSE(DuiSystem::HasInstance());

    // Instance creates the singleton on first use and returns the same pointer after that. Its
    // defaults are the resource file path below, language and app id 0, and an empty string for
    // any unknown config key.
    DuiSystem* sys = DuiSystem::Instance();
    ASSERT_NE(nullptr, sys);
    EXPECT_TRUE(DuiSystem::HasInstance());
    EXPECT_EQ(sys, DuiSystem::Instance());
    EXPECT_EQ(L"DARuvuRA\\xml\\resource.xml", W(sys->GetResourceFile()));
    EXPECT_EQ(0, sys->GetLanguageId());
    EXPECT_EQ(0, sys->GetAppId());
    EXPECT_EQ(L"", W(sys->GetConfigValue(L"anything")));
    DuiSystem::ReleaseInstance();
    EXPECT_FALSE(DuiSystem::HasInstance());
}

TEST(DuiSystemSingleton, LanguageNames)
{
    SkinFolder skin;
    SingletonGuard guard;
    // Every expected name below depends on this locale, so the test stops here if it differs.
    ASSERT_EQ(2052, GetSystemDefaultLangID()) << "the test prefix runs with the Chinese locale";
    struct Case
    {
        LANGID lang;
        const wchar_t* name;
    };
    // Language 0 falls back to the system default asserted above, so it reports the same name as
    // 2052.
    for (const Case& c : {Case{0, L"zh-cn"}, Case{1033, L"en-us"}, Case{3076, L"zh-tw"}, Case{2052, L"zh-cn"}})
    {
        DuiSystem* sys = StartSystem(L"", c.lang);
        EXPECT_EQ(std::wstring(c.name), W(sys->GetLanguageName())) << c.lang;
    }
    // Changing the language on a running system changes the name it reports.
    DuiSystem::Instance()->SetLanguageId(1028);
    EXPECT_EQ(L"zh-tw", W(DuiSystem::Instance()->GetLanguageName()));
}

TEST(DuiSystemPaths, ExePathEndsInBackslashAndOverrideIsKept)
{
    // An empty override makes the folder come from the module's own file name again.
    DuiSystem::SetExePath(CString());
    CString exe = DuiSystem::GetExePath();
    ASSERT_FALSE(exe.IsEmpty());
    EXPECT_EQ(L'\\', exe[exe.GetLength() - 1]);
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    // The folder is a prefix of the module path, and no backslash follows it, so it is exactly the
    // executable's directory with a trailing backslash.
    EXPECT_EQ(0, std::wstring(module).find(W(exe)));
    EXPECT_EQ(std::wstring::npos, std::wstring(module).find(L'\\', exe.GetLength()));

    // An override is returned as given, with no backslash added; the resource root and the xml
    // folder are joined onto it by plain concatenation.
    DuiSystem::SetExePath(L"D:\\override");
    EXPECT_EQ(L"D:\\override", W(DuiSystem::GetExePath()));
    EXPECT_EQ(L"D:\\override", W(DuiSystem::GetResourceRoot()));
    EXPECT_EQ(L"D:\\overrideDARuvuRA\\xml\\", W(DuiSystem::GetXmlFolder()));
    DuiSystem::SetExePath(CString());
    EXPECT_EQ(W(exe), W(DuiSystem::GetExePath()));
}

// A program installed deeper than MAX_PATH must still find its own folder.
TEST(DuiSystemPaths, ModuleFolderBeyondMaxPath)
{
    mt_test::TempDir dir;
    // The long-path prefix lets CreateDirectoryW go past MAX_PATH, and the loop adds levels until
    // the path is at least 400 characters long.
    std::wstring folder = L"\\\\?\\" + dir.Path();
    while (folder.size() < 400)
    {
        folder += L"a_rather_long_folder_name_for_the_program\\";
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    const std::wstring dll = folder + L"fwsys_probe.dll";
    ASSERT_TRUE(CopyFileW((W(DuiSystem::GetModuleFolder(nullptr)) + L"fwsys_probe.dll").c_str(), dll.c_str(), FALSE));
    HMODULE module = LoadLibraryW(dll.c_str());
    ASSERT_NE(nullptr, module) << GetLastError();
    std::wstring got = W(DuiSystem::GetModuleFolder(module));
    FreeLibrary(module);
    const std::wstring plain = folder.substr(4);
    EXPECT_GT(plain.size(), static_cast<size_t>(MAX_PATH));
    // GetModuleFolder may answer with the long-path prefix or without it; both forms are accepted.
    EXPECT_TRUE(got == folder || got == plain) << got;
    // Cleanup walks back up the levels: n starts just after the last backslash, the dll goes on
    // the first pass, and each pass removes folder[0, n-1) and then moves n to just after the
    // previous backslash. It stops at the temp folder plus the 4-character prefix.
    for (size_t n = folder.size(); n > dir.Path().size() + 4; n = folder.rfind(L'\\', n - 2) + 1)
    {
        if (n == folder.size()) DeleteFileW(dll.c_str());
        RemoveDirectoryW(folder.substr(0, n - 1).c_str());
    }
}

struct BannerCase
{
    const char* level;
    bool banners;
};

TEST(DuiSystemLog, BannersAreLevelOne)
{
    // Banners are written at level 1, so a level of 2 or 4 drops them, while an empty, non-numeric
    // or negative value still lets them through.
    for (const BannerCase& c : {BannerCase{"", true}, BannerCase{"1", true}, BannerCase{"abc", true},
                                BannerCase{"-5", true}, BannerCase{"2", false}, BannerCase{"4", false}})
    {
        SkinFolder skin;
        skin.Write(L"DARuvuRA\\xml\\resource.xml",
                   std::string("<root><res type=\"cfg\" name=\"logfile\" value=\"logs.txt\"/>"
                               "<res type=\"cfg\" name=\"loglevel\" value=\"") +
                       c.level + "\"/></root>");
        DuiSystem* sys = StartSystem(L"");
        EXPECT_TRUE(sys->IsLogOn());
        EXPECT_EQ(skin.Path() + L"logs.txt", W(sys->GetLogPath()));
        DuiSystem::WriteLog(DUILOG_ERROR, L"middle %s", L"line");
        DuiSystem::ReleaseInstance();
        // Written after release: it must not show up, so releasing the system also closes its log.
        DuiSystem::WriteLog(DUILOG_ERROR, L"after release");
        std::string log = skin.Read(L"logs.txt");
        // The log must open with the start banner's DEBUG line and end with the end banner, so
        // nothing comes after the end banner.
        const std::string start = "DEBUG ", end = "------------------ZerIvurid End-------------------\r\n";
        if (c.banners)
        {
            EXPECT_EQ(0u, log.find(start)) << c.level;
            EXPECT_NE(std::string::npos, log.find("] : ------------------ZerIvurid Start-------------------\r\n"));
            ASSERT_GE(log.size(), end.size());
            EXPECT_EQ(end, log.substr(log.size() - end.size())) << c.level;
        }
        else
        {
            EXPECT_EQ(std::string::npos, log.find("ZerIvurid")) << c.level;
        }
        EXPECT_NE(std::string::npos, log.find("] : middle line\r\n")) << c.level;
        EXPECT_EQ(std::string::npos, log.find("after release")) << c.level;
    }
}

TEST(DuiSystemLog, NoLogFileMeansNoLog)
{
    SkinFolder skin;
    // No logfile entry: even at level 0 the log stays off, and the count below proves that no file
    // is created in the skin folder.
    skin.Write(L"DARuvuRA\\xml\\resource.xml", "<root><res type=\"cfg\" name=\"loglevel\" value=\"0\"/></root>");
    DuiSystem* sys = StartSystem(L"");
    EXPECT_FALSE(sys->IsLogOn());
    EXPECT_EQ(L"", W(sys->GetLogPath()));
    DuiSystem::WriteLog(DUILOG_CRITICAL, L"nowhere");
    DuiSystem::ReleaseInstance();
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((skin.Path() + L"*.*").c_str(), &found);
    int files = 0;
    if (h != INVALID_HANDLE_VALUE)
    {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
        } while (FindNextFileW(h, &found));
        FindClose(h);
    }
    EXPECT_EQ(0, files);
}

// A thread that already lives in the multithreaded apartment: the start cannot join COM there,
// says so in the log, and the teardown must leave the thread's own initialisation alone.
TEST(DuiSystemCom, FailedCoInitializeIsLoggedAndNotUndone)
{
    SkinFolder skin;
    skin.Write(L"DARuvuRA\\xml\\resource.xml", "<root><res type=\"cfg\" name=\"logfile\" value=\"fw.log\"/></root>");
    HRESULT first = E_FAIL, after = E_FAIL;
    // A fresh thread joins the multithreaded apartment first, so the system's own COM start fails
    // there. The second CoInitializeEx returning S_FALSE shows the thread is still initialised, so
    // release did not call CoUninitialize for that failed start. Each successful call is then
    // balanced here.
    std::thread mta([&] {
        first = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        StartSystem(L"");
        DuiSystem::ReleaseInstance();
        after = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(after)) CoUninitialize();
        if (SUCCEEDED(first)) CoUninitialize();
    });
    mta.join();
    EXPECT_EQ(S_OK, first);
    EXPECT_EQ(S_FALSE, after);
    EXPECT_NE(std::string::npos, skin.Read(L"fw.log").find("] : CoInitialize failed\r\n"));
    // The start banner still comes first, so the log was opened before the failed COM start was
    // reported.
    EXPECT_EQ(0u, skin.Read(L"fw.log").find("DEBUG "));
}

TEST(DuiSystemCom, SuccessfulStartIsBalanced)
{
    SkinFolder skin;
    HRESULT after = E_FAIL;
    // On a fresh thread the system's own COM start succeeds, and S_OK afterwards shows that
    // release undid it exactly once.
    std::thread plain([&] {
        StartSystem(L"");
        DuiSystem::ReleaseInstance();
        // Balanced: the thread is uninitialised again, so this is a first initialisation.
        after = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        if (SUCCEEDED(after)) CoUninitialize();
    });
    plain.join();
    EXPECT_EQ(S_OK, after);
}

}  // namespace
