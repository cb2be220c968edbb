/*
 * Tests StringList through small tables. Lists are built with Add in the given order and read back
 * by iterating begin to end, so every expectation also checks entry order. The cases cover
 * out-of-range reads, joining, appending a list to itself, case-folded matching that leaves CP936
 * trail bytes alone, removal, de-duplication that keeps last occurrences, unsigned byte sorting,
 * conversion to and from std::list, and the shared empty instance.
 */
#include <gtest/gtest.h>

#include <climits>
#include <list>
#include <string>
#include <vector>

#include "util/StringList.h"

namespace {

using Texts = std::vector<std::string>;

// Builds a list by adding the texts one by one, so entries keep their given order and duplicates.
StringList Make(const Texts& texts)
{
    StringList list;
    for (const std::string& t : texts)
        list.Add(t);
    return list;
}

// Copies the entries through the list's iterators, so comparisons see the iteration order.
Texts Entries(const StringList& list)
{
    return Texts(list.begin(), list.end());
}

// Any index outside 0 to Count minus 1, including INT_MIN and INT_MAX and any index on an empty
// list, yields empty text rather than failing.
TEST(StringList, GetOutsideTheRangeGivesEmptyText)
{
    const StringList list = Make({"x", "y"});
    struct Case
    {
        int index;
        std::string expected;
    };
    const std::vector<Case> cases = {{0, "x"}, {1, "y"}, {-1, ""}, {2, ""}, {INT_MIN, ""}, {INT_MAX, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(list.Get(c.index), c.expected);
    }
    EXPECT_EQ(StringList().Get(0), "");
}

// The separator goes only between entries, so two empty entries give the separator alone. The
// out-parameter form must replace the stale text rather than append to it.
TEST(StringList, JoinPutsTheSeparatorBetweenEntriesOnly)
{
    struct Case
    {
        Texts texts;
        std::string separator, expected;
    };
    const std::vector<Case> cases = {
        {{}, ",", ""},
        {{"a"}, ",", "a"},
        {{"a", "b", "c"}, ", ", "a, b, c"},
        {{"", ""}, "|", "|"},
        {{"a", "b"}, "", "ab"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        const StringList list = Make(c.texts);
        EXPECT_EQ(list.Join(c.separator), c.expected);
        std::string out = "stale";
        list.Join(c.separator, out);
        EXPECT_EQ(out, c.expected);
    }
}

// AddAll returns how many entries the other list had. Adding a list to itself appends its three
// entries once, giving six, and does not keep going as the list grows.
TEST(StringList, AddAllAppendsInOrderAndReturnsTheOtherCount)
{
    StringList list = Make({"a"});
    EXPECT_EQ(list.AddAll(Make({"b", "c"})), 2);
    EXPECT_EQ(list.AddAll(StringList()), 0);
    EXPECT_EQ(Entries(list), (Texts{"a", "b", "c"}));
    EXPECT_EQ(list.AddAll(list), 3);
    EXPECT_EQ(Entries(list), (Texts{"a", "b", "c", "a", "b", "c"}));
}

TEST(StringList, CountMatches)
{
    // 丄 (81 41) and 乤 (81 61) differ only in a trail byte that reads as a letter.
    const StringList list = Make({"Ab", "ab", "AB", "abc", "\x81"
                                                           "A"});
    struct Case
    {
        std::string text;
        bool caseSensitive;
        int expected;
    };
    const std::vector<Case> cases = {
        {"ab", true, 1},
        {"ab", false, 3},
        {"AB", false, 3},
        {"x", false, 0},
        {"", true, 0},
        {"\x81"
         "A",
         true, 1},
        {"\x81"
         "a",
         false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(list.CountMatches(c.text, c.caseSensitive), c.expected);
    }
}

// Only the first equal entry goes, and the comparison is case-sensitive. When nothing matches, the
// call returns false and leaves the list as it was.
TEST(StringList, RemoveTakesTheFirstEqualEntry)
{
    StringList list = Make({"a", "b", "a"});
    EXPECT_TRUE(list.Remove("a"));
    EXPECT_EQ(Entries(list), (Texts{"b", "a"}));
    EXPECT_FALSE(list.Remove("A"));
    EXPECT_FALSE(list.Remove("c"));
    EXPECT_EQ(Entries(list), (Texts{"b", "a"}));
}

// Earlier copies are dropped and the last occurrence of each text stays in place. For a,b,a,c,b
// the first a and the first b go, leaving a,c,b, and the return value is 5 - 3 = 2. The comparison
// is case-sensitive, so "A" survives.
TEST(StringList, RemoveDuplicatesKeepsLastOccurrences)
{
    struct Case
    {
        Texts texts, expected;
    };
    const std::vector<Case> cases = {
        {{"a", "b", "a", "c", "b"}, {"a", "c", "b"}},
        {{}, {}},
        {{"a", "a", "a"}, {"a"}},
        {{"a", "b"}, {"a", "b"}},
        {{"a", "A", "a"}, {"A", "a"}},
        {{"x", "a", "b", "b", "a"}, {"x", "b", "a"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Make(c.texts).Join(","));
        StringList list = Make(c.texts);
        EXPECT_EQ(list.RemoveDuplicates(), static_cast<int>(c.texts.size() - c.expected.size()));
        EXPECT_EQ(Entries(list), c.expected);
    }
}

// Order 0 sorts ascending and 1 descending by unsigned byte value, so C4 sorts after 'b' (62). Any
// other order returns false and leaves the list untouched.
TEST(StringList, SortComparesUnsignedBytes)
{
    // Signed bytes would put C4 E3 (你) before the ASCII letters.
    const Texts texts = {"b", "\xC4\xE3", "Z", "a", "ab"};
    struct Case
    {
        int order;
        bool sorted;
        Texts expected;
    };
    const std::vector<Case> cases = {
        {0, true, {"Z", "a", "ab", "b", "\xC4\xE3"}},
        {1, true, {"\xC4\xE3", "b", "ab", "a", "Z"}},
        {2, false, texts},
        {-1, false, texts},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.order);
        StringList list = Make(texts);
        EXPECT_EQ(list.Sort(c.order), c.sorted);
        EXPECT_EQ(Entries(list), c.expected);
    }
}

// Building from a std::list keeps duplicates and empty entries, and ToList gives back the same
// sequence.
TEST(StringList, LinkedListRoundTrip)
{
    const std::list<std::string> linked = {"b", "a", "b", ""};
    const StringList list(linked);
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(list.Get(3), "");
    EXPECT_EQ(list.ToList(), linked);
    EXPECT_TRUE(StringList(std::list<std::string>()).ToList().empty());
}

// Empty hands out a reference to one object on every call; it holds no entries and reads empty
// text at index 0.
TEST(StringList, SharedEmptyListIsOneObject)
{
    EXPECT_EQ(&StringList::Empty(), &StringList::Empty());
    EXPECT_TRUE(StringList::Empty().IsEmpty());
    EXPECT_EQ(StringList::Empty().Get(0), "");
}

}  // namespace
