/*
 * FrameworkLog is exercised through one threshold that picks which levels are written and the word
 * each line starts with, a line layout of level word, time, thread id and message, a CRLF rule and
 * a cut on long messages, rotation to a ".bak" file past 1048576 bytes, lines dropped and retried
 * when the file cannot be written, and one writers' lock that keeps concurrent lines whole and
 * makes Close wait. Each test opens a log in its own temp folder through the fixture, then reads
 * the file back as bytes and splits it into lines at CRLF.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <thread>
#include <vector>

#include "SkinFixture.h"
#include "Waits.h"
#include "framework/FrameworkLog.h"

namespace {

using fwsys::FromAnsi;

// Splits at CRLF only, so a lone LF stays inside a line; a last piece without CRLF is still kept,
// and empty text gives no lines at all.
std::vector<std::wstring> Lines(const std::wstring& path)
{
    std::wstring text = FromAnsi(mt_test::ReadFileBytes(path));
    std::vector<std::wstring> lines;
    size_t pos = 0, end;
    while ((end = text.find(L"\r\n", pos)) != std::wstring::npos)
    {
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 2;
    }
    if (pos < text.size()) lines.push_back(text.substr(pos));
    return lines;
}

// The message part of a line: what follows "] : ".
std::wstring Message(const std::wstring& line)
{
    size_t at = line.find(L"] : ");
    // A line without the marker, such as one two messages ran into, yields an empty message rather
    // than throwing.
    return at == std::wstring::npos ? std::wstring() : line.substr(at + 4);
}

class FrameworkLogTest : public ::testing::Test
{
protected:
    mt_test::TempDir dir;
    std::wstring path = dir.File(L"fw.log");
    FrameworkLog log;
};

TEST_F(FrameworkLogTest, ThresholdAndLevelWords)
{
    struct Case
    {
        int threshold;
        int level;
        const wchar_t* word;  // null: dropped
    };
    // Traced rule: at threshold 4, levels 1 and 2 are dropped while 4 and 8 are kept; at threshold
    // 9, level 8 is dropped; at 0 or below, everything is kept. Level 2 is written as INFO, 4 as
    // ERROR, 8 as CRITICAL, and any other level, such as 1, 3 or 5, as DEBUG.
    const Case cases[] = {
        {4, 1, nullptr},
        {4, 2, nullptr},
        {4, 4, L"ERROR"},
        {4, 8, L"CRITICAL"},
        {0, 1, L"DEBUG"},
        {0, 2, L"INFO"},
        {0, 3, L"DEBUG"},
        {0, 5, L"DEBUG"},
        {-5, 1, L"DEBUG"},
        {2, 3, L"DEBUG"},
        {9, 8, nullptr},
    };
    for (const Case& c : cases)
    {
        // Deleted first because Open appends to what is already there, as the rotation test shows,
        // so each case must read only its own line.
        DeleteFileW(path.c_str());
        log.Open(path.c_str(), c.threshold);
        log.Write(c.level, L"x");
        std::vector<std::wstring> lines = Lines(path);
        if (!c.word)
        {
            EXPECT_TRUE(lines.empty()) << c.threshold << "/" << c.level;
        }
        else
        {
            ASSERT_EQ(1u, lines.size()) << c.threshold << "/" << c.level;
            EXPECT_EQ(0u, lines[0].find(std::wstring(c.word) + L" ")) << lines[0];
        }
        log.Close();
    }
}

TEST_F(FrameworkLogTest, LineLayout)
{
    log.Open(path.c_str(), 0);
    log.Write(DUILOG_INFO, L"value=%d", 42);
    std::vector<std::wstring> lines = Lines(path);
    ASSERT_EQ(1u, lines.size());
    // Date and time to the second, the writer's thread id in brackets, then the message after " :
    // ".
    std::wregex layout(L"INFO \\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\[(\\d+)\\] : value=42");
    std::wsmatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, layout)) << lines[0];
    EXPECT_EQ(std::to_wstring(GetCurrentThreadId()), m[1].str());
}

TEST_F(FrameworkLogTest, NewlineRuleAndMessageCut)
{
    log.Open(path.c_str(), 0);
    // A message ending in \n gets that end turned into CRLF, and one without a newline gets CRLF
    // added; in "mid\nline" the inner \n becomes CRLF and nothing is added at its end, so "line"
    // runs straight into the next "DEBUG".
    log.Write(1, L"ends\n");
    log.Write(1, L"plain");
    log.Write(1, L"mid\nline");
    log.Write(1, L"after");
    log.Write(1, L"%s", std::wstring(600, L'z').c_str());
    std::string bytes = mt_test::ReadFileBytes(path);
    // "ends" gets one line end, "plain" gets one, "mid\nline" none at its end.
    EXPECT_NE(std::string::npos, bytes.find(" : ends\r\nDEBUG"));
    EXPECT_NE(std::string::npos, bytes.find(" : plain\r\nDEBUG"));
    EXPECT_NE(std::string::npos, bytes.find(" : mid\r\nlineDEBUG"));
    std::vector<std::wstring> lines = Lines(path);
    ASSERT_FALSE(lines.empty());
    // The 600-character message comes back as 519 characters on a single line, so an overlong
    // message is cut rather than spread over several lines.
    EXPECT_EQ(std::wstring(519, L'z'), Message(lines.back()));
}

TEST_F(FrameworkLogTest, WideArgumentsAndChineseSurvive)
{
    log.Open(path.c_str(), 0);
    // %S takes a narrow string inside the wide format. Because the file is decoded with FromAnsi,
    // these lines show that the log writes in the code page that decoding expects.
    log.Write(DUILOG_ERROR, L"%s|%d|%S", L"宽字符 wide", 7, "narrow");
    log.Write(DUILOG_ERROR, L"中文日志 tail");
    std::vector<std::wstring> lines = Lines(path);
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(L"宽字符 wide|7|narrow", Message(lines[0]));
    EXPECT_EQ(L"中文日志 tail", Message(lines[1]));
}

TEST_F(FrameworkLogTest, RotationThreshold)
{
    struct Case
    {
        size_t size;
        bool rotates;
    };
    // 1048576 bytes is kept and appended to. One byte more moves the whole old file to ".bak"
    // before the new line is written, and that line then starts a fresh, small file.
    for (const Case& c : {Case{1048576, false}, Case{1048577, true}})
    {
        DeleteFileW((path + L".bak").c_str());
        ASSERT_TRUE(fwsys::WriteBytes(path, std::string(c.size, 'o')));
        log.Open(path.c_str(), 0);
        log.Write(1, L"next");
        std::string now = mt_test::ReadFileBytes(path);
        std::string bak = mt_test::ReadFileBytes(path + L".bak");
        if (c.rotates)
        {
            EXPECT_EQ(c.size, bak.size());
            EXPECT_EQ(0u, now.find("DEBUG "));
            EXPECT_LT(now.size(), 200u);
        }
        else
        {
            EXPECT_TRUE(bak.empty());
            EXPECT_EQ(std::string(c.size, 'o'), now.substr(0, c.size));
            EXPECT_NE(std::string::npos, now.find(" : next\r\n", c.size));
        }
        log.Close();
    }
}

TEST_F(FrameworkLogTest, RotationWhileAnotherProgramHoldsTheLogKeepsEveryOldByte)
{
    // The viewer shares writing, so appending still works, but without FILE_SHARE_DELETE the file
    // cannot be moved aside. The line goes into the same file, and rotation happens at the first
    // write after the handle closes, so ".bak" then holds every byte, "while held" included.
    const std::string old(1048577 + 100, 'o');
    ASSERT_TRUE(fwsys::WriteBytes(path, old));
    // A viewer that shares reading and writing but not deletion: the log cannot be moved aside.
    HANDLE viewer = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, viewer);
    log.Open(path.c_str(), 0);
    log.Write(1, L"while held");
    std::string now = mt_test::ReadFileBytes(path);
    EXPECT_EQ(old, now.substr(0, old.size()));
    EXPECT_NE(std::string::npos, now.find(" : while held\r\n"));
    CloseHandle(viewer);
    // Released: the next line rotates.
    log.Write(1, L"released");
    EXPECT_EQ(now, mt_test::ReadFileBytes(path + L".bak"));
    EXPECT_EQ(std::wstring(L"released"), Message(Lines(path).at(0)));
}

TEST_F(FrameworkLogTest, UnwritablePlacesDropTheLineAndTheNextIsRetried)
{
    // The folder does not exist yet, so the first write fails and its line is lost. The path is
    // kept, though, so the write after the folder is made creates the file.
    const std::wstring missing = dir.File(L"later\\fw.log");
    log.Open(missing.c_str(), 0);
    log.Write(1, L"dropped");
    ASSERT_TRUE(CreateDirectoryW(dir.File(L"later").c_str(), nullptr));
    log.Write(1, L"kept");
    std::vector<std::wstring> lines = Lines(missing);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(L"kept", Message(lines[0]));
    log.Close();

    // A file another program holds exclusively (a read-only file behaves the same, but the test
    // prefix runs as a user whom file modes do not stop).
    ASSERT_TRUE(fwsys::WriteBytes(path, "held\r\n"));
    // With share mode 0 the log cannot open the file at all; the refused line is never written
    // later, and the next write after the handle closes lands after "held".
    HANDLE holder = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, holder);
    log.Open(path.c_str(), 0);
    log.Write(1, L"refused");
    CloseHandle(holder);
    EXPECT_EQ("held\r\n", mt_test::ReadFileBytes(path));
    log.Write(1, L"writable again");
    EXPECT_EQ(std::wstring(L"writable again"), Message(Lines(path).at(1)));
}

TEST_F(FrameworkLogTest, ConcurrentWritersProduceWholeLines)
{
    // Four threads write 1000 lines each. Every line must match the full layout, and each writer
    // must be counted exactly 1000 times, so no line is split, merged or lost.
    log.Open(path.c_str(), 0);
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back([this, t] {
            for (int i = 0; i < 1000; ++i) log.Write(DUILOG_INFO, L"writer %d line %d end", t, i);
        });
    for (std::thread& w : writers) w.join();
    std::vector<std::wstring> lines = Lines(path);
    ASSERT_EQ(4000u, lines.size());
    std::wregex whole(L"INFO [-0-9: ]+\\[\\d+\\] : writer (\\d) line (\\d+) end");
    std::vector<int> seen(4, 0);
    for (const std::wstring& line : lines)
    {
        std::wsmatch m;
        ASSERT_TRUE(std::regex_match(line, m, whole)) << line;
        ++seen[std::stoi(m[1].str())];
    }
    for (int count : seen) EXPECT_EQ(1000, count);
}

TEST_F(FrameworkLogTest, CloseWaitsForALineBeingWrittenAndNothingIsWrittenAfterIt)
{
    log.Open(path.c_str(), 0);
    // This thread plays a writer inside its line: it holds the writers' lock.
    CriticalSection* lock = log.GetLock();
    ASSERT_NE(nullptr, lock);
    lock->Enter();
    std::atomic<bool> closed{false};
    std::thread closer([&] {
        log.Close();
        closed = true;
    });
    // The section counts each thread that asks for it (-1 free, 0 held): above 0, the closer waits.
    DWORD start = GetTickCount();
    while (!closed && lock->Native()->LockCount <= 0 && GetTickCount() - start < mt_test::kHangMs) Sleep(1);
    const bool closedUnderTheWriter = closed.load();
    // This thread still owns the section, and a critical section lets its owner enter again, so
    // the line is written; the write after Close must be dropped.
    log.Write(DUILOG_INFO, L"finished line");
    lock->Leave();
    closer.join();
    log.Write(DUILOG_INFO, L"after close");
    EXPECT_FALSE(closedUnderTheWriter) << "Close returned while a writer was inside its line";
    std::vector<std::wstring> lines = Lines(path);
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(L"finished line", Message(lines[0]));
}

TEST_F(FrameworkLogTest, OffWritesNothing)
{
    // Write before Open and after Close does nothing, and Open followed by Close with no line
    // creates no file, which shows Open alone never creates it.
    log.Write(1, L"before open");
    log.Open(path.c_str(), 0);
    log.Close();
    EXPECT_FALSE(log.IsOn());
    EXPECT_EQ(nullptr, log.GetLock());
    log.Write(8, L"after close");
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path.c_str()));
}

}  // namespace
