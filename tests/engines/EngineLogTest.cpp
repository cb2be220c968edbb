// The engine log object: which levels reach the log file and how, whole lines from two objects on
// two threads, the cut of an over-long line, and an unconvertible path.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "loudongxiufu/MVGUICLog.h"
#include "platform/ProgramFolder.h"

namespace {

// The log file's text as written (ANSI code page bytes); the library keeps it open and shared.
std::string ReadLog(const CString& path)
{
    std::string text;
    HANDLE f = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return text;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof(buf), &got, nullptr) && got) text.append(buf, got);
    CloseHandle(f);
    return text;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    {
        std::string line = text.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A log file of the program folder named for one test, emptied of an earlier run's lines.
CString TestLogName(const char* test)
{
    CString name = CString(L"engines_") + CString(test) + L".log";
    DeleteFileW(ProgramFolder() + name);
    return name;
}

TEST(EngineLog, LevelTable)
{
    CString name = TestLogName("levels");
    MVGUICLog log(L"漏洞修复", name);
    struct Case
    {
        int level;
        const char* tag;
        const char* expected;  // null: nothing written
    };
    const Case cases[] = {
        {1, "trace-line", "TRACE"},
        {2, "warn-line", "WARN"},
        {4, "error-line", "ERROR"},
        {0, "level0-line", nullptr},
        {3, "level3-line", nullptr},
        {8, "level8-line", nullptr},
    };
    for (const Case& c : cases) log.Log(c.level, "%s %d 中文", c.tag, c.level);
    std::vector<std::string> lines = Lines(ReadLog(ProgramFolder() + name));
    CStringA module(L"漏洞修复");
    CStringA chinese(L"中文");
    const int lineNumbers[] = {148, 152, 156};
    int row = 0;
    for (const Case& c : cases)
    {
        bool found = false;
        for (const std::string& line : lines)
        {
            if (line.find(c.tag) == std::string::npos) continue;
            found = true;
            ASSERT_TRUE(c.expected) << line;
            EXPECT_NE(line.find(c.expected), std::string::npos) << line;
            EXPECT_NE(line.find(module.GetString()), std::string::npos) << line;
            char prefix[64];
            wsprintfA(prefix, "[loudongxiufu\\MVCLeakRepairCallback(%d)] ", lineNumbers[row]);
            EXPECT_NE(line.find(std::string(prefix) + c.tag), std::string::npos) << line;
            // Chinese text arrives as code-page-936 bytes.
            EXPECT_NE(line.find(chinese.GetString()), std::string::npos) << line;
        }
        EXPECT_EQ(found, c.expected != nullptr) << c.tag;
        if (c.expected) ++row;
    }
    EXPECT_EQ(chinese.GetLength(), 4);  // two double-byte characters, not UTF-8
}

TEST(EngineLog, TwoObjectsOnTwoThreadsWriteWholeLinesToTheirOwnFiles)
{
    CString nameA = TestLogName("thread_a"), nameB = TestLogName("thread_b");
    MVGUICLog a(L"电脑清理", nameA);
    MVGUICLog b(L"漏洞修复", nameB);
    const int kLines = 2000;
    std::string padA(300, 'a'), padB(300, 'b');
    std::thread ta([&] { for (int i = 0; i < kLines; ++i) a.Log(1, "A%05d %s", i, padA.c_str()); });
    std::thread tb([&] { for (int i = 0; i < kLines; ++i) b.Log(2, "B%05d %s", i, padB.c_str()); });
    ta.join();
    tb.join();
    struct Expect
    {
        CString name;
        char tag;
        const std::string& pad;
    };
    for (const Expect& e : {Expect{nameA, 'A', padA}, Expect{nameB, 'B', padB}})
    {
        std::vector<std::string> lines = Lines(ReadLog(ProgramFolder() + e.name));
        int mine = 0;
        for (const std::string& line : lines)
        {
            size_t at = line.find(std::string("] ") + e.tag);
            ASSERT_NE(at, std::string::npos) << line.substr(0, 120);
            EXPECT_EQ(line.substr(line.size() - e.pad.size()), e.pad);
            ++mine;
        }
        EXPECT_EQ(mine, kLines);
    }
}

TEST(EngineLog, OverLongLineIsCutAndTheNextIsWhole)
{
    CString name = TestLogName("long");
    MVGUICLog log(L"电脑清理", name);
    std::string huge(20000, 'x');
    log.Log(4, "%s", huge.c_str());
    log.Log(4, "after %s", "whole");
    // A cut inside a double-byte character keeps only whole characters.
    std::string wide;
    CStringA han(L"汉");
    for (int i = 0; i < 6000; ++i) wide += han.GetString();
    log.Log(1, "%s", wide.c_str());
    std::vector<std::string> lines = Lines(ReadLog(ProgramFolder() + name));
    ASSERT_EQ(lines.size(), 3u);
    size_t text = lines[0].find("(156)] ") + 7;
    size_t xs = lines[0].size() - text;
    EXPECT_EQ(xs, (size_t)MVGUICLog::kLineBytes - 1);
    EXPECT_NE(lines[1].find("] after whole"), std::string::npos);
    size_t at = lines[2].find("(148)] ") + 7;
    std::string tail = lines[2].substr(at);
    EXPECT_EQ(tail.size() % 2, 0u);
    EXPECT_EQ(tail.size(), (size_t)MVGUICLog::kLineBytes - 2);
    EXPECT_EQ(tail.substr(tail.size() - 2), std::string(han.GetString()));
}

TEST(EngineLog, UnconvertiblePathAnnouncesNoFile)
{
    // A Thai letter has no code-page-936 form: the library gets a null path instead of a wrong one.
    CString name = CString(L"engines_\u0e01.log");
    MVGUICLog log(L"电脑清理", name);
    log.Log(1, "%s", "nowhere");
    EXPECT_EQ(GetFileAttributesW(ProgramFolder() + name), INVALID_FILE_ATTRIBUTES);
    CString lossy = ProgramFolder() + L"engines_?.log";
    EXPECT_EQ(GetFileAttributesW(lossy), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
