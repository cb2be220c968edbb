// The rule file: the shipped one, files that are no rule file, entries that are dropped, and the
// cutting of long titles and names.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "EngineHarness.h"

using namespace trashtest;

namespace {

// Holds copies of both arrays; ok stays false when either getter returned null.
struct Listed
{
    std::vector<TrashCleanType> types;
    std::vector<TrashCleanItem> items;
    bool ok = false;
};

// Both counts start at -1, and both pointers go back through FreeArray even when only one of them
// is null.
Listed List(ITrashCleanTask* task)
{
    Listed out;
    int nTypes = -1, nItems = -1;
    TrashCleanType* types = task->GetTypes(&nTypes);
    TrashCleanItem* items = task->GetItems(&nItems);
    if (!types || !items)
    {
        task->FreeArray(types);
        task->FreeArray(items);
        return out;
    }
    // The arrays are copied before FreeArray, so the returned lists never point into freed memory.
    out.types.assign(types, types + nTypes);
    out.items.assign(items, items + nItems);
    task->FreeArray(types);
    task->FreeArray(items);
    out.ok = true;
    return out;
}

std::vector<int> ItemIds(const Listed& l)
{
    std::vector<int> ids;
    for (const TrashCleanItem& i : l.items) ids.push_back(i.itemId);
    return ids;
}

std::vector<int> TypeIds(const Listed& l)
{
    std::vector<int> ids;
    for (const TrashCleanType& t : l.types) ids.push_back(t.categoryId);
    return ids;
}

}  // namespace

TEST(TrashRules, ShippedRuleFile)
{
    ASSERT_TRUE(Engine::Get().Loaded());
    Task t;
    ASSERT_TRUE(t.Init(ProgramFolder() + L"mvclean.xml"));
    Listed l = List(t.task);
    ASSERT_TRUE(l.ok);

    std::vector<std::wstring> titles;
    for (const TrashCleanType& type : l.types) titles.push_back(type.title);
    // Each of these four titles must appear exactly once, and one more category is expected beyond
    // them.
    const wchar_t* known[] = {L"系统垃圾", L"上网垃圾", L"系统不常用的文件", L"游戏垃圾"};
    for (const wchar_t* title : known)
        EXPECT_EQ(std::count(titles.begin(), titles.end(), std::wstring(title)), 1) << "title missing";
    EXPECT_EQ(l.types.size(), 5u) << "four known categories and one unticked";

    std::vector<int> typeIds = TypeIds(l);
    std::set<int> categoryIds(typeIds.begin(), typeIds.end());
    std::set<int> seen;
    bool recycleBin = false;
    for (const TrashCleanItem& item : l.items)
    {
        // No item id may equal a category id, and the set insert fails on a repeated item id.
        EXPECT_EQ(categoryIds.count(item.itemId), 0u) << "item id " << item.itemId << " shadows a category";
        EXPECT_TRUE(seen.insert(item.itemId).second);
        recycleBin |= std::wstring(item.name) == L"回收站";
    }
    EXPECT_GE(l.items.size(), 7u);
    EXPECT_TRUE(recycleBin);

    // Scanning every shipped item in this prefix ends with one record per item and the closing one.
    std::vector<int> itemIds = ItemIds(l);
    std::vector<INT32> ids(itemIds.begin(), itemIds.end());
    int serial = t.ScanAndWait(ids);
    ASSERT_NE(serial, 0);
    // The scanned ids must come back in the order passed, one record per shipped item.
    EXPECT_EQ(ScannedIds(t.callback.OfType(kTrashItemScanned, serial)), ids);
    EXPECT_EQ(t.callback.DirtyRecords(), 0);
}

struct BadFileCase
{
    // create false leaves the file unwritten, which covers the missing-file case.
    const char* label;
    bool create;
    std::string bytes;
};

class TrashRuleFiles : public ::testing::TestWithParam<BadFileCase>
{};

TEST_P(TrashRuleFiles, RefusedWithAnError)
{
    const BadFileCase& c = GetParam();
    FixtureDir dir;
    std::wstring path = dir / L"mvclean.xml";
    if (c.create) WriteBytes(path, c.bytes);
    Task t;
    ASSERT_NE(t.task, nullptr);
    EXPECT_FALSE(t.Init(path));
    // Every refused file must log at least one error line containing 清理规则.
    EXPECT_GE(t.log.CountLines(kEngineLogError, {"清理规则"}), 1) << c.label;
    int n = 0;
    // After a failed Init both getters return null and StartScan returns 0.
    EXPECT_EQ(t.task->GetTypes(&n), nullptr);
    EXPECT_EQ(t.task->GetItems(&n), nullptr);
    INT32 id = 1;
    EXPECT_EQ(t.task->StartScan(1, &id), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TrashRuleFiles,
                         ::testing::Values(BadFileCase{"missing", false, ""}, BadFileCase{"empty", true, ""},
                                           BadFileCase{"not xml", true, "junk, no markup <<<"},
                                           BadFileCase{"other root", true, "<rules><item id=\"1\"/></rules>"},
                                           BadFileCase{"cut short", true, "<mvclean><category id=\"1\" title="}));

struct BadEntryCase
{
    const char* label;
    std::vector<CategorySpec> extraCategories;
    std::vector<ItemSpec> extraItems;
    std::vector<int> expectedTypes;
    std::vector<int> expectedItems;
    int emptyItem;  // an item kept without its bad folder: scans to 0 files; 0 for none
};

class TrashRuleEntries : public ::testing::TestWithParam<BadEntryCase>
{};

TEST_P(TrashRuleEntries, DroppedAndLogged)
{
    const BadEntryCase& c = GetParam();
    FixtureDir dir;
    ASSERT_TRUE(MakeFile(dir / L"junk\\a.tmp", 10));
    std::wstring junk = dir / L"junk";
    std::vector<CategorySpec> categories = {{L"1", L"系统垃圾"}};
    categories.insert(categories.end(), c.extraCategories.begin(), c.extraCategories.end());
    // Item 10 in category 1 is the baseline that every case keeps, and it is listed first.
    std::vector<ItemSpec> items = {{L"10", L"1", L"好项目", {{junk}}, {}}};
    for (ItemSpec item : c.extraItems)
    {
        // Every extra item's folders point at the junk folder, so a folder kept despite a bad
        // setting would find a.tmp.
        for (FolderSpec& f : item.folders) f.path = junk;
        items.push_back(item);
    }
    Task t;
    ASSERT_TRUE(t.Init(WriteRules(dir, items, categories))) << c.label;
    Listed l = List(t.task);
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(TypeIds(l), c.expectedTypes) << c.label;
    EXPECT_EQ(ItemIds(l), c.expectedItems) << c.label;
    EXPECT_EQ(std::wstring(l.items[0].name), L"好项目");
    EXPECT_GE(t.log.CountLines(kEngineLogWarning, {"已忽略"}), 1) << c.label;
    // Item 10 finds a.tmp (1 file), while an item whose only folder was dropped still answers,
    // with 0 files.
    if (c.emptyItem)
    {
        int serial = t.ScanAndWait({10, c.emptyItem});
        ASSERT_NE(serial, 0);
        std::vector<Event> scanned = t.callback.OfType(kTrashItemScanned, serial);
        ASSERT_EQ(scanned.size(), 2u);
        EXPECT_EQ(scanned[0].data.fileCount, 1);
        EXPECT_EQ(scanned[1].data.fileCount, 0) << c.label;
    }
}

// For "item id equals a category id", category 2 is kept and item 2 is dropped, giving types {1,
// 2} and items {10}; for "bad ids", x, 0, -3, the empty id and 12a are all dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrashRuleEntries,
    ::testing::Values(
        BadEntryCase{"duplicate item id", {}, {{L"10", L"1", L"重复", {}, {}}}, {1}, {10}, 0},
        BadEntryCase{"duplicate category id", {{L"1", L"重复"}}, {}, {1}, {10}, 0},
        BadEntryCase{"item id equals a category id", {{L"2", L"上网垃圾"}}, {{L"2", L"1", L"撞号", {}, {}}}, {1, 2}, {10}, 0},
        BadEntryCase{"unknown category", {}, {{L"11", L"7", L"无类别", {}, {}}}, {1}, {10}, 0},
        BadEntryCase{"bad ids", {{L"x", L"坏"}, {L"0", L"零"}}, {{L"-3", L"1", L"负", {}, {}}, {L"", L"1", L"空", {}, {}}, {L"12a", L"1", L"字", {}, {}}}, {1}, {10}, 0},
        BadEntryCase{"bad age", {}, {{L"12", L"1", L"坏天数", {{L"", nullptr, L"seven"}}, {}}}, {1}, {10, 12}, 12},
        BadEntryCase{"negative age", {}, {{L"12", L"1", L"负天数", {{L"", nullptr, L"-1"}}, {}}}, {1}, {10, 12}, 12},
        BadEntryCase{"empty mask", {}, {{L"12", L"1", L"空掩码", {{L"", L""}}, {}}}, {1}, {10, 12}, 12},
        BadEntryCase{"empty mask in a list", {}, {{L"12", L"1", L"空掩码", {{L"", L"*.tmp;;*.log"}}, {}}}, {1}, {10, 12}, 12}));

TEST(TrashRules, LongTitlesAndNamesAreCut)
{
    FixtureDir dir;
    // Both strings are 300 characters long; titles are expected to be cut to 255 and names to 257.
    std::wstring longTitle(300, L'题');
    std::wstring longName(300, L'名');
    // A pair of surrogates straddling the cut is dropped whole.
    std::wstring pairAtCut = std::wstring(256, L'b') + L"\U0001F600" + L"tail";
    // These characters must come back unchanged.
    std::wstring outsideGbk = L"한국어 \U0001F600 テスト ✓";
    std::vector<CategorySpec> categories = {{L"1", longTitle}};
    std::vector<ItemSpec> items = {{L"10", L"1", longName, {}, {}},
                                   {L"11", L"1", pairAtCut, {}, {}},
                                   {L"12", L"1", outsideGbk, {}, {}}};
    Task t;
    ASSERT_TRUE(t.Init(WriteRules(dir, items, categories)));
    Listed l = List(t.task);
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.types.size(), 1u);
    ASSERT_EQ(l.items.size(), 3u);
    EXPECT_EQ(std::wstring(l.types[0].title), longTitle.substr(0, 255));
    EXPECT_EQ(std::wstring(l.items[0].name), longName.substr(0, 257));
    EXPECT_EQ(std::wstring(l.items[1].name), pairAtCut.substr(0, 256));
    EXPECT_EQ(std::wstring(l.items[2].name), outsideGbk);
}

TEST(TrashRules, SecondInitRefused)
{
    FixtureDir dir;
    std::wstring rules = WriteRules(dir, {{L"10", L"1", L"项", {}, {}}});
    Task t;
    ASSERT_TRUE(t.Init(rules));
    // A second Init on a task that was already initialised must fail.
    EXPECT_FALSE(t.Init(rules));
}
