// The support chat link: exact strings for the numbers "Config.xml" may hold, which base addresses
// are opened, and the configured base.
#include <gtest/gtest.h>

#include <string>

#include "WindowsFixture.h"
#include "face/source/DuiHandlerFankui.h"
#include "face/source/SupportChatLink.h"

namespace {

// One row: the base address, the number as configuration may hold it, and the exact link expected.
struct LinkCase
{
    const wchar_t* base;
    const wchar_t* qq;
    const wchar_t* link;
};

class ChatLink : public ::testing::TestWithParam<LinkCase>
{
};

TEST_P(ChatLink, IsExact)
{
    // From the table: the number is percent-encoded as UTF-8 (space to %20, % to %25, & to %26),
    // while -, ., _ and ~ are kept. A base ending in "/" gives a single slash before "msgrd".
    EXPECT_STREQ(CSupportChatLink::Build(GetParam().base, GetParam().qq).GetString(), GetParam().link);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ChatLink,
    ::testing::Values(
        LinkCase{L"https://wpa.qq.com", L"800058317", L"https://wpa.qq.com/msgrd?v=3&uin=800058317&site=qq&menu=yes"},
        LinkCase{L"https://wpa.qq.com", L"", L"https://wpa.qq.com/msgrd?v=3&uin=&site=qq&menu=yes"},
        LinkCase{L"https://wpa.qq.com", L"1&site=x#y",
                 L"https://wpa.qq.com/msgrd?v=3&uin=1%26site%3Dx%23y&site=qq&menu=yes"},
        LinkCase{L"https://wpa.qq.com", L"12 34", L"https://wpa.qq.com/msgrd?v=3&uin=12%2034&site=qq&menu=yes"},
        LinkCase{L"https://wpa.qq.com", L"客服",
                 L"https://wpa.qq.com/msgrd?v=3&uin=%E5%AE%A2%E6%9C%8D&site=qq&menu=yes"},
        LinkCase{L"https://wpa.qq.com", L"100%", L"https://wpa.qq.com/msgrd?v=3&uin=100%25&site=qq&menu=yes"},
        LinkCase{L"https://wpa.qq.com", L"a-b.c_d~e", L"https://wpa.qq.com/msgrd?v=3&uin=a-b.c_d~e&site=qq&menu=yes"},
        LinkCase{L"http://chat.example/", L"7", L"http://chat.example/msgrd?v=3&uin=7&site=qq&menu=yes"}));

TEST(ChatLink, LongNumberIsEncodedWhole)
{
    std::wstring qq(10000, L'9');
    qq[5000] = L'&';
    CString link = CSupportChatLink::Build(L"https://wpa.qq.com", qq.c_str());
    // 10000 nines with '&' at index 5000 give the first 5000 digits, then %26, then the remaining
    // 4999 digits. Comparing the whole string rules out truncation.
    std::wstring expected = L"https://wpa.qq.com/msgrd?v=3&uin=" + qq.substr(0, 5000) + L"%26" + qq.substr(5001) +
                            L"&site=qq&menu=yes";
    EXPECT_EQ(std::wstring(link.GetString()), expected);
}

struct BaseCase
{
    const wchar_t* base;
    bool web;
};

class ChatBase : public ::testing::TestWithParam<BaseCase>
{
};

TEST_P(ChatBase, OnlyWebAddressesOpen)
{
    EXPECT_EQ(CSupportChatLink::IsWebAddress(GetParam().base) != FALSE, GetParam().web) << GetParam().base;
}

INSTANTIATE_TEST_SUITE_P(Table, ChatBase,
                         ::testing::Values(BaseCase{L"https://wpa.qq.com", true}, BaseCase{L"HTTP://chat.example", true},
                                           BaseCase{L"http://", false}, BaseCase{L"https:///x", false},
                                           BaseCase{L"ftp://x", false}, BaseCase{L"file:///C:/windows/notepad.exe", false},
                                           BaseCase{L"C:\\windows\\notepad.exe", false},
                                           BaseCase{L"javascript:alert(1)", false}, BaseCase{L"", false}));

TEST(ChatBase, ConfigurationOrDefault)
{
    {
        // Default options carry no entry for kConfigName, so ConfiguredBase falls back to
        // kDefaultBase. This framework is destroyed at the end of the block, before the next one
        // is built from its own options.
        mt_windows::Framework fw(mt_windows::Framework::Options{});
        EXPECT_STREQ(CSupportChatLink::ConfiguredBase().GetString(), CSupportChatLink::kDefaultBase);
    }
    mt_windows::Framework::Options options;
    options.config[CSupportChatLink::kConfigName] = L"https://chat.example";
    mt_windows::Framework fw(options);
    EXPECT_STREQ(CSupportChatLink::ConfiguredBase().GetString(), L"https://chat.example");
}

// Anything but a web address would have the shell start a program: it is refused with an error
// line, and the action still counts as handled.
TEST(ChatBase, NonWebAddressIsRefusedWithAnErrorLine)
{
    mt_windows::Framework::Options options;
    // A log file is configured so that the refusal line can be read back from it.
    options.config[L"logfile"] = L"dui.log";
    options.config[L"loglevel"] = L"1";
    options.config[CSupportChatLink::kConfigName] = L"C:\\windows\\notepad.exe";
    mt_windows::Framework fw(options);
    CDuiHandlerFankui page;
    EXPECT_EQ(page.OpenSupportChat(0, L"QQ", 2, 0, 0), 1);
    std::string log = mt_test::ReadFileBytes(fw.File(L"dui.log"));
    size_t at = log.find("support chat address refused");
    ASSERT_NE(at, std::string::npos) << log;
    // rfind finds the newline before the message, so the line starts just after it, or at offset 0
    // if it is the first line. Its first five bytes must be "ERROR".
    size_t lineStart = log.rfind('\n', at);
    EXPECT_EQ(log.compare(lineStart == std::string::npos ? 0 : lineStart + 1, 5, "ERROR"), 0);
}

}  // namespace
