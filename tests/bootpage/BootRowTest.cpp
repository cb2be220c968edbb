// What a boot row shows of its item, and how the page keeps and numbers its items.
#include <gtest/gtest.h>

#include "face/source/BootItemStore.h"
#include "face/source/RunItemTexts.h"

namespace {

// Sets only kind, advice, the keep flag (stored in kPresent), start state and program path; every
// other field keeps the record's default, so each case below differs only in these five values.
RunItemRecord Item(int kind, int advice, int keep, int state, const wchar_t* program)
{
    RunItemRecord item;
    item.n[RunItemRecord::kKind] = kind;
    item.n[RunItemRecord::kAdvice] = advice;
    item.n[RunItemRecord::kPresent] = keep;
    item.n[RunItemRecord::kState] = state;
    item.s[RunItemRecord::kProgram] = program;
    return item;
}

struct RowCase
{
    const char* what;
    RunItemRecord item;
    const wchar_t* advice;
    const wchar_t* state;
    const wchar_t* ownIcon;  // below X:\p\DARuvuRA\skins\ExeIcon\, null: the fallback shows
};

TEST(BootRow, TextsAndIconOfEachItem)
{
    // Advice 1 and 3 both read "建议启动", and a kPresent of 0 overrides any advice with "建议删除". A
    // state of 0 reads "已禁用" while 1 and 7 both read "已开启". An own icon comes only for kind 1 with
    // a plain backslashed path, named from the text between the last backslash and the last dot,
    // so "C:\a\b.setup.exe" gives "b.setup.ico".
    const RowCase cases[] = {
        {"startup, dotted name", Item(1, 0, 1, 1, L"C:\\a\\b.setup.exe"), L"可以禁止", L"已开启", L"b.setup.ico"},
        {"advice 1", Item(1, 1, 1, 0, L"C:\\a\\b.exe"), L"建议启动", L"已禁用", L"b.ico"},
        {"advice 3", Item(1, 3, 1, 7, L"C:\\a\\b.exe"), L"建议启动", L"已开启", L"b.ico"},
        {"advice 2", Item(1, 2, 1, 1, L"C:\\a\\b.exe"), L"必须启动", L"已开启", L"b.ico"},
        {"advice 4", Item(1, 4, 1, 1, L"C:\\a\\b.exe"), L"维持现状", L"已开启", L"b.ico"},
        {"advice 9", Item(1, 9, 1, 1, L"C:\\a\\b.exe"), L"暂无建议", L"已开启", L"b.ico"},
        {"keep 0 beats advice 2", Item(1, 2, 0, 1, L"C:\\a\\b.exe"), L"建议删除", L"已开启", L"b.ico"},
        {"no dot", Item(1, 0, 1, 1, L"C:\\a\\noext"), L"可以禁止", L"已开启", nullptr},
        {"no backslash", Item(1, 0, 1, 1, L"b.exe"), L"可以禁止", L"已开启", nullptr},
        {"slash", Item(1, 0, 1, 1, L"C:\\a\\b/../x.exe"), L"可以禁止", L"已开启", nullptr},
        {"arguments", Item(1, 0, 1, 1, L"\"C:\\a b\\c.exe\" /min"), L"可以禁止", L"已开启", nullptr},
        {"task", Item(2, 0, 1, 1, L"C:\\a\\b.exe"), L"可以禁止", L"已开启", nullptr},
        {"service", Item(3, 0, 1, 0, L"C:\\a\\b.exe"), L"可以禁止", L"已禁用", nullptr},
        {"kind 7", Item(7, 0, 1, 1, L"C:\\a\\b.exe"), L"可以禁止", L"已开启", nullptr},
    };
    for (const RowCase& c : cases)
    {
        EXPECT_EQ(CRunItemTexts::AdviceText(c.item), CString(c.advice)) << c.what;
        EXPECT_EQ(CRunItemTexts::StateText(c.item), CString(c.state)) << c.what;
        CString expected = c.ownIcon ? CString(L"X:\\p\\DARuvuRA\\skins\\ExeIcon\\") + c.ownIcon : CString();
        EXPECT_EQ(CRunItemTexts::OwnIconFile(c.item, L"X:\\p\\"), expected) << c.what;
    }
    EXPECT_EQ(CRunItemTexts::FallbackIconFile(L"X:\\p\\"), CString(L"X:\\p\\DARuvuRA\\skins\\ExeIcon\\dui1.ico"));
    // A default record: "维持现状", "已禁用".
    RunItemRecord fresh;
    EXPECT_EQ(CRunItemTexts::AdviceText(fresh), CString(L"维持现状"));
    EXPECT_EQ(CRunItemTexts::StateText(fresh), CString(L"已禁用"));
}

TEST(BootRow, LongNamesAreClipped)
{
    // 65536 copies of one character, far past the limit; Clip must cut them to exactly
    // kMaxShownChars.
    CString huge(L'名', 65536);
    EXPECT_EQ(CRunItemTexts::Clip(huge).GetLength(), CRunItemTexts::kMaxShownChars);
    // Percent signs come back unchanged, so Clip never treats its text as a format.
    EXPECT_EQ(CRunItemTexts::Clip(L"100%s%n"), CString(L"100%s%n"));
}

TEST(BootItemStore, NumbersFromOneAndFindsByNumber)
{
    CBootItemStore store;
    for (int i = 0; i < 10; ++i)
    {
        RunItemRecord item = Item(1 + i % 3, 4, 1, 1, L"C:\\a\\b.exe");
        item.n[RunItemRecord::kId] = 500 + i;
        // Add returns the 1-based row, which equals the count after adding: the tenth item gets
        // 10.
        EXPECT_EQ(store.Add(item), i + 1);
    }
    ASSERT_NE(store.Find(10), nullptr);
    EXPECT_EQ(store.Find(10)->n[RunItemRecord::kId], 509);
    // Add also writes that row number into the record's kRow.
    EXPECT_EQ(store.Find(10)->n[RunItemRecord::kRow], 10);
    EXPECT_EQ(store.Find(1)->n[RunItemRecord::kId], 500);
    // Find answers null for any number outside 1 to Count, including zero and negatives.
    EXPECT_EQ(store.Find(0), nullptr);
    EXPECT_EQ(store.Find(11), nullptr);
    EXPECT_EQ(store.Find(-3), nullptr);
}

TEST(BootItemStore, ShownItemsFollowDeletionAndFilter)
{
    CBootItemStore store;
    // These five go to rows 1 to 5; the kind 7 item goes to row 6, and row 4 (state 1) is then
    // marked deleted.
    const int states[] = {1, 0, 2, 1, 1};
    for (int state : states)
        store.Add(Item(1, 4, 1, state, L"C:\\a\\b.exe"));
    store.Add(Item(7, 4, 1, 1, L"C:\\a\\b.exe"));
    store.Find(4)->n[RunItemRecord::kDeleted] = 1;
    // Row 4 is gone because it is deleted and row 6 because its kind differs; row 3 (state 2) is
    // still shown while the filter is off.
    EXPECT_EQ(store.ShownOfKind(1, false), (std::vector<int>{1, 2, 3, 5}));
    // Only a start state of exactly 1 passes the filter.
    EXPECT_EQ(store.ShownOfKind(1, true), (std::vector<int>{1, 5}));
    EXPECT_EQ(store.ShownOfKind(2, false), std::vector<int>{});
    EXPECT_FALSE(CBootItemStore::IsListedKind(7));
    // Count still includes the deleted row and the unlisted kind.
    EXPECT_EQ(store.Count(), 6u);
}

}  // namespace
