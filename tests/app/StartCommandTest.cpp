// The start command's page number, the launcher's verb and the argument text of a command line.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app/DuiHandlerMain.h"
#include "app/MorvelTavrin.h"
#include "shell/SharedHandlerRoutines.h"
#include "interfaces/InterprocessMessage.h"
#include "platform/WinApp.h"

namespace {

// A command text and the page number ParseStartCommand is expected to return for it.
struct CommandCase
{
    const wchar_t* text;
    int page;
};

class StartCommand : public ::testing::TestWithParam<CommandCase>
{
};

TEST_P(StartCommand, FirstWordIsThePage)
{
    EXPECT_EQ(CDuiHandlerMain::ParseStartCommand(GetParam().text), GetParam().page) << std::wstring(GetParam().text).size();
}

// A leading run of digits, with an optional minus sign, gives the page, and reading stops at the
// first other character, so "7abc" gives 7. Text that starts any other way, even with a space,
// gives 0. 4294967301 is 2^32 + 5, above INT_MAX, so it is expected to clamp to INT_MAX.
INSTANTIATE_TEST_SUITE_P(Table, StartCommand,
                         ::testing::Values(CommandCase{L"", 0}, CommandCase{L"showui", 0}, CommandCase{L"6", 6},
                                           CommandCase{L"3 x", 3}, CommandCase{L" 5", 0}, CommandCase{L"5\tshow", 5},
                                           CommandCase{L"-1", -1}, CommandCase{L"12", 12}, CommandCase{L"7abc", 7},
                                           CommandCase{L"x7", 0},
                                           // Beyond 32 bits it saturates instead of wrapping to 5.
                                           CommandCase{L"4294967301", INT_MAX},
                                           CommandCase{L"-4294967301", INT_MIN}));

// Of the values checked, 5 gets no verb and 6 and 10 get "runas".
TEST(LaunchVerb, ElevatesFromVistaOn)
{
    EXPECT_EQ(CMorvelTavrinApp::LaunchVerb(5), nullptr);
    EXPECT_STREQ(CMorvelTavrinApp::LaunchVerb(6), L"runas");
    EXPECT_STREQ(CMorvelTavrinApp::LaunchVerb(10), L"runas");
}

// A full command line and the text ArgumentsOf is expected to leave after the program name.
struct ArgumentsCase
{
    const wchar_t* commandLine;
    const wchar_t* arguments;
};

class CommandLineArguments : public ::testing::TestWithParam<ArgumentsCase>
{
};

TEST_P(CommandLineArguments, AfterTheProgramName)
{
    EXPECT_STREQ(CWinApp::ArgumentsOf(GetParam().commandLine).GetString(), GetParam().arguments);
}

// An unquoted name ends at a space or tab, while quotes hold a name with a space in it. Whitespace
// after the name is skipped, but spacing inside the arguments ("6 x") stays.
INSTANTIATE_TEST_SUITE_P(Table, CommandLineArguments,
                         ::testing::Values(ArgumentsCase{L"MorvelTavrin.exe", L""},
                                           ArgumentsCase{L"MorvelTavrin.exe   ", L""},
                                           ArgumentsCase{L"MorvelTavrin.exe showui", L"showui"},
                                           ArgumentsCase{L"\"C:\\a b\\MorvelTavrin.exe\"  6 x", L"6 x"},
                                           ArgumentsCase{L"\"C:\\a b\\MorvelTavrin.exe\"", L""},
                                           ArgumentsCase{L"C:\\x\\MorvelTavrin.exe\t5", L"5"}));

// The hand-over's text is read inside its field, whatever the sender left in it.
TEST(HandoverText, BoundedByItsField)
{
    static InterprocessMessageRecord record;
    // Filling every character leaves no terminator, so only the field's end can stop the read.
    for (WCHAR& c : record.szInfo)
        c = L'7';
    record.uSpare = 0x00310031;  // characters right after the field, which must not be read
    CString text = HandoverCommandText(reinterpret_cast<LPARAM>(&record));
    // With no terminator found, the text is the whole field.
    EXPECT_EQ(text.GetLength(), 10240);
    EXPECT_EQ(text.Find(L'1'), -1);

    // A terminator in the second slot cuts the text to "6".
    record.szInfo[0] = L'6';
    record.szInfo[1] = L'\0';
    EXPECT_STREQ(HandoverCommandText(reinterpret_cast<LPARAM>(&record)).GetString(), L"6");
    // A null LPARAM gives empty text.
    EXPECT_TRUE(HandoverCommandText(0).IsEmpty());
}

}  // namespace
