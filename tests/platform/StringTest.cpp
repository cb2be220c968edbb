/*
 * Checks the CString and CStringA behaviours the program relies on. These are formatting where %S
 * takes the other character width, conversion through the ANSI code page and buffer access. They
 * also cover empty strings that hold no pointer and copies that share a buffer until one is
 * written. The rest are editing, searching and tokenizing, and a reference count that stays right
 * while threads copy one string at the same time.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/String.h"

namespace {

TEST(CString, FormatKeepsTheRuntimeRuleForWideFormats)
{
    CString s;
    // In a wide format %s takes a wide string and %S a narrow one.
    s.Format(L"%s|%S|%d", L"宽", "ab", 5);
    EXPECT_EQ(s, CString(L"宽|ab|5"));
    CStringA a;
    // In a narrow format the rule flips: %s is narrow and %S is wide.
    a.Format("%s-%d-%S", "x", -7, L"yz");
    EXPECT_EQ(a, CStringA("x--7-yz"));
    // AppendFormat adds "0042" after the existing text instead of replacing it.
    s.AppendFormat(L"%04d", 42);
    EXPECT_EQ(s, CString(L"宽|ab|50042"));
}

TEST(CString, ChineseRoundTripsThroughTheAnsiCodePage)
{
    CString wide(L"体检主界面");
    CStringA narrow(wide);
    EXPECT_EQ(narrow, CStringA("\xcc\xe5\xbc\xec\xd6\xf7\xbd\xe7\xc3\xe6"));
    EXPECT_EQ(narrow, CStringA("体检主界面"));  // narrow literals are CP936 bytes
    // Converting back to wide must give the original text.
    EXPECT_EQ(CString(narrow), wide);
}

TEST(CString, GetBufferAndReleaseBuffer)
{
    CString s(L"abc");
    wchar_t* b = s.GetBuffer(10);
    lstrcpyW(b, L"hello world");  // 11 characters: GetBuffer(10) promises at least 10
    // ReleaseBuffer(5) fixes the length at 5, so only "hello" is kept.
    s.ReleaseBuffer(5);
    EXPECT_EQ(s, CString(L"hello"));
    CString t;
    b = t.GetBuffer(MAX_PATH);
    GetWindowsDirectoryW(b, MAX_PATH);
    // With no length given, ReleaseBuffer takes the length from the terminator that
    // GetWindowsDirectoryW wrote. The next line checks exactly that.
    t.ReleaseBuffer();
    EXPECT_EQ(t.GetLength(), lstrlenW(t));
    EXPECT_GT(t.GetLength(), 2);
}

// An empty string points at no module's static data, so records holding one stay valid after the
// DLL that filled them is unloaded.
TEST(CString, EmptyStringsHoldNoPointer)
{
    auto raw = [](const CString& s) {
        // Reads the first pointer-sized member of the CString object. For every empty string below
        // it must be null.
        return *reinterpret_cast<void* const*>(&s);
    };
    CString fresh, assigned(L"x"), cleared(L"y");
    // Four ways to reach an empty string: default construction, assigning "", Empty(), and copying
    // an empty string.
    assigned = L"";
    cleared.Empty();
    CString copied(fresh);
    for (const CString* s : {&fresh, &assigned, &cleared, &copied})
    {
        EXPECT_EQ(raw(*s), nullptr);
        // Even with no pointer held, GetString must still return a readable empty string.
        ASSERT_NE(s->GetString(), nullptr);
        EXPECT_EQ(s->GetString()[0], L'\0');
    }
}

TEST(CString, CopiesShareUntilWritten)
{
    CString a(L"shared");
    CString b = a;
    // A copy shares the buffer, so both strings return the same pointer.
    EXPECT_EQ(a.GetString(), b.GetString());
    // Writing to b gives it its own buffer and leaves a unchanged.
    b.MakeUpper();
    EXPECT_EQ(a, CString(L"shared"));
    EXPECT_EQ(b, CString(L"SHARED"));
}

struct EditCase
{
    const wchar_t* input;
    CString (*edit)(CString);
    const wchar_t* expected;
};

TEST(CString, EditingOperations)
{
    // Several edge cases live here. Replace does not rescan the text it inserted, so three "a"
    // become six. Replace with an empty search string changes nothing. Mid past the end and
    // Left(-1) both give an empty string.
    const EditCase cases[] = {
        {L"  a b \t", [](CString s) { return s.Trim(); }, L"a b"},
        {L"xxaxx", [](CString s) { return s.Trim(L'x'); }, L"a"},
        {L"a.b.c", [](CString s) { s.Replace(L".", L"::"); return s; }, L"a::b::c"},
        {L"aaa", [](CString s) { s.Replace(L"a", L"aa"); return s; }, L"aaaaaa"},
        {L"abc", [](CString s) { s.Replace(L"", L"x"); return s; }, L"abc"},
        {L"a-b-c", [](CString s) { s.Remove(L'-'); return s; }, L"abc"},
        {L"abcdef", [](CString s) { return s.Mid(2, 3); }, L"cde"},
        {L"abcdef", [](CString s) { return s.Mid(10); }, L""},
        {L"abcdef", [](CString s) { return s.Left(-1); }, L""},
        {L"abcdef", [](CString s) { return s.Right(2); }, L"ef"},
        {L"abc", [](CString s) { s.Insert(1, L"XY"); return s; }, L"aXYbc"},
        {L"abcdef", [](CString s) { s.Delete(1, 2); return s; }, L"adef"},
        {L"ABC中", [](CString s) { return s.MakeLower(); }, L"abc中"},
        {L"abc", [](CString s) { return s.MakeReverse(); }, L"cba"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.edit(CString(c.input)), CString(c.expected)) << c.input;
}

TEST(CString, Searching)
{
    CString s(L"a\\b\\c.txt");
    EXPECT_EQ(s.Find(L'\\'), 1);
    EXPECT_EQ(s.Find(L'\\', 2), 3);
    EXPECT_EQ(s.ReverseFind(L'\\'), 3);
    EXPECT_EQ(s.Find(L".txt"), 5);
    EXPECT_EQ(s.Find(L"zz"), -1);
    // A start index past the end finds nothing and returns -1 rather than failing.
    EXPECT_EQ(s.Find(L"a", 100), -1);
    EXPECT_EQ(CString(L"Hello").CompareNoCase(L"hELLO"), 0);
    EXPECT_LT(CString(L"a").Compare(L"b"), 0);
    int pos = 0;
    CString line(L",one,,two,");
    std::vector<CString> tokens;
    // Tokenize skips empty fields, so ",one,,two," gives only "one" and "two". The call after the
    // last token sets pos below 0, which ends the loop before anything more is pushed.
    for (CString t = line.Tokenize(L",", pos); pos >= 0; t = line.Tokenize(L",", pos)) tokens.push_back(t);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[1], CString(L"two"));
}

TEST(CString, ReferenceCountSurvivesManyThreads)
{
    CString shared(L"shared between threads");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([shared] {
            for (int i = 0; i < 20000; ++i)
            {
                CString copy = shared;
                CString other(copy);
                // Any mismatch stops the whole process at once.
                if (other.GetLength() != shared.GetLength()) std::abort();
            }
        });
    for (auto& t : threads) t.join();
    // After all threads are joined, the original must still hold its text.
    EXPECT_EQ(shared, CString(L"shared between threads"));
}

}  // namespace
