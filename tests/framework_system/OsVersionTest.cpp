/*
 * Checks the version helpers against fixed tables: OsNameForVersion turns platform, major and
 * minor into a short name, and FontFaceForSystem picks a face from a requested face, a major
 * version and a language. LanguageNameForId folds language ids into zh-tw, zh-cn or en-us, and
 * OsListContains finds a name in a comma list. The last test passes GetVersionExW's own numbers
 * through the same table and compares the result with the live queries.
 */
#include <gtest/gtest.h>

#include "SkinFixture.h"
#include "framework/OsVersion.h"

namespace {

using fwsys::W;

struct OsCase
{
    DWORD platform, major, minor;
    const wchar_t* name;
};

TEST(OsVersion, NamesByPlatformAndVersion)
{
    // Combinations not in the table, such as 4.20 on the 9x platform, NT 5.3, 6.3 and 10.0, or
    // Win32s, give an empty name rather than the nearest one.
    const OsCase cases[] = {
        {VER_PLATFORM_WIN32_WINDOWS, 4, 0, L"win95"},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, L"win98"},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 90, L"winme"},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 20, L""},
        {VER_PLATFORM_WIN32_NT, 3, 51, L"winnt"},
        {VER_PLATFORM_WIN32_NT, 4, 0, L"winnt"},
        {VER_PLATFORM_WIN32_NT, 5, 0, L"win2000"},
        {VER_PLATFORM_WIN32_NT, 5, 1, L"winxp"},
        {VER_PLATFORM_WIN32_NT, 5, 2, L"win2003"},
        {VER_PLATFORM_WIN32_NT, 5, 3, L""},
        {VER_PLATFORM_WIN32_NT, 6, 0, L"vista"},
        {VER_PLATFORM_WIN32_NT, 6, 1, L"win7"},
        {VER_PLATFORM_WIN32_NT, 6, 2, L"win8"},
        {VER_PLATFORM_WIN32_NT, 6, 3, L""},
        {VER_PLATFORM_WIN32_NT, 10, 0, L""},
        {VER_PLATFORM_WIN32s, 3, 10, L""},
    };
    for (const OsCase& c : cases)
        EXPECT_EQ(std::wstring(c.name), W(OsNameForVersion(c.platform, c.major, c.minor)))
            << c.platform << " " << c.major << "." << c.minor;
}

struct FaceCase
{
    const wchar_t* face;
    int major;
    const wchar_t* lang;
    const wchar_t* expected;
};

TEST(OsVersion, FontFaceForSystem)
{
    // An empty face is picked by version and language: from major 6, zh-cn gets its own face while
    // en-us and zh-tw get Segoe UI, and below 6 the pick is Tahoma. A given face is kept, except
    // that the two newer faces, matched with exact case, fall back to Tahoma below 6.
    const FaceCase cases[] = {
        {L"", 6, L"zh-cn", L"微软雅黑"},
        {L"", 6, L"en-us", L"Segoe UI"},
        {L"", 10, L"zh-tw", L"Segoe UI"},
        {L"", 5, L"zh-cn", L"Tahoma"},
        {L"", 0, L"zh-cn", L"Tahoma"},
        {L"微软雅黑", 5, L"zh-cn", L"Tahoma"},
        {L"Segoe UI", 4, L"en-us", L"Tahoma"},
        {L"segoe ui", 5, L"en-us", L"segoe ui"},
        {L"宋体", 5, L"zh-cn", L"宋体"},
        {L"微软雅黑", 6, L"en-us", L"微软雅黑"},
    };
    for (const FaceCase& c : cases)
        EXPECT_EQ(std::wstring(c.expected), W(FontFaceForSystem(c.face, c.major, c.lang))) << c.major;
}

TEST(OsVersion, LanguageNames)
{
    const std::pair<LANGID, const wchar_t*> cases[] = {
        {1028, L"zh-tw"},
        {3076, L"zh-tw"},
        {4100, L"zh-tw"},
        {2052, L"zh-cn"},
        {1033, L"en-us"},
        {1031, L"en-us"},
        {0x7FFF, L"en-us"},
    };
    for (const auto& c : cases) EXPECT_EQ(std::wstring(c.second), W(LanguageNameForId(c.first))) << c.first;
}

TEST(OsVersion, OsListItemsIgnoreCaseButAreNotTrimmed)
{
    struct Case
    {
        const wchar_t* list;
        const wchar_t* os;
        BOOL match;
    };
    // An item keeps its leading space, so "winxp, win7" misses win7, while the empty item after a
    // trailing comma does no harm.
    const Case cases[] = {
        {L"winxp,WIN7", L"winxp", TRUE},
        {L"winxp,WIN7", L"win7", TRUE},
        {L"winxp,WIN7", L"win8", FALSE},
        {L"winxp, win7", L"win7", FALSE},
        {L"Win7", L"win7", TRUE},
        {L"win7,", L"win7", TRUE},
        {L"vista", L"win7", FALSE},
    };
    for (const Case& c : cases) EXPECT_EQ(c.match, OsListContains(c.list, c.os)) << c.list << " / " << c.os;
}

TEST(OsVersion, LiveQueriesAgreeWithTheTable)
{
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(static_cast<int>(info.dwMajorVersion), GetOsMajorVersion());
    EXPECT_EQ(W(OsNameForVersion(info.dwPlatformId, info.dwMajorVersion, info.dwMinorVersion)), W(GetOsName()));
}

}  // namespace
