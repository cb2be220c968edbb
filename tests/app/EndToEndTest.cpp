// The real program from a copy of the program folder, as a user starts it: without arguments it
// launches the visible instance and the service program and leaves; the visible instance shows the
// main window; a second start hands its command over; a held tray event stops the launcher.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "HostFiles.h"
#include "ProgramCopy.h"
#include "ScreenCheck.h"
#include "SecondStartAtExit.h"
#include "TempDir.h"
#include "Waits.h"
#include "platform/HandleOwners.h"

namespace {

using checkup_e2e::ClientPixel;
using mt_test::kHangMs;

bool WaitFor(const std::function<bool()>& condition) { return mt_test::WaitUntil(condition); }

// The engines' logs are written in the ANSI code page.
std::string Ansi(const wchar_t* text)
{
    const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 1 ? n - 1 : 0), '\0');
    if (n > 1)
        WideCharToMultiByte(CP_ACP, 0, text, -1, &out[0], n, nullptr, nullptr);
    return out;
}

bool FileHas(const std::wstring& path, const std::string& text)
{
    return mt_test::ReadFileBytes(path).find(text) != std::string::npos;
}

// Distinct colours inside the window's rectangle, read from the screen.
size_t ColoursOf(HWND hWnd)
{
    RECT rc;
    GetWindowRect(hWnd, &rc);
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    if (w <= 0 || h <= 0)
        return 0;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, w, h, screen, rc.left, rc.top, SRCCOPY);
    GdiFlush();
    std::unordered_set<DWORD> colours;
    const DWORD* px = static_cast<const DWORD*>(bits);
    for (int i = 0; i < w * h; ++i)
        colours.insert(px[i] & 0xFFFFFF);
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return colours.size();
}

std::vector<HWND> MainWindows(const std::wstring& exe)
{
    std::vector<HWND> out;
    for (HWND hWnd : mt_app::VisibleWindowsOf(exe))
    {
        RECT rc;
        GetWindowRect(hWnd, &rc);
        if (rc.right - rc.left >= 600 && rc.bottom - rc.top >= 400)
            out.push_back(hWnd);
    }
    return out;
}

// The tool-tip window that a window of another process owns; null while it has none.
HWND ToolTipOwnedBy(HWND hOwner)
{
    struct Search
    {
        HWND hOwner;
        HWND hFound;
    } search = {hOwner, nullptr};
    EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            auto* pSearch = reinterpret_cast<Search*>(lParam);
            wchar_t szClass[64] = {};
            GetClassNameW(hWnd, szClass, 64);
            if (_wcsicmp(szClass, TOOLTIPS_CLASSW) == 0 && GetWindow(hWnd, GW_OWNER) == pSearch->hOwner)
            {
                pSearch->hFound = hWnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}

// The visible message box of a process; null while it has none.
HWND MessageBoxOf(DWORD pid)
{
    struct Search
    {
        DWORD pid;
        HWND hFound;
    } search = {pid, nullptr};
    EnumWindows(
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            auto* pSearch = reinterpret_cast<Search*>(lParam);
            DWORD owner = 0;
            GetWindowThreadProcessId(hWnd, &owner);
            wchar_t szClass[64] = {};
            GetClassNameW(hWnd, szClass, 64);
            if (owner != pSearch->pid || wcscmp(szClass, L"#32770") != 0 || !IsWindowVisible(hWnd))
                return TRUE;
            pSearch->hFound = hWnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.hFound;
}

// The texts of a window's children, one a line.
std::wstring ChildTexts(HWND hWnd)
{
    std::wstring texts;
    EnumChildWindows(
        hWnd,
        [](HWND hChild, LPARAM lParam) -> BOOL {
            wchar_t szText[512] = {};
            GetWindowTextW(hChild, szText, 512);
            *reinterpret_cast<std::wstring*>(lParam) += std::wstring(szText) + L"\n";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

class EndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mt_app::CopyProgram(m_dir.Path()));
        m_exe = m_dir.Path() + L"MorvelTavrin.exe";
    }
    // Only a test that failed leaves the program running.
    void TearDown() override
    {
        mt_app::EndProcessesOf(m_exe);
        // A big junk folder goes faster with the host's tools than file by file.
        if (GetFileAttributesW(File(L"junk").c_str()) != INVALID_FILE_ATTRIBUTES)
            EXPECT_TRUE(mt_test::RemoveTreeOnHost(File(L"junk")));
    }
    std::wstring File(const wchar_t* name) const { return m_dir.Path() + name; }
    bool WriteBytes(const std::wstring& path, const std::string& bytes) const
    {
        CKernelHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        DWORD written = 0;
        return file.IsValid() && WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
               written == bytes.size();
    }
    // The shipped skin logs from INFO up; the dispatch trace a test follows is written at DEBUG, so
    // the copy's resource index is set to log everything.
    bool TraceEverything() const
    {
        const std::wstring path = File(L"DARuvuRA\\xml\\resource.xml");
        std::string xml = mt_test::ReadFileBytes(path);
        const std::string key = "name=\"loglevel\" value=\"";
        const size_t at = xml.find(key);
        const size_t end = at == std::string::npos ? at : xml.find('"', at + key.size());
        if (end == std::string::npos)
            return false;
        xml.replace(at + key.size(), end - at - key.size(), "1");
        return WriteBytes(path, xml);
    }
    // Starts the program (by default the visible instance, by its path in the copy) and waits for
    // its one main window to show its paint; null (with the step that failed) when it never did.
    HWND StartShown(const wchar_t* pszArguments = L"showui") const { return StartShown(m_exe, pszArguments); }
    HWND StartShown(const std::wstring& exe, const wchar_t* pszArguments) const
    {
        HANDLE hProgram = mt_app::StartProgram(exe, pszArguments);
        if (!hProgram)
        {
            ADD_FAILURE() << "the program did not start";
            return nullptr;
        }
        CloseHandle(hProgram);
        if (!WaitFor([&] { return MainWindows(exe).size() == 1; }))
        {
            ADD_FAILURE() << "no main window showed";
            return nullptr;
        }
        HWND hMain = MainWindows(exe)[0];
        if (!WaitFor([&] { return ColoursOf(hMain) >= 50; }))
        {
            ADD_FAILURE() << "the main window did not paint";
            return nullptr;
        }
        return hMain;
    }
    // The shown page's own exit ends the program, as a user ends it; the exit's own bounds keep that
    // short, so only a hang runs out the wait.
    void CloseByExit(HWND hMain, const wchar_t* pszTab, const wchar_t* pszExit) const
    {
        DWORD pid = 0;
        GetWindowThreadProcessId(hMain, &pid);
        CKernelHandle program(OpenProcess(SYNCHRONIZE, FALSE, pid));
        ASSERT_TRUE(program.IsValid());
        const POINT kPageOrigin = {160, 40};
        const SIZE kPageSize = {740, 560};
        SetForegroundWindow(hMain);
        ASSERT_TRUE(checkup_e2e::ClickClientPoint(
            hMain, checkup_e2e::ControlCentre(mt_app::ModuleFolder(), pszTab, pszExit, kPageOrigin, kPageSize)));
        EXPECT_EQ(WaitForSingleObject(program.Get(), kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    }

    mt_test::TempDir m_dir;
    std::wstring m_exe;
};

TEST_F(EndToEnd, LauncherStartsTheVisibleInstanceWhichTakesASecondStart)
{
    HANDLE hLauncher = mt_app::StartProgram(m_exe, L"");
    ASSERT_NE(hLauncher, nullptr);
    EXPECT_EQ(WaitForSingleObject(hLauncher, kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD code = 1;
    GetExitCodeProcess(hLauncher, &code);
    CloseHandle(hLauncher);
    EXPECT_EQ(code, 0u);

    EXPECT_TRUE(WaitFor([&] { return FileHas(File(L"DIRidorer.log"), " DIRidorer -start"); }));
    EXPECT_TRUE(WaitFor([&] { return FileHas(File(L"DIVode.log"), " DIVode show"); }));
    ASSERT_TRUE(WaitFor([&] { return MainWindows(m_exe).size() == 1; }));
    HWND hMain = MainWindows(m_exe)[0];
    size_t colours = 0;
    EXPECT_TRUE(WaitFor([&] { return (colours = ColoursOf(hMain)) >= 50; })) << colours;

    // A second start hands "6" to the running instance and shows nothing of its own.
    HANDLE hSecond = mt_app::StartProgram(m_exe, L"6");
    ASSERT_NE(hSecond, nullptr);
    EXPECT_EQ(WaitForSingleObject(hSecond, kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(hSecond);
    EXPECT_TRUE(WaitFor([&] { return FileHas(File(L"operate.log"), "nTabNum:6"); }));
    EXPECT_EQ(MainWindows(m_exe).size(), 1u);
    EXPECT_EQ(mt_app::ProcessesOf(m_exe).size(), 1u);
    CloseByExit(hMain, L"tab.kaijijiashu", L"normalbtnguanbi");
}

// Started through the \\?\unix\ path of its folder, a path without a drive (which gives the program
// a relative module name), the program still finds its libraries, skin, companions and engines where
// it lies: the launcher starts the visible instance and the service program from there, the main
// window shows its pages, and the page's exit ends the program.
TEST_F(EndToEnd, AStartThroughAPathWithoutADriveShowsTheMainWindow)
{
    struct Case
    {
        const char* what;
        const wchar_t* arguments;
        const wchar_t* started;  // the companion log that says what the start launched
        const char* line;
    };
    const Case cases[] = {
        {"the visible instance", L"showui", L"DIVode.log", " DIVode show"},
        {"the launcher", L"", L"DIRidorer.log", " DIRidorer -start"},
    };
    const std::wstring exe = mt_app::NameWithoutDrive(m_dir.Path()) + L"MorvelTavrin.exe";
    ASSERT_NE(exe, L"MorvelTavrin.exe");
    const mt_app::ProcessesEndedOnExit ended(exe);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // What the case before wrote: each start must write its own.
        for (const wchar_t* log : {c.started, L"operate.log"})
            ASSERT_TRUE(DeleteFileW(File(log).c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND);
        HWND hMain = StartShown(exe, c.arguments);
        ASSERT_NE(hMain, nullptr);
        EXPECT_TRUE(WaitFor([&] { return FileHas(File(c.started), c.line); }));
        // Written once every page's handler has been made.
        EXPECT_TRUE(WaitFor([&] { return FileHas(File(L"operate.log"), "[DuiHandlerMain(149)] Oninit"); }));
        CloseByExit(hMain, L"tab.shouye", L"btnguanbi");
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(mt_app::ProcessesOf(exe).empty());
    }
}

// A second start with a command while the window is minimised: the window comes back, in front,
// showing the command's page. The page bar's rows are 48 high from y 40 in index order; a row's
// right end shows only its fill, which the selected row has in its own colour.
TEST_F(EndToEnd, SecondStartBringsTheMinimisedWindowBackOnTheCommandsPage)
{
    HWND hMain = StartShown();
    ASSERT_NE(hMain, nullptr);
    const POINT homeRow = {150, 40 + 48 * 5 + 24};
    const POINT bootRow = {150, 40 + 48 * 6 + 24};
    const COLORREF selected = ClientPixel(hMain, homeRow);
    ASSERT_NE(ClientPixel(hMain, bootRow), selected);

    // The title bar's minimise button (28 x 24 at 44 from the right edge).
    RECT rc;
    GetClientRect(hMain, &rc);
    const LPARAM minimise = MAKELPARAM(rc.right - 30, 20);
    PostMessageW(hMain, WM_MOUSEMOVE, 0, minimise);
    PostMessageW(hMain, WM_LBUTTONDOWN, MK_LBUTTON, minimise);
    PostMessageW(hMain, WM_LBUTTONUP, 0, minimise);
    ASSERT_TRUE(WaitFor([&] { return IsIconic(hMain) != FALSE; }));

    HANDLE hSecond = mt_app::StartProgram(m_exe, L"6");
    ASSERT_NE(hSecond, nullptr);
    EXPECT_EQ(WaitForSingleObject(hSecond, kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(hSecond);
    EXPECT_TRUE(WaitFor([&] { return FileHas(File(L"operate.log"), "nTabNum:6"); }));
    EXPECT_TRUE(WaitFor([&] {
        return !IsIconic(hMain) && IsWindowVisible(hMain) && GetForegroundWindow() == hMain &&
               ClientPixel(hMain, bootRow) == selected && ClientPixel(hMain, homeRow) != selected;
    })) << "iconic "
        << IsIconic(hMain) << ", in front " << (GetForegroundWindow() == hMain);
    CloseByExit(hMain, L"tab.kaijijiashu", L"normalbtnguanbi");
}

// The common controls load with the first tip, not with the program: the pointer over the title
// bar's minimise button ("最小化", 28 x 24 at 44 from the right edge) gives the main window its
// tool tip with the button's one tool.
TEST_F(EndToEnd, TitleButtonTipLoadsTheCommonControls)
{
    HWND hMain = StartShown();
    ASSERT_NE(hMain, nullptr);
    RECT rc;
    GetClientRect(hMain, &rc);
    PostMessageW(hMain, WM_MOUSEMOVE, 0, MAKELPARAM(rc.right - 30, 20));
    HWND hTip = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (hTip = ToolTipOwnedBy(hMain)) != nullptr; }));
    DWORD_PTR nTools = 0;
    ASSERT_TRUE(SendMessageTimeoutW(hTip, TTM_GETTOOLCOUNT, 0, 0, SMTO_ABORTIFHUNG, kHangMs, &nTools));
    EXPECT_EQ(nTools, 1u);
    CloseByExit(hMain, L"tab.shouye", L"btnguanbi");
}

// The program's own libraries load at their first call; one missing from the program folder stops
// the start at once, as the loader did: a box names it, the log says so, the process ends with the
// loader's code for it, and no main window ever shows.
TEST_F(EndToEnd, AMissingLibraryStopsTheStartWithABoxNamingIt)
{
    ASSERT_TRUE(DeleteFileW(File(L"SQLiteDB.dll").c_str()));
    DWORD pid = 0;
    HANDLE hProgram = mt_app::StartProgram(m_exe, L"showui", &pid);
    ASSERT_NE(hProgram, nullptr);
    CKernelHandle program(hProgram);
    HWND hBox = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (hBox = MessageBoxOf(pid)) != nullptr; }));
    EXPECT_NE(ChildTexts(hBox).find(L"SQLiteDB.dll"), std::wstring::npos) << mt_test::Narrow(ChildTexts(hBox));
    EXPECT_TRUE(MainWindows(m_exe).empty());
    PostMessageW(hBox, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(WaitForSingleObject(program.Get(), kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD dwCode = 0;
    ASSERT_TRUE(GetExitCodeProcess(program.Get(), &dwCode));
    EXPECT_EQ(dwCode, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_TRUE(FileHas(File(L"operate.log"), "SQLiteDB.dll"));
}

// The check-up closed while it runs (its junk scan walks a folder of many files), and the program
// started again during the exit: the new start does not hand its command to the instance that is
// going; it waits for that one to end and comes up itself, on its own command's page.
TEST_F(EndToEnd, AStartDuringTheExitOfACheckupComesUpItselfOnceTheFirstHasEnded)
{
    ASSERT_TRUE(TraceEverything());
    // Two junk items: one file, then a folder of many that the scan is still walking when the first
    // item's report reaches the page.
    const std::wstring small = File(L"junk_small");
    const std::wstring junk = File(L"junk");
    ASSERT_TRUE(CreateDirectoryW(small.c_str(), nullptr));
    ASSERT_TRUE(WriteBytes(small + L"\\j.tmp", "junk"));
    ASSERT_TRUE(CreateDirectoryW(junk.c_str(), nullptr));
    ASSERT_TRUE(mt_test::MakeFilesOnHost(junk, 40000));
    ASSERT_TRUE(WriteBytes(File(L"mvclean.xml"),
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mvclean version=\"1\">\n"
                           "  <category id=\"1\" title=\"x\"/>\n"
                           "  <item id=\"11\" category=\"1\" name=\"x\"><folder path=\"" +
                               mt_test::Narrow(small) +
                               "\"/></item>\n"
                               "  <item id=\"12\" category=\"1\" name=\"y\"><folder path=\"" +
                               mt_test::Narrow(junk) + "\"/></item>\n</mvclean>\n"));

    DWORD dwFirstMainThread = 0;
    CKernelHandle first(mt_app::StartProgram(m_exe, L"showui", nullptr, &dwFirstMainThread));
    ASSERT_TRUE(first.IsValid());
    ASSERT_TRUE(WaitFor([&] { return MainWindows(m_exe).size() == 1; }));
    HWND hFirst = MainWindows(m_exe)[0];
    ASSERT_TRUE(WaitFor([&] { return ColoursOf(hFirst) >= 50; }));
    const std::wstring bin = mt_app::ModuleFolder();
    const POINT kPageOrigin = {160, 40};
    const SIZE kPageSize = {740, 560};
    SetForegroundWindow(hFirst);
    ASSERT_TRUE(checkup_e2e::ClickClientPoint(
        hFirst, checkup_e2e::ControlCentre(bin, L"tab.shouye", L"btnlijitijian", kPageOrigin, kPageSize)));
    // The check-up's junk scan is under way: the first item's report has reached the page.
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& line :
             mt_app::LogLinesWith(mt_test::ReadFileBytes(File(L"ZerIvurid.log")), "msg=16, wParam=3,"))
        {
            if (line.find("CDuiHandlerLijitijian::OnDuiMessage") != std::string::npos)
                return true;
        }
        return false;
    }));

    mt_app::SecondStart second = mt_app::StartAgainDuringTheExit(m_exe, first.Get(), L"6", [&] {
        checkup_e2e::ClickClientPoint(
            hFirst, checkup_e2e::ControlCentre(bin, L"tab.lijitijian", L"btnguanbi", kPageOrigin, kPageSize));
    });
    ASSERT_EQ(second.failure, "");
    // The check-up's junk scan was still running when the first instance went (the check-up's
    // engines log into one file).
    const std::string engineLog = mt_test::ReadFileBytes(File(L"REViziRepair.log"));
    EXPECT_NE(engineLog.find(Ansi(L"已停止：已扫描 1 个项目")), std::string::npos) << engineLog;

    HWND hSecond = mt_app::ExpectTheSecondAloneCameUp(m_exe, second, dwFirstMainThread, "6");
    ASSERT_NE(hSecond, nullptr);
    CloseByExit(hSecond, L"tab.kaijijiashu", L"normalbtnguanbi");
}

// A start that finds the running instance exiting, and still exiting when its wait's bound has
// passed (the test holds the mutex and its exiting event and never lets go): it says so in a box
// and ends, and no window of its own ever shows.
TEST_F(EndToEnd, AStartWhoseRunningInstanceStaysExitingSaysSoAndEnds)
{
    CKernelHandle mutex(CreateMutexW(nullptr, TRUE, L"Global\\MorvelTavrinMainInstance"));
    ASSERT_TRUE(mutex.IsValid());
    ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CKernelHandle exiting(CreateEventW(nullptr, TRUE, TRUE, mt_app::ExitingEventName()));
    ASSERT_TRUE(exiting.IsValid());

    DWORD pid = 0;
    CKernelHandle program(mt_app::StartProgram(m_exe, L"6", &pid));
    ASSERT_TRUE(program.IsValid());
    HWND hBox = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (hBox = MessageBoxOf(pid)) != nullptr; }));
    EXPECT_NE(ChildTexts(hBox).find(L"程序正在退出，请稍后再启动。"), std::wstring::npos) << mt_test::Narrow(ChildTexts(hBox));
    wchar_t szCaption[64] = {};
    GetWindowTextW(hBox, szCaption, 64);
    EXPECT_EQ(std::wstring(szCaption), L"启动程序");
    EXPECT_TRUE(MainWindows(m_exe).empty());
    PostMessageW(hBox, WM_COMMAND, IDOK, 0);
    ASSERT_EQ(WaitForSingleObject(program.Get(), kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_TRUE(MainWindows(m_exe).empty());
    EXPECT_TRUE(FileHas(File(L"ZerIvurid.log"), "did not end within"));
    ReleaseMutex(mutex.Get());
}

TEST_F(EndToEnd, HeldTrayEventIsSignalledAndNothingStarts)
{
    HANDLE hEvent = CreateEventW(nullptr, FALSE, FALSE, L"Global\\ZelTray");
    ASSERT_NE(hEvent, nullptr);
    HANDLE hLauncher = mt_app::StartProgram(m_exe, L"");
    ASSERT_NE(hLauncher, nullptr);
    EXPECT_EQ(WaitForSingleObject(hLauncher, kHangMs), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(hLauncher);
    EXPECT_EQ(WaitForSingleObject(hEvent, 0), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(hEvent);
    // The launcher has ended, so whatever it started is running now; none runs, so one that was
    // started wrongly has ended, after writing its log.
    EXPECT_TRUE(mt_app::ProcessesOf(m_exe).empty());
    EXPECT_TRUE(mt_app::ProcessesOf(File(L"DIRidorer.exe")).empty());
    EXPECT_TRUE(mt_app::ProcessesOf(File(L"DIVode.exe")).empty());
    EXPECT_EQ(GetFileAttributesW(File(L"DIRidorer.log").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesW(File(L"DIVode.log").c_str()), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
