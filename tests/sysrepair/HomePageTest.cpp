// The home-page check over rule databases the tests make and start pages they set.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "RepairTestSupport.h"
#include "sysrepair/RuleDbKey.h"
#include "sysrepair/SysRepair.h"

namespace {

// Each case writes its pages to four values of this key, two under the current user and two under
// the local machine.
const std::wstring kMain = L"Software\\Microsoft\\Internet Explorer\\Main";

// Neutral pages (type 1) and pages the check reports (type 2).
const std::vector<RuleRow> kRules = {
    {1, "http://www.neutral.com/"},
    {1, "about:blank"},
    {1, "http://portal.example.com.cn/"},
    {1, ""},
    {1, nullptr},
    {2, "http://www.hijack.com/"},
    {2, "http://bad.example.net/home"},
    {2, "www.badsite.com.cn"},
};

using Page = std::optional<std::wstring>;  // none: the value is absent

// One scan's pages and expected advice. An empty Page deletes its value. userStartName writes the
// user start page under another spelling of its name.
struct PageCase
{
    const char* name;
    Page userStart;
    Page userDefault;
    Page machineStart;
    Page machineDefault;
    int advice;
    const wchar_t* userStartName = L"Start Page";
};

class HomePageTest : public ::testing::TestWithParam<PageCase>
{
protected:
    // Each case gets a fresh database with the default key, written in its own temporary folder,
    // so only kRules are read.
    void SetUp() override
    {
        MakeRuleDb(folder.File(L"rules.db"), kDefaultRuleDbKey, kRules);
        settings.ruleDbPath = ToAnsi(folder.File(L"rules.db"));
    }

    TempFolder folder;
    SysRepairSettings settings;
};

// Deleting first leaves an empty Page as a missing value rather than an earlier case's text.
void SetPage(ValueGuard& guard, const Page& page)
{
    guard.Delete();
    if (page)
        guard.SetString(*page);
}

TEST_P(HomePageTest, Advice)
{
    const PageCase& c = GetParam();
    ValueGuard userStart(HKEY_CURRENT_USER, kMain, L"Start Page");
    ValueGuard userDefault(HKEY_CURRENT_USER, kMain, L"Default_Page_URL");
    ValueGuard machineStart(HKEY_LOCAL_MACHINE, kMain, L"Start Page");
    ValueGuard machineDefault(HKEY_LOCAL_MACHINE, kMain, L"Default_Page_URL");
    // The usual name is always deleted, then the page is written under c.userStartName; with
    // "START PAGE" the check finds it only if names compare without case.
    userStart.Delete();
    std::unique_ptr<ValueGuard> renamed;
    if (c.userStart)
    {
        renamed = std::make_unique<ValueGuard>(HKEY_CURRENT_USER, kMain, c.userStartName);
        renamed->SetString(*c.userStart);
    }
    SetPage(userDefault, c.userDefault);
    SetPage(machineStart, c.machineStart);
    SetPage(machineDefault, c.machineDefault);

    SysRepairItemList items;
    // One item comes back whatever the pages; only its advice depends on the case, and repairing
    // it is expected to report FALSE.
    ScanSysItems(items, kRepairHomePage, settings);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_STREQ(items[0].name, L"主页设置");
    EXPECT_STREQ(items[0].category, L"主页修复");
    EXPECT_EQ(items[0].type, kRepairHomePage);
    EXPECT_EQ(items[0].trust, -1);
    EXPECT_EQ(items[0].advice, c.advice);
    EXPECT_FALSE(RepairSysItem(items[0]));
}

// An empty optional: the value is deleted.
const Page kNone;

INSTANTIATE_TEST_SUITE_P(Pages, HomePageTest, ::testing::Values(PageCase{"NoPages", kNone, kNone, kNone, kNone, kAdviceKeep}, PageCase{"UserPageListed", L"http://www.hijack.com/", kNone, kNone, kNone, kAdviceProtectHomePage}, PageCase{"OtherPathSameDomain", L"http://hijack.com/other/page.htm?x=1", kNone, kNone, kNone, kAdviceProtectHomePage}, PageCase{"UserFirstEvenWithMachineUnlisted", L"http://bad.example.net/", kNone, L"http://www.unknown.org/", kNone, kAdviceProtectHomePage}, PageCase{"UnlistedFirstPageEndsTheCheck", L"http://www.unknown.org/", kNone, L"http://www.hijack.com/", kNone, kAdviceKeep}, PageCase{"NeutralFirstPageLooksFurther", L"about:blank", kNone, L"http://www.hijack.com/", kNone, kAdviceProtectHomePage}, PageCase{"EmptyPageIsNeutral", L"", L"http://www.hijack.com/", kNone, kNone, kAdviceProtectHomePage}, PageCase{"NeutralPagesOnly", L"http://www.neutral.com/", L"http://portal.example.com.cn/a", kNone, kNone, kAdviceKeep}, PageCase{"SecondLevelSuffixNeighbour", L"http://www.goodsite.com.cn/", kNone, kNone, kNone, kAdviceKeep}, PageCase{"OneDotNeighbour", L"http://nothijack.com/", kNone, kNone, kNone, kAdviceKeep}, PageCase{"SiblingHostOfARule", L"http://good.example.net/", kNone, kNone, kNone, kAdviceProtectHomePage}, PageCase{"FilePageMatchesNoEmptyRule", L"file:///C:/start.htm", kNone, L"http://www.hijack.com/", kNone, kAdviceKeep}, PageCase{"LongPageKeepsItsDomain", L"http://www.hijack.com/" + std::wstring(280, L'p'), kNone, kNone, kNone, kAdviceProtectHomePage}, PageCase{"ValueNamesIgnoreCase", L"http://www.hijack.com/", kNone, kNone, kNone, kAdviceProtectHomePage, L"START PAGE"}),
                         [](const ::testing::TestParamInfo<PageCase>& info) { return std::string(info.param.name); });

// A missing database gives keep rather than an error, and the scan does not create the file.
TEST(HomePageDatabaseTest, MissingDatabaseLeavesTheCheckRunning)
{
    TempFolder folder;
    ValueGuard userStart(HKEY_CURRENT_USER, kMain, L"Start Page");
    userStart.SetString(L"http://www.hijack.com/");
    SysRepairSettings settings;
    settings.ruleDbPath = ToAnsi(folder.File(L"rpr.bin"));
    SysRepairItemList items;
    ScanSysItems(items, kRepairHomePage, settings);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].advice, kAdviceKeep);
    EXPECT_EQ(GetFileAttributesW(folder.File(L"rpr.bin").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(HomePageDatabaseTest, KeyComesFromTheSettings)
{
    TempFolder folder;
    MakeRuleDb(folder.File(L"rules.db"), "another key", {{2, "www.hijack.com"}});
    ValueGuard userStart(HKEY_CURRENT_USER, kMain, L"Start Page");
    userStart.SetString(L"http://www.hijack.com/");
    SysRepairSettings settings;
    settings.ruleDbPath = ToAnsi(folder.File(L"rules.db"));
    // Only the key the file was written with finds its rule: an empty key gives keep, "another
    // key" gives the reported advice.
    for (const auto& [key, advice] : {std::pair<std::string, int>{"", kAdviceKeep}, {"another key", kAdviceProtectHomePage}})
    {
        settings.ruleDbKey = key;
        SysRepairItemList items;
        ScanSysItems(items, kRepairHomePage, settings);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].advice, advice) << key;
    }
}

TEST(HomePageDatabaseTest, RewrittenDatabaseIsSeenByTheNextScan)
{
    TempFolder folder;
    ValueGuard userStart(HKEY_CURRENT_USER, kMain, L"Start Page");
    userStart.SetString(L"http://www.hijack.com/");
    SysRepairSettings settings;
    settings.ruleDbPath = ToAnsi(folder.File(L"rpr.bin"));
    // The page turns from reported to neutral and back: each scan must read the file as it is then.
    for (int type : {2, 1, 2})
    {
        // Same path and key each time, only the rule type changes, so a scan still using an
        // earlier read would give the wrong advice.
        MakeRuleDb(folder.File(L"rpr.bin"), kDefaultRuleDbKey, {{type, "www.hijack.com"}});
        SysRepairItemList items;
        ScanSysItems(items, kRepairHomePage, settings);
        ASSERT_EQ(items.size(), 1u);
        EXPECT_EQ(items[0].advice, type == 2 ? kAdviceProtectHomePage : kAdviceKeep) << type;
    }
}

}  // namespace
