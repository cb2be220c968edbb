/*
 * Tests the path helpers with tables of paths. Several paths contain a CP936 character whose trail
 * byte equals a backslash, and that byte must never count as a separator. ReadWithGrowingBuffer is
 * driven by fake readers that follow the GetModuleFileNameW return rule, so cut reads, failures
 * and endless growth can be reproduced. GetExeDirectory is checked against the running test
 * executable.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "platform/ProgramFolder.h"
#include "util/PathUtil.h"

namespace {

// 乗 is 81 5C in CP936: its trail byte reads as a backslash.
const std::string kCheng = "\x81\x5c";

TEST(PathUtil, DirectoryOfPath)
{
    struct Case
    {
        std::string path, expected;
    };
    // The directory keeps its trailing backslash. A path with no backslash is kept whole with one
    // appended, and a path already ending in a backslash gains a second one. In the last case, the
    // 5C inside the final character is not taken as the last separator.
    const std::vector<Case> cases = {
        {"C:\\a\\b.exe", "C:\\a\\"},
        {"C:\\p.exe", "C:\\"},
        {"p.exe", "p.exe\\"},
        {"", "\\"},
        {"C:\\a\\", "C:\\a\\\\"},
        {"C:\\" + kCheng + "\\" + kCheng + ".exe", "C:\\" + kCheng + "\\"},
        {"C:\\a\\" + kCheng, "C:\\a\\"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(DirectoryOfPath(c.path), c.expected);
    }
}

TEST(PathUtil, FileNameFromPath)
{
    struct Case
    {
        std::string path, expected;
    };
    // The name is the text after the last slash or backslash, and empty after a trailing
    // separator. The trail byte of 乗 is never taken as that separator.
    const std::vector<Case> cases = {
        {"C:\\a\\b.txt", "b.txt"},
        {"C:/a/b.txt", "b.txt"},
        {"a\\b/c", "c"},
        {"b.txt", "b.txt"},
        {"C:\\a\\", ""},
        {"", ""},
        {"dir/" + kCheng + ".txt", kCheng + ".txt"},
        {"dir\\x" + kCheng, "x" + kCheng},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FileNameFromPath(c.path), c.expected);
    }
}

// Serves `text` under the GetModuleFileNameW contract: a cut text fills the buffer with a
// terminator and the result equals the buffer size.
struct FakeModulePath
{
    // The full text the fake module path reports, however small the buffer is.
    std::wstring text;
    // Counts the reads, so the tests can bound how often the buffer was regrown.
    int calls = 0;

    // Given 100 slots for a 310-character text, it copies 99 characters, terminates at index 99
    // and returns 100, the buffer size, which means cut. Given 400 slots, it copies all 310 and
    // returns 310.
    size_t operator()(wchar_t* buffer, size_t size)
    {
        ++calls;
        const size_t copied = text.size() < size ? text.size() : size - 1;
        text.copy(buffer, copied);
        buffer[copied] = L'\0';
        return text.size() < size ? text.size() : size;
    }
};

// The long path is 3 + 300 + 1 + 6 = 310 characters. A start size equal to that length still
// counts as cut, because no slot is left for the terminator; one more fits at once. Doubling from
// 1 through 2, 4 and so on up to 512 takes ten reads.
TEST(PathUtil, GrowingBufferReadsPathsLongerThanMaxPath)
{
    const std::wstring longPath = L"C:\\" + std::wstring(300, L'd') + L"\\程序.exe";
    const std::vector<size_t> startSizes = {0, 1, 2, MAX_PATH, longPath.size(), longPath.size() + 1};
    for (size_t start : startSizes)
    {
        SCOPED_TRACE(start);
        FakeModulePath fake{longPath};
        EXPECT_EQ(ReadWithGrowingBuffer(std::ref(fake), start), longPath);
        EXPECT_LE(fake.calls, 10);  // doubling, not a step per character
    }
}

// A reader that returns 0 is a failure and yields empty text. A reader that always reports a cut
// must make the loop give up after a bounded number of reads, returning empty text instead of
// growing forever.
TEST(PathUtil, GrowingBufferGivesUpOnFailureAndEndlessText)
{
    EXPECT_EQ(ReadWithGrowingBuffer([](wchar_t*, size_t) { return size_t(0); }, 4), L"");

    int calls = 0;
    const auto alwaysCut = [&calls](wchar_t* buffer, size_t size) {
        ++calls;
        buffer[0] = L'\0';
        return size;
    };
    EXPECT_EQ(ReadWithGrowingBuffer(alwaysCut, 1), L"");
    EXPECT_LE(calls, 17);
}

// Ties the result to this test binary: it must exist under the name util_tests.exe in the returned
// folder.
TEST(PathUtil, GetExeDirectoryHoldsThisProgram)
{
    const std::string directory = GetExeDirectory();
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(directory.back(), '\\');
    EXPECT_NE(GetFileAttributesA((directory + "util_tests.exe").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
