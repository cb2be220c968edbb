// The home-page dialog's logic without a window: the address rule shared by the dialog and the
// browser-lock library, the browser-list split and "Zhuye.xml" through the real parser.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "RepairTestSupport.h"
#include "TempDir.h"
#include "face/source/DuiHandlerZhuyefanghu.h"
#include "face/source/HomePageListFile.h"
#include "face/source/HomePageUrl.h"
#include "interfaces/BrowserLock.h"

namespace {

// ---- the address rule --------------------------------------------------------------------------------

struct UrlCase
{
    std::wstring typed;
    std::wstring locked;  // empty: refused
};

std::ostream& operator<<(std::ostream& os, const UrlCase& c)
{
    // Only the length is printed, so failure messages never carry tabs, line breaks or a
    // 1024-character address.
    return os << "typed of " << c.typed.size() << " characters";
}

class HomePageUrlTest : public ::testing::TestWithParam<UrlCase>
{
};

TEST_P(HomePageUrlTest, DialogAndLibraryAgree)
{
    const UrlCase& c = GetParam();
    CString strUrl;
    // Normalize reports whether it accepted the text and writes the address it would lock.
    BOOL bAccepted = CHomePageUrl::Normalize(CString(c.typed.c_str()), strUrl);
    EXPECT_EQ(bAccepted != FALSE, !c.locked.empty());
    EXPECT_EQ(std::wstring(strUrl.GetString()), c.locked);
    if (bAccepted)
    {
        // Every address the dialog accepts must also pass the library's own check.
        EXPECT_TRUE(IsLockableHomePageUrl(strUrl.GetString()));
    }
}

// What the library does with the same table: an accepted address is written and read back as the
// lock; what the dialog refuses never reaches the registry, even when it is handed over as typed.
TEST_P(HomePageUrlTest, LibraryWritesOnlyAcceptedAddresses)
{
    const UrlCase& c = GetParam();
    const std::wstring kMain = L"Software\\Microsoft\\Internet Explorer\\Main";
    // The guards restore both values and remove the lock record once the test ends.
    ValueGuard start(HKEY_CURRENT_USER, kMain, L"Start Page");
    ValueGuard page(HKEY_CURRENT_USER, kMain, L"Default_Page_URL");
    KeyCleanup record(HKEY_CURRENT_USER, L"Software\\MVSoft\\BrowserLock");
    // A marker start page makes a refused lock visible: the value simply stays the same.
    start.SetString(L"about:fixture");
    UnlockMainPage();

    // For a refused case the raw typed text is handed over, so the library's own refusal is what
    // gets tested.
    const std::wstring handed = c.locked.empty() ? c.typed : c.locked;
    // The error code is cleared first, so the code read next can only come from LockMainPage.
    SetLastError(0);
    int nResult = LockMainPage(handed.c_str(), handed.c_str());
    DWORD dwError = GetLastError();
    wchar_t szInfo[kBrowserTextChars] = {};
    wchar_t szHome[kBrowserTextChars] = {};
    // The buffer sizes are passed in bytes, not in characters.
    int nLocked = GetUserConfIsLockMainPage(szInfo, sizeof(szInfo), szHome, sizeof(szHome));
    HKEY hKey = nullptr;
    wchar_t szStart[2048] = {};
    // One character is held back and the buffer starts zeroed, so the read value always ends with
    // a terminator.
    DWORD cb = sizeof(szStart) - sizeof(wchar_t);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kMain.c_str(), 0, KEY_READ, &hKey), ERROR_SUCCESS);
    RegQueryValueExW(hKey, L"Start Page", nullptr, nullptr, reinterpret_cast<BYTE*>(szStart), &cb);
    RegCloseKey(hKey);
    if (c.locked.empty())
    {
        EXPECT_EQ(nResult, 0);
        EXPECT_EQ(dwError, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(nLocked, 0);
        EXPECT_STREQ(szStart, L"about:fixture");
    }
    else
    {
        EXPECT_NE(nResult, 0);
        EXPECT_NE(nLocked, 0);
        EXPECT_EQ(std::wstring(szHome), c.locked);
        EXPECT_EQ(std::wstring(szStart), c.locked);
    }
    UnlockMainPage();
}

std::vector<UrlCase> UrlCases()
{
    std::wstring long1023 = L"http://a.org/" + std::wstring(1023 - 13, L'x');
    std::wstring long1024 = long1023 + L"x";
    return {
        {L"", L""},
        {L"   ", L""},
        {L"http://", L""},
        {L"HTTPS://A.ORG", L"HTTPS://A.ORG"},
        {L"https://a.org", L"https://a.org"},  // never "http://https://a.org"
        {L"Http://a.org/x?y=1", L"Http://a.org/x?y=1"},
        {L"a.org", L"http://a.org"},
        {L"  www.a.org\t", L"http://www.a.org"},
        {L"a.org:8080/start", L"http://a.org:8080/start"},
        {L"www.\u4E2D\u6587.com", L"http://www.\u4E2D\u6587.com"},
        {L"javascript:alert(1)", L""},
        {L"file:///c:/", L""},
        {L"mailto:x@a.org", L""},
        {L"http://a\tb.org", L""},
        {L"a.org/\rx", L""},
        {L"http://a.org/\x7F", L""},
        {L"http://a.org/\x85", L""},
        {long1023, long1023},
        {long1024, L""},
    };
}

INSTANTIATE_TEST_SUITE_P(Table, HomePageUrlTest, ::testing::ValuesIn(UrlCases()));

// ---- browser list ------------------------------------------------------------------------------------

struct SplitCase
{
    std::vector<wchar_t> buffer;
    std::vector<std::wstring> names;
};

// Copies the characters without adding a terminator, so each case controls every character in the
// buffer.
std::vector<wchar_t> Chars(const std::wstring& text) { return std::vector<wchar_t>(text.begin(), text.end()); }

TEST(SplitMultiStringTest, Table)
{
    std::vector<wchar_t> unterminated(kBrowserListChars, L'z');
    // The split stops at a double null or at the buffer's end. Text after the double null is
    // ignored, an entry cut off by the end still counts, and a buffer with no null at all gives
    // one entry of its full length.
    const SplitCase cases[] = {
        {{}, {}},
        {Chars(std::wstring(L"\0\0", 2)), {}},
        {Chars(std::wstring(L"IE\0\0", 4)), {L"IE"}},
        {Chars(std::wstring(L"IE\0Edge\0\0junk\0\0", 15)), {L"IE", L"Edge"}},
        {Chars(std::wstring(L"IE\0Edge", 7)), {L"IE", L"Edge"}},  // cut at the buffer's end
        {unterminated, {std::wstring(kBrowserListChars, L'z')}},
    };
    for (const SplitCase& c : cases)
    {
        std::vector<CString> names = CDuiHandlerZhuyefanghu::SplitMultiString(c.buffer.data(), c.buffer.size());
        ASSERT_EQ(names.size(), c.names.size());
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(std::wstring(names[i].GetString()), c.names[i]);
    }
}

// The library's buffers as the dialog passes them: byte sizes, and nothing written past them.
TEST(SplitMultiStringTest, LibraryListFitsTheDialogsBuffers)
{
    // Eight marker characters past the part handed to the library detect any write beyond the size
    // it was given.
    std::vector<wchar_t> list(kBrowserListChars + 8, L'\xABCD');
    std::fill(list.begin(), list.begin() + kBrowserListChars, L'\0');
    wchar_t current[kBrowserTextChars + 8];
    std::fill(std::begin(current), std::end(current), L'\xABCD');
    std::fill(current, current + kBrowserTextChars, L'\0');
    wchar_t program[kBrowserTextChars] = {};
    // Sizes are given in bytes, twice the character count for the two-byte wchar_t, just as the
    // dialog passes them.
    GetBrowserList(list.data(), kBrowserListChars * 2, current, kBrowserTextChars * 2, program, sizeof(program), 1);
    for (size_t i = kBrowserListChars; i < list.size(); ++i)
        EXPECT_EQ(list[i], L'\xABCD');
    for (size_t i = kBrowserTextChars; i < kBrowserTextChars + 8; ++i)
        EXPECT_EQ(current[i], L'\xABCD');
    std::vector<CString> names = CDuiHandlerZhuyefanghu::SplitMultiString(list.data(), kBrowserListChars);
    ASSERT_FALSE(names.empty());  // Wine's own browser at least
    // An empty current browser counts as listed. Otherwise the current browser must appear among
    // the names.
    bool bCurrentListed = current[0] == L'\0';
    for (const CString& name : names)
    {
        EXPECT_FALSE(name.IsEmpty());
        bCurrentListed = bCurrentListed || name == current;
    }
    EXPECT_TRUE(bCurrentListed);
}

// ---- "Zhuye.xml" -------------------------------------------------------------------------------------

struct ListCase
{
    const char* label;
    std::string bytes;
    std::vector<std::wstring> entries;
    bool error;
};

std::ostream& operator<<(std::ostream& os, const ListCase& c) { return os << c.label; }

class HomePageListTest : public ::testing::TestWithParam<ListCase>
{
};

TEST_P(HomePageListTest, EntriesFromTheFile)
{
    const ListCase& c = GetParam();
    mt_test::TempDir dir;
    std::wstring path = dir.File(L"Zhuye.xml");
    // The file is written byte for byte, so encoding and broken markup reach the parser unchanged.
    WriteFileBytes(path, c.bytes);
    CString strError;
    std::vector<CString> entries = CHomePageListFile::Read(CString(path.c_str()), strError);
    ASSERT_EQ(entries.size(), c.entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(std::wstring(entries[i].GetString()), c.entries[i]);
    // The error text is expected exactly when the case is marked as an error.
    EXPECT_EQ(!strError.IsEmpty(), c.error);
}

std::vector<ListCase> ListCases()
{
    // Ten entity levels, a to j, each hold ten references to the level before. Since a has 10
    // characters, j would expand to 10^10.
    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE z [<!ENTITY a \"aaaaaaaaaa\">";
    for (char level = 'b'; level <= 'j'; ++level)
    {
        std::string prev(1, static_cast<char>(level - 1));
        bomb += std::string("<!ENTITY ") + level + " \"";
        for (int i = 0; i < 10; ++i)
            bomb += "&" + prev + ";";
        bomb += "\">";
    }
    bomb += "]><z>&j;</z>";
    // Duplicates are kept. A text node that starts with a line break is skipped, while leading
    // blanks are kept. Element names and attributes are ignored, but text between elements counts.
    // Any parse failure, including a truncated file after a complete entry, gives no entries and
    // an error.
    return {
        {"one element per line",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<z>\r\n\t<u>http://a.org</u>\r\n\t<u>b.org</u>\r\n"
         "\t<u>b.org</u>\r\n</z>\r\n",
         {L"http://a.org", L"b.org", L"b.org"},
         false},
        {"line break first skips the node, blanks first are kept",
         "<z><u>\nhttp://skipped.org</u><u>  http://kept.org</u></z>",
         {L"  http://kept.org"},
         false},
        {"names are not looked at", "<a x=\"http://attr.org\"><b>one</b>two<c/></a>", {L"one", L"two"}, false},
        {"entity reference stays one entry", "<z><u>a&amp;b</u></z>", {L"a&b"}, false},
        {"utf-8 text survives", "<z><u>http://\xE4\xB8\xAD\xE6\x96\x87.cn</u></z>", {L"http://\u4E2D\u6587.cn"}, false},
        {"empty file", "", {}, true},
        {"malformed", "<z><u>http://a.org</z>", {}, true},
        {"truncated", "<z><u>http://a.org</u><u>http://b", {}, true},
        {"external entity is never fetched",
         "<?xml version=\"1.0\"?><!DOCTYPE z [<!ENTITY x SYSTEM \"http://127.0.0.1:9/x\">]><z><u>&x;</u></z>",
         {},
         true},
        {"entity bomb", bomb, {}, true},
    };
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HomePageListTest, ::testing::ValuesIn(ListCases()));

TEST(HomePageListFileTest, MissingFileGivesAnEmptyList)
{
    mt_test::TempDir dir;
    CString strError;
    // A file that does not exist gives an empty list, but the error text is still set.
    EXPECT_TRUE(CHomePageListFile::Read(CString(dir.File(L"Zhuye.xml").c_str()), strError).empty());
    EXPECT_FALSE(strError.IsEmpty());
}

TEST(HomePageListFileTest, ShippedListParses)
{
    CString strError;
    // Every entry of the list that ships with the program must be accepted by the dialog's address
    // rule.
    std::vector<CString> entries = CHomePageListFile::Read(CString(ProgramFile(L"Zhuye.xml").c_str()), strError);
    EXPECT_TRUE(strError.IsEmpty());
    ASSERT_FALSE(entries.empty());
    for (const CString& entry : entries)
    {
        CString strUrl;
        EXPECT_TRUE(CHomePageUrl::Normalize(entry, strUrl)) << CStringA(entry).GetString();
    }
}

}  // namespace
