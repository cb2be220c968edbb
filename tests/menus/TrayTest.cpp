// The tray icon through the shell seam (every call seen and answered by the test) and against the
// real notification area of Wine's desktop process.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "IconFile.h"
#include "MenusFixture.h"

using namespace mt_menus;

namespace {

// One call that reached the shell seam: the message and a byte copy of the data it was handed, so
// a test can read what was sent after the framework has moved on.
struct ShellCall
{
    DWORD message;
    NOTIFYICONDATAW data;
};

// Shared by every seam test. SetUp empties it, so any count or `back()` reflects the current test
// only.
std::vector<ShellCall> g_calls;
// What each recorded call answers. SetUp resets it to TRUE; a test sets FALSE to make the shell
// refuse every call.
BOOL g_answer = TRUE;

// Installed in place of the shell by SetUp. It never forwards to the real notification area; it
// only records the call and returns `g_answer`.
BOOL WINAPI RecordShell(DWORD dwMessage, PNOTIFYICONDATAW pData)
{
    ShellCall call{dwMessage, {}};
    std::memcpy(&call.data, pData, sizeof(call.data));
    g_calls.push_back(call);
    return g_answer;
}

// Counts recorded calls of one message. For example, a refused add yields four NIM_ADD entries.
int CountCalls(DWORD message)
{
    int n = 0;
    for (const ShellCall& call : g_calls)
        n += call.message == message ? 1 : 0;
    return n;
}

bool WriteIconFile(const std::wstring& path)
{
    return mt_windows::WriteFileBytes(path, mt_test::IconFileBytes());
}

class TraySeamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_calls.clear();
        g_answer = TRUE;
        previous = DuiSystemUiServices::SetShellNotifyIcon(&RecordShell);
    }
    void TearDown() override { DuiSystemUiServices::SetShellNotifyIcon(previous); }

    // With `createOwner` false no dialog exists, which the tray calls need. APP_NAME is the text
    // the tip starts from.
    static OwnerOptions Options(bool withDialog)
    {
        OwnerOptions options;
        options.createOwner = withDialog;
        options.strings[L"APP_NAME"] = L"维护助手";
        return options;
    }
    // Writes a fresh copy on each call. The check is EXPECT, so a failed write still returns the
    // path and the test goes on.
    std::wstring Icon(OwnerDialogTest& env)
    {
        std::wstring path = env.Fw().File(L"tray.ico");
        EXPECT_TRUE(WriteIconFile(path));
        return path;
    }

    DuiSystemUiServices::ShellNotifyIconFn previous = nullptr;
};

TEST_F(TraySeamTest, NoDialogNoCall)
{
    OwnerDialogTest env(Options(false));
    EXPECT_FALSE(env.Fw().Sys()->AddTrayIcon(0, Icon(env).c_str(), L"", L""));
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(env.Fw().Sys()->SetTrayTip(L"x"));
    EXPECT_FALSE(env.Fw().Sys()->SetTrayIcon(Icon(env).c_str()));
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(TraySeamTest, AddFillsTheFirstLayoutAndTeardownDeletesOnce)
{
    {
        // The inner scope ends `env` before the counts below, so the framework's own teardown runs
        // first; it must send exactly one NIM_DELETE.
        OwnerDialogTest env(Options(true));
        ASSERT_NE(env.Owner(), nullptr);
        DuiSystem* sys = env.Fw().Sys();
        ASSERT_TRUE(sys->AddTrayIcon(1, Icon(env).c_str(), L"", L"menu_custom"));
        ASSERT_EQ(g_calls.size(), 1u);
        const NOTIFYICONDATAW& nid = g_calls[0].data;
        EXPECT_EQ(g_calls[0].message, static_cast<DWORD>(NIM_ADD));
        EXPECT_EQ(nid.cbSize, static_cast<DWORD>(NOTIFYICONDATAW_V1_SIZE));
        EXPECT_EQ(nid.hWnd, env.OwnerWnd());
        EXPECT_EQ(nid.uID, 1u);
        // The callback message and flags are fixed by the add. The tip is the APP_NAME string when
        // the given tip is empty.
        EXPECT_EQ(nid.uCallbackMessage, 1028u);
        EXPECT_EQ(nid.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
        EXPECT_NE(nid.hIcon, nullptr);
        EXPECT_STREQ(nid.szTip, L"维护助手");

        // A second icon is refused and changes nothing.
        EXPECT_FALSE(sys->AddTrayIcon(0, Icon(env).c_str(), L"other", L""));
        EXPECT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(sys->GetTrayIconData().hIcon, nid.hIcon);
    }
    // The framework's teardown removed it: one delete, then nothing left.
    EXPECT_EQ(CountCalls(NIM_DELETE), 1);
    EXPECT_EQ(CountCalls(NIM_ADD), 1);
}

TEST_F(TraySeamTest, TipsAreCutAndNulTerminated)
{
    OwnerDialogTest env(Options(true));
    DuiSystem* sys = env.Fw().Sys();
    std::wstring longTip(100, L'字');
    ASSERT_TRUE(sys->AddTrayIcon(0, Icon(env).c_str(), longTip.c_str(), L""));
    // The 100-character tip is cut to 63 characters, and the 64th slot holds the terminator.
    EXPECT_EQ(std::wstring(g_calls.back().data.szTip), longTip.substr(0, 63));
    EXPECT_EQ(g_calls.back().data.szTip[63], L'\0');

    struct TipCase
    {
        const wchar_t* text;
        std::wstring tip;
    };
    // An empty text leaves only the app name. Otherwise the tip is the app name, a newline, then
    // the text. Each change is a NIM_MODIFY carrying message and tip flags.
    for (const TipCase& c : {TipCase{L"", L"维护助手"}, TipCase{L"扫描中", L"维护助手\n扫描中"}})
    {
        ASSERT_TRUE(sys->SetTrayTip(c.text));
        EXPECT_EQ(g_calls.back().message, static_cast<DWORD>(NIM_MODIFY));
        EXPECT_EQ(g_calls.back().data.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_TIP));
        EXPECT_EQ(std::wstring(g_calls.back().data.szTip), c.tip);
    }
}

TEST_F(TraySeamTest, RetriesWhileTheShellRefuses)
{
    OwnerDialogTest env(Options(true));
    DuiSystem* sys = env.Fw().Sys();
    std::wstring icon = Icon(env);
    // With every call refused, the add tries four times, spread over at least 300 ms. The icon
    // change then tries eleven NIM_MODIFY calls, each carrying only NIF_ICON.
    g_answer = FALSE;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(sys->AddTrayIcon(0, icon.c_str(), L"", L""));
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(CountCalls(NIM_ADD), 4);
    EXPECT_GE(elapsed.count(), 300);

    g_calls.clear();
    EXPECT_FALSE(sys->SetTrayIcon(icon.c_str()));
    EXPECT_EQ(CountCalls(NIM_MODIFY), 11);
    EXPECT_EQ(g_calls.back().data.uFlags, static_cast<UINT>(NIF_ICON));
}

TEST_F(TraySeamTest, AnIconThatDoesNotLoadAddsNothingAndKeepsTheOldOne)
{
    OwnerDialogTest env(Options(true));
    DuiSystem* sys = env.Fw().Sys();
    // None of these names loads an icon, so no call reaches the shell and no icon is recorded.
    for (const wchar_t* bad : {L"missing.ico", L"4242", L""})
    {
        EXPECT_FALSE(sys->AddTrayIcon(0, bad, L"", L"")) << bad;
        EXPECT_FALSE(sys->HasTrayIcon());
    }
    EXPECT_TRUE(g_calls.empty());

    ASSERT_TRUE(sys->AddTrayIcon(0, Icon(env).c_str(), L"", L""));
    HICON hIcon = sys->GetTrayIconData().hIcon;
    // A failed load sends no modify and keeps the icon handle from the successful add.
    EXPECT_FALSE(sys->SetTrayIcon(L"missing.ico"));
    EXPECT_EQ(sys->GetTrayIconData().hIcon, hIcon);
    EXPECT_EQ(CountCalls(NIM_MODIFY), 0);

    // Removing sends one delete and clears the stored data, which leaves `cbSize` 0 and `hWnd`
    // null.
    sys->RemoveTrayIcon();
    EXPECT_EQ(CountCalls(NIM_DELETE), 1);
    EXPECT_FALSE(sys->HasTrayIcon());
    EXPECT_EQ(sys->GetTrayIconData().cbSize, 0u);
    EXPECT_EQ(sys->GetTrayIconData().hWnd, nullptr);
}

TEST_F(TraySeamTest, SkinIconIsTheDefault)
{
    OwnerOptions options = Options(true);
    OwnerDialogTest env(options);
    Icon(env);
    // The index maps IDB_TRAY_ICON to the `tray.ico` written by `Icon(env)` just above. An add
    // with no icon path then takes that skin image.
    std::wstring index = env.Fw().File(L"tray_index.xml");
    ASSERT_TRUE(mt_windows::WriteFileBytes(
        index, "<?xml version=\"1.0\"?><root><res type=\"img\" name=\"IDB_TRAY_ICON\" file=\"tray.ico\"/></root>"));
    env.Fw().Sys()->LoadResourceXml(index.c_str(), CString());
    EXPECT_TRUE(env.Fw().Sys()->AddTrayIcon(0, L"", L"", L""));
    EXPECT_NE(env.Fw().Sys()->GetTrayIconData().hIcon, nullptr);
}

// The real shell: Wine's desktop process holds the notification area.
TEST(TrayWineTest, IconAddedToTheRealNotificationArea)
{
    // The real shell is reached only through the desktop process's tray window. Without it the
    // rest would fail for reasons unrelated to the framework.
    ASSERT_NE(FindWindowW(L"Shell_TrayWnd", nullptr), nullptr)
        << "no Shell_TrayWnd: the desktop process (explorer) is not running";
    OwnerOptions options;
    options.strings[L"APP_NAME"] = L"维护助手";
    OwnerDialogTest env(options);
    ASSERT_NE(env.Owner(), nullptr);
    std::wstring icon = env.Fw().File(L"tray.ico");
    ASSERT_TRUE(WriteIconFile(icon));
    DuiSystem* sys = env.Fw().Sys();
    ASSERT_TRUE(sys->AddTrayIcon(0, icon.c_str(), L"", L""));

    // The probe addresses the icon directly as uID 1 of the owner window. A modify succeeds only
    // while that icon exists, so the second modify failing shows the removal reached the shell.
    NOTIFYICONDATAW probe = {};
    probe.cbSize = NOTIFYICONDATAW_V1_SIZE;
    probe.hWnd = env.OwnerWnd();
    probe.uID = 1;
    probe.uFlags = NIF_TIP;
    wcscpy(probe.szTip, L"探测");
    EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &probe));
    sys->RemoveTrayIcon();
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &probe));
}

}  // namespace
