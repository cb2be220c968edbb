// The rule lists kept per process: the enciphered database is opened again only when its file
// changed, and a file that failed is read again by the next check.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "RepairTestSupport.h"
#include "sysrepair/RuleDbKey.h"
#include "sysrepair/RuleListCache.h"

namespace {

// Two rule sets of the same length: their files have the same size.
const std::vector<RuleRow> kFirstRows = {{1, "http://a1.example.com/"}, {2, "http://b1.example.com/"}};
const std::vector<RuleRow> kSecondRows = {{1, "http://a2.example.com/"}, {2, "http://b2.example.com/"}};
// Expected lists after a load: each rule set has one row of type 1 and one of type 2, so each list
// holds one rule.
const RuleList kFirst1{"http://a1.example.com/"};
const RuleList kFirst2{"http://b1.example.com/"};
const RuleList kSecond1{"http://a2.example.com/"};
const RuleList kSecond2{"http://b2.example.com/"};

// A path that cannot be read gives a zero time, since the attribute data starts zeroed.
FILETIME LastWriteTime(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// Sets only the last-write time; the null arguments leave creation and access times as they are.
// The ASSERT returns early when the file cannot be opened, before there is a handle to close.
void SetLastWriteTime(const std::wstring& path, const FILETIME& time)
{
    HANDLE file = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &time));
    CloseHandle(file);
}

class RuleListCacheTest : public ::testing::Test
{
protected:
    // Loads through the real database and counts every open.
    RuleListCacheTest() : cache([this](DataBase& database, RuleList& type1, RuleList& type2) {
                              ++opens;
                              return database.LoadRules(type1, type2);
                          })
    {
    }

    // Both lists are set to stale before loading so a test sees whether Load overwrote or cleared
    // them; the database object is made anew with the ANSI path each time.
    bool Check(RuleList& type1, RuleList& type2, const std::string& key = kDefaultRuleDbKey)
    {
        DataBase database(key, ToAnsi(Path()));
        type1 = {"stale"};
        type2 = {"stale"};
        return cache.Load(database, type1, type2);
    }

    std::wstring Path() const { return folder.File(L"rpr.bin"); }

    TempFolder folder;
    int opens = 0;
    RuleListCache cache;
};

struct ChangeCase
{
    const char* name;
    std::function<void(const std::wstring& path, const TempFolder& folder)> change;
    bool loaded;
    RuleList type1;
    RuleList type2;
    int opens;  // in all, the first check's included
};

// Gives gtest the case name when it prints a parameter.
void PrintTo(const ChangeCase& c, std::ostream* out)
{
    *out << c.name;
}

class RuleFileChangeTest : public RuleListCacheTest, public ::testing::WithParamInterface<ChangeCase>
{};

// The first check on a fresh cache opens once; the case then changes the file and states what the
// second check returns and how many opens there were in all.
TEST_P(RuleFileChangeTest, NextCheckSeesTheFileAsItIsNow)
{
    const ChangeCase& c = GetParam();
    MakeRuleDb(Path(), kDefaultRuleDbKey, kFirstRows);
    RuleList type1, type2;
    ASSERT_TRUE(Check(type1, type2));
    ASSERT_EQ(type1, kFirst1);
    ASSERT_EQ(type2, kFirst2);

    // The folder is passed too, for cases that build a second file beside the first.
    c.change(Path(), folder);
    EXPECT_EQ(Check(type1, type2), c.loaded);
    EXPECT_EQ(type1, c.type1);
    EXPECT_EQ(type2, c.type2);
    EXPECT_EQ(opens, c.opens);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, RuleFileChangeTest,
    ::testing::Values(ChangeCase{"Unchanged", [](const std::wstring&, const TempFolder&) {}, true, kFirst1, kFirst2, 1},
                      ChangeCase{"Replaced", [](const std::wstring& path, const TempFolder&) { MakeRuleDb(path, kDefaultRuleDbKey, kSecondRows); }, true, kSecond1, kSecond2, 2},
                      // Size and last-write time alone would take this file for the old one.
                      ChangeCase{"RewrittenWithSameSizeAndTime", [](const std::wstring& path, const TempFolder& folder) {
                                     // Taken before the rewrite so the time can be set back
                                     // afterwards.
                                     const FILETIME written = LastWriteTime(path);
                                     MakeRuleDb(folder.File(L"second.bin"), kDefaultRuleDbKey, kSecondRows);
                                     const std::string bytes = ReadFileBytes(folder.File(L"second.bin"));
                                     // Guards the case itself: unequal sizes would let a size
                                     // check alone notice the change.
                                     ASSERT_EQ(bytes.size(), ReadFileBytes(path).size());
                                     WriteFileBytes(path, bytes);
                                     SetLastWriteTime(path, written);
                                 },
                                 true, kSecond1, kSecond2, 2},
                      ChangeCase{"Removed", [](const std::wstring& path, const TempFolder&) { DeleteFileW(path.c_str()); }, false, RuleList{}, RuleList{}, 2}, ChangeCase{"Damaged", [](const std::wstring& path, const TempFolder&) { WriteFileBytes(path, std::string(4096, 'x')); }, false, RuleList{}, RuleList{}, 2}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// With no file each check fails and opens again: 2 opens. Once the file exists, the third check
// loads it and the fourth is answered from what was kept: 3 opens.
TEST_F(RuleListCacheTest, FailedFileIsNotKeptSoALaterOneIsRead)
{
    RuleList type1, type2;
    EXPECT_FALSE(Check(type1, type2));
    EXPECT_FALSE(Check(type1, type2));
    EXPECT_EQ(opens, 2);

    MakeRuleDb(Path(), kDefaultRuleDbKey, kFirstRows);
    EXPECT_TRUE(Check(type1, type2));
    EXPECT_TRUE(Check(type1, type2));
    EXPECT_EQ(type1, kFirst1);
    EXPECT_EQ(type2, kFirst2);
    EXPECT_EQ(opens, 3);
}

// Another key gives a failed load with empty lists, not the lists kept for the first key; over
// three checks the database is opened twice.
TEST_F(RuleListCacheTest, KeyIsPartOfWhatIsKept)
{
    MakeRuleDb(Path(), kDefaultRuleDbKey, kFirstRows);
    RuleList type1, type2;
    ASSERT_TRUE(Check(type1, type2));
    EXPECT_FALSE(Check(type1, type2, "another key"));
    EXPECT_TRUE(type1.empty());
    EXPECT_TRUE(type2.empty());
    EXPECT_TRUE(Check(type1, type2));
    EXPECT_EQ(type1, kFirst1);
    EXPECT_EQ(opens, 2);
}

}  // namespace
