// Action values as a user triggers them: "run:" commands started with exactly the arguments the
// program expects, "link:" files opened through their association, the window-closing actions of
// the control hook and of the action task, the result buttons, "dlg:" and "taskmsg".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Waits.h"
#include "WindowsFixture.h"
#include "framework/DlgBase.h"
#include "framework/DuiActionExecutor.h"
#include "tests/app/ProgramCopy.h"

using namespace mt_windows;

namespace {

// The records argvlog wrote: each one its command line and argv.
struct ArgvRecord
{
    std::wstring commandLine;
    std::vector<std::wstring> args;
};

// Converts UTF-8 bytes to a wide string in two passes: the first MultiByteToWideChar call only
// measures the length and the second fills the buffer. A length of zero or less, from empty input
// or a failed conversion, gives an empty string.
std::wstring FromUtf8(const std::string& s)
{
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
    return w;
}

// Splits the log at '\n' and starts a record at each "BEGIN" line. Later "CMD " and "ARG " lines
// go to the newest record, while "END" lines and lines before the first BEGIN are dropped. For
// example, "BEGIN\nCMD p x\nARG p\nARG x\nEND\n" gives one record with commandLine "p x" and args
// {"p", "x"}.
std::vector<ArgvRecord> ReadArgvLog(const std::wstring& path)
{
    std::wstring text = FromUtf8(mt_test::ReadFileBytes(path));
    std::vector<ArgvRecord> records;
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t end = text.find(L'\n', pos);
        // The rest has no newline yet, so it is an unfinished line and is not parsed.
        if (end == std::wstring::npos)
            break;
        std::wstring line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line == L"BEGIN")
            records.emplace_back();
        else if (line.compare(0, 4, L"CMD ") == 0 && !records.empty())
            records.back().commandLine = line.substr(4);
        else if (line.compare(0, 4, L"ARG ") == 0 && !records.empty())
            records.back().args.push_back(line.substr(4));
    }
    return records;
}

// Cuts the running executable's path after its last backslash, keeping the backslash, to find the
// argvlog.exe built next to the test.
std::wstring ThisFolder()
{
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.rfind(L'\\') + 1);
}

// A file association of ".zvtest" to argvlog "%1" (in the test prefix's classes, which the shell
// reads here), removed again when the test ends.
class ZvTestAssociation
{
public:
    // The extension's default value names the class, and the class's open command quotes both the
    // program path and "%1". A path with blanks or '&' therefore reaches the program as one
    // argument.
    explicit ZvTestAssociation(const std::wstring& argvlog)
    {
        SetDefault(L".zvtest", L"MtZvTestFile");
        SetDefault(L"MtZvTestFile\\shell\\open\\command", L"\"" + argvlog + L"\" \"%1\"");
    }
    ~ZvTestAssociation()
    {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L".zvtest");
        RegDeleteTreeW(HKEY_CLASSES_ROOT, L"MtZvTestFile");
        RegDeleteKeyW(HKEY_CLASSES_ROOT, L".zvtest");
        RegDeleteKeyW(HKEY_CLASSES_ROOT, L"MtZvTestFile");
    }

private:
    // Creates the key if needed and sets its unnamed value; the size includes the terminating
    // null. If the key cannot be created nothing is written, and the association stays missing.
    static void SetDefault(const wchar_t* key, const std::wstring& value)
    {
        HKEY hKey = nullptr;
        if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hKey, nullptr) == 0)
        {
            RegSetValueExW(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(hKey);
        }
    }
};

// What the elevated start would have asked the shell for; the program is then started normally so
// that its arguments can be checked.
std::wstring g_elevatedVerb, g_elevatedFile, g_elevatedParams;
// Stores the verb, file and parameters it was handed, with null becoming an empty string. It then
// clears the verb so ShellExecuteExW starts the program without elevation, and copies the
// resulting process handle back into the caller's structure.
BOOL WINAPI RecordElevated(SHELLEXECUTEINFOW* pInfo)
{
    g_elevatedVerb = pInfo->lpVerb ? pInfo->lpVerb : L"";
    g_elevatedFile = pInfo->lpFile ? pInfo->lpFile : L"";
    g_elevatedParams = pInfo->lpParameters ? pInfo->lpParameters : L"";
    // Copying the whole structure keeps every other field as the caller set it; only the verb
    // changes.
    SHELLEXECUTEINFOW plain = *pInfo;
    plain.lpVerb = nullptr;
    BOOL ok = ShellExecuteExW(&plain);
    pInfo->hProcess = plain.hProcess;
    return ok;
}

// An empty dialog that the close-window and dlg actions of the other dialog name as their target.
const wchar_t kTarget[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="120" height="80"><base/><body/></dlg>)";
// Each control exercises one action: close-window:dlg_target, the cancel result button found by
// its name, dlg:dlg_target, taskmsg, and a run command whose parameters "from click" split into
// two arguments.
const wchar_t kButtons[] = LR"(<?xml version="1.0" encoding="utf-8"?>
<dlg width="300" height="200" topmost="1"><base/><body>
<testctl name="close.target" pos="10,10,60,40" action="close-window:dlg_target"/>
<testctl name="button.cancel" pos="70,10,120,40"/>
<testctl name="open.child" pos="130,10,180,40" action="dlg:dlg_target"/>
<testctl name="later" pos="190,10,240,40" taskmsg="1"/>
<testctl name="run.it" pos="10,50,60,80" action="run:{platpath}argvlog.exe|from click"/>
</body></dlg>)";

// The "mytool" string holds a whole run command, so RunCommandAction can resolve a bare name into
// it. The "a b\" subfolder gives the program folder a blank, so every start has to quote its path.
Framework::Options Options()
{
    Framework::Options options;
    options.dialogs[L"dlg_target"] = kTarget;
    options.dialogs[L"dlg_buttons"] = kButtons;
    options.strings[L"mytool"] = L"{platpath}argvlog.exe|From String";
    // The program folder has a blank in its name.
    options.subfolder = L"a b\\";
    return options;
}

class ActionTest : public ::testing::Test
{
protected:
    // Copies argvlog into the program folder that {platpath} refers to and points MT_ARGVLOG at a
    // log there. It also clears any delay left by an earlier test.
    void SetUp() override
    {
        // argvlog lies in the program folder.
        folder = fw.Folder();
        // Without the blank, the quoting the run and link tests check would go untested.
        ASSERT_NE(folder.find(L"a b\\"), std::wstring::npos);
        ASSERT_TRUE(CopyFileW((ThisFolder() + L"argvlog.exe").c_str(), (folder + L"argvlog.exe").c_str(), FALSE));
        logPath = fw.Folder() + L"argv.log";
        SetEnvironmentVariableW(L"MT_ARGVLOG", logPath.c_str());
        SetEnvironmentVariableW(L"MT_ARGVLOG_DELAY", nullptr);
    }
    // Removes the recording launcher and both variables, so later tests start argvlog with no
    // delay and no recording.
    void TearDown() override
    {
        SetEnvironmentVariableW(L"MT_ARGVLOG", nullptr);
        SetEnvironmentVariableW(L"MT_ARGVLOG_DELAY", nullptr);
        SetElevatedLauncher(nullptr);
    }
    // Rereads the whole log on each pump until at least count records exist or the time runs out.
    // It returns the last read either way, so callers check the size themselves.
    std::vector<ArgvRecord> WaitForRecords(size_t count, DWORD timeoutMs = 60000)
    {
        std::vector<ArgvRecord> records;
        PumpUntil([&] {
            records = ReadArgvLog(logPath);
            return records.size() >= count;
        },
                  timeoutMs);
        return records;
    }
    // Every start has its process once the action returns: when none of them runs any more, each
    // has written its record, so nothing more can come.
    bool WaitNoneRunning() const
    {
        return mt_test::WaitUntil([&] { return mt_app::ProcessesOf(folder + L"argvlog.exe").empty(); });
    }
    // Presses and releases the middle of a control of the dialog.
    void Click(CDlgBase* dlg, const wchar_t* name)
    {
        // The cursor is moved over the control as well as sent the messages. The press and release
        // go through SendMessageW, so their handlers, including any modal loop they open, have
        // finished by the time Click returns.
        CControlBase* control = dlg->FindControl(name);
        ASSERT_NE(control, nullptr);
        CRect rc = control->GetRect();
        POINT pt = {rc.CenterPoint().x, rc.CenterPoint().y};
        POINT screen = pt;
        // The control rectangle is in client coordinates, but SetCursorPos needs screen
        // coordinates.
        ClientToScreen(dlg->GetSafeHwnd(), &screen);
        SetCursorPos(screen.x, screen.y);
        HWND hWnd = dlg->GetSafeHwnd();
        SendMessageW(hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
        SendMessageW(hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
        SendMessageW(hWnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    }

    Framework fw{Options()};
    std::wstring folder;
    std::wstring logPath;
};

struct RunCase
{
    // The action text exactly as it is passed to RunCommandAction.
    const wchar_t* command;
    std::vector<std::wstring> args;  // after argv[0]
};

class RunCommandTest : public ActionTest, public ::testing::WithParamInterface<RunCase>
{
};

TEST_P(RunCommandTest, ProgramGetsItsOwnNameFirstAndTheParametersAfterIt)
{
    // The error says why a start failed (it failed once on a loaded machine and did not again).
    ASSERT_TRUE(RunCommandAction(GetParam().command)) << "error " << GetLastError();
    std::vector<ArgvRecord> records = WaitForRecords(1);
    // A second start would have written its record by the time no start runs.
    ASSERT_TRUE(WaitNoneRunning());
    // This reread comes after no start runs any more, so a duplicate start would show up as a
    // second record.
    records = ReadArgvLog(logPath);
    ASSERT_EQ(records.size(), 1u);
    const ArgvRecord& r = records[0];
    ASSERT_FALSE(r.args.empty());
    // Case-insensitive equality with the full program path also shows that the "..\a b\" case was
    // resolved to the same file.
    EXPECT_EQ(_wcsicmp(r.args[0].c_str(), (folder + L"argvlog.exe").c_str()), 0) << r.commandLine;
    EXPECT_EQ(std::vector<std::wstring>(r.args.begin() + 1, r.args.end()), GetParam().args) << r.commandLine;
}

// "x y" splits at the blank into two arguments. The mixed-case case expects lowercase arguments.
// "a&b" must arrive as one argument with its '&'. No '|' means no arguments after argv[0]. The
// ".." path must come out as the program's own path. "mytool" resolves through options.strings.
INSTANTIATE_TEST_SUITE_P(
    Commands, RunCommandTest,
    ::testing::Values(RunCase{L"{platpath}argvlog.exe|x y", {L"x", L"y"}},
                      RunCase{L"{PlatPath}ArgvLog.EXE|MiXed Case", {L"mixed", L"case"}},
                      RunCase{L"{platpath}argvlog.exe|a&b", {L"a&b"}},
                      RunCase{L"{platpath}argvlog.exe", {}},
                      RunCase{L"{platpath}..\\a b\\argvlog.exe|canonical", {L"canonical"}},
                      RunCase{L"mytool", {L"From", L"String"}}));

TEST_F(ActionTest, TrailingAmpersandWaitsForTheProgram)
{
    // argvlog writes its record only after 400 ms, so a start that is not waited for would leave
    // the log empty at the check below.
    SetEnvironmentVariableW(L"MT_ARGVLOG_DELAY", L"400");
    ASSERT_TRUE(RunCommandAction(L"{platpath}argvlog.exe|waited&"));
    // Written before the call returned.
    std::vector<ArgvRecord> records = ReadArgvLog(logPath);
    ASSERT_EQ(records.size(), 1u);
    // The trailing '&' is not passed on as part of the last argument.
    EXPECT_EQ(records[0].args.back(), L"waited");
}

TEST_F(ActionTest, AdminPrefixStartsElevatedWithThePathAndTheParameters)
{
    // The recording launcher captures what the elevated start asks for and then starts argvlog
    // plainly, so its argv can be checked as well.
    SetElevatedLauncher(&RecordElevated);
    ASSERT_TRUE(RunCommandAction(L"admin@{platpath}argvlog.exe|Up"));
    EXPECT_EQ(g_elevatedVerb, L"runas");
    EXPECT_EQ(_wcsicmp(g_elevatedFile.c_str(), (folder + L"argvlog.exe").c_str()), 0);
    // The parameters arrive lowercased here too, as in the mixed-case run case.
    EXPECT_EQ(g_elevatedParams, L"up");
    std::vector<ArgvRecord> records = WaitForRecords(1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].args.back(), L"up");
}

TEST_F(ActionTest, NothingToStartStartsNothing)
{
    // An unknown name and an empty command both fail.
    EXPECT_FALSE(RunCommandAction(L"nosuchstring"));
    EXPECT_FALSE(RunCommandAction(L""));
    ASSERT_TRUE(WaitNoneRunning());
    EXPECT_TRUE(ReadArgvLog(logPath).empty());
}

TEST_F(ActionTest, LinkOpensFileThroughItsAssociationAsOneArgument)
{
    // The file name holds a blank and an '&', so only the quoted "%1" keeps it one argument.
    ZvTestAssociation association(folder + L"argvlog.exe");
    std::wstring dir = fw.Folder() + L"t\\";
    CreateDirectoryW(dir.c_str(), nullptr);
    std::wstring file = dir + L"a b&c.zvtest";
    ASSERT_TRUE(WriteFileBytes(file, "zv"));
    CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(L"dlg_target", nullptr, CString(), FALSE);
    ASSERT_NE(dlg, nullptr);
    auto* handler = new RecordingHandler;
    ASSERT_TRUE(fw.Sys()->RegisterHandler(dlg, handler));
    fw.Sys()->QueueActionTask(1, 2, 0, 0, L"link", CString(L"link:") + CString(file.c_str()), dlg);
    // An empty link has no file to open and must start nothing.
    fw.Sys()->QueueActionTask(2, 2, 0, 0, L"empty", L"link:", dlg);
    // Tasks run in the order queued: once this one reaches the handler, the empty link has been run.
    fw.Sys()->QueueActionTask(3, 2, 0, 0, L"after", CString(), dlg);
    ASSERT_TRUE(PumpUntil([&] { return !handler->calls.empty(); }, mt_test::kHangMs));
    EXPECT_EQ(handler->calls[0].name, L"after");
    // And the empty link must have started nothing.
    ASSERT_TRUE(WaitNoneRunning());
    std::vector<ArgvRecord> records = ReadArgvLog(logPath);
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].args.size(), 2u) << records[0].commandLine;
    EXPECT_EQ(_wcsicmp(records[0].args[1].c_str(), file.c_str()), 0) << records[0].commandLine;
    fw.Sys()->DestroyDialog(dlg);
}

TEST_F(ActionTest, RunActionOfAControlStartsTheProgramOnClick)
{
    CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(L"dlg_buttons", nullptr, CString(), FALSE);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(PumpUntilSettled(dlg));
    Click(dlg, L"run.it");
    std::vector<ArgvRecord> records = WaitForRecords(1);
    ASSERT_EQ(records.size(), 1u);
    // The program path followed by "from" and "click".
    EXPECT_EQ(records[0].args.size(), 3u);
    fw.Sys()->DestroyDialog(dlg);
}

TEST_F(ActionTest, CloseWindowOfTheHookPostsQuitToTheNamedDialog)
{
    CDlgBase* target = fw.Sys()->CreateDialogFromXml(L"dlg_target", nullptr, CString(), FALSE);
    CDlgBase* buttons = fw.Sys()->CreateDialogFromXml(L"dlg_buttons", nullptr, CString(), FALSE);
    ASSERT_TRUE(target && buttons);
    ASSERT_TRUE(PumpUntilSettled(buttons));
    Click(buttons, L"close.target");
    MSG msg;
    // The quit message is removed here so it cannot end a later message loop of the test; exit
    // code 0 is expected.
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
    fw.Sys()->DestroyDialog(buttons);
    fw.Sys()->DestroyDialog(target);
}

TEST_F(ActionTest, CloseWindowOfTheTaskCancelsTheNamedDialog)
{
    CDlgBase* first = fw.Sys()->CreateDialogFromXml(L"dlg_buttons", nullptr, CString(), FALSE);
    CDlgBase* target = fw.Sys()->CreateDialogFromXml(L"dlg_target");
    ASSERT_TRUE(first && target);
    // The close is queued only once the target is shown, which means the target's modal loop is
    // already running and the close has to end it.
    RunWhen([&] { return Shown(target); }, [&] { fw.Sys()->QueueActionTask(1, 2, 0, 0, L"x", L"close-window:dlg_target", first); });
    // A close-window run as a task ends the running modal loop with IDCANCEL.
    EXPECT_EQ(target->DoModal(), IDCANCEL);
    fw.Sys()->DestroyDialog(target);
    fw.Sys()->DestroyDialog(first);
}

TEST_F(ActionTest, CancelButtonEndsItsDialogWithCancel)
{
    CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(L"dlg_buttons");
    ASSERT_NE(dlg, nullptr);
    // This control has no action attribute; its name alone makes it end the dialog with IDCANCEL.
    RunWhen([&] { return Shown(dlg); }, [&] { Click(dlg, L"button.cancel"); });
    EXPECT_EQ(dlg->DoModal(), IDCANCEL);
    fw.Sys()->DestroyDialog(dlg);
}

TEST_F(ActionTest, DlgActionShowsTheDialogModallyOnClick)
{
    CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(L"dlg_buttons", nullptr, CString(), FALSE);
    ASSERT_NE(dlg, nullptr);
    ASSERT_TRUE(PumpUntilSettled(dlg));
    bool sawChild = false;
    HWND childOwner = nullptr;
    // This callback runs while the child's modal loop is active inside Click. It records the
    // child's visibility and owner and then posts the message that lets the modal loop end.
    RunWhen([&] { return Shown(fw.Sys()->FindDialog(L"dlg_target")); }, [&] {
        CDlgBase* child = fw.Sys()->FindDialog(L"dlg_target");
        sawChild = child && child->IsWindowVisible();
        if (child)
        {
            childOwner = GetWindow(child->GetSafeHwnd(), GW_OWNER);
            PostMessageW(child->GetSafeHwnd(), WM_USER + 5, 1, 0);
        } });
    Click(dlg, L"open.child");
    EXPECT_TRUE(sawChild);
    EXPECT_EQ(childOwner, dlg->GetSafeHwnd());
    // Once its modal loop ended, the child is no longer found, so the dlg action does not leave it
    // behind.
    EXPECT_EQ(fw.Sys()->FindDialog(L"dlg_target"), nullptr);
    fw.Sys()->DestroyDialog(dlg);
}

TEST_F(ActionTest, TaskMessageReachesHandlerAfterTheClickWasHandled)
{
    CDlgBase* dlg = fw.Sys()->CreateDialogFromXml(L"dlg_buttons", nullptr, CString(), FALSE);
    ASSERT_NE(dlg, nullptr);
    auto* handler = new RecordingHandler;
    ASSERT_TRUE(fw.Sys()->RegisterHandler(dlg, handler));
    ASSERT_TRUE(PumpUntilSettled(dlg));
    Click(dlg, L"later");
    // Nothing during the click itself: the messages wait in the task queue.
    EXPECT_TRUE(handler->calls.empty());
    // Waits for the queued call named "later" with message 2, since other calls may reach the
    // handler before it.
    ASSERT_TRUE(PumpUntil([&] {
        for (const RecordingHandler::Call& c : handler->calls)
        {
            if (c.name == L"later" && c.uMsg == 2)
                return true;
        }
        return false;
    },
                          mt_test::kHangMs));
    // Every call must come on the test's own thread, the one that created the dialog.
    for (const RecordingHandler::Call& c : handler->calls)
        EXPECT_EQ(c.threadId, GetCurrentThreadId());
    fw.Sys()->DestroyDialog(dlg);
}

}  // namespace
