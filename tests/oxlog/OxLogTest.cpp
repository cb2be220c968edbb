/*
 * Tests the logging DLL as a program would use it. The DLL is loaded at run time and its five
 * exports are resolved by plain name. Each test announces a log file through init, writes lines
 * through the level functions, then reads the file back and splits it into CRLF-ended lines. The
 * tests cover the line layout, several modules sharing one file, routing to the latest
 * announcement, printf-style formatting of wide arguments, very large messages, per-thread
 * ordering under concurrency, and whether each line is already in the file when its call returns.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <climits>
#include <clocale>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "platform/HandleOwners.h"

namespace {

using InitLogFn = void(__cdecl*)(const char*, const char*, int);
using LineFn = void(__cdecl*)(const char*, const char*, ...);

// The library as a program sees it: loaded by name, entry points by their undecorated names.
class OxLogLibrary
{
public:
    // LoadLibraryW with a bare name uses the normal DLL search order. If loading fails, module_
    // stays null and every entry point stays nullptr, so Loaded reports false instead of the
    // constructor failing.
    OxLogLibrary() : module_(LoadLibraryW(L"OxLog.dll"))
    {
        if (!module_) return;
        // GetProcAddress matches the export name exactly, so an entry exported only under a
        // decorated name leaves its pointer null.
        init = reinterpret_cast<InitLogFn>(reinterpret_cast<void*>(GetProcAddress(module_, "InitLog")));
        trace = reinterpret_cast<LineFn>(reinterpret_cast<void*>(GetProcAddress(module_, "Trace")));
        warn = reinterpret_cast<LineFn>(reinterpret_cast<void*>(GetProcAddress(module_, "Warn")));
        info = reinterpret_cast<LineFn>(reinterpret_cast<void*>(GetProcAddress(module_, "Info")));
        error = reinterpret_cast<LineFn>(reinterpret_cast<void*>(GetProcAddress(module_, "Error")));
    }
    ~OxLogLibrary()
    {
        // Frees only a module that was actually loaded, releasing the reference LoadLibraryW took.
        if (module_) FreeLibrary(module_);
    }
    // True only when the module and all five entry points resolved. Tests that call through the
    // pointers without asserting this depend on it holding.
    bool Loaded() const { return module_ && init && trace && warn && info && error; }
    std::wstring Folder() const
    {
        wchar_t path[MAX_PATH];
        // Passing the DLL's own handle returns the library's path rather than the executable's.
        // The path is cut off at MAX_PATH characters.
        GetModuleFileNameW(module_, path, MAX_PATH);
        std::wstring p(path);
        // The +1 keeps the trailing backslash, so "C:\app\OxLog.dll" gives "C:\app\". If there is
        // no backslash, npos+1 wraps to 0 and the result is empty.
        return p.substr(0, p.find_last_of(L'\\') + 1);
    }
    InitLogFn init = nullptr;
    LineFn trace = nullptr, warn = nullptr, info = nullptr, error = nullptr;

private:
    HMODULE module_;
};

// Splits on CRLF only, so a lone LF stays inside its line. A final CRLF adds no empty entry
// because the loop stops once start reaches the end: "a\r\nb\r\n" gives {"a","b"}, while
// "a\r\n\r\nb" gives {"a","","b"}.
std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> out;
    size_t start = 0;
    while (start < bytes.size())
    {
        size_t end = bytes.find("\r\n", start);
        if (end == std::string::npos)
        {
            out.push_back(bytes.substr(start));
            break;
        }
        out.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

TEST(OxLog, ExportsUndecoratedNames)
{
    OxLogLibrary lib;
    EXPECT_TRUE(lib.Loaded());
}

// Lines from before any announcement, from unannounced modules and with a null path land in
// operate.log in the program folder, beside the library. This must run before any InitLog of this
// process succeeds.
// Other test programs of the suite write the same file at the same time, so only the lines that
// carry this run's mark are ours.
TEST(OxLog, UnannouncedLinesBeforeAnyInitGoBesideTheLibrary)
{
    OxLogLibrary lib;
    ASSERT_TRUE(lib.Loaded());
    std::wstring operate = lib.Folder() + L"operate.log";
    std::string before = mt_test::ReadFileBytes(operate);
    // The process id tells apart programs running at the same time, and the tick count tells apart
    // a later run that reuses the same id.
    const std::string mark = "run" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
    // Announces "nopath" with no path, so that module's later line must still land in operate.log.
    lib.init(nullptr, "nopath", 0);
    lib.error("启动程序", "[%s(%d)] first %s %s", "MorvelTavrin", 42, "line", mark.c_str());
    lib.info(nullptr, "null module %s", mark.c_str());
    lib.info("nopath", "path was null %s", mark.c_str());
    std::string after = mt_test::ReadFileBytes(operate);
    // The file is only appended to, so the new text is everything past the earlier size. This
    // assumes no other process truncates it in between.
    ASSERT_GT(after.size(), before.size());
    std::vector<std::string> lines;
    for (const std::string& line : Lines(after.substr(before.size())))
        if (line.find(mark) != std::string::npos) lines.push_back(line);
    ASSERT_EQ(lines.size(), 3u) << after.substr(before.size());
    EXPECT_NE(lines[0].find("ERROR 启动程序: [MorvelTavrin(42)] first line"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("null module"), std::string::npos);
    EXPECT_NE(lines[2].find("nopath: path was null"), std::string::npos);
}

TEST(OxLog, LineCarriesTimeThreadLevelModuleAndTrimsTrailingNewlines)
{
    OxLogLibrary lib;
    mt_test::TempDir dir;
    std::string path = mt_test::Narrow(dir.File(L"a.log"));
    lib.init(path.c_str(), "菜单", 0);
    lib.trace("菜单", "t\r\n");
    lib.warn("菜单", "w%s", "\n\n");
    lib.info("菜单", "i");
    lib.error("菜单", "e");
    // The message trimming must leave exactly four lines. Neither "t\r\n" nor the "\n\n" argument
    // may produce empty lines.
    auto lines = Lines(mt_test::ReadFileBytes(dir.File(L"a.log")));
    ASSERT_EQ(lines.size(), 4u);
    const char* levels[] = {"TRACE 菜单: t", "WARN 菜单: w", "INFO 菜单: i", "ERROR 菜单: e"};
    std::string tid = "[" + std::to_string(GetCurrentThreadId()) + "]";
    for (size_t i = 0; i < 4; ++i)
    {
        // "yyyy-mm-dd hh:mm:ss.mmm [tid] LEVEL module: text"
        ASSERT_GT(lines[i].size(), 24u);
        // In "yyyy-mm-dd hh:mm:ss.mmm", index 4 is the first dash and index 19 is the dot before
        // the milliseconds.
        EXPECT_EQ(lines[i][4], '-');
        EXPECT_EQ(lines[i][19], '.');
        EXPECT_NE(lines[i].find(tid), std::string::npos);
        // Comparing the line's tail proves the trailing newlines were removed, for example "t\r\n"
        // must end exactly with "TRACE 菜单: t".
        EXPECT_EQ(lines[i].substr(lines[i].size() - strlen(levels[i])), levels[i]);
    }
}

TEST(OxLog, ModulesShareOneFileAndReannouncingNeverTruncates)
{
    OxLogLibrary lib;
    mt_test::TempDir dir;
    std::string path = mt_test::Narrow(dir.File(L"shared.log"));
    // On a case-insensitive file system this names the same file as path, so all three lines must
    // end up in one file.
    std::string upper = mt_test::Narrow(dir.File(L"SHARED.LOG"));
    lib.init(path.c_str(), "主界面", 0);
    lib.info("主界面", "one");
    lib.init(upper.c_str(), "首页", 0);  // the same file under another spelling
    lib.info("首页", "two");
    lib.init(path.c_str(), "主界面", 0);  // announced again
    lib.info("主界面", "three");
    auto lines = Lines(mt_test::ReadFileBytes(dir.File(L"shared.log")));
    // Three lines in write order show that neither the second spelling nor re-announcing the same
    // path reopened the file with truncation.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("主界面: one"), std::string::npos);
    EXPECT_NE(lines[1].find("首页: two"), std::string::npos);
    EXPECT_NE(lines[2].find("主界面: three"), std::string::npos);
}

TEST(OxLog, LatestAnnouncementWinsAndUnannouncedFollowIt)
{
    OxLogLibrary lib;
    mt_test::TempDir dir;
    std::string a = mt_test::Narrow(dir.File(L"a.log")), b = mt_test::Narrow(dir.File(L"b.log"));
    lib.init(a.c_str(), "m", 0);
    // The second announcement moves "m" to b.log before any line is written, which is why a.log
    // must stay empty.
    lib.init(b.c_str(), "m", 0);
    lib.info("m", "to b");
    lib.info("", "empty module to latest");
    lib.info("解析配置文件", "never announced to latest");
    // The missing subdirectory is not created, so the open fails and "m" keeps b.log.
    lib.init(mt_test::Narrow(dir.File(L"missing\\x.log")).c_str(), "m", 0);  // unopenable: nothing changes
    lib.info("m", "still b");
    EXPECT_TRUE(Lines(mt_test::ReadFileBytes(dir.File(L"a.log"))).empty());
    auto lines = Lines(mt_test::ReadFileBytes(dir.File(L"b.log")));
    // Three lines reach b.log before the failed announcement (the one for "m", the empty module
    // and the never-announced module), plus "still b" after it, for four.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[3].find("m: still b"), std::string::npos);
}

struct FormatCase
{
    const char* format;
    std::string expected;
};

TEST(OxLog, FormatsWideArgumentsInTheAnsiCodePageWhateverTheRuntimeLocale)
{
    OxLogLibrary lib;
    mt_test::TempDir dir;
    std::string path = mt_test::Narrow(dir.File(L"f.log"));
    lib.init(path.c_str(), "f", 0);
    // Precondition: the runtime locale is still "C". The wide-argument conversion therefore cannot
    // rely on setlocale, and the final check shows the library did not change the locale.
    ASSERT_STREQ(setlocale(LC_ALL, nullptr), "C");
    lib.info("f", "[%s(%d)] n=%d %S", "Src", 7, -3, L"体检");
    // %5.2f gives " 3.14", %-4s left-justifies to "ab  ", %x of 255 gives "ff", and %I64d is the
    // runtime's 64-bit size prefix.
    lib.info("f", "%5.2f|%-4s|%I64d|%x|%%|%c|%ls", 3.14159, "ab", 1234567890123LL, 255, 'z', L"宽");
    // The character that cannot be represented comes out as '?', followed by the other character's
    // bytes. The null narrow pointer prints "(null)".
    lib.info("f", "%S|%s", L"\x0e01\x4e2d", static_cast<const char*>(nullptr));  // outside CP936; null narrow
    // A null format still produces a line, with an empty message after "f: ".
    lib.info("f", nullptr);
    auto lines = Lines(mt_test::ReadFileBytes(dir.File(L"f.log")));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("f: [Src(7)] n=-3 \xcc\xe5\xbc\xec"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("f:  3.14|ab  |1234567890123|ff|%|z|\xbf\xed"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("f: ?\xd6\xd0|(null)"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3].substr(lines[3].size() - 3), "f: ");
    EXPECT_STREQ(setlocale(LC_ALL, nullptr), "C");
}

TEST(OxLog, HugeMessageIsOneWholeLine)
{
    OxLogLibrary lib;
    mt_test::TempDir dir;
    std::string path = mt_test::Narrow(dir.File(L"big.log"));
    lib.init(path.c_str(), "big", 0);
    // 100 × 1024 = 102400 bytes, which must arrive whole on one line, with the following call on
    // its own separate line.
    std::string payload(100 * 1024, 'x');
    lib.info("big", "%s", payload.c_str());
    lib.info("big", "after");
    auto lines = Lines(mt_test::ReadFileBytes(dir.File(L"big.log")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(payload), std::string::npos);
    EXPECT_NE(lines[1].find("big: after"), std::string::npos);
}

// Each call returns only once its line is written, so a thread's lines stand in the order it wrote
// them, however the threads' lines are grouped into writes.
TEST(OxLog, FourThreadsWriteWholeLinesEachOnceInTheirOwnOrder)
{
    OxLogLibrary lib;
    mt_test::TempDir dir;
    std::string path = mt_test::Narrow(dir.File(L"mt.log"));
    lib.init(path.c_str(), "并发", 0);
    const int kThreads = 4, kLines = 500;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            for (int n = 0; n < kLines; ++n) lib.info("并发", "[%s(%d)] n=%d %S", "worker", t, n, L"中文参数");
        });
    for (auto& w : workers) w.join();
    auto lines = Lines(mt_test::ReadFileBytes(dir.File(L"mt.log")));
    // 4 threads × 500 lines = 2000 lines. Any lost or duplicated line changes the count.
    ASSERT_EQ(lines.size(), size_t(kThreads * kLines));
    // next[t] is the n expected next from thread t. A skipped or repeated n fails at once, and the
    // final comparison requires every thread to have reached 500.
    std::vector<int> next(kThreads, 0);
    for (const auto& line : lines)
    {
        size_t at = line.find("并发: [worker(");
        ASSERT_NE(at, std::string::npos) << line;
        int t = -1, n = -1;
        char tail[64] = {};
        // %63s stops at whitespace and fits the 64-byte tail including its terminator. All three
        // conversions must succeed for the line to count as well-formed.
        ASSERT_EQ(sscanf(line.c_str() + at + strlen("并发: [worker("), "%d)] n=%d %63s", &t, &n, tail), 3) << line;
        EXPECT_STREQ(tail, "\xd6\xd0\xce\xc4\xb2\xce\xca\xfd");  // 中文参数 in CP936
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(n, next[t]) << "out of order or repeated: " << line;
        next[t] = n + 1;
    }
    EXPECT_EQ(next, std::vector<int>(kThreads, kLines));
}

// Everything in a file so far, read through `h` from the start.
std::string ReadFromStart(HANDLE h)
{
    std::string out;
    char buf[65536];
    for (;;)
    {
        OVERLAPPED at = {};
        // Only the low 32 bits of the offset are set, so this reads files under 4 GiB. Each read
        // names its position explicitly instead of relying on the handle's file pointer.
        at.Offset = DWORD(out.size());
        DWORD n = 0;
        // Stops at end of file (zero bytes read) or on a failed read, returning whatever was
        // gathered so far.
        if (!ReadFile(h, buf, sizeof buf, &n, &at) || n == 0) return out;
        out.append(buf, n);
    }
}

// What a crash right after a call would leave: the line is in the file, seen through a handle of
// its own, while other threads keep writing.
TEST(OxLog, EachLineIsInTheFileWhenItsCallReturns)
{
    OxLogLibrary lib;
    mt_test::TempDir dir;
    std::wstring file = dir.File(L"through.log");
    std::string path = mt_test::Narrow(file);
    lib.init(path.c_str(), "落盘", 0);
    const int kThreads = 4, kLines = 250;
    // missing counts every miss. The post-increment returning zero lets exactly one thread record
    // the first missing line.
    std::atomic<int> missing{0};
    std::string firstMissing;
    std::mutex firstLock;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&, t] {
            // Read right after each return, through a handle opened beforehand: a line still on
            // its way to the file has no time to arrive.
            CKernelHandle reader(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, 0, nullptr));
            for (int n = 0; n < kLines; ++n)
            {
                lib.info("落盘", "[%s(%d)] n=%d.", "worker", t, n);
                // The expected text includes the CRLF, so a line that has arrived without its
                // terminator still counts as missing.
                std::string mine = "落盘: [worker(" + std::to_string(t) + ")] n=" + std::to_string(n) + ".\r\n";
                if (ReadFromStart(reader.Get()).find(mine) != std::string::npos) continue;
                if (missing++ == 0)
                {
                    std::lock_guard<std::mutex> hold(firstLock);
                    firstMissing = mine;
                }
            }
        });
    for (auto& w : workers) w.join();
    EXPECT_EQ(missing.load(), 0) << "first line not yet in the file on return: " << firstMissing;
    // 4 × 250 = 1000 lines in the end, counted through a fresh read of the whole file.
    EXPECT_EQ(Lines(mt_test::ReadFileBytes(file)).size(), size_t(kThreads * kLines));
}

struct PlainCase
{
    const char* format;
    std::function<void(LineFn, const char*)> log;
    std::string expected;
};

// The plain conversions give the text the runtime gives for the same conversion with a width.
TEST(OxLog, PlainConversionsReadAsTheirRuntimeForms)
{
    OxLogLibrary lib;
    mt_test::TempDir dir;
    std::string path = mt_test::Narrow(dir.File(L"plain.log"));
    lib.init(path.c_str(), "p", 0);
    // A typed null passed through the variadic call so the callee sees a null wide-string pointer.
    const wchar_t* noWide = nullptr;
    const PlainCase cases[] = {
        {"%d|%1d|%i|%ld", [](LineFn f, const char* m) { f(m, "%d|%1d|%i|%ld", 0, 0, 0, 0); }, "0|0|0|0"},
        {"%d|%1d|%i|%ld", [](LineFn f, const char* m) { f(m, "%d|%1d|%i|%ld", -7, -7, -7, -7L); }, "-7|-7|-7|-7"},
        {"%d|%1d", [](LineFn f, const char* m) { f(m, "%d|%1d", INT_MIN, INT_MIN); }, "-2147483648|-2147483648"},
        {"%d|%1d", [](LineFn f, const char* m) { f(m, "%d|%1d", INT_MAX, INT_MAX); }, "2147483647|2147483647"},
        {"%u|%1u", [](LineFn f, const char* m) { f(m, "%u|%1u", UINT_MAX, UINT_MAX); }, "4294967295|4294967295"},
        {"%hd|%hu", [](LineFn f, const char* m) { f(m, "%hd|%hu", 70000, 70000); }, "4464|4464"},
        {"%s|%hs|%1s", [](LineFn f, const char* m) { f(m, "%s|%hs|%1s", "窄", "窄", "窄"); }, "窄|窄|窄"},
        {"%S|%ls|%ws|%1S", [](LineFn f, const char* m) { f(m, "%S|%ls|%ws|%1S", L"宽", L"宽", L"宽", L"宽"); }, "\xbf\xed|\xbf\xed|\xbf\xed|\xbf\xed"},
        {"%S|%1S|%S.", [noWide](LineFn f, const char* m) { f(m, "%S|%1S|%S.", noWide, noWide, L""); }, "(null)|(null)|."},
        {"%hS", [](LineFn f, const char* m) { f(m, "%hS", "narrow"); }, "narrow"},
    };
    // Each case writes exactly one line, so line i pairs with case i.
    for (const auto& c : cases) c.log(lib.info, "p");
    auto lines = Lines(mt_test::ReadFileBytes(dir.File(L"plain.log")));
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i)
    {
        std::string tail = "p: " + cases[i].expected;
        ASSERT_GE(lines[i].size(), tail.size()) << cases[i].format;
        // Only the tail is compared because each line's prefix carries the time and thread id.
        EXPECT_EQ(lines[i].substr(lines[i].size() - tail.size()), tail) << cases[i].format;
    }
}

}  // namespace
