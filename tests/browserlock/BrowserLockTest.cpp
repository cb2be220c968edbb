// MVBrowerLock.dll as the home-page dialog calls it: loaded by name, cdecl, undecorated names.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <cstring>
#include <memory>

#include "RegistryGuard.h"
#include "interfaces/BrowserLock.h"

namespace {

// Key where the library keeps its lock record; the tests read its MainPage and DefaultBrowser
// values.
const wchar_t kRecord[] = L"Software\\MVSoft\\BrowserLock";
const wchar_t kIeMain[] = L"Software\\Microsoft\\Internet Explorer\\Main";
const wchar_t kClients[] = L"Software\\Clients\\StartMenuInternet";
const wchar_t kFixtureName[] = L"MTFixtureBrowser";
const wchar_t kFixtureCommand[] = L"\"C:\\mt\\fixture\\mtbrowser.exe\"";

struct Library
{
    // A function-local static, so the DLL is loaded and its exports looked up once per test
    // process and shared by every test.
    static Library& Get()
    {
        static Library lib;
        return lib;
    }
    template <typename T>
    T Fn(const char* name)
    {
        // GetProcAddress returns a FARPROC; going through void* gives the cast to each typed
        // pointer.
        return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
    // Members initialise in declaration order, so module must stay above the pointers that Fn
    // fills from it.
    HMODULE module = LoadLibraryW(L"MVBrowerLock.dll");
    PFN_InitialzeBrFunLib init = Fn<PFN_InitialzeBrFunLib>("InitialzeBrFunLib");
    PFN_BrLibClear clear = Fn<PFN_BrLibClear>("BrLibClear");
    PFN_GetBrowserList list = Fn<PFN_GetBrowserList>("GetBrowserList");
    PFN_GetUserConfIsLockMainPage isMainLocked = Fn<PFN_GetUserConfIsLockMainPage>("GetUserConfIsLockMainPage");
    PFN_GetUserConfIsLockedDefaultBrowser lockedBrowser =
        Fn<PFN_GetUserConfIsLockedDefaultBrowser>("GetUserConfIsLockedDefaultBrowser");
    PFN_LockMainPage lockMain = Fn<PFN_LockMainPage>("LockMainPage");
    PFN_UnlockMainPage unlockMain = Fn<PFN_UnlockMainPage>("UnlockMainPage");
    PFN_LockDefaultBrowser lockBrowser = Fn<PFN_LockDefaultBrowser>("LockDefaultBrowser");
    PFN_UnlockDefaultBrowser unlockBrowser = Fn<PFN_UnlockDefaultBrowser>("UnlockDefaultBrowser");
};

// Every key the library writes, put back afterwards; plus the fixture browser under HKCU.
struct Scene
{
    // Parent keys are guarded as well as the leaves, since the library may create Software\MVSoft
    // or the http and https class keys where none existed.
    RegistryGuard vendor{HKEY_CURRENT_USER, L"Software\\MVSoft"};
    RegistryGuard record{HKEY_CURRENT_USER, kRecord};
    RegistryGuard ieMain{HKEY_CURRENT_USER, kIeMain};
    RegistryGuard http{HKEY_CURRENT_USER, L"Software\\Classes\\http"};
    RegistryGuard https{HKEY_CURRENT_USER, L"Software\\Classes\\https"};
    RegistryGuard clientsRoot{HKEY_CURRENT_USER, L"Software\\Clients"};
    RegistryGuard clients{HKEY_CURRENT_USER, kClients};
    // The guards are constructed before the constructor body writes the fixture command, so that
    // write falls under the fixture guard.
    RegistryGuard fixture{HKEY_CURRENT_USER, std::wstring(kClients) + L"\\" + kFixtureName};

    Scene()
    {
        std::wstring command = kFixtureCommand;
        // A quoted program path in the default value of the open command; the list and lock
        // functions read it under this client name.
        WriteRegValue(HKEY_CURRENT_USER, std::wstring(kClients) + L"\\" + kFixtureName + L"\\shell\\open\\command",
                      nullptr, REG_SZ, command.c_str(), DWORD((command.size() + 1) * sizeof(wchar_t)));
    }
};

// Reads a list of names, each ending in a null, with an empty name closing the list. It stops at
// that empty name or at chars, whichever comes first, and each name advances the index by its
// length plus one for its terminator.
std::vector<std::wstring> SplitList(const wchar_t* buffer, size_t chars)
{
    std::vector<std::wstring> out;
    size_t i = 0;
    while (i < chars && buffer[i])
    {
        std::wstring name(buffer + i);
        out.push_back(name);
        i += name.size() + 1;
    }
    return out;
}

struct Lists
{
    wchar_t list[kBrowserListChars] = {};
    wchar_t current[kBrowserTextChars] = {};
    wchar_t program[kBrowserTextChars] = {};
    // Sizes go to the library in bytes (sizeof of wchar_t arrays), not in characters.
    int count = Library::Get().list(list, sizeof list, current, sizeof current, program, sizeof program, 1);
    std::vector<std::wstring> Names() const { return SplitList(list, kBrowserListChars); }
};

}  // namespace

TEST(BrowserLock, ExportsEveryNameAndHoldsNothing)
{
    Library& lib = Library::Get();
    ASSERT_NE(nullptr, lib.module);
    for (void* fn : {(void*)lib.init, (void*)lib.clear, (void*)lib.list, (void*)lib.isMainLocked,
                     (void*)lib.lockedBrowser, (void*)lib.lockMain, (void*)lib.unlockMain, (void*)lib.lockBrowser,
                     (void*)lib.unlockBrowser})
        EXPECT_NE(nullptr, fn);
    // Unbalanced pairs are harmless.
    EXPECT_EQ(1, lib.clear());
    // Clear before any init, and init twice in a row, still return 1.
    EXPECT_EQ(1, lib.init(1));
    EXPECT_EQ(1, lib.init(1));
    EXPECT_EQ(1, lib.clear());
}

TEST(BrowserLock, ListsTheFixtureAndWinesOwnBrowsersWithTheCurrentOne)
{
    Scene scene;
    Lists lists;
    std::vector<std::wstring> names = lists.Names();
    ASSERT_GE(names.size(), 3u);
    EXPECT_EQ(kFixtureName, names.front()) << "HKCU start-menu clients come first";
    // The returned count must match the names actually written into the buffer.
    EXPECT_EQ(lists.count, int(names.size()));
    auto count = [&](const wchar_t* n) {
        int c = 0;
        for (const std::wstring& s : names) c += _wcsicmp(s.c_str(), n) == 0 ? 1 : 0;
        return c;
    };
    // Each of the prefix's own browsers appears exactly once, compared without case, so no name is
    // listed twice.
    EXPECT_EQ(1, count(L"winebrowser.exe"));
    EXPECT_EQ(1, count(L"IEXPLORE.EXE"));
    // The current browser comes back as a name, while program holds a text containing that name.
    EXPECT_STREQ(L"winebrowser.exe", lists.current);
    EXPECT_NE(nullptr, wcsstr(lists.program, L"winebrowser.exe"));
}

TEST(BrowserLock, LockDefaultBrowserCopiesTheRegisteredCommand)
{
    Scene scene;
    Library& lib = Library::Get();
    std::wstring httpKey = L"Software\\Classes\\http\\shell\\open\\command";
    std::wstring httpsKey = L"Software\\Classes\\https\\shell\\open\\command";

    // Unknown names, and command text passed as a name, write nothing.
    for (const wchar_t* bad : {L"NoSuchBrowser", L"\"C:\\evil.exe\" \"%1\"", L""})
    {
        SetLastError(0);
        EXPECT_EQ(0, lib.lockBrowser(bad)) << bad;
        EXPECT_NE(0u, GetLastError());
    }
    EXPECT_EQ(0, lib.lockBrowser(nullptr));
    // No rejected call may have created the http command key or left a DefaultBrowser value.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, httpKey));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kRecord) && !ReadRegString(HKEY_CURRENT_USER, kRecord, L"DefaultBrowser").empty());

    ASSERT_EQ(1, lib.lockBrowser(L"mtfixturebrowser"));  // names compare without case
    // The fixture's registered command with " \"%1\"" appended, written under both the http and
    // https keys.
    std::wstring expected = std::wstring(kFixtureCommand) + L" \"%1\"";
    EXPECT_EQ(expected, ReadRegString(HKEY_CURRENT_USER, httpKey, nullptr));
    EXPECT_EQ(expected, ReadRegString(HKEY_CURRENT_USER, httpsKey, nullptr));
    wchar_t locked[kBrowserTextChars] = {};
    EXPECT_EQ(1, lib.lockedBrowser(locked, sizeof locked));
    // The record keeps the name as the registry lists it, not the lowercase spelling passed in.
    EXPECT_STREQ(kFixtureName, locked) << "recorded as listed";
    EXPECT_STREQ(kFixtureName, Lists().current) << "the http command is now the fixture's";

    EXPECT_EQ(1, lib.unlockBrowser());
    wchar_t none[kBrowserTextChars] = {};
    // After unlocking, the query returns 0 and leaves the caller's buffer empty.
    EXPECT_EQ(0, lib.lockedBrowser(none, sizeof none));
    EXPECT_STREQ(L"", none);
    EXPECT_EQ(1, lib.unlockBrowser()) << "nothing to remove is success";
}

TEST(BrowserLock, MainPageRoundTrip)
{
    Scene scene;
    Library& lib = Library::Get();
    // The non-ASCII path checks that wide text survives the registry round trip.
    const wchar_t* url = L"https://www.example.org/首页";
    ASSERT_EQ(1, lib.lockMain(url, url));
    // One lock writes both Start Page and Default_Page_URL.
    EXPECT_EQ(url, ReadRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page"));
    EXPECT_EQ(url, ReadRegString(HKEY_CURRENT_USER, kIeMain, L"Default_Page_URL"));
    wchar_t info[kBrowserTextChars] = {}, home[kBrowserTextChars] = {};
    EXPECT_EQ(1, lib.isMainLocked(info, sizeof info, home, sizeof home));
    EXPECT_STREQ(url, home);
    EXPECT_STREQ(url, info);
    EXPECT_EQ(1, lib.unlockMain());
    wchar_t after[kBrowserTextChars] = {};
    // Once unlocked, the query returns 0 and hands back an empty home page; a second unlock still
    // returns 1.
    EXPECT_EQ(0, lib.isMainLocked(info, sizeof info, after, sizeof after));
    EXPECT_STREQ(L"", after);
    EXPECT_EQ(1, lib.unlockMain());
}

// The same table as the dialog's check: what reaches the library after the dialog's trim and prefix.
struct UrlCase
{
    std::wstring url;
    bool lockable;
};

class BrowserLockUrl : public ::testing::TestWithParam<UrlCase>
{};

TEST_P(BrowserLockUrl, OnlyValidatedUrlsAreWritten)
{
    // The dialog's own check and the library's must agree on every row.
    const UrlCase& c = GetParam();
    EXPECT_EQ(c.lockable, IsLockableHomePageUrl(c.url.c_str()));
    Scene scene;
    std::wstring before = ReadRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page");
    SetLastError(0);
    // The last error is cleared first, so ERROR_INVALID_PARAMETER below can only come from this
    // call.
    int result = Library::Get().lockMain(c.url.c_str(), c.url.c_str());
    EXPECT_EQ(c.lockable ? 1 : 0, result);
    if (c.lockable)
    {
        wchar_t info[kBrowserTextChars] = {}, home[kBrowserTextChars] = {};
        EXPECT_EQ(1, Library::Get().isMainLocked(info, sizeof info, home, sizeof home));
        EXPECT_EQ(c.url, home) << "round-trips through the dialog's buffer";
    }
    else
    {
        // A rejected URL sets ERROR_INVALID_PARAMETER and changes neither Start Page nor the
        // record's MainPage.
        EXPECT_EQ(DWORD(ERROR_INVALID_PARAMETER), GetLastError());
        EXPECT_EQ(before, ReadRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page"));
        EXPECT_EQ(L"", ReadRegString(HKEY_CURRENT_USER, kRecord, L"MainPage"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrowserLockUrl,
    ::testing::Values(UrlCase{L"", false}, UrlCase{L"   ", false}, UrlCase{L"http://", false},
                      UrlCase{L"https://", false}, UrlCase{L"http://:80/x", false}, UrlCase{L"http://user@/", false},
                      UrlCase{L"http://http://", false}, UrlCase{L"http://https://a.org", false},
                      UrlCase{L"http://a.org:8080/x", true}, UrlCase{L"http://a.org:/x", false},
                      UrlCase{L"HTTPS://A.ORG", true},
                      UrlCase{L"http://a.org", true}, UrlCase{L"https://a.org/p?q=1#f", true},
                      UrlCase{L"http://[::1]:8080/", true}, UrlCase{L"http://[]/", false},
                      UrlCase{L"javascript:alert(1)", false}, UrlCase{L"file:///c:/", false},
                      UrlCase{L"ftp://a.org", false}, UrlCase{L" http://a.org", false},
                      UrlCase{L"http://a.org/\tx", false}, UrlCase{L"http://a.org/\rx", false},
                      UrlCase{L"http://a.org/\x7Fx", false}, UrlCase{L"http://a.org/\x85x", false},
                      UrlCase{L"http://a.org/\xA0x", true},
                      UrlCase{L"http://" + std::wstring(1016, L'a'), true},    // 1,023 characters
                      UrlCase{L"http://" + std::wstring(1017, L'a'), false}),  // 1,024 characters
    [](const ::testing::TestParamInfo<UrlCase>& info) { return std::to_string(info.index); });

TEST(BrowserLock, DeniedKeyGivesZeroAndAccessDenied)
{
    Scene scene;
    Library& lib = Library::Get();
    ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, kIeMain, L"Start Page", REG_SZ, L"http://old.example/",
                              DWORD(sizeof(L"http://old.example/"))));
    HKEY key = nullptr;
    // The key is opened with just the rights needed to read and replace its DACL.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kIeMain, 0, READ_CONTROL | WRITE_DAC, &key));
    std::unique_ptr<std::remove_pointer<HKEY>::type, decltype(&RegCloseKey)> owner(key, &RegCloseKey);
    DWORD needed = 0;
    // The first call has no buffer and only reports the size needed.
    RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &needed);
    std::vector<BYTE> saved(needed);
    ASSERT_EQ(ERROR_SUCCESS, RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, saved.data(), &needed));
    PSECURITY_DESCRIPTOR deny = nullptr;
    // A deny entry for Everyone ahead of an allow-all entry, so the deny takes effect for the
    // right it names.
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(D;;0x2;;;WD)(A;;KA;;;WD)", SDDL_REVISION_1,
                                                                     &deny, nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, deny));
    LocalFree(deny);

    SetLastError(0);
    int result = lib.lockMain(L"http://new.example/", L"http://new.example/");
    // The last error is read before RegSetKeySecurity can overwrite it. The saved DACL is put back
    // before any check, so a failed expectation still leaves the key writable.
    DWORD error = GetLastError();
    RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, saved.data());
    EXPECT_EQ(0, result);
    EXPECT_EQ(DWORD(ERROR_ACCESS_DENIED), error);
    // The denied write must leave the old page in place and no lock recorded.
    EXPECT_EQ(L"http://old.example/", ReadRegString(HKEY_CURRENT_USER, kIeMain, L"Start Page"));
    wchar_t info[kBrowserTextChars] = {}, home[kBrowserTextChars] = {};
    EXPECT_EQ(0, lib.isMainLocked(info, sizeof info, home, sizeof home));
}

TEST(BrowserLock, DamagedOrOversizedRecordsReadAsNoLock)
{
    Scene scene;
    Library& lib = Library::Get();
    struct Damage
    {
        const wchar_t* name;
        DWORD type;
        std::wstring text;
    };
    const std::wstring tooLong = L"http://" + std::wstring(1100, L'a');
    const std::vector<Damage> damages = {
        {L"MainPage", REG_DWORD, L"\x0001\x0000"},
        {L"MainPage", REG_BINARY, L"http://a.org"},
        {L"MainPage", REG_SZ, tooLong},
        {L"DefaultBrowser", REG_DWORD, L"\x0001\x0000"},
        {L"DefaultBrowser", REG_SZ, std::wstring(1100, L'b')},
    };
    for (const Damage& d : damages)
    {
        // Each damage gets its own fresh record, so only one bad value is present at a time.
        RegDeleteTreeW(HKEY_CURRENT_USER, kRecord);
        // A REG_DWORD takes its 4 bytes from the first two wide characters of the text; string
        // types take the whole text plus its terminator.
        DWORD bytes = d.type == REG_DWORD ? 4 : DWORD((d.text.size() + 1) * sizeof(wchar_t));
        ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, kRecord, d.name, d.type, d.text.c_str(), bytes));
        wchar_t a[kBrowserTextChars] = {}, b[kBrowserTextChars] = {};
        EXPECT_EQ(0, lib.isMainLocked(a, sizeof a, b, sizeof b)) << d.name << " " << d.type;
        EXPECT_EQ(0, lib.lockedBrowser(a, sizeof a)) << d.name << " " << d.type;
        EXPECT_STREQ(L"", a);
        EXPECT_STREQ(L"", b);
    }
    // A sound record that does not fit the caller's buffer is no lock either.
    ASSERT_EQ(1, lib.lockMain(L"http://a.example.org/", L"http://a.example.org/"));
    // small holds 8 characters, too few for the 21-character URL. It is filled with 0xCC so that
    // any write into it shows.
    wchar_t small[8], info[kBrowserTextChars] = {};
    std::memset(small, 0xCC, sizeof small);
    EXPECT_EQ(0, lib.isMainLocked(info, sizeof info, small, sizeof small));
    for (BYTE b : std::vector<BYTE>((BYTE*)small, (BYTE*)small + sizeof small)) EXPECT_EQ(0xCC, b);
}

TEST(BrowserLock, ThreeHundredLongNamesStillGiveATerminatedList)
{
    Scene scene;
    for (int i = 0; i < 300; ++i)
    {
        wchar_t prefix[8];
        wsprintfW(prefix, L"%03d", i);
        // A three-digit prefix plus 252 characters makes names of 255 characters. Three hundred of
        // them cannot fit kBrowserListChars, so the list must stop early.
        std::wstring name = prefix + std::wstring(252, L'n');
        std::wstring command = L"\"C:\\b\\" + std::to_wstring(i) + L".exe\"";
        ASSERT_TRUE(WriteRegValue(HKEY_CURRENT_USER, std::wstring(kClients) + L"\\" + name + L"\\shell\\open\\command",
                                  nullptr, REG_SZ, command.c_str(), DWORD((command.size() + 1) * sizeof(wchar_t))));
    }
    // Sixteen guard characters past the stated size must keep their 0xCCCC fill.
    std::vector<wchar_t> list(kBrowserListChars + 16, wchar_t(0xCCCC));
    wchar_t current[kBrowserTextChars] = {}, program[kBrowserTextChars] = {};
    int count = Library::Get().list(list.data(), kBrowserListChars * 2, current, sizeof current, program,
                                    sizeof program, 1);
    std::vector<std::wstring> names = SplitList(list.data(), kBrowserListChars);
    EXPECT_EQ(int(names.size()), count);
    EXPECT_GT(count, 0);
    size_t used = 0;
    for (const std::wstring& n : names)
    {
        // Every name present is either the fixture or a whole 255-character name; no name is cut
        // short.
        EXPECT_TRUE(n == kFixtureName || n.size() == 255) << "whole names only";
        used += n.size() + 1;
    }
    ASSERT_LT(used, size_t(kBrowserListChars));
    EXPECT_EQ(L'\0', list[used]) << "the empty name ends the list inside the size";
    for (size_t i = kBrowserListChars; i < list.size(); ++i) EXPECT_EQ(wchar_t(0xCCCC), list[i]);
    EXPECT_STREQ(L"winebrowser.exe", current) << "the current browser is found even when not listed in full";
}

TEST(BrowserLock, SizesNeverReachPastTheBuffer)
{
    Scene scene;
    // exact is (15 + 1) * 2 = 32 bytes, the name plus its terminator.
    const std::wstring current = L"winebrowser.exe";
    const int exact = int((current.size() + 1) * sizeof(wchar_t));
    struct SizeCase
    {
        int bytes;
        bool holdsName;
    };
    for (SizeCase c : {SizeCase{0, false}, SizeCase{2, false}, SizeCase{3, false}, SizeCase{exact - 1, false},
                       SizeCase{exact - 2, false}, SizeCase{exact, true}, SizeCase{exact + 1, true}})
    {
        std::vector<BYTE> buffer(256, 0xCC);
        wchar_t list[kBrowserListChars] = {};
        wchar_t* out = reinterpret_cast<wchar_t*>(buffer.data());
        Library::Get().list(list, sizeof list, out, c.bytes, nullptr, 0, 1);
        // Odd sizes round down to whole characters: 3 bytes allows 2 to be written and 31 allows
        // 30. Every byte past that must stay 0xCC.
        size_t touched = size_t(c.bytes) / 2 * 2;
        for (size_t i = touched; i < buffer.size(); ++i) ASSERT_EQ(0xCC, buffer[i]) << c.bytes << " at " << i;
        if (c.holdsName)
        {
            EXPECT_EQ(current, std::wstring(out));
        }
        else if (c.bytes >= 2)
        {
            // Any size that holds at least one character but not the whole name yields an empty
            // string.
            EXPECT_EQ(L'\0', out[0]);
        }
    }
    // The list: an exact fit for the names and the final empty name, and one character less.
    Lists full;
    // Starts at 1 for the empty name that closes the list, then adds each name and its terminator.
    size_t need = 1;
    for (const std::wstring& n : full.Names()) need += n.size() + 1;
    // Tries an exact fit, one character less, one byte less, a single character and zero; only the
    // exact fit may return every name.
    for (int bytes : {int(need * 2), int(need * 2 - 2), int(need * 2 - 1), 2, 0})
    {
        std::vector<BYTE> buffer(need * 2 + 64, 0xCC);
        wchar_t* out = reinterpret_cast<wchar_t*>(buffer.data());
        int count = Library::Get().list(out, bytes, nullptr, 0, nullptr, 0, 1);
        for (size_t i = size_t(bytes) / 2 * 2; i < buffer.size(); ++i) ASSERT_EQ(0xCC, buffer[i]) << bytes << " at " << i;
        if (bytes == int(need * 2))
        {
            EXPECT_EQ(int(full.Names().size()), count);
        }
        else
        {
            EXPECT_LT(count, int(full.Names().size()));
        }
        if (bytes >= 2)
        {
            size_t used = 0;
            // Walks the count names that were returned and expects the closing empty name right
            // after them.
            for (int i = 0; i < count; ++i) used += wcslen(out + used) + 1;
            EXPECT_EQ(L'\0', out[used]);
        }
    }
}
