// The five launches of the home page and the menu from a program folder with a blank and a
// character outside the ANSI code page: each stand-in records exactly what it was started with;
// each missing one gives its line in the right log, no window, and the speed ball keeps its state.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PagesFixture.h"
#include "Waits.h"
#include "WindowsFixture.h"
#include "face/source/DuiHandlerMenu.h"
#include "face/source/DuiHandlerShouye.h"

using namespace mt_pages;

namespace {

const wchar_t kFolder[] = L"测试 目录ก\\";

class Launches : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The operation-log modules are announced as the program announces them.
        menu.OnInit();
        home.OnInit();
    }
    std::string LastLine(const std::wstring& rel, size_t count)
    {
        std::vector<std::string> lines = WaitForLines(folder.File(rel), count, mt_test::kHangMs);
        return lines.size() >= count ? AfterStamp(lines[count - 1]) : std::string("<missing>");
    }

    ProgramFolder folder{kFolder};
    CDuiHandlerMenu menu;
    CDuiHandlerShouye home;
};

TEST_F(Launches, FolderReallyHoldsTheCharacters)
{
    std::wstring path = DuiSystem::GetExePath().GetString();
    EXPECT_NE(path.find(kFolder), std::wstring::npos);
    EXPECT_NE(GetFileAttributesW(folder.File(L"Pelvox.exe").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Launches, AllFiveArriveExactly)
{
    home.LaunchSoftwareManager(0, L"btnruanjianguanjia", 2, 0, 0);
    EXPECT_EQ(LastLine(L"MVSoftMgr\\MVSoftMgr.log", 1), "MVSoftMgr ");
    menu.OnSettings(0, L"item_shezhi", 2, 0, 0);
    EXPECT_EQ(LastLine(L"MorvelAnquanTavrinShezhi\\MorvelAnquanTavrinShezhi.log", 1), "MorvelAnquanTavrinShezhi ");
    menu.OnSpeedBall(0, L"item_jiasuqiu", 2, 0, 0);
    EXPECT_EQ(LastLine(L"Pelvox.log", 1), "Pelvox -ball 0");
    EXPECT_EQ(menu.GetSpeedBallState(), 0);
    menu.OnSpeedBall(0, L"item_jiasuqiu", 2, 0, 0);
    EXPECT_EQ(LastLine(L"Pelvox.log", 2), "Pelvox -ball 1");
    EXPECT_EQ(menu.GetSpeedBallState(), 1);
    menu.OnUpgrade(0, L"item_gengxin", 2, 0, 0);
    EXPECT_EQ(LastLine(L"Pelvox.log", 3), "Pelvox -upgrade");
}

struct MissingCase
{
    const char* label;
    const wchar_t* program;
    std::function<void(CDuiHandlerMenu&, CDuiHandlerShouye&)> action;
    bool operationLog;    // else the framework log
    const wchar_t* head;  // module, source file and line number
    const wchar_t* text;  // after them
    int ballAfter;
};

std::ostream& operator<<(std::ostream& os, const MissingCase& c) { return os << c.label; }

// A line of the log that holds head, then text.
bool HasLine(const std::string& log, const std::wstring& head, const std::wstring& text)
{
    std::string a = Ansi(head), b = Ansi(text);
    for (size_t at = log.find(a); at != std::string::npos; at = log.find(a, at + 1))
    {
        size_t eol = log.find('\n', at);
        size_t found = log.find(b, at);
        if (found != std::string::npos && (eol == std::string::npos || found < eol))
            return true;
    }
    return false;
}

class MissingProgram : public Launches, public ::testing::WithParamInterface<MissingCase>
{
};

TEST_P(MissingProgram, LogsItsLineAndShowsNothing)
{
    const MissingCase& c = GetParam();
    ASSERT_TRUE(DeleteWhenFree(folder.File(c.program), mt_test::kHangMs));
    int windowsBefore = mt_windows::CountProcessWindows(true);
    c.action(menu, home);
    // The start failed inside the action; a window it would show is shown by what it posted.
    ASSERT_TRUE(mt_windows::PumpPosted());
    EXPECT_EQ(mt_windows::CountProcessWindows(true), windowsBefore);
    EXPECT_EQ(menu.GetSpeedBallState(), c.ballAfter);
    std::string log = ReadBytes(c.operationLog ? folder.OperateLog() : folder.FrameworkLog());
    EXPECT_TRUE(HasLine(log, c.head, c.text)) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MissingProgram,
    ::testing::Values(
        MissingCase{"software_manager", L"MVSoftMgr\\MVSoftMgr.exe",
                    [](CDuiHandlerMenu&, CDuiHandlerShouye& h) { h.LaunchSoftwareManager(0, L"", 2, 0, 0); }, true,
                    L"菜单: [face\\source\\DuiHandlerShouye(269)]", L" 启动软件管家失败", 1},
        MissingCase{"settings", L"MorvelAnquanTavrinShezhi\\MorvelAnquanTavrinShezhi.exe",
                    [](CDuiHandlerMenu& m, CDuiHandlerShouye&) { m.OnSettings(0, L"", 2, 0, 0); }, false, L"",
                    L"Open MorvelAnquanTavrinShezhi.exe failed", 1},
        // The ball stays on when it could not be switched off.
        MissingCase{"ball_off", L"Pelvox.exe",
                    [](CDuiHandlerMenu& m, CDuiHandlerShouye&) { m.OnSpeedBall(0, L"", 2, 0, 0); }, true,
                    L"菜单: [face\\source\\DuiHandlerMenu(164)]", L" 关闭加速球失败", 1},
        MissingCase{"upgrade", L"Pelvox.exe",
                    [](CDuiHandlerMenu& m, CDuiHandlerShouye&) { m.OnUpgrade(0, L"", 2, 0, 0); }, true,
                    L"菜单: [face\\source\\DuiHandlerMenu(199)]", L" 发送更新消息失败", 1}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.label); });

// Switched off, a failed switch back on keeps it off and says so.
TEST_F(Launches, FailedSwitchOnKeepsTheBallOff)
{
    menu.OnSpeedBall(0, L"", 2, 0, 0);
    ASSERT_EQ(LastLine(L"Pelvox.log", 1), "Pelvox -ball 0");
    ASSERT_TRUE(DeleteWhenFree(folder.File(L"Pelvox.exe"), mt_test::kHangMs));
    menu.OnSpeedBall(0, L"", 2, 0, 0);
    EXPECT_EQ(menu.GetSpeedBallState(), 0);
    std::string log = ReadBytes(folder.OperateLog());
    EXPECT_TRUE(HasLine(log, L"菜单: [face\\source\\DuiHandlerMenu(160)]", L" 打开加速球失败")) << log;
}

// The pages' start-up lines carry their fixed line numbers.
TEST_F(Launches, InitLinesCarryTheirLineNumbers)
{
    std::string log = ReadBytes(folder.OperateLog());
    EXPECT_TRUE(HasLine(log, L"菜单: [face\\source\\DuiHandlerMenu(40)]", L" 菜单界面初始化")) << log;
    EXPECT_TRUE(HasLine(log, L"首页: [face\\source\\DuiHandlerShouye(141)]", L" 首页初始化")) << log;
}

}  // namespace
