// Repair utilities: domains, escaping, record fields, conversions, version notices, signatures,
// link targets.
#include <gtest/gtest.h>

#include <objbase.h>
#include <algorithm>
#include <thread>

#include "RepairTestSupport.h"
#include "sysrepair/FileTrust.h"
#include "sysrepair/FileTrustChecker.h"
#include "sysrepair/PeVersionResource.h"
#include "sysrepair/RepairText.h"
#include "platform/HandleOwners.h"
#include "sysrepair/ShortcutReader.h"
#include "sysrepair/UrlDomain.h"

namespace {

struct DomainCase
{
    const char* url;
    const char* domain;
};

class DomainTest : public ::testing::TestWithParam<DomainCase>
{};

TEST_P(DomainTest, RegistrableDomain)
{
    EXPECT_EQ(GetDomainFromUrl(GetParam().url), GetParam().domain) << GetParam().url;
}

// The first three rows are the ones the plain suffix cut got wrong ("com.cn", "com", "xyz").
INSTANTIATE_TEST_SUITE_P(Urls, DomainTest, ::testing::Values(DomainCase{"http://www.example.com.cn/index.html", "example.com.cn"}, DomainCase{"http://example.com", "example.com"}, DomainCase{"https://www.example.xyz/a/b", "example.xyz"}, DomainCase{"http://news.sub.example.co.uk/", "example.co.uk"}, DomainCase{"http://www.school.ac.cn/", "school.ac.cn"}, DomainCase{"http://user:secret@WWW.Example.COM:8080/path?q=1#top", "example.com"}, DomainCase{"http://www.example.org?x=http://other.com/", "example.org"}, DomainCase{"http://www.example.net#frag", "example.net"}, DomainCase{"www.example.com/path", "example.com"}, DomainCase{"http://example.com./", "example.com"}, DomainCase{"http://com.cn/", "com.cn"}, DomainCase{"http://192.168.1.10:80/", "192.168.1.10"}, DomainCase{"http://localhost/", "localhost"}, DomainCase{"about:blank", "about:blank"}, DomainCase{"file:///C:/start.htm", ""}, DomainCase{"", ""}));

TEST(DomainTest, DoubleByteHostKeepsTrailBytes)
{
    // U+4E04 is 0x81 0x41 in code page 936: its trail byte reads as 'A'.
    std::string glyph = WideToAnsi(L"\u4E04");
    ASSERT_EQ(glyph, std::string("\x81\x41", 2));
    EXPECT_EQ(GetDomainFromUrl("http://www." + glyph + "ABC.com/"), glyph + "abc.com");
}

TEST(EscapeUrlTest, EscapesAllButLettersAndDigits)
{
    EXPECT_EQ(EscapeUrl(" "), "%20");
    EXPECT_EQ(EscapeUrl("\xE4"), "%E4");
    EXPECT_EQ(EscapeUrl("aZ9-/"), "aZ9%2D%2F");
}

struct FieldCase
{
    std::wstring text;
    std::wstring stored;
    bool whole;
};

class FieldTest : public ::testing::TestWithParam<FieldCase>
{};

TEST_P(FieldTest, CutAtUnitsWithoutSplittingPairs)
{
    wchar_t field[kRepairTextChars];
    std::fill(std::begin(field), std::end(field), L'#');
    EXPECT_EQ(FillField(field, GetParam().text), GetParam().whole);
    EXPECT_EQ(std::wstring(field), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Texts, FieldTest, ::testing::Values(FieldCase{L"", L"", true}, FieldCase{std::wstring(259, L'a'), std::wstring(259, L'a'), true}, FieldCase{std::wstring(300, L'b'), std::wstring(259, L'b'), false},
                                                             // A pair at units 258 and 259 does not fit: neither half is kept.
                                                             FieldCase{std::wstring(258, L'c') + L"\U0001F600", std::wstring(258, L'c'), false}, FieldCase{std::wstring(257, L'd') + L"\U0001F600", std::wstring(257, L'd') + L"\U0001F600", true}));

TEST(ConversionTest, RoundTripsAndReplacements)
{
    const std::string utf8 = "\xE4\xB8\xBB\xE9\xA1\xB5";  // 主页
    EXPECT_EQ(AnsiToWide(Utf8ToAnsi(utf8)), L"主页");
    EXPECT_EQ(AnsiToUtf8(WideToAnsi(L"主页")), utf8);
    EXPECT_EQ(Utf8ToAnsi("\xE0\xB8\x81"), "?");  // U+0E01 has no form in code page 936
    std::string exact;
    EXPECT_FALSE(WideToAnsiExact(L"a\u0E01.lnk", exact));
    EXPECT_TRUE(WideToAnsiExact(L"主页.lnk", exact));
    EXPECT_EQ(exact, WideToAnsi(L"主页.lnk"));
    EXPECT_EQ(WideToAnsiBuffered(std::wstring(700, L'中').c_str()), WideToAnsi(std::wstring(700, L'中')));
    EXPECT_EQ(AnsiToWideBuffered(WideToAnsi(std::wstring(600, L'文')).c_str()), std::wstring(600, L'文'));
}

struct NoticeCase
{
    const wchar_t* file;
    const wchar_t* notice;
    bool isSigned;
};

class NoticeTest : public ::testing::TestWithParam<NoticeCase>
{};

TEST_P(NoticeTest, ChineseBlockOnlyAndEmbeddedSignature)
{
    std::wstring path = ProgramFile(GetParam().file);
    EXPECT_EQ(GetFileLegalNotice(path.c_str()), GetParam().notice);
    EXPECT_EQ(IsFileSigned(path.c_str()), GetParam().isSigned ? TRUE : FALSE);
    // The same through one handle that both readers share, its file pointer left at the end as a
    // reader before them may leave it (a file that does not open is read by path).
    CKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER none = {};
    EXPECT_EQ(!file.IsValid() || SetFilePointerEx(file.Get(), none, nullptr, FILE_END), true);
    EXPECT_EQ(GetFileLegalNotice(path.c_str(), file.Get()), GetParam().notice);
    FileTrustChecker checker;
    EXPECT_EQ(checker.IsSigned(path.c_str(), file.Get()), GetParam().isSigned ? TRUE : FALSE);
}

// "sysrepair_signed.dll" is the Chinese-notice module signed at build time with a certificate made
// for the tests: no system catalog lists it, so its embedded signature decides.
INSTANTIATE_TEST_SUITE_P(Modules, NoticeTest, ::testing::Values(NoticeCase{L"sysrepair_notice_cn.dll", L"版权所有 (C) 2024 测试软件有限公司", false}, NoticeCase{L"sysrepair_notice_en.dll", L"", false}, NoticeCase{L"sysrepair_no_such_module.dll", L"", false}, NoticeCase{L"sysrepair_signed.dll", L"版权所有 (C) 2024 测试软件有限公司", true}));

// A copy of the signed module with one byte of its DOS stub text changed: the signature stays, but
// the image digest it carries no longer matches, so the file is not signed.
TEST(SignatureTest, ChangedCopyOfASignedModuleIsNotSigned)
{
    TempFolder folder;
    std::wstring copy = folder.File(L"changed.dll");
    ASSERT_TRUE(CopyFileW(ProgramFile(L"sysrepair_signed.dll").c_str(), copy.c_str(), FALSE));
    {
        CKernelHandle file(
            CreateFileW(copy.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(file.IsValid());
        char head[256] = {};
        DWORD count = 0;
        ASSERT_TRUE(ReadFile(file.Get(), head, sizeof(head), &count, nullptr));
        std::string text(head, count);
        std::size_t at = text.find("DOS mode");
        ASSERT_NE(at, std::string::npos);
        LARGE_INTEGER offset = {};
        offset.QuadPart = static_cast<LONGLONG>(at + 5);  // "mode" becomes "made"
        ASSERT_TRUE(SetFilePointerEx(file.Get(), offset, nullptr, FILE_BEGIN));
        ASSERT_TRUE(WriteFile(file.Get(), "a", 1, &count, nullptr));
    }
    EXPECT_TRUE(IsFileSigned(ProgramFile(L"sysrepair_signed.dll").c_str()));
    EXPECT_FALSE(IsFileSigned(copy.c_str()));
}

// A scan tests many modules with one checker: its held contexts must give every file the answer a
// fresh test gives, whatever came before it (a signed file, an unsigned one, a missing one).
TEST(SignatureTest, OneCheckerForManyFilesAnswersAsFreshTests)
{
    const struct
    {
        const wchar_t* file;
        BOOL isSigned;
    } cases[] = {
        {L"sysrepair_signed.dll", TRUE},
        {L"sysrepair_notice_cn.dll", FALSE},
        {L"sysrepair_signed.dll", TRUE},
        {L"sysrepair_no_such_module.dll", FALSE},
        {L"sysrepair_notice_en.dll", FALSE},
        {L"sysrepair_signed.dll", TRUE},
    };
    FileTrustChecker checker;
    for (const auto& c : cases)
    {
        std::wstring path = ProgramFile(c.file);
        EXPECT_EQ(checker.IsSigned(path.c_str()), c.isSigned) << path;
        EXPECT_EQ(IsFileSigned(path.c_str()), c.isSigned) << path;
    }
}

// The version resource the loader finds in a file mapped as data.
std::vector<BYTE> LoaderVersionBlock(const std::wstring& path)
{
    std::vector<BYTE> block;
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return block;
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    const BYTE* bytes = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (bytes)
        block.assign(bytes, bytes + SizeofResource(module, resource));
    FreeLibrary(module);
    return block;
}

// Read from the file, a module's version resource is byte for byte what the loader finds; a file
// that is no image, or one cut short inside its resources, is left to the loader.
TEST(VersionResourceTest, ReadFromTheFileAsTheLoaderFindsIt)
{
    TempFolder folder;
    const std::wstring text = folder.File(L"plain.dll");
    {
        CKernelHandle file(CreateFileW(text.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file.Get(), "MZ not an image", 15, &written, nullptr));
    }
    const std::wstring cut = folder.File(L"cut.dll");
    {
        std::vector<BYTE> whole;
        CKernelHandle source(CreateFileW(ProgramFile(L"sysrepair_notice_cn.dll").c_str(), GENERIC_READ, FILE_SHARE_READ,
                                         nullptr, OPEN_EXISTING, 0, nullptr));
        whole.resize(GetFileSize(source.Get(), nullptr));
        DWORD count = 0;
        ASSERT_TRUE(ReadFile(source.Get(), whole.data(), static_cast<DWORD>(whole.size()), &count, nullptr));
        // Cut just after the block's own name, near its start: the rest of the block is missing.
        const wchar_t key[] = L"VS_VERSION_INFO";
        const BYTE* keyBytes = reinterpret_cast<const BYTE*>(key);
        auto at = std::search(whole.begin(), whole.end(), keyBytes, keyBytes + sizeof(key));
        ASSERT_NE(at, whole.end());
        CKernelHandle file(CreateFileW(cut.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        const DWORD keep = static_cast<DWORD>(at - whole.begin() + sizeof(key));
        ASSERT_TRUE(WriteFile(file.Get(), whole.data(), keep, &count, nullptr));
    }
    const struct
    {
        std::wstring path;
        bool read;
    } cases[] = {
        {ProgramFile(L"sysrepair_notice_cn.dll"), true},
        {ProgramFile(L"sysrepair_notice_en.dll"), true},
        {ProgramFile(L"sysrepair_signed.dll"), true},
        {ProgramFile(L"sysrepair_no_such_module.dll"), false},
        {text, false},
        {cut, false},
    };
    for (const auto& c : cases)
    {
        std::vector<BYTE> block;
        EXPECT_EQ(ReadPeVersionResource(c.path.c_str(), block), c.read) << c.path;
        if (c.read)
        {
            EXPECT_FALSE(block.empty()) << c.path;
            EXPECT_EQ(block, LoaderVersionBlock(c.path)) << c.path;
        }
    }
}

// Whatever COM the thread has, or none: the link is read, and a thread without COM is left
// without it.
TEST(ShortcutTargetTest, ComAlreadyStartedOnTheThreadIsUsable)
{
    TempFolder folder;
    std::wstring link = folder.File(L"target.lnk");
    ASSERT_TRUE(MakeLink(link, folder.Path() + L"target.txt"));
    constexpr DWORD kNoCom = ~0u;
    const DWORD models[] = {COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED, kNoCom};
    for (DWORD model : models)
    {
        BOOL read = FALSE;
        std::wstring target;
        HRESULT after = E_FAIL;
        std::thread([&] {
            if (model != kNoCom)
                CoInitializeEx(nullptr, model);  // ours then answers S_FALSE or RPC_E_CHANGED_MODE
            wchar_t buffer[kRepairTextChars];
            read = GetShortcutTarget(link.c_str(), buffer, kRepairTextChars);
            target = buffer;
            if (model == kNoCom)
                after = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            CoUninitialize();
        }).join();
        EXPECT_TRUE(read) << model;
        EXPECT_EQ(target, folder.Path() + L"target.txt") << model;
        if (model == kNoCom)
            EXPECT_EQ(after, S_OK) << "the reader left COM started on the thread";
    }
}

}  // namespace
