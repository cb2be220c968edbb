// "Config.xml": what the writer leaves on disk, what the reader makes of every kind of file, and the
// writer's replacement that never loses the previous file.
#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <string>

#include "TempDir.h"
#include "shell/Common.h"
#include "shell/ResultStoreCache.h"
#include "framework/DuiSystem.h"

// Found by argument lookup from the test macros: beside the record, outside the local namespace.
bool operator==(const CheckupResultRecord& a, const CheckupResultRecord& b)
{
    // All six fields take part, supportQQ included, so a reader that leaves a field at
    // kUntouched's -7 fails the comparison.
    return a.firstCheckPending == b.firstCheckPending && a.lastCheckTime == b.lastCheckTime && a.score == b.score &&
           a.problemCount == b.problemCount && a.unhandledCount == b.unhandledCount && a.supportQQ == b.supportQQ;
}

// Lets gtest print both records in full when EXPECT_EQ on records fails.
std::ostream& operator<<(std::ostream& os, const CheckupResultRecord& r)
{
    return os << "{" << r.firstCheckPending << "," << r.lastCheckTime << "," << r.score << "," << r.problemCount << ","
              << r.unhandledCount << "," << r.supportQQ << "}";
}

namespace {

// The -7 in each field marks what the reader did not write: the no_fenshu case expects the fields
// up to ShangciTijianShijian to be set and every later field to keep -7, supportQQ included.
const CheckupResultRecord kUntouched = {-7, -7, -7, -7, -7, -7};

// CREATE_ALWAYS truncates any file already there; an empty string therefore leaves a zero-byte
// file, as the empty_file case needs.
void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD n = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(h);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The program folder of one test: a temp folder (with a subfolder, when given) as DuiSystem's
// program folder.
class ProgramFolder
{
public:
    // m_dir is declared before m_folder, so the temp folder exists and its path is known when
    // m_folder is built from it; reordering the members would read m_dir before its construction.
    explicit ProgramFolder(const std::wstring& sub = std::wstring()) : m_folder(m_dir.Path() + sub)
    {
        CreateDirectoryW(m_folder.c_str(), nullptr);
        DuiSystem::SetExePath(CString(m_folder.c_str()));
    }
    // Clears the program folder, so a later test cannot read or write the store in a folder that
    // is being removed.
    ~ProgramFolder() { DuiSystem::SetExePath(CString()); }
    std::wstring Config() const { return m_folder + L"Config.xml"; }
    const std::wstring& Folder() const { return m_folder; }

private:
    mt_test::TempDir m_dir;
    std::wstring m_folder;
};

// For example, Doc("Root", "<a/>") gives the declaration, a newline and then "<Root><a/></Root>".
std::string Doc(const std::string& root, const std::string& inner)
{
    return "<?xml version='1.0' encoding='UTF-8'?>\n<" + root + ">" + inner + "</" + root + ">";
}

const std::string kResult =
    "<TijianJieguo><ShouciTijian>0</ShouciTijian><ShangciTijianShijian>1700000000</ShangciTijianShijian>"
    "<Fenshu>87</Fenshu><WentiGeshu>5</WentiGeshu><WeiChuliWentiGetshu>2</WeiChuliWentiGetshu></TijianJieguo>";
const std::string kQQ = "<QQ><QQ1>12345</QQ1></QQ>";

struct ReadCase
{
    const char* name;
    bool present;
    std::string content;
    CheckupResultRecord expected;
    const wchar_t* qq;
};

class ReadStore : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(ReadStore, KeepsWhatWasReadSoFar)
{
    ProgramFolder folder;
    if (GetParam().present)
        WriteBytes(folder.Config(), GetParam().content);
    CheckupResultRecord record = kUntouched;
    // The reader reports 1 in every case, the missing, empty and malformed files included; a
    // failure shows only in which fields stay at -7 and in an empty support QQ.
    EXPECT_EQ(ReadCheckupResult(&record), 1);
    EXPECT_EQ(record, GetParam().expected);
    EXPECT_STREQ(ReadSupportQQ().GetString(), GetParam().qq);
}

// Only the Fenshu element changes between cases, with ShangciTijianShijian set to 9, so each case
// shows how that one field is read and whether the fields after it are still read.
std::string WithFenshu(const std::string& element)
{
    return Doc("Root",
               "<TijianJieguo><ShouciTijian>0</ShouciTijian><ShangciTijianShijian>9</ShangciTijianShijian>" + element +
                   "<WentiGeshu>5</WentiGeshu><WeiChuliWentiGetshu>2</WeiChuliWentiGetshu></TijianJieguo>" + kQQ);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ReadStore,
    ::testing::Values(
        ReadCase{"whole", true, Doc("Root", kResult + kQQ), {0, 1700000000, 87, 5, 2, 12345}, L"12345"},
        ReadCase{"missing", false, "", kUntouched, L""},
        ReadCase{"empty_file", true, "", kUntouched, L""},
        ReadCase{"malformed", true, "<Root><TijianJieguo><ShouciTijian>1</Shouci", kUntouched, L""},
        ReadCase{"other_root", true, Doc("Config", kResult + kQQ), {0, 1700000000, 87, 5, 2, 12345}, L"12345"},
        ReadCase{"no_qq", true, Doc("Root", kResult), {0, 1700000000, 87, 5, 2, -7}, L""},
        ReadCase{"no_fenshu", true, WithFenshu(""), {0, 9, -7, -7, -7, -7}, L"12345"},
        ReadCase{"digits_then_letters", true, WithFenshu("<Fenshu>12abc</Fenshu>"), {0, 9, 12, 5, 2, 12345}, L"12345"},
        ReadCase{"empty_element", true, WithFenshu("<Fenshu></Fenshu>"), {0, 9, 0, 5, 2, 12345}, L"12345"},
        ReadCase{"fifteen_digits", true, WithFenshu("<Fenshu>123456789012345</Fenshu>"), {0, 9, INT_MAX, 5, 2, 12345}, L"12345"},
        ReadCase{"negative_fifteen_digits", true, WithFenshu("<Fenshu>-123456789012345</Fenshu>"), {0, 9, INT_MIN, 5, 2, 12345}, L"12345"},
        ReadCase{"byte_order_mark", true, "\xEF\xBB\xBF" + Doc("Root", kResult + kQQ), {0, 1700000000, 87, 5, 2, 12345}, L"12345"}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(WriteStore, RoundTripInAChineseFolder)
{
    ProgramFolder folder(L"测试\\");
    std::wstring sub = folder.Folder() + L"体检\\";
    CreateDirectoryW(sub.c_str(), nullptr);
    // Points the store one more level down, at a second folder with a non-ASCII name, so the path
    // is handled beyond the first level; the ProgramFolder destructor still clears the setting.
    DuiSystem::SetExePath(CString(sub.c_str()));

    const CheckupResultRecord written = {0, 1718000000, 93, 7, 1, 800058317};
    ASSERT_EQ(WriteCheckupResult(written), 1);
    CheckupResultRecord read = kUntouched;
    EXPECT_EQ(ReadCheckupResult(&read), 1);
    EXPECT_EQ(read, written);
    EXPECT_STREQ(ReadSupportQQ().GetString(), L"800058317");
    // No temp file remains after a successful write.
    EXPECT_FALSE(Exists(sub + L"Config.xml.tmp"));

    // The declaration comes from the processing instruction, before the root; names are exact.
    std::string text = mt_test::ReadFileBytes(sub + L"Config.xml");
    // rfind with a start position of 0 matches only at the start, so the declaration must come
    // first in the file.
    EXPECT_EQ(text.rfind("<?xml version='1.0' encoding='UTF-8'?>", 0), 0u) << text;
    size_t root = text.find("<Root>");
    ASSERT_NE(root, std::string::npos);
    size_t pos = root;
    // Each tag is searched for from where the previous one was found, so the tags must also appear
    // in this order.
    for (const char* tag : {"<TijianJieguo>", "<ShouciTijian>0</ShouciTijian>",
                            "<ShangciTijianShijian>1718000000</ShangciTijianShijian>", "<Fenshu>93</Fenshu>",
                            "<WentiGeshu>7</WentiGeshu>", "<WeiChuliWentiGetshu>1</WeiChuliWentiGetshu>", "<QQ>",
                            "<QQ1>800058317</QQ1>"})
    {
        size_t at = text.find(tag, pos);
        EXPECT_NE(at, std::string::npos) << tag;
        if (at != std::string::npos)
            pos = at;
    }
}

TEST(WriteStore, StaleTempFileIsReplaced)
{
    ProgramFolder folder;
    // A leftover temp file from an interrupted write must not prevent the next write or be left
    // behind.
    WriteBytes(folder.Config() + L".tmp", "<half written");
    ASSERT_EQ(WriteCheckupResult({0, 1, 50, 3, 3, 42}), 1);
    CheckupResultRecord read = kUntouched;
    ReadCheckupResult(&read);
    EXPECT_EQ(read.score, 50);
    EXPECT_FALSE(Exists(folder.Config() + L".tmp"));
}

// A file that cannot be replaced keeps its old content; the write reports 0 and the caller goes on.
TEST(WriteStore, LockedFileKeepsTheOldContent)
{
    ProgramFolder folder;
    const std::string old = Doc("Root", kResult + kQQ);
    WriteBytes(folder.Config(), old);
    {
        // Opening with share mode 0 makes any other open of the file fail until the handle is
        // closed, so the writer cannot replace it.
        HANDLE hLock = CreateFileW(folder.Config().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(hLock, INVALID_HANDLE_VALUE);
        EXPECT_EQ(WriteCheckupResult({0, 2, 10, 9, 9, 0}), 0);
        CloseHandle(hLock);
    }
    // The old content must be byte for byte what was written before, and the temp file must be
    // gone after the failed write.
    EXPECT_EQ(mt_test::ReadFileBytes(folder.Config()), old);
    EXPECT_FALSE(Exists(folder.Config() + L".tmp"));
}

TEST(WriteStore, MissingFolderFailsWithoutEndingTheProcess)
{
    ProgramFolder folder(L"gone\\");
    // The program folder is taken away after being set, so the write finds no folder to write
    // into; it must return 0 rather than end the process.
    RemoveDirectoryW(folder.Folder().c_str());
    EXPECT_EQ(WriteCheckupResult({0, 2, 10, 9, 9, 0}), 0);
    EXPECT_FALSE(Exists(folder.Config()));
}

TEST(ReadStore, ReadOnlyFileIsRead)
{
    ProgramFolder folder;
    WriteBytes(folder.Config(), Doc("Root", kResult + kQQ));
    // A read-only file must still be read; the attribute is removed afterwards so the file does
    // not stay read-only inside the temp folder.
    ASSERT_TRUE(SetFileAttributesW(folder.Config().c_str(), FILE_ATTRIBUTE_READONLY));
    CheckupResultRecord read = kUntouched;
    ReadCheckupResult(&read);
    EXPECT_EQ(read.score, 87);
    EXPECT_STREQ(ReadSupportQQ().GetString(), L"12345");
    SetFileAttributesW(folder.Config().c_str(), FILE_ATTRIBUTE_NORMAL);
}

FILETIME WriteTime(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

void SetWriteTime(const std::wstring& path, FILETIME ft)
{
    // Only FILE_WRITE_ATTRIBUTES is requested, which is enough for SetFileTime and leaves the
    // content untouched.
    HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
    CloseHandle(h);
}

// Every page reads the store while the main window starts: one parse serves them all, and an edit
// from outside that keeps the file's size is still seen through its write time.
TEST(ReadStore, ParsedAgainOnlyWhenTheFileChanges)
{
    ProgramFolder folder;
    WriteBytes(folder.Config(), WithFenshu("<Fenshu>87</Fenshu>"));
    CheckupResultRecord read = kUntouched;
    ReadCheckupResult(&read);
    // The count after the first read is the baseline; the three rounds of further reads must leave
    // it unchanged.
    const unsigned parses = CResultStoreCache::Process().ParseCount();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(ReadSupportQQ().GetString(), L"12345");
        ReadCheckupResult(&read);
    }
    EXPECT_EQ(CResultStoreCache::Process().ParseCount(), parses);
    EXPECT_EQ(read.score, 87);

    FILETIME ft = WriteTime(folder.Config());
    // "88" is as long as "87", so the new file has the same size and only the write time can show
    // the change.
    WriteBytes(folder.Config(), WithFenshu("<Fenshu>88</Fenshu>"));
    // Adding 1 to the high word moves the time later by 2^32 ticks of 100 ns, about 429 seconds,
    // so the time differs even if the rewrite fell within the same clock tick.
    ft.dwHighDateTime += 1;
    SetWriteTime(folder.Config(), ft);
    ReadCheckupResult(&read);
    EXPECT_EQ(read.score, 88);
}

// The program's own write is read back even when the new file's size and write time match the old.
TEST(ReadStore, OwnWriteIsReadBackWhateverItsStamp)
{
    ProgramFolder folder;
    ASSERT_EQ(WriteCheckupResult({0, 1, 50, 3, 3, 42}), 1);
    const FILETIME ft = WriteTime(folder.Config());
    CheckupResultRecord read = kUntouched;
    ReadCheckupResult(&read);
    ASSERT_EQ(read.score, 50);

    // The score 60 is as long as 50, so the file keeps its size; putting back the first write's
    // time leaves nothing in the file's size or time to show the change, and the score must still
    // read 60.
    ASSERT_EQ(WriteCheckupResult({0, 1, 60, 3, 3, 42}), 1);
    SetWriteTime(folder.Config(), ft);
    ReadCheckupResult(&read);
    EXPECT_EQ(read.score, 60);
}

}  // namespace
